#include "vision/imaging/findshape.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

namespace {

constexpr double kDefaultMinScore = 50;     // percent: at least half the model's structure is there
constexpr double kDefaultMinContrast = 3;   // grey levels of standard deviation
// The coarsest level keeps the model at least this big: a shift-only model can go
// smaller than one that must also tell its angle there.
constexpr int kMinCoarseSide = 24;
constexpr int kMinCoarseSideShiftOnly = 16;
constexpr int kMinPixels = 16;              // a level needs this many model pixels
// Single-position scores use at most about this many pixels (every n-th row): more at
// full size, where the sub-pixel position is read off the scores.
constexpr int kMaxScoredPixels = 8192;
constexpr int kMaxScoredPixelsAbove = 4096;
constexpr int kCandidates = 3;              // coarse hits followed down the pyramid
// Between two angles tried at the coarsest level the model's farthest pixel moves by
// this many pixels there; the first refinement tries a whole step either side.
constexpr double kCoarseTurnPixels = 2.0;
constexpr int kMaxClimb = 16;               // hill-climbing steps per level (a safety bound)

// Each pixel the mean of a 2 x 2 block; an odd last row or column is dropped, so that
// the library's exact halving is used (and level pixel p covers full-size pixels 2p and
// 2p + 1, as the pivots assume).
cv::Mat HalfSize(const cv::Mat& m)
{
    if (m.cols < 2 || m.rows < 2)
        return m.clone();
    cv::Mat out;
    const cv::Mat even = m(cv::Rect(0, 0, m.cols & ~1, m.rows & ~1));
    cv::resize(even, out, cv::Size(even.cols / 2, even.rows / 2), 0, 0, cv::INTER_AREA);
    return out;
}

cv::Mat Turn(const cv::Mat& m, cv::Point2d pivot, double angle, int interpolation, int border)
{
    if (angle == 0.0)
        return m;
    cv::Mat out;
    const cv::Mat r = cv::getRotationMatrix2D(cv::Point2f(float(pivot.x), float(pivot.y)), angle, 1.0);
    cv::warpAffine(m, out, r, m.size(), interpolation, border, cv::Scalar::all(0));
    return out;
}

// Every n-th row of m as a compact matrix.
cv::Mat EveryNthRow(const cv::Mat& m, int n)
{
    if (n <= 1)
        return m.isContinuous() ? m : m.clone();
    const int rows = (m.rows + n - 1) / n;
    return cv::Mat(rows, m.cols, m.type(), const_cast<uchar*>(m.data), m.step[0] * size_t(n)).clone();
}


// The model of a level turned by angle about its pivot, on the scored rows only: the
// turn is sampled straight onto every rowStep-th row instead of turning the whole
// model and dropping rows afterwards.
FindShape::Turned Prepare(const FindShape::Level& level, double angle, int rowStep)
{
    FindShape::Turned t;
    t.angle = angle;
    const cv::Mat& w = level.weight_rows;
    cv::Mat grey;
    if (angle == 0.0) {
        EveryNthRow(level.grey, rowStep).convertTo(grey, CV_32F);
    } else {
        const cv::Mat r = cv::getRotationMatrix2D(cv::Point2f(float(level.pivot.x), float(level.pivot.y)), angle, 1.0);
        cv::Mat inv;
        cv::invertAffineTransform(r, inv);
        inv.at<double>(0, 1) *= rowStep;
        inv.at<double>(1, 1) *= rowStep;
        cv::Mat turned;
        cv::warpAffine(level.grey, turned, inv, w.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                       cv::BORDER_REPLICATE);
        turned.convertTo(grey, CV_32F);
    }
    t.count = cv::countNonZero(w);
    if (t.count == 0)
        return t;
    const double mean = grey.dot(w) / t.count;
    t.zero_mean = (grey - mean).mul(w);
    t.norm = std::sqrt(t.zero_mean.dot(t.zero_mean));
    return t;
}

double Parabola(double left, double mid, double right)
{
    const double den = left - 2 * mid + right;
    if (den >= 0)
        return 0;
    return std::clamp(0.5 * (left - right) / den, -0.5, 0.5);
}

// The three sums a score needs at one position, in one pass over the 8-bit image:
// sum(w g), sum(w g^2) and sum(z g) over the scored rows (w the model's weight, z its
// zero-mean values). Each row is summed in float vector lanes and added up in double.
struct Sums {
    double g = 0, gg = 0, zg = 0;
};

Sums WeightedSums(const cv::Mat& u8, cv::Point p, int rowStep, const cv::Mat& weight, const cv::Mat& zeroMean)
{
    Sums out;
    const int cols = weight.cols;
    for (int r = 0; r < weight.rows; ++r) {
        const uchar* g = u8.ptr<uchar>(p.y + r * rowStep) + p.x;
        const float* w = weight.ptr<float>(r);
        const float* z = zeroMean.ptr<float>(r);
        cv::v_float32x4 a1 = cv::v_setzero_f32(), a2 = cv::v_setzero_f32(), a3 = cv::v_setzero_f32();
        int c = 0;
        for (; c + 16 <= cols; c += 16) {
            cv::v_uint16x8 lo, hi;
            cv::v_expand(cv::v_load(g + c), lo, hi);
            cv::v_uint32x4 q[4];
            cv::v_expand(lo, q[0], q[1]);
            cv::v_expand(hi, q[2], q[3]);
            for (int k = 0; k < 4; ++k) {
                const cv::v_float32x4 v = cv::v_cvt_f32(cv::v_reinterpret_as_s32(q[k]));
                const cv::v_float32x4 wv = cv::v_load(w + c + 4 * k) * v;
                a1 += wv;
                a2 = cv::v_fma(wv, v, a2);
                a3 = cv::v_fma(cv::v_load(z + c + 4 * k), v, a3);
            }
        }
        double r1 = cv::v_reduce_sum(a1), r2 = cv::v_reduce_sum(a2), r3 = cv::v_reduce_sum(a3);
        for (; c < cols; ++c) {
            const double v = g[c];
            r1 += w[c] * v;
            r2 += w[c] * v * v;
            r3 += z[c] * v;
        }
        out.g += r1;
        out.gg += r2;
        out.zg += r3;
    }
    return out;
}

// Size of an image after `levels` halvings.
cv::Size Halved(cv::Size size, int levels)
{
    for (int l = 0; l < levels; ++l)
        size = cv::Size(size.width >= 2 ? size.width / 2 : size.width, size.height >= 2 ? size.height / 2 : size.height);
    return size;
}

// Spectrum of m (float) zero-padded to size.
cv::Mat SpectrumOf(const cv::Mat& m, cv::Size size)
{
    cv::Mat padded(size, CV_32F, cv::Scalar(0));
    m.copyTo(padded(cv::Rect(0, 0, m.cols, m.rows)));
    cv::Mat spectrum;
    cv::dft(padded, spectrum, 0, m.rows);
    return spectrum;
}

// Correlation of an image (given by its spectrum) with a model (by its spectrum) at
// every position where the model lies wholly inside the image: out is valid-sized.
void Correlate(const cv::Mat& image, const cv::Mat& model, cv::Size valid, cv::Mat& out)
{
    cv::Mat product, full;
    cv::mulSpectrums(image, model, product, 0, true);
    cv::dft(product, full, cv::DFT_INVERSE | cv::DFT_SCALE | cv::DFT_REAL_OUTPUT, valid.height);
    full(cv::Rect(0, 0, valid.width, valid.height)).copyTo(out);
}

// Spectra of the coarse models for a search window of the given size.
FindShape::Spectra MakeSpectra(const FindShape::Level& top, const std::vector<FindShape::Turned>& coarse,
                               cv::Size window, int coarsest)
{
    FindShape::Spectra s;
    s.window = window;
    const cv::Size searched = Halved(window, coarsest);
    s.dft = cv::Size(cv::getOptimalDFTSize(searched.width), cv::getOptimalDFTSize(searched.height));
    s.weight = SpectrumOf(top.weight_rows, s.dft);
    for (const FindShape::Turned& t : coarse)
        s.turned.push_back(SpectrumOf(t.zero_mean, s.dft));
    return s;
}

struct Hit {
    cv::Point pos;
    double angle = 0;
    double score = -2;
    double sub_x = 0, sub_y = 0;
};

// Look-alikes: matches within this much correlation of the best count as equally good,
// and the one nearest the trained place is taken. Wide, because a part left in a cavity
// lowers that cavity's own match a good deal (to about two thirds for a part over most
// of the cavity), and the region must still be judged on its own cavity rather than on
// a clean look-alike next to it: the mould moves by pixels, never by a cavity's pitch.
constexpr double kNearEqual = 0.5;
constexpr int kMaxPeaks = 8;               // coarse peaks looked at

}  // namespace

