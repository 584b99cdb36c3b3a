#include "vision/imaging/graymatch.h"

#include <algorithm>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

constexpr int kBorder = 2;          // outer rows and columns accepted at any value
constexpr int kSpreadReach = 2;     // how far what the templates showed is spread
constexpr float kGlint = 15.0f;     // grey levels above the range that only a glint reaches
constexpr int kGlintReach = 3;      // how far from where it was learned a glint is accepted
constexpr double kSmoothSigma = 0.6;

// The comparison's light smoothing, one for templates and judged frames.
void Smooth(const cv::Mat& src, cv::Mat& dst)
{
    cv::GaussianBlur(src, dst, cv::Size(3, 3), kSmoothSigma, kSmoothSigma, cv::BORDER_REPLICATE);
}

cv::Mat Disc(int radius)
{
    return cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * radius + 1, 2 * radius + 1));
}

// Smallest and largest value of mean over the places a misregistration reaches: for
// slack 0 the means between each pixel and its neighbours (half a pixel), else the
// neighbourhood of slack + 1 pixels each way.
void Envelope(const cv::Mat& mean, int slack, cv::Mat& lo, cv::Mat& hi)
{
    if (slack > 0) {
        const cv::Mat k = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * slack + 3, 2 * slack + 3));
        cv::erode(mean, lo, k, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
        cv::dilate(mean, hi, k, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
        return;
    }
    lo = mean.clone();
    hi = mean.clone();
    cv::Mat pad;
    cv::copyMakeBorder(mean, pad, 1, 1, 1, 1, cv::BORDER_REPLICATE);
    const cv::Rect at(1, 1, mean.cols, mean.rows);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0)
                continue;
            const cv::Mat half =
                (pad(at) + pad(at + cv::Point(dx, 0)) + pad(at + cv::Point(0, dy)) + pad(at + cv::Point(dx, dy))) / 4;
            cv::min(lo, half, lo);
            cv::max(hi, half, hi);
        }
}

// The accepted range at each pixel learned from the templates (float): the envelope of
// their mean, widened below and above by how far they went beyond it nearby (lowest,
// highest: what they showed); where they glinted, anything brighter. meanLow, meanHigh:
// the envelope itself (8-bit).
void LearnRange(const cv::Mat& mean, const cv::Mat& lowest, const cv::Mat& highest, int slack, cv::Mat& low,
                cv::Mat& high, cv::Mat* meanLow = nullptr, cv::Mat* meanHigh = nullptr)
{
    cv::Mat lo, hi;
    Envelope(mean, slack, lo, hi);
    if (meanLow && meanHigh) {
        lo.convertTo(*meanLow, CV_8U);
        hi.convertTo(*meanHigh, CV_8U);
    }
    cv::Mat lowestF, highestF;  // the smoothed ones are float already
    lowest.convertTo(lowestF, CV_32F);
    highest.convertTo(highestF, CV_32F);
    cv::Mat below = cv::max(lo - lowestF, 0.0), above = cv::max(highestF - hi, 0.0);
    cv::dilate(below, below, Disc(kSpreadReach));
    cv::Mat glints;
    cv::dilate(above > kGlint, glints, Disc(kGlintReach));
    cv::dilate(above, above, Disc(kSpreadReach));
    low = lo - below;
    high = hi + above;
    high.setTo(255, glints);
}

}  // namespace

bool GrayMatch::Create(int w, int h, const cv::Mat& mask, int method)
{
    Clear();
    if (method != 0)
        return false;
    if (!RegionExamineMask(w, h, mask, mask_))
        return false;
    w_ = w;
    h_ = h;
    light_.Reset(w, h);
    return true;
}

bool GrayMatch::AddTemp(const cv::Mat& img)
{
    if (w_ <= 0 || img.empty() || img.type() != CV_8UC1 || img.cols != w_ || img.rows != h_)
        return false;
    // Every template at template 0's lighting, as it is and smoothed.
    cv::Mat relit = img;
    if (count_ == 0) {
        first_.Reset(w_, h_);
        first_.Add(img);
        if (!first_.Build(mask_, 0.0, 1))
            return false;
    } else {
        relit = first_.Relit(img, mask_, 100.0, max_gain_);
    }
    if (!light_.Add(relit))
        return false;
    cv::Mat smooth;
    relit.convertTo(smooth, CV_32F);
    Smooth(smooth, smooth);
    if (count_ == 0) {
        smooth_lowest_ = smooth.clone();
        smooth_highest_ = smooth;
    } else {
        cv::min(smooth_lowest_, smooth, smooth_lowest_);
        cv::max(smooth_highest_, smooth, smooth_highest_);
    }
    ++count_;
    return true;
}

