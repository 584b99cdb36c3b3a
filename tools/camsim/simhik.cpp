// The simulated Hikvision library: frames and the disconnection exception arrive on
// the library's own threads.
#include <cstring>
#include <map>
#include <type_traits>

#include <opencv2/imgproc.hpp>

#include "camera/sdk/hiksdk.h"
#include "simcore.h"

using namespace camsim;

namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kError = static_cast<int32_t>(0x80000000);
constexpr int32_t kNoAccess = static_cast<int32_t>(0x80000203);

// Made by MV_CC_CreateHandle and freed by MV_CC_DestroyHandle. Several handles may point to one
// camera, but only one at a time can have it open.
struct Handle {
    Camera* camera = nullptr;
    // Tells whether this handle opened the camera; the camera's own flag tells whether any handle
    // did.
    bool open = false;
    HikImageCallback image = nullptr;
    void* imageUser = nullptr;
    HikExceptionCallback exception = nullptr;
    void* exceptionUser = nullptr;
    // The image callback chooses between the Bayer mosaic and plain grey by this value.
    uint32_t pixelFormat = HikConst::kMono8;
    std::vector<uint8_t> frame;  // the last frame handed to the callback
};

// Device records live as long as the process: the program keeps pointers to them.
std::map<const Camera*, HikDeviceInfo>& Records()
{
    // A std::map never moves its elements, so a record's address stays the same while others are
    // added.
    static auto* records = new std::map<const Camera*, HikDeviceInfo>;
    return *records;
}

Camera* CameraOf(const HikDeviceInfo* device)
{
    // Records are matched by address, not by content, so a caller's copy of a record is not
    // recognised.
    for (auto& [camera, record] : Records()) {
        if (&record == device)
            return const_cast<Camera*>(camera);
    }
    return nullptr;
}

Handle* Of(void* handle)
{
    return static_cast<Handle*>(handle);
}

// RGGB mosaic of a BGR frame: what a colour sensor delivers in Bayer RG 8.
cv::Mat Mosaic(const cv::Mat& bgr)
{
    cv::Mat raw(bgr.size(), CV_8UC1);
    for (int y = 0; y < bgr.rows; ++y) {
        for (int x = 0; x < bgr.cols; ++x) {
            const cv::Vec3b p = bgr.at<cv::Vec3b>(y, x);
            // The index is into BGR order. Pixel (0, 0) takes 2, red; (1, 0) and (0, 1) take 1,
            // green; (1, 1) takes 0, blue.
            const int channel = (y % 2 == 0) ? (x % 2 == 0 ? 2 : 1) : (x % 2 == 0 ? 1 : 0);
            raw.at<uchar>(y, x) = p[channel];
        }
    }
    return raw;
}

}  // namespace

CAMSIM_EXPORT int32_t MV_CC_EnumDevices(uint32_t types, HikDeviceList* list)
{
    std::unique_lock<std::mutex> lock(State().lock);
    EnsureLoaded(lock);
    if (!list)
        return kError;
    *list = HikDeviceList{};
    // A request for other transport layers only is no error; it gives an empty list.
    if (!(types & HikConst::kGigE))
        return kOk;
    int i = 0;
    for (Camera* camera : Listed(7)) {
        // The record is filled again in place, so pointers from an earlier enumeration see the new
        // content. An address set by MV_GIGE_ForceIpEx is replaced here too.
        HikDeviceInfo& record = Records()[camera];
        record = HikDeviceInfo{};
        record.transportLayer = HikConst::kGigE;
        record.currentIp = 0xC0A80140u + static_cast<uint32_t>(i);  // 192.168.1.64 + i
        record.currentSubnetMask = 0xFFFFFF00u;
        record.defaultGateway = 0xC0A801FEu;
        record.netExport = 0xC0A80102u;
        // The record was just cleared and the last byte is left alone, so a name that is too long
        // is cut but still ends in zero.
        std::strncpy(record.modelName, camera->model.c_str(), sizeof(record.modelName) - 1);
        std::strncpy(record.serialNumber, camera->serial.c_str(), sizeof(record.serialNumber) - 1);
        list->devices[list->count++] = &record;
        // At most 256 cameras are listed.
        if (++i == 256)
            break;
    }
    return kOk;
}

