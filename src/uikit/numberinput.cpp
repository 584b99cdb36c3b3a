/*
 * Implements the two on-screen keypads. Their buttons report an id, the slot looks up the key's
 * caption and writes it into KitWindow::CurEdit, so the focus has to stay in the edit while keys
 * are pressed. The numeric keypad hands digits to the edit's NumberField owner when there is one
 * and otherwise edits the text, and its application-wide event filter ends an open entry on a
 * press elsewhere. The full keyboard works on the text alone and relabels its keys to change
 * pages.
 */
#include "uikit/numberinput.h"

#include "core/catalogue.h"
#include "uikit/colorbutton.h"
#include "uikit/edit.h"
#include "uikit/kitglobals.h"
#include "uikit/kitmetrics.h"
#include "uikit/passwordbox.h"
#include "uikit/typedecho.h"
#include "uikit/windowseam.h"

#include <QApplication>
#include <QButtonGroup>
#include <QPaintEvent>
#include <QPainter>

#include <cstring>

namespace {

void KeepFocusOff(QWidget* w)
{
    w->setFocusPolicy(Qt::NoFocus);
}

// Removes the last character of the edit's text; returns whether it is empty now.
bool EraseLast(Edit* edit)
{
    QString t = edit->text();
    if (!t.isEmpty())
        t.chop(1);
    edit->setText(t);
    edit->setCursorPosition(qMax(0, t.size() - 1));
    return t.isEmpty();
}

// The fallback is repainted only when there is no kit window.
void RepaintWindow(QWidget* fallback)
{
    if (QWidget* w = KitWindow::Window())
        w->update();
    else if (fallback)
        fallback->update();
}

}  // namespace

void PaintKeypadBackground(QWidget* keypad, QPaintEvent* event)
{
    QPainter p(keypad);
    p.fillRect(event->rect(), QColor(255, 251, 240, 200));
    p.setPen(QColor(QStringLiteral("#191532")));
    p.drawRect(0, 0, keypad->width() - 2, keypad->height() - 2);
}

// ---- NumberInput ----

NumberInput::NumberInput(QWidget* parent) : QWidget(parent, Qt::CustomizeWindowHint)
{
    const KitMetrics& m = Kit();
    resize(m.numPad);
    KeepFocusOff(this);
    group = new QButtonGroup(this);
    const int pitchX = m.numKey.width() + m.numGap;
    const int pitchY = m.numKey.height() + m.numGap;
    // Slots fill rows of four from the top left. The last row is slots 8 to 11: digits 9 and 0,
    // Backspace, Confirm.
    auto place = [&](ColorButton* b, int slot) {
        b->setGeometry(5 + (slot % 4) * pitchX, 5 + (slot / 4) * pitchY, m.numKey.width(), m.numKey.height());
        KeepFocusOff(b);
    };
    // Ids follow the keypad's order, not the digits: id 0 is the key "1" and id 9 the key "0".
    // DigitKey() reverses this, so both must change together.
    for (int id = 0; id < 10; ++id) {
        digitKey[id] = new ColorButton(tr(QByteArray::number((id + 1) % 10).constData()), this, 3);
        group->addButton(digitKey[id], id);
        place(digitKey[id], id);
    }
    backspaceKey = new ColorButton(LanStr(157), this, 3);
    confirmKey = new ColorButton(LanStr(121), this, 3);
    place(backspaceKey, 10);
    place(confirmKey, 11);
    connect(group, &QButtonGroup::idClicked, this, &NumberInput::setContent);
    connect(backspaceKey, &QPushButton::clicked, this, &NumberInput::eraseContent);
    connect(confirmKey, &QPushButton::clicked, this, &NumberInput::HideUpdate);
    echo = new TypedEcho(this);
    hide();
    // Installed on the application, since presses meant for other widgets would not pass through
    // the keypad otherwise.
    qApp->installEventFilter(this);
}

// Ends the entry and then lets the press go on to its widget. The second press of a quick pair
// arrives as a double click, hence both types. The keypad itself is tested apart from its keys
// because isAncestorOf() does not count a widget as its own ancestor.
bool NumberInput::eventFilter(QObject* watched, QEvent* event)
{
    // Widgets only: a press the panel's touch handling swallows at the window never
    // reaches one.
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
        watched->isWidgetType() && NumberField::OpenEntry()) {
        auto* pressed = static_cast<QWidget*>(watched);
        if (pressed != this && !isAncestorOf(pressed))
            NumberField::EndOpenEntry();
    }
    return QWidget::eventFilter(watched, event);
}

void NumberInput::ShowTyped(Edit* field)
{
    echo->Follow(field);
}

