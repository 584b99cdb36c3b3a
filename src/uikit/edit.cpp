#include "uikit/edit.h"

#include "core/catalogue.h"
#include "vision/imageglobals.h"
#include "uikit/colorbutton.h"
#include "uikit/kitglobals.h"
#include "uikit/kitmetrics.h"
#include "uikit/numberinput.h"
#include "uikit/typecom.h"
#include "uikit/windowseam.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

namespace {

// Room around a unit's text inside its label.
constexpr int kUnitPadding = 4;
// The line edit keeps this much room between its frame and its text on either side.
constexpr int kLineMargin = 2;

}  // namespace

// ---- Edit ----

Edit::Edit(int flags, QWidget* parent, int useStyle)
    : QLineEdit(parent), editFlags(flags), validator(new QIntValidator(this))
{
    connect(this, &QLineEdit::textChanged, this, &Edit::SlotRange);
    if (useStyle == 1)
        C_Type_COM::setTxtQss(this, C_Type_COM::C_Blue);
}

int Edit::value() const
{
    bool ok = false;
    const int v = text().toInt(&ok);
    return ok ? v : 0;
}

void Edit::setValue(int v)
{
    setText(QString::number(v));
}

void Edit::setValue(double v)
{
    setText(QString::number(v, 'g', 6));
}

void Edit::setRange(int lo, int hi)
{
    min = lo;
    max = hi;
    ranged = true;
    validator->setRange(lo, hi);
}

void Edit::SlotRange(const QString& t)
{
    if (!ranged)
        return;
    if (min > max)
        std::swap(min, max);
    bool ok = false;
    int v = t.toInt(&ok);
    if (!ok)
        v = 0;
    const QString clamped = QStringLiteral("%1").arg(std::clamp(v, min, max));
    if (clamped != t)
        setText(clamped);
}

QPoint Edit::KeypadPosition(QRect field, QSize keypad, QSize container, bool* clear)
{
    const KitMetrics& m = Kit();
    const int kw = keypad.width();
    const int kh = keypad.height();
    auto leavesClear = [&](QPoint at) { return !QRect(at, keypad).intersects(field); };

    int x = field.x();
    int y = field.y() + field.height() + m.keypadBelowGap;
    if (x + kw > container.width())
        x = container.width() - kw;
    if (!(y + kh < gShowH - m.keypadBottomMargin))
        y = y - kh - m.keypadAboveGap;
    if (y + kh > container.height())
        y = container.height() - kh;
    // Never outside the container's top-left corner: the keypad stays reachable.
    const QPoint usual(std::max(x, 0), std::max(y, 0));
    if (clear)
        *clear = true;
    if (leavesClear(usual))
        return usual;

    // Pulled or pushed over the field: beside it instead, with the kit's gap when there
    // is room for it, touching the field when there is only room for the keypad.
    const QRect inside(QPoint(0, 0), container);
    const int column = std::clamp(field.x(), 0, std::max(0, container.width() - kw));
    const int row = std::clamp(field.y(), 0, std::max(0, container.height() - kh));
    for (int gap : {m.keypadBelowGap, 0}) {
        const QPoint places[] = {{column, field.top() - gap - kh},
                                 {column, field.bottom() + 1 + gap},
                                 {field.right() + 1 + gap, row},
                                 {field.left() - gap - kw, row}};
        for (QPoint at : places) {
            if (inside.contains(QRect(at, keypad)) && leavesClear(at))
                return at;
        }
    }
    if (clear)
        *clear = false;
    return usual;
}

QWidget* Edit::KeypadContainer() const
{
    QWidget* parent = parentWidget();
    if (!parent)
        return nullptr;
    QWidget* grand = parent->parentWidget();
    if ((editFlags & KeypadInGrandparent) && grand)
        return grand;
    if (!(editFlags & KeypadInGrandparent) && (editFlags & KeypadInGreatGrandparent) && grand &&
        grand->parentWidget())
        return grand->parentWidget();
    return parent;
}

