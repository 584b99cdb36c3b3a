#include "uikit/messagebox.h"

#include "core/catalogue.h"
#include "core/globals.h"
#include "core/paneldevice.h"
#include "uikit/colorbutton.h"
#include "uikit/kitmetrics.h"
#include "uikit/windowseam.h"
#include "vision/imageglobals.h"

#include <QPainter>

QRect CentredBoxRect(QSize size)
{
    return {gShowW / 2 - size.width() / 2, gShowH / 2 - size.height() / 2, size.width(), size.height()};
}

void BringToTop(QWidget* box)
{
    // A window shown again keeps its place in the stacking order: nothing but the
    // program raises it.
    box->raise();
}

void PaintBoxBackground(QPainter& p, const QWidget* box)
{
    if (gpPixmapBG && !gpPixmapBG->isNull())
        p.drawPixmap(box->rect(), *gpPixmapBG);
    else
        p.fillRect(box->rect(), QColor(0x1e, 0x27, 0x33));
}

void PaintBoxFrame(QPainter& p, const QWidget* box)
{
    p.setPen(QPen(Qt::white, 5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(0, 0), QPoint(box->width() - 2, box->height() - 2)));
}

namespace {

void PaintText(QPainter& p, const QRect& area, int alignment, const QString& text)
{
    p.setPen(Qt::red);
    QFont font(QStringLiteral("wqy-microhei"));
    font.setPixelSize(Kit().boxTextFont);
    p.setFont(font);
    p.drawText(area, alignment | Qt::TextWordWrap, text);
}

}  // namespace

// ---- WarnBox ----

WarnBox::WarnBox(QWidget* parent) : QDialog(parent, Qt::CustomizeWindowHint)
{
    const KitMetrics& m = Kit();
    setGeometry(CentredBoxRect(m.box));
    confirmButton = new ColorButton(LanStr(121), this, 3);
    confirmButton->setGeometry(m.warnConfirm);
    connect(confirmButton, &QPushButton::clicked, this, &QDialog::accept);
}

void WarnBox::SetCatalogueTexts(int messageAt, int confirmAt)
{
    messageEntry = messageAt;
    confirmEntry = confirmAt;
    if (messageAt >= 0)
        message = LanStr(messageAt);
    confirmButton->setText(LanStr(confirmAt));
}

void WarnBox::showEvent(QShowEvent* event)
{
    SetCatalogueTexts(messageEntry, confirmEntry);
    setGeometry(CentredBoxRect(Kit().box));
    BringToTop(this);
    if (ScreenOffFlag()) {
        LCDOnOff(1);
        KitWindow::RestartScreenTimer();
    }
    QDialog::showEvent(event);
}

void WarnBox::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
}

void WarnBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintBoxBackground(p, this);
    PaintText(p, QRect(QPoint(0, 5), QPoint(width() - 1, height() / 2 + 4)), Qt::AlignCenter, message);
    PaintBoxFrame(p, this);
}

// ---- ChooseBox ----

ChooseBox::ChooseBox(QWidget* parent) : QDialog(parent, Qt::CustomizeWindowHint)
{
    const KitMetrics& m = Kit();
    setGeometry(CentredBoxRect(m.box));
    yesButton = new ColorButton(LanStr(122), this, 3);
    yesButton->setGeometry(m.chooseYes);
    noButton = new ColorButton(LanStr(123), this, 3);
    noButton->setGeometry(m.chooseNo);
    connect(yesButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(noButton, &QPushButton::clicked, this, &QDialog::reject);
    hide();
}

void ChooseBox::showEvent(QShowEvent* event)
{
    setGeometry(CentredBoxRect(Kit().box));
    BringToTop(this);
    QDialog::showEvent(event);
}

void ChooseBox::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
}

void ChooseBox::PaintQuestion(QPainter& p, const QRect& area, int alignment)
{
    PaintText(p, area, alignment, question);
}

void ChooseBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintBoxBackground(p, this);
    PaintQuestion(p, QRect(QPoint(0, 0), QPoint(width() - 1, height() / 2 - 1)), Qt::AlignCenter);
    PaintBoxFrame(p, this);
}
