#include "vision/cammerrecongnize.h"

#include <algorithm>
#include <cmath>

#include <glog/logging.h>
#include <opencv2/imgproc.hpp>

#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "vision/cameraslotdata.h"
#include "vision/cammersingleton.h"
#include "vision/imageglobals.h"
#include "vision/imaging/conversions.h"
#include "vision/imaging/transforms.h"
#include "vision/judgingseams.h"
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

cv::Mat CammerRecong::GreyOf(std::vector<unsigned char>& frame)
{
    if (gImageW <= 0 || gImageH <= 0 || frame.size() < size_t(std::max(gColorLen, 0))
        || size_t(gColorLen) < size_t(gImageW) * size_t(gImageH) * (gisColor ? 4 : 1))
        return cv::Mat();
    if (!gisColor)
        return cv::Mat(gImageH, gImageW, CV_8UC1, frame.data());
    if (widget->gray_buffer.size() < size_t(gImageW) * size_t(gImageH))
        return cv::Mat();
    const cv::Mat colour(gImageH, gImageW, CV_8UC4, frame.data());
    cv::Mat grey(gImageH, gImageW, CV_8UC1, widget->gray_buffer.data());
    if (gisGrayHue)
        RGBA2Gray(grey, colour, gImageW, gImageH);
    else
        RGBA2Hue(grey, colour, gImageW, gImageH);
    return grey;
}

cv::Mat CammerRecong::TemplateGrey(int stage, int t)
{
    std::vector<unsigned char>* templ = widget->Template(stage, t);
    return templ ? GreyOf(*templ) : cv::Mat();
}

cv::Mat CammerRecong::RegionMask(const cv::Mat& mask, cv::Rect box) const
{
    if (box.width < 1 || box.height < 1 || (box & ImageRect()) != box)
        return cv::Mat();
    if (mask.type() != CV_8UC1 || mask.cols != box.width || mask.rows != box.height)
        return cv::Mat();
    return mask;
}

cv::Rect CammerRecong::LocatingBox(cv::Rect box)
{
    if (box.width >= kSmallSide && box.height >= kSmallSide)
        return box;
    // Each side shorter than kContextSide grows about the box's centre, kept inside the
    // image (moved in from an edge rather than cut).
    auto grow = [](int at, int length, int limit) {
        if (length >= kContextSide || limit < kContextSide)
            return std::make_pair(at, length);
        const int from = std::clamp(at + length / 2 - kContextSide / 2, 0, limit - kContextSide);
        return std::make_pair(from, int(kContextSide));
    };
    const auto [x, w] = grow(box.x, box.width, gImageW);
    const auto [y, h] = grow(box.y, box.height, gImageH);
    return cv::Rect(x, y, w, h) & ImageRect();
}

void CammerRecong::CreateShape(int stage)
{
    if (!ValidStage(stage) || gpWPara->enable_correct == -1 || gisColor || !widget->HasStage(stage))
        return;
    const cv::Mat templ = TemplateGrey(stage, 0);
    const int d = gpWPara->location_adge;
    for (int i = 0; i < RegionCount(*roi_record, stage); ++i) {
        if (!RegionFunctionOf(roi_record->algorithm[stage][i]).locating)
            continue;
        const cv::Rect box = RegionBox(*roi_record, stage, i);
        ref_x[stage][i] = box.x + box.width / 2;
        ref_y[stage][i] = box.y + box.height / 2;
        const cv::Rect located = CreateRegionShape(stage, i, templ, box);
        if (!find_shape[stage][i].IsValid() && !RegionMask(widget->roi_mask[stage][i], box).empty())
            LOG(WARNING) << "camera " << widget->camera_slot << ", stage " << stage << ", region " << i
                         << ": no locating model, the region is judged where it lies, uncorrected";

        cv::Rect search(located.x - d, located.y - d, located.width + 2 * d, located.height + 2 * d);
        search &= ImageRect();
        search_rect[stage][i] = search.area() > 0 ? search : cv::Rect(0, 0, 0, 0);
        find_shape[stage][i].SetSearchSize(search_rect[stage][i].size());
    }
}

