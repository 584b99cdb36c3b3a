/*
 * Converts frames between pixel formats with OpenCV. Each conversion first has Fits check the
 * source's type and size, and only then creates and fills the destination, so a refused source
 * leaves it untouched.
 */
#include "vision/imaging/conversions.h"

#include <opencv2/imgproc.hpp>

namespace {

bool Fits(const cv::Mat& src, int type, int w, int h)
{
    return !src.empty() && src.type() == type && src.cols == w && src.rows == h && w > 0 && h > 0;
}

}  // namespace

bool RGB2RGBA(cv::Mat& dst, const cv::Mat& src, int w, int h)
{
    if (!Fits(src, CV_8UC3, w, h))
        return false;
    dst.create(h, w, CV_8UC4);
    cv::cvtColor(src, dst, cv::COLOR_RGB2BGRA);
    return true;
}

bool RGBA2Gray(cv::Mat& dst, const cv::Mat& src, int w, int h)
{
    if (!Fits(src, CV_8UC4, w, h))
        return false;
    dst.create(h, w, CV_8UC1);
    cv::cvtColor(src, dst, cv::COLOR_BGRA2GRAY);
    return true;
}

bool RGBA2Hue(cv::Mat& dst, const cv::Mat& src, int w, int h)
{
    if (!Fits(src, CV_8UC4, w, h))
        return false;
    dst.create(h, w, CV_8UC1);
    cv::Mat hsv;
    // The FULL variant spreads 360 degrees over the whole byte, so blue at 240 degrees becomes
    // 170; the plain one would halve degrees to 0..179.
    cv::cvtColor(src, hsv, cv::COLOR_BGR2HSV_FULL);
    cv::extractChannel(hsv, dst, 0);
    return true;
}

bool Gray2RGBA(const cv::Mat& src, cv::Mat& dst, int w, int h)
{
    if (!Fits(src, CV_8UC1, w, h))
        return false;
    dst.create(h, w, CV_8UC4);
    cv::cvtColor(src, dst, cv::COLOR_GRAY2BGRA);
    return true;
}
