#pragma once

#include <vector>

#include <QString>

// The simulation trigger without cameras: a stored image becomes the work frame. It is
// taken only when it is exactly imageW x imageH in the processing format (8-bit grey, or
// 32-bit with colour processing), so a frame is never read beyond the image's bytes nor
// written beyond the work frame. False, with a log line, otherwise.
bool LoadSimulationFrame(const QString& path, int imageW, int imageH, bool colour, std::vector<unsigned char>& work);
