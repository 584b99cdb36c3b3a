// The simulated Daheng GX library: frames are polled with GXGetImage.
#include <cstring>
#include <thread>
#include <type_traits>

#include "camera/sdk/gxsdk.h"
#include "simcore.h"

using namespace camsim;

namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kError = -1;
constexpr int32_t kTimeout = -14;
constexpr int32_t kNotFound = -2;

// The device handle is the Camera pointer itself, so it is valid only until "reset" or "stop"
// destroys the cameras.
Camera* Of(void* device)
{
    return static_cast<Camera*>(device);
}

int32_t Open(Camera* camera, void** device)
{
    // A camera that is already open is refused with the same code as one that is not there.
    if (!camera || camera->open)
        return kNotFound;
    camera->open = true;
    // Each opening starts with the full native window, no halving and frame number 0. The feature
    // map is not cleared, so values written earlier can still be read.
    camera->offsetX = camera->offsetY = 0;
    camera->width = camera->native.width;
    camera->height = camera->native.height;
    camera->half = false;
    camera->frameNumber = 0;
    camera->nextDue = std::chrono::steady_clock::now();
    *device = camera;
    return kOk;
}

}  // namespace

CAMSIM_EXPORT int32_t GXInitLib()
{
    std::unique_lock<std::mutex> lock(State().lock);
    // The first call reads the configuration and starts the watcher; later ones find it loaded.
    EnsureLoaded(lock);
    return kOk;
}

CAMSIM_EXPORT int32_t GXUpdateDeviceList(uint32_t* count, uint32_t)
{
    std::unique_lock<std::mutex> lock(State().lock);
    EnsureLoaded(lock);
    *count = static_cast<uint32_t>(Listed(4).size());
    return kOk;
}

CAMSIM_EXPORT int32_t GXOpenDeviceByIndex(uint32_t index, void** device)
{
    std::unique_lock<std::mutex> lock(State().lock);
    EnsureLoaded(lock);
    const auto listed = Listed(4);
    // Indexes count from 1 within the cameras listed now, so an unplug or "count" between two
    // calls can shift them.
    if (index < 1 || index > listed.size())
        return kNotFound;
    return Open(listed[index - 1], device);
}

CAMSIM_EXPORT int32_t GXOpenDevice(GxOpenParam* param, void** device)
{
    std::unique_lock<std::mutex> lock(State().lock);
    EnsureLoaded(lock);
    // Only cameras in the present device list are searched; an unplugged serial number is not
    // found.
    for (Camera* camera : Listed(4)) {
        if (param && param->content && camera->serial == param->content)
            return Open(camera, device);
    }
    return kNotFound;
}

CAMSIM_EXPORT int32_t GXCloseDevice(void* device)
{
    std::unique_lock<std::mutex> lock(State().lock);
    if (!device)
        return kError;
    // The Camera belongs to Sim, so closing frees nothing and the same camera can be opened again.
    Of(device)->open = false;
    return kOk;
}

CAMSIM_EXPORT int32_t GXGetInt(void* device, int32_t feature, int64_t* value)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* camera = Of(device);
    if (!camera || !camera->plugged)
        return kError;
    // The window comes from the live fields, so it is right even before a value was written. Other
    // features come from the map, where one never written reads as 0 and gets an entry by being
    // read.
    switch (feature) {
    case GxFeature::kWidth: *value = camera->width; return kOk;
    case GxFeature::kHeight: *value = camera->height; return kOk;
    case GxFeature::kOffsetX: *value = camera->offsetX; return kOk;
    case GxFeature::kOffsetY: *value = camera->offsetY; return kOk;
    default: *value = static_cast<int64_t>(camera->features[std::to_string(feature)]); return kOk;
    }
}

CAMSIM_EXPORT int32_t GXSetInt(void* device, int32_t feature, int64_t value)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* camera = Of(device);
    if (!camera || !camera->plugged)
        return kError;
    switch (feature) {
    case GxFeature::kWidth: camera->width = static_cast<int>(value); break;
    case GxFeature::kHeight: camera->height = static_cast<int>(value); break;
    case GxFeature::kOffsetX: camera->offsetX = static_cast<int>(value); break;
    case GxFeature::kOffsetY: camera->offsetY = static_cast<int>(value); break;
    // The value 2 turns halving on and any other value turns it off.
    case GxFeature::kBinningFirst: camera->half = value == 2; break;
    default: break;
    }
    // Window values are recorded as well. The key is the feature number in decimal, so
    // camsim_feature finds feature 12 under "12".
    camera->features[std::to_string(feature)] = static_cast<double>(value);
    return kOk;
}

CAMSIM_EXPORT int32_t GXSetEnum(void* device, int32_t feature, int64_t value)
{
    // No lock here: GXSetInt takes it, and the mutex cannot be taken twice by one thread.
    return GXSetInt(device, feature, value);
}

