/*
 * Moves result images between QImages and the raw slot buffers, and records the first failing
 * region of a camera and stage. Arguments are checked before pMutexSaveFail is taken; the slot
 * pointer is tested only under it.
 */
#include "camera/failimages.h"

#include <cstring>

#include <QMutex>
#include <QMutexLocker>

#include "core/globals.h"
#include "vision/imageglobals.h"

int gFailIndex[8][8] = {};

namespace {

bool InRange(int camera, int stage, int kind)
{
    return camera >= 0 && camera < 8 && stage >= 0 && stage < 8 && (kind == 0 || kind == 1);
}

bool FitsSlot(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 && image.width() == gImageW && image.height() == gImageH;
}

}  // namespace

bool StoreFailImage(int camera, int stage, int kind, const QImage& image)
{
    if (!InRange(camera, stage, kind) || !FitsSlot(image))
        return false;
    // Rows lie in the slot without gaps, four bytes per pixel, so row y starts at row * y.
    const size_t row = static_cast<size_t>(gImageW) * 4;
    QMutexLocker lock(pMutexSaveFail);
    unsigned char* slot = gpFailImage[camera][stage][kind];
    if (!slot)
        return false;
    for (int y = 0; y < gImageH; ++y)
        std::memcpy(slot + row * y, image.constScanLine(y), row);
    return true;
}

bool LoadFailImage(int camera, int stage, int kind, QImage* image)
{
    if (!InRange(camera, stage, kind) || gImageW <= 0 || gImageH <= 0)
        return false;
    // The copy is filled first and assigned after the lock is released, so a failed load leaves
    // the caller's image untouched.
    QImage copy(gImageW, gImageH, QImage::Format_RGB32);
    const size_t row = static_cast<size_t>(gImageW) * 4;
    {
        QMutexLocker lock(pMutexSaveFail);
        const unsigned char* slot = gpFailImage[camera][stage][kind];
        if (!slot)
            return false;
        for (int y = 0; y < gImageH; ++y)
            std::memcpy(copy.scanLine(y), slot + row * y, row);
    }
    *image = copy;
    return true;
}

void NoteFirstFailRegion(int camera, int stage, int region)
{
    if (camera < 0 || camera >= 8 || stage < 0 || stage >= 8)
        return;
    QMutexLocker lock(pMutexSaveFail);
    // 0 means none yet; a later region cannot replace the first until the entry is 0 again.
    if (gFailIndex[camera][stage] == 0)
        gFailIndex[camera][stage] = region;
}
