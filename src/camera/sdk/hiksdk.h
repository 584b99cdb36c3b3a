#pragma once

#include <cstdint>

#include "camera/sdk/sdklibrary.h"

// Hikvision cameras (family 7): frames and exceptions arrive on the library's own
// threads through registered callbacks. Calls return 0 for success.

// One enumerated device. Addresses are 32-bit host order (first octet in the top byte).
struct HikDeviceInfo {
    uint32_t transportLayer;     // HikConst::kGigE or kUsb
    uint32_t currentIp;          // GigE: the camera's address
    uint32_t currentSubnetMask;  // GigE: its mask
    uint32_t defaultGateway;
    uint32_t netExport;          // GigE: the address of the interface it was found through
    char modelName[32];
    char serialNumber[16];       // GigE serial number text (empty for other devices)
    char userDefinedName[16];
    uint32_t reserved[8];
};

struct HikDeviceList {
    uint32_t count;
    HikDeviceInfo* devices[256];
};

// Range records hold the current value, the maximum and the minimum in this order.
struct HikIntValue {
    int64_t current;
    int64_t max;
    int64_t min;
    int64_t inc;
};

struct HikFloatValue {
    float current;
    float max;
    float min;
};

struct HikStringValue {
    char value[256];
    int64_t maxLength;
};

struct HikFrameInfo {
    uint16_t width;
    uint16_t height;
    uint32_t pixelType;
    uint32_t frameNumber;
    uint32_t frameLength;
    uint32_t reserved[8];
};

struct HikConvertParam {
    uint16_t width;
    uint16_t height;
    uint32_t srcPixelType;
    uint8_t* srcData;
    uint32_t srcDataLength;
    uint32_t dstPixelType;
    uint8_t* dstBuffer;
    uint32_t dstLength;
    uint32_t dstBufferSize;
};

namespace HikConst {
constexpr uint32_t kGigE = 1;
constexpr uint32_t kUsb = 4;
constexpr uint32_t kGigEAndUsb = 5;
constexpr uint32_t kExclusive = 1;
constexpr uint32_t kMono8 = 0x01080001;
constexpr uint32_t kBayerRG8 = 0x01080009;
constexpr uint32_t kRgb8Packed = 0x02180014;
constexpr uint32_t kExceptionDisconnected = 0x8001;
}  // namespace HikConst

using HikImageCallback = void (*)(uint8_t* data, HikFrameInfo* info, void* user);
using HikExceptionCallback = void (*)(uint32_t message, void* user);

#define MOULD_HIK_CALLS(X)                                                                          \
    X(int32_t, MV_CC_EnumDevices, (uint32_t types, HikDeviceList * list))                           \
    X(bool, MV_CC_IsDeviceAccessible, (HikDeviceInfo * device, uint32_t access))                    \
    X(int32_t, MV_CC_CreateHandle, (void** handle, const HikDeviceInfo* device))                    \
    X(int32_t, MV_CC_DestroyHandle, (void* handle))                                                 \
    X(int32_t, MV_CC_OpenDevice, (void* handle, uint32_t access, uint16_t switchover))              \
    X(int32_t, MV_CC_CloseDevice, (void* handle))                                                   \
    X(int32_t, MV_CC_GetStringValue, (void* handle, const char* key, HikStringValue* value))        \
    X(int32_t, MV_CC_GetIntValue, (void* handle, const char* key, HikIntValue* value))              \
    X(int32_t, MV_CC_SetIntValue, (void* handle, const char* key, uint32_t value))                  \
    X(int32_t, MV_CC_SetEnumValue, (void* handle, const char* key, uint32_t value))                 \
    X(int32_t, MV_CC_SetCommandValue, (void* handle, const char* key))                              \
    X(int32_t, MV_CC_SetBoolValue, (void* handle, const char* key, bool value))                     \
    X(int32_t, MV_CC_SetFloatValue, (void* handle, const char* key, float value))                   \
    X(int32_t, MV_CC_RegisterImageCallBack, (void* handle, HikImageCallback callback, void* user))  \
    X(int32_t, MV_CC_RegisterExceptionCallBack, (void* handle, HikExceptionCallback callback, void* user)) \
    X(int32_t, MV_CC_ConvertPixelType, (void* handle, HikConvertParam* param))                      \
    X(int32_t, MV_CC_StartGrabbing, (void* handle))                                                 \
    X(int32_t, MV_CC_StopGrabbing, (void* handle))                                                  \
    X(int32_t, MV_CC_GetGain, (void* handle, HikFloatValue* value))                                 \
    X(int32_t, MV_CC_GetSharpness, (void* handle, HikIntValue* value))                              \
    X(int32_t, MV_CC_GetGamma, (void* handle, HikFloatValue* value))                                \
    X(int32_t, MV_CC_GetExposureTime, (void* handle, HikFloatValue* value))                         \
    X(int32_t, MV_CC_SetBalanceWhiteAuto, (void* handle, uint32_t mode))                            \
    X(int32_t, MV_GIGE_ForceIpEx, (void* handle, uint32_t ip, uint32_t mask, uint32_t gateway))

struct HikSdk {
    MOULD_HIK_CALLS(MOULD_SDK_MEMBER)
};

// The bound library (libMvCameraControl.so), or null when it is not there.
const HikSdk* Hik();
void OverrideHik(const HikSdk* table);