CAMSIM_EXPORT int32_t GXSetBool(void* device, int32_t feature, bool value)
{
    return GXSetInt(device, feature, value ? 1 : 0);
}

CAMSIM_EXPORT int32_t GXGetFloatRange(void* device, int32_t, GxFloatRange* range)
{
    // The range is the same for every feature and touches no shared state, so no lock is needed.
    if (!device || !range)
        return kError;
    *range = GxFloatRange{};
    range->min = 0;
    range->max = 1000;
    return kOk;
}

CAMSIM_EXPORT int32_t GXGetFloat(void* device, int32_t feature, double* value)
{
    std::unique_lock<std::mutex> lock(State().lock);
    // Unlike the integer calls, the float calls do not ask whether the camera is plugged.
    if (!device)
        return kError;
    *value = Of(device)->features[std::to_string(feature)];
    return kOk;
}

CAMSIM_EXPORT int32_t GXSetFloat(void* device, int32_t feature, double value)
{
    std::unique_lock<std::mutex> lock(State().lock);
    if (!device)
        return kError;
    Of(device)->features[std::to_string(feature)] = value;
    return kOk;
}

CAMSIM_EXPORT int32_t GXSendCommand(void* device, int32_t feature)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* camera = Of(device);
    if (!camera || !camera->plugged)
        return kError;
    if (feature == GxFeature::kAcquisitionStart) {
        // Only the flag is set and no thread starts; GXGetImage does the timing itself. Commands
        // other than start and stop are accepted without effect.
        camera->grabbing = true;
        camera->nextDue = FirstFrameDue(*camera);
    } else if (feature == GxFeature::kAcquisitionStop) {
        camera->grabbing = false;
    }
    return kOk;
}

CAMSIM_EXPORT int32_t GXGetImage(void* device, GxFrameData* frame, uint32_t timeoutMs)
{
    Sim& sim = State();
    std::unique_lock<std::mutex> lock(sim.lock);
    Camera* camera = Of(device);
    if (!camera || !frame || !frame->image)
        return kError;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Waits for the next frame time, as a camera running at the frame rate would.
    while (true) {
        // Checked on every round, because the wait releases the lock and the camera may be
        // unplugged or stopped meanwhile.
        if (!camera->plugged || !camera->grabbing)
            return kError;
        const auto now = std::chrono::steady_clock::now();
        // Tested before the deadline, so a timeout of 0 still returns a frame that is already due.
        if (!camera->stalled && now >= camera->nextDue)
            break;
        // With 50 ms of timeout and the next frame 80 ms away, the wait ends at the deadline and
        // the next round returns kTimeout.
        const auto until = camera->stalled ? deadline : std::min(deadline, camera->nextDue);
        if (now >= deadline)
            return kTimeout;
        sim.wake.wait_until(lock, until);
    }
    // A late caller gets no backlog: at 10 frames a second, a frame due at 1000 ms but fetched at
    // 1350 ms makes the next one due at 1350, not 1100.
    camera->nextDue = std::max(camera->nextDue + Period(), std::chrono::steady_clock::now());
    const cv::Mat image = NextFrame(*camera, false);
    // The frame is grey, so total() is its size in bytes. The caller's buffer must hold that many;
    // its size is not passed in.
    std::memcpy(frame->image, image.data, image.total());
    frame->status = 0;
    frame->width = image.cols;
    frame->height = image.rows;
    frame->imageSize = static_cast<int32_t>(image.total());
    // NextFrame has already raised the counter, so 1 is taken off and the first frame gets id 0.
    frame->frameId = camera->frameNumber - 1;
    return kOk;
}

CAMSIM_EXPORT int32_t DxContrast(void* source, void* target, uint32_t length, int32_t contrast)
{
    // Contrast about mid-grey, contrast in -50..100 as the camera's processing takes it.
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(target);
    // A contrast of 50 gives a gain of 1.5: 200 becomes 236, 100 becomes 86, and 128 stays as it
    // is.
    const double gain = (100.0 + contrast) / 100.0;
    for (uint32_t i = 0; i < length; ++i) {
        const double v = (in[i] - 128.0) * gain + 128.0;
        // Limited before the cast, because converting an out-of-range double to uint8_t is
        // undefined.
        out[i] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
    return kOk;
}

// Every call has the very type the program's table expects.
#define CAMSIM_SAME_TYPE(ret, name, params) \
    static_assert(std::is_same_v<decltype(&name), decltype(GxSdk::name)>, #name);
// The macro runs over the call table, so a signature that differs stops the build and shows the
// call's name, rather than going wrong through a function pointer at run time.
MOULD_GX_CALLS(CAMSIM_SAME_TYPE)
