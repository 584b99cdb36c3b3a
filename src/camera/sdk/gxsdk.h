#pragma once

#include <cstdint>

#include "camera/sdk/sdklibrary.h"

// Daheng Galaxy cameras (family 4): frames are polled by the grabbing thread.
// Calls return 0 for success. Feature identifiers are the library's numeric ids.

struct GxOpenParam {
    const char* content;  // serial number text when opening by serial
    int32_t openMode;     // 0: by serial number
    int32_t accessMode;   // 4: exclusive
};

// A frame the caller lends a buffer for: status 0 is a complete frame.
struct GxFrameData {
    int32_t status;
    void* image;  // caller's buffer of width x height bytes
    int32_t width;
    int32_t height;
    int32_t pixelFormat;
    int32_t imageSize;
    uint64_t frameId;
    uint64_t timestamp;
};

// The first two values are the minimum and the maximum.
struct GxFloatRange {
    double min;
    double max;
    double inc;
    char unit[8];
};

namespace GxFeature {
constexpr int32_t kUserOutput = 0x10000BBB;
constexpr int32_t kOffsetX = 0x100003EC;
constexpr int32_t kOffsetY = 0x100003ED;
constexpr int32_t kWidth = 0x100003EE;
constexpr int32_t kHeight = 0x100003EF;
constexpr int32_t kBinningFirst = 0x100003F0;  // four read-out features 0x100003F0..F3
constexpr int32_t kPixelFormatMode = 0x3000178A;
constexpr int32_t kFrameStoreCover = 0x40001395;
constexpr int32_t kAcquisitionStart = 0x70000BB9;
constexpr int32_t kAcquisitionStop = 0x70000BBA;
constexpr int32_t kAcquisitionMode = 0x30000BB8;
constexpr int32_t kTriggerMode = 0x30000BBD;
constexpr int32_t kExposureAuto = 0x30000BC2;
constexpr int32_t kExposureTime = 0x20000BC1;
constexpr int32_t kWideDynamicRange = 0x300036B0;
constexpr int32_t kGain = 0x20001393;
constexpr int32_t kSharpness = 0x2000178B;
constexpr int32_t kGamma = 0x20001397;
}  // namespace GxFeature

#define MOULD_GX_CALLS(X)                                                                 \
    X(int32_t, GXInitLib, ())                                                             \
    X(int32_t, GXUpdateDeviceList, (uint32_t * count, uint32_t timeoutMs))                \
    X(int32_t, GXOpenDeviceByIndex, (uint32_t index, void** device))                      \
    X(int32_t, GXOpenDevice, (GxOpenParam * param, void** device))                        \
    X(int32_t, GXCloseDevice, (void* device))                                             \
    X(int32_t, GXGetInt, (void* device, int32_t feature, int64_t* value))                 \
    X(int32_t, GXSetInt, (void* device, int32_t feature, int64_t value))                  \
    X(int32_t, GXSetEnum, (void* device, int32_t feature, int64_t value))                 \
    X(int32_t, GXSetBool, (void* device, int32_t feature, bool value))                    \
    X(int32_t, GXGetFloatRange, (void* device, int32_t feature, GxFloatRange* range))     \
    X(int32_t, GXGetFloat, (void* device, int32_t feature, double* value))                \
    X(int32_t, GXSetFloat, (void* device, int32_t feature, double value))                 \
    X(int32_t, GXSendCommand, (void* device, int32_t feature))                            \
    X(int32_t, GXGetImage, (void* device, GxFrameData* frame, uint32_t timeoutMs))        \
    X(int32_t, DxContrast, (void* source, void* target, uint32_t length, int32_t contrast))

struct GxSdk {
    MOULD_GX_CALLS(MOULD_SDK_MEMBER)
};

// The bound library (libgxiapi.so), or null when it is not there.
const GxSdk* Gx();
void OverrideGx(const GxSdk* table);
