#pragma once

#include <memory>
#include <vector>

#include <opencv2/core.hpp>

// Edge-point measurement along a rotated rectangle: the Dist-Measure regions cut the
// rectangle out as an upright strip, average its rows into a grey profile along the
// measuring direction and report the gradient peaks as points on the centre line.

// A measuring rectangle in image pixels. The measuring direction is (cos angle, sin angle);
// `width` runs along it, `height` across it (the rows that are averaged).
struct RotateRectROI {
    double cx = 0.0;
    double cy = 0.0;
    float angle = 0.0f;  // degrees
    float width = 0.0f;
    float height = 0.0f;
};

// Parameters and results of one edge search.
struct _EdgePointDetParam {
    int from_end = 0;       // 0 scan from the start of the profile, else from its end
    int polarity = 0;       // 0 any edge, 1 grey falls in scan direction, other values grey rises
    int thresh_factor = 1;  // peak threshold = thresh_factor * max_grad / 100.5
    int smooth_len = 5;     // moving average over the gradient; 1 or less: none
    int min_grad = 0;       // gradient values below it count as 0
    double max_grad = 0.0;                 // out: largest smoothed gradient (0 when none is positive)
    std::vector<cv::Point2d> edge_points;  // out: edge points in image coordinates
    cv::Mat strip;                         // out: the rectangle warped upright, 8-bit grey
    std::vector<double> profile;           // out: smoothed gradient, one value per strip column
    RotateRectROI* rect = nullptr;         // in: the measuring rectangle, owned by the caller
    bool found = false;                    // out: at least one edge point
};

// The measuring rectangle of a region box: centre of the box (integer halving), along x
// for direction 0, along y for any other direction.
std::unique_ptr<RotateRectROI> Rect2RotateRect(cv::Rect box, int direction);

// The four corners, in the order (-w/2,-h/2), (+w/2,-h/2), (+w/2,+h/2), (-w/2,+h/2)
// of the rectangle's own axes.
void getCornerPoints(const RotateRectROI* rect, std::vector<cv::Point2f>& corners);

float DistP2P(cv::Point2d a, cv::Point2d b);

// The edge search on an 8-bit image (a multi-channel strip is reduced to grey).
// False for a degenerate rectangle (side below 1) or when no peak rises above the
// threshold; edge_points is then left as it was.
bool clcEdgePoint(const cv::Mat& image, _EdgePointDetParam& param);

// From the column means of a strip: the gradient in scan direction by polarity, values
// below min_grad zeroed, the moving average; fills param.profile and param.max_grad and
// returns the peak threshold.
float EdgeGradientProfile(const std::vector<float>& means, _EdgePointDetParam& param);

// Peak positions of a gradient profile, scanned from its start (from_end 0) or its end:
// the first peak, the latest peak and, when the profile is still above the threshold at
// its last scanned sample, that sample. A plateau of equal values peaks at its centre.
std::vector<float> ScanEdgePeaks(const std::vector<double>& profile, float threshold, int from_end);

// What a Dist-Measure region measures in its box: the edge search with the fixed
// parameters (scan from the start, any polarity, threshold factor 1, smoothing 5) and the
// region's direction and minimum gradient. count is 0, 1 or 2; with one point the value
// is its x, with two or more the distance of the first and the last, both truncated.
struct EdgeMeasurement {
    int count = 0;
    cv::Point2d first;
    cv::Point2d last;
    float distance = 0.0f;
    int value = 0;
};

EdgeMeasurement MeasureRegionEdges(const cv::Mat& image, cv::Rect box, int direction, int min_grad);
