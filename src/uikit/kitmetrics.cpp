#include "uikit/kitmetrics.h"

#include "vision/imageglobals.h"

namespace {

// Button rectangles of the large boxes depend on the box size (750 x 370).
constexpr int kLargeBoxW = 750;
constexpr int kLargeBoxH = 370;

const KitMetrics kSmall = {
    /*keypadBottomMargin*/ 49, /*keypadAboveGap*/ 45, /*keypadBelowGap*/ 5,
    /*unitCharWidth*/ 10, /*unitLabelHeight*/ 30,
    /*boxLabel*/ {65, 28}, /*boxStep*/ {40, 28}, /*boxEdit*/ {50, 28}, /*boxFont*/ 12, /*boxSpacing*/ 5,
    /*boxFontTwoLines*/ 12,
    /*numPad*/ {345, 155}, /*numKey*/ {80, 45}, /*numGap*/ 6,
    /*charPad*/ {450, 165}, /*charKey*/ 37, /*charGap*/ 3, /*charMargin*/ 6, /*charSpecial*/ 50,
    /*fieldHeight*/ 50, /*fieldFont*/ 17, /*ipOctet*/ {50, 30},
    /*dateTimeEditor*/ {200, 40}, /*dateTimeArrow*/ 40, /*dateTimeSpacing*/ 6, /*dateTimeOneRow*/ false,
    /*checkFont*/ 14, /*checkIndicator*/ 16, /*checkFontNarrow*/ 12,
    // The caption room takes the longest caption of the region panel's sliders in every
    // language ("Minimum score"); the value box, the minus button and the track follow it.
    /*sliderStep*/ {40, 28}, /*sliderEditHeight*/ 40, /*sliderTrackLess*/ 248, /*sliderFont*/ 14,
    /*sliderCaption*/ 110, /*sliderBoxX*/ 115, /*sliderBoxY*/ 8, /*sliderBoxW*/ 40, /*sliderBoxHLess*/ 16,
    /*sliderTrackX*/ 115 + 40 + 48, /*sliderPlusFromRight*/ 40, /*sliderPlusDy*/ 0, /*sliderMinusX*/ 160,
    /*box*/ {420, 180},
    /*warnConfirm*/ {140, 105, 140, 60}, /*chooseYes*/ {30, 105, 140, 60}, /*chooseNo*/ {240, 105, 140, 60},
    /*boxTextFont*/ 20, /*boxTextFontLeast*/ 12, /*modifyTimeEditor*/ {0, 0, 150, 40}, /*caliComboFont*/ 16,
    /*caliCombo*/ {295, 15, 110, 50},
    /*passwordShown*/ {420, 240},
    /*passwordConfirm*/ {30, 125, 140, 60}, /*passwordCancel*/ {240, 125, 140, 60},
    /*passwordEdit*/ {140, 40, 160, 40}, /*passwordLabel*/ {90, 40, 160, 40},
    /*passwordEditFont*/ 14, /*passwordLabelFont*/ 20,
    /*accountCell*/ {120, 45}, /*accountCaptionFont*/ 18,
    /*buttonFont*/ {{16, 13}, {16, 13}}, /*buttonFontNarrow*/ 12,
};

const KitMetrics kLarge = {
    /*keypadBottomMargin*/ 49, /*keypadAboveGap*/ 45, /*keypadBelowGap*/ 5,
    /*unitCharWidth*/ 27, /*unitLabelHeight*/ 50,
    /*boxLabel*/ {160, 50}, /*boxStep*/ {127, 50}, /*boxEdit*/ {137, 50}, /*boxFont*/ 27, /*boxSpacing*/ 10,
    /*boxFontTwoLines*/ 20,
    /*numPad*/ {427, 230}, /*numKey*/ {100, 70}, /*numGap*/ 5,
    /*charPad*/ {785, 295}, /*charKey*/ 65, /*charGap*/ 5, /*charMargin*/ 10, /*charSpecial*/ 80,
    /*fieldHeight*/ 80, /*fieldFont*/ 30, /*ipOctet*/ {100, 50},
    /*dateTimeEditor*/ {330, 60}, /*dateTimeArrow*/ 60, /*dateTimeSpacing*/ 10, /*dateTimeOneRow*/ true,
    /*checkFont*/ 28, /*checkIndicator*/ 32, /*checkFontNarrow*/ 22,
    /*sliderStep*/ {70, 41}, /*sliderEditHeight*/ 60, /*sliderTrackLess*/ 482, /*sliderFont*/ 30,
    /*sliderCaption*/ 232, /*sliderBoxX*/ 247, /*sliderBoxY*/ 3, /*sliderBoxW*/ 80, /*sliderBoxHLess*/ 6,
    /*sliderTrackX*/ 247 + 80 + 80, /*sliderPlusFromRight*/ 70, /*sliderPlusDy*/ -6, /*sliderMinusX*/ 332,
    /*box*/ {kLargeBoxW, kLargeBoxH},
    /*warnConfirm*/ {(kLargeBoxW - 220) / 2, kLargeBoxH - 150, 220, 100},
    /*chooseYes*/ {100, kLargeBoxH - 150, 220, 100},
    /*chooseNo*/ {kLargeBoxW - 320, kLargeBoxH - 150, 220, 100},
    /*boxTextFont*/ 40, /*boxTextFontLeast*/ 24, /*modifyTimeEditor*/ {0, 50, 280, 60}, /*caliComboFont*/ 33,
    /*caliCombo*/ {kLargeBoxW / 2 + 100, kLargeBoxH / 4 - 30, 200, 50},
    /*passwordShown*/ {kLargeBoxW, kLargeBoxH},
    /*passwordConfirm*/ {100, 220, 220, 100}, /*passwordCancel*/ {430, 220, 220, 100},
    /*passwordEdit*/ {245, 70, 350, 50}, /*passwordLabel*/ {145, 75, 200, 40},
    /*passwordEditFont*/ 27, /*passwordLabelFont*/ 40,
    /*accountCell*/ {240, 81}, /*accountCaptionFont*/ 36,
    /*buttonFont*/ {{27, 22}, {33, 30}}, /*buttonFontNarrow*/ 22,
};

}  // namespace

bool LargeScreen()
{
    return gShowW > 1024;
}

const KitMetrics& Kit()
{
    return KitOf(LargeScreen());
}

const KitMetrics& KitOf(bool large)
{
    return large ? kLarge : kSmall;
}

QFont KitFont(int pixelSize)
{
    QFont font(QStringLiteral("wqy-microhei"));
    font.setPixelSize(pixelSize);
    return font;
}
