/*
 * Runs the simulated cameras that the library front ends share: it reads the configuration, serves
 * stored images as frames and carries out text commands. All state sits in one Sim behind one
 * mutex; a caller locks it, calls EnsureLoaded and then works on the cameras. Frames leave by two
 * paths, either polled through NextFrame or pushed by a grabber thread per camera. A watcher
 * thread passes lines from the commands file to Command. Functions that take the lock by reference
 * may release it while they join a thread, so state read before such a call can be out of date
 * after it.
 */
#include "simcore.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace fs = std::filesystem;

namespace camsim {

Sim& State()
{
    // Never destroyed: its threads may still run when the process ends.
    static Sim* sim = new Sim;
    return *sim;
}

std::chrono::milliseconds Period()
{
    // Whole milliseconds: 30 frames a second give 33 ms. The lower bound of 1 avoids a division by
    // zero when the configuration says 0.
    return std::chrono::milliseconds(1000 / std::max(State().fps, 1));
}

std::chrono::steady_clock::time_point FirstFrameDue(const Camera& camera)
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(camera.firstFrameLateMs);
}

namespace {

std::string ConfigDir()
{
    // A variable that is set but empty counts as not set.
    const char* env = std::getenv("MOULD_CAMSIM_DIR");
    return env && *env ? std::string(env) : std::string("sandbox/camsim");
}

std::vector<cv::Mat> LoadImages(const fs::path& folder, cv::Size* native)
{
    std::vector<fs::path> files;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception; Load then puts in a plain grey image.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
        if (ext == ".bmp" || ext == ".png")
            files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting fixes the serving order and the numbers that "show"
    // uses.
    std::sort(files.begin(), files.end());
    std::vector<cv::Mat> images;
    for (const fs::path& file : files) {
        cv::Mat image = cv::imread(file.string(), cv::IMREAD_UNCHANGED);
        // An unreadable file takes no number, so the images after it move up by one for "show".
        if (image.empty())
            continue;
        // Dropping alpha matters because NextFrame only converts between one and three channels.
        if (image.channels() == 4)
            cv::cvtColor(image, image, cv::COLOR_BGRA2BGR);
        // The first readable image sets the native size and later ones are stretched to it,
        // whatever their proportions.
        if (images.empty())
            *native = image.size();
        else if (image.size() != *native)
            cv::resize(image, image, *native);
        images.push_back(image);
    }
    return images;
}

void Load(Sim& sim)
{
    // This destroys the Camera objects, so their grabber threads must have ended: destroying a
    // joinable std::thread terminates the program. "reset" calls StopAll first for that reason.
    sim.cameras.clear();
    sim.fps = 10;
    sim.shown = -1;
    sim.dir = ConfigDir();
    sim.commandOffset = 0;
    std::ifstream conf(fs::path(sim.dir) / "cameras.conf");
    std::string line;
    while (std::getline(conf, line)) {
        // Without a '#', find returns npos and substr keeps the whole line.
        std::istringstream words(line.substr(0, line.find('#')));
        std::string key;
        words >> key;
        if (key == "fps") {
            words >> sim.fps;
        } else if (key == "camera") {
            auto camera = std::make_unique<Camera>();
            std::string folder, mode;
            words >> camera->family >> camera->serial >> folder >> mode;
            // Any other word, or none, means colour.
            camera->colour = mode != "mono";
            camera->model = std::string("SIM-") + camera->serial + (camera->colour ? "-C" : "-M");
            camera->images = LoadImages(fs::path(sim.dir) / folder, &camera->native);
            if (camera->images.empty()) {
                camera->native = cv::Size(640, 480);
                camera->images.push_back(cv::Mat(camera->native, CV_8UC1, cv::Scalar(128)));
            }
            camera->width = camera->native.width;
            camera->height = camera->native.height;
            sim.cameras.push_back(std::move(camera));
        }
    }
    std::error_code ec;
    // Starting at the file's present end keeps old commands from running again. If there is no
    // file yet, the offset is 0 and a file made later is read from its first line.
    sim.commandOffset = fs::file_size(fs::path(sim.dir) / "commands", ec);
    if (ec)
        sim.commandOffset = 0;
    sim.loaded = true;
}

// Lines appended to <dir>/commands are run as they come (the demo's control).
void Watch()
{
    Sim& sim = State();
    std::unique_lock<std::mutex> lock(sim.lock);
    while (sim.watching) {
        // The wait releases the lock. StopGrabbing also notifies this condition, which merely
        // makes the next look at the file come sooner.
        sim.wake.wait_for(lock, std::chrono::milliseconds(100));
        if (!sim.watching)
            break;
        std::ifstream file(fs::path(sim.dir) / "commands");
        if (!file)
            continue;
        file.seekg(static_cast<std::streamoff>(sim.commandOffset));
        std::string line;
        std::vector<std::string> lines;
        while (std::getline(file, line)) {
            // The offset is not moved for such a line, so the next round reads it again from its
            // start.
            if (file.eof())
                break;  // a line still being written
            // The 1 is the newline that getline removed: "stop" moves the offset by 5.
            sim.commandOffset += line.size() + 1;
            lines.push_back(line);
        }
        // Command takes the same non-recursive mutex, so calling it with the lock held would
        // deadlock.
        lock.unlock();
        for (const std::string& l : lines)
            Command(l);
        lock.lock();
    }
}

void StopAll(std::unique_lock<std::mutex>& lock)
{
    Sim& sim = State();
    for (auto& camera : sim.cameras)
        StopGrabbing(*camera, lock);
    if (sim.watching) {
        sim.watching = false;
        sim.wake.notify_all();
        std::thread watcher = std::move(sim.watcher);
        // The watcher needs the lock to wake and see the cleared flag, so joining it while holding
        // the lock would never end.
        lock.unlock();
        if (watcher.joinable() && watcher.get_id() != std::this_thread::get_id())
            watcher.join();
        else if (watcher.joinable())
            watcher.detach();
        lock.lock();
    }
}

Camera* Numbered(const std::string& word)
{
    Sim& sim = State();
    // Numbers count from 1 over the cameras of all families, plugged or not. atoi gives 0 for a
    // word such as "all", which the range check turns into null.
    const int n = std::atoi(word.c_str());
    if (n < 1 || n > static_cast<int>(sim.cameras.size()))
        return nullptr;
    return sim.cameras[n - 1].get();
}

}  // namespace