bool FindShape::CreateShape(const cv::Mat& model, double min_score, int angle_step, int angle_range, int centre_x,
                            int centre_y, bool ignore_polarity, int mask_value, const cv::Mat& mask,
                            int max_levels, int min_contrast)
{
    Clear();
    if (model.empty() || model.type() != CV_8UC1)
        return false;
    if (!mask.empty() && (mask.size() != model.size() || mask.type() != CV_8UC1))
        return false;

    size_ = model.size();
    centre_ = cv::Point(centre_x, centre_y);
    half_ = cv::Point(size_.width / 2, size_.height / 2);
    min_score_ = min_score > 0 ? min_score : kDefaultMinScore;
    angle_range_ = std::clamp(angle_range, 0, 180);
    ignore_polarity_ = ignore_polarity;

    cv::Mat base = mask.empty() ? cv::Mat(size_, CV_8UC1, cv::Scalar(255)) : cv::Mat(mask == mask_value);
    {
        cv::Scalar mean, dev;
        cv::meanStdDev(model, mean, dev, base);
        featureless_ = dev[0] < (min_contrast > 0 ? double(min_contrast) : kDefaultMinContrast);
    }

    int top = 0;
    while (top + 1 < std::max(1, max_levels)
           && std::min(size_.width, size_.height) >> (top + 1)
                  >= (angle_range_ > 0 ? kMinCoarseSide : kMinCoarseSideShiftOnly))
        ++top;

    // Angles of the coarsest level: a step that moves the model's farthest pixel by
    // kCoarseTurnPixels there, spread evenly over the range.
    std::vector<double> angles{0.0};
    if (angle_range_ > 0) {
        const double halfDiagonal = 0.5 * std::hypot(size_.width >> top, size_.height >> top);
        double step = angle_step > 0 ? angle_step / 10.0 : std::atan2(kCoarseTurnPixels, halfDiagonal) * 180.0 / CV_PI;
        const int n = std::max(1, int(std::ceil(angle_range_ / step)));
        coarse_step_ = angle_range_ / n;
        angles.clear();
        for (int k = -n; k <= n; ++k)
            angles.push_back(k * coarse_step_);
    }

    // Pyramid levels; a level whose weight ran out of pixels ends the pyramid.
    std::vector<cv::Mat> weights;
    cv::Mat grey = model.clone();
    for (int l = 0; l <= top; ++l) {
        if (l > 0) {
            grey = HalfSize(grey);
            base = HalfSize(base) >= 192;
        }
        Level level;
        level.grey = grey;
        const double scale = double(1 << l);
        level.pivot = cv::Point2d((half_.x + 0.5) / scale - 0.5, (half_.y + 0.5) / scale - 0.5);
        cv::Mat weight = base.clone();
        for (double a : angles)
            weight &= Turn(base, level.pivot, a, cv::INTER_NEAREST, cv::BORDER_CONSTANT);
        if (angle_range_ > 0)
            cv::erode(weight, weight, cv::Mat());
        if (cv::countNonZero(weight) < kMinPixels)
            break;
        levels_.push_back(level);
        weights.push_back(weight);
    }
    if (levels_.empty()) {
        Clear();
        return false;
    }
    // The coarsest level is searched whole (every row); the others score single
    // positions on a bounded number of rows.
    for (size_t l = 0; l < levels_.size(); ++l) {
        Level& level = levels_[l];
        const int pixels = level.grey.rows * level.grey.cols;
        const int cap = l == 0 ? kMaxScoredPixels : kMaxScoredPixelsAbove;
        level.row_step = l + 1 == levels_.size() ? 1 : std::max(1, (pixels + cap - 1) / cap);
        cv::Mat weightF;
        weights[l].convertTo(weightF, CV_32F, 1.0 / 255.0);
        level.weight_rows = EveryNthRow(weightF, level.row_step);
    }
    const int coarsest = int(levels_.size()) - 1;
    for (double a : angles) {
        Turned t = Prepare(levels_[size_t(coarsest)], a, 1);
        if (t.count < kMinPixels || t.norm <= 0)
            continue;
        coarse_.push_back(std::move(t));
    }
    for (int l = 0; l < coarsest; ++l)
        upright_.push_back(Prepare(levels_[size_t(l)], 0.0, levels_[size_t(l)].row_step));
    if (coarse_.empty())
        featureless_ = true;
    return true;
}

