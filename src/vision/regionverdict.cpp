/*
 * Works on both sides of a region's measurement: beforehand it derives the grey window and kernel
 * size from the packed parameters and clips the region to the image, afterwards it compares the
 * measured value with its limits. JudgeSettings is copied from the parameters and passed along,
 * and no state is kept here between calls. Distance regions have their own judgement, against
 * reference words kept in the caller's detail record. Marks and edge points share entries of that
 * record, so a region can hold only one of the two.
 */
#include "vision/regionverdict.h"

#include <algorithm>
#include <cstdint>

#include <QString>

#include "core/wizardpara.h"
#include "vision/measure.h"
#include "vision/packedparam.h"
#include "vision/regionfunctions.h"

namespace {

int Byte0(int v) { return PackedParam::Byte(v, 0); }
int Byte1(int v) { return PackedParam::Byte(v, 1); }

}  // namespace

JudgeSettings JudgeSettingsOf(const WizardPara& para)
{
    JudgeSettings s;
    s.enable_display_detail = para.enable_display_detail;
    s.minimum_size = para.minimum_size;
    s.minimum_area = para.minimum_area;
    s.template_is_ng = para.template_is_ng;
    s.min_spot = para.min_spot;
    s.cnt_net_enable = para.cnt_net_enable;
    return s;
}

bool IsGreyWindowFunction(int function)
{
    switch (function) {
    case kFuncSpot:
    case kFuncBlackArea:
    case kFuncWhiteArea:
    case kFuncWhiteNum:
    case kFuncBlackNum:
        return true;
    default:
        return false;
    }
}

GreyWindow GreyWindowOf(int function, int p0, int p1)
{
    switch (function) {
    case kFuncSpot:
        // The two bytes may come in either order: P0 = 10340 (40 * 256 + 100) gives the window
        // 40..100, and so does the swapped pair.
        return {std::min(Byte0(p0), Byte1(p0)), std::max(Byte0(p0), Byte1(p0))};
    case kFuncBlackArea:
    case kFuncBlackNum:
        // The threshold grey belongs to both sides: with 60 in byte 0 of P1, black is 0..60 and
        // white is 60..255.
        return {0, Byte0(p1)};
    case kFuncWhiteArea:
    case kFuncWhiteNum:
        return {Byte0(p1), 255};
    default:
        return {};
    }
}

int KernelSizeOf(int function, int p0, const JudgeSettings& settings)
{
    int64_t k = 1;
    switch (function) {
    case kFuncDefect:
        k = settings.enable_display_detail ? p0 : settings.minimum_size;
        break;
    case kFuncSimilarity:
        k = 1;
        break;
    case kFuncWhiteNum:
    case kFuncBlackNum:
        // Doubling plus one keeps the side odd, so P0 = 3 gives 7. The 64-bit product cannot
        // overflow for a large P0 before the clamp below.
        k = 2 * static_cast<int64_t>(p0) + 1;
        break;
    default:
        k = settings.min_spot;
        break;
    }
    // A kernel side of 0 or less has no structuring element; 1 leaves the image as it is.
    // Far beyond any image side, a larger kernel changes nothing either.
    return static_cast<int>(std::clamp<int64_t>(k, 1, 1 << 20));
}

bool CountKernelSwallowsBox(int kernel, cv::Size box)
{
    // A 40 x 21 box gives 2 * 10 - 3 = 17, so kernels from 17 up count as too large. With a
    // shorter side below 6 the bound is at most 1, which every result of KernelSizeOf reaches.
    return kernel >= 2 * (std::min(box.width, box.height) / 2) - 3;
}

int CountLimitLow(int p2)
{
    return PackedParam::Half(p2, false);
}

int CountLimitHigh(int p2)
{
    return PackedParam::Half(p2, true);
}

RegionVerdict JudgeMeasuredValue(int function, int value, int p1, int p2, const JudgeSettings& settings)
{
    RegionVerdict v;
    switch (function) {
    case kFuncDefect: {
        // The limit reported is the one judged against, whichever setting supplied it.
        const int limit = settings.enable_display_detail ? p2 : settings.minimum_area;
        // A value equal to the limit passes in both directions.
        v.ok = settings.template_is_ng ? value >= limit : value <= limit;
        v.premin = 0;
        v.premax = limit;
        break;
    }
    case kFuncSpot:
        v.ok = value >= p1 && value <= p2;
        v.premin = p1;
        v.premax = p2;
        break;
    case kFuncBlackArea:
    case kFuncWhiteArea:
        v.ok = value <= p2;
        v.premin = 0;
        v.premax = p2;
        break;
    case kFuncSimilarity:
        v.ok = value >= p1;
        v.premin = p1;
        v.premax = -1;
        break;
    case kFuncWhiteNum:
    case kFuncBlackNum:
        // P2 = 327682 (5 * 65536 + 2) accepts counts from 2 to 5, both included.
        v.premin = CountLimitLow(p2);
        v.premax = CountLimitHigh(p2);
        v.ok = value >= v.premin && value <= v.premax;
        break;
    // Any other function, distance regions included, comes back OK with both limits 0; distances
    // need JudgeDistance instead.
    default:
        break;
    }
    return v;
}

