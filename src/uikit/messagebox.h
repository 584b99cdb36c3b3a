#pragma once

#include <QDialog>

class ColorButton;

// How a box paints its text: where (word-wrapped), aligned how, at which pixel size.
struct BoxText {
    QRect area;
    int flags = 0;
    int pixelSize = 0;
};

// The message box: a fixed-size box without title bar, centred on the screen, its
// text in red over the background picture, one Confirm button. Showing it wakes a dark
// screen.
class WarnBox : public QDialog {
    Q_OBJECT
public:
    explicit WarnBox(QWidget* parent);

    // Takes effect at the next repaint; the box keeps this text until the next one.
    void setText(const QString& text)
    {
        message = text;
        messageEntry = -1;
    }
    QString text() const { return message; }
    ColorButton* ConfirmButton() const { return confirmButton; }
    // Where and how large the message is painted.
    BoxText MessageText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // A box of its own catalogue texts: its message (-1: the caller's text) and its
    // button's caption, taken in the language in force each time the box is shown. The
    // program-wide boxes are made before the stored language is known.
    void SetCatalogueTexts(int messageAt, int confirmAt);

    ColorButton* confirmButton;
    QString message;

private:
    int messageEntry = -1;
    int confirmEntry = 121;  // "Confirm"
};

// The yes/no box: exec() returns 1 for YES and 0 for NO.
class ChooseBox : public QDialog {
    Q_OBJECT
public:
    explicit ChooseBox(QWidget* parent);

    void setText(const QString& text) { question = text; }
    QString text() const { return question; }
    ColorButton* YesButton() const { return yesButton; }
    ColorButton* NoButton() const { return noButton; }
    // Where and how large the question is painted.
    virtual BoxText QuestionText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void PaintQuestion(QPainter& p);

    ColorButton* yesButton;
    ColorButton* noButton;
    QString question;
};

// Raises a box as it is shown. The panel has no window manager: a box made before the
// main window (the program-wide boxes are) and shown again would stay under it.
void BringToTop(QWidget* box);

// The text in `area` at the kit's size when it shows whole there (and inside the box's
// frame); else in `band`, the room the box has for it above its buttons, at the kit's size
// or, when it does not fit even there, smaller, never below the kit's least size.
BoxText FitBoxText(const QWidget* box, const QString& text, const QRect& area, const QRect& band, int flags);
// The room above a box's buttons, inside its frame, from x `left` to x `right`.
QRect BandAbove(const QWidget* box, int buttonsTop, int left, int right);

// Centres a box of the given size on the screen.
QRect CentredBoxRect(QSize size);
// The background and white frame every box of the kit paints.
void PaintBoxBackground(QPainter& p, const QWidget* box);
void PaintBoxFrame(QPainter& p, const QWidget* box);
