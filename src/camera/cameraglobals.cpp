#include "camera/cameraglobals.h"

int numCamera = 0;
int gCameraID = 0;
int gFindCamera = 4;