void EnsureLoaded(std::unique_lock<std::mutex>& lock)
{
    Sim& sim = State();
    if (sim.loaded)
        return;
    Load(sim);
    sim.watching = true;
    // The new thread blocks on the lock until the caller releases it, so it first sees the state
    // fully loaded.
    sim.watcher = std::thread(Watch);
}

std::vector<Camera*> Listed(int family)
{
    Sim& sim = State();
    std::vector<Camera*> out;
    // The limit applies to the whole configuration before the family is picked. With families 4,
    // 7, 4 and "count 2", family 4 lists only its first camera.
    const int shown = sim.shown < 0 ? static_cast<int>(sim.cameras.size()) : sim.shown;
    for (int i = 0; i < shown && i < static_cast<int>(sim.cameras.size()); ++i) {
        Camera* c = sim.cameras[i].get();
        if (c->family == family && c->plugged)
            out.push_back(c);
    }
    return out;
}

cv::Mat NextFrame(Camera& camera, bool colour)
{
    // The caller holds the lock. In the loop, frame number 7 of a camera with 3 images serves
    // index 1.
    const size_t served = camera.shownImage >= 0 ? static_cast<size_t>(camera.shownImage)
                                                 : static_cast<size_t>(camera.frameNumber % camera.images.size());
    const cv::Mat& image = camera.images[std::min(served, camera.images.size() - 1)];
    // The number also rises while "show" holds one image, so frames stay distinguishable.
    ++camera.frameNumber;
    // The window is cut to the image. If nothing of it lies inside, the whole image is used and
    // scaled to the requested size.
    const cv::Rect window = cv::Rect(camera.offsetX, camera.offsetY, camera.width, camera.height) &
                            cv::Rect(0, 0, image.cols, image.rows);
    cv::Mat frame = window.area() > 0 ? image(window) : image;
    cv::Size out(camera.width, camera.height);
    if (camera.half)
        out = cv::Size(image.cols / 2, image.rows / 2);
    cv::Mat sized;
    if (frame.size() != out)
        cv::resize(frame, sized, out, 0, 0, cv::INTER_AREA);
    else
        sized = frame.clone();
    if (colour && sized.channels() == 1)
        cv::cvtColor(sized, sized, cv::COLOR_GRAY2BGR);
    else if (!colour && sized.channels() == 3)
        cv::cvtColor(sized, sized, cv::COLOR_BGR2GRAY);
    return sized;
}

void StartGrabbing(Camera& camera, std::unique_lock<std::mutex>&)
{
    // A second start must not assign over a running std::thread, which would terminate the
    // program.
    if (camera.grabbing)
        return;
    camera.grabbing = true;
    camera.nextDue = FirstFrameDue(camera);
    Camera* c = &camera;
    camera.grabber = std::thread([c] {
        Sim& sim = State();
        std::unique_lock<std::mutex> lock(sim.lock);
        while (c->grabbing) {
            // The predicate is true only when grabbing ends, so a notification meant for another
            // thread does not bring a frame early.
            if (sim.wake.wait_until(lock, c->nextDue, [c] { return !c->grabbing; }))
                break;
            // Adding to the due time, not to the present time, keeps the rate from drifting by the
            // callback's run time. It also advances while the camera is stalled or unplugged, so
            // no backlog of frames follows.
            c->nextDue += Period();
            if (!c->plugged || c->stalled || !c->deliver)
                continue;
            // Read before NextFrame raises it, so the first frame after opening has number 0.
            const uint64_t number = c->frameNumber;
            const cv::Mat frame = NextFrame(*c, c->colourOut);
            // A copy, because the member may be replaced or cleared once the lock is released.
            auto deliver = c->deliver;
            // The callback may call back into the library, which takes this lock.
            lock.unlock();
            deliver(frame, number);
            lock.lock();
        }
    });
}

