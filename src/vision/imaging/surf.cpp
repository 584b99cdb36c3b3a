/*
 * Learns a region from good images and scores new ones by covariance on a reduced float copy,
 * while the marks come from band_ at full size. The order is Create, AddTemp for each good image,
 * Train, then Match. AddTemp feeds both band_ and templates_; Train turns the latter into weighted
 * statistics. Match looks for the best shift against the averaged template, then compares each
 * template at that shift.
 */
#include "vision/imaging/surf.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace {

constexpr int kMaxSurfScoredPixels = 20000;
constexpr double kStabiliser = (0.03 * 255) * (0.03 * 255);

// The reduced copy drops one pixel on every side so the nine shifted windows fit.
cv::Rect Inner(cv::Size reduced)
{
    return cv::Rect(1, 1, reduced.width - 2, reduced.height - 2);
}

// Header over every n-th row of m (no copy).
cv::Mat RowsView(const cv::Mat& m, int n)
{
    if (n <= 1)
        return m;
    // Multiplying the step skips rows: 7 rows with n = 3 give rows 0, 3 and 6. The header does not
    // keep the pixels alive, so m's data must outlast it.
    return cv::Mat((m.rows + n - 1) / n, m.cols, m.type(), const_cast<uchar*>(m.data), m.step[0] * size_t(n));
}

}  // namespace

bool SURF::Create(int w, int h, const cv::Mat& mask)
{
    // Clearing first leaves the model invalid if the mask is refused. It also resets the slack, so
    // SetSlack must come after Create.
    Clear();
    if (!RegionExamineMask(w, h, mask, mask_))
        return false;
    w_ = w;
    h_ = h;
    band_.Reset(w, h);
    // Reduced by 2, so that the one-step shifts cover 2 pixels of jitter (a region too
    // small for that is scored at full size); large regions are scored on every n-th
    // row of the reduced copy.
    factor_ = std::min(w, h) >= 16 ? 2 : 1;
    const double pixels = double(w / factor_) * (h / factor_);
    // A 640 x 480 region has 76800 reduced pixels; 76800 / 20000 rounds up to 4, so every fourth
    // row is scored.
    row_step_ = std::max(1, int(std::ceil(pixels / kMaxSurfScoredPixels)));
    return true;
}

cv::Mat SURF::Reduce(const cv::Mat& img) const
{
    cv::Mat f;
    if (smoothing_ > 0)
        cv::GaussianBlur(img, f, cv::Size(), smoothing_);
    else
        f = img;
    cv::Mat small;
    if (factor_ > 1)
        cv::resize(f, small, cv::Size(w_ / factor_, h_ / factor_), 0, 0, cv::INTER_AREA);
    else
        small = f;
    cv::Mat out;
    // The change to float allocates new pixels, so the result never shares memory with img, even
    // without blur or reduction.
    small.convertTo(out, CV_32F);
    return out;
}

bool SURF::AddTemp(const cv::Mat& img, int smoothing, int mark_level, int min_score)
{
    if (w_ <= 0 || img.empty() || img.type() != CV_8UC1 || img.cols != w_ || img.rows != h_)
        return false;
    const int newSmoothing = std::clamp(smoothing, 0, 4);
    if (newSmoothing != smoothing_ && !templates_.empty())
        return false;  // all templates of a model are reduced alike
    smoothing_ = newSmoothing;
    mark_level_ = std::clamp(mark_level, 0, 255);
    min_score_ = min_score;
    if (!band_.Add(img))
        return false;
    templates_.push_back(Reduce(img));
    return true;
}

bool SURF::Train(int, int, int, int)
{
    valid_ = false;
    reduced_.clear();
    if (templates_.empty() || !band_.Build(mask_, 0.0, slack_))
        return false;
    const cv::Size size = templates_.front().size();
    if (size.width < 3 || size.height < 3)
        return false;
    cv::Mat maskSmall;
    if (factor_ > 1)
        cv::resize(mask_, maskSmall, size, 0, 0, cv::INTER_AREA);
    else
        maskSmall = mask_;
    // The comparison yields 0 or 255, scaled here to a weight of 0 or 1, so that count_ is the
    // number of scored pixels and dot products become sums over them.
    RowsView((maskSmall >= 128)(Inner(size)), row_step_).convertTo(weight_, CV_32F, 1.0 / 255.0);
    count_ = cv::countNonZero(weight_);
    if (count_ < 1)
        return false;
    auto reduce = [&](const cv::Mat& t) {
        Reduced r;
        const cv::Mat inner = RowsView(t(Inner(size)), row_step_).clone();
        r.weighted = inner.mul(weight_);
        r.mean = cv::sum(r.weighted)[0] / count_;
        // Mean of the squares minus square of the mean; rounding can take a flat template slightly
        // below zero, hence the floor.
        r.var = std::max(0.0, r.weighted.dot(inner) / count_ - r.mean * r.mean);
        return r;
    };
    cv::Mat sum = cv::Mat::zeros(size, CV_32F);
    for (const cv::Mat& t : templates_) {
        reduced_.push_back(reduce(t));
        sum += t;
    }
    mean_ = reduce(sum / double(templates_.size()));
    // The reduced images are spent now, so another Train without new AddTemp calls fails and
    // leaves the model invalid.
    templates_.clear();
    templates_.shrink_to_fit();
    valid_ = true;
    return true;
}

double SURF::Match(const cv::Mat& img, cv::Mat& out) const
{
    if (!valid_ || img.empty() || img.type() != CV_8UC1 || img.cols != w_ || img.rows != h_)
        return 0;
    const cv::Mat small = Reduce(img);
    const cv::Mat square = small.mul(small);
    const cv::Rect inner = Inner(small.size());

    auto similarity = [&](const Reduced& t, cv::Point shift) {
        // The window moves over the image while the weights stay with the template; the one-pixel
        // border keeps it inside.
        const cv::Rect r = inner + shift;
        const cv::Mat g = RowsView(small(r), row_step_);
        const double mean = g.dot(weight_) / count_;
        const double var = std::max(0.0, RowsView(square(r), row_step_).dot(weight_) / count_ - mean * mean);
        const double cov = g.dot(t.weighted) / count_ - mean * t.mean;
        // Two flat regions give C / C = 1. An image variance of 100 against a flat template gives
        // 58.5 / 158.5, a score of about 37.
        return (2 * cov + kStabiliser) / (var + t.var + kStabiliser);
    };

    cv::Point shift(0, 0);
    double best = similarity(mean_, shift);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const double s = similarity(mean_, cv::Point(dx, dy));
            if (s > best) {
                best = s;
                shift = cv::Point(dx, dy);
            }
        }
    // Using the shift already found costs one comparison per template instead of nine.
    for (const Reduced& t : reduced_)
        best = std::max(best, similarity(t, shift));

    cv::Mat dev;
    if (band_.Deviation(img, mask_, 100.0, 1.5, dev)) {
        out.create(h_, w_, CV_8UC1);
        cv::compare(dev, mark_level_, out, cv::CMP_GT);
    }
    // Inverted contrast makes the covariance, and possibly the score, negative; that counts as 0.
    return std::clamp(100.0 * best, 0.0, 100.0);
}

void SURF::Clear()
{
    band_.Reset(0, 0);
    templates_.clear();
    reduced_.clear();
    mean_ = Reduced();
    mask_.release();
    weight_.release();
    count_ = 0;
    w_ = h_ = 0;
    factor_ = 1;
    row_step_ = 1;
    smoothing_ = 1;
    mark_level_ = 50;
    min_score_ = 0;
    slack_ = 1;
    valid_ = false;
}
