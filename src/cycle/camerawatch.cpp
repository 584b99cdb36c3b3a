/*
 * Drives the cameras from two periodic calls that share the window's frame counters. Pass moves
 * new frames and counts them, and SecondTick turns the counts into a rate and spots cameras that
 * have gone quiet. While gisLost is set, Pass takes no frames and only retries the restart.
 */
#include "cycle/camerawatch.h"

#include <algorithm>

#include <opencv2/core.hpp>

#include "camera/cameraglobals.h"
#include "camera/cameraloss.h"
#include "camera/cammerwidget.h"
#include "camera/framehandoff.h"
#include "core/controlport.h"
#include "core/wizardpara.h"
#include "cycle/cycleglobals.h"
#include "cycle/darorodava.h"
#include "vision/cameraslotdata.h"
#include "vision/imageglobals.h"

namespace {
constexpr int kPassMs = 3;
constexpr int kLostPassMs = 3000;
}  // namespace

int CameraWatch::Pass(DaRoRodava& window)
{
    // The per-camera arrays hold eight entries, so a count outside 0..8 must not reach the loops.
    const int counted = std::clamp(numCamera, 0, 8);
    if (window.camera_disconnected && gpWPara && gpWPara->enable_camera_check) {
        for (int i = 0; i < counted; ++i)
            CameraCheck(i);
    }
    // At 3 ms a pass this comes at least 150 ms after the start. The test for equality makes it
    // happen once, until a loss sets the counter back to 0.
    if (++passes == 50) {
        for (int i = 0; i < counted; ++i) {
            if (window.camera_widget[i])
                window.camera_widget[i]->SetWB();
        }
    }
    if (gisLost) {
        if (gpControlIO) {
            gpControlIO->IOSetOut(0, 1);
            gpControlIO->IOFlashOut();
        }
        CameraRestart();
        passes = 0;
        return kLostPassMs;
    }
    for (int i = 0; i < counted; ++i) {
        CammerWidget* w = window.camera_widget[i];
        if (!w || !w->slot_data)
            continue;
        std::vector<unsigned char>& target = w->slot_data->new_frame;
        if (!TakeFrame(i, w->capture_buffer.data(), target.data(), std::min(target.size(), w->capture_buffer.size())))
            continue;
        ++window.frame_count[i];
        // Averages only the first gImageLen bytes, not the whole frame, which keeps the pass
        // short.
        const cv::Mat first(1, std::min<int>(gImageLen, static_cast<int>(target.size())), CV_8UC1, target.data());
        w->mean_gray = static_cast<int>(cv::mean(first)[0]);
    }
    return kPassMs;
}

void CameraWatch::SecondTick(DaRoRodava& window)
{
    const int counted = std::clamp(numCamera, 0, 8);
    for (int i = 0; i < counted; ++i) {
        window.camera_fps[i] = window.frame_count[i] - last_count[i];
        const bool external = gpWPara && gpWPara->enable_ext_trigger;
        if (!external && !gisLost) {
            if (window.frame_count[i] == last_count[i]) {
                // The sixth second in a row without a frame triggers the check; the count then
                // restarts, so a silent camera is checked again six seconds later.
                if (++window.frame_stall[i] > 5) {
                    CameraCheck(i);
                    window.frame_stall[i] = 0;
                }
            } else {
                window.frame_stall[i] = 0;
            }
        }
        last_count[i] = window.frame_count[i];
    }
}
