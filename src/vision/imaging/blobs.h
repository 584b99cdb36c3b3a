#pragma once

#include <opencv2/core/mat.hpp>
#include <vector>

// One connected group of foreground pixels.
class CBlob {
public:
    CBlob() = default;
    CBlob(int area, const cv::Rect& box) : area_(area), box_(box) {}

    // Number of pixels.
    int Area() const { return area_; }
    // Smallest rectangle holding every pixel (x, y, width, height in pixels).
    cv::Rect GetBoundingBox() const { return box_; }

private:
    int area_ = 0;
    cv::Rect box_;
};

// The blobs of an 8-bit single-channel image: foreground is every pixel that differs
// from background (and, with a mask, whose mask pixel is non-zero). Pixels touching by
// an edge or a corner belong together (8-connectivity, so a diagonal chain of defect
// pixels counts once). Blobs are reported in raster order of their first pixel (top
// row first, then leftmost), which stays the same from run to run.
//
// The image is a cv::Mat (any 8-bit single-channel view; it is only read).
class CBlobResult {
public:
    CBlobResult() = default;
    explicit CBlobResult(const cv::Mat& img, const cv::Mat* mask = nullptr, int background = 0);

    int GetNumBlobs() const { return int(blobs_.size()); }
    // Blob i; an empty blob (area 0) when i is out of range.
    CBlob GetBlob(int i) const;

private:
    std::vector<CBlob> blobs_;
};
