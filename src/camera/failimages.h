#pragma once

#include <QImage>

// The result-image slots: per camera slot, detection stage and kind (0 NG image, 1 OK
// image) one RGB32 image of gImageW x gImageH, rendered by the camera widget on the GUI
// thread and written to disk by the result-image thread. Every access to the three
// arrays holds pMutexSaveFail, and only for a copy or a flag or index.
extern unsigned char* gpFailImage[8][8][2];  // gImageW x gImageH x 4 bytes each; null until made
extern bool gisSaveFail[8][8][2];            // save request for the slot
extern int gFailIndex[8][8];                 // 1-based first NG region of the pending NG image; 0 none

// Makes every slot that is not there yet, for the image size in force. The slots live
// for the whole run.
void AllocFailImages();

// Copies an RGB32 image of the image size into a slot, or the slot into such an image.
// False (nothing copied) for a slot out of range, a slot not made or an image of
// another size or format.
bool StoreFailImage(int camera, int stage, int kind, const QImage& image);
bool LoadFailImage(int camera, int stage, int kind, QImage* image);

// Remembers region (1-based) as the first NG region of the pending NG image of
// (camera, stage) unless one is remembered already.
void NoteFirstFailRegion(int camera, int stage, int region);
