#include "vision/imageglobals.h"

int gImageW = 1280;
int gImageH = 1024;
int gShowW = 1024;
int gShowH = 768;
float gShowAW = 0.8f;
float gShowAH = 0.75f;