param_roi MakeParamRoi(int cameraSlot, int stage, int roi, int function, int value, const RegionVerdict& verdict,
                       bool cameraOk)
{
    param_roi r;
    r.camera_id = cameraSlot;
    r.detect_id = stage;
    r.roi_id = roi;
    r.algorithm_type = function;
    r.algorithm_result = value;
    r.algorithm_premin = verdict.premin;
    r.algorithm_premax = verdict.premax;
    r.is_alarm = verdict.ok ? (cameraOk ? 1 : 0) : 0;
    return r;
}

DistanceVerdict JudgeDistance(const EdgeMeasurement& now, int referenceCount, cv::Point referenceFirst, int p2)
{
    DistanceVerdict d;
    d.verdict.premin = 0;
    d.verdict.premax = p2;
    const float limit = static_cast<float>(p2);
    switch (now.count) {
    case 0:
        d.value = 0;
        // Finding no edge is NG even when the reference has none either.
        d.verdict.ok = false;
        break;
    case 1: {
        // The reference was stored on whole pixels; the edge now is compared as it is
        // stored, so that the training image itself measures a distance of 0.
        const cv::Point stored(static_cast<int>(now.first.x), static_cast<int>(now.first.y));
        // Only x is reported, while the verdict uses both coordinates, so a shift in y can give NG
        // with an unchanged value.
        d.value = stored.x;
        d.verdict.ok = referenceCount == 1 && DistP2P(stored, referenceFirst) <= limit;
        break;
    }
    default:
        // The reported distance is truncated but the exact one is judged: 12.7 against a P2 of 12
        // shows 12 and is still NG.
        d.value = static_cast<int>(now.distance);
        d.verdict.ok = referenceCount == 2 && !(now.distance > limit);
        break;
    }
    return d;
}

RegionWindow RegionWindowOf(cv::Rect box, const cv::Mat& mask, const cv::Mat& examineMask, cv::Size image)
{
    RegionWindow w;
    if (mask.rows == 0 || mask.cols == 0) {
        w.code = kRegionMaskEmpty;
        return w;
    }
    if (examineMask.rows == 0 || examineMask.cols == 0) {
        w.code = kRegionExamineMaskEmpty;
        return w;
    }
    if (box.width < 1 || box.height < 1) {
        w.code = kRegionBoxEmpty;
        return w;
    }
    // A mask that does not cover its box cannot say which pixels belong to the region.
    if (mask.cols != box.width || mask.rows != box.height || mask.type() != CV_8UC1) {
        w.code = kRegionMaskEmpty;
        return w;
    }
    // The intersection of rectangles that do not meet is empty, which the next check catches.
    const cv::Rect inside = box & cv::Rect(0, 0, image.width, image.height);
    if (inside.width < 1 || inside.height < 1) {
        w.code = kRegionBoxEmpty;
        return w;
    }
    w.box = inside;
    // A box starting at x = -10 loses its first 10 mask columns, keeping mask and image pixels
    // aligned. The pixels are shared, so writing to this view would change the region's own mask.
    w.mask = mask(cv::Rect(inside.x - box.x, inside.y - box.y, inside.width, inside.height));
    return w;
}

QString RegionRunErrorText(int cameraSlot, int stage, int code)
{
    return QStringLiteral("REG RUN ERROR = %1, %2, %3").arg(cameraSlot).arg(stage).arg(code);
}

void ClearMarks(CameraSlotData::RoiDetail& detail)
{
    // Old boxes stay in their entries, so readers must stop at MarkCount.
    detail[0][0] = 0;
}

int MarkCount(const CameraSlotData::RoiDetail& detail)
{
    return detail[0][0];
}

bool AddMark(CameraSlotData::RoiDetail& detail, cv::Rect blob)
{
    // The clamp keeps a stored count outside 0..99 from indexing beyond the record.
    const int n = std::clamp(detail[0][0], 0, kMaxRegionMarks);
    if (n >= kMaxRegionMarks)
        return false;
    detail[n + 1] = {blob.x, blob.y, blob.x + blob.width, blob.y + blob.height};
    detail[0][0] = n + 1;
    return true;
}

void StoreMeasuredEdges(CameraSlotData::RoiDetail& detail, const EdgeMeasurement& now)
{
    // Points not found now keep their earlier words, so the count must be read before them.
    detail[1][1] = now.count;
    if (now.count == 0)
        return;
    detail[2][2] = static_cast<int>(now.first.x);
    detail[2][3] = static_cast<int>(now.first.y);
    if (now.count < 2)
        return;
    detail[3][2] = static_cast<int>(now.last.x);
    detail[3][3] = static_cast<int>(now.last.y);
}

int ReferenceEdgeCount(const CameraSlotData::RoiDetail& detail)
{
    return detail[1][0];
}

cv::Point ReferenceFirstEdge(const CameraSlotData::RoiDetail& detail)
{
    // JudgeDistance uses this point only when both the current and the reference count are 1.
    return {detail[2][0], detail[2][1]};
}
