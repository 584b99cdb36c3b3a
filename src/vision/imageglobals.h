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
