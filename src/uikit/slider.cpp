/*
 * Draws a horizontal slider and turns button clicks, drags and keypad digits into its value.
 * Digits go into the entry, and the value edit mirrors the shown text. Paths on which the operator
 * leaves the entry run through EndEntry(), which stores it, while Reset() and SetText() drop it.
 * Resizing computes the track and fill geometry, and resizing and painting both place the handle,
 * whose last position decides whether a press starts a drag.
 */
#include "uikit/slider.h"

#include "core/globals.h"
#include "uikit/colorbutton.h"
#include "uikit/edit.h"
#include "uikit/kitmetrics.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

Slider::Slider(int min, int max, int pageStep, int value, QWidget* parent, const QString& name)
    : QAbstractSlider(parent)
{
    const KitMetrics& m = Kit();
    setOrientation(Qt::Horizontal);
    plusButton = new ColorButton(QStringLiteral("+ 1"), this, 3);
    minusButton = new ColorButton(QStringLiteral("- 1"), this, 3);
    for (ColorButton* b : {plusButton, minusButton}) {
        b->resize(m.sliderStep);
        b->SetRepeat();
    }
    connect(plusButton, &QPushButton::clicked, this, &Slider::Add);
    connect(minusButton, &QPushButton::clicked, this, &Slider::Sub);
    valueEdit = new Edit(9, this, 1);
    valueEdit->setGeometry(0, 0, 0, m.sliderEditHeight);
    valueEdit->setNumberField(this);
    // The filter sees the edit lose its focus, which is one of the ways an entry ends.
    valueEdit->installEventFilter(this);
    Reset(min, max, pageStep, value, name);
}

void Slider::Reset(int min, int max, int pageStep, int value, const QString& name)
{
    setObjectName(name);
    // The range has to be in place before setValue(), since QAbstractSlider bounds a new value to
    // the range it has at that moment.
    setRange(min, max);
    setPageStep(pageStep);
    DropEntry();
    setValue(value);
    dragX = dragY = -1;
    update();
}

void Slider::Add()
{
    EndEntry();
    setValue(value() + 1);
    update();
}

void Slider::Sub()
{
    // The typed number is stored first, so with 35 typed in a range of 0..100 the step leads to
    // 34, not to one below the older value. At the minimum setValue() keeps the value where it is.
    EndEntry();
    setValue(value() - 1);
    update();
}

void Slider::SetText(const QString& text)
{
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    DropEntry();
    // Text that is no number, or a negative one, counts as 0 and is then moved into the range: in
    // 10..100 "abc" gives 10 and "250" gives 100. The clamp runs in 64 bits, before the cast to
    // int could cut a large number.
    setValue(int(std::clamp<qint64>(ok && n >= 0 ? n : 0, minimum(), maximum())));
    update();
}

QString Slider::ShownText() const
{
    // An entry that is open but has no digit typed yet still shows the stored value.
    return entry.Open() && entry.Typed() ? entry.Text() : QString::number(value());
}

QFont Slider::ValueFont(const QString& text) const
{
    // Every digit of a typed number shows inside the box: smaller where the kit's size
    // would run past its edges.
    QFont font(QStringLiteral("wqy-microhei"));
    int px = Kit().sliderFont;
    font.setPixelSize(px);
    const int room = ValueBox().width() - 4;
    // Shrinks one pixel at a time and stops at 6, so a very long text ends at that size even if it
    // is still too wide.
    while (px > 6 && QFontMetrics(font).horizontalAdvance(text) > room)
        font.setPixelSize(--px);
    return font;
}

QRect Slider::ValueBox() const
{
    const KitMetrics& m = Kit();
    return {m.sliderBoxX, m.sliderBoxY, m.sliderBoxW, height() - m.sliderBoxHLess};
}

void Slider::BeginEntry()
{
    // A second tap on the value box: what it shows is stored before the new entry
    // starts from it.
    EndEntry();
    // The rule is rebuilt for each entry because Reset() may have changed the range since the last
    // one. Type 0 with divisor 1 means plain integers.
    entry.Rule() = TypedNumber(minimum(), maximum(), 0, 1);
    entry.Begin(value());
    EntryOpened();
    valueEdit->setText(ShownText());
}

void Slider::TypeDigit(int digit)
{
    // A digit may arrive without BeginEntry(), in which case it opens the entry itself.
    if (!entry.Open())
        BeginEntry();
    if (entry.Type(digit))
        Keyed();
}

void Slider::EraseDigit()
{
    if (entry.Erase())
        Keyed();
}

void Slider::Keyed()
{
    // The value box's edit holds what the box shows, for the keypad's echo line.
    valueEdit->setText(ShownText());
    int settled = 0;
    // The box follows each accepted key, but the value moves only when Settled() reports a number.
    // Until then value() keeps its former number.
    if (entry.Settled(&settled))
        setValue(settled);
    update();
}

void Slider::EndEntry()
{
    // Buttons, presses, focus loss and BeginEntry() call this whether or not an entry is open, so
    // without one it must change nothing.
    if (!entry.Open())
        return;
    EntryClosed();
    setValue(entry.End(value()));
    valueEdit->setText(ShownText());
    update();
}

void Slider::DropEntry()
{
    entry.Cancel();
    EntryClosed();
}

bool Slider::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == valueEdit && event->type() == QEvent::FocusOut)
        EndEntry();
    // The event is passed on, so the edit still handles its own loss of focus.
    return QAbstractSlider::eventFilter(watched, event);
}

