/*
 * Describes the C interface of the Dahua IMV library as records, constants and a function table
 * built from one call list. Enumeration yields ImvDeviceInfo entries, a handle is created from an
 * identifier such as the camera key, and that handle is then opened and used for the other calls.
 * Camera settings are reached by feature name, and frames arrive as ImvFrame through the attached
 * callback. Imv() may return null, so callers test it before the first call.
 */
#pragma once

#include <cstdint>

#include "camera/sdk/sdklibrary.h"

// Dahua IMV cameras (family 8): frames arrive on the library's own thread through the
// attached grabbing callback. Calls return 0 for success.

// One enumerated device: the camera's key and addresses, and those of the network card
// it was found through. Texts are zero-terminated.
struct ImvDeviceInfo {
    char cameraKey[256];
    char ipAddress[16];
    char subnetMask[16];
    char defaultGateway[16];
    char validity[32];       // "Valid" when the camera's address suits the card
    char manufacturer[64];
    char cardIp[16];
    char cardMask[16];
    char cardGateway[16];
    char serialNumber[64];
    uint32_t interfaceType;
    uint32_t reserved[8];
};

// The list holds a pointer to the entries, not the entries themselves; count says how many may be
// read, and with a count of 0 there is none.
struct ImvDeviceList {
    uint32_t count;
    ImvDeviceInfo* devices;
};

// The pixels lie outside this record, behind image, so copying the record copies only the pointer.
// Size gives their length in bytes.
struct ImvFrame {
    uint8_t* image;
    uint32_t width;
    uint32_t height;
    uint32_t pixelFormat;
    uint32_t size;
    uint64_t blockId;
};

namespace ImvConst {
constexpr uint32_t kAllInterfaces = 0;
// The mode passed to IMV_CreateHandle says how its untyped identifier is to be read, so the two
// arguments must be changed together.
constexpr int32_t kByCameraKey = 1;
constexpr int32_t kExclusive = 1;
}  // namespace ImvConst

using ImvFrameCallback = void (*)(ImvFrame* frame, void* user);

// Features have separate calls for integer, double, bool, enumeration and text, so the call must
// suit the named feature. Minimum and maximum are fetched separately, which makes reading a range
// two calls that can each fail.
#define MOULD_IMV_CALLS(X)                                                                          \
    X(int32_t, IMV_EnumDevices, (ImvDeviceList * list, uint32_t interfaces))                        \
    X(int32_t, IMV_CreateHandle, (void** handle, int32_t mode, void* identifier))                   \
    X(int32_t, IMV_DestroyHandle, (void* handle))                                                   \
    X(bool, IMV_IsOpen, (void* handle))                                                             \
    X(int32_t, IMV_Open, (void* handle))                                                            \
    X(int32_t, IMV_OpenEx, (void* handle, int32_t access))                                          \
    X(int32_t, IMV_Close, (void* handle))                                                           \
    X(int32_t, IMV_GetDeviceInfo, (void* handle, ImvDeviceInfo* info))                              \
    X(int32_t, IMV_SetEnumFeatureSymbol, (void* handle, const char* name, const char* symbol))      \
    X(int32_t, IMV_SetEnumFeatureValue, (void* handle, const char* name, uint64_t value))           \
    X(int32_t, IMV_ExecuteCommandFeature, (void* handle, const char* name))                         \
    X(int32_t, IMV_SetIntFeatureValue, (void* handle, const char* name, int64_t value))             \
    X(int32_t, IMV_GetIntFeatureValue, (void* handle, const char* name, int64_t* value))            \
    X(int32_t, IMV_GetIntFeatureMin, (void* handle, const char* name, int64_t* value))              \
    X(int32_t, IMV_GetIntFeatureMax, (void* handle, const char* name, int64_t* value))              \
    X(int32_t, IMV_SetBoolFeatureValue, (void* handle, const char* name, bool value))               \
    X(int32_t, IMV_SetDoubleFeatureValue, (void* handle, const char* name, double value))           \
    X(int32_t, IMV_GetDoubleFeatureValue, (void* handle, const char* name, double* value))          \
    X(int32_t, IMV_GetDoubleFeatureMin, (void* handle, const char* name, double* value))            \
    X(int32_t, IMV_GetDoubleFeatureMax, (void* handle, const char* name, double* value))            \
    X(int32_t, IMV_SetStringFeatureValue, (void* handle, const char* name, const char* value))      \
    X(int32_t, IMV_AttachGrabbing, (void* handle, ImvFrameCallback callback, void* user))           \
    X(int32_t, IMV_StartGrabbing, (void* handle))                                                   \
    X(int32_t, IMV_StopGrabbing, (void* handle))                                                    \
    X(int32_t, IMV_GIGE_ForceIpAddress, (void* handle, const char* ip, const char* mask, const char* gateway))

// Member order and signatures come from the list above, which the source file uses as well.
struct ImvSdk {
    MOULD_IMV_CALLS(MOULD_SDK_MEMBER)
};

// The bound library (libDHSDK.so), or null when it is not there.
const ImvSdk* Imv();
// The replacement has the full ImvSdk type, so it carries an entry for every listed function.
void OverrideImv(const ImvSdk* table);