void FindShape::Clear()
{
    spectra_ = Spectra();
    levels_.clear();
    coarse_.clear();
    upright_.clear();
    size_ = cv::Size();
    centre_ = half_ = cv::Point();
    min_score_ = kDefaultMinScore;
    angle_range_ = 0;
    coarse_step_ = 0;
    ignore_polarity_ = false;
    featureless_ = false;
}

void FindShape::SetSearchSize(cv::Size window)
{
    spectra_ = Spectra();
    if (!IsValid() || window.width < size_.width || window.height < size_.height)
        return;
    // Kept only while small (an engine holds up to 400 models): a whole-frame window
    // would hold megabytes per region; such windows prepare their spectra on each call.
    constexpr size_t kMaxBytes = size_t(256) << 10;
    const cv::Size dft = Halved(window, int(levels_.size()) - 1);
    const size_t bytes = size_t(dft.width + 2) * size_t(dft.height + 2) * sizeof(float) * (coarse_.size() + 1);
    if (bytes <= kMaxBytes)
        spectra_ = MakeSpectra(levels_.back(), coarse_, window, int(levels_.size()) - 1);
}

cv::Point2d FindShape::ShiftBack(double x, double y, cv::Point origin) const
{
    return cv::Point2d(centre_.x - (origin.x + x), centre_.y - (origin.y + y));
}

