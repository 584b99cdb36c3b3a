#pragma once

#include <opencv2/core/mat.hpp>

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
// - Good cycles differ by one or two pixels of jitter (vibration, residual error of the
//   position correction). At an edge one pixel of jitter changes a grey value by the
//   whole edge contrast, so a per-pixel comparison would flag every edge. The band at a
//   pixel is therefore the range of the templates over its 3 x 3 neighbourhood, and a
//   pixel is accepted when its value lies in the band of itself or of any of its eight
//   neighbours: any displacement up to 2 pixels each way is explained, but the value
//   must still be one that occurs in the templates near that place. That is much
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
    bool Build(const cv::Mat& mask, double widen);

    bool IsBuilt() const { return !low_.empty(); }
    int Count() const { return count_; }
    // Mean of the templates (8-bit).
    cv::Mat Mean() const;

    // dev (w x h, 8-bit) = grey levels by which img lies outside the band after the
    // lighting fit, 0 inside it and at unexamined pixels. compensate: percent of the
    // fitted lighting change that is taken out (100 all); max_gain: largest gain followed.
    bool Deviation(const cv::Mat& img, const cv::Mat& mask, double compensate, double max_gain, cv::Mat& dev) const;

private:
    int w_ = 0, h_ = 0, count_ = 0;
    cv::Mat min_, max_, sum_;    // running minimum, maximum and sum of the templates
    cv::Mat low_, high_;         // band, padded by one pixel that accepts everything
    double ref_p10_ = 0, ref_p50_ = 0, ref_p90_ = 0;
};

// The examined pixels of a w x h region: mask != 0, or the whole region when mask is
// empty. False when the size is not positive or the mask does not match it.
bool RegionExamineMask(int w, int h, const cv::Mat& mask, cv::Mat& out);

