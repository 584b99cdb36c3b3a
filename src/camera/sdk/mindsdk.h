/*
 * Describes the C interface of the MindVision library as records, constants and a function table
 * built from one call list. Enumeration fills MindDeviceInfo entries, and CameraInit turns one of
 * them into the integer handle that the other camera calls take. The snap callback delivers a raw
 * frame with its MindFrameHead, and both go on to CameraImageProcess to obtain pixels in the
 * chosen output format. A separate callback reports connection changes. Mind() may return null, so
 * callers test it first.
 */
#pragma once

#include <cstdint>

#include "camera/sdk/sdklibrary.h"

// MindVision cameras (family 6): frames arrive on the library's own thread through
// the snap callback; the library's processing turns a raw frame into the output format
// chosen at open. Calls return 0 for success; handles above 0 are valid.

struct MindDeviceInfo {
    char productSeries[32];
    char productName[32];
    char friendlyName[32];
    char linkName[32];
    char sensorType[32];
    char portType[32];
    char serial[32];  // the camera's serial number text
    uint32_t instance;
    uint32_t reserved[4];
};

// A resolution: index 0xFF is a custom one made of the offsets, field of view and size.
struct MindResolution {
    // The index decides how the record is read, so a custom size needs kCustomResolution here as
    // well as the fields below.
    int32_t index;
    char description[32];
    uint32_t mode;
    uint32_t skipMode;
    uint32_t resampleSize;
    int32_t hOffsetFov;
    int32_t vOffsetFov;
    int32_t widthFov;
    int32_t heightFov;
    int32_t width;
    int32_t height;
    int32_t widthZoomHd;
    int32_t heightZoomHd;
    int32_t widthZoomSw;
    int32_t heightZoomSw;
};

// Minimum comes first here, unlike the Hikvision range records, which put the maximum before the
// minimum.
struct MindRange {
    int32_t min;
    int32_t max;
};

// The preset is embedded by value and takes 88 bytes, so sharpness starts at byte 100; a change to
// MindResolution moves all ranges here. Analog gain has no range in this record and is asked for
// with CameraGetAeAnalogGainRange.
struct MindCapability {
    int32_t maxWidth;
    int32_t maxHeight;
    int32_t monoSensor;             // non-zero for a mono sensor
    MindResolution firstPreset;     // the camera's first preset resolution
    MindRange sharpness;
    MindRange contrast;
    MindRange gamma;
    uint32_t reserved[8];
};

// Describes the raw frame handed to the snap callback. CameraImageProcess takes it through a
// non-const pointer, so its contents should not be relied on as unchanged afterwards.
struct MindFrameHead {
    int32_t width;
    int32_t height;
    uint32_t mediaType;
    uint32_t bytes;
    uint32_t reserved[8];
};

namespace MindConst {
// The output format sets the size of the buffer CameraImageProcess needs. A 640 by 480 frame takes
// 921600 bytes as RGB8 and 307200 as mono.
constexpr uint32_t kIspRgb8 = 0x02180014;
constexpr uint32_t kIspMono8 = 0x01080001;
// Zero is a real message here, so a connection callback must not treat it as nothing to report.
constexpr uint32_t kMessageOffline = 0;
// This and kLoadFactory share the value 0xFF but belong to different arguments: a resolution index
// and a parameter set.
constexpr int32_t kCustomResolution = 0xFF;
constexpr int32_t kLoadFactory = 0xFF;
constexpr int32_t kMaxDevices = 12;
// CameraSdkGetVersionString receives no buffer size, so the caller has to provide this many bytes:
// up to 63 characters and the zero.
constexpr size_t kVersionBytes = 64;  // the library's version text, terminating zero included
}  // namespace MindConst

using MindSnapCallback = void (*)(int32_t handle, uint8_t* raw, MindFrameHead* head, void* context);
using MindConnectCallback = void (*)(int32_t handle, uint32_t message, uint32_t param, void* context);