// Lets go of the followed field at any hiding, whether Confirm or other code caused it.
void NumberInput::hideEvent(QHideEvent* event)
{
    echo->Follow(nullptr);
    QWidget::hideEvent(event);
}

// Prepares both kinds of field: newNumber makes the next digit replace plain text, while an owner
// starts its own entry through BeginEntry.
void NumberInput::StartEntry()
{
    newNumber = true;
    if (Edit* edit = KitWindow::CurEdit()) {
        edit->setCursorPosition(edit->text().size());
        if (NumberField* owner = edit->Number())
            owner->BeginEntry();
    }
}

void NumberInput::setContent(int id)
{
    Edit* edit = KitWindow::CurEdit();
    if (!edit || id < 0 || id > 9)
        return;
    const QString caption = digitKey[id]->text();
    const int digit = caption.toInt();
    if (NumberField* owner = edit->Number()) {
        owner->TypeDigit(digit);
        newNumber = false;
    } else {
        const QChar c = caption.isEmpty() ? QChar('0') : QChar(caption.at(0).toLatin1());
        // An edit holding "80" shows "1" after key 1 and "15" after key 5: the first digit
        // replaces, later ones append.
        if (newNumber) {
            newNumber = false;
            edit->setText(QString(c));
        } else {
            edit->setText(edit->text() + c);
        }
    }
    edit->setCursorPosition(edit->text().size());
}

void NumberInput::eraseContent()
{
    Edit* edit = KitWindow::CurEdit();
    if (!edit)
        return;
    // A number kept by the field's owner loses the digit itself, not only its text.
    if (NumberField* owner = edit->Number()) {
        owner->EraseDigit();
        edit->setCursorPosition(edit->text().size());
    } else if (EraseLast(edit)) {
        newNumber = true;
    }
}

// While the password box is visible, a call ends in chkpassword whether or not the keypad was up,
// and the edit keeps the focus, so a wrong password can be typed again at once. In the other case
// the edit loses the focus.
void NumberInput::HideUpdate()
{
    if (isVisible()) {
        hide();
        RepaintWindow(parentWidget());
    }
    if (gpPasswordBox && gpPasswordBox->isVisible()) {
        NumberField::EndOpenEntry();
        emit chkpassword();
        return;
    }
    // The field's focus-out ends its entry; one still open (its field no longer has the
    // focus) ends here.
    if (Edit* edit = KitWindow::CurEdit())
        edit->clearFocus();
    NumberField::EndOpenEntry();
}

void NumberInput::paintEvent(QPaintEvent* event)
{
    PaintKeypadBackground(this, event);
}

// ---- NumCharInput ----

namespace {

const char* const kRow1 = "1234567890_ ";
// Indexed by key row, then by Page, so the order of the strings must match the enum. The trailing
// blank of each string gets no key.
const char* const kRows[3][3] = {
    {"QWERTYUIOP ", "qwertyuiop ", "-=[]\\;',./ "},
    {"ASDFGHJKL ", "asdfghjkl ", "@#$%^?*() "},
    {"ZXCVBNM ", "zxcvbnm ", "`~!{}:\" "},
};
// Rows 2 to 4 have 10, 9 and 7 keys, so they start at 11, 11 + 10 = 21 and 21 + 9 = 30, and end
// just before kSymbolToggle at 37.
const int kRowFirst[3] = {11, 21, 30};  // first key of rows 2..4

}  // namespace

