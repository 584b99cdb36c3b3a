/*
 * Holds the shared image and screen sizes and replaces them as a set; the checks come before the
 * first assignment, so a refused call leaves the previous geometry whole.
 */
#include "vision/imageglobals.h"

#include <climits>
#include <cstdint>

#include "core/cycleglobals.h"

int gImageW = 1280;
int gImageH = 1024;
int gShowW = 1024;
int gShowH = 768;
float gShowAW = 0.8f;
float gShowAH = 0.75f;

bool SetImageGeometry(int imageW, int imageH, int showW, int showH, bool colour)
{
    if (imageW <= 0 || imageH <= 0 || showW <= 0 || showH <= 0)
        return false;
    // Widened before multiplying: 50000 x 50000 is 2,500,000,000, already past INT_MAX.
    const int64_t pixels = int64_t(imageW) * imageH;
    const int64_t frameBytes = colour ? 4 * pixels : pixels;
    if (frameBytes > INT_MAX)
        return false;
    gImageW = imageW;
    gImageH = imageH;
    gShowW = showW;
    gShowH = showH;
    gImageLen = int(pixels);
    gColorLen = int(frameBytes);
    gShowAW = float(showW) / float(imageW);
    gShowAH = float(showH) / float(imageH);
    return true;
}
