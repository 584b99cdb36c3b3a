// The simulated MindVision library: frames arrive through the snap callback on the
// library's thread; the connection callback reports a camera going off line.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <map>
#include <type_traits>

#include <opencv2/imgproc.hpp>

#include "camera/sdk/mindsdk.h"
#include "simcore.h"

using namespace camsim;

namespace {

// Each exported call answers with one of these two values, so a caller learns that a call failed
// but not why.
constexpr int32_t kOk = 0;
constexpr int32_t kError = -1;

// What one open camera needs besides its Camera record. CameraInit starts it afresh,
// CameraSetCallbackFunction fills in the snap pair, and the deliver function reads that pair for
// each frame. ispFormat waits here until CameraImageProcess converts a raw frame.
struct Session {
    MindSnapCallback snap = nullptr;
    void* snapContext = nullptr;
    // CameraSetConnectionStatusCallback keeps its callback and context inside the camera's lost
    // function, not in these two fields.
    MindConnectCallback connect = nullptr;
    void* connectContext = nullptr;
    uint32_t ispFormat = MindConst::kIspMono8;
    std::vector<uint8_t> raw;  // the frame handed to the callback: BGR
    int rawWidth = 0, rawHeight = 0;
};

std::map<int32_t, Session>& Sessions()
{
    // Allocated once and not deleted, so the map outlives static destruction and a thread still
    // running at exit can use it. Map entries keep their address when others are added, which the
    // session pointer held by the deliver function relies on.
    static auto* sessions = new std::map<int32_t, Session>;
    return *sessions;
}

// A handle is the camera's index among all configured cameras plus one: handle 3 means cameras[2],
// whatever families come before it. Zero, negative and too large handles, cameras of another
// family and closed cameras all give null. It takes no lock itself; the state must be locked
// around the call and for as long as the pointer is used.
Camera* Of(int32_t handle)
{
    auto& cameras = State().cameras;
    if (handle < 1 || handle > static_cast<int32_t>(cameras.size()) || cameras[handle - 1]->family != 6)
        return nullptr;
    Camera* c = cameras[handle - 1].get();
    return c->open ? c : nullptr;
}

// Base of the plain setters: the value is kept under a name and nothing checks its range. It locks
// the state itself and the mutex is not recursive, so a function already holding the lock must
// write to features directly, as CameraSetAeState does. An int32_t fits a double exactly, so
// integer settings come back unchanged.
int32_t Store(int32_t handle, const char* key, double value)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* c = Of(handle);
    if (!c)
        return kError;
    c->features[key] = value;
    return kOk;
}

// Reads back what Store kept, under the same key. A setting never written reads as 0, because
// looking it up creates a zero entry. For an integer T the cast drops the fraction: 2.9 stored
// through CameraCommonCall reads as 2.
template <class T>
int32_t Fetch(int32_t handle, const char* key, T* value)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* c = Of(handle);
    if (!c || !value)
        return kError;
    *value = static_cast<T>(c->features[key]);
    return kOk;
}

}  // namespace

CAMSIM_EXPORT int32_t CameraUSBDeviceInit()
{
    return kOk;
}

// EnsureLoaded also runs in CameraEnumerateDevice and CameraInit, so those work without this call
// before them. The other calls need a handle, which comes from CameraInit.
CAMSIM_EXPORT int32_t CameraSdkInit(int32_t)
{
    std::unique_lock<std::mutex> lock(State().lock);
    EnsureLoaded(lock);
    return kOk;
}

// count works both ways: on entry it is the room in list, on return the number of entries filled.
// With room for 2 and 3 cameras listed, two are written, count stays 2 and the call still
// succeeds.
CAMSIM_EXPORT int32_t CameraEnumerateDevice(MindDeviceInfo* list, int32_t* count)
{
    std::unique_lock<std::mutex> lock(State().lock);
    EnsureLoaded(lock);
    if (!list || !count)
        return kError;
    int32_t n = 0;
    for (Camera* camera : Listed(6)) {
        if (n >= *count)
            break;
        // Blanking the entry first matters: strncpy adds no terminator when the text fills its
        // limit, so the zero left in the last byte ends a long serial or name.
        list[n] = MindDeviceInfo{};
        std::strncpy(list[n].serial, camera->serial.c_str(), sizeof(list[n].serial) - 1);
        std::strncpy(list[n].friendlyName, camera->model.c_str(), sizeof(list[n].friendlyName) - 1);
        ++n;
    }
    *count = n;
    return kOk;
}

