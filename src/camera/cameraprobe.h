#pragma once

#include <functional>
#include <string>

#include <QSize>

#include "camera/sdk/imvsdk.h"
#include "camera/sdk/mindsdk.h"

// Finds, once at start-up, which camera family is attached (the first that answers in
// the fixed probe order), how many cameras of it there are, the sensor size, whether it
// is colour and the image size the whole program processes (gCameraID, gFindCamera,
// gImageW, gImageH, gOW, gOH, gSensorColor, the device lists). Without cameras the
// family is 0, gFindCamera 4 and the size 1920 x 1080. Never stops the start-up.
void CheckCameraID();

// The MindVision library's version text; empty when the library is not there or does
// not answer.
std::string MindSdkVersion();

// USB cameras the kernel lists in its input-device table (lines naming a camera).
int CheckUSBCameraNum();

// Rebuilds gDeviceInfoList from the IMV enumeration; returns its length.
int Dahua_EnumDevices();

// Checks the persistent address of one IMV GigE camera and gives it a free one on its
// network card's subnet when it shares an address with another camera: 1 when an
// address was written, 0 when the address was fine, else the library's error code.
int autoSetCameraIP(ImvDeviceInfo device);

// Processing size of a GX (family 4) or MindVision (6) sensor of ow x oh with the
// centred cut on or off; preset is the MindVision camera's first preset resolution.
QSize ProcessingSize(int family, int ow, int oh, bool cut, const MindResolution& preset = MindResolution{});

// The largest frame side a camera may report; anything beyond is refused.
constexpr int kMaxFrameSide = 8192;

// The probe's waits for cameras that were given new addresses, injectable so tests
// do not sleep. An empty hook restores the real wait; the previous hook is returned.
namespace ProbeSeams {
using WaitHook = std::function<void(int ms)>;
WaitHook SetWaitHook(WaitHook hook);
void Wait(int ms);
}  // namespace ProbeSeams