void StopGrabbing(Camera& camera, std::unique_lock<std::mutex>& lock)
{
    if (!camera.grabbing && !camera.grabber.joinable())
        return;
    // A polled camera has this flag set without any grabber thread; then clearing the flag is all
    // that takes effect.
    camera.grabbing = false;
    State().wake.notify_all();
    // Moved out under the lock, so two callers stopping the same camera cannot both join the
    // thread.
    std::thread grabber = std::move(camera.grabber);
    // The grabber must get the lock to see the cleared flag; joining with the lock held would
    // deadlock.
    lock.unlock();
    if (grabber.joinable() && grabber.get_id() == std::this_thread::get_id())
        grabber.detach();  // stopped from its own callback: it ends after this frame
    else if (grabber.joinable())
        grabber.join();
    lock.lock();
}

int Command(const std::string& line)
{
    Sim& sim = State();
    std::unique_lock<std::mutex> lock(sim.lock);
    std::istringstream words(line);
    std::string verb, arg;
    words >> verb >> arg;
    if (verb == "reset") {
        StopAll(lock);
        sim.loaded = false;
        EnsureLoaded(lock);
        return 0;
    }
    if (verb == "stop") {
        StopAll(lock);
        sim.cameras.clear();
        sim.loaded = false;
        return 0;
    }
    EnsureLoaded(lock);
    if (verb == "fps") {
        // A word that is not a number becomes 0 and so 1; Period could not express more than 1000.
        sim.fps = std::clamp(std::atoi(arg.c_str()), 1, 1000);
        return 0;
    }
    if (verb == "count") {
        // "count 0" empties the device list, but commands still reach the cameras by number.
        sim.shown = arg == "all" ? -1 : std::max(std::atoi(arg.c_str()), 0);
        return 0;
    }
    if (verb == "show") {
        std::string which;
        words >> which;
        const int k = std::atoi(which.c_str());
        if (which.empty() || k < 0)
            return -1;
        std::vector<Camera*> chosen;
        if (arg == "all") {
            for (auto& c : sim.cameras)
                chosen.push_back(c.get());
        } else if (Camera* c = Numbered(arg)) {
            chosen.push_back(c);
        }
        // All chosen cameras are checked before one is changed: "show all 3" fails without effect
        // if a camera has only 2 images.
        for (Camera* c : chosen) {
            if (k > static_cast<int>(c->images.size()))
                return -1;
        }
        // K 1 becomes index 0, and K 0 becomes -1, which means the loop.
        for (Camera* c : chosen)
            c->shownImage = k - 1;
        return chosen.empty() ? -1 : 0;
    }
    Camera* camera = Numbered(arg);
    if (!camera)
        return -1;
    if (verb == "unplug") {
        // A repeated unplug succeeds without reporting the loss a second time.
        if (!camera->plugged)
            return 0;
        camera->plugged = false;
        // Copied under the lock and called after its release, since the callback may enter the
        // library again.
        auto lost = camera->lost;
        lock.unlock();
        if (lost)
            lost();
        return 0;
    }
    if (verb == "replug") {
        // A grabber that was not stopped meanwhile is still ticking, so its frames come back
        // without a new start.
        camera->plugged = true;
        return 0;
    }
    if (verb == "late") {
        std::string ms;
        words >> ms;
        if (ms.empty())
            return -1;
        camera->firstFrameLateMs = std::clamp(std::atoi(ms.c_str()), 0, 600000);
        return 0;
    }
    if (verb == "stall" || verb == "resume") {
        camera->stalled = verb == "stall";
        return 0;
    }
    return -1;
}

}  // namespace camsim

CAMSIM_EXPORT int camsim_command(const char* line)
{
    return line ? camsim::Command(line) : -1;
}

CAMSIM_EXPORT int camsim_feature(int camera, const char* name, double* value)
{
    camsim::Sim& sim = camsim::State();
    // This does not load the configuration: before the first use of a library the list is empty
    // and the answer is -1.
    std::unique_lock<std::mutex> lock(sim.lock);
    if (!name || !value || camera < 1 || camera > static_cast<int>(sim.cameras.size()))
        return -1;
    const auto& features = sim.cameras[static_cast<size_t>(camera - 1)]->features;
    // find, unlike operator[], adds no entry, so asking for an unknown feature leaves the map
    // unchanged.
    const auto it = features.find(name);
    if (it == features.end())
        return -1;
    *value = it->second;
    return 0;
}