// Finds the camera by serial number alone; the other fields of device are not looked at. A null
// device skips the loop and fails like an unknown serial. An unplugged or already open camera is
// refused, so a camera has one user at a time.
CAMSIM_EXPORT int32_t CameraInit(MindDeviceInfo* device, int32_t, int32_t, int32_t* handle)
{
    std::unique_lock<std::mutex> lock(State().lock);
    EnsureLoaded(lock);
    auto& cameras = State().cameras;
    for (size_t i = 0; device && i < cameras.size(); ++i) {
        Camera& c = *cameras[i];
        // strnlen stops at 32 bytes, so a serial without a terminator is not read past that
        // length.
        if (c.family != 6 || c.serial != std::string(device->serial, strnlen(device->serial, 32)))
            continue;
        if (!c.plugged || c.open)
            return kError;
        // Opening puts the image area back to the full sensor and restarts the frame count. Values
        // in features are left alone, so settings from an earlier opening remain.
        c.open = true;
        c.offsetX = c.offsetY = 0;
        c.width = c.native.width;
        c.height = c.native.height;
        c.frameNumber = 0;
        *handle = static_cast<int32_t>(i + 1);
        // Assigning over an old entry clears its callbacks and puts the output format back to
        // mono.
        Sessions()[*handle] = Session{};
        return kOk;
    }
    return kError;
}

// Grabbing is stopped before deliver and lost are emptied, since those functions hold the
// program's callbacks and contexts. The Session entry stays in the map until the next CameraInit
// for this handle overwrites it.
CAMSIM_EXPORT int32_t CameraUnInit(int32_t handle)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* c = Of(handle);
    if (!c)
        return kError;
    StopGrabbing(*c, lock);
    c->deliver = nullptr;
    c->lost = nullptr;
    c->open = false;
    return kOk;
}

CAMSIM_EXPORT int32_t CameraGetCapability(int32_t handle, MindCapability* capability)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* c = Of(handle);
    if (!c || !capability)
        return kError;
    *capability = MindCapability{};
    capability->maxWidth = c->native.width;
    capability->maxHeight = c->native.height;
    // The sense is reversed: a colour camera reports 0 here.
    capability->monoSensor = c->colour ? 0 : 1;
    capability->firstPreset.width = capability->firstPreset.widthFov = c->native.width;
    capability->firstPreset.height = capability->firstPreset.heightFov = c->native.height;
    capability->sharpness = {0, 100};
    capability->contrast = {0, 200};
    capability->gamma = {0, 100};  // narrower than the 250 steps of the setting
    return kOk;
}

// The area is tested by its field of view: offset plus size may equal the sensor size but not pass
// it. On a sensor 1920 wide, offset 1000 with widthFov 920 fits, and 921 is refused. A refused
// call leaves the old area in place.
CAMSIM_EXPORT int32_t CameraSetImageResolution(int32_t handle, MindResolution* resolution)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* c = Of(handle);
    if (!c || !resolution || resolution->width < 1 || resolution->height < 1 ||
        resolution->hOffsetFov < 0 || resolution->vOffsetFov < 0 ||
        resolution->hOffsetFov + resolution->widthFov > c->native.width ||
        resolution->vOffsetFov + resolution->heightFov > c->native.height)
        return kError;
    c->offsetX = resolution->hOffsetFov;
    c->offsetY = resolution->vOffsetFov;
    c->width = resolution->width;
    c->height = resolution->height;
    return kOk;
}

CAMSIM_EXPORT int32_t CameraSetWbMode(int32_t handle, int32_t automatic)
{
    return Store(handle, "wb", automatic);
}

CAMSIM_EXPORT int32_t CameraSetMediaType(int32_t handle, int32_t index)
{
    return Store(handle, "media", index);
}

// The format goes into the Session and not into features, because CameraImageProcess chooses its
// conversion by it. Anything but the two known formats is refused, which lets that function treat
// "not mono" as RGB.
CAMSIM_EXPORT int32_t CameraSetIspOutFormat(int32_t handle, uint32_t format)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* c = Of(handle);
    if (!c || (format != MindConst::kIspMono8 && format != MindConst::kIspRgb8))
        return kError;
    Sessions()[handle].ispFormat = format;
    return kOk;
}

CAMSIM_EXPORT int32_t CameraSetMonochrome(int32_t handle, int32_t on)
{
    return Store(handle, "mono", on);
}

CAMSIM_EXPORT int32_t CameraSetFrameSpeed(int32_t handle, int32_t speed)
{
    return Store(handle, "speed", speed);
}

CAMSIM_EXPORT int32_t CameraSetConnectionStatusCallback(int32_t handle, MindConnectCallback callback, void* context)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* c = Of(handle);
    if (!c)
        return kError;
    // The lambda holds copies of the handle, callback and context, so the context must stay valid
    // until this is replaced or the camera is closed. A null callback is accepted and turns the
    // report into a no-op.
    c->lost = [handle, callback, context] {
        if (callback)
            callback(handle, MindConst::kMessageOffline, 0, context);
    };
    return kOk;
}

