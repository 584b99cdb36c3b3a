#pragma once

#include "uikit/numberentry.h"
#include "uikit/numberfield.h"

#include <QLineEdit>
#include <QWidget>

class ColorButton;
class EditBox;
class QHBoxLayout;
class QIntValidator;
class QLabel;

// The panel's input field: a tap opens an on-screen keypad next to it, and while it has
// the focus it is the edit the keypads type into (KitWindow::CurEdit).
class Edit : public QLineEdit {
    Q_OBJECT
public:
    // flags: 2 takes text (full keyboard; otherwise the numeric keypad); 8 places the
    // keypad in the grandparent, 0x10 (without 8) in the great-grandparent, else the parent.
    enum Flag { TakesText = 2, KeypadInGrandparent = 8, KeypadInGreatGrandparent = 0x10 };

    Edit(int flags, QWidget* parent, int useStyle);

    int value() const;
    void setValue(int v);
    void setValue(double v);
    void setRange(int min, int max);
    int flags() const { return editFlags; }
    // The owner that keeps this field's number (nullptr: the text is what the field holds).
    NumberField* Number() const { return numberField; }
    void setNumberField(NumberField* owner) { numberField = owner; }
    // Where the field is seen, in its parent's coordinates, when another widget paints
    // it (the slider's value box): the keypad opens beside that rectangle.
    void setShownAt(const QRect& rect) { shownAt = rect; }

    // Where a keypad of the given size opens in a container of the given size for a field
    // whose visible rectangle in the container is `field`: under the field, pushed left to
    // the container's right edge, above the field when it would reach the screen's lowest
    // 49 px, never outside the container. When that place covers the field, the keypad
    // goes above, below, right or left of it, whichever first lies wholly in the
    // container; clear tells whether the field stays uncovered.
    static QPoint KeypadPosition(QRect field, QSize keypad, QSize container, bool* clear = nullptr);

    // The container the keypad opens in (parent, grandparent or great-grandparent by the
    // flags) and this field's visible rectangle in it.
    QWidget* KeypadContainer() const;
    QRect VisibleRectIn(const QWidget* container) const;

signals:
    void sig_Dot();

public slots:
    void SlotRange(const QString& text);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OpenKeypad();

    int editFlags;
    NumberField* numberField = nullptr;
    QRect shownAt;
    QIntValidator* validator;
    int min = -1;
    int max = -1;
    bool ranged = false;
};

// An Edit with a unit shown inside the field; the value field of an EditBox.
class EditParam : public Edit {
    Q_OBJECT
public:
    EditParam(int flags, const QString& unit, EditBox* box);
    EditBox* Box() const { return box; }
    // Widens the field, when it has to, so that `widest` shows whole beside the unit.
    void FitWidest(const QString& widest);
    QLabel* UnitLabel() const { return unitLabel; }

signals:
    void focusOut();

public slots:
    void ChangeLabelP(const QString& text);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where the line edit lays its text out: inside the frame and the text margins.
    QRect TextArea() const;

    EditBox* box;
    QLabel* unitLabel = nullptr;
    int charWidth;
    int labelX = 0;
};

// A labelled numeric setting: label, -5, -1, value field, +1, +5. The value lives in
// the box; the field shows it. Digits typed on the keypad form an entry that becomes
// the value as soon as it lies in the range; the range is enforced when the entry ends
// (the typing rules are NumberEntry's, the ways it ends NumberField's). A step button
// first stores the open entry, then steps from it.
class EditBox : public QWidget, public NumberField {
    Q_OBJECT
public:
    EditBox(int min, int max, QWidget* parent, const QString& label, const QString& unit, int type, int scale);

    void setUse0(bool use);
    // The box may grow to boxWidth so that its caption shows whole: the caption's label
    // widens to at least `least` (never below the kit's size) and as far as its text needs,
    // now and whenever the caption changes.
    void setCaptionRoom(int boxWidth, int least = 0);
    // The caption on up to two lines in the kit's two-line size, for a row too
    // narrow for the caption on one line.
    void setCaptionTwoLines();
    // The caption width a text needs in this box.
    int CaptionNeed(const QString& text) const;
    int getType() const { return Rule().Type(); }
    EditParam* edit() const { return editField; }
    int Min() const { return Rule().Min(); }
    int Max() const { return Rule().Max(); }
    bool Use0() const { return Rule().Use0(); }
    // The field's text for a value.
    QString DisplayText(qint64 v) const { return Rule().Text(v); }

    // Keypad entry (the numeric keypad calls these for the box's field).
    void BeginEntry() override;
    void TypeDigit(int digit) override;
    void EraseDigit() override;
    void EndEntry() override;

signals:
    void valueChanged(int value);

public slots:
    void AddOne();
    void SubOne();
    void AddFive();
    void SubFive();
    int value() const { return boxValue; }
    void setInputValue(int v) { boxValue = v; }
    // A value the program sets: an open entry is dropped.
    void setValue(int v);
    void setValue();
    void CheckRange();
    void setText(const QString& text);
    void setSampleShow();
    void setLabelColor(QColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const TypedNumber& Rule() const { return entry.Rule(); }
    void Show(qint64 v);
    // After a key: the field shows the entry and the box stores what it settles at.
    void Keyed();
    void Step(int by);
    void FitCaption();

    EditParam* editField;
    ColorButton* addOne;
    ColorButton* subOne;
    ColorButton* addFive;
    ColorButton* subFive;
    QLabel* label;
    QHBoxLayout* layout;
    NumberEntry entry;
    int boxValue = 0;
    int captionRoom = 0;  // the widest the box may become; 0: the kit's size
    int captionLeast = 0;
    QString labelText;
};