CAMSIM_EXPORT bool MV_CC_IsDeviceAccessible(HikDeviceInfo* device, uint32_t)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* camera = CameraOf(device);
    // A null or unknown record finds no camera and so counts as not accessible.
    return camera && camera->plugged && !camera->open;
}

CAMSIM_EXPORT int32_t MV_CC_CreateHandle(void** handle, const HikDeviceInfo* device)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* camera = CameraOf(device);
    if (!camera || !handle)
        return kError;
    // This does not open the camera. The caller owns the handle and gives it back through
    // MV_CC_DestroyHandle.
    auto* h = new Handle;
    h->camera = camera;
    *handle = h;
    return kOk;
}

CAMSIM_EXPORT int32_t MV_CC_DestroyHandle(void* handle)
{
    if (!handle)
        return kError;
    std::unique_lock<std::mutex> lock(State().lock);
    Handle* h = Of(handle);
    // Only the handle that opened the camera may stop it; destroying another handle leaves the
    // running one alone.
    if (h->open) {
        // The grabbing thread reaches this handle through the deliver callback, so it has to be
        // stopped before the delete.
        StopGrabbing(*h->camera, lock);
        h->camera->open = false;
    }
    delete h;
    return kOk;
}

CAMSIM_EXPORT int32_t MV_CC_OpenDevice(void* handle, uint32_t, uint16_t)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Handle* h = Of(handle);
    // A null handle, an unplugged camera and one opened through another handle all give the same
    // code.
    if (!h || !h->camera->plugged || h->camera->open)
        return kNoAccess;
    h->open = true;
    Camera& camera = *h->camera;
    camera.open = true;
    // Opening goes back to the full native window and frame number 0, while feature values written
    // earlier stay.
    camera.offsetX = camera.offsetY = 0;
    camera.width = camera.native.width;
    camera.height = camera.native.height;
    camera.half = false;
    camera.frameNumber = 0;
    return kOk;
}

CAMSIM_EXPORT int32_t MV_CC_CloseDevice(void* handle)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Handle* h = Of(handle);
    if (!h || !h->open)
        return kError;
    // Stopping comes before the callbacks are cleared, because the grabber runs deliver without
    // the lock. After closing, both callbacks must be registered again.
    StopGrabbing(*h->camera, lock);
    h->camera->deliver = nullptr;
    h->camera->lost = nullptr;
    h->camera->open = false;
    h->open = false;
    return kOk;
}

CAMSIM_EXPORT int32_t MV_CC_GetStringValue(void* handle, const char* key, HikStringValue* value)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Handle* h = Of(handle);
    if (!h || !h->open || !value)
        return kError;
    *value = HikStringValue{};
    // The model name is the only string known; for another key the value comes back cleared, with
    // an error.
    if (std::strcmp(key, "DeviceModelName") != 0)
        return kError;
    std::strncpy(value->value, h->camera->model.c_str(), sizeof(value->value) - 1);
    return kOk;
}

CAMSIM_EXPORT int32_t MV_CC_GetIntValue(void* handle, const char* key, HikIntValue* value)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Handle* h = Of(handle);
    if (!h || !h->open || !value)
        return kError;
    const Camera& c = *h->camera;
    *value = HikIntValue{};
    const std::string k = key;
    // Sizes come from the camera's fields and any other key from the feature map, where a key
    // never written reads as 0.
    if (k == "WidthMax")
        value->current = c.native.width;
    else if (k == "HeightMax")
        value->current = c.native.height;
    else if (k == "Width")
        value->current = c.width;
    else if (k == "Height")
        value->current = c.height;
    else
        value->current = static_cast<int64_t>(h->camera->features[k]);
    // Only Sharpness has a real upper limit; for other keys the maximum repeats the current value.
    value->max = k == "Sharpness" ? 100 : value->current;
    value->min = 0;
    return kOk;
}

