#include "vision/cammerrecongnize.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "core/wizardpara.h"
#include "cycle/cycleglobals.h"
#include "vision/cameraslotdata.h"
#include "vision/cammersingleton.h"
#include "vision/imageglobals.h"
#include "vision/imaging/conversions.h"
#include "vision/measure.h"
#include "vision/regionfunctions.h"

namespace {

bool ValidStage(int stage)
{
    return stage >= 0 && stage < CammerRecong::kStages;
}

int RegionCount(const CammerSingleton& record, int stage)
{
    return std::clamp(record.roi_count[stage], 0, CammerRecong::kRegions);
}

cv::Rect ImageRect()
{
    return cv::Rect(0, 0, gImageW, gImageH);
}

}  // namespace

cv::Rect RegionBox(const CammerSingleton& record, int stage, int region)
{
    auto boxOf = [](const auto& shape) {
        return cv::Rect(shape.left, shape.top, shape.right - shape.left + 1, shape.bottom - shape.top + 1);
    };
    switch (record.roi_type[stage][region]) {
    case CammerSingleton::kRect:
        return boxOf(record.rect_shape[stage][region]);
    case CammerSingleton::kCircle:
        return boxOf(record.circle_shape[stage][region]);
    default:
        return boxOf(record.polygon_shape[stage][region]);
    }
}

CammerRecong::CammerRecong(CammerSingleton* record, CameraSlotData* slot)
    : roi_record(record), widget(slot)
{
    new_mat = cv::Mat(gImageH, gImageW, CV_8UC1, widget->new_frame.data());
    detect_mat = cv::Mat(gImageH, gImageW, CV_8UC1, widget->detect_frame.data());
    for (int s = 0; s < kStages; ++s) {
        for (int i = 0; i < kRegions; ++i)
            find_shape[s][i].Clear();
        if (gpWPara->detect_enable[s]) {
            CreateShape(s);
            VarTrain(s);
        }
    }
}

int CammerRecong::LocatingAngle()
{
    const int angle = gpWPara->rotate_angle;
    return angle >= 1 && angle <= 180 ? angle : 0;
}

std::vector<int> CammerRecong::TrainingTemplates(int stage) const
{
    std::vector<int> chosen;
    if (!widget->HasStage(stage))
        return chosen;
    const std::vector<int>& valid = widget->temp_valid[stage];
    for (int t = 0; t < static_cast<int>(valid.size()); ++t) {
        if (valid[t] == 0)
            continue;
        chosen.push_back(t);
        if (static_cast<int>(chosen.size()) >= widget->temp_count[stage])
            break;
    }
    return chosen;
}

cv::Mat CammerRecong::TemplateGrey(int stage, int t)
{
    unsigned char* pixels = widget->temp_image[stage][t].data();
    if (!gisColor)
        return cv::Mat(gImageH, gImageW, CV_8UC1, pixels);
    const cv::Mat colour(gImageH, gImageW, CV_8UC4, pixels);
    cv::Mat grey(gImageH, gImageW, CV_8UC1, widget->gray_buffer.data());
    if (gisGrayHue)
        RGBA2Gray(grey, colour, gImageW, gImageH);
    else
        RGBA2Hue(grey, colour, gImageW, gImageH);
    return grey;
}

cv::Mat CammerRecong::RegionMask(const cv::Mat& mask, cv::Rect box) const
{
    if (box.width < 1 || box.height < 1 || (box & ImageRect()) != box)
        return cv::Mat();
    if (mask.type() != CV_8UC1 || mask.cols != box.width || mask.rows != box.height)
        return cv::Mat();
    return mask;
}

