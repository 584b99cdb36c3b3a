#pragma once

#include <vector>

#include <QStringList>

#include "camera/sdk/hiksdk.h"
#include "camera/sdk/imvsdk.h"
#include "camera/sdk/mindsdk.h"

// What the camera probe found; read by every camera operation.
extern int numCamera;     // cameras opened, at most 8
extern int gCameraID;     // camera family in use: 0 none, 4 GX, 5 uEye, 6 MindVision, 7 Hikvision,
                          // 8 IMV, 9 V4L2, 12 dvp
extern int gFindCamera;   // cameras found; 4 when none
extern int gOW;           // sensor width (GX, MindVision, Hikvision)
extern int gOH;           // sensor height
extern int gSensorColor;  // colour sensor (MindVision, Hikvision, dvp)

// Camera family codes of gCameraID.
namespace CameraFamily {
constexpr int kNone = 0;
constexpr int kGx = 4;
constexpr int kUeye = 5;
constexpr int kMind = 6;
constexpr int kHik = 7;
constexpr int kImv = 8;
constexpr int kV4l2 = 9;
constexpr int kDvp = 12;
}  // namespace CameraFamily

// MindVision: the preset resolution used when a 2592-wide sensor is cut, and the
// device list (serials) kept for opening and for the loss handling.
extern MindResolution gImageResolution;
extern MindDeviceInfo gCList[MindConst::kMaxDevices];
extern int gCListCount;

// Hikvision device list, refreshed by every enumeration.
extern HikDeviceList gDevList;

// IMV devices whose manufacturer is "Machine Vision", kept by Dahua_EnumDevices.
extern std::vector<ImvDeviceInfo> gDeviceInfoList;

// IPv4 addresses already taken, built while IMV addresses are checked; only grows.
extern QStringList gDHIPList;

// Camera loss and parameters.
extern int gisLost;        // the camera set is lost (set by CameraCheck, cleared by CameraRestart)
extern int gLostCamera;    // the camera the loss named while gisLost is set; -1 none
extern int gLost;          // losses since the counters were last reset
extern int gContrast[8];   // GX software contrast per slot, read by the grabbing thread under pMutex
extern int gCamNO[8];      // slot assigned to the i-th camera found (camera order)
