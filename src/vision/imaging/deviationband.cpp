#include "vision/imaging/deviationband.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace {

constexpr int kMinSpread = 8;  // grey levels between the 10th and 90th percentile for a gain fit

// Grey levels of the examined pixels of an image.
struct Histogram {
    int bins[256] = {};
    int total = 0;

    void Add(const cv::Mat& img, const cv::Mat& mask)
    {
        for (int y = 0; y < img.rows; ++y) {
            const uchar* v = img.ptr<uchar>(y);
            const uchar* m = mask.ptr<uchar>(y);
            for (int x = 0; x < img.cols; ++x)
                if (m[x]) {
                    ++bins[v[x]];
                    ++total;
                }
        }
    }
    void Add(const Histogram& other)
    {
        for (int g = 0; g < 256; ++g)
            bins[g] += other.bins[g];
        total += other.total;
    }
    void Percentiles(double* p10, double* p50, double* p90) const
    {
        const double want[3] = {0.10 * total, 0.50 * total, 0.90 * total};
        double* out[3] = {p10, p50, p90};
        int k = 0;
        long run = 0;
        for (int g = 0; g < 256 && k < 3; ++g) {
            run += bins[g];
            while (k < 3 && run > want[k])
                *out[k++] = g;
        }
        while (k < 3)
            *out[k++] = 255;
    }
};

