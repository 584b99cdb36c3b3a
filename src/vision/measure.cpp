/*
 * Finds grey edges along a rotated rectangle and measures the distance between the outermost ones.
 * MeasureRegionEdges builds the rectangle from a box and calls clcEdgePoint, which warps it
 * upright and averages each column. The column means go through EdgeGradientProfile, whose profile
 * and threshold feed ScanEdgePeaks, and the peaks are turned back into image points. One
 * _EdgePointDetParam carries the settings in and the strip, profile and points out, so the
 * gradient step must run before the scan that reads its profile.
 */
#include "vision/measure.h"

#include <cmath>

#include <opencv2/imgproc.hpp>

namespace {

constexpr double kPi = 3.141592653589793;

// cos and sin of the rectangle's angle, taken as float like the corner arithmetic.
void DirectionOf(const RotateRectROI& rect, float* c, float* s)
{
    const double t = rect.angle * kPi / 180.0;
    *c = static_cast<float>(std::cos(t));
    *s = static_cast<float>(std::sin(t));
}

}  // namespace

std::unique_ptr<RotateRectROI> Rect2RotateRect(cv::Rect box, int direction)
{
    auto rect = std::make_unique<RotateRectROI>();
    rect->cx = static_cast<double>(box.x + box.width / 2);
    rect->cy = static_cast<double>(box.y + box.height / 2);
    if (direction == 0) {
        rect->angle = 0.0f;
        rect->width = static_cast<float>(box.width);
        rect->height = static_cast<float>(box.height);
    } else {
        // Turning by 90 degrees and swapping the sides keeps the same pixels covered while the
        // measuring axis points down the image: a box 40 wide and 10 high becomes width 10, height
        // 40.
        rect->angle = 90.0f;
        rect->width = static_cast<float>(box.height);
        rect->height = static_cast<float>(box.width);
    }
    return rect;
}

void getCornerPoints(const RotateRectROI* rect, std::vector<cv::Point2f>& corners)
{
    corners.resize(4);
    float c = 1.0f, s = 0.0f;
    DirectionOf(*rect, &c, &s);
    const float dw = rect->width / 2.0f;
    const float dh = rect->height / 2.0f;
    const float us[4] = {-dw, +dw, +dw, -dw};
    const float vs[4] = {-dh, -dh, +dh, +dh};
    for (int i = 0; i < 4; ++i) {
        // Plain rotation of the corner offset about the centre. At 90 degrees the offset (-dw,
        // -dh) becomes (+dh, -dw).
        const float rx = us[i] * c - vs[i] * s;
        const float ry = us[i] * s + vs[i] * c;
        corners[i] = cv::Point2f(static_cast<float>(rect->cx + rx), static_cast<float>(rect->cy + ry));
    }
}

