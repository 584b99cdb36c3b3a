#pragma once

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

#include "vision/cameraslotdata.h"
#include "vision/paramroi.h"

class WizardPara;
struct EdgeMeasurement;

// The rules by which a region's measured value becomes a verdict, kept apart from the
// image work so that every limit can be checked on plain numbers.
//
// P0, P1, P2 are the region's min_size, sensibility and max_area. Byte 0 of a value is
// its lowest 8 bits, byte 1 the next 8; the low and high halves are its lower and upper
// 16 bits, read as unsigned.

// The settings judging reads, taken once per judged stage.
struct JudgeSettings {
    int enable_display_detail = 0;  // Defect regions use their own filter size and alarm area
    int minimum_size = 3;           // Defect filter size otherwise
    int minimum_area = 100;         // Defect alarm area otherwise
    int template_is_ng = 0;         // Defect: the templates show the fault, too little found is NG
    int min_spot = 3;               // filter size of the grey-window area functions
    int cnt_net_enable = 0;         // region results are collected for the plant link
};

JudgeSettings JudgeSettingsOf(const WizardPara& para);

// Grey window [lo, hi] (both included) of the functions that threshold the grey image:
// 1 Spot, 4 black area, 5 white area, 7 white num, 8 black num.
struct GreyWindow {
    int lo = 0;
    int hi = 255;
};

bool IsGreyWindowFunction(int function);
GreyWindow GreyWindowOf(int function, int p0, int p1);

// Side of the elliptical opening kernel of a region, at least 1.
int KernelSizeOf(int function, int p0, const JudgeSettings& settings);

// Count functions (7, 8): a kernel this large against the box leaves no blob to count,
// so the thresholded image is dropped instead of opened.
bool CountKernelSwallowsBox(int kernel, cv::Size box);

// Low and high halves of P2: the count limits of the count functions.
int CountLimitLow(int p2);
int CountLimitHigh(int p2);

// Verdict of one region and the limits it was judged against, as the plant link
// reports them.
struct RegionVerdict {
    bool ok = true;
    int premin = 0;
    int premax = 0;
};

// Functions 0, 1, 4, 5, 6, 7, 8 on their measured value (blob area sum, score or count).
RegionVerdict JudgeMeasuredValue(int function, int value, int p1, int p2, const JudgeSettings& settings);

// The plant link's record of a judged region: is_alarm is 0 when the region is NG, else
// the camera's OK flag as it stands after the region (0 once an earlier region was NG).
param_roi MakeParamRoi(int cameraSlot, int stage, int roi, int function, int value, const RegionVerdict& verdict,
                       bool cameraOk);

// Dist-Measure (9): the measurement now against the training reference stored in the
// region's detail (entry 1 word 0 the reference count, entry 2 words 0 and 1 the first
// reference point). value receives the measured value (x of a single edge, the distance
// of two, 0 when none).
struct DistanceVerdict {
    RegionVerdict verdict;
    int value = 0;
};

DistanceVerdict JudgeDistance(const EdgeMeasurement& now, int referenceCount, cv::Point referenceFirst, int p2);

// Consistency checks of a judged region, in this order: -1 its mask is empty (or does
// not fit its box), -2 the stage's examine mask is empty, -3 its box has no area or lies
// wholly outside the image. 0 when the region can be judged.
enum RegionConsistency : int {
    kRegionConsistent = 0,
    kRegionMaskEmpty = -1,
    kRegionExamineMaskEmpty = -2,
    kRegionBoxEmpty = -3,
};

// The part of a region inside the image: the box clipped to the image and the part of
// its mask that covers the clipped box. code is one of RegionConsistency; box and mask
// are only meaningful when it is kRegionConsistent.
struct RegionWindow {
    int code = kRegionConsistent;
    cv::Rect box;
    cv::Mat mask;  // view into the region's mask
};

RegionWindow RegionWindowOf(cv::Rect box, const cv::Mat& mask, const cv::Mat& examineMask, cv::Size image);

// The text written to the operation record for an inconsistent region.
QString RegionRunErrorText(int cameraSlot, int stage, int code);

// Marks of one region in its detail record: entry 0 word 0 counts them, entries 1..99
// hold left, top, right, bottom (right and bottom one past the blob).
constexpr int kMaxRegionMarks = CameraSlotData::kDetailEntries - 1;

void ClearMarks(CameraSlotData::RoiDetail& detail);
int MarkCount(const CameraSlotData::RoiDetail& detail);
// Stores a blob's box (image pixels) as the next mark; false once 99 marks are stored.
bool AddMark(CameraSlotData::RoiDetail& detail, cv::Rect blob);

// Dist-Measure's measured points in the detail record: entry 1 word 1 the count,
// entries 2 and 3 words 2 and 3 the first and the last point (truncated). The reference
// words written by training are left alone.
void StoreMeasuredEdges(CameraSlotData::RoiDetail& detail, const EdgeMeasurement& now);
int ReferenceEdgeCount(const CameraSlotData::RoiDetail& detail);
cv::Point ReferenceFirstEdge(const CameraSlotData::RoiDetail& detail);
