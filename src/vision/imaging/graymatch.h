#pragma once

#include "vision/imaging/deviationband.h"

#include <opencv2/core/mat.hpp>

// Defect model of one region: learns from the good templates which grey values each
// examined pixel may show, and marks the pixels of a new image that leave that range by
// more than the sensitivity allows (see DeviationBand for how drift and jitter of good
// cycles are told apart from a part, a chip or a pin left in the mould).
class GrayMatch {
public:
    GrayMatch() = default;

    // A w x h region; mask (w x h, 8-bit): non-zero where pixels are examined (empty: all).
    // method: 0, the only comparison there is.
    bool Create(int w, int h, const cv::Mat& mask, int method);
    // Folds a good template in (8-bit grey, w x h); the pixels are copied.
    bool AddTemp(const cv::Mat& img);
    // sensitivity: grey levels beyond the learned range that mark a pixel (0..255, less
    // marks more). multiplier ("Amplify", 0..4): deviations count (1 + multiplier) times.
    // sensitivity_percent: scales the sensitivity (100: as given). max_gain_percent: the
    // strongest lighting change followed, as a gain in percent (150: x1.5 or /1.5).
    // Valid afterwards when at least one template was added.
    bool Train(int sensitivity, int multiplier, int sensitivity_percent, int max_gain_percent);
    // out (w x h, 8-bit) = 255 at the examined pixels that deviate, 0 elsewhere. Returns
    // the number of marked pixels, -1 (out untouched) when the model is not valid or img
    // is not an 8-bit w x h image.
    int Match(const cv::Mat& img, cv::Mat& out) const;

    bool IsValid() const { return valid_; }
    void Clear();

    // Radius (pixels, 0..2) of the neighbourhood the band is taken over: how far the
    // templates and the judged frames may lie off each other, as measured when the
    // templates were registered. Set before Train; 1 unless set.
    void SetSlack(int pixels) { slack_ = pixels; }
    // Width of the learned band at each pixel (after Train).
    cv::Mat BandWidth() const { return band_.Width(); }

private:
    DeviationBand band_;
    cv::Mat mask_;
    int w_ = 0, h_ = 0;
    int limit_ = 0;          // deviations above this mark a pixel
    double max_gain_ = 1.5;
    int slack_ = 1;
    bool valid_ = false;
};
