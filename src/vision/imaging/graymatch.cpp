#include "vision/imaging/graymatch.h"

#include <algorithm>
#include <cmath>
#include <opencv2/core.hpp>

bool GrayMatch::Create(int w, int h, const cv::Mat& mask, int method)
{
    Clear();
    if (method != 0)
        return false;
    if (!RegionExamineMask(w, h, mask, mask_))
        return false;
    w_ = w;
    h_ = h;
    band_.Reset(w, h);
    return true;
}

bool GrayMatch::AddTemp(const cv::Mat& img)
{
    if (w_ <= 0)
        return false;
    return band_.Add(img);
}

bool GrayMatch::Train(int sensitivity, int multiplier, int sensitivity_percent, int max_gain_percent)
{
    valid_ = false;
    if (band_.Count() == 0 || !band_.Build(mask_, 0.0, slack_))
        return false;
    const double scaled = std::max(0, sensitivity) * (sensitivity_percent > 0 ? sensitivity_percent : 100) / 100.0;
    limit_ = int(std::floor(scaled / (1 + std::clamp(multiplier, 0, 4))));
    max_gain_ = max_gain_percent > 100 ? max_gain_percent / 100.0 : 1.0;
    valid_ = true;
    return true;
}

int GrayMatch::Match(const cv::Mat& img, cv::Mat& out) const
{
    if (!valid_)
        return -1;
    cv::Mat dev;
    if (!band_.Deviation(img, mask_, 100.0, max_gain_, dev))
        return -1;
    out.create(h_, w_, CV_8UC1);
    cv::compare(dev, limit_, out, cv::CMP_GT);
    return cv::countNonZero(out);
}

void GrayMatch::Clear()
{
    band_.Reset(0, 0);
    mask_.release();
    w_ = h_ = 0;
    limit_ = 0;
    max_gain_ = 1.5;
    slack_ = 1;
    valid_ = false;
}