// One call of Find: the searched image's pyramid and the steps of the search (coarse
// search over every position and angle, then following the best candidates down the
// pyramid, then the score at full size).
class FindShapeSearch {
public:
    FindShapeSearch(const FindShape& model, const cv::Mat& img, const cv::Point* origin) : m_(model)
    {
        const int coarsest = int(m_.levels_.size()) - 1;
        pyramid_.resize(size_t(coarsest + 1));
        cv::Mat grey = img;
        for (int l = 0; l <= coarsest; ++l) {
            if (l > 0)
                grey = HalfSize(grey);
            pyramid_[size_t(l)] = grey;
        }
        if (origin) {
            prefer_ = true;
            preferred_ = cv::Point2d(m_.centre_.x - origin->x - m_.half_.x, m_.centre_.y - origin->y - m_.half_.y);
        }
    }

    // Candidates of the coarsest level: the peaks of the best score over every angle.
    std::vector<Hit> CoarseSearch() const;
    // Follows the candidates down to full size; the best (or the nearest of the equally
    // good) comes out.
    Hit FollowDown(std::vector<Hit> hits) const;

private:
    double ScoreAt(int l, const FindShape::Turned& t, cv::Point p) const;
    Hit Climb(int l, const FindShape::Turned& t, cv::Point start) const;
    Hit Refine(int l, cv::Point start, double a, double step, bool turn, bool* turned) const;
    FindShape::Turned ModelAt(int l, double a) const;
    // The hit to go on with: the best, or among those close to it the nearest to where
    // the model was trained (at level l).
    size_t Pick(const std::vector<Hit>& hits, int l) const;
    double DistanceToTrained(const Hit& h, int l) const;

    const FindShape& m_;
    std::vector<cv::Mat> pyramid_;
    bool prefer_ = false;
    cv::Point2d preferred_;  // model's top-left at full size where it was trained
    mutable std::vector<std::pair<int, FindShape::Turned>> turned_;  // models turned in this search
};

double FindShapeSearch::ScoreAt(int l, const FindShape::Turned& t, cv::Point p) const
{
    const FindShape::Level& level = m_.levels_[size_t(l)];
    const Sums sums = WeightedSums(pyramid_[size_t(l)], p, level.row_step, level.weight_rows, t.zero_mean);
    const double var = sums.gg - sums.g * sums.g / t.count;
    if (var < 0.25 * t.count)  // a featureless stretch of the image matches nothing
        return 0.0;
    const double ncc = sums.zg / (t.norm * std::sqrt(var));
    return m_.ignore_polarity_ ? std::abs(ncc) : ncc;
}

