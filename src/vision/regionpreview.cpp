// The preview of one region while the operator moves a slider of the region panel.

#include "vision/cammerrecongnize.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "vision/cameraslotdata.h"
#include "vision/cammersingleton.h"
#include "vision/imageglobals.h"
#include "vision/imaging/blobs.h"
#include "vision/imaging/opening.h"
#include "vision/measure.h"
#include "vision/regionfunctions.h"
#include "vision/regionverdict.h"

namespace {

// The image the region screen shows, as the preview reads it: the shown template, or
// with colour processing the last grey or hue reduction.
cv::Mat PreviewImage(CameraSlotData& d, int stage)
{
    if (gisColor) {
        // A cv::Mat built on a raw pointer cannot check the buffer's length, so it is checked
        // here. The Mat returned below shares the buffer and is valid only until that is resized
        // or freed.
        if (d.gray_buffer.size() < static_cast<size_t>(gImageW) * gImageH)
            return {};
        return cv::Mat(gImageH, gImageW, CV_8UC1, d.gray_buffer.data());
    }
    std::vector<unsigned char>* t = d.Template(stage, d.temp_index);
    if (!t || t->size() < static_cast<size_t>(gImageW) * gImageH)
        return {};
    return cv::Mat(gImageH, gImageW, CV_8UC1, t->data());
}

}  // namespace

bool CammerRecong::RunTest(int stage, int region)
{
    CameraSlotData& d = *widget;
    if (stage < 0 || stage >= kStages || region < 0 || region >= kRegions)
        return false;
    // The previous result is wiped before the remaining checks, so a later early return leaves
    // value 0 and an empty mask instead of stale marks.
    std::fill(d.defect_mask.begin(), d.defect_mask.end(), 0);
    d.roi_value[stage][region] = 0;
    CameraSlotData::RoiDetail& detail = d.roi_detail[stage][region];
    ClearMarks(detail);

    const CammerSingleton* edit = d.edit_roi;
    if (!edit || region >= std::clamp(edit->roi_count[stage], 0, kRegions))
        return false;
    // These four functions have no value to preview. They return true with the value left at 0 and
    // preview_shown untouched.
    const int function = edit->algorithm[stage][region];
    if (function == kFuncDefect || function == kFuncIgnore || function == kFuncPosition ||
        function == kFuncSimilarity)
        return true;
    if (!IsGreyWindowFunction(function) && function != kFuncDistMeasure)
        return false;

    const cv::Rect box = RegionBox(*edit, stage, region);
    if (box.width < 1 || box.height < 1)
        return false;
    const cv::Mat image = PreviewImage(d, stage);
    if (image.empty() || d.defect_mask.size() < static_cast<size_t>(gImageW) * gImageH)
        return false;
    const int p0 = edit->min_size[stage][region];
    const int p1 = edit->sensibility[stage][region];

    if (function == kFuncDistMeasure) {
        // For this function p0 is the measuring direction and p1 the minimum gradient, not a grey
        // window.
        const EdgeMeasurement now = MeasureRegionEdges(image, box, p0, p1);
        d.roi_value[stage][region] = now.value;
        StoreMeasuredEdges(detail, now);
        d.preview_shown = true;
        return true;
    }

    // The part of the region inside the image, as judging takes it; with no examine mask
    // trained for the stage the region's own mask says what is examined.
    const cv::Mat& examine = examine_mask[stage];
    const cv::Mat wholeImage(1, 1, CV_8UC1, cv::Scalar(255));
    const RegionWindow w =
        RegionWindowOf(box, d.edit_mask[stage][region], examine.empty() ? wholeImage : examine, image.size());
    if (w.code != kRegionConsistent)
        return false;
    // Cloned because the AND below writes into it, and w.mask may share its pixels with a stored
    // mask.
    cv::Mat examined = w.mask.clone();
    if (!examine.empty() && examine.size() == image.size())
        cv::bitwise_and(examined, examine(w.box), examined);

    const GreyWindow g = GreyWindowOf(function, p0, p1);
    cv::Mat out;
    // Both bounds are inclusive: lo 0 and hi 60 mark greys 0 to 60 with 255. The AND then removes
    // marks outside the examined area.
    cv::inRange(image(w.box), cv::Scalar(g.lo), cv::Scalar(g.hi), out);
    cv::bitwise_and(out, examined, out);
    const int k = KernelSizeOf(function, p0, JudgeSettingsOf(*gpWPara));
    const bool countFunction = function == kFuncWhiteNum || function == kFuncBlackNum;
    if (countFunction && CountKernelSwallowsBox(k, w.box.size()))
        out.setTo(0);
    cv::Mat opened;
    OpenBinary(out, opened, k);
    // This header wraps defect_mask without copying, so the copy into its window writes the slot's
    // own mask. The size check above is what keeps that write inside the buffer.
    cv::Mat defect(gImageH, gImageW, CV_8UC1, d.defect_mask.data());
    opened.copyTo(defect(w.box));

    const CBlobResult blobs = cv::countNonZero(opened) ? CBlobResult(opened, nullptr, 0) : CBlobResult();
    int value = 0;
    // Count functions report how many blobs remain after opening, the others their summed area:
    // blobs of 12 and 30 give 2 or 42.
    if (countFunction) {
        value = blobs.GetNumBlobs();
    } else {
        for (int b = 0; b < blobs.GetNumBlobs(); ++b)
            value += blobs.GetBlob(b).Area();
    }
    d.roi_value[stage][region] = value;
    d.preview_shown = true;
    return true;
}
