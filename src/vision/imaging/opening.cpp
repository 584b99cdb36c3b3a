#include "vision/imaging/opening.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace {

// Up to this side the library's filter is used as it is.
constexpr int kSmallElement = 15;

// One row of the element: its offset from the anchor row and the span of columns it
// covers, relative to the anchor column.
struct ElementRow {
    int dy, from, to;
};

std::vector<ElementRow> ElementRows(int k)
{
    const cv::Mat e = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(k, k));
    const cv::Point anchor(k / 2, k / 2);
    std::vector<ElementRow> rows;
    for (int y = 0; y < e.rows; ++y) {
        const uchar* p = e.ptr<uchar>(y);
        int first = -1, last = -1;
        for (int x = 0; x < e.cols; ++x)
            if (p[x]) {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (first >= 0)
            rows.push_back({y - anchor.y, first - anchor.x, last - anchor.x});
    }
    return rows;
}

// Running count of set pixels along each row: sums(y, x) = set pixels of row y before x.
cv::Mat RowSums(const cv::Mat& in)
{
    cv::Mat sums(in.rows, in.cols + 1, CV_32S);
    for (int y = 0; y < in.rows; ++y) {
        const uchar* p = in.ptr<uchar>(y);
        int* s = sums.ptr<int>(y);
        s[0] = 0;
        for (int x = 0; x < in.cols; ++x)
            s[x + 1] = s[x] + (p[x] ? 1 : 0);
    }
    return sums;
}

// Erosion (keep == all) or dilation (keep == any) of a 0/255 image with the element:
// out(y, x) looks at in(y + dy, x + from .. x + to) for every row of the element.
// Outside the image erosion sees set pixels and dilation unset ones, as the library's
// filter does.
void Filter(const cv::Mat& in, cv::Mat& out, const std::vector<ElementRow>& rows, bool erode)
{
    const cv::Mat sums = RowSums(in);
    out.create(in.size(), CV_8UC1);
    for (int y = 0; y < in.rows; ++y) {
        uchar* o = out.ptr<uchar>(y);
        for (int x = 0; x < in.cols; ++x) {
            bool result = erode;
            for (const ElementRow& r : rows) {
                const int yy = y + r.dy;
                if (yy < 0 || yy >= in.rows)
                    continue;
                const int x0 = std::max(0, x + r.from), x1 = std::min(in.cols - 1, x + r.to);
                if (x0 > x1)
                    continue;
                const int* s = sums.ptr<int>(yy);
                const int set = s[x1 + 1] - s[x0];
                if (erode && set < x1 - x0 + 1) {
                    result = false;
                    break;
                }
                if (!erode && set > 0) {
                    result = true;
                    break;
                }
            }
            o[x] = result ? 255 : 0;
        }
    }
}

}  // namespace

void OpenBinary(const cv::Mat& in, cv::Mat& out, int k)
{
    if (k <= 1 || in.empty()) {
        in.copyTo(out);
        return;
    }
    // An element whose radius spans the image's diagonal covers all of it from every
    // pixel: any larger one does the same.
    const int whole = 2 * int(std::ceil(std::hypot(double(in.cols), double(in.rows)))) + 3;
    if (k >= whole) {
        const bool all = cv::countNonZero(in) == int(in.total());
        out.create(in.size(), CV_8UC1);
        out.setTo(all ? 255 : 0);
        return;
    }
    if (k <= kSmallElement) {
        const cv::Mat element = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(k, k));
        cv::morphologyEx(in, out, cv::MORPH_OPEN, element, cv::Point(-1, -1), 1);
        return;
    }
    const std::vector<ElementRow> rows = ElementRows(k);
    cv::Mat eroded;
    Filter(in, eroded, rows, true);
    Filter(eroded, out, rows, false);
}