CAMSIM_EXPORT int32_t MV_CC_SetIntValue(void* handle, const char* key, uint32_t value)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Handle* h = Of(handle);
    if (!h || !h->open)
        return kError;
    Camera& c = *h->camera;
    const std::string k = key;
    // The window is kept centred: a width of 640 on a native 1280 gives an offset of 320.
    if (k == "Width" && value >= 1 && static_cast<int>(value) <= c.native.width) {
        c.width = static_cast<int>(value);
        c.offsetX = (c.native.width - c.width) / 2;
    } else if (k == "Height" && value >= 1 && static_cast<int>(value) <= c.native.height) {
        c.height = static_cast<int>(value);
        c.offsetY = (c.native.height - c.height) / 2;
    } else if (k == "Width" || k == "Height") {
        return kError;
    }
    // Keys without a meaning here are stored too, so camsim_feature can show what was written.
    c.features[k] = value;
    return kOk;
}

CAMSIM_EXPORT int32_t MV_CC_SetEnumValue(void* handle, const char* key, uint32_t value)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Handle* h = Of(handle);
    if (!h || !h->open)
        return kError;
    if (std::strcmp(key, "PixelFormat") == 0) {
        // A format that is refused leaves the previous one in force and is not recorded.
        if (value != HikConst::kMono8 && value != HikConst::kBayerRG8)
            return kError;
        h->pixelFormat = value;
        // Bayer output needs the colours, so the grabber is told to ask NextFrame for BGR, from
        // which Mosaic picks one channel per pixel.
        h->camera->colourOut = value == HikConst::kBayerRG8;
    }
    h->camera->features[key] = value;
    return kOk;
}

CAMSIM_EXPORT int32_t MV_CC_SetCommandValue(void* handle, const char*)
{
    // Any command succeeds on an open handle and has no effect.
    return handle && Of(handle)->open ? kOk : kError;
}

CAMSIM_EXPORT int32_t MV_CC_SetBoolValue(void* handle, const char* key, bool value)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Handle* h = Of(handle);
    if (!h || !h->open)
        return kError;
    h->camera->features[key] = value ? 1 : 0;
    return kOk;
}

CAMSIM_EXPORT int32_t MV_CC_SetFloatValue(void* handle, const char* key, float value)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Handle* h = Of(handle);
    if (!h || !h->open)
        return kError;
    h->camera->features[key] = value;
    return kOk;
}

CAMSIM_EXPORT int32_t MV_CC_RegisterImageCallBack(void* handle, HikImageCallback callback, void* user)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Handle* h = Of(handle);
    if (!h || !h->open)
        return kError;
    h->image = callback;
    h->imageUser = user;
    // The lambda holds the handle's address, so the handle must live as long as frames can arrive.
    // It reads the callback at each frame, so registering again takes effect at the next one.
    h->camera->deliver = [h](const cv::Mat& frame, uint64_t number) {
        // Runs on the grabbing thread without the library's lock, as a real callback.
        const cv::Mat data = h->pixelFormat == HikConst::kBayerRG8 ? Mosaic(frame) : frame;
        // The pixels are copied because the mosaic ends with this call; the pointer given to the
        // program holds until the next frame overwrites the buffer. Both formats have one byte per
        // pixel, so total() is the length.
        h->frame.assign(data.data, data.data + data.total());
        HikFrameInfo info{};
        info.width = static_cast<uint16_t>(data.cols);
        info.height = static_cast<uint16_t>(data.rows);
        info.pixelType = h->pixelFormat;
        info.frameNumber = static_cast<uint32_t>(number);
        info.frameLength = static_cast<uint32_t>(h->frame.size());
        if (h->image)
            h->image(h->frame.data(), &info, h->imageUser);
    };
    return kOk;
}

CAMSIM_EXPORT int32_t MV_CC_RegisterExceptionCallBack(void* handle, HikExceptionCallback callback, void* user)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Handle* h = Of(handle);
    if (!h || !h->open)
        return kError;
    h->exception = callback;
    h->exceptionUser = user;
    // The callback and user pointer are captured by value, not through the handle, so the copy
    // that Command calls after unlocking does not read the handle.
    h->camera->lost = [callback, user] {
        if (callback)
            callback(HikConst::kExceptionDisconnected, user);
    };
    return kOk;
}

