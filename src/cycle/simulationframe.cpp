/*
 * Reads a stored bitmap and copies it to the start of the work buffer once its width, height,
 * depth and byte count all match; on refusal the buffer stays as it was.
 */
#include "cycle/simulationframe.h"

#include <glog/logging.h>

#include <algorithm>

#include "vision/bmpfile.h"

bool LoadSimulationFrame(const QString& path, int imageW, int imageH, bool colour, std::vector<unsigned char>& work)
{
    BmpPixels pixels;
    if (!ReadBmp(path, &pixels)) {
        LOG(WARNING) << "simulation image " << path.toStdString() << " cannot be read";
        return false;
    }
    const int depth = colour ? 32 : 8;
    // At 640 x 480 grey needs 307200 bytes and colour 1228800. The cast comes first so that the
    // product is computed in size_t and not in int.
    const size_t bytes = static_cast<size_t>(imageW) * imageH * (depth / 8);
    if (pixels.width != imageW || pixels.height != imageH || pixels.depth != depth ||
        pixels.bytes.size() != bytes || work.size() < bytes) {
        LOG(WARNING) << "simulation image " << path.toStdString() << " is " << pixels.width << "x" << pixels.height
                     << " " << pixels.depth << "-bit, not " << imageW << "x" << imageH << " " << depth
                     << "-bit: not used";
        return false;
    }
    std::copy(pixels.bytes.begin(), pixels.bytes.end(), work.begin());
    return true;
}