QRect Edit::VisibleRectIn(const QWidget* container) const
{
    // Clipped by every widget between the field and the container: a field in a scrolled
    // area counts only with the part its viewport shows.
    QRect visible(mapTo(container, QPoint(0, 0)), size());
    if (shownAt.isValid() && parentWidget())
        visible = QRect(parentWidget()->mapTo(container, shownAt.topLeft()), shownAt.size());
    for (const QWidget* w = parentWidget(); w && w != container; w = w->parentWidget())
        visible &= QRect(w->mapTo(container, QPoint(0, 0)), w->size());
    return visible;
}

void Edit::OpenKeypad()
{
    QWidget* keypad = nullptr;
    if (editFlags & TakesText) {
        keypad = gpNumCharPad;
    } else {
        keypad = gpNumPad;
        if (gpNumPad)
            gpNumPad->StartEntry();
    }
    QWidget* container = KeypadContainer();
    if (!keypad || !container)
        return;
    auto showTyped = [&](Edit* field) {
        if (editFlags & TakesText)
            gpNumCharPad->ShowTyped(field);
        else
            gpNumPad->ShowTyped(field);
    };
    // Re-parenting hides the keypad, which drops its echo line: first, then the echo.
    if (keypad->parentWidget() != container)
        keypad->setParent(container);
    showTyped(nullptr);
    const QRect field = VisibleRectIn(container);
    bool clear = true;
    QPoint at = KeypadPosition(field, keypad->size(), container->size(), &clear);
    if (!clear) {
        // Nowhere beside the field: the keypad lies over it and shows what is typed.
        showTyped(this);
        at = KeypadPosition(field, keypad->size(), container->size());
    }
    keypad->move(at);
    keypad->show();
    keypad->raise();
}

bool Edit::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::FocusIn:
        if (echoMode() == QLineEdit::Password) {
            clear();
            clearFocus();
            setPlaceholderText(LanStr(125));
        }
        KitWindow::SetCurEdit(this);
        break;
    case QEvent::FocusOut:
        KitWindow::SetCurEdit(nullptr);
        if (gpNumPad)
            gpNumPad->hide();
        if (gpNumCharPad)
            gpNumCharPad->hide();
        break;
    case QEvent::MouseButtonRelease:
        // The tapped field is the one the keypad types into also when its window was not
        // active at the press (X without a window manager activates it only after the
        // click): the press made it the window's focus field without a focus-in.
        if (window()->focusWidget() == this && KitWindow::CurEdit() != this)
            KitWindow::SetCurEdit(this);
        if (KitWindow::CurEdit())
            OpenKeypad();
        break;
    default:
        break;
    }
    return QLineEdit::event(e);
}

void Edit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Period || e->key() == 13)
        emit sig_Dot();
    if (e->key() == Qt::Key_Return) {
        if (gpNumCharPad && gpNumCharPad->isVisible()) {
            gpNumCharPad->HideUpdate();
        } else if (gpNumPad && gpNumPad->isVisible()) {
            gpNumPad->HideUpdate();
        } else {
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0), mapToGlobal(QPointF(0, 0)),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(this, &release);
        }
    }
    QLineEdit::keyPressEvent(e);
}

// ---- EditParam ----

EditParam::EditParam(int flags, const QString& unit, EditBox* owner)
    : Edit(flags, owner, 1), box(owner), charWidth(Kit().unitCharWidth)
{
    if (!unit.isEmpty()) {
        // The unit's own width, not a width per character: a fixed width per character
        // takes more of a narrow field than the unit needs and leaves the digits too little.
        unitLabel = new QLabel(unit, this);
        unitLabel->setFont(KitFont(charWidth));
        unitLabel->setAlignment(Qt::AlignCenter);
        unitLabel->resize(unitLabel->fontMetrics().horizontalAdvance(unit) + kUnitPadding, Kit().unitLabelHeight);
        const QMargins m = textMargins();
        setTextMargins(m.left(), m.top(), unitLabel->width(), m.bottom());
        connect(this, &QLineEdit::textChanged, this, &EditParam::ChangeLabelP);
    }
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignCenter);
}