bool GrayMatch::Train(int sensitivity, int multiplier, int sensitivity_percent, int max_gain_percent)
{
    valid_ = false;
    if (count_ == 0 || !light_.Build(mask_, 0.0, 1))
        return false;
    max_gain_ = max_gain_percent > 100 ? max_gain_percent / 100.0 : 1.0;

    const int slack = std::clamp(slack_, 0, 2);
    cv::Mat mean, low, high;
    light_.Sum().convertTo(mean, CV_32F, 1.0 / count_);
    LearnRange(mean, light_.Lowest(), light_.Highest(), slack, low, high, &mean_low_, &mean_high_);
    cv::addWeighted(mean_low_, 0.5, mean_high_, 0.5, 0.0, mean_mid_);
    low.convertTo(low_, CV_8U);
    high.convertTo(high_, CV_8U);
    // Smoothing is linear: the smoothed templates' mean is the mean smoothed.
    Smooth(mean, mean);
    LearnRange(mean, smooth_lowest_, smooth_highest_, slack, low, high);
    low.convertTo(smooth_low_, CV_8U);
    high.convertTo(smooth_high_, CV_8U);

    const double scaled = std::max(0, sensitivity) * (sensitivity_percent > 0 ? sensitivity_percent : 100) / 100.0;
    limit_ = int(std::floor(scaled / (1 + std::clamp(multiplier, 0, 4))));
    valid_ = true;
    return true;
}

int GrayMatch::Match(const cv::Mat& img, cv::Mat& out) const
{
    if (!valid_ || img.empty() || img.type() != CV_8UC1 || img.size() != cv::Size(w_, h_))
        return -1;
    const cv::Mat v = light_.Relit(img, mask_, 100.0, max_gain_);
    // Each pixel against its range (8-bit subtraction stops at 0), beyond what this
    // frame's own sensor noise reaches on a pixel ...
    cv::Mat below, above;
    cv::subtract(low_, v, below);
    cv::subtract(v, high_, above);
    cv::max(below, above, below);
    out.create(h_, w_, CV_8UC1);
    cv::compare(below, limit_ + NoiseMargin(v), out, cv::CMP_GT);
    // ... and, where a pixel lies off the templates' mean at all, the smoothed image
    // against the smoothed range: a small spot stands out of the noise there, and the
    // marks keep the spot's own extent, not the smoothing's.
    cv::Mat s, marks, off;
    Smooth(v, s);
    cv::subtract(smooth_low_, s, below);
    cv::subtract(s, smooth_high_, above);
    cv::max(below, above, below);
    cv::compare(below, limit_, marks, cv::CMP_GT);
    cv::compare(v, mean_low_, below, cv::CMP_LT);
    cv::compare(v, mean_high_, above, cv::CMP_GT);
    cv::bitwise_or(below, above, off);
    cv::bitwise_and(marks, off, marks);
    cv::bitwise_or(out, marks, out);

    cv::bitwise_and(out, mask_, out);
    const int b = std::min({kBorder, w_, h_});
    out.rowRange(0, b).setTo(0);
    out.rowRange(h_ - b, h_).setTo(0);
    out.colRange(0, b).setTo(0);
    out.colRange(w_ - b, w_).setTo(0);
    return cv::countNonZero(out);
}

int GrayMatch::NoiseMargin(const cv::Mat& v) const
{
    // The median distance from the templates' mean over the examined pixels: edges and
    // defects are too few to move it. Three standard deviations of the noise.
    cv::Mat off;
    cv::absdiff(v, mean_mid_, off);
    cv::Mat hist;
    const int channel = 0, bins = 256;
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    cv::calcHist(&off, 1, &channel, mask_, hist, 1, &bins, ranges);
    const double total = cv::sum(hist)[0];
    int median = 0;
    for (double run = hist.at<float>(0); median < 255 && run * 2 < total; run += hist.at<float>(++median)) {
    }
    return int(std::lround(3.0 * 1.4826 * median));
}

cv::Mat GrayMatch::BandWidth() const
{
    cv::Mat width;
    if (valid_)
        cv::subtract(high_, low_, width);
    return width;
}

void GrayMatch::Clear()
{
    first_.Reset(0, 0);
    light_.Reset(0, 0);
    for (cv::Mat* m : {&smooth_lowest_, &smooth_highest_, &low_, &high_,
                       &smooth_low_, &smooth_high_, &mean_low_, &mean_high_, &mean_mid_, &mask_})
        m->release();
    count_ = 0;
    w_ = h_ = 0;
    limit_ = 0;
    max_gain_ = 1.5;
    slack_ = 1;
    valid_ = false;
}