cv::Rect CammerRecong::CreateRegionShape(int stage, int region, const cv::Mat& templ, cv::Rect box)
{
    // A region that cannot be cut out of the template keeps no model, so that no model
    // of an earlier shape locates it.
    FindShape& model = find_shape[stage][region];
    model.Clear();
    const cv::Mat mask = RegionMask(widget->roi_mask[stage][region], box);
    if (templ.empty() || mask.empty())
        return box;
    const int angle = LocatingAngle();
    cv::Rect context = LocatingBox(box);
    if (context == box) {
        if (model.CreateShape(templ(box), 0.0, 0, angle, ref_x[stage][region], ref_y[stage][region], false, 255,
                              mask, 5, 0))
            return box;
        // Too thin for its turns (the pixels inside the region at every angle run out):
        // the surroundings locate it.
        context = cv::Rect(box.x - kContextSide / 2, box.y - kContextSide / 2, box.width + kContextSide,
                           box.height + kContextSide)
                  & ImageRect();
    }
    // A small region is located by what surrounds it, which moves with it.
    if (model.CreateShape(templ(context), 0.0, 0, angle, context.x + context.width / 2,
                          context.y + context.height / 2, false, 255, cv::Mat(), 5, 0))
        return context;
    return box;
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
    MakeExamineMask(stage);
    if (!widget->HasStage(stage))
        return;

    const int count = RegionCount(*roi_record, stage);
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
        const cv::Mat examined = mask.empty() ? cv::Mat() : Examined(stage, mask, box);
        if (examined.empty())
            continue;

        const int sensitivity = roi_record->sensibility[stage][i];
        if (function == kFuncSimilarity) {
            SURF& model = surf_match[stage][i];
            model.Create(box.width, box.height, examined);
            const TemplateSet set = RegisteredTemplates(stage, i, box);
            for (const cv::Mat& cutout : set.cutouts)
                model.AddTemp(cutout, 1, 50, sensitivity);
            // The marks' band takes a whole pixel at least.
            model.SetSlack(std::max(1, set.slack));
            model.Train(0, 0, 0, 0);
        } else {
            GrayMatch& model = gray_match[stage][i];
            model.Create(box.width, box.height, examined, 0);
            const TemplateSet set = RegisteredTemplates(stage, i, box);
            for (const cv::Mat& cutout : set.cutouts)
                model.AddTemp(cutout);
            model.SetSlack(set.slack);
            model.Train(sensitivity, gpWPara->difference_multiplier, 100, 150);
        }
    }
}

void CammerRecong::MakeExamineMask(int stage)
{
    examine_mask[stage].release();
    examines_all[stage] = false;
    std::vector<unsigned char>& buffer = examine_buffer[stage];
    if (!widget->HasStage(stage)) {
        std::vector<unsigned char>().swap(buffer);
        return;
    }
    // The ignored pixels: the operator's ignore points (any non-zero byte), then every
    // Ignore Area region through its shape. Its box outside the shape keeps the ignore
    // points the operator set there.
    const size_t pixels = static_cast<size_t>(gImageW) * static_cast<size_t>(gImageH);
    std::vector<unsigned char>& points = widget->ignore_mask[stage];
    const bool hasPoints = points.size() == pixels &&
                           std::any_of(points.begin(), points.end(), [](unsigned char p) { return p != 0; });
    std::vector<int> areas;
    const int count = RegionCount(*roi_record, stage);
    for (int i = 0; i < count; ++i) {
        if (roi_record->algorithm[stage][i] == kFuncIgnore &&
            !RegionMask(widget->roi_mask[stage][i], RegionBox(*roi_record, stage, i)).empty())
            areas.push_back(i);
    }
    if (!hasPoints && areas.empty()) {
        // Most stages ignore nothing: a mask of the whole frame would say nothing.
        std::vector<unsigned char>().swap(buffer);
        examines_all[stage] = true;
        return;
    }
    if (!CameraSlotData::MakeBuffer(buffer, pixels)) {
        LOG(ERROR) << "camera " << widget->camera_slot + 1 << ", stage " << stage + 1
                   << ": no memory for the examine mask; the stage's regions are judged NG";
        return;
    }
    cv::Mat examine(gImageH, gImageW, CV_8UC1, buffer.data());
    if (hasPoints)
        cv::compare(cv::Mat(gImageH, gImageW, CV_8UC1, points.data()), 0, examine, cv::CMP_EQ);
    else
        examine.setTo(255);
    for (int i : areas) {
        const cv::Rect box = RegionBox(*roi_record, stage, i);
        examine(box).setTo(0, widget->roi_mask[stage][i]);
    }
    examine_mask[stage] = examine;
}

cv::Mat CammerRecong::Examined(int stage, const cv::Mat& mask, cv::Rect box) const
{
    cv::Mat examined;
    if (!ValidStage(stage))
        return examined;
    if (examines_all[stage])
        mask.copyTo(examined);
    else if (!examine_mask[stage].empty())
        cv::bitwise_and(mask, examine_mask[stage](box), examined);
    return examined;
}

namespace {

// Registration of the templates of a region onto template 0.
constexpr int kRegisterContext = 8;     // pixels of context around the box
constexpr int kRegisterReach = 24;      // how far a template may lie off template 0: two
                                        // captures shaken 6 px apart each way, and a turn
constexpr int kRegisterAngle = 2;       // degrees a template may be turned
constexpr double kRegisterScore = 70;   // percent of match a registered template needs

}  // namespace