// Registers the receiver of frames and hands back the one it replaces, null the first time. The
// old context is not returned. A null callback is allowed: frames are still copied into the
// session, but nobody is called.
CAMSIM_EXPORT int32_t CameraSetCallbackFunction(int32_t handle, MindSnapCallback callback, void* context,
                                                MindSnapCallback* previous)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* c = Of(handle);
    if (!c)
        return kError;
    Session& s = Sessions()[handle];
    if (previous)
        *previous = s.snap;
    s.snap = callback;
    s.snapContext = context;
    c->colourOut = true;  // the raw frame is colour; the processing makes what was asked for
    Session* session = &s;
    c->deliver = [handle, session](const cv::Mat& frame, uint64_t) {
        // The pixels are copied as one block, so the frame's rows must lie without gaps: 640 x 480
        // in BGR makes 921600 bytes. The callback gets a pointer to this copy, which the next
        // frame overwrites; the head lives only for the length of the call.
        session->raw.assign(frame.data, frame.data + frame.total() * frame.elemSize());
        session->rawWidth = frame.cols;
        session->rawHeight = frame.rows;
        MindFrameHead head{};
        head.width = frame.cols;
        head.height = frame.rows;
        head.bytes = static_cast<uint32_t>(session->raw.size());
        if (session->snap)
            session->snap(handle, session->raw.data(), &head, session->snapContext);
    };
    return kOk;
}

// Takes settings as text and passes them on to Store, which also checks the handle. The result
// buffer receives an empty string even when the command fails, so a caller can read it either way.
CAMSIM_EXPORT int32_t CameraCommonCall(int32_t handle, const char* command, char* result, uint32_t size)
{
    if (result && size)
        result[0] = 0;
    // "name(argument)": the argument is kept under the name, true as 1 and false as 0.
    const std::string text = command ? command : "";
    const size_t open = text.find('(');
    // A name of at least one character and a closing bracket at the very end are required. Finding
    // the opening bracket also proves the text is not empty, which back() needs.
    if (open == std::string::npos || open == 0 || text.back() != ')')
        return kError;
    // The two characters taken off are the brackets: in "gain(12)" open is 4 and the length 8, so
    // 8 - 4 - 2 = 2 characters from position 5 give "12".
    const std::string argument = text.substr(open + 1, text.size() - open - 2);
    double value = 0;
    if (argument == "true" || argument == "false") {
        value = argument == "true" ? 1 : 0;
    } else {
        char* end = nullptr;
        value = std::strtod(argument.c_str(), &end);
        // strtod must use up the whole argument, so "12ms" is refused. The empty argument needs
        // its own test, since there end already points at the terminator.
        if (argument.empty() || *end != 0)
            return kError;
    }
    return Store(handle, text.substr(0, open).c_str(), value);
}

// Turns the BGR frame from the snap callback into the format chosen by CameraSetIspOutFormat. The
// size comes from head, so out must hold width x height bytes for mono and three times that for
// RGB. It locks the state, so it cannot be called with that lock held.
CAMSIM_EXPORT int32_t CameraImageProcess(int32_t handle, uint8_t* raw, uint8_t* out, MindFrameHead* head)
{
    std::unique_lock<std::mutex> lock(State().lock);
    if (!Of(handle) || !raw || !out || !head)
        return kError;
    const uint32_t format = Sessions()[handle].ispFormat;
    const cv::Mat bgr(head->height, head->width, CV_8UC3, raw);
    if (format == MindConst::kIspMono8) {
        // This Mat wraps the caller's buffer. Because its size and type already match the result,
        // cvtColor writes straight into out instead of allocating new memory.
        cv::Mat grey(head->height, head->width, CV_8UC1, out);
        cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    } else {
        cv::Mat rgb(head->height, head->width, CV_8UC3, out);
        cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    }
    return kOk;
}

// A camera that is open but unplugged cannot start, whereas CameraStop accepts it.
CAMSIM_EXPORT int32_t CameraPlay(int32_t handle)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* c = Of(handle);
    if (!c || !c->plugged)
        return kError;
    StartGrabbing(*c, lock);
    return kOk;
}

CAMSIM_EXPORT int32_t CameraStop(int32_t handle)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* c = Of(handle);
    if (!c)
        return kError;
    StopGrabbing(*c, lock);
    return kOk;
}

