#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "vision/imaging/findshape.h"
#include "vision/imaging/graymatch.h"
#include "vision/imaging/surf.h"

class CammerSingleton;
class CameraSlotData;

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

    // Angle range of the locating models: rotate_angle when it lies in 1..180, else 0.
    static int LocatingAngle();
    // Template slots that training adds, in order: the valid ones, up to temp_count.
    std::vector<int> TrainingTemplates(int stage) const;
    // Template t of a stage as a gImageH x gImageW 8-bit image: the buffer itself for grey
    // frames, its grey or hue reduction (in gray_buffer) for colour frames.
    cv::Mat TemplateGrey(int stage, int t);
    // The region's mask when it is the 8-bit mask of its box and the box lies in the
    // image; empty otherwise.
    cv::Mat RegionMask(const cv::Mat& mask, cv::Rect box) const;

    CammerSingleton* roi_record;
    CameraSlotData* widget;
    cv::Mat new_mat;     // over the slot's new_frame, gImageH x gImageW, 8-bit
    cv::Mat detect_mat;  // over the slot's detect_frame
    cv::Mat examine_mask[kStages];  // 255 where a stage's pixels are examined
    GrayMatch gray_match[kStages][kRegions];
    SURF surf_match[kStages][kRegions];
    FindShape find_shape[kStages][kRegions];
    int ref_x[kStages][kRegions] = {};
    int ref_y[kStages][kRegions] = {};
    cv::Rect search_rect[kStages][kRegions];

private:
    void StoreDistReference(int stage, int region, cv::Rect box);
    // The 8-bit image judging works on: detect_frame, or its grey or hue reduction (in
    // gray_buffer) for colour frames.
    cv::Mat JudgedImage();
};

// The box of a region in image pixels: the image bounding box of the shape its roi_type
// names (1 rectangle, 4 circle, anything else polygon).
cv::Rect RegionBox(const CammerSingleton& record, int stage, int region);
