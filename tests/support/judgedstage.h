#pragma once

#include <opencv2/core.hpp>

#include "support/enginerig.h"

// A trained stage of camera slot 0 with 20 regions on a 5 x 4 grid that mix every judged
// function (5 Defect, 3 Similarity, 2 of each other), and a frame of a later cycle:
// moved by (3, -2), brighter by 2 %, with sensor noise and a few chips. For the
// benchmarks of judging and of the cycle's reaction.
//
// width: 1280 (x 1024) or 2448 (x 2048); edge: the search margin of the locating models
// (location_adge); turn: the turns searched (rotate_angle, 0 for shifts only).
struct JudgedStage {
    EngineRig rig;

    // okVerdicts: the two distance regions become Defect regions, so that the clean
    // frame is judged OK (the distance regions of this scene find no edge pair).
    JudgedStage(int width, int edge, int turn, bool okVerdicts = false);

    // The later cycle's frame with its chips, or the same frame without them.
    cv::Mat ChippedFrame() const { return chipped; }
    cv::Mat CleanFrame() const { return clean; }
    // The clean frame with a foreign object in the middle of the first (Defect) region.
    cv::Mat DefectFrame() const { return defect; }

private:
    cv::Mat chipped;
    cv::Mat clean;
    cv::Mat defect;
};
