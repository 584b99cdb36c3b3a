// The simulated IDS uEye library: the program lends image memory, and while the camera
// captures, each new frame is written into the memory it made active. Nothing tells the
// program a frame came; it sees the memory change.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <type_traits>

#include "camera/sdk/ueyesdk.h"
#include "simcore.h"

using namespace camsim;

namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kError = -1;
// Picks this library's cameras out of the shared list, which holds other families too.
constexpr int kFamily = 5;

// Image memory the program allocated through the library.
struct Memory {
    // Owns the pixels, while the program holds only a bare pointer to them. That pointer is good
    // until is_FreeImageMem or is_ExitCamera, both of which delete the block.
    std::unique_ptr<char[]> bytes;
    // bits is per pixel; rows follow each other without padding, so a row takes width x bits / 8
    // bytes.
    int width = 0, height = 0, bits = 0;
};

// One open camera's memories and the choice among them. is_AllocImageMem adds a memory,
// is_SetImageMem makes it active, and from then on WriteFrame fills it with each frame while
// is_CaptureVideo runs.
struct Session {
    std::map<int32_t, Memory> memories;
    // Ids start at 1, which leaves 0 in activeId to mean that no memory is active.
    int32_t nextId = 1;
    char* active = nullptr;  // the memory frames are written into
    int32_t activeId = 0;
};

// Handle = the camera's place in the configuration + 1.
std::map<uint32_t, Session>& Sessions()
{
    static auto* sessions = new std::map<uint32_t, Session>;
    return *sessions;
}

// Turns a handle into its camera, or null when it is out of range, belongs to another family or
// the camera is not open. The caller must hold the state lock.
Camera* Of(uint32_t handle)
{
    auto& cameras = State().cameras;
    if (handle < 1 || handle > cameras.size() || cameras[handle - 1]->family != kFamily)
        return nullptr;
    Camera* c = cameras[handle - 1].get();
    return c->open ? c : nullptr;
}

// The reverse of Of: the camera third in the configuration gives 3. An unknown camera gives 0,
// which Of refuses as a handle.
uint32_t HandleOf(const Camera* camera)
{
    auto& cameras = State().cameras;
    for (size_t i = 0; i < cameras.size(); ++i) {
        if (cameras[i].get() == camera)
            return static_cast<uint32_t>(i + 1);
    }
    return 0;
}

// Keeps a setting under its name without checking the value. It takes the state lock, so it must
// not be called by code that already holds it.
int32_t Store(uint32_t handle, const char* key, double value)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* c = Of(handle);
    if (!c)
        return kError;
    c->features[key] = value;
    return kOk;
}

// Writes one frame into the session's active memory, row by row within both sizes.
void WriteFrame(uint32_t handle, const cv::Mat& frame)
{
    // Runs as the camera's deliver function and locks the state itself, so it must be called with
    // the lock free. The lock keeps is_FreeImageMem and is_SetImageMem from changing the memory in
    // the middle of a frame.
    std::unique_lock<std::mutex> lock(State().lock);
    Session& s = Sessions()[handle];
    auto it = s.memories.find(s.activeId);
    // With no active memory, or a frame that is not 8-bit grey, the frame is dropped without a
    // report.
    if (!s.active || it == s.memories.end() || frame.type() != CV_8UC1)
        return;
    const Memory& m = it->second;
    const int bytesPerPixel = std::max(m.bits / 8, 1);
    // The smaller of both sizes counts. A 640 x 480 frame in an 800 x 600 memory fills the top
    // left corner, and the rest keeps its old content; a larger frame is cut off on the right and
    // at the bottom.
    const int rows = std::min(frame.rows, m.height);
    const int cols = std::min(frame.cols, m.width);
    for (int y = 0; y < rows; ++y) {
        // The step between rows follows the memory's width, not the frame's: at 800 pixels of 32
        // bits, row 2 starts at byte 2 x 800 x 4 = 6400.
        char* line = m.bytes.get() + static_cast<size_t>(y) * m.width * bytesPerPixel;
        if (bytesPerPixel == 1)
            std::memcpy(line, frame.ptr(y), static_cast<size_t>(cols));
        else
            for (int x = 0; x < cols; ++x)
                std::memset(line + static_cast<size_t>(x) * bytesPerPixel, frame.ptr(y)[x], bytesPerPixel);
    }
}

