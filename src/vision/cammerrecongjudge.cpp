// Position correction and region judging of the detection engine: the two steps the
// detection cycle runs on every camera when a stage's delay has run out.

#include "vision/cammerrecongnize.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "core/wizardpara.h"
#include "cycle/cycleglobals.h"
#include "vision/cameraslotdata.h"
#include "vision/cammersingleton.h"
#include "vision/imageglobals.h"
#include "vision/imaging/blobs.h"
#include "vision/imaging/conversions.h"
#include "vision/imaging/transforms.h"
#include "vision/judgingseams.h"
#include "vision/measure.h"
#include "vision/paramroi.h"
#include "vision/regionfunctions.h"
#include "vision/regionverdict.h"

namespace {

int JudgedRegionCount(const CammerSingleton& record, int stage)
{
    return std::clamp(record.roi_count[stage], 0, CammerRecong::kRegions);
}

// Opening with an elliptical k x k element; a side of 1 leaves the image as it is.
void OpenImage(const cv::Mat& in, cv::Mat& out, int k)
{
    if (k <= 1) {
        in.copyTo(out);
        return;
    }
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(k, k));
    cv::morphologyEx(in, out, cv::MORPH_OPEN, element, cv::Point(-1, -1), 1);
}

}  // namespace

void CammerRecong::ShapeMatch()
{
    unsigned char* detect = widget->detect_frame.data();
    const size_t bytes = widget->detect_frame.size();
    if (gpWPara->enable_correct == -1 || gisColor) {
        std::memcpy(detect, widget->new_frame.data(), std::min(bytes, widget->new_frame.size()));
        return;
    }
    std::memset(detect, 0, bytes);
    const int stage = JudgingSeams::CurrentStage();
    if (stage < 0 || stage >= kStages)
        return;

    // Only the pixels of each region's box are corrected: the same pixels as correcting
    // the whole frame and keeping its box, at the cost of the box alone.
    const bool turn = LocatingAngle() != 0;
    cv::Mat corrected;
    for (int i = 0; i < JudgedRegionCount(*roi_record, stage); ++i) {
        if (!RegionFunctionOf(roi_record->algorithm[stage][i]).locating)
            continue;
        const FindShape& model = find_shape[stage][i];
        if (!model.IsValid())
            continue;
        const cv::Rect box = RegionBox(*roi_record, stage, i);
        const cv::Mat mask = RegionMask(widget->roi_mask[stage][i], box);
        if (mask.empty())
            continue;

        const cv::Rect search = search_rect[stage][i];
        double x = 0, y = 0, score = 0, angle = 0;
        const bool found = search.area() > 0 && model.Find(new_mat(search), 0, &x, &y, &score, &angle);
        cv::Mat target = detect_mat(box);
        if (!found) {
            new_mat(box).copyTo(target, mask);
            continue;
        }
        const cv::Point2d shift = model.ShiftBack(x, y, search.tl());
        if (turn)
            TransformImage(new_mat, corrected, shift, cv::Point2d(ref_x[stage][i], ref_y[stage][i]), angle, box);
        else
            MoveImage(new_mat, corrected, int(std::lround(shift.x)), int(std::lround(shift.y)), box);
        corrected.copyTo(target, mask);
    }
}

cv::Mat CammerRecong::JudgedImage()
{
    if (!gisColor)
        return detect_mat;
    const cv::Mat colour(gImageH, gImageW, CV_8UC4, widget->detect_frame.data());
    cv::Mat grey(gImageH, gImageW, CV_8UC1, widget->gray_buffer.data());
    if (gisGrayHue)
        RGBA2Gray(grey, colour, gImageW, gImageH);
    else
        RGBA2Hue(grey, colour, gImageW, gImageH);
    return grey;
}

