#include "camera/cameraprobe.h"

#include "camera/cameraglobals.h"

// No camera family is probed yet: the system runs without cameras.
void CheckCameraID()
{
    gCameraID = 0;
    gFindCamera = 4;
}
