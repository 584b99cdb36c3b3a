#include "vision/imaging/transforms.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

namespace {

bool IsWhole(double v)
{
    return std::abs(v - std::round(v)) < 1e-9;
}

// dst (box-sized, zeroed) receives the part of the moved src that falls in box.
void MoveInto(const cv::Mat& src, cv::Mat& dst, int dx, int dy, const cv::Rect& box)
{
    dst.setTo(cv::Scalar::all(0));
    // Destination pixel p (frame) takes src(p - d); the source rectangle is the box
    // moved back by d, cut to the frame.
    const cv::Rect from = cv::Rect(box.x - dx, box.y - dy, box.width, box.height) & cv::Rect(0, 0, src.cols, src.rows);
    if (from.empty())
        return;
    const cv::Rect to(from.x + dx - box.x, from.y + dy - box.y, from.width, from.height);
    src(from).copyTo(dst(to));
}

void TransformInto(const cv::Mat& src, cv::Mat& dst, cv::Point2d shift, cv::Point2d centre, double angle,
                   const cv::Rect& box)
{
    const double a = angle * CV_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    // Frame point p = q + box.tl for box pixel q:
    // src point = R (q + tl - centre) + centre - shift.
    const double ox = box.x - centre.x, oy = box.y - centre.y;
    cv::Matx23d m(c, s, c * ox + s * oy + centre.x - shift.x,
                  -s, c, -s * ox + c * oy + centre.y - shift.y);
    cv::warpAffine(src, dst, m, box.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT,
                   cv::Scalar::all(0));
}

}  // namespace

void MoveImage(const cv::Mat& src, cv::Mat& dst, int dx, int dy)
{
    MoveImage(src, dst, dx, dy, cv::Rect(0, 0, src.cols, src.rows));
}

void MoveImage(const cv::Mat& src, cv::Mat& dst, int dx, int dy, const cv::Rect& box)
{
    if (src.empty() || box.width <= 0 || box.height <= 0) {
        dst.release();
        return;
    }
    const cv::Mat from = src.data == dst.data ? src.clone() : src;
    dst.create(box.size(), src.type());
    MoveInto(from, dst, dx, dy, box);
}

void TransformImage(const cv::Mat& src, cv::Mat& dst, cv::Point2d shift, cv::Point2d centre, double angle)
{
    TransformImage(src, dst, shift, centre, angle, cv::Rect(0, 0, src.cols, src.rows));
}

void TransformImage(const cv::Mat& src, cv::Mat& dst, cv::Point2d shift, cv::Point2d centre, double angle,
                    const cv::Rect& box)
{
    if (angle == 0.0 && IsWhole(shift.x) && IsWhole(shift.y)) {
        // Exact whole-pixel move: no interpolation blur on the judged pixels.
        MoveImage(src, dst, int(std::lround(shift.x)), int(std::lround(shift.y)), box);
        return;
    }
    if (src.empty() || box.width <= 0 || box.height <= 0) {
        dst.release();
        return;
    }
    const cv::Mat from = src.data == dst.data ? src.clone() : src;
    TransformInto(from, dst, shift, centre, angle, box);
}