void CammerRecong::CreateShape(int stage)
{
    if (!ValidStage(stage) || gpWPara->enable_correct == -1 || gisColor || !widget->HasStage(stage))
        return;
    const cv::Mat templ = TemplateGrey(stage, 0);
    const int angle = LocatingAngle();
    const int d = gpWPara->location_adge;
    for (int i = 0; i < RegionCount(*roi_record, stage); ++i) {
        if (!RegionFunctionOf(roi_record->algorithm[stage][i]).locating)
            continue;
        const cv::Rect box = RegionBox(*roi_record, stage, i);
        ref_x[stage][i] = box.x + box.width / 2;
        ref_y[stage][i] = box.y + box.height / 2;

        // A region that cannot be cut out of the template keeps no model, so that no
        // model of an earlier shape locates it.
        const cv::Mat mask = RegionMask(widget->roi_mask[stage][i], box);
        if (mask.empty())
            find_shape[stage][i].Clear();
        else
            find_shape[stage][i].CreateShape(templ(box), 0.0, 0, angle, ref_x[stage][i], ref_y[stage][i], false,
                                             255, mask, 5, 0);

        cv::Rect search(box.x - d, box.y - d, box.width + 2 * d, box.height + 2 * d);
        search &= ImageRect();
        search_rect[stage][i] = search.area() > 0 ? search : cv::Rect(0, 0, 0, 0);
    }
}

void CammerRecong::VarTrain(int stage)
{
    if (!ValidStage(stage))
        return;
    for (int i = 0; i < kRegions; ++i) {
        if (gray_match[stage][i].IsValid())
            gray_match[stage][i].Clear();
        if (surf_match[stage][i].IsValid())
            surf_match[stage][i].Clear();
    }
    if (!widget->HasStage(stage)) {
        examine_mask[stage].release();
        return;
    }

    // The ignored pixels: the operator's ignore points, then every Ignore Area region
    // through its shape. Its box outside the shape keeps the ignore points the operator
    // set there.
    const cv::Mat ignorePoints(gImageH, gImageW, CV_8UC1, widget->ignore_mask[stage].data());
    cv::Mat ignored;
    cv::compare(ignorePoints, 0, ignored, cv::CMP_NE);
    const int count = RegionCount(*roi_record, stage);
    for (int i = 0; i < count; ++i) {
        if (roi_record->algorithm[stage][i] != kFuncIgnore)
            continue;
        const cv::Rect box = RegionBox(*roi_record, stage, i);
        const cv::Mat mask = RegionMask(widget->roi_mask[stage][i], box);
        if (mask.empty())
            continue;
        cv::Mat area = ignored(box);
        area.setTo(255, mask);
    }
    cv::bitwise_not(ignored, examine_mask[stage]);

    for (int i = 0; i < count; ++i) {
        const int function = roi_record->algorithm[stage][i];
        if (!RegionFunctionOf(function).template_model && function != kFuncDistMeasure)
            continue;
        const cv::Rect box = RegionBox(*roi_record, stage, i);
        if (box.width < 1 || box.height < 1)
            continue;
        if (function == kFuncDistMeasure) {
            StoreDistReference(stage, i, box);
            continue;
        }
        const cv::Mat mask = RegionMask(widget->roi_mask[stage][i], box);
        if (mask.empty())
            continue;
        cv::Mat examined;
        cv::bitwise_and(mask, examine_mask[stage](box), examined);

        const int sensitivity = roi_record->sensibility[stage][i];
        if (function == kFuncSimilarity) {
            SURF& model = surf_match[stage][i];
            model.Create(box.width, box.height, examined);
            for (int t : TrainingTemplates(stage))
                model.AddTemp(TemplateGrey(stage, t)(box).clone(), 1, 50, sensitivity);
            model.Train(0, 0, 0, 0);
        } else {
            GrayMatch& model = gray_match[stage][i];
            model.Create(box.width, box.height, examined, 0);
            for (int t : TrainingTemplates(stage))
                model.AddTemp(TemplateGrey(stage, t)(box));
            model.Train(sensitivity, gpWPara->difference_multiplier, 100, 150);
        }
    }
}

void CammerRecong::StoreDistReference(int stage, int region, cv::Rect box)
{
    const EdgeMeasurement m = MeasureRegionEdges(TemplateGrey(stage, 0), box, roi_record->min_size[stage][region],
                                                 roi_record->sensibility[stage][region]);
    CameraSlotData::RoiDetail& detail = widget->roi_detail[stage][region];
    widget->roi_value[stage][region] = m.value;
    detail[1][0] = m.count;
    if (m.count >= 1) {
        detail[2][0] = static_cast<int>(m.first.x);
        detail[2][1] = static_cast<int>(m.first.y);
    }
    if (m.count >= 2) {
        detail[3][0] = static_cast<int>(m.last.x);
        detail[3][1] = static_cast<int>(m.last.y);
    }
}
