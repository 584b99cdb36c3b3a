#pragma once

// Image and screen geometry shared by the imaging code, the camera views and the
// main window. Shapes keep screen units (gShowW x gShowH) and image pixels
// (gImageW x gImageH); gShowAW, gShowAH are screen units per image pixel.
extern int gImageW;
extern int gImageH;
extern int gShowW;
extern int gShowH;
extern float gShowAW;
extern float gShowAH;

// Sets the image and screen size and what follows from them: the frame sizes gImageLen
// (grey bytes) and gColorLen (bytes of a frame as processed, 4 a pixel when colour) and
// the screen units per image pixel gShowAW, gShowAH. Returns false and changes nothing
// when a side is not positive or a frame would not fit the buffers' byte count.
bool SetImageGeometry(int imageW, int imageH, int showW, int showH, bool colour);
