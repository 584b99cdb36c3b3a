/*
 * Describes the C interface of the Do3think library as plain records, constants and a table of
 * functions. MOULD_DVP_CALLS is the single list of functions: it is expanded into the members of
 * DvpSdk here and handed to MOULD_SDK_DEFINE in the source file. Callers fetch the table with
 * Dvp(), open a camera by name and pass the resulting handle to the later calls. Frames then come
 * back through a DvpStreamCallback, together with the context pointer given at registration.
 */
#pragma once

#include <cstdint>

#include "camera/sdk/sdklibrary.h"

// Do3think cameras (family 12): frames arrive on the library's own thread through the
// stream callback. Unlike the other families, calls return 1 for success.

struct DvpCameraInfo {
    char vendor[64];
    char model[64];
    char friendlyName[64];
    char serial[64];
    uint32_t reserved[8];
};

// Filled by dvpGetSensorInfo for an open handle. The colour flag is a 32-bit integer, not a bool,
// which keeps maxWidth at byte 68.
struct DvpSensorInfo {
    char name[64];
    int32_t isColour;
    int32_t maxWidth;
    int32_t maxHeight;
    uint32_t reserved[8];
};

// A position and a size, not two corners. dvpGetRoi fills it through a pointer, whereas dvpSetRoi
// takes it by value, so its 16-byte layout also affects how the argument is passed.
struct DvpRegion {
    int32_t x;
    int32_t y;
    int32_t w;
    int32_t h;
};

// Descriptors hold the minimum and the maximum after one leading word.
struct DvpFloatDescr {
    // This word has to stay even if nobody reads it: it puts min at byte 4, and without it each
    // limit would be read from its neighbour's place.
    int32_t leading;
    float min;
    float max;
    float defaultValue;
};

// Same layout as DvpFloatDescr but with integer limits. Sharpness, contrast and gamma use this one
// and analog gain the float one; mixing them up would misread the bits.
struct DvpIntDescr {
    int32_t leading;
    int32_t min;
    int32_t max;
    int32_t defaultValue;
};

// A frame record starts with its image format code.
struct DvpFrame {
    int32_t format;  // DvpConst::kRgb24 or kMono8
    uint32_t width;
    uint32_t height;
    uint32_t bytes;
    // The four 32-bit fields before it take 16 bytes, so the 64-bit id is aligned without padding.
    uint64_t id;
};

namespace DvpConst {
// Compare results with this constant; a test for zero, as the other families use, would take
// success for failure.
constexpr int32_t kOk = 1;
constexpr int32_t kOpenMode = 0x21;
constexpr int32_t kRgb24 = 10;
constexpr int32_t kMono8 = 30;
constexpr int32_t kEventFrame = 2;
// The two named stream states are 0 and 2, so compare with the constants instead of treating any
// non-zero state as started.
constexpr int32_t kStreamStopped = 0;
constexpr int32_t kStreamStarted = 2;
constexpr uint32_t kMaxCameras = 16;
}  // namespace DvpConst

using DvpStreamCallback = int32_t (*)(uint32_t handle, int32_t event, void* context, DvpFrame* frame, void* buffer);

// Each entry is return type, name and parameter list. The list stands in its own parentheses so
// that its commas do not split the macro argument. A signature must match the library exactly,
// since the compiler cannot check it against the shared object.
#define MOULD_DVP_CALLS(X)                                                                          \
    X(int32_t, dvpRefresh, (uint32_t * count))                                                      \
    X(int32_t, dvpEnum, (uint32_t index, DvpCameraInfo * info))                                     \
    X(int32_t, dvpOpenByName, (const char* name, int32_t mode, uint32_t* handle))                   \
    X(int32_t, dvpClose, (uint32_t handle))                                                         \
    X(int32_t, dvpGetSensorInfo, (uint32_t handle, DvpSensorInfo * info))                           \
    X(int32_t, dvpGetRoi, (uint32_t handle, DvpRegion * region))                                    \
    X(int32_t, dvpSetRoi, (uint32_t handle, DvpRegion region))                                      \
    X(int32_t, dvpSetGammaState, (uint32_t handle, bool on))                                        \
    X(int32_t, dvpSetContrastState, (uint32_t handle, bool on))                                     \
    X(int32_t, dvpSetSharpnessState, (uint32_t handle, bool on))                                    \
    X(int32_t, dvpSetTargetFormat, (uint32_t handle, int32_t format))                               \
    X(int32_t, dvpSetConfigString, (uint32_t handle, const char* name, const char* value))          \
    X(int32_t, dvpSetAeOperation, (uint32_t handle, int32_t operation))                             \
    X(int32_t, dvpSetTriggerSource, (uint32_t handle, int32_t source))                              \
    X(int32_t, dvpSetTriggerState, (uint32_t handle, bool on))                                      \
    X(int32_t, dvpRegisterStreamCallback,                                                           \
      (uint32_t handle, DvpStreamCallback callback, int32_t event, void* context))                  \
    X(int32_t, dvpIsValid, (uint32_t handle, bool* valid))                                          \
    X(int32_t, dvpGetStreamState, (uint32_t handle, int32_t * state))                               \
    X(int32_t, dvpStart, (uint32_t handle))                                                         \
    X(int32_t, dvpStop, (uint32_t handle))                                                          \
    X(int32_t, dvpSetExposure, (uint32_t handle, double microseconds))                              \
    X(int32_t, dvpGetExposure, (uint32_t handle, double* microseconds))                             \
    X(int32_t, dvpGetAnalogGainDescr, (uint32_t handle, DvpFloatDescr * descr))                     \
    X(int32_t, dvpSetAnalogGain, (uint32_t handle, float gain))                                     \
    X(int32_t, dvpGetAnalogGain, (uint32_t handle, float* gain))                                    \
    X(int32_t, dvpGetSharpnessDescr, (uint32_t handle, DvpIntDescr * descr))                        \
    X(int32_t, dvpSetSharpness, (uint32_t handle, int32_t value))                                   \
    X(int32_t, dvpGetSharpness, (uint32_t handle, int32_t * value))                                 \
    X(int32_t, dvpGetContrastDescr, (uint32_t handle, DvpIntDescr * descr))                         \
    X(int32_t, dvpSetContrast, (uint32_t handle, int32_t value))                                    \
    X(int32_t, dvpGetContrast, (uint32_t handle, int32_t * value))                                  \
    X(int32_t, dvpGetGammaDescr, (uint32_t handle, DvpIntDescr * descr))                            \
    X(int32_t, dvpSetGamma, (uint32_t handle, int32_t value))                                       \
    X(int32_t, dvpGetGamma, (uint32_t handle, int32_t * value))                                     \
    X(int32_t, dvpLoadDefault, (uint32_t handle))

// Expanding the list here keeps the table in step with it: a function added above needs no second
// declaration.
struct DvpSdk {
    MOULD_DVP_CALLS(MOULD_SDK_MEMBER)
};

// The bound library (libdvp.so), or null when it is not there.
const DvpSdk* Dvp();
// Takes a table of the same type as the one Dvp() returns, so a replacement has to offer the same
// signatures.
void OverrideDvp(const DvpSdk* table);