CAMSIM_EXPORT int32_t CameraSetTriggerMode(int32_t handle, int32_t mode) { return Store(handle, "trigger", mode); }
CAMSIM_EXPORT int32_t CameraSetAeState(int32_t handle, int32_t on)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* c = Of(handle);
    if (!c)
        return kError;
    // Automatic exposure settles at once: switched off after running, the exposure is
    // the target brightness x 250 us inside the allowed range.
    if (!on && c->features["ae"] != 0 && c->features.count("aetarget")) {
        const double maximum = c->features.count("aemax") ? c->features["aemax"] : 100000.0;
        const double minimum = c->features.count("aemin") ? c->features["aemin"] : 0.0;
        c->features["exposure"] = std::clamp(c->features["aetarget"] * 250.0, minimum, maximum);
    }
    c->features["ae"] = on;
    return kOk;
}
CAMSIM_EXPORT int32_t CameraSetAeTarget(int32_t handle, int32_t target) { return Store(handle, "aetarget", target); }
// The limits are stored in two steps, each with its own lock, and the second is skipped if the
// first fails. They take effect when CameraSetAeState switches the automatic off.
CAMSIM_EXPORT int32_t CameraSetAeExposureRange(int32_t handle, double minimum, double maximum)
{
    return Store(handle, "aemin", minimum) == kOk ? Store(handle, "aemax", maximum) : kError;
}
CAMSIM_EXPORT int32_t CameraSetAntiFlick(int32_t handle, int32_t on) { return Store(handle, "antiflick", on); }
CAMSIM_EXPORT int32_t CameraSetExposureTime(int32_t handle, double us) { return Store(handle, "exposure", us); }
CAMSIM_EXPORT int32_t CameraGetExposureTime(int32_t handle, double* us) { return Fetch(handle, "exposure", us); }
CAMSIM_EXPORT int32_t CameraGetAeAnalogGainRange(int32_t handle, int32_t* min, int32_t* max)
{
    if (!min || !max)
        return kError;
    *min = 0;
    *max = 1000;
    return Of(handle) ? kOk : kError;
}
CAMSIM_EXPORT int32_t CameraSetAnalogGain(int32_t handle, int32_t gain) { return Store(handle, "gain", gain); }
CAMSIM_EXPORT int32_t CameraGetAnalogGain(int32_t handle, int32_t* gain) { return Fetch(handle, "gain", gain); }
CAMSIM_EXPORT int32_t CameraSetSharpness(int32_t handle, int32_t v) { return Store(handle, "sharpness", v); }
CAMSIM_EXPORT int32_t CameraGetSharpness(int32_t handle, int32_t* v) { return Fetch(handle, "sharpness", v); }
CAMSIM_EXPORT int32_t CameraSetContrast(int32_t handle, int32_t v) { return Store(handle, "contrast", v); }
CAMSIM_EXPORT int32_t CameraGetContrast(int32_t handle, int32_t* v) { return Fetch(handle, "contrast", v); }
CAMSIM_EXPORT int32_t CameraSetGamma(int32_t handle, int32_t v) { return Store(handle, "gamma", v); }
CAMSIM_EXPORT int32_t CameraGetGamma(int32_t handle, int32_t* v) { return Fetch(handle, "gamma", v); }
// Direction 0 is horizontal and any other value vertical. Each has its own key, so both can be on
// together.
CAMSIM_EXPORT int32_t CameraSetMirror(int32_t handle, int32_t direction, int32_t on)
{
    return Store(handle, direction ? "mirrorV" : "mirrorH", on);
}
CAMSIM_EXPORT int32_t CameraSetOnceWB(int32_t handle) { return Store(handle, "oncewb", 1); }
CAMSIM_EXPORT int32_t CameraLoadParameter(int32_t handle, int32_t set) { return Store(handle, "paramset", set); }

// The buffer must have room for 32 bytes whatever the serial's length: all are cleared, then at
// most 31 characters are copied so that a terminator remains.
CAMSIM_EXPORT int32_t CameraReadSN(int32_t handle, uint8_t* buffer, int32_t)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* c = Of(handle);
    if (!c || !buffer)
        return kError;
    std::memset(buffer, 0, 32);
    std::memcpy(buffer, c->serial.data(), std::min<size_t>(c->serial.size(), 31));
    return kOk;
}

CAMSIM_EXPORT int32_t CameraSdkGetVersionString(char* version)
{
    if (!version)
        return kError;
    // The whole field is cleared first, so version must have room for kVersionBytes, not just for
    // the short text.
    std::memset(version, 0, MindConst::kVersionBytes);
    std::strncpy(version, "camsim 1.0", MindConst::kVersionBytes - 1);
    return kOk;
}

// Compares each function here with the entry of the same name in the program's table. A differing
// parameter or return type stops the build and names the function, instead of going wrong in a
// call through the table.
#define CAMSIM_SAME_TYPE(ret, name, params) \
    static_assert(std::is_same_v<decltype(&name), decltype(MindSdk::name)>, #name);
MOULD_MIND_CALLS(CAMSIM_SAME_TYPE)