QRect EditParam::TextArea() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    return contents.marginsRemoved(textMargins()).adjusted(kLineMargin, 0, -kLineMargin, 0);
}

void EditParam::FitWidest(const QString& widest)
{
    ensurePolished();
    // The line edit shows a text whole when the text, one pixel and the cursor fit its
    // text area (one more for the rounding of its width); a narrower field would scroll
    // the leading digits out of sight.
    const int need = fontMetrics().horizontalAdvance(widest) + 3;
    const int shortBy = need - TextArea().width();
    if (shortBy > 0)
        setFixedWidth(width() + shortBy);
    ChangeLabelP(text());
}

void EditParam::resizeEvent(QResizeEvent* event)
{
    Edit::resizeEvent(event);
    ChangeLabelP(text());
}

void EditParam::ChangeLabelP(const QString& text)
{
    if (!unitLabel)
        return;
    // Right after the value, which the field centres in its text area; never beyond the
    // text area's right margin, which is the unit's room.
    const QRect area = TextArea();
    const int used = fontMetrics().horizontalAdvance(text) + 2;
    const int x = std::min(area.x() + std::max(0, area.width() - used) / 2 + used, area.right() + 1 + kLineMargin);
    const int h = std::min(Kit().unitLabelHeight, height() - 2);
    unitLabel->setGeometry(x, (height() - h) / 2, unitLabel->width(), h);
    labelX = x;
}

void EditParam::focusInEvent(QFocusEvent* event)
{
    Edit::focusInEvent(event);
}

void EditParam::focusOutEvent(QFocusEvent* event)
{
    emit focusOut();
    Edit::focusOutEvent(event);
}

// ---- EditBox ----

EditBox::EditBox(int lo, int hi, QWidget* parent, const QString& labelString, const QString& unit, int boxType,
                 int boxScale)
    : QWidget(parent), entry(TypedNumber(lo, hi, boxType, boxScale)), labelText(labelString)
{
    const KitMetrics& m = Kit();
    const QFont font = KitFont(m.boxFont);

    label = new QLabel(labelText, this);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::All, QPalette::WindowText, Qt::yellow);
    label->setPalette(pal);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(m.boxLabel);
    // The small class's caption has room for two lines: a long one wraps rather than
    // being cut at both ends.
    label->setWordWrap(!LargeScreen());

    auto caption = [this](const char* sign, int step) {
        const double shown = double(step) / Rule().Scale();
        return QStringLiteral("%1 %2").arg(QLatin1String(sign)).arg(QString::number(shown, 'g', 6));
    };
    subFive = new ColorButton(caption("-", 5), this, 3);
    subOne = new ColorButton(caption("-", 1), this, 3);
    addOne = new ColorButton(caption("+", 1), this, 3);
    addFive = new ColorButton(caption("+", 5), this, 3);
    for (ColorButton* b : {subFive, subOne, addOne, addFive}) {
        b->SetRepeat();
        b->setFixedSize(m.boxStep);
    }
    connect(subFive, &QPushButton::clicked, this, &EditBox::SubFive);
    connect(subOne, &QPushButton::clicked, this, &EditBox::SubOne);
    connect(addOne, &QPushButton::clicked, this, &EditBox::AddOne);
    connect(addFive, &QPushButton::clicked, this, &EditBox::AddFive);

    editField = new EditParam(9, unit, this);
    editField->setFont(font);
    editField->setFixedSize(m.boxEdit);
    // Wider than the kit's field where the range holds a value, or typing an entry, the
    // field could not show whole (the box grows with it).
    const QFontMetrics metrics(editField->font());
    editField->FitWidest(Rule().Widest([&](const QString& text) { return metrics.horizontalAdvance(text); }));
    editField->setNumberField(this);
    connect(editField, &EditParam::focusOut, this, &EditBox::CheckRange);

    layout = new QHBoxLayout(this);
    layout->setSpacing(m.boxSpacing);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(subFive);
    layout->addWidget(subOne);
    layout->addWidget(editField);
    layout->addWidget(addOne);
    layout->addWidget(addFive);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void EditBox::setUse0(bool use)
{
    entry.Rule().setUse0(use);
}

