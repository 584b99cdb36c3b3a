#include "camera/gigeseams.h"

// Until the GigE tools are built, no camera is re-addressed.
int RepairAllCameraIP()
{
    return 0;
}

int EnsureDeviceReach()
{
    return 0;
}
