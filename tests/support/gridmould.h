#pragma once

#include <vector>

#include <opencv2/core.hpp>

// One region of the grid mould: its box in image pixels, its function and parameters.
struct GridRegion {
    cv::Rect box;
    int function;
    int p0, p1, p2;
};

// A synthetic mould watched by 20 regions on a 5 x 4 grid that mix every judged function
// (5 Defect, 3 Similarity, 2 of each other): five templates of good cycles, and a frame
// of a later cycle, moved by (3, -2), brighter by 2 %, with sensor noise; the same with a
// foreign object in the middle of the first (Defect) region, or with a few chips.
//
// okVerdicts: the two distance regions become Defect regions, so that the clean frame is
// judged OK (the distance regions of this scene find no edge pair). turn: the later
// frame is also turned by 2 degrees.
struct GridMould {
    GridMould(cv::Size size, bool okVerdicts, bool turn = false);

    std::vector<GridRegion> regions;
    std::vector<cv::Mat> templates;
    cv::Mat clean;
    cv::Mat defect;
    cv::Mat chipped;
};
