#include "vision/autoregion.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <QFile>
#include <opencv2/imgproc.hpp>

#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "vision/cameraslotdata.h"
#include "vision/cammersingleton.h"
#include "vision/imageglobals.h"
#include "vision/imaging/conversions.h"
#include "vision/imaging/repolygon.h"

namespace AutoRegion {

namespace {

// Pixels that differ by more than this take part.
constexpr double kThreshold = 50;
// The polygon may stray this far from the hull (image pixels).
constexpr double kTolerance = 10.0;
// When the box of the region holds no differing pixel the difference says nothing about
// the sensitivity: the Defect region's usual one.
constexpr int kDefaultSensitivity = 45;

// Template 0 of a stage as 8-bit grey: the buffer itself, or its grey reduction.
cv::Mat Grey(CameraSlotData& slot, int stage)
{
    std::vector<unsigned char>* read = slot.Template(stage, 0);
    if (!read)
        return {};
    std::vector<unsigned char>& t = *read;
    if (!gisColor) {
        if (t.size() < static_cast<size_t>(gImageW) * gImageH)
            return {};
        return cv::Mat(gImageH, gImageW, CV_8UC1, t.data());
    }
    if (t.size() < static_cast<size_t>(gImageW) * gImageH * 4)
        return {};
    const cv::Mat colour(gImageH, gImageW, CV_8UC4, t.data());
    cv::Mat grey;
    RGBA2Gray(grey, colour, gImageW, gImageH);
    return grey;
}

}  // namespace

Outcome Generate(CameraSlotData& slot, CammerSingleton& edit, int stage, const WizardPara& para)
{
    if (gDNum < 2 || stage < 0 || stage >= CammerSingleton::kStages)
        return Outcome::OneStage;
    // A stage without its file has the generated centre mask as template 0: comparing
    // against it would find the mask, not the mould.
    if (!QFile::exists(CameraSlotData::TemplatePath(slot.camera_slot, 1, 0)))
        return Outcome::NoTemplate;
    const cv::Mat a = Grey(slot, 0);
    const cv::Mat b = Grey(slot, 1);
    if (a.empty() || b.empty())
        return Outcome::NoTemplate;

    cv::Mat d;
    cv::absdiff(a, b, d);
    cv::Mat t;
    cv::threshold(d, t, kThreshold, 255, cv::THRESH_BINARY);
    const cv::Mat e30 = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(30, 30));
    const cv::Mat e50 = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(50, 50));
    const cv::Mat r3 = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
    cv::morphologyEx(t, t, cv::MORPH_OPEN, r3);
    cv::morphologyEx(t, t, cv::MORPH_CLOSE, e30);
    cv::morphologyEx(t, t, cv::MORPH_OPEN, e30);
    cv::dilate(t, t, e50);

    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(t, contours, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
    std::vector<cv::Point> all;
    for (const auto& c : contours)
        all.insert(all.end(), c.begin(), c.end());
    if (all.empty())
        return Outcome::NoDifference;
    std::vector<cv::Point> hull, polygon;
    cv::convexHull(all, hull, false, true);
    cv::approxPolyDP(hull, polygon, kTolerance, true);
    if (polygon.size() < 3)
        polygon = hull;

    // The polygon in screen units, as every shape keeps it.
    const int n = std::min<int>(static_cast<int>(polygon.size()), RePolygon::kMaxPoints);
    QVector<QPoint> points;
    points.reserve(n);
    for (int k = 0; k < n; ++k)
        points.append(QPoint(static_cast<int>(polygon[size_t(k)].x * gShowAW),
                             static_cast<int>(polygon[size_t(k)].y * gShowAH)));
    RePolygon shape(n, points.constData());
    shape.setImageRect();
    shape.SetSelected(true);

    const cv::Rect box = cv::boundingRect(polygon) & cv::Rect(0, 0, d.cols, d.rows);
    const cv::Mat k = d(box);
    const int64_t nz = cv::countNonZero(k);
    const int64_t m = static_cast<int64_t>(cv::mean(k)[0]);
    const int sensitivity =
        nz > 0 ? static_cast<int>(0.2 * static_cast<double>(m * box.width * box.height / nz)) : kDefaultSensitivity;

    edit.polygon_shape[stage][0] = shape;
    slot.edit_mask[stage][0] = shape.UpdateMask();
    edit.roi_type[stage][0] = CammerSingleton::kPolygon;
    edit.algorithm[stage][0] = 0;
    edit.sensibility[stage][0] = sensitivity;
    edit.min_size[stage][0] = para.minimum_size;
    edit.max_area[stage][0] = para.minimum_area;
    edit.roi_count[stage] = 1;
    return Outcome::Made;
}

}  // namespace AutoRegion