void CammerRecong::Run(int stage)
{
    widget->camera_ok = true;
    if (stage < 0 || stage >= kStages)
        return;
    const int count = JudgedRegionCount(*roi_record, stage);
    for (int i = 0; i < count; ++i)
        widget->roi_ok[stage][i] = true;

    const JudgeSettings settings = JudgeSettingsOf(*gpWPara);
    const bool collect = settings.cnt_net_enable != 0 && JudgingSeams::CycleTrigger() != 0;
    const cv::Mat judged = JudgedImage();
    cv::Mat defect(gImageH, gImageW, CV_8UC1, widget->defect_mask.data());
    defect.setTo(0);

    cv::Mat examined, out, opened;
    for (int i = 0; i < count; ++i) {
        const int function = roi_record->algorithm[stage][i];
        CameraSlotData::RoiDetail& detail = widget->roi_detail[stage][i];
        int& value = widget->roi_value[stage][i];
        bool& regionOk = widget->roi_ok[stage][i];
        if (!RegionFunctionOf(function).judged) {
            value = 0;
            ClearMarks(detail);
            continue;
        }

        const RegionWindow w = RegionWindowOf(RegionBox(*roi_record, stage, i), widget->roi_mask[stage][i],
                                              examine_mask[stage], judged.size());
        if (w.code != kRegionConsistent) {
            // The operator must see which region could not be judged, not only that the
            // camera failed.
            regionOk = false;
            widget->camera_ok = false;
            value = 0;
            ClearMarks(detail);
            JudgingSeams::Record(RegionRunErrorText(widget->camera_slot, stage, w.code));
            continue;
        }
        const cv::Rect& box = w.box;
        const int p0 = roi_record->min_size[stage][i];
        const int p1 = roi_record->sensibility[stage][i];
        const int p2 = roi_record->max_area[stage][i];

        RegionVerdict verdict;
        if (function == kFuncDistMeasure) {
            const EdgeMeasurement now = MeasureRegionEdges(judged, RegionBox(*roi_record, stage, i), p0, p1);
            const DistanceVerdict d = JudgeDistance(now, ReferenceEdgeCount(detail), ReferenceFirstEdge(detail), p2);
            value = d.value;
            StoreMeasuredEdges(detail, now);
            verdict = d.verdict;
        } else {
            const cv::Mat crop = judged(box);
            out.create(box.size(), CV_8UC1);
            out.setTo(0);
            int score = 0;
            if (function == kFuncDefect) {
                if (gray_match[stage][i].IsValid())
                    gray_match[stage][i].Match(crop, out);
            } else if (function == kFuncSimilarity) {
                if (surf_match[stage][i].IsValid())
                    score = static_cast<int>(surf_match[stage][i].Match(crop, out));
            } else {
                const GreyWindow g = GreyWindowOf(function, p0, p1);
                cv::bitwise_and(w.mask, examine_mask[stage](box), examined);
                cv::inRange(crop, cv::Scalar(g.lo), cv::Scalar(g.hi), out);
                cv::bitwise_and(out, examined, out);
            }
            const int k = KernelSizeOf(function, p0, settings);
            const bool countFunction = function == kFuncWhiteNum || function == kFuncBlackNum;
            if (countFunction && CountKernelSwallowsBox(k, box.size()))
                out.setTo(0);
            OpenImage(out, opened, k);
            opened.copyTo(defect(box));

            // A region that found nothing (the usual case) needs no blob analysis.
            const CBlobResult blobs = cv::countNonZero(opened) ? CBlobResult(opened, nullptr, 0) : CBlobResult();
            value = 0;
            ClearMarks(detail);
            for (int b = 0; b < blobs.GetNumBlobs(); ++b) {
                const CBlob blob = blobs.GetBlob(b);
                value += blob.Area();
                AddMark(detail, blob.GetBoundingBox() + box.tl());
            }
            if (function == kFuncSimilarity)
                value = score;
            else if (countFunction)
                value = blobs.GetNumBlobs();
            verdict = JudgeMeasuredValue(function, value, p1, p2, settings);
        }

        if (!verdict.ok) {
            regionOk = false;
            widget->camera_ok = false;
        }
        if (collect)
            g_listParamROI.append(
                MakeParamRoi(widget->camera_slot, stage, i, function, value, verdict, widget->camera_ok));
    }
}