// Climbs from start to the best neighbouring position at one level and angle; the
// sub-pixel offsets come from the scores around the peak.
Hit FindShapeSearch::Climb(int l, const FindShape::Turned& t, cv::Point start) const
{
    const FindShape::Level& level = m_.levels_[size_t(l)];
    const int maxX = pyramid_[size_t(l)].cols - level.grey.cols;
    const int maxY = pyramid_[size_t(l)].rows - level.grey.rows;
    Hit h;
    h.angle = t.angle;
    h.pos = cv::Point(std::clamp(start.x, 0, std::max(0, maxX)), std::clamp(start.y, 0, std::max(0, maxY)));
    // Scores already taken, around the start (the climb never leaves this square).
    constexpr int kReach = kMaxClimb + 2;
    constexpr int kSide = 2 * kReach + 1;
    std::array<double, kSide * kSide> seen;
    seen.fill(std::nan(""));
    const cv::Point from = h.pos;
    auto at = [&](cv::Point p) {
        if (p.x < 0 || p.y < 0 || p.x > maxX || p.y > maxY)
            return -2.0;
        const int cx = p.x - from.x + kReach, cy = p.y - from.y + kReach;
        if (cx < 0 || cy < 0 || cx >= kSide || cy >= kSide)
            return ScoreAt(l, t, p);
        double& v = seen[size_t(cy * kSide + cx)];
        if (std::isnan(v))
            v = ScoreAt(l, t, p);
        return v;
    };
    h.score = at(h.pos);
    for (int step = 0; step < kMaxClimb; ++step) {
        cv::Point bestP = h.pos;
        double best = h.score;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const cv::Point p = h.pos + cv::Point(dx, dy);
                const double v = at(p);
                if (v > best) {
                    best = v;
                    bestP = p;
                }
            }
        if (bestP == h.pos)
            break;
        h.pos = bestP;
        h.score = best;
    }
    const double l1 = at(h.pos - cv::Point(1, 0)), r1 = at(h.pos + cv::Point(1, 0));
    const double u1 = at(h.pos - cv::Point(0, 1)), d1 = at(h.pos + cv::Point(0, 1));
    h.sub_x = (l1 > -2 && r1 > -2) ? Parabola(l1, h.score, r1) : 0;
    h.sub_y = (u1 > -2 && d1 > -2) ? Parabola(u1, h.score, d1) : 0;
    return h;
}

FindShape::Turned FindShapeSearch::ModelAt(int l, double a) const
{
    if (a == 0.0 && l < int(m_.upright_.size()))
        return m_.upright_[size_t(l)];
    // The angle a round settles on is the middle one of the next round: turned once.
    for (const auto& [level, turned] : turned_)
        if (level == l && turned.angle == a)
            return turned;
    turned_.emplace_back(l, Prepare(m_.levels_[size_t(l)], a, m_.levels_[size_t(l)].row_step));
    return turned_.back().second;
}

// Tries the angles a - step, a, a + step at one level (a alone without turns).
Hit FindShapeSearch::Refine(int l, cv::Point start, double a, double step, bool turn, bool* turned) const
{
    // At the end of the range the angle beyond it is tried too, so that the peak can
    // still be fitted; the result is kept inside the range.
    std::vector<double> tried{a};
    if (turn)
        tried = {a - step, a, a + step};
    std::vector<Hit> hits;
    for (double t : tried) {
        const FindShape::Turned m = ModelAt(l, t);
        if (m.count < kMinPixels || m.norm <= 0)
            continue;
        hits.push_back(Climb(l, m, start));
    }
    *turned = false;
    if (hits.empty())
        return Hit();
    size_t best = 0;
    for (size_t i = 1; i < hits.size(); ++i)
        if (hits[i].score > hits[best].score)
            best = i;
    Hit h = hits[best];
    if (hits.size() == 3 && best == 1) {
        const double d = Parabola(hits[0].score, hits[1].score, hits[2].score);
        if (d != 0) {
            h.angle = std::clamp(a + d * step, -m_.angle_range_, m_.angle_range_);
            *turned = true;
        }
    }
    return h;
}

