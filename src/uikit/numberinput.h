#pragma once

#include <QWidget>

class ColorButton;
class Edit;
class QButtonGroup;
class TypedEcho;

// The shared numeric keypad. Its keys never take the focus: they write straight into
// the edit that has it (KitWindow::CurEdit); for a field whose number its owner keeps
// (an EditBox, a Slider) they work on the owner's entry instead of the text. A press
// anywhere but on the keypad ends that entry before the pressed widget sees the press:
// the number is stored where it was typed for before the tap acts (a camera switched, a
// region selected, a screen closed).
class NumberInput : public QWidget {
    Q_OBJECT
public:
    explicit NumberInput(QWidget* parent = nullptr);

    // Opening for an edit: the next digit starts a new number. What the edit holds stays
    // until a digit is typed, so a tap that types nothing changes nothing.
    void StartEntry();
    bool NewNumber() const { return newNumber; }
    ColorButton* DigitKey(int digit) const { return digitKey[(digit + 9) % 10]; }
    ColorButton* ConfirmKey() const { return confirmKey; }
    ColorButton* BackspaceKey() const { return backspaceKey; }
    // For a field the keypad has to cover: shows what it holds above the keys (nullptr: not).
    void ShowTyped(Edit* field);
    TypedEcho* Echo() const { return echo; }

signals:
    void chkpassword();

public slots:
    void setContent(int id);
    void eraseContent();
    void HideUpdate();

protected:
    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QButtonGroup* group;
    TypedEcho* echo;
    ColorButton* digitKey[10];
    ColorButton* confirmKey;
    ColorButton* backspaceKey;
    bool newNumber = true;
};

// The shared full keyboard: digits, letters in two cases and a page of symbols.
class NumCharInput : public QWidget {
    Q_OBJECT
public:
    explicit NumCharInput(QWidget* parent = nullptr);

    ColorButton* key(int index) const { return keys[index]; }
    static constexpr int kKeys = 41;
    static constexpr int kSymbolToggle = 37;
    static constexpr int kCaseToggle = 38;
    static constexpr int kBackspace = 39;
    static constexpr int kConfirm = 40;
    void ShowTyped(Edit* field);
    TypedEcho* Echo() const { return echo; }

public slots:
    void SlotChgChar_Punc();
    void setContent(int id);
    void eraseContent();
    void HideUpdate();
    void SlotCap();

protected:
    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum Page { Upper, Lower, Symbols };
    void SetPage(Page page);

    QButtonGroup* group;
    TypedEcho* echo;
    ColorButton* keys[kKeys];
};

// Paints the keypads' background: translucent cream with a thin dark frame.
void PaintKeypadBackground(QWidget* keypad, QPaintEvent* event);
