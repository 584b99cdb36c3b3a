#include "uikit/colorbutton.h"

#include "core/globals.h"
#include "core/wizardpara.h"
#include "uikit/kitmetrics.h"
#include "uikit/repeattimer.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

ColorButton::ColorButton(const QString& text, QWidget* parent, int kind)
    : QPushButton(text, parent), kind(kind)
{
}

ColorButton::ColorButton(QPixmap pixmap, QWidget* parent)
    : QPushButton(parent), kind(3), ownPixmap(true), pixmap(std::move(pixmap))
{
}

ColorButton::~ColorButton() = default;

void ColorButton::SetRepeat()
{
    repeat = true;
    if (!repeatTimer) {
        repeatTimer = MakeRepeatTimer();
        repeatTimer->fired = [this] { RepeatTick(); };
    }
}

void ColorButton::setPixmap(QPixmap p)
{
    pixmap = std::move(p);
}

int ColorButton::captionPixelSize() const
{
    return Kit().buttonFont[kind == 4 ? 1 : 0][gLan == 0 ? 0 : 1];
}

void ColorButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (ownPixmap) {
        p.drawPixmap(rect(), pixmap);
        return;
    }
    QPixmap* face = gpPixmapButton[isDown() ? 1 : 0];
    if (face && !face->isNull())
        p.drawPixmap(rect(), *face);
    p.setPen(Qt::white);
    QFont font(QStringLiteral("wqy-microhei"));
    font.setPixelSize(captionPixelSize());
    p.setFont(font);
    // A caption wider than the button goes on two lines, where two lines fit, rather than
    // being cut.
    const QFontMetrics metrics(font);
    int flags = Qt::AlignCenter;
    if (metrics.horizontalAdvance(text()) > width() && height() >= 2 * metrics.lineSpacing())
        flags |= Qt::TextWordWrap;
    p.drawText(QRect(0, 0, width(), height()), flags, text());
}

void ColorButton::mousePressEvent(QMouseEvent* event)
{
    QPushButton::mousePressEvent(event);
    if (repeat && isDown())
        repeatTimer->start(kRepeatDelay);
}

void ColorButton::mouseReleaseEvent(QMouseEvent* event)
{
    StopRepeat();
    QPushButton::mouseReleaseEvent(event);
}

void ColorButton::hideEvent(QHideEvent* event)
{
    StopRepeat();
    QPushButton::hideEvent(event);
}

void ColorButton::RepeatTick()
{
    if (!isDown() || !isEnabled()) {
        StopRepeat();
        return;
    }
    repeatTimer->start(kRepeatInterval);
    emit clicked(false);
}

void ColorButton::StopRepeat()
{
    if (repeatTimer)
        repeatTimer->stop();
}