double FindShapeSearch::DistanceToTrained(const Hit& h, int l) const
{
    const double scale = 1.0 / double(1 << l);
    return std::hypot(h.pos.x - preferred_.x * scale, h.pos.y - preferred_.y * scale);
}

size_t FindShapeSearch::Pick(const std::vector<Hit>& hits, int l) const
{
    size_t best = 0;
    for (size_t i = 1; i < hits.size(); ++i)
        if (hits[i].score > hits[best].score)
            best = i;
    if (!prefer_)
        return best;
    size_t nearest = best;
    for (size_t i = 0; i < hits.size(); ++i)
        if (hits[i].score >= hits[best].score - kNearEqual
            && DistanceToTrained(hits[i], l) < DistanceToTrained(hits[nearest], l))
            nearest = i;
    return nearest;
}

std::vector<Hit> FindShapeSearch::CoarseSearch() const
{
    const int coarsest = int(m_.levels_.size()) - 1;
    const FindShape::Level& top = m_.levels_[size_t(coarsest)];
    const cv::Mat& u8 = pyramid_[size_t(coarsest)];
    const cv::Size valid(u8.cols - top.grey.cols + 1, u8.rows - top.grey.rows + 1);

    // All positions at once in the frequency domain: the image's spectrum is taken once
    // and multiplied by each turned model's; the model's spectra come prepared for the
    // region's window (SetSearchSize) or are made here for another size.
    FindShape::Spectra made;
    const FindShape::Spectra* spectra = &m_.spectra_;
    if (m_.spectra_.window != pyramid_.front().size()) {
        made = MakeSpectra(top, m_.coarse_, pyramid_.front().size(), coarsest);
        spectra = &made;
    }
    cv::Mat grey;
    u8.convertTo(grey, CV_32F);
    const cv::Mat imageSpectrum = SpectrumOf(grey, spectra->dft);
    const cv::Mat squareSpectrum = SpectrumOf(grey.mul(grey), spectra->dft);
    cv::Mat s1, s2;
    Correlate(imageSpectrum, spectra->weight, valid, s1);
    Correlate(squareSpectrum, spectra->weight, valid, s2);

    // Every turned model has the same weight, so the spread of the image under it is
    // the same for all angles.
    const int count = m_.coarse_.empty() ? 1 : m_.coarse_.front().count;
    cv::Mat spread = s2 - s1.mul(s1) / count;
    const cv::Mat flat = spread < 0.25 * count;
    cv::max(spread, 1e-6, spread);
    cv::sqrt(spread, spread);

    // Per position the best score over every angle, and that angle.
    cv::Mat best(valid, CV_32F, cv::Scalar(-2)), bestAngle(valid, CV_32F, cv::Scalar(0));
    cv::Mat num, ncc, better;
    for (size_t k = 0; k < m_.coarse_.size(); ++k) {
        const FindShape::Turned& t = m_.coarse_[k];
        Correlate(imageSpectrum, spectra->turned[k], valid, num);
        cv::divide(num, spread, ncc, 1.0 / t.norm);
        if (m_.ignore_polarity_)
            ncc = cv::abs(ncc);
        ncc.setTo(0, flat);
        better = ncc > best;
        ncc.copyTo(best, better);
        bestAngle.setTo(t.angle, better);
    }

    // Peaks, strongest first; a peak clears its surroundings (a quarter of the model)
    // so that every peak is a place of its own.
    const int clear = std::max(2, std::min(top.grey.cols, top.grey.rows) / 4);
    std::vector<Hit> peaks;
    for (int k = 0; k < kMaxPeaks; ++k) {
        double score;
        cv::Point at;
        cv::minMaxLoc(best, nullptr, &score, nullptr, &at);
        if (score <= -2 || (!peaks.empty() && score < peaks.front().score - kNearEqual))
            break;
        Hit h;
        h.pos = at;
        h.angle = bestAngle.at<float>(at);
        h.score = score;
        peaks.push_back(h);
        const cv::Rect around(at.x - clear, at.y - clear, 2 * clear + 1, 2 * clear + 1);
        best(around & cv::Rect(0, 0, best.cols, best.rows)).setTo(-2);
    }
    // The candidates followed down: the best peaks, or with a trained place the nearest
    // of the equally good ones first.
    if (prefer_)
        std::stable_sort(peaks.begin(), peaks.end(), [&](const Hit& a, const Hit& b) {
            return DistanceToTrained(a, coarsest) < DistanceToTrained(b, coarsest);
        });
    if (peaks.size() > size_t(kCandidates))
        peaks.resize(size_t(kCandidates));
    return peaks;
}