// The returned integer is a status; results such as the handle from CameraInit come back through
// pointers. CameraImageProcess and CameraReadSN are given no buffer length, so their callers must
// supply enough room beforehand.
#define MOULD_MIND_CALLS(X)                                                                            \
    X(int32_t, CameraUSBDeviceInit, ())                                                                \
    X(int32_t, CameraSdkInit, (int32_t language))                                                      \
    X(int32_t, CameraEnumerateDevice, (MindDeviceInfo * list, int32_t * count))                        \
    X(int32_t, CameraInit, (MindDeviceInfo * device, int32_t paramLoad, int32_t team, int32_t * handle)) \
    X(int32_t, CameraUnInit, (int32_t handle))                                                         \
    X(int32_t, CameraGetCapability, (int32_t handle, MindCapability * capability))                     \
    X(int32_t, CameraSetImageResolution, (int32_t handle, MindResolution * resolution))                \
    X(int32_t, CameraSetWbMode, (int32_t handle, int32_t automatic))                                   \
    X(int32_t, CameraSetMediaType, (int32_t handle, int32_t index))                                    \
    X(int32_t, CameraSetIspOutFormat, (int32_t handle, uint32_t format))                               \
    X(int32_t, CameraSetMonochrome, (int32_t handle, int32_t on))                                      \
    X(int32_t, CameraSetFrameSpeed, (int32_t handle, int32_t speed))                                   \
    X(int32_t, CameraSetConnectionStatusCallback, (int32_t handle, MindConnectCallback callback, void* context)) \
    X(int32_t, CameraSetCallbackFunction,                                                              \
      (int32_t handle, MindSnapCallback callback, void* context, MindSnapCallback* previous))          \
    X(int32_t, CameraCommonCall, (int32_t handle, const char* command, char* result, uint32_t size))   \
    X(int32_t, CameraImageProcess, (int32_t handle, uint8_t* raw, uint8_t* out, MindFrameHead* head))  \
    X(int32_t, CameraPlay, (int32_t handle))                                                           \
    X(int32_t, CameraStop, (int32_t handle))                                                           \
    X(int32_t, CameraSetTriggerMode, (int32_t handle, int32_t mode))                                   \
    X(int32_t, CameraSetAeState, (int32_t handle, int32_t on))                                         \
    X(int32_t, CameraSetAeTarget, (int32_t handle, int32_t target))                                    \
    X(int32_t, CameraSetAeExposureRange, (int32_t handle, double minimum, double maximum))             \
    X(int32_t, CameraSetAntiFlick, (int32_t handle, int32_t on))                                       \
    X(int32_t, CameraSetExposureTime, (int32_t handle, double microseconds))                           \
    X(int32_t, CameraGetExposureTime, (int32_t handle, double* microseconds))                          \
    X(int32_t, CameraGetAeAnalogGainRange, (int32_t handle, int32_t * min, int32_t * max))             \
    X(int32_t, CameraSetAnalogGain, (int32_t handle, int32_t gain))                                    \
    X(int32_t, CameraGetAnalogGain, (int32_t handle, int32_t * gain))                                  \
    X(int32_t, CameraSetSharpness, (int32_t handle, int32_t value))                                    \
    X(int32_t, CameraGetSharpness, (int32_t handle, int32_t * value))                                  \
    X(int32_t, CameraSetContrast, (int32_t handle, int32_t value))                                     \
    X(int32_t, CameraGetContrast, (int32_t handle, int32_t * value))                                   \
    X(int32_t, CameraSetGamma, (int32_t handle, int32_t value))                                        \
    X(int32_t, CameraGetGamma, (int32_t handle, int32_t * value))                                      \
    X(int32_t, CameraSetMirror, (int32_t handle, int32_t direction, int32_t on))                       \
    X(int32_t, CameraSetOnceWB, (int32_t handle))                                                      \
    X(int32_t, CameraLoadParameter, (int32_t handle, int32_t set))                                     \
    X(int32_t, CameraReadSN, (int32_t handle, uint8_t * buffer, int32_t level))                     \
    X(int32_t, CameraSdkGetVersionString, (char* version))

// Holds one entry per listed function, so changing the list changes this type for every user of
// the table.
struct MindSdk {
    MOULD_MIND_CALLS(MOULD_SDK_MEMBER)
};

// The bound library (libMVSDK.so), or null when it is not there.
const MindSdk* Mind();
// Takes the same table type that Mind() returns, so callers use a replacement through the same
// members.
void OverrideMind(const MindSdk* table);