void EditBox::setCaptionRoom(int boxWidth, int least)
{
    captionRoom = boxWidth;
    captionLeast = least;
    FitCaption();
}

void EditBox::setCaptionTwoLines()
{
    label->setFont(KitFont(Kit().boxFontTwoLines));
    label->setWordWrap(true);
    FitCaption();
}

int EditBox::CaptionNeed(const QString& text) const
{
    const int oneLine = label->fontMetrics().horizontalAdvance(text) + 6;
    if (!label->wordWrap())
        return oneLine;
    // A wrapping caption needs the narrowest width at which its lines fit the label's height.
    const int height = label->height();
    for (int w = Kit().boxLabel.width(); w < oneLine; ++w) {
        const QRect lines =
            label->fontMetrics().boundingRect(QRect(0, 0, w, 10 * height), Qt::AlignCenter | Qt::TextWordWrap, text);
        if (lines.width() <= w && lines.height() <= height)
            return w;
    }
    return oneLine;
}

void EditBox::FitCaption()
{
    const int kitWidth = Kit().boxLabel.width();
    if (captionRoom <= 0) {
        label->setFixedWidth(kitWidth);
        return;
    }
    const int others = layout->sizeHint().width() - label->minimumWidth();
    const int needed = std::max(CaptionNeed(labelText), captionLeast);
    label->setFixedWidth(std::clamp(needed, kitWidth, std::max(kitWidth, captionRoom - others)));
}

void EditBox::Show(qint64 v)
{
    if (Rule().Type() == 0 || Rule().Type() == 2)
        editField->setText(Rule().Text(v));
}

void EditBox::BeginEntry()
{
    // A second tap on the box: what it shows is stored before the new entry starts
    // from it.
    EndEntry();
    entry.Begin(boxValue);
    EntryOpened();
}

void EditBox::TypeDigit(int digit)
{
    if (!entry.Open())
        BeginEntry();
    if (entry.Type(digit))
        Keyed();
}

void EditBox::EndEntry()
{
    if (!entry.Open())
        return;
    if (!entry.Typed()) {
        // Nothing typed: the box shows and holds its value already.
        entry.Cancel();
        EntryClosed();
        return;
    }
    CheckRange();
}

void EditBox::EraseDigit()
{
    if (entry.Erase())
        Keyed();
}

void EditBox::Keyed()
{
    if (Rule().Type() == 0 || Rule().Type() == 2)
        editField->setText(entry.Text());
    // A value on its way to the range (5 of 50 in 10..100) is not passed on: the
    // settings behind the box only ever see values of their range.
    int settled = 0;
    if (entry.Settled(&settled)) {
        boxValue = settled;
        emit valueChanged(boxValue);
    }
}

void EditBox::AddOne()
{
    Step(1);
}

void EditBox::SubOne()
{
    Step(-1);
}

void EditBox::AddFive()
{
    Step(5);
}

void EditBox::SubFive()
{
    Step(-5);
}

void EditBox::Step(int by)
{
    EndEntry();
    boxValue += by;
    CheckRange();
}

void EditBox::setValue(int v)
{
    entry.Cancel();
    EntryClosed();
    boxValue = v;
    CheckRange();
}

void EditBox::setValue()
{
    Show(boxValue);
}

void EditBox::CheckRange()
{
    if (entry.Open())
        boxValue = entry.End(boxValue);
    EntryClosed();
    boxValue = Rule().Clamp(boxValue);
    setValue();
    emit valueChanged(boxValue);
}

void EditBox::setText(const QString& text)
{
    labelText = text;
    label->setText(text);
    FitCaption();
}

void EditBox::setSampleShow()
{
    for (ColorButton* b : {subFive, subOne, addOne, addFive})
        b->hide();
}

void EditBox::setLabelColor(QColor color)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::All, QPalette::WindowText, color);
    label->setPalette(pal);
}

void EditBox::paintEvent(QPaintEvent*) {}
