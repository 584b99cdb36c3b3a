/*
 * Holds the state shared by probing, opening and loss handling, starting with no family, four
 * cameras found and slots in natural order.
 */
#include "camera/cameraglobals.h"

int numCamera = 0;
int gCameraID = 0;
int gFindCamera = 4;
int gOW = 0;
int gOH = 0;
int gSensorColor = 0;

MindResolution gImageResolution{};
MindDeviceInfo gCList[MindConst::kMaxDevices]{};
int gCListCount = 0;
HikDeviceList gDevList{};
std::vector<ImvDeviceInfo> gDeviceInfoList;
QStringList gDHIPList;

int gisLost = 0;
int gLostCamera = -1;
int gLost = 0;
int gContrast[8] = {};
int gCamNO[8] = {0, 1, 2, 3, 4, 5, 6, 7};
