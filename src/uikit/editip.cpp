#include "uikit/editip.h"

#include "uikit/edit.h"
#include "uikit/kitmetrics.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>

namespace {

int OctetValue(const QString& text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? v : 0;
}

void SetTextColour(QLabel* label, QColor colour)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::All, QPalette::WindowText, colour);
    label->setPalette(pal);
}

}  // namespace

EditIP::EditIP(const QString& title, QWidget* parent) : QWidget(parent)
{
    const KitMetrics& m = Kit();
    setFixedHeight(m.fieldHeight);
    QFont font(QStringLiteral("wenquanyi"));
    font.setPixelSize(m.fieldFont);

    titleLabel = new QLabel(title, this);
    titleLabel->setFont(font);
    titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titleLabel->setMinimumWidth(2 * m.ipOctet.width());
    SetTextColour(titleLabel, titleColor);
    for (QLabel*& dot : dots) {
        dot = new QLabel(QStringLiteral("."), this);
        dot->setFont(font);
        dot->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        SetTextColour(dot, titleColor);
    }
    for (int n = 0; n < 4; ++n) {
        octets[n] = new Edit(9, this, 1);
        octets[n]->setFont(font);
        octets[n]->setFixedSize(m.ipOctet);
        octets[n]->setAlignment(Qt::AlignCenter);
        octets[n]->setValidator(new QIntValidator(0, 255, octets[n]));
    }
    connect(octets[0], &QLineEdit::textChanged, this, &EditIP::SlotTextChg_0);
    connect(octets[1], &QLineEdit::textChanged, this, &EditIP::SlotTextChg_1);
    connect(octets[2], &QLineEdit::textChanged, this, &EditIP::SlotTextChg_2);
    connect(octets[3], &QLineEdit::textChanged, this, &EditIP::SlotTextChg_3);
    connect(octets[0], &Edit::sig_Dot, this, &EditIP::SlotPressDot_0);
    connect(octets[1], &Edit::sig_Dot, this, &EditIP::SlotPressDot_1);
    connect(octets[2], &Edit::sig_Dot, this, &EditIP::SlotPressDot_2);

    row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(titleLabel, 10);
    for (int n = 0; n < 4; ++n) {
        if (n > 0)
            row->addWidget(dots[n - 1], 0);
        row->addWidget(octets[n], 5);
    }
}

void EditIP::setGeometry(int x, int y, int w, int h)
{
    row->setGeometry(QRect(0, 0, w, h));
    QWidget::setGeometry(x, y, w, h);
}

QString EditIP::getTextIP()
{
    QStringList parts;
    for (Edit* e : octets)
        parts << QString::number(OctetValue(e->text()));
    text = parts.join('.');
    return text;
}

void EditIP::setTextIP(const QString& address)
{
    QString group;
    int n = 0;
    for (const QChar c : address) {
        if (c != '.') {
            group += c;
            octets[n]->setText(group);
        } else {
            group.clear();
            if (n < 3)
                ++n;
        }
    }
}

void EditIP::setTitleColor(QColor color)
{
    titleColor = color;
    SetTextColour(titleLabel, color);
}

void EditIP::OctetChanged(int n, const QString& t)
{
    octets[n]->setText(QStringLiteral("%1").arg(qMin(OctetValue(t), 255)));
    emit textchange(getTextIP());
}

void EditIP::DotPressed(int n)
{
    octets[n + 1]->setText(QStringLiteral("0"));
    octets[n + 1]->setFocus();
}
