// Position correction and region judging of the detection engine: the two steps the
// detection cycle runs on every camera when a stage's delay has run out.

#include "vision/cammerrecongnize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "vision/cameraslotdata.h"
#include "vision/cammersingleton.h"
#include "vision/imageglobals.h"
#include "vision/imaging/blobs.h"
#include "vision/imaging/opening.h"
#include "vision/imaging/transforms.h"
#include "vision/judgingseams.h"
#include "vision/measure.h"
#include "vision/paramroi.h"
#include "vision/regionfunctions.h"
#include "vision/regionverdict.h"

namespace {

// A region located this many pixels away from where the stage's other regions say the
// frame moved has found something else.
constexpr int kStrayShift = 10;

int JudgedRegionCount(const CammerSingleton& record, int stage)
{
    return std::clamp(record.roi_count[stage], 0, CammerRecong::kRegions);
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

    // Each region is located first, then its box is corrected: only the pixels of the
    // box, the same pixels as correcting the whole frame and keeping its box, at the cost
    // of the box alone.
    struct Located {
        bool found = false;
        cv::Point2d shift;
        double angle = 0;
    };
    const int count = JudgedRegionCount(*roi_record, stage);
    std::vector<Located> located(static_cast<size_t>(count));
    std::vector<double> xs, ys;
    for (int i = 0; i < count; ++i) {
        if (!RegionFunctionOf(roi_record->algorithm[stage][i]).locating)
            continue;
        // A region without a locating model (training said why in the log) is judged
        // where it lies rather than on black pixels.
        const FindShape& model = find_shape[stage][i];
        const cv::Rect search = search_rect[stage][i];
        const cv::Point origin = search.tl();
        double x = 0, y = 0, score = 0, angle = 0;
        Located& l = located[size_t(i)];
        l.found = model.IsValid() && search.area() > 0
                  && model.Find(new_mat(search), 0, &x, &y, &score, &angle, &origin);
        if (l.found) {
            l.shift = model.ShiftBack(x, y, origin);
            l.angle = angle;
            xs.push_back(l.shift.x);
            ys.push_back(l.shift.y);
        }
    }
    // The regions of a stage move together with the mould and the camera: one turn
    // about the frame's centre and one shift. With three or more located, one found far
    // from where the others say it lies has locked onto a look-alike (a part left in its
    // own cavity lowers its match there): it is searched again there, and judged
    // uncorrected when it is not found there.
    if (xs.size() >= 3) {
        std::vector<double> angles;
        for (const Located& l : located)
            if (l.found)
                angles.push_back(l.angle);
        std::nth_element(angles.begin(), angles.begin() + angles.size() / 2, angles.end());
        const double a = angles[angles.size() / 2] * CV_PI / 180.0;
        const cv::Point2d pivot(gImageW / 2.0, gImageH / 2.0);
        // Where the common turn takes a trained centre c, less c (see transforms.h).
        auto turned = [&](cv::Point2d c) {
            const cv::Point2d d = c - pivot;
            return cv::Point2d(d.x * std::cos(a) + d.y * std::sin(a), -d.x * std::sin(a) + d.y * std::cos(a)) + pivot
                   - c;
        };
        xs.clear();
        ys.clear();
        for (int i = 0; i < count; ++i) {
            const Located& l = located[size_t(i)];
            if (!l.found)
                continue;
            const cv::Point2d common = l.shift + turned(cv::Point2d(find_shape[stage][i].Centre()));
            xs.push_back(common.x);
            ys.push_back(common.y);
        }
        std::nth_element(xs.begin(), xs.begin() + xs.size() / 2, xs.end());
        std::nth_element(ys.begin(), ys.begin() + ys.size() / 2, ys.end());
        const cv::Point2d common(xs[xs.size() / 2], ys[ys.size() / 2]);
        for (int i = 0; i < count; ++i) {
            Located& l = located[size_t(i)];
            const FindShape& model = find_shape[stage][i];
            const cv::Point2d expected = common - turned(cv::Point2d(model.Centre()));
            if (!l.found || cv::norm(l.shift - expected) <= kStrayShift)
                continue;
            const cv::Size size = model.Size();
            const cv::Point at(int(std::lround(model.Centre().x - expected.x)) - size.width / 2 - kStrayShift,
                               int(std::lround(model.Centre().y - expected.y)) - size.height / 2 - kStrayShift);
            const cv::Rect near = cv::Rect(at, size + cv::Size(2 * kStrayShift, 2 * kStrayShift))
                                  & cv::Rect(0, 0, gImageW, gImageH);
            const cv::Point origin = near.tl();
            double x = 0, y = 0, score = 0, angle = 0;
            l.found = near.width >= size.width && near.height >= size.height
                      && model.Find(new_mat(near), 0, &x, &y, &score, &angle, &origin);
            l.shift = l.found ? model.ShiftBack(x, y, origin) : cv::Point2d();
            l.angle = angle;
        }
    }

    const bool turn = LocatingAngle() != 0;
    cv::Mat corrected;
    for (int i = 0; i < count; ++i) {
        if (!RegionFunctionOf(roi_record->algorithm[stage][i]).locating)
            continue;
        const cv::Rect box = RegionBox(*roi_record, stage, i);
        const cv::Mat mask = RegionMask(widget->roi_mask[stage][i], box);
        if (mask.empty())
            continue;
        cv::Mat target = detect_mat(box);
        const Located& l = located[size_t(i)];
        if (!l.found) {
            new_mat(box).copyTo(target, mask);
            continue;
        }
        if (turn)
            TransformImage(new_mat, corrected, l.shift, cv::Point2d(find_shape[stage][i].Centre()), l.angle, box);
        else
            MoveImage(new_mat, corrected, int(std::lround(l.shift.x)), int(std::lround(l.shift.y)), box);
        corrected.copyTo(target, mask);
    }
}

// What judging one region of a stage reads.
struct CammerRecong::JudgeContext {
    int stage;
    cv::Mat judged;  // the judged image (whole frame)
    cv::Mat defect;  // over the slot's defect_mask
    JudgeSettings settings;
    bool collect;    // results go to the plant link
};

void CammerRecong::Run(int stage)
{
    widget->camera_ok = true;
    if (stage < 0 || stage >= kStages)
        return;
    if (widget->StageShort(stage)) {
        // A template of the stage could not be kept: never an OK judged without it.
        widget->camera_ok = false;
        return;
    }
    const int count = JudgedRegionCount(*roi_record, stage);
    for (int i = 0; i < count; ++i)
        widget->roi_ok[stage][i] = true;

    JudgeContext ctx;
    ctx.stage = stage;
    ctx.settings = JudgeSettingsOf(*gpWPara);
    ctx.collect = ctx.settings.cnt_net_enable != 0 && JudgingSeams::CycleTrigger() != 0;
    ctx.judged = GreyOf(widget->detect_frame);
    // A frame that is not there, or not of the image size, shows nothing of the mould:
    // never an OK.
    if (ctx.judged.empty() || gImageW <= 0 || gImageH <= 0 ||
        widget->defect_mask.size() < size_t(gImageW) * size_t(gImageH)) {
        widget->camera_ok = false;
        return;
    }
    ctx.defect = cv::Mat(gImageH, gImageW, CV_8UC1, widget->defect_mask.data());
    ctx.defect.setTo(0);
    for (int i = 0; i < count; ++i)
        JudgeRegion(ctx, i);
}

void CammerRecong::JudgeRegion(const JudgeContext& ctx, int i)
{
    const int stage = ctx.stage;
    const int function = roi_record->algorithm[stage][i];
    CameraSlotData::RoiDetail& detail = widget->roi_detail[stage][i];
    int& value = widget->roi_value[stage][i];
    if (!RegionFunctionOf(function).judged) {
        value = 0;
        ClearMarks(detail);
        return;
    }
    cv::Rect box;
    cv::Mat mask;
    if (!RegionIsConsistent(ctx, i, &box, &mask))
        return;

    const int p0 = roi_record->min_size[stage][i];
    const int p1 = roi_record->sensibility[stage][i];
    const int p2 = roi_record->max_area[stage][i];
    RegionVerdict verdict;
    if (function == kFuncDistMeasure) {
        const EdgeMeasurement now = MeasureRegionEdges(ctx.judged, RegionBox(*roi_record, stage, i), p0, p1);
        const DistanceVerdict d = JudgeDistance(now, ReferenceEdgeCount(detail), ReferenceFirstEdge(detail), p2);
        value = d.value;
        StoreMeasuredEdges(detail, now);
        verdict = d.verdict;
    } else {
        cv::Mat out, opened;
        int score = 0;
        FoundPixels(ctx, i, box, mask, out, &score);
        const int k = KernelSizeOf(function, p0, ctx.settings);
        const bool countFunction = function == kFuncWhiteNum || function == kFuncBlackNum;
        if (countFunction && CountKernelSwallowsBox(k, box.size()))
            out.setTo(0);
        OpenBinary(out, opened, k);
        opened.copyTo(ctx.defect(box));

        int blobs = 0;
        value = MeasureBlobs(opened, box, detail, &blobs);
        if (function == kFuncSimilarity)
            value = score;
        else if (countFunction)
            value = blobs;
        verdict = JudgeMeasuredValue(function, value, p1, p2, ctx.settings);
    }

    if (!verdict.ok) {
        widget->roi_ok[stage][i] = false;
        widget->camera_ok = false;
    }
    if (ctx.collect)
        JudgingSeams::AddRegionResult(MakeParamRoi(widget->camera_slot, stage, i, function, value, verdict, widget->camera_ok));
}

bool CammerRecong::RegionIsConsistent(const JudgeContext& ctx, int i, cv::Rect* box, cv::Mat* mask)
{
    // A stage that examines all keeps no examine mask: any non-empty one stands for it.
    static const cv::Mat wholeImage(1, 1, CV_8UC1, cv::Scalar(255));
    const cv::Mat& examine = examines_all[ctx.stage] ? wholeImage : examine_mask[ctx.stage];
    const RegionWindow w = RegionWindowOf(RegionBox(*roi_record, ctx.stage, i), widget->roi_mask[ctx.stage][i],
                                          examine, ctx.judged.size());
    if (w.code == kRegionConsistent) {
        *box = w.box;
        *mask = w.mask;
        return true;
    }
    // The operator must see which region could not be judged, not only that the camera
    // failed.
    widget->roi_ok[ctx.stage][i] = false;
    widget->camera_ok = false;
    widget->roi_value[ctx.stage][i] = 0;
    ClearMarks(widget->roi_detail[ctx.stage][i]);
    JudgingSeams::Record(RegionRunErrorText(widget->camera_slot, ctx.stage, w.code));
    return false;
}

void CammerRecong::FoundPixels(const JudgeContext& ctx, int i, cv::Rect box, const cv::Mat& mask, cv::Mat& out,
                               int* score)
{
    const int stage = ctx.stage;
    const int function = roi_record->algorithm[stage][i];
    const cv::Mat crop = ctx.judged(box);
    out.create(box.size(), CV_8UC1);
    out.setTo(0);
    *score = 0;
    if (function == kFuncDefect) {
        if (gray_match[stage][i].IsValid())
            gray_match[stage][i].Match(crop, out);
    } else if (function == kFuncSimilarity) {
        if (surf_match[stage][i].IsValid())
            *score = static_cast<int>(surf_match[stage][i].Match(crop, out));
    } else {
        const GreyWindow g = GreyWindowOf(function, roi_record->min_size[stage][i], roi_record->sensibility[stage][i]);
        const cv::Mat examined = Examined(stage, mask, box);
        cv::inRange(crop, cv::Scalar(g.lo), cv::Scalar(g.hi), out);
        cv::bitwise_and(out, examined, out);
    }
}

int CammerRecong::MeasureBlobs(const cv::Mat& opened, cv::Rect box, CameraSlotData::RoiDetail& detail, int* blobs)
{
    // A region that found nothing (the usual case) needs no blob analysis.
    const CBlobResult found = cv::countNonZero(opened) ? CBlobResult(opened, nullptr, 0) : CBlobResult();
    int area = 0;
    ClearMarks(detail);
    for (int b = 0; b < found.GetNumBlobs(); ++b) {
        const CBlob blob = found.GetBlob(b);
        area += blob.Area();
        AddMark(detail, blob.GetBoundingBox() + box.tl());
    }
    *blobs = found.GetNumBlobs();
    return area;
}
