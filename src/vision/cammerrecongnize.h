#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "vision/cameraslotdata.h"
#include "vision/imaging/findshape.h"
#include "vision/imaging/graymatch.h"
#include "vision/imaging/surf.h"

class CammerSingleton;

// The detection engine of one camera slot. For each of the 8 stages and 50 region
// indices it keeps the models trained from the stage's templates: a grey-level model
// for Defect regions, a feature model for Similarity regions and a locating model for
// position correction. It reads the slot's buffers and the region record it was given
// and writes its results back into the slot.
class CammerRecong {
public:
    static constexpr int kStages = 8;
    static constexpr int kRegions = 50;

    // Trains every stage whose detection is enabled.
    CammerRecong(CammerSingleton* record, CameraSlotData* widget);
    CammerRecong(const CammerRecong&) = delete;
    CammerRecong& operator=(const CammerRecong&) = delete;

    // Locating models, reference centres and search windows of one stage.
    void CreateShape(int stage);
    // Examine mask, defect and similarity models and Dist-Measure references of one stage.
    void VarTrain(int stage);
    void AreaGen() {}

    // Position correction of the slot's new_frame into detect_frame for the stage about
    // to be judged (the detection cycle's current stage).
    void ShapeMatch();
    // Judges every region of a stage on detect_frame; verdicts, values, marks and the
    // found pixels go to the slot.
    void Run(int stage);
    // Preview of one region of the editing record while its parameters are changed: the
    // pixels its function picks out on the image the region screen shows go to
    // defect_mask, its measured value to roi_value; no verdict, no record, no plant-link
    // result. True when the view should repaint (the preview produced something, or a
    // function without a preview cleared it).
    bool RunTest(int stage, int region);

    // Angle range of the locating models: rotate_angle when it lies in 1..180, else 0.
    static int LocatingAngle();
    // Template slots that training adds, in order: the valid ones, up to temp_count.
    std::vector<int> TrainingTemplates(int stage) const;
    // Template t of a stage as a gImageH x gImageW 8-bit image: the buffer itself for grey
    // frames, its grey or hue reduction (in gray_buffer) for colour frames. Empty when the
    // slot keeps no such template.
    cv::Mat TemplateGrey(int stage, int t);
    // The box a region is located by: its own box, or for a region with a side below
    // kSmallSide (too few pixels to be told apart from its surroundings) a box of
    // kContextSide around it.
    static cv::Rect LocatingBox(cv::Rect box);
    static constexpr int kSmallSide = 16;
    static constexpr int kContextSide = 48;
    // The region's mask when it is the 8-bit mask of its box and the box lies in the
    // image; empty otherwise.
    cv::Mat RegionMask(const cv::Mat& mask, cv::Rect box) const;

    CammerSingleton* roi_record;
    CameraSlotData* widget;
    cv::Mat new_mat;     // over the slot's new_frame, gImageH x gImageW, 8-bit
    cv::Mat detect_mat;  // over the slot's detect_frame
    // 255 where a stage's pixels are examined, kept only for a stage that ignores some;
    // a trained stage that ignores none keeps no mask (examines_all). Neither: the stage
    // was not trained, or there was no memory for its mask, and its regions are judged NG.
    cv::Mat examine_mask[kStages];
    bool examines_all[kStages] = {};
    // The pixels of a region's box (mask, box-sized) that its stage examines, as a new
    // mask; empty when the stage has neither an examine mask nor examines all.
    cv::Mat Examined(int stage, const cv::Mat& mask, cv::Rect box) const;
    GrayMatch gray_match[kStages][kRegions];
    SURF surf_match[kStages][kRegions];
    FindShape find_shape[kStages][kRegions];
    int ref_x[kStages][kRegions] = {};
    int ref_y[kStages][kRegions] = {};
    cv::Rect search_rect[kStages][kRegions];

private:
    std::vector<unsigned char> examine_buffer[kStages];  // under examine_mask

    // Builds the stage's examine mask, or marks that it examines all.
    void MakeExamineMask(int stage);
    void StoreDistReference(int stage, int region, cv::Rect box);
    // The 8-bit image of a frame buffer of the slot (gColorLen bytes): the buffer itself
    // for grey frames; for colour frames its grey or hue reduction, as gisGrayHue says,
    // written into gray_buffer. Empty when the buffer is too small for a frame.
    cv::Mat GreyOf(std::vector<unsigned char>& frame);
    // The cut-outs of a region's box that its Defect or Similarity model learns from:
    // template 0's, then each further template's registered onto template 0 (shift and
    // turn found by a locating model of the box with some context). A judged frame added
    // as a template (see BlackOutsideRegions) is taken as it is: correction has
    // registered it. A template that cannot be registered is taken where it was
    // captured, logged and written to the operation record.
    // slack: how far the registered templates may still lie off each other (pixels; 0 for
    // less than half a pixel).
    struct TemplateSet {
        std::vector<cv::Mat> cutouts;
        int slack = 1;
    };
    TemplateSet RegisteredTemplates(int stage, int region, cv::Rect box);
    // True when a template is black wherever area lies outside the regions that the
    // stage's position correction writes, and some of it does: a judged frame.
    bool BlackOutsideRegions(const cv::Mat& templ, int stage, cv::Rect area) const;
    // Builds the locating model of one region from template 0.
    // Returns the box the model was made from (see LocatingBox).
    cv::Rect CreateRegionShape(int stage, int region, const cv::Mat& templ, cv::Rect box);

    // The steps of judging one region of a stage.
    struct JudgeContext;
    void JudgeRegion(const JudgeContext& ctx, int region);
    bool RegionIsConsistent(const JudgeContext& ctx, int region, cv::Rect* box, cv::Mat* mask);
    // The pixels a region's function picks out in its box (before filtering) and, for
    // Similarity, its score.
    void FoundPixels(const JudgeContext& ctx, int region, cv::Rect box, const cv::Mat& mask, cv::Mat& out,
                     int* score);
    // Blob areas and marks of what is left after filtering; the value before the
    // function's own rule (sum of areas) and the number of blobs.
    int MeasureBlobs(const cv::Mat& opened, cv::Rect box, CameraSlotData::RoiDetail& detail, int* blobs);
};

// The box of a region in image pixels: the image bounding box of the shape its roi_type
// names (1 rectangle, 4 circle, anything else polygon).
cv::Rect RegionBox(const CammerSingleton& record, int stage, int region);