int Slider::TrackX() const
{
    return Kit().sliderTrackX;
}

int Slider::FillWidth() const
{
    // A range of a single value would make the division below one by zero.
    if (maximum() <= minimum())
        return 0;
    // With a span of 199 and the value 50 in 0..100, 99.5 is cut to 99 pixels.
    return int(std::trunc(float(fillSpan) * float(value() - minimum()) / float(maximum() - minimum())));
}

QRect Slider::HandleRect() const
{
    return {handleX, handleY, handleW, handleH};
}

void Slider::resizeEvent(QResizeEvent* event)
{
    const KitMetrics& m = Kit();
    const int w = width();
    const int h = height();
    trackWidth = w - m.sliderTrackLess;
    // A track 210 pixels wide gets an offset of 6 and a span of 199, which keeps the fill clear of
    // both ends of the track.
    fillOffset = int(std::trunc(0.03 * trackWidth));
    fillSpan = int(std::trunc(0.95 * trackWidth));
    const int y = (h - 28) / 2 + m.sliderPlusDy;
    plusButton->move(w - m.sliderPlusFromRight, y);
    minusButton->move(m.sliderMinusX, y);
    // The value edit has no width of its own: its keypad opens at the box it stands for.
    valueEdit->setShownAt(ValueBox());
    // FillWidth() reads fillSpan, so the handle can be placed only after the span is computed.
    // Setting it here lets a press find the handle before the next paint.
    handleX = TrackX() + fillOffset + FillWidth();
    handleY = 3;
    handleW = 10;
    handleH = h - 6;
    QAbstractSlider::resizeEvent(event);
}

void Slider::paintEvent(QPaintEvent*)
{
    const KitMetrics& m = Kit();
    QPainter p(this);
    p.setPen(Qt::green);
    QFont font(QStringLiteral("wqy-microhei"));
    font.setPixelSize(m.sliderFont);
    p.setFont(font);
    p.drawText(QRect(0, 0, m.sliderCaption, height()), Qt::AlignLeft | Qt::AlignVCenter, objectName());

    const QRect box = ValueBox();
    // Each pixmap is optional: one that is not loaded is left out and the rest is still painted.
    if (gpPixmapEdit)
        p.drawPixmap(box, *gpPixmapEdit);
    const QString shown = ShownText();
    p.setFont(ValueFont(shown));
    p.drawText(box, Qt::AlignCenter, shown);
    p.setFont(font);

    const int trackX = TrackX();
    if (gpPixmapSliderd && trackWidth > 0)
        p.drawPixmap(QRect(trackX, box.y(), trackWidth, box.height()), *gpPixmapSliderd);
    const int fill = FillWidth();
    if (gpPixmapSlideru && fill > 0)
        p.drawPixmap(QRect(trackX + fillOffset, box.y() + 8, fill, box.height() - 16), *gpPixmapSlideru);
    // Value changes do not move the stored handle themselves; it follows here, so presses are
    // tested against the handle as last painted.
    handleX = trackX + fillOffset + fill;
    handleY = 3;
    handleW = 10;
    handleH = height() - 6;
    if (gpPixmapSlidert)
        p.drawPixmap(HandleRect(), *gpPixmapSlidert);
}

void Slider::mousePressEvent(QMouseEvent* event)
{
    // The handle is where the operator saw it; the drag goes on from the stored entry.
    EndEntry();
    const int x = event->position().toPoint().x();
    // The grab zone reaches 20 pixels past the handle on both sides: a handle at 100 with width 10
    // is caught from 80 to 129.
    if (x >= handleX - 20 && x <= handleX + handleW + 19) {
        dragX = x;
        dragY = event->position().toPoint().y();
    } else {
        // A press elsewhere leaves -1 behind, which makes mouseMoveEvent() ignore the moves that
        // follow.
        dragX = dragY = -1;
    }
}

void Slider::mouseMoveEvent(QMouseEvent* event)
{
    // A track too narrow to have a fill span cannot be dragged.
    if (dragX <= 0 || fillSpan <= 0)
        return;
    const QPoint pos = event->position().toPoint();
    const int step = int(std::trunc(float(pos.x() - dragX) / float(fillSpan) * float(maximum() - minimum())));
    // dragX stays put when the move is too short for a step, so slow moves add up. With a span of
    // 199 over 0..100, one pixel gives 0.5 and is kept waiting, and the second gives 1.
    if (step == 0)
        return;
    setValue(std::clamp(value() + step, minimum(), maximum()));
    dragX = pos.x();
    dragY = pos.y();
    update();
}

void Slider::mouseReleaseEvent(QMouseEvent* event)
{
    dragX = dragY = -1;
    const KitMetrics& m = Kit();
    const int x = event->position().toPoint().x();
    // Only x is compared, and any release in the box's columns counts, including one that ends a
    // drag there.
    if (x >= m.sliderBoxX && x < m.sliderBoxX + m.sliderBoxW) {
        valueEdit->setFocus(Qt::OtherFocusReason);
        // setFocus() raises no focus event when the edit already has the focus, so one is sent
        // explicitly. sendEvent() returns after delivery, which allows both events to live on the
        // stack.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(valueEdit, &focusIn);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0), valueEdit->mapToGlobal(QPointF(0, 0)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(valueEdit, &release);
    }
}
