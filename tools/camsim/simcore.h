#pragma once

// The simulated cameras behind the four simulated vendor libraries.
//
// Configuration: <dir>/cameras.conf, dir = $MOULD_CAMSIM_DIR or ./sandbox/camsim,
// read when a library is first used and again on "reset":
//   fps 10                                     frames per second of every camera
//   camera <family> <serial> <folder> [mono]   family 4 (GX), 5 (IDS uEye), 6 (MindVision),
//                                              7 (Hikvision);
//                                              the folder (relative to dir) holds the
//                                              camera's stored images (BMP/PNG, grey or
//                                              colour), served in name order in a loop
// Commands (camsim_command, or lines appended to <dir>/commands while it runs):
//   unplug N | replug N | stall N | resume N   camera N (from 1): gone from the device list
//                                              with the link-loss callback / back; no frames
//                                              for a while / frames again
//   count N | count all                        the device list shows the first N cameras
//   show N K | show all K                      camera N (or every camera) serves only its
//                                              K-th stored image (from 1); K 0: all in a loop
//   late N MS                                  camera N's first frame after each start of
//                                              its acquisition comes MS ms late (0 on time)
//   fps F                                      another frame rate
//   reset                                      stops everything, reads the configuration again
//   stop                                       stops everything; the next call reads it again
// What the program wrote to a camera: camsim_feature (camera N from 1, the name the
// family's library keeps the value under).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

#define CAMSIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace camsim {

struct Camera {
    int family = 0;
    std::string serial;
    std::string model;
    bool colour = true;
    std::vector<cv::Mat> images;  // BGR or grey, all of the native size
    cv::Size native;

    bool plugged = true;
    bool stalled = false;
    int firstFrameLateMs = 0;  // added to the first frame's time after each start
    int shownImage = -1;  // the one stored image served, -1 every one in turn
    bool open = false;

    // Read-out: a window of the native image, optionally halved.
    int offsetX = 0, offsetY = 0;
    int width = 0, height = 0;
    bool half = false;
    bool colourOut = false;  // deliver colour (Hikvision Bayer, MindVision RGB8)

    std::map<std::string, double> features;

    // Callback delivery (MindVision, Hikvision).
    std::function<void(const cv::Mat& frame, uint64_t number)> deliver;
    std::function<void()> lost;
    std::thread grabber;
    bool grabbing = false;
    uint64_t frameNumber = 0;
    std::chrono::steady_clock::time_point nextDue{};
};

struct Sim {
    std::mutex lock;
    std::condition_variable wake;
    std::vector<std::unique_ptr<Camera>> cameras;
    int fps = 10;
    int shown = -1;  // device-list length override, -1 all
    std::string dir;
    bool loaded = false;
    std::thread watcher;
    bool watching = false;
    size_t commandOffset = 0;
};

Sim& State();
// Reads the configuration once (under the lock).
void EnsureLoaded(std::unique_lock<std::mutex>& lock);
// Cameras of a family that the device list shows now, in configuration order.
std::vector<Camera*> Listed(int family);
// The camera's next frame as read out now: grey, or BGR when colour is wanted.
cv::Mat NextFrame(Camera& camera, bool colour);
std::chrono::milliseconds Period();
// When the first frame of an acquisition started now is due.
std::chrono::steady_clock::time_point FirstFrameDue(const Camera& camera);

// Starts a thread that calls camera.deliver at the frame rate until StopGrabbing.
void StartGrabbing(Camera& camera, std::unique_lock<std::mutex>& lock);
// Stops and joins it: no callback runs once this returns.
void StopGrabbing(Camera& camera, std::unique_lock<std::mutex>& lock);

int Command(const std::string& line);

}  // namespace camsim

CAMSIM_EXPORT int camsim_command(const char* line);
// The last value written to a feature of camera N (from 1); 0 when there is one, -1 when
// the camera or the feature is not there.
CAMSIM_EXPORT int camsim_feature(int camera, const char* name, double* value);