// Erasing the session deletes its memories, so pointers the program still holds become invalid
// even if it never freed them. Grabbing is stopped first, while the session that frames are
// written to still exists.
void Release(Camera* camera, uint32_t handle, std::unique_lock<std::mutex>& lock)
{
    StopGrabbing(*camera, lock);
    camera->deliver = nullptr;
    Sessions().erase(handle);
    camera->open = false;
}

}  // namespace

CAMSIM_EXPORT int32_t is_GetNumberOfCameras(int32_t* count)
{
    std::unique_lock<std::mutex> lock(State().lock);
    EnsureLoaded(lock);
    if (!count)
        return kError;
    *count = static_cast<int32_t>(Listed(kFamily).size());
    return kOk;
}

// handle works both ways: it brings in the choice of camera and takes back the real handle. The
// two numbers can differ, because the choice counts only cameras of this family: if the second
// listed camera is third in the configuration, asking for 2 returns handle 3.
CAMSIM_EXPORT int32_t is_InitCamera(uint32_t* handle, void*)
{
    std::unique_lock<std::mutex> lock(State().lock);
    EnsureLoaded(lock);
    if (!handle)
        return kError;
    // With the device-id flag the value names a camera by its place in the list (from
    // 1); 0 takes the first camera that is not open.
    const uint32_t id = *handle & ~UeyeConst::kUseDeviceId;
    const auto listed = Listed(kFamily);
    Camera* camera = nullptr;
    if (id == 0) {
        for (Camera* c : listed) {
            if (!c->open) {
                camera = c;
                break;
            }
        }
    } else if (id <= listed.size()) {
        camera = listed[id - 1];
    }
    // Covers an id beyond the list, no closed camera left for id 0, and a named camera that is
    // already open. In these cases handle keeps the value it came with.
    if (!camera || camera->open)
        return kError;
    camera->open = true;
    camera->offsetX = camera->offsetY = 0;
    camera->width = camera->native.width;
    camera->height = camera->native.height;
    camera->half = false;
    camera->frameNumber = 0;
    // WriteFrame accepts only 8-bit grey frames, so colour output is switched off for each new
    // opening.
    camera->colourOut = false;
    *handle = HandleOf(camera);
    Sessions()[*handle] = Session{};
    return kOk;
}

CAMSIM_EXPORT int32_t is_ExitCamera(uint32_t handle)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* c = Of(handle);
    if (!c)
        return kError;
    Release(c, handle, lock);
    return kOk;
}

CAMSIM_EXPORT int32_t is_GetSensorInfo(uint32_t handle, UeyeSensorInfo* info)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* c = Of(handle);
    if (!c || !info)
        return kError;
    *info = UeyeSensorInfo{};
    // The struct was blanked above and one byte is held back, so a long model name is cut but
    // still terminated.
    std::strncpy(info->name, c->model.c_str(), sizeof(info->name) - 1);
    info->colorMode = c->colour ? 2 : 1;
    info->maxWidth = static_cast<uint32_t>(c->native.width);
    info->maxHeight = static_cast<uint32_t>(c->native.height);
    return kOk;
}

// Fails for an unplugged camera even while it is open, whereas is_GetSensorInfo still answers. A
// program can tell from this call that the camera is gone.
CAMSIM_EXPORT int32_t is_GetCameraInfo(uint32_t handle, UeyeCameraInfo* info)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* c = Of(handle);
    if (!c || !info || !c->plugged)
        return kError;
    *info = UeyeCameraInfo{};
    std::strncpy(info->serial, c->serial.c_str(), sizeof(info->serial) - 1);
    return kOk;
}

