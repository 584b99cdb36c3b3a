#include "vision/imaging/findshape.h"

#include <algorithm>
#include <cmath>
#include <map>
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
constexpr int kMaxClimb = 16;               // hill-climbing steps per level (a safety bound)

cv::Mat HalfSize(const cv::Mat& m)
{
    cv::Mat out;
    cv::resize(m, out, cv::Size(std::max(1, m.cols / 2), std::max(1, m.rows / 2)), 0, 0, cv::INTER_AREA);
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


FindShape::Turned Prepare(const FindShape::Level& level, double angle, int rowStep)
{
    FindShape::Turned t;
    t.angle = angle;
    const cv::Mat turned = Turn(level.grey, level.pivot, angle, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    cv::Mat grey;
    EveryNthRow(turned, rowStep).convertTo(grey, CV_32F);
    const cv::Mat& w = level.weight_rows;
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

struct SearchLevel {
    cv::Mat u8;      // the searched image at this level
    cv::Mat grey;    // float, coarsest level only (exhaustive search)
    cv::Mat square;  // float, grey squared, coarsest level only
};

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

struct Hit {
    cv::Point pos;
    double angle = 0;
    double score = -2;
    double sub_x = 0, sub_y = 0;
};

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
    // about one pixel there, spread evenly over the range.
    std::vector<double> angles{0.0};
    if (angle_range_ > 0) {
        const double halfDiagonal = 0.5 * std::hypot(size_.width >> top, size_.height >> top);
        double step = angle_step > 0 ? angle_step / 10.0 : std::atan2(1.0, halfDiagonal) * 180.0 / CV_PI;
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

cv::Point2d FindShape::ShiftBack(double x, double y, cv::Point origin) const
{
    return cv::Point2d(centre_.x - (origin.x + x), centre_.y - (origin.y + y));
}

bool FindShape::Find(const cv::Mat& img, double min_score, double* x, double* y, double* score, double* angle) const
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

    const int coarsest = int(levels_.size()) - 1;
    std::vector<SearchLevel> search(size_t(coarsest + 1));
    {
        cv::Mat grey = img;
        for (int l = 0; l <= coarsest; ++l) {
            if (l > 0)
                grey = HalfSize(grey);
            search[size_t(l)].u8 = grey;
        }
        SearchLevel& top = search[size_t(coarsest)];
        top.u8.convertTo(top.grey, CV_32F);
        top.square = top.grey.mul(top.grey);
    }

    const bool polarityFree = ignore_polarity_;
    auto scoreAt = [&](int l, const Turned& t, cv::Point p) {
        const Level& level = levels_[size_t(l)];
        const Sums sums = WeightedSums(search[size_t(l)].u8, p, level.row_step, level.weight_rows, t.zero_mean);
        const double var = sums.gg - sums.g * sums.g / t.count;
        if (var < 0.25 * t.count)  // a featureless stretch of the image matches nothing
            return 0.0;
        const double ncc = sums.zg / (t.norm * std::sqrt(var));
        return polarityFree ? std::abs(ncc) : ncc;
    };

    // Climbs from start to the best neighbouring position at one level and angle; the
    // sub-pixel offsets come from the scores around the peak.
    auto climb = [&](int l, const Turned& t, cv::Point start) {
        const Level& level = levels_[size_t(l)];
        const int maxX = search[size_t(l)].u8.cols - level.grey.cols;
        const int maxY = search[size_t(l)].u8.rows - level.grey.rows;
        std::map<std::pair<int, int>, double> seen;
        auto at = [&](cv::Point p) {
            if (p.x < 0 || p.y < 0 || p.x > maxX || p.y > maxY)
                return -2.0;
            auto key = std::make_pair(p.x, p.y);
            auto it = seen.find(key);
            if (it != seen.end())
                return it->second;
            const double v = scoreAt(l, t, p);
            seen.emplace(key, v);
            return v;
        };
        Hit h;
        h.angle = t.angle;
        h.pos = cv::Point(std::clamp(start.x, 0, std::max(0, maxX)), std::clamp(start.y, 0, std::max(0, maxY)));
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
    };

    auto modelAt = [&](int l, double a) {
        if (a == 0.0 && l < int(upright_.size()))
            return upright_[size_t(l)];
        return Prepare(levels_[size_t(l)], a, levels_[size_t(l)].row_step);
    };

    // Tries the angles a - step, a, a + step (inside the range) at one level.
    auto refine = [&](int l, cv::Point start, double a, double step, bool turn, bool* turned) {
        // At the end of the range the angle beyond it is tried too, so that the peak can
        // still be fitted; the result is kept inside the range.
        std::vector<double> tried{a};
        if (turn)
            tried = {a - step, a, a + step};
        std::vector<Hit> hits;
        for (double t : tried) {
            const Turned m = modelAt(l, t);
            if (m.count < kMinPixels || m.norm <= 0)
                continue;
            hits.push_back(climb(l, m, start));
        }
        if (hits.empty())
            return Hit();
        size_t best = 0;
        for (size_t i = 1; i < hits.size(); ++i)
            if (hits[i].score > hits[best].score)
                best = i;
        Hit h = hits[best];
        *turned = false;
        if (hits.size() == 3 && best == 1) {
            const double d = Parabola(hits[0].score, hits[1].score, hits[2].score);
            if (d != 0) {
                h.angle = std::clamp(a + d * step, -angle_range_, angle_range_);
                *turned = true;
            }
        }
        return h;
    };

    // Exhaustive search of the coarsest level over every angle.
    const Level& top = levels_[size_t(coarsest)];
    const SearchLevel& st = search[size_t(coarsest)];
    cv::Mat s1, s2;
    cv::matchTemplate(st.grey, top.weight_rows, s1, cv::TM_CCORR);
    cv::matchTemplate(st.square, top.weight_rows, s2, cv::TM_CCORR);
    std::vector<Hit> found;
    for (const Turned& t : coarse_) {
        cv::Mat num;
        cv::matchTemplate(st.grey, t.zero_mean, num, cv::TM_CCORR);
        cv::Mat var = s2 - s1.mul(s1) / t.count;
        cv::Mat flat = var < 0.25 * t.count;
        cv::max(var, 1e-6, var);
        cv::sqrt(var, var);
        cv::Mat ncc = num / (var * t.norm);
        if (polarityFree)
            ncc = cv::abs(ncc);
        ncc.setTo(0, flat);
        for (int peak = 0; peak < 2; ++peak) {
            double best;
            cv::Point at;
            cv::minMaxLoc(ncc, nullptr, &best, nullptr, &at);
            Hit h;
            h.pos = at;
            h.angle = t.angle;
            h.score = best;
            found.push_back(h);
            const cv::Rect around(at.x - 2, at.y - 2, 5, 5);
            ncc(around & cv::Rect(0, 0, ncc.cols, ncc.rows)).setTo(-2);
        }
    }
    std::sort(found.begin(), found.end(), [](const Hit& a, const Hit& b) { return a.score > b.score; });
    std::vector<Hit> candidates;
    for (const Hit& h : found) {
        if (int(candidates.size()) >= kCandidates)
            break;
        bool near = false;
        for (const Hit& c : candidates)
            near = near
                   || (std::abs(c.pos.x - h.pos.x) <= 2 && std::abs(c.pos.y - h.pos.y) <= 2
                       && std::abs(c.angle - h.angle) <= 2 * coarse_step_ + 1e-9);
        if (!near)
            candidates.push_back(h);
    }

    // Follow the candidates down the pyramid. The coarse angle of a candidate can be a
    // whole coarse step off (its position there is only known to a pixel), so the first
    // refinement tries the full coarse step either side; every further level halves it.
    // After the first refinement only the best candidate goes on.
    std::vector<Hit> hits = candidates;
    double step = coarse_step_;
    bool turnedAtFull = false;
    for (int l = coarsest - 1; l >= 0; --l) {
        if (l < coarsest - 1)
            step /= 2;
        // Angles are refined above full size (cheaper), and at full size only when the
        // pyramid is too short to have done it.
        const bool turn = angle_range_ > 0 && (l >= 1 || coarsest <= 1);
        for (Hit& h : hits) {
            bool turned = false;
            h = refine(l, h.pos * 2, h.angle, step, turn, &turned);
            if (l == 0)
                turnedAtFull = turned;
        }
        std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.score > b.score; });
        hits.resize(std::min<size_t>(hits.size(), 1));
    }
    Hit best = hits.empty() ? Hit() : hits.front();
    if (coarsest == 0 && !hits.empty()) {
        if (angle_range_ > 0)
            best = refine(0, best.pos, best.angle, step, true, &turnedAtFull);
        else
            best = climb(0, coarse_.front(), best.pos);
    }
    if (turnedAtFull && best.score > -2) {
        // The angle moved between the angles tried: score once more at that angle.
        const Turned m = modelAt(0, best.angle);
        if (m.count >= kMinPixels && m.norm > 0)
            best = climb(0, m, best.pos);
    }
    if (best.score <= -2)
        return false;

    const double percent = 100.0 * best.score;
    const double needed = min_score > 0 ? min_score : min_score_;
    if (percent < needed)
        return false;
    *x = best.pos.x + best.sub_x + half_.x;
    *y = best.pos.y + best.sub_y + half_.y;
    *score = percent;
    *angle = best.angle;
    return true;
}
