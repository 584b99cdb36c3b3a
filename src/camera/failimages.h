#pragma once

#include <QImage>

#include "core/cycleglobals.h"

// The result-image slots (gpFailImage, gisSaveFail) are RGB32 images of gImageW x
// gImageH, rendered by the camera widget on the GUI thread and written to disk by the
// result-image thread. Every access to them and to gFailIndex holds pMutexSaveFail, and
// only for a copy or a flag or index.
extern int gFailIndex[8][8];  // 1-based first NG region of the pending NG image; 0 none

// Copies an RGB32 image of the image size into a slot, or the slot into such an image.
// False (nothing copied) for a slot out of range, a slot not made or an image of
// another size or format.
bool StoreFailImage(int camera, int stage, int kind, const QImage& image);
bool LoadFailImage(int camera, int stage, int kind, QImage* image);

// Remembers region (1-based) as the first NG region of the pending NG image of
// (camera, stage) unless one is remembered already.
void NoteFirstFailRegion(int camera, int stage, int region);