// The answer is always 8-bit mono and does not follow is_SetColorMode, which only records its
// mode. The bytes per pixel that WriteFrame uses come from the memory's own bits.
CAMSIM_EXPORT int32_t is_GetColorDepth(uint32_t handle, int32_t* bitsPerPixel, int32_t* colorMode)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* c = Of(handle);
    if (!c || !bitsPerPixel || !colorMode)
        return kError;
    *bitsPerPixel = 8;
    *colorMode = UeyeConst::kMono8;
    return kOk;
}

CAMSIM_EXPORT int32_t is_SetColorMode(uint32_t handle, int32_t mode)
{
    return Store(handle, "colormode", mode);
}

CAMSIM_EXPORT int32_t is_AllocImageMem(uint32_t handle, int32_t width, int32_t height, int32_t bits, char** memory,
                                       int32_t* id)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* c = Of(handle);
    // A side may be at most 16384. The largest request, 16384 x 16384 at 32 bits, is 1073741824
    // bytes. Depths are limited to whole bytes, so bits / 8 loses nothing.
    if (!c || !memory || !id || width <= 0 || height <= 0 || width > 1 << 14 || height > 1 << 14 ||
        (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return kError;
    Session& s = Sessions()[handle];
    Memory m;
    m.width = width;
    m.height = height;
    m.bits = bits;
    // The closing brackets zero the block, so the program sees black until the first frame.
    // Widening to size_t before multiplying keeps the product out of int.
    m.bytes.reset(new char[static_cast<size_t>(width) * height * (bits / 8)]());
    *memory = m.bytes.get();
    *id = s.nextId++;
    // Moving m hands over ownership of the block without relocating it, so the pointer given to
    // the program stays right.
    s.memories[*id] = std::move(m);
    return kOk;
}

namespace {

// The session of an open camera that lent memory under id; null when the camera, the id
// or the memory is not what the library handed out. Called with the state locked.
Session* LentTo(uint32_t handle, char* memory, int32_t id)
{
    if (!Of(handle))
        return nullptr;
    Session& s = Sessions()[handle];
    auto it = s.memories.find(id);
    // Both must agree: a known id with another memory's pointer is refused, and so is a valid
    // pointer with the wrong id.
    return it != s.memories.end() && it->second.bytes.get() == memory ? &s : nullptr;
}

}  // namespace

CAMSIM_EXPORT int32_t is_SetImageMem(uint32_t handle, char* memory, int32_t id)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Session* s = LentTo(handle, memory, id);
    if (!s)
        return kError;
    // Pointer and id change together under the lock, so the next frame goes wholly into the new
    // memory. This works while the camera is capturing.
    s->active = memory;
    s->activeId = id;
    return kOk;
}

CAMSIM_EXPORT int32_t is_FreeImageMem(uint32_t handle, char* memory, int32_t id)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Session* s = LentTo(handle, memory, id);
    if (!s)
        return kError;
    // Freeing the active memory is allowed during capture. Clearing the choice makes WriteFrame
    // drop frames until is_SetImageMem picks another memory.
    if (s->activeId == id) {
        s->active = nullptr;
        s->activeId = 0;
    }
    s->memories.erase(id);
    return kOk;
}

// Only the set-size command is handled, and size must match the struct exactly. The offset is not
// touched, and memories already lent keep their size, so WriteFrame cuts frames to fit.
CAMSIM_EXPORT int32_t is_AOI(uint32_t handle, uint32_t command, void* param, uint32_t size)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* c = Of(handle);
    if (!c || command != UeyeConst::kAoiSetSize || !param || size != sizeof(UeyeSize))
        return kError;
    UeyeSize aoi{};
    std::memcpy(&aoi, param, sizeof aoi);
    if (aoi.width <= 0 || aoi.height <= 0)
        return kError;
    c->width = aoi.width;
    c->height = aoi.height;
    return kOk;
}

