#pragma once

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>
#include <vector>

// Locating model of one region: finds the trained cut-out again in a search window,
// shifted and, when an angle range is given, turned.
//
// How it works: masked normalised cross-correlation (insensitive to a uniform change
// of gain and offset of the lighting) on an image pyramid. The coarsest level is
// searched exhaustively over every position and every angle of the range; the best
// few candidates are followed down the pyramid, each level trying the neighbouring
// positions and (above full size) the neighbouring half-step angles. At full size the
// position is refined to a fraction of a pixel on the score's peak, and the angle on
// the peak over the last angles tried. The model keeps only the pixels that stay
// inside the region's mask at every angle of the range, so a turn never brings in
// pixels from outside the cut-out.
//
// Conventions (see transforms.h): Find reports (x, y), the found centre of the model in
// the searched image's own coordinates, and the angle by which the part is turned
// against the model (degrees, counter-clockwise on screen). ShiftBack turns that into
// the shift for MoveImage / TransformImage that brings the part back to where it was
// trained: trained centre - found centre in frame pixels. A part that has not moved
// gives shift (0, 0) and angle 0; pass the angle unchanged to TransformImage.
class FindShape {
public:
    FindShape() = default;

    // model: the trained cut-out (8-bit grey). min_score: the least match, in percent, for
    // Find to report "found" (0: 50). angle_step: tenths of a degree between the angles
    // tried at the coarsest level (0: from the model's size). angle_range: turns of up
    // to +/- this many degrees are searched (0: shifts only). centre_x, centre_y: the
    // model's centre in the frame (its cut-out's x + width / 2, y + height / 2), the
    // point ShiftBack measures from. ignore_polarity: also accept the inverted model.
    // mask, mask_value: only the cut-out's pixels whose mask value equals mask_value
    // belong to the model (an empty mask: all). max_levels: pyramid levels at most
    // (full size counts as one). min_contrast: the least standard deviation of grey in
    // the model (0: 3); a flatter model builds, but Find never reports it found, because
    // a featureless patch has no position.
    // Returns IsValid().
    bool CreateShape(const cv::Mat& model, double min_score, int angle_step, int angle_range, int centre_x,
                     int centre_y, bool ignore_polarity, int mask_value, const cv::Mat& mask, int max_levels,
                     int min_contrast);

    // Searches img (8-bit grey, at least the model's size). min_score: percent, 0 for the
    // model's own. True when found; *x, *y the found centre in img, *score the match in
    // percent, *angle the part's turn in degrees. On false all four are 0.
    // origin: where img lies in the frame, when the caller knows it. Look-alikes (four
    // identical cavities, a row of ribs) match nearly equally well; among matches whose
    // scores lie close to the best one, the one nearest the trained place is taken, so a
    // wide search window does not move a region onto its neighbour.
    bool Find(const cv::Mat& img, double min_score, double* x, double* y, double* score, double* angle,
              const cv::Point* origin = nullptr) const;

    bool IsValid() const { return !levels_.empty(); }
    // Built and with structure enough to have a position (see min_contrast).
    bool HasStructure() const { return IsValid() && !featureless_; }
    void Clear();

    // The size of the windows Find will search (a region's search window is fixed once
    // trained): the coarse search's spectra of the model are prepared for it once,
    // instead of on every call. Find works on any size; other sizes prepare their own.
    void SetSearchSize(cv::Size window);

    // Shift that brings a part found at (x, y) of a search window whose top-left corner is
    // origin (frame pixels) back to the trained centre.
    cv::Point2d ShiftBack(double x, double y, cv::Point origin) const;

    // Trained centre in the frame.
    cv::Point Centre() const { return centre_; }
    // Size of the trained cut-out.
    cv::Size Size() const { return size_; }
    // Turns searched, +/- degrees (0: shifts only).
    double AngleRange() const { return angle_range_; }

    // Internal model tables, public only so the implementation file can name them.
    struct Level {
        cv::Mat grey;          // model at this level
        cv::Mat weight_rows;   // float 0/1 of the scored rows: pixels inside the mask at every angle
        cv::Point2d pivot;     // turning centre in this level's pixels
        int row_step = 1;      // every row_step-th row is scored (bounds the cost of large models)
    };
    struct Turned {
        double angle = 0;
        cv::Mat zero_mean;     // float, model minus its mean inside the weight, 0 outside
        double norm = 0;
        int count = 0;         // pixels inside the weight (of the rows used)
    };
    // The coarsest level's model in the frequency domain, for one size of search window.
    struct Spectra {
        cv::Size window;                 // full-size search window they are made for
        cv::Size dft;                    // transform size at the coarsest level
        cv::Mat weight;                  // spectrum of the weight
        std::vector<cv::Mat> turned;     // spectrum of each coarse_ model
    };

private:
    friend class FindShapeSearch;  // one search of Find, in the implementation file

    std::vector<Level> levels_;
    std::vector<Turned> coarse_;         // every angle tried at the coarsest level
    std::vector<Turned> upright_;        // angle 0 of every level, rows as scored
    Spectra spectra_;                    // for the window size last set
    cv::Size size_;
    cv::Point centre_;
    cv::Point half_;                     // model centre within the cut-out
    double min_score_ = 50;
    double angle_range_ = 0;
    double coarse_step_ = 0;
    bool ignore_polarity_ = false;
    bool featureless_ = false;
};
