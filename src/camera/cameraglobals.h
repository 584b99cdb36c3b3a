#pragma once

extern int numCamera;   // cameras opened, at most 8
extern int gCameraID;   // camera family in use: 0 none
extern int gFindCamera; // cameras found; 4 when none
