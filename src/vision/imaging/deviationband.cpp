#include "vision/imaging/deviationband.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace {

constexpr int kMinSpread = 8;  // grey levels between the 10th and 90th percentile for a gain fit

void Percentiles(const cv::Mat& img, const cv::Mat& mask, double* p10, double* p50, double* p90)
{
    int hist[256] = {};
    int total = 0;
    for (int y = 0; y < img.rows; ++y) {
        const uchar* v = img.ptr<uchar>(y);
        const uchar* m = mask.ptr<uchar>(y);
        for (int x = 0; x < img.cols; ++x)
            if (m[x]) {
                ++hist[v[x]];
                ++total;
            }
    }
    const double want[3] = {0.10 * total, 0.50 * total, 0.90 * total};
    double* out[3] = {p10, p50, p90};
    int k = 0;
    long run = 0;
    for (int g = 0; g < 256 && k < 3; ++g) {
        run += hist[g];
        while (k < 3 && run > want[k])
            *out[k++] = g;
    }
    while (k < 3)
        *out[k++] = 255;
}

}  // namespace

void DeviationBand::Reset(int w, int h)
{
    w_ = std::max(0, w);
    h_ = std::max(0, h);
    count_ = 0;
    min_.release();
    max_.release();
    sum_.release();
    low_.release();
    high_.release();
}

bool DeviationBand::Add(const cv::Mat& img)
{
    if (img.empty() || img.type() != CV_8UC1 || img.cols != w_ || img.rows != h_)
        return false;
    if (count_ == 0) {
        min_ = img.clone();
        max_ = img.clone();
        img.convertTo(sum_, CV_32S);
    } else {
        cv::min(min_, img, min_);
        cv::max(max_, img, max_);
        cv::add(sum_, img, sum_, cv::noArray(), CV_32S);
    }
    ++count_;
    return true;
}

cv::Mat DeviationBand::Mean() const
{
    cv::Mat mean;
    if (count_ > 0)
        sum_.convertTo(mean, CV_8U, 1.0 / count_);
    return mean;
}

bool DeviationBand::Build(const cv::Mat& mask, double widen)
{
    low_.release();
    high_.release();
    if (count_ == 0 || mask.size() != cv::Size(w_, h_) || mask.type() != CV_8UC1)
        return false;
    cv::Mat low = min_.clone(), high = max_.clone();
    if (widen > 0) {
        cv::Mat spread;
        cv::subtract(max_, min_, spread);
        cv::Mat extra;
        spread.convertTo(extra, CV_8U, widen);
        cv::subtract(low, extra, low);
        cv::add(high, extra, high);
    }
    // 3 x 3 neighbourhood; outside the box counts as "anything" (0 .. 255).
    const cv::Mat k = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
    cv::erode(low, low, k, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::dilate(high, high, k, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(255));
    cv::copyMakeBorder(low, low_, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::copyMakeBorder(high, high_, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(255));
    Percentiles(Mean(), mask, &ref_p10_, &ref_p50_, &ref_p90_);
    return true;
}

bool DeviationBand::Deviation(const cv::Mat& img, const cv::Mat& mask, double compensate, double max_gain,
                              cv::Mat& dev) const
{
    if (!IsBuilt() || img.empty() || img.type() != CV_8UC1 || img.size() != cv::Size(w_, h_)
        || mask.size() != img.size())
        return false;

    // Lighting fit: img ~ gain * template + offset, then img is mapped back.
    double p10, p50, p90;
    Percentiles(img, mask, &p10, &p50, &p90);
    const double limit = std::max(1.0, max_gain);
    double gain = 1.0;
    if (ref_p90_ - ref_p10_ >= kMinSpread && p90 - p10 >= kMinSpread)
        gain = std::clamp((p90 - p10) / (ref_p90_ - ref_p10_), 1.0 / limit, limit);
    const double maxOffset = 64.0 * (limit - 1.0);
    double offset = std::clamp(p50 - gain * ref_p50_, -maxOffset, maxOffset);
    const double share = std::clamp(compensate, 0.0, 100.0) / 100.0;
    gain = 1.0 + share * (gain - 1.0);
    offset *= share;
    cv::Mat lut(1, 256, CV_8U);
    for (int v = 0; v < 256; ++v)
        lut.at<uchar>(v) = cv::saturate_cast<uchar>((v - offset) / gain);
    cv::Mat v;
    cv::LUT(img, lut, v);

    // Smallest excess over the bands of the pixel and its eight neighbours.
    dev.create(h_, w_, CV_8UC1);
    dev.setTo(255);
    cv::Mat below, above;
    for (int dy = 0; dy <= 2; ++dy)
        for (int dx = 0; dx <= 2; ++dx) {
            const cv::Rect r(dx, dy, w_, h_);
            cv::subtract(low_(r), v, below);
            cv::subtract(v, high_(r), above);
            cv::max(below, above, below);
            cv::min(dev, below, dev);
        }
    dev.setTo(0, mask == 0);
    return true;
}

bool RegionExamineMask(int w, int h, const cv::Mat& mask, cv::Mat& out)
{
    if (w <= 0 || h <= 0)
        return false;
    if (!mask.empty() && (mask.cols != w || mask.rows != h || mask.type() != CV_8UC1))
        return false;
    out = mask.empty() ? cv::Mat(h, w, CV_8UC1, cv::Scalar(255)) : cv::Mat(mask != 0);
    return true;
}
