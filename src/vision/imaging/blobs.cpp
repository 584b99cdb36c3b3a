#include "vision/imaging/blobs.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

CBlobResult::CBlobResult(const cv::Mat& img, const cv::Mat* mask, int background)
{
    if (img.empty() || img.type() != CV_8UC1)
        return;
    cv::Mat foreground = img != background;
    if (mask && !mask->empty()) {
        if (mask->size() != img.size() || mask->type() != CV_8UC1)
            return;
        foreground &= (*mask != 0);
    }
    cv::Mat labels, stats, centroids;
    // Grana's block-based labelling: with statistics it is the fastest of OpenCV's on
    // 8-connectivity (about 2 ms on a 1280 x 1024 frame against 5 for the default).
    const int n = cv::connectedComponentsWithStats(foreground, labels, stats, centroids, 8, CV_32S, cv::CCL_GRANA);

    // The labelling does not promise an order; sort by each blob's first pixel.
    struct Found {
        int y, x;
        CBlob blob;
    };
    std::vector<Found> found;
    found.reserve(std::max(0, n - 1));
    for (int label = 1; label < n; ++label) {
        const int left = stats.at<int>(label, cv::CC_STAT_LEFT);
        const int top = stats.at<int>(label, cv::CC_STAT_TOP);
        const int width = stats.at<int>(label, cv::CC_STAT_WIDTH);
        const int height = stats.at<int>(label, cv::CC_STAT_HEIGHT);
        const int* row = labels.ptr<int>(top);
        int first = left;
        while (first < left + width && row[first] != label)
            ++first;
        found.push_back({top, first, CBlob(stats.at<int>(label, cv::CC_STAT_AREA), cv::Rect(left, top, width, height))});
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    blobs_.reserve(found.size());
    for (const Found& f : found)
        blobs_.push_back(f.blob);
}

CBlob CBlobResult::GetBlob(int i) const
{
    if (i < 0 || i >= int(blobs_.size()))
        return CBlob();
    return blobs_[size_t(i)];
}