// A null value1 counts as 0, which is off. Parameters without a name of their own are kept by
// number: 7 goes under "auto7".
CAMSIM_EXPORT int32_t is_SetAutoParameter(uint32_t handle, int32_t param, double* value1, double*)
{
    const double on = value1 ? *value1 : 0;
    if (param == UeyeConst::kAutoGain)
        return Store(handle, "autogain", on);
    if (param == UeyeConst::kAutoShutter)
        return Store(handle, "autoshutter", on);
    return Store(handle, ("auto" + std::to_string(param)).c_str(), on);
}

CAMSIM_EXPORT int32_t is_SetHardwareGamma(uint32_t handle, int32_t mode)
{
    return Store(handle, "hardwaregamma", mode);
}

CAMSIM_EXPORT int32_t is_PixelClock(uint32_t handle, uint32_t command, void* param, uint32_t size)
{
    if (command != UeyeConst::kPixelClockSet || !param || size != sizeof(uint32_t))
        return kError;
    uint32_t clock = 0;
    // param has no type, so its bytes are copied out; this works whatever its alignment.
    std::memcpy(&clock, param, sizeof clock);
    return Store(handle, "pixelclock", clock);
}

// The value is kept in milliseconds as it came, while the simulated MindVision calls keep
// microseconds under the same key.
CAMSIM_EXPORT int32_t is_Exposure(uint32_t handle, uint32_t command, void* param, uint32_t size)
{
    if (command != UeyeConst::kExposureSet || !param || size != sizeof(double))
        return kError;
    double ms = 0;
    std::memcpy(&ms, param, sizeof ms);
    return Store(handle, "exposure", ms);
}

// The four gains are written under one lock, so code that takes the lock to read them cannot find
// a half-changed set. Store would lock for each value separately.
CAMSIM_EXPORT int32_t is_SetHardwareGain(uint32_t handle, int32_t master, int32_t red, int32_t green, int32_t blue)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* c = Of(handle);
    if (!c)
        return kError;
    c->features["gain"] = master;
    c->features["gain.red"] = red;
    c->features["gain.green"] = green;
    c->features["gain.blue"] = blue;
    return kOk;
}

CAMSIM_EXPORT int32_t is_Gamma(uint32_t handle, uint32_t command, void* param, uint32_t size)
{
    if (command != UeyeConst::kGammaSet || !param || size != sizeof(int32_t))
        return kError;
    int32_t gamma = 0;
    std::memcpy(&gamma, param, sizeof gamma);
    return Store(handle, "gamma", gamma);
}

CAMSIM_EXPORT int32_t is_CaptureVideo(uint32_t handle, int32_t)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* c = Of(handle);
    if (!c || !c->plugged)
        return kError;
    // deliver is set before grabbing starts, so the first frame already has somewhere to go. It
    // holds the handle rather than a pointer to the session, and WriteFrame looks the session up
    // for each frame.
    c->deliver = [handle](const cv::Mat& frame, uint64_t) { WriteFrame(handle, frame); };
    StartGrabbing(*c, lock);
    return kOk;
}

// Only the grabbing ends. The memories, the active choice and the last picture remain, so the
// program can still read it and is_CaptureVideo can start again without new memory.
CAMSIM_EXPORT int32_t is_StopLiveVideo(uint32_t handle, int32_t)
{
    std::unique_lock<std::mutex> lock(State().lock);
    Camera* c = Of(handle);
    if (!c)
        return kError;
    StopGrabbing(*c, lock);
    return kOk;
}

// Every call has the very type the program's table expects.
#define CAMSIM_SAME_TYPE(ret, name, params) \
    static_assert(std::is_same_v<decltype(&name), decltype(UeyeSdk::name)>, #name);
MOULD_UEYE_CALLS(CAMSIM_SAME_TYPE)