NumCharInput::NumCharInput(QWidget* parent) : QWidget(parent, Qt::CustomizeWindowHint)
{
    const KitMetrics& m = Kit();
    resize(m.charPad);
    KeepFocusOff(this);
    group = new QButtonGroup(this);
    const int K = m.charKey;
    const int P = K + m.charGap;
    const int S = m.charSpecial;
    const int M = m.charMargin;
    // Staggers the rows: with a key of 50 and a margin of 5 they start at x 5, 30, 45 and 80.
    const int rowX[4] = {M, M + K / 2, M + 4 * (K / 5), M + 3 * (K / 2)};
    auto makeKey = [&](int index, int x, int y, int w) {
        keys[index] = new ColorButton(QString(), this, 3);
        keys[index]->setGeometry(x, y, w, K);
        KeepFocusOff(keys[index]);
    };
    for (int i = 0; i < 11; ++i) {
        makeKey(i, rowX[0] + i * P, M, K);
        keys[i]->setText(QString(QChar(kRow1[i])));
    }
    for (int r = 0; r < 3; ++r) {
        const int count = int(strlen(kRows[r][0])) - 1;
        for (int i = 0; i < count; ++i)
            makeKey(kRowFirst[r] + i, rowX[r + 1] + i * P, M + (r + 1) * P, K);
    }
    // Only character keys join the group; the four special keys have slots of their own and must
    // not reach setContent.
    for (int i = 0; i < 37; ++i)
        group->addButton(keys[i], i);
    makeKey(kSymbolToggle, width() - S - M, M + 2 * P, S);
    makeKey(kCaseToggle, M, M + 3 * P, S);
    makeKey(kBackspace, width() - 2 * S - 2 * M, M + 3 * P, S);
    makeKey(kConfirm, width() - S - M, M + 3 * P, S);
    keys[kBackspace]->setText(LanStr(157));
    keys[kConfirm]->setText(LanStr(121));
    keys[kSymbolToggle]->setText(LanStr(441));
    keys[kCaseToggle]->setText(LanStr(158));
    SetPage(Upper);
    connect(group, &QButtonGroup::idClicked, this, &NumCharInput::setContent);
    connect(keys[kSymbolToggle], &QPushButton::clicked, this, &NumCharInput::SlotChgChar_Punc);
    connect(keys[kCaseToggle], &QPushButton::clicked, this, &NumCharInput::SlotCap);
    connect(keys[kBackspace], &QPushButton::clicked, this, &NumCharInput::eraseContent);
    connect(keys[kConfirm], &QPushButton::clicked, this, &NumCharInput::HideUpdate);
    echo = new TypedEcho(this);
    hide();
}

// The key count comes from the upper-case string, so a row needs the same length on all three
// pages.
void NumCharInput::SetPage(Page page)
{
    for (int r = 0; r < 3; ++r) {
        const char* chars = kRows[r][page];
        const int count = int(strlen(kRows[r][0])) - 1;
        for (int i = 0; i < count; ++i) {
            keys[kRowFirst[r] + i]->setText(QString(QChar(chars[i])));
            keys[kRowFirst[r] + i]->update();
        }
    }
}

// The toggle's caption is the only record of the page: text 441 means letters are showing. Leaving
// the symbols leads to upper case, whichever case was in use before.
void NumCharInput::SlotChgChar_Punc()
{
    if (keys[kSymbolToggle]->text() == LanStr(441)) {
        SetPage(Symbols);
        keys[kSymbolToggle]->setText(LanStr(442));
    } else {
        SetPage(Upper);
        keys[kSymbolToggle]->setText(LanStr(441));
    }
    keys[kCaseToggle]->setText(LanStr(158));
    keys[kSymbolToggle]->update();
    keys[kCaseToggle]->update();
}

// Text 158 on the key means the next press gives lower case. That also holds on the symbol page,
// where one press goes straight to lower-case letters.
void NumCharInput::SlotCap()
{
    if (keys[kCaseToggle]->text() == LanStr(158)) {
        SetPage(Lower);
        keys[kCaseToggle]->setText(LanStr(159));
    } else {
        SetPage(Upper);
        keys[kCaseToggle]->setText(LanStr(158));
    }
    keys[kSymbolToggle]->setText(LanStr(441));
    keys[kSymbolToggle]->update();
    keys[kCaseToggle]->update();
}

void NumCharInput::setContent(int id)
{
    Edit* edit = KitWindow::CurEdit();
    if (!edit || id < 0 || id >= 37)
        return;
    // Reading the caption makes the key type what it shows on the current page, with no second
    // table.
    const QString caption = keys[id]->text();
    if (caption.isEmpty())
        return;
    edit->setText(edit->text() + QChar(caption.at(0).toLatin1()));
    edit->setCursorPosition(edit->text().size());
}

void NumCharInput::eraseContent()
{
    if (Edit* edit = KitWindow::CurEdit())
        EraseLast(edit);
}

void NumCharInput::HideUpdate()
{
    if (isVisible()) {
        hide();
        if (parentWidget())
            parentWidget()->update();
    }
}

void NumCharInput::ShowTyped(Edit* field)
{
    echo->Follow(field);
}

void NumCharInput::hideEvent(QHideEvent* event)
{
    echo->Follow(nullptr);
    QWidget::hideEvent(event);
}

void NumCharInput::showEvent(QShowEvent* event)
{
    // Text 442 makes SlotChgChar_Punc take its way back to letters, so the keyboard opens in upper
    // case with both toggle captions fetched anew.
    keys[kSymbolToggle]->setText(LanStr(442));
    keys[kCaseToggle]->setText(LanStr(158));
    SlotChgChar_Punc();
    QWidget::showEvent(event);
}

void NumCharInput::paintEvent(QPaintEvent* event)
{
    PaintKeypadBackground(this, event);
}
