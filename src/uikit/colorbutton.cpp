#include "uikit/colorbutton.h"

#include "core/globals.h"
#include "core/wizardpara.h"
#include "uikit/kitmetrics.h"
#include "uikit/repeattimer.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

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
    p.setFont(CaptionFont());
    p.drawText(rect(), CaptionFlags(), text());
}

namespace {

// Below this a caption is too small to read on the panel; it is cut rather than shrunk.
constexpr int kLeastCaptionPixels = 10;

// A caption wider than the button goes on two lines, where two lines fit, rather than
// being cut.
int CaptionFlagsAt(const QFont& font, const QSize& size, const QString& text)
{
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) > size.width() && size.height() >= 2 * metrics.lineSpacing())
        return Qt::AlignCenter | Qt::TextWordWrap;
    return Qt::AlignCenter;
}

}  // namespace

QFont ColorButton::CaptionFont() const
{
    // A caption that fits neither way takes the kit's narrower size, and where even that
    // would be cut, the largest size below it that shows the caption whole.
    const QRect room = rect();
    const auto fits = [&](const QFont& font) {
        return room.contains(QFontMetrics(font).boundingRect(room, CaptionFlagsAt(font, size(), text()), text()));
    };
    const QFont font = KitFont(captionPixelSize());
    if (fits(font))
        return font;
    int pixels = std::min(captionPixelSize(), Kit().buttonFontNarrow);
    while (pixels > kLeastCaptionPixels && !fits(KitFont(pixels)))
        --pixels;
    return KitFont(pixels);
}

int ColorButton::CaptionFlags() const
{
    return CaptionFlagsAt(CaptionFont(), size(), text());
}

QRect ColorButton::CaptionExtent() const
{
    return QFontMetrics(CaptionFont()).boundingRect(rect(), CaptionFlags(), text());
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
