#include "uikit/messagebox.h"

#include "core/catalogue.h"
#include "core/globals.h"
#include "core/paneldevice.h"
#include "uikit/colorbutton.h"
#include "uikit/kitmetrics.h"
#include "uikit/windowseam.h"
#include "vision/imageglobals.h"

#include <QPainter>

#include <algorithm>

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

// The width of the white frame every box paints along its edges.
constexpr int kFrame = 5;

bool Shows(const QFont& font, const QRect& area, int flags, const QString& text)
{
    return area.contains(QFontMetrics(font).boundingRect(area, flags, text));
}

void PaintText(QPainter& p, const BoxText& t, const QString& text)
{
    p.setPen(Qt::red);
    p.setFont(KitFont(t.pixelSize));
    p.drawText(t.area, t.flags, text);
}

}  // namespace

BoxText FitBoxText(const QWidget* box, const QString& text, const QRect& area, const QRect& band, int flags)
{
    const KitMetrics& m = Kit();
    const int wrapped = flags | Qt::TextWordWrap;
    const QRect inner = box->rect().adjusted(kFrame, kFrame, -kFrame, -kFrame);
    const QRect first = area.intersected(inner);
    if (Shows(KitFont(m.boxTextFont), first, wrapped, text))
        return {first, wrapped, m.boxTextFont};
    int size = m.boxTextFont;
    while (size > m.boxTextFontLeast && !Shows(KitFont(size), band, wrapped, text))
        --size;
    return {band, wrapped, size};
}

QRect BandAbove(const QWidget* box, int buttonsTop, int left, int right)
{
    return QRect(QPoint(std::max(left, kFrame), kFrame), QPoint(std::min(right, box->width() - 1 - kFrame),
                                                               buttonsTop - kFrame - 1));
}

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

BoxText WarnBox::MessageText() const
{
    return FitBoxText(this, message, QRect(QPoint(0, 5), QPoint(width() - 1, height() / 2 + 4)),
                      BandAbove(this, confirmButton->y(), 0, width() - 1), Qt::AlignCenter);
}

void WarnBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintBoxBackground(p, this);
    PaintText(p, MessageText(), message);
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

BoxText ChooseBox::QuestionText() const
{
    const int buttonsTop = std::min(yesButton->y(), noButton->y());
    return FitBoxText(this, question, QRect(QPoint(0, 0), QPoint(width() - 1, height() / 2 - 1)),
                      BandAbove(this, buttonsTop, 0, width() - 1), Qt::AlignCenter);
}

void ChooseBox::PaintQuestion(QPainter& p)
{
    PaintText(p, QuestionText(), question);
}

void ChooseBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintBoxBackground(p, this);
    PaintQuestion(p);
    PaintBoxFrame(p, this);
}