void Percentiles(const cv::Mat& img, const cv::Mat& mask, double* p10, double* p50, double* p90)
{
    Histogram h;
    h.Add(img, mask);
    h.Percentiles(p10, p50, p90);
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

cv::Mat DeviationBand::Width() const
{
    cv::Mat width;
    if (IsBuilt())
        cv::subtract(high_(cv::Rect(1, 1, w_, h_)), low_(cv::Rect(1, 1, w_, h_)), width);
    return width;
}

cv::Mat DeviationBand::Mean() const
{
    cv::Mat mean;
    if (count_ > 0)
        sum_.convertTo(mean, CV_8U, 1.0 / count_);
    return mean;
}

bool DeviationBand::Build(const cv::Mat& mask, double widen, int slack)
{
    low_.release();
    high_.release();
    cells_.clear();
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
    // The slack's neighbourhood; outside the box counts as "anything" (0 .. 255).
    const int r = std::clamp(slack, 0, 2);
    if (r > 0) {
        const cv::Mat k = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * r + 1, 2 * r + 1));
        cv::erode(low, low, k, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
        cv::dilate(high, high, k, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(255));
    }
    cv::copyMakeBorder(low, low_, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::copyMakeBorder(high, high_, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(255));

    const cv::Mat mean = Mean();
    whole_.cell = cv::Rect(0, 0, w_, h_);
    Percentiles(mean, mask, &whole_.p10, &whole_.p50, &whole_.p90);
    whole_.usable = true;
    cells_x_ = std::max(1, w_ / kLightCell);
    cells_y_ = std::max(1, h_ / kLightCell);
    if (cells_x_ * cells_y_ > 1) {
        for (int j = 0; j < cells_y_; ++j)
            for (int i = 0; i < cells_x_; ++i) {
                Reference ref;
                const int x0 = i * w_ / cells_x_, x1 = (i + 1) * w_ / cells_x_;
                const int y0 = j * h_ / cells_y_, y1 = (j + 1) * h_ / cells_y_;
                ref.cell = cv::Rect(x0, y0, x1 - x0, y1 - y0);
                // A cell mostly outside the examined pixels follows the whole region.
                ref.usable = cv::countNonZero(mask(ref.cell)) >= ref.cell.area() / 4;
                if (ref.usable)
                    Percentiles(mean(ref.cell), mask(ref.cell), &ref.p10, &ref.p50, &ref.p90);
                cells_.push_back(ref);
            }
    }
    return true;
}

DeviationBand::Fit DeviationBand::FitLight(const cv::Mat& img, const cv::Mat& mask, const Reference& ref,
                                           double max_gain) const
{
    double p10, p50, p90;
    Percentiles(img(ref.cell), mask(ref.cell), &p10, &p50, &p90);
    const double limit = std::max(1.0, max_gain);
    Fit f;
    if (ref.p90 - ref.p10 >= kMinSpread && p90 - p10 >= kMinSpread)
        f.gain = std::clamp((p90 - p10) / (ref.p90 - ref.p10), 1.0 / limit, limit);
    const double maxOffset = 64.0 * (limit - 1.0);
    f.offset = std::clamp(p50 - f.gain * ref.p50, -maxOffset, maxOffset);
    return f;
}

cv::Mat DeviationBand::Relit(const cv::Mat& img, const cv::Mat& mask, double compensate, double max_gain) const
{
    // img ~ gain * template + offset; img is mapped back, by the share of the fitted
    // change the caller takes out.
    const double share = std::clamp(compensate, 0.0, 100.0) / 100.0;
    cv::Mat v;
    if (cells_.empty()) {
        const Fit whole = FitLight(img, mask, whole_, max_gain);
        const double gain = 1.0 + share * (whole.gain - 1.0);
        const double offset = share * whole.offset;
        cv::Mat lut(1, 256, CV_8U);
        for (int g = 0; g < 256; ++g)
            lut.at<uchar>(g) = cv::saturate_cast<uchar>((g - offset) / gain);
        cv::LUT(img, lut, v);
        return v;
    }
    // Light falls on a large region as a factor that varies slowly: each cell's median
    // against the templates' gives the factor there (a chip does not move a median; for a
    // pure factor the ratio of the medians is exact), held within 15 % of the whole
    // region's and within the gain bound; a dark cell says little about a factor and
    // takes the region's. The factors are spread between the cells' centres. One pass
    // over the pixels gives every cell's histogram and, summed, the region's.
    constexpr double kCellGain = 1.15, kMinCellMedian = 48;
    const double limit = std::max(1.0, max_gain);
    std::vector<Histogram> cells(cells_.size());
    Histogram all;
    for (size_t k = 0; k < cells_.size(); ++k) {
        cells[k].Add(img(cells_[k].cell), mask(cells_[k].cell));
        all.Add(cells[k]);
    }
    double p10, p50, p90;
    all.Percentiles(&p10, &p50, &p90);
    const double base = whole_.p50 >= kMinCellMedian ? std::clamp(p50 / whole_.p50, 1.0 / limit, limit)
                                                     : FitLight(img, mask, whole_, max_gain).gain;
    cv::Mat gains(cells_y_, cells_x_, CV_32F);
    for (int j = 0; j < cells_y_; ++j)
        for (int i = 0; i < cells_x_; ++i) {
            const size_t k = size_t(j * cells_x_ + i);
            const Reference& ref = cells_[k];
            double gain = base;
            if (ref.usable && ref.p50 >= kMinCellMedian) {
                double c10, c50, c90;
                cells[k].Percentiles(&c10, &c50, &c90);
                gain = std::clamp(std::clamp(c50 / ref.p50, base / kCellGain, base * kCellGain), 1.0 / limit, limit);
            }
            gains.at<float>(j, i) = float(1.0 / (1.0 + share * (gain - 1.0)));
        }
    // The inverse factors are spread (they vary as little as the factors do), so the
    // image is brought back with one multiplication per pixel.
    cv::Mat inverse;
    cv::resize(gains, inverse, cv::Size(w_, h_), 0, 0, cv::INTER_LINEAR);
    cv::multiply(img, inverse, v, 1.0, CV_8U);
    return v;
}

bool DeviationBand::Deviation(const cv::Mat& img, const cv::Mat& mask, double compensate, double max_gain,
                              cv::Mat& dev) const
{
    if (!IsBuilt() || img.empty() || img.type() != CV_8UC1 || img.size() != cv::Size(w_, h_)
        || mask.size() != img.size())
        return false;
    const cv::Mat v = Relit(img, mask, compensate, max_gain);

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