CammerRecong::TemplateSet CammerRecong::RegisteredTemplates(int stage, int region, cv::Rect box)
{
    TemplateSet set;
    // Colour templates are reduced into the one grey buffer: each is copied out first.
    auto greyOf = [&](int t) {
        const cv::Mat g = TemplateGrey(stage, t);
        return gisColor ? g.clone() : g;
    };
    const std::vector<int> chosen = TrainingTemplates(stage);
    if (chosen.empty())
        return set;
    const cv::Mat reference = greyOf(chosen.front());
    if (reference.empty())
        return set;
    set.cutouts.push_back(reference(box).clone());

    const cv::Rect context = cv::Rect(box.x - kRegisterContext, box.y - kRegisterContext,
                                      box.width + 2 * kRegisterContext, box.height + 2 * kRegisterContext)
                             & ImageRect();
    const cv::Rect search = cv::Rect(context.x - kRegisterReach, context.y - kRegisterReach,
                                     context.width + 2 * kRegisterReach, context.height + 2 * kRegisterReach)
                            & ImageRect();
    FindShape model;
    model.CreateShape(reference(context), 0.0, 0, kRegisterAngle, context.x + context.width / 2,
                      context.y + context.height / 2, false, 255, cv::Mat(), 5, 0);
    const bool registering = model.HasStructure();
    double worst = 0;
    for (size_t k = 1; k < chosen.size(); ++k) {
        const cv::Mat templ = greyOf(chosen[k]);
        if (templ.empty())
            continue;
        // Nothing to register by (a featureless box), or a judged frame the operator
        // added: position correction has put its regions onto template 0's already, and
        // its black surroundings are no content to register by. Taken as captured.
        if (!registering || BlackOutsideRegions(templ, stage, context)) {
            set.cutouts.push_back(templ(box).clone());
            continue;
        }
        const cv::Point origin = search.tl();
        double x = 0, y = 0, score = 0, angle = 0;
        if (!model.Find(templ(search), 0, &x, &y, &score, &angle, &origin) || score < kRegisterScore) {
            // The operator chose this template: its look is learned where it was
            // captured rather than judged NG again.
            const QString text = QStringLiteral("TEMPLATE KEPT UNALIGNED = %1, %2, %3, %4")
                                     .arg(widget->camera_slot).arg(stage).arg(region).arg(chosen[k]);
            LOG(WARNING) << text.toStdString() << ": template learned where it was captured, not registered (match "
                         << score << " %)";
            JudgingSeams::Record(text);
            set.cutouts.push_back(templ(box).clone());
            continue;
        }
        const cv::Point2d shift = model.ShiftBack(x, y, origin);
        cv::Mat aligned;
        if (std::hypot(shift.x, shift.y) < 0.25 && std::abs(angle) < 0.05) {
            // Already in place: not resampled, so not blurred.
            aligned = templ(box).clone();
        } else {
            TransformImage(templ, aligned, shift, cv::Point2d(model.Centre()), angle, box);
            // What is left of the offset, measured again on the registered template.
            cv::Mat again;
            TransformImage(templ, again, shift, cv::Point2d(model.Centre()), angle, search);
            double x2 = 0, y2 = 0, s2 = 0, a2 = 0;
            if (model.Find(again, 0, &x2, &y2, &s2, &a2, &origin)) {
                const cv::Point2d rest = model.ShiftBack(x2, y2, origin);
                worst = std::max(worst, std::hypot(rest.x, rest.y));
            } else {
                worst = std::max(worst, 2.0);
            }
        }
        set.cutouts.push_back(aligned);
    }
    // Half a pixel of slack where registration left less than that (a corrected frame is
    // resampled at a fraction of a pixel, which puts values between two neighbours' at
    // every edge), else a pixel, or two where the templates still lie more than a pixel
    // off each other.
    set.slack = worst <= 0.5 ? 0 : worst <= 1.0 ? 1 : 2;
    return set;
}

bool CammerRecong::BlackOutsideRegions(const cv::Mat& templ, int stage, cv::Rect area) const
{
    // The pixels of the area that position correction leaves black: outside every
    // region it corrects.
    cv::Mat outside(area.size(), CV_8UC1, cv::Scalar(255));
    const int count = RegionCount(*roi_record, stage);
    for (int i = 0; i < count; ++i) {
        if (!RegionFunctionOf(roi_record->algorithm[stage][i]).locating)
            continue;
        const cv::Rect box = RegionBox(*roi_record, stage, i);
        const cv::Mat mask = RegionMask(widget->roi_mask[stage][i], box);
        const cv::Rect overlap = box & area;
        if (mask.empty() || overlap.area() == 0)
            continue;
        outside(overlap - area.tl()).setTo(0, mask(overlap - box.tl()));
    }
    if (cv::countNonZero(outside) == 0)
        return false;  // nothing to tell by
    cv::Mat lit;
    cv::compare(templ(area), 0, lit, cv::CMP_NE);
    cv::bitwise_and(lit, outside, lit);
    return cv::countNonZero(lit) == 0;
}

void CammerRecong::StoreDistReference(int stage, int region, cv::Rect box)
{
    // Without a template 0 there is no reference: judging then finds the region NG.
    const cv::Mat templ = TemplateGrey(stage, 0);
    const EdgeMeasurement m = templ.empty() ? EdgeMeasurement{}
                                            : MeasureRegionEdges(templ, box, roi_record->min_size[stage][region],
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
