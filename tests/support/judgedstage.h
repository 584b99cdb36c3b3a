#pragma once

#include <opencv2/core.hpp>

#include "support/enginerig.h"
#include "support/gridmould.h"

// The grid mould as a trained stage of camera slot 0 with the chipped frame as the
// newest frame. For the benchmarks of judging and of the cycle's reaction.
//
// width: 1280 (x 1024) or 2448 (x 2048); edge: the search margin of the locating models
// (location_adge); turn: the turns searched (rotate_angle, 0 for shifts only).
struct JudgedStage {
    EngineRig rig;

    JudgedStage(int width, int edge, int turn, bool okVerdicts = false);

    // The later cycle's frame with its chips, or the same frame without them.
    cv::Mat ChippedFrame() const { return mould.chipped; }
    cv::Mat CleanFrame() const { return mould.clean; }
    // The clean frame with a foreign object in the middle of the first (Defect) region.
    cv::Mat DefectFrame() const { return mould.defect; }

private:
    GridMould mould;
};
