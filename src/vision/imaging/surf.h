#pragma once

#include "vision/imaging/deviationband.h"

#include <opencv2/core/mat.hpp>
#include <vector>

// Similarity model of one region: how much a new image looks like the good templates,
// as a score 0..100, with the pixels that deviate marked for the operator.
//
// The score is the contrast-and-structure term of the structural similarity index,
// taken over the whole examined part of the region:
//     (2 cov(I, T) + C) / (var(I) + var(T) + C),  C = (0.03 * 255)^2
// It ignores a change of offset, barely notices a modest change of gain (10 % costs
// less than one point), and, unlike a plain correlation coefficient, stays near 100 on a
// featureless region that is still featureless (the constant C outweighs the noise),
// while new structure there pulls it down. It is computed on a smoothed copy reduced by
// 2 (of which at most about 20000 pixels are scored, every n-th row, so that a match
// costs about the same on any region size) at the best of its nine one-step shifts,
// which absorbs the 2 pixels of jitter of good cycles; the score is the best over the templates, so every good state that was
// learned counts as similar. A small foreign object changes the score little: the
// score answers "is this the same picture", the defect function finds small things.
// The marks are the pixels that leave the templates' grey band (DeviationBand) by more
// than the mark level.
class SURF {
public:
    SURF() = default;

    // A w x h region; mask (8-bit, w x h): non-zero where pixels are examined (empty: all).
    bool Create(int w, int h, const cv::Mat& mask);
    // Adds a good template (8-bit grey, w x h); the pixels are copied. smoothing: the
    // blur (Gaussian sigma in pixels) before comparing, 0..4. mark_level: grey levels
    // beyond the templates' band that mark a pixel. min_score: the caller's pass mark,
    // kept with the model (the verdict is the caller's). The last call's values hold.
    bool AddTemp(const cv::Mat& img, int smoothing, int mark_level, int min_score);
    // Builds the model from the templates added; the four arguments are reserved (0).
    // Valid afterwards when at least one template was added.
    bool Train(int reserved0, int reserved1, int reserved2, int reserved3);
    // Similarity of img (8-bit grey, w x h) in 0..100; out (w x h, 8-bit) = 255 at the
    // examined pixels that deviate. 0 with out untouched when not valid or img is wrong.
    double Match(const cv::Mat& img, cv::Mat& out) const;

    bool IsValid() const { return valid_; }
    void Clear();
    int MinScore() const { return min_score_; }
    // As GrayMatch::SetSlack, for the band of the marks.
    void SetSlack(int pixels) { slack_ = pixels; }

    // Template reduced for scoring, public only so the implementation file can name it.
    struct Reduced {
        cv::Mat weighted;  // float, template times weight, inner part
        double mean = 0, var = 0;
    };

private:
    cv::Mat Reduce(const cv::Mat& img) const;

    DeviationBand band_;
    std::vector<cv::Mat> templates_;   // reduced templates, float, until Train
    std::vector<Reduced> reduced_;
    Reduced mean_;
    cv::Mat mask_;
    cv::Mat weight_;                   // float 0/1, reduced inner part
    double count_ = 0;
    int w_ = 0, h_ = 0;
    int factor_ = 1;
    int row_step_ = 1;
    int smoothing_ = 1;
    int mark_level_ = 50;
    int min_score_ = 0;
    int slack_ = 1;
    bool valid_ = false;
};
