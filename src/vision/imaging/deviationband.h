#pragma once

#include <opencv2/core/mat.hpp>
#include <vector>

// The grey-level band that the good templates allow at each pixel of a region, and
// how far a new image leaves it. Shared by the defect matcher (GrayMatch) and the marks
// of the similarity matcher (SURF).
//
// Why it looks like this:
// - Good cycles differ by slow lighting drift. Before comparing, the new image is
//   brought to the templates' lighting by one gain and offset for the whole region,
//   fitted on the 10th, 50th and 90th percentiles of the examined pixels: percentiles,
//   not means, so that a foreign object or a missing feature (a few percent of the
//   region at most) cannot drag the fit along and hide itself. The fit is bounded
//   (gain within 1/g..g, offset within 64 (g - 1) grey levels), so a region gone wholly
//   dark or bright is still flagged.
// - Light is not even across a large region (an open bay door, an aged lamp on one
//   side). A region of several cells of kLightCell pixels takes the light as a factor
//   per cell, from the cell's median against the templates' (held within 15 % of the
//   whole region's and within the gain bound), interpolated between the cells' centres:
//   a smooth field that follows a gradient but not a chip, which is far smaller than a
//   cell and does not move a median.
// - Good cycles differ by one or two pixels of jitter (vibration, residual error of the
//   position correction). At an edge one pixel of jitter changes a grey value by the
//   whole edge contrast, so a per-pixel comparison would flag every edge. The band at a
//   pixel is therefore the range of the templates over its neighbourhood (the slack:
//   3 x 3 unless the caller measured how well its templates lie on each other), and a
//   pixel is accepted when its value lies in the band of itself or of any of its eight
//   neighbours: any displacement up to slack + 1 pixels each way is explained, but the
//   value must still be one that occurs in the templates near that place. That is much
//   tighter than a plain 5 x 5 min/max envelope on textured steel, where the envelope
//   spans nearly all grey levels and a dark chip would pass.
// - Pixels of the two outermost rows and columns of the box see content from outside it
//   when the scene jitters; the templates do not show what is there, so those pixels are
//   accepted at any value. A foreign object must reach 3 pixels into the box to count.
// - Sensor noise and what the templates did not capture is the caller's tolerance: the
//   deviation returned is in grey levels beyond the band.
class DeviationBand {
public:
    // Starts an empty band for a w x h region.
    void Reset(int w, int h);
    // Folds one template in (8-bit grey, w x h).
    bool Add(const cv::Mat& img);
    // Builds the band from the templates folded in; mask: 255 where pixels are examined.
    // widen: the learned per-pixel spread is widened by this factor on each side.
    // slack: radius in pixels (0..2) of the neighbourhood the band is taken over, from
    // how far the templates may lie off each other.
    bool Build(const cv::Mat& mask, double widen, int slack = 1);
    static constexpr int kLightCell = 64;

    bool IsBuilt() const { return !low_.empty(); }
    // Grey levels between the band's low and high end at each pixel (w x h, 8-bit).
    cv::Mat Width() const;
    int Count() const { return count_; }
    // Mean of the templates (8-bit).
    cv::Mat Mean() const;
    // Their lowest and highest value at each pixel (8-bit), and their sum (32-bit).
    const cv::Mat& Lowest() const { return min_; }
    const cv::Mat& Highest() const { return max_; }
    const cv::Mat& Sum() const { return sum_; }

    // dev (w x h, 8-bit) = grey levels by which img lies outside the band after the
    // lighting fit, 0 inside it and at unexamined pixels. compensate: percent of the
    // fitted lighting change that is taken out (100 all); max_gain: largest gain followed.
    bool Deviation(const cv::Mat& img, const cv::Mat& mask, double compensate, double max_gain, cv::Mat& dev) const;

    // img brought to the templates' lighting (8-bit); mask: 255 where pixels are examined.
    // compensate, max_gain: as for Deviation.
    cv::Mat Relit(const cv::Mat& img, const cv::Mat& mask, double compensate, double max_gain) const;

private:
    struct Fit {
        double gain = 1, offset = 0;
    };
    // The templates' percentiles of one part of the region.
    struct Reference {
        cv::Rect cell;
        double p10 = 0, p50 = 0, p90 = 0;
        bool usable = false;
    };
    Fit FitLight(const cv::Mat& img, const cv::Mat& mask, const Reference& ref, double max_gain) const;

    int w_ = 0, h_ = 0, count_ = 0;
    cv::Mat min_, max_, sum_;    // running minimum, maximum and sum of the templates
    cv::Mat low_, high_;         // band, padded by one pixel that accepts everything
    Reference whole_;
    std::vector<Reference> cells_;  // row by row; empty for a region of one cell
    int cells_x_ = 1, cells_y_ = 1;
};

// The examined pixels of a w x h region: mask != 0, or the whole region when mask is
// empty. False when the size is not positive or the mask does not match it.
bool RegionExamineMask(int w, int h, const cv::Mat& mask, cv::Mat& out);

