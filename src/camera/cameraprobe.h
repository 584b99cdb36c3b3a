#pragma once

// Finds the attached camera family, the camera count, the image size and the colour
// mode. Without cameras gCameraID stays 0 and gFindCamera is 4.
void CheckCameraID();
