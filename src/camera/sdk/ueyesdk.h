/*
 * Describes the part of the uEye C interface the program uses: the records, the constants and one
 * list of calls. The list is expanded twice, here into the members of the table and in the binding
 * code into one symbol lookup per member. Callers ask for the table, check it for null and call
 * through its members. The compiler cannot compare these declarations with the library, so types
 * and layouts have to agree with it exactly.
 */
#pragma once

#include <cstdint>

#include "camera/sdk/sdklibrary.h"

// IDS uEye cameras (family 5): the library writes each frame into image memory the
// program allocated; the grabbing thread notices a new frame by its content.
// Calls return 0 for success.

// The serial number text stands at the start of the record.
struct UeyeCameraInfo {
    // The fields are all single bytes, so the record has no padding: 12 + 20 + 10 + 12 + 1 + 1 + 8
    // = 64 bytes. The texts may fill their fields without a closing zero, so read them by length.
    char serial[12];
    char id[20];
    char version[10];
    char date[12];
    uint8_t select;
    uint8_t type;
    char reserved[8];
};

// The library fills this through a pointer, so order and widths must stay. One padding byte
// follows colorMode at offset 34, which puts maxWidth at 36 and makes the record 108 bytes.
struct UeyeSensorInfo {
    uint16_t sensorId;
    char name[32];
    char colorMode;
    uint32_t maxWidth;
    uint32_t maxHeight;
    char reserved[64];
};

struct UeyeSize {
    int32_t width;
    int32_t height;
};

namespace UeyeConst {
constexpr uint32_t kFirstHandle = 0x8000;   // handle value of the first camera at the probe
constexpr int32_t kMono8 = 6;
// Command numbers count only within their own call, so equal values such as kMono8 and
// kPixelClockSet do not clash.
constexpr uint32_t kAoiSetSize = 5;
constexpr int32_t kAutoGain = 0x8800;
constexpr int32_t kAutoShutter = 0x8802;
constexpr uint32_t kPixelClockSet = 6;
constexpr uint32_t kExposureSet = 12;
constexpr uint32_t kGammaSet = 1;
constexpr int32_t kWait = 1;
constexpr int32_t kForceStop = 0x4000;
constexpr uint32_t kUseDeviceId = 0x8000;
}  // namespace UeyeConst

// Each name must be the library's exact symbol, since its spelling is what gets looked up. The
// parameter list is in parentheses so that its commas stay inside one macro argument. Adding an
// entry makes the whole family unavailable with a library that lacks that call.
#define MOULD_UEYE_CALLS(X)                                                                         \
    X(int32_t, is_GetNumberOfCameras, (int32_t * count))                                            \
    X(int32_t, is_InitCamera, (uint32_t * handle, void* window))                                    \
    X(int32_t, is_GetSensorInfo, (uint32_t handle, UeyeSensorInfo * info))                          \
    X(int32_t, is_ExitCamera, (uint32_t handle))                                                    \
    X(int32_t, is_GetCameraInfo, (uint32_t handle, UeyeCameraInfo * info))                          \
    X(int32_t, is_GetColorDepth, (uint32_t handle, int32_t * bitsPerPixel, int32_t * colorMode))    \
    X(int32_t, is_SetColorMode, (uint32_t handle, int32_t mode))                                    \
    X(int32_t, is_AllocImageMem,                                                                    \
      (uint32_t handle, int32_t width, int32_t height, int32_t bits, char** memory, int32_t* id))   \
    X(int32_t, is_SetImageMem, (uint32_t handle, char* memory, int32_t id))                         \
    X(int32_t, is_FreeImageMem, (uint32_t handle, char* memory, int32_t id))                        \
    X(int32_t, is_AOI, (uint32_t handle, uint32_t command, void* param, uint32_t size))             \
    X(int32_t, is_SetAutoParameter, (uint32_t handle, int32_t param, double* value1, double* value2)) \
    X(int32_t, is_SetHardwareGamma, (uint32_t handle, int32_t mode))                                \
    X(int32_t, is_PixelClock, (uint32_t handle, uint32_t command, void* param, uint32_t size))      \
    X(int32_t, is_CaptureVideo, (uint32_t handle, int32_t wait))                                    \
    X(int32_t, is_StopLiveVideo, (uint32_t handle, int32_t wait))                                   \
    X(int32_t, is_Exposure, (uint32_t handle, uint32_t command, void* param, uint32_t size))        \
    X(int32_t, is_SetHardwareGain,                                                                  \
      (uint32_t handle, int32_t master, int32_t red, int32_t green, int32_t blue))                  \
    X(int32_t, is_Gamma, (uint32_t handle, uint32_t command, void* param, uint32_t size))

struct UeyeSdk {
    // The is_ExitCamera entry, for example, becomes int32_t(*is_ExitCamera)(uint32_t handle) =
    // nullptr.
    MOULD_UEYE_CALLS(MOULD_SDK_MEMBER)
};

// The bound library (libueye_api.so), or null when it is not there.
const UeyeSdk* Ueye();
// Only the pointer is kept, so the table must outlive its use; null returns to the library.
void OverrideUeye(const UeyeSdk* table);
