#pragma once

#include <QString>
#include <opencv2/core.hpp>

// Image geometry and start-time globals of the vision for one test, restored on
// destruction: gImageW, gImageH, gImageLen, gColorLen, gisColor, gDNum, gTempNum, and a
// screen of the image's size (gShowW, gShowH, gShowAW = gShowAH = 1), so that shapes
// drawn in screen units sit on the same pixels of the image.
class VisionGlobals {
public:
    VisionGlobals(int width, int height, bool colour, int stages, int templates);
    // Only the geometry: an image of image's size shown on a screen of screen's size.
    VisionGlobals(cv::Size image, cv::Size screen);
    ~VisionGlobals();
    VisionGlobals(const VisionGlobals&) = delete;
    VisionGlobals& operator=(const VisionGlobals&) = delete;

private:
    int saved[9];
    float savedScale[2];
};

// Writes an 8-bit grey or a 4-channel (B, G, R, A) image as a BMP, making its folder.
bool WriteImageFile(const QString& path, const cv::Mat& image);