Hit FindShapeSearch::FollowDown(std::vector<Hit> hits) const
{
    // The coarse angle of a candidate can be a whole coarse step off (its position there
    // is only known to a pixel), so the first refinement tries the full coarse step either
    // side; every further level halves it. After the first refinement only one candidate
    // goes on.
    const int coarsest = int(m_.levels_.size()) - 1;
    const double range = m_.angle_range_;
    double step = m_.coarse_step_;
    bool turnedAtFull = false;
    for (int l = coarsest - 1; l >= 0; --l) {
        if (l < coarsest - 1)
            step /= 2;
        // Angles are refined above full size (cheaper), and at full size only when the
        // pyramid is too short to have done it.
        const bool turn = range > 0 && (l >= 1 || coarsest <= 1);
        if (hits.empty())
            break;
        cv::Point start = hits.front().pos * 2;
        if (hits.size() > 1) {
            // The candidates are told apart at their coarse angles; only the one taken
            // has its angle refined.
            bool turned = false;
            for (Hit& h : hits)
                h = Refine(l, h.pos * 2, h.angle, step, false, &turned);
            hits = {hits[Pick(hits, l)]};
            start = hits.front().pos;
        }
        bool turned = false;
        const Hit refined = Refine(l, start, hits.front().angle, step, turn, &turned);
        if (refined.score > -2) {
            hits.front() = refined;
            if (l == 0)
                turnedAtFull = turned;
        }
        // A step still wide for this level's model (the coarse step, on a level that shows
        // a turn of half of it) fits the peak poorly: one more round at half the step.
        const FindShape::Level& level = m_.levels_[size_t(l)];
        const double unit = std::atan2(1.0, 0.5 * std::hypot(level.grey.cols, level.grey.rows)) * 180.0 / CV_PI;
        if (turn && !hits.empty() && step > 1.5 * unit) {
            step /= 2;
            bool turned = false;
            const Hit again = Refine(l, hits.front().pos, hits.front().angle, step, true, &turned);
            if (again.score > -2) {
                hits.front() = again;
                if (l == 0)
                    turnedAtFull = turned;
            }
        }
    }
    if (hits.empty())
        return Hit();
    Hit best = hits.front();
    if (coarsest == 0) {
        if (hits.size() > 1)
            best = hits[Pick(hits, 0)];
        if (range > 0)
            best = Refine(0, best.pos, best.angle, step, true, &turnedAtFull);
        else
            best = Climb(0, m_.coarse_.front(), best.pos);
    }
    if (turnedAtFull && best.score > -2) {
        // The angle moved between the angles tried: score once more at that angle.
        const FindShape::Turned m = ModelAt(0, best.angle);
        if (m.count >= kMinPixels && m.norm > 0)
            best = Climb(0, m, best.pos);
    }
    return best;
}

bool FindShape::Find(const cv::Mat& img, double min_score, double* x, double* y, double* score, double* angle,
                     const cv::Point* origin) const
{
    double dummy[4];
    if (!x) x = &dummy[0];
    if (!y) y = &dummy[1];
    if (!score) score = &dummy[2];
    if (!angle) angle = &dummy[3];
    *x = *y = *score = *angle = 0;
    if (!IsValid() || featureless_ || img.empty() || img.type() != CV_8UC1 || img.cols < size_.width
        || img.rows < size_.height)
        return false;

    const FindShapeSearch search(*this, img, origin);
    const Hit best = search.FollowDown(search.CoarseSearch());
    if (best.score <= -2)
        return false;
    const double percent = 100.0 * best.score;
    if (percent < (min_score > 0 ? min_score : min_score_))
        return false;
    *x = best.pos.x + best.sub_x + half_.x;
    *y = best.pos.y + best.sub_y + half_.y;
    *score = percent;
    *angle = best.angle;
    return true;
}
