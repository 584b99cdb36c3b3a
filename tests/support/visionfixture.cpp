/*
 * Sets the vision globals for one test and puts the old values back on destruction, and writes
 * test images as BMP files. Objects that overlap must end in reverse order of creation, since each
 * restores what it found.
 */
#include "support/visionfixture.h"

#include <QDir>
#include <QFileInfo>

#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "vision/bmpfile.h"
#include "vision/imageglobals.h"

VisionGlobals::VisionGlobals(int width, int height, bool colour, int stages, int templates)
    : VisionGlobals(cv::Size(width, height), cv::Size(width, height))
{
    // The delegated constructor has saved the old values by now, but set the geometry with the
    // previous gisColor; this call repeats it with the colour asked for.
    SetImageGeometry(width, height, width, height, colour);
    gisColor = colour ? 1 : 0;
    gDNum = stages;
    gTempNum = templates;
}

VisionGlobals::VisionGlobals(cv::Size image, cv::Size screen)
    : saved{gImageW, gImageH, gImageLen, gColorLen, gisColor, gDNum, gTempNum, gShowW, gShowH},
      savedScale{gShowAW, gShowAH}
{
    SetImageGeometry(image.width, image.height, screen.width, screen.height, gisColor != 0);
}

VisionGlobals::~VisionGlobals()
{
    // The indices follow the order of the initialiser list of saved; a global added there needs
    // its line here.
    gImageW = saved[0];
    gImageH = saved[1];
    gImageLen = saved[2];
    gColorLen = saved[3];
    gisColor = saved[4];
    gDNum = saved[5];
    gTempNum = saved[6];
    gShowW = saved[7];
    gShowH = saved[8];
    gShowAW = savedScale[0];
    gShowAH = savedScale[1];
}

bool WriteImageFile(const QString& path, const cv::Mat& image)
{
    if (image.empty() || image.depth() != CV_8U || (image.channels() != 1 && image.channels() != 4))
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // WriteBmp receives no row stride, so a view into a larger image, whose rows have gaps between
    // them, is cloned into one packed block.
    const cv::Mat packed = image.isContinuous() ? image : image.clone();
    return WriteBmp(path, packed.data, packed.cols, packed.rows, packed.channels() == 1 ? 8 : 32);
}
