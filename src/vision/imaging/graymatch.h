#pragma once

#include "vision/imaging/deviationband.h"

#include <opencv2/core/mat.hpp>

// Defect model of one region: learns from the good templates which grey values each
// examined pixel may show, and marks the pixels of a new image that leave that range by
// more than the sensitivity allows.
//
// Why it looks like this (the templates are registered onto template 0 by the caller):
// - Templates are captured over many cycles, under lighting that drifts (aged lamps, an
//   open bay door). Each template is first brought to template 0's lighting (the same
//   smooth gain field a judged frame gets, see DeviationBand), so the range learned at a
//   pixel is what the mould does there, not how bright the hall was.
// - The range at a pixel starts from the mean of the templates there, spread over the
//   places a residual misregistration reaches (slack 0: half a pixel, the means between
//   a pixel and its neighbours; slack n: n + 1 pixels each way, as a corrected frame may
//   lie a pixel off besides). Its ends are widened by what the templates themselves
//   showed beyond it, below and above apart, over a 5 x 5 neighbourhood: noise, and a
//   glint that shows in some captures and moves by a pixel or two. Where the templates
//   glinted (far above the range), anything brighter is accepted within 3 px; 8 px away
//   it is a deviation.
// - A pixel deviates when it lies outside its range by more than the limit (plus what
//   the frame's own sensor noise reaches on one pixel: none on a clean image), or when it
//   lies off the templates' mean at all and the image smoothed over 3 x 3 lies outside
//   the range learned from the templates smoothed alike by more than the limit there. A
//   chip of two pixels is about as fine as the sensor noise: smoothed, it keeps more of
//   its contrast than the noise does, so it stands out of noise that hides it pixel by
//   pixel; the marks still keep the spot's own extent, not the smoothing's.
// - Pixels of the two outermost rows and columns of the box see content from outside it
//   when the scene jitters; the templates do not show what is there, so those pixels are
//   accepted at any value. A foreign object must reach 3 pixels into the box to count.
class GrayMatch {
public:
    GrayMatch() = default;

    // A w x h region; mask (w x h, 8-bit): non-zero where pixels are examined (empty: all).
    // method: 0, the only comparison there is.
    bool Create(int w, int h, const cv::Mat& mask, int method);
    // Folds a good template in (8-bit grey, w x h), at template 0's lighting (followed
    // within x1.5); no copy is kept.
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

    // How far (pixels, 0..2) the templates and the judged frames may lie off each other,
    // as measured when the templates were registered: 0 for less than half a pixel, n
    // for up to n pixels (the range then covers n + 1). Set before Train; 1 unless set.
    void SetSlack(int pixels) { slack_ = pixels; }
    // Width of the learned range at each pixel (after Train), in grey levels.
    cv::Mat BandWidth() const;

private:
    // Grey levels that the sensor noise of v (at the templates' lighting) reaches on a
    // single pixel.
    int NoiseMargin(const cv::Mat& v) const;

    // Template 0's lighting, which every further template is brought to, and the
    // templates' own, which a judged frame is brought to.
    DeviationBand first_, light_;
    int count_ = 0;
    // Lowest and highest value of the smoothed templates (float; light_ keeps the plain
    // ones).
    cv::Mat smooth_lowest_, smooth_highest_;
    cv::Mat low_, high_;                // accepted range of each pixel (8-bit)
    cv::Mat smooth_low_, smooth_high_;  // and of the smoothed image
    cv::Mat mean_low_, mean_high_;      // the templates' mean over the slack (8-bit)
    cv::Mat mean_mid_;                  // and between both
    cv::Mat mask_;
    int w_ = 0, h_ = 0;
    int limit_ = 0;  // deviations above this mark a pixel
    double max_gain_ = 1.5;
    int slack_ = 1;
    bool valid_ = false;
};
