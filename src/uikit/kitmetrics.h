#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

// Sizes, fonts and positions of the interface kit in its two screen classes: the small
// class for screens up to 1024 px wide, the large class above. Every widget of the kit
// reads its numbers here; nothing else in the kit writes a size twice.
struct KitMetrics {
    // Edit: the keypad goes above the field when it would reach this far down.
    int keypadBottomMargin;   // keypad must end above gShowH - this
    int keypadAboveGap;       // y - kh - this when it goes above
    int keypadBelowGap;       // between the field and a keypad under it

    // EditParam unit label.
    int unitCharWidth;
    int unitLabelHeight;

    // EditBox row.
    QSize boxLabel, boxStep, boxEdit;
    int boxFont, boxSpacing;
    int boxFontTwoLines;  // a caption on two lines in the label's height

    // Numeric keypad.
    QSize numPad, numKey;
    int numGap;

    // Full keyboard.
    QSize charPad;
    int charKey, charGap, charMargin, charSpecial;

    // EditIP and EditDateTime.
    int fieldHeight, fieldFont;
    QSize ipOctet;
    QSize dateTimeEditor;
    int dateTimeArrow, dateTimeSpacing;
    bool dateTimeOneRow;

    // CheckBox; a caption too wide for its box at checkFont takes checkFontNarrow.
    int checkFont, checkIndicator, checkFontNarrow;

    // Slider.
    QSize sliderStep;
    int sliderEditHeight, sliderTrackLess, sliderFont, sliderCaption;
    int sliderBoxX, sliderBoxY, sliderBoxW, sliderBoxHLess, sliderTrackX;
    int sliderPlusFromRight, sliderPlusDy, sliderMinusX;

    // Message boxes.
    QSize box;
    QRect warnConfirm, chooseYes, chooseNo;  // relative to the box
    int boxTextFont;
    int boxTextFontLeast;  // a long text shrinks no further than this
    QRect modifyTimeEditor;
    int caliComboFont;
    QRect caliCombo;  // relative to the box

    // Password box.
    QSize passwordShown;
    QRect passwordConfirm, passwordCancel, passwordEdit, passwordLabel;
    int passwordEditFont, passwordLabelFont;

    // Account page: one cell of its column, and the caption's font size.
    QSize accountCell;
    int accountCaptionFont;

    // ColorButton caption pixel sizes: [kind 3, kind 4][simplified Chinese, other languages].
    int buttonFont[2][2];
    // The caption size of a button whose caption fits neither on one line nor on two.
    int buttonFontNarrow;
};

// True when the screen (gShowW) is above 1024 px wide.
bool LargeScreen();
// The metrics of the screen class in force.
const KitMetrics& Kit();
// The metrics of one class (tests and the gallery).
const KitMetrics& KitOf(bool large);
// The kit's font at a pixel size.
QFont KitFont(int pixelSize);