float DistP2P(cv::Point2d a, cv::Point2d b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

float EdgeGradientProfile(const std::vector<float>& means, _EdgePointDetParam& param)
{
    const int n = static_cast<int>(means.size());
    std::vector<double> grad(n, 0.0);
    // Kept gradients come out non-negative, so the peak search only has to look for maxima. Grey
    // 200 followed by 50 in scan order gives d = -150: polarity 0 and 1 return 150, other values
    // return 0.
    auto signedValue = [&param](double d) {
        if (param.polarity == 0)
            return std::fabs(d);
        if (param.polarity == 1)
            return d < 0 ? -d : 0.0;
        return d > 0 ? d : 0.0;
    };
    // The sample subtracted is the one scanned just before, so reversing the scan also reverses
    // which steps count as falls. The first scanned sample has no predecessor and keeps 0.
    if (param.from_end == 0) {
        for (int j = 1; j < n; ++j)
            grad[j] = signedValue(static_cast<double>(means[j] - means[j - 1]));
    } else {
        for (int j = n - 2; j >= 0; --j)
            grad[j] = signedValue(static_cast<double>(means[j] - means[j + 1]));
    }
    // Done before smoothing, so weak steps cannot add up inside a window. Smoothed values may
    // therefore lie below min_grad: a lone step of 50 averaged over 5 samples becomes 10.
    for (double& v : grad) {
        if (v < param.min_grad)
            v = 0.0;
    }

    const int len = param.smooth_len;
    if (len > 1 && n > 0) {
        // Window m + a - len + 1 .. m + a, clipped to the profile: for len 5 two before
        // to two after. Prefix sums in float keep each window one subtraction.
        const int a = len - 1 - len / 2;
        std::vector<float> prefix(n + 1, 0.0f);
        for (int j = 0; j < n; ++j)
            prefix[j + 1] = prefix[j] + static_cast<float>(grad[j]);
        std::vector<double> smoothed(n, 0.0);
        for (int m = 0; m < n; ++m) {
            // At the ends the window shrinks and is divided by the samples it really holds. With
            // len 5, m = 0 averages columns 0 to 2 and divides by 3, provided the profile is that
            // long.
            const int lo = std::max(0, m + a - len + 1);
            const int hi = std::min(n - 1, m + a);
            smoothed[m] = hi >= lo ? (prefix[hi + 1] - prefix[lo]) / static_cast<float>(hi - lo + 1) : 0.0f;
        }
        grad.swap(smoothed);
    }

    param.profile = grad;
    param.max_grad = 0.0;
    for (double v : param.profile)
        param.max_grad = std::max(param.max_grad, v);
    // With factor 1 and a largest gradient of 201 the threshold is 2. A flat profile gives 0,
    // which its zeros do not exceed in the strict test of ScanEdgePeaks.
    return static_cast<float>(param.thresh_factor * param.max_grad / 100.5);
}

std::vector<float> ScanEdgePeaks(const std::vector<double>& profile, float threshold, int from_end)
{
    // Both directions run one state machine over the positions in scan order. A peak is
    // the centre of the run of samples from the last rise to the first fall; only the
    // first and the latest peak are kept, plus a run still above the threshold at the end.
    enum class State { AfterPeak, Below, Rising };
    const int n = static_cast<int>(profile.size());
    // Maps a scan step to a profile position, so peaks are reported as strip columns in both
    // directions. For n = 10 scanned from the end, step 0 is column 9.
    auto at = [&](int k) { return from_end == 0 ? k : n - 1 - k; };

    std::vector<float> run;
    std::vector<float> peaks;
    auto centreOfRun = [&run] { return (run.front() + run.back()) / 2.0f; };
    State state = State::AfterPeak;
    for (int k = 0; k < n; ++k) {
        const int pos = at(k);
        const double v = profile[pos];
        if (!(v > threshold)) {
            state = State::Below;
            continue;
        }
        // The last sample has no successor to compare with, so it closes the run itself. It is
        // added without dropping the latest peak, so up to three positions can be returned.
        if (k == n - 1) {
            run.push_back(static_cast<float>(pos));
            peaks.push_back(centreOfRun());
            break;
        }
        const double w = profile[at(k + 1)];
        // A further rise discards a plateau met on the way up. With threshold 1, values 3 3 7 7 7
        // 2 at columns 4 to 9 drop column 4, collect 6, 7 and 8, and peak at 7.
        if (w > v) {
            run.clear();
            state = State::Rising;
        } else if (w == v) {
            if (state == State::Below || state == State::Rising) {
                run.push_back(static_cast<float>(pos));
                state = State::Rising;
            }
        } else if (state == State::Rising) {
            run.push_back(static_cast<float>(pos));
            // The second entry is replaced while the first stays: falls after peaks at 5, 20 and
            // 40 leave 5 and 40.
            if (peaks.size() >= 2)
                peaks.pop_back();
            peaks.push_back(centreOfRun());
            run.clear();
            state = State::AfterPeak;
        }
    }
    return peaks;
}

bool clcEdgePoint(const cv::Mat& image, _EdgePointDetParam& param)
{
    param.found = false;
    const RotateRectROI* rect = param.rect;
    // The negated comparisons also reject NaN. Sides of at least 1 keep the truncated strip size
    // at 1 or more, so the division by r below is never by zero.
    if (rect == nullptr || !(rect->width >= 1.0f) || !(rect->height >= 1.0f))
        return false;
    if (image.empty() || image.depth() != CV_8U)
        return false;

    std::vector<cv::Point2f> corners;
    getCornerPoints(rect, corners);
    const float w = rect->width;
    const float h = rect->height;
    // The points are paired by index, so this order must match getCornerPoints; another order
    // would mirror or twist the strip.
    const cv::Point2f upright[4] = {{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, h}};
    const cv::Mat transform = cv::getPerspectiveTransform(corners.data(), upright);

    cv::Mat warped;
    cv::warpPerspective(image, warped, transform, cv::Size(static_cast<int>(w), static_cast<int>(h)),
                        cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    if (warped.channels() == 3)
        cv::cvtColor(warped, param.strip, cv::COLOR_RGB2GRAY);
    else if (warped.channels() == 4)
        cv::cvtColor(warped, param.strip, cv::COLOR_RGBA2GRAY);
    else
        param.strip = warped;

    const int n = param.strip.cols;
    const int r = param.strip.rows;
    cv::Mat sums;
    // Collapses the rows into one row of column sums. They need 32 bits because two rows of grey
    // 255 already exceed 8 bits.
    cv::reduce(param.strip, sums, 0, cv::REDUCE_SUM, CV_32S);
    std::vector<float> means(n);
    for (int j = 0; j < n; ++j)
        means[j] = static_cast<float>(sums.at<int>(0, j)) / static_cast<float>(r);

    const float threshold = EdgeGradientProfile(means, param);
    const std::vector<float> peaks = ScanEdgePeaks(param.profile, threshold, param.from_end);
    if (peaks.empty())
        return false;

    // A profile position u lies u - n/2 from the centre along the measuring direction.
    // n/2 is taken as a real: the column u of the strip was sampled exactly there, for
    // odd and even strip lengths alike.
    float c = 1.0f, s = 0.0f;
    DirectionOf(*rect, &c, &s);
    const double half = n / 2.0;
    param.edge_points.clear();
    for (float u : peaks) {
        // For n = 40 and a peak at 12, along is -8; at 90 degrees with centre (100, 100) the edge
        // point is (100, 92).
        const double along = u - half;
        param.edge_points.emplace_back(rect->cx + along * c, rect->cy + along * s);
    }
    param.found = true;
    return true;
}

EdgeMeasurement MeasureRegionEdges(const cv::Mat& image, cv::Rect box, int direction, int min_grad)
{
    const std::unique_ptr<RotateRectROI> rect = Rect2RotateRect(box, direction);
    _EdgePointDetParam param;
    param.from_end = 0;
    param.polarity = 0;
    param.thresh_factor = 1;
    param.smooth_len = 5;
    param.min_grad = min_grad;
    // Only borrowed: the unique_ptr above must stay alive until the search returns.
    param.rect = rect.get();

    EdgeMeasurement result;
    if (!clcEdgePoint(image, param) || param.edge_points.empty())
        return result;
    result.first = param.edge_points.front();
    if (param.edge_points.size() == 1) {
        result.count = 1;
        result.last = result.first;
        result.value = static_cast<int>(result.first.x);
        return result;
    }
    // A middle point is ignored. Points at 10.5, 20 and 31 on one horizontal line give distance
    // 20.5 and value 20.
    result.count = 2;
    result.last = param.edge_points.back();
    result.distance = DistP2P(result.first, result.last);
    result.value = static_cast<int>(result.distance);
    return result;
}