CAMSIM_EXPORT int32_t MV_CC_ConvertPixelType(void* handle, HikConvertParam* param)
{
    if (!handle || !param || !param->srcData || !param->dstBuffer)
        return kError;
    // Widened before multiplying, so the product is not limited to the range of the fields.
    const size_t pixels = static_cast<size_t>(param->width) * param->height;
    // Only Bayer RG 8 to packed RGB is supported. A 640 x 480 frame needs 307200 bytes in and room
    // for 921600 out.
    if (param->srcPixelType != HikConst::kBayerRG8 || param->dstPixelType != HikConst::kRgb8Packed ||
        param->srcDataLength < pixels || param->dstBufferSize < pixels * 3)
        return kError;
    // Both matrices wrap the caller's buffers. The target already has the right size and type, so
    // cvtColor writes straight into it instead of allocating.
    const cv::Mat raw(param->height, param->width, CV_8UC1, param->srcData);
    cv::Mat rgb(param->height, param->width, CV_8UC3, param->dstBuffer);
    // OpenCV names a mosaic by its second row: an RGGB sensor is its "BG" pattern.
    cv::cvtColor(raw, rgb, cv::COLOR_BayerBG2RGB);
    param->dstLength = static_cast<uint32_t>(pixels * 3);
    return kOk;
}

CAMSIM_EXPORT int32_t MV_CC_StartGrabbing(void* handle)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Handle* h = Of(handle);
    if (!h || !h->open || !h->camera->plugged)
        return kError;
    // A callback need not be registered yet: the thread looks for one at each frame time and skips
    // the frame without it.
    StartGrabbing(*h->camera, lock);
    return kOk;
}

CAMSIM_EXPORT int32_t MV_CC_StopGrabbing(void* handle)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Handle* h = Of(handle);
    if (!h || !h->open)
        return kError;
    // This waits for a callback in progress, so the program must not hold anything that callback
    // needs. Called from the callback itself, it returns without waiting.
    StopGrabbing(*h->camera, lock);
    return kOk;
}

namespace {
// Shared by the float getters: the caller gives the upper limit, the lower one is 0, and a feature
// never written reads as 0. It takes the lock, so its callers must not hold it.
int32_t Range(void* handle, HikFloatValue* value, const char* key, float max)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Handle* h = Of(handle);
    if (!h || !h->open || !value)
        return kError;
    value->current = static_cast<float>(h->camera->features[key]);
    value->max = max;
    value->min = 0;
    return kOk;
}
}  // namespace

CAMSIM_EXPORT int32_t MV_CC_GetGain(void* handle, HikFloatValue* value)
{
    return Range(handle, value, "Gain", 20.0f);
}

CAMSIM_EXPORT int32_t MV_CC_GetSharpness(void* handle, HikIntValue* value)
{
    // The integer getter already knows this key and reports 100 as its maximum.
    return MV_CC_GetIntValue(handle, "Sharpness", value);
}

CAMSIM_EXPORT int32_t MV_CC_GetGamma(void* handle, HikFloatValue* value)
{
    return Range(handle, value, "Gamma", 4.0f);
}

CAMSIM_EXPORT int32_t MV_CC_GetExposureTime(void* handle, HikFloatValue* value)
{
    return Range(handle, value, "ExposureTime", 1000000.0f);
}

CAMSIM_EXPORT int32_t MV_CC_SetBalanceWhiteAuto(void* handle, uint32_t mode)
{
    // Recorded as an ordinary enum feature; it does not change the frames.
    return MV_CC_SetEnumValue(handle, "BalanceWhiteAuto", mode);
}

CAMSIM_EXPORT int32_t MV_GIGE_ForceIpEx(void* handle, uint32_t ip, uint32_t mask, uint32_t)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Handle* h = Of(handle);
    // The camera need not be open, so a handle that was only created is enough.
    if (!h)
        return kError;
    // Only the record changes, so the program sees the new address through the pointer it holds.
    // The gateway argument is ignored.
    HikDeviceInfo& record = Records()[h->camera];
    record.currentIp = ip;
    record.currentSubnetMask = mask;
    return kOk;
}

#define CAMSIM_SAME_TYPE(ret, name, params) \
    static_assert(std::is_same_v<decltype(&name), decltype(HikSdk::name)>, #name);
// The same compile-time check as for the GX calls, here against HikSdk.
MOULD_HIK_CALLS(CAMSIM_SAME_TYPE)
