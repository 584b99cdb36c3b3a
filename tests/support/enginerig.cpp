/*
 * Runs the real judging engine on images held in memory, with settings, current stage, trigger and
 * record text supplied by the rig instead of the program. Templates and regions are put into the
 * slot and the record, Train builds the engine over both, and then SetFrame and Judge can be
 * repeated for each image. The constructor redirects globals and hooks to the rig, and the
 * destructor puts the earlier ones back.
 */
#include "support/enginerig.h"

#include <algorithm>
#include <cstring>

#include <QTest>
#include <opencv2/imgproc.hpp>

#include "core/cycleglobals.h"
#include "vision/paramroi.h"

EngineRig::EngineRig(int w, int h, bool colour, int stages, int templates)
    : globals(w, h, colour, stages, templates), width(w), height(h)
{
    savedPara = gpWPara;
    gpWPara = &para;
    for (int& on : para.detect_enable)
        on = 0;
    para.detect_enable[0] = 1;
    para.enable_correct = 0;
    para.rotate_angle = 0;
    para.location_adge = 20;
    para.difference_multiplier = 0;
    para.enable_display_detail = 1;
    para.template_is_ng = 0;
    para.cnt_net_enable = 0;
    savedGrayHue = gisGrayHue;
    gisGrayHue = 1;
    // Each setter returns the previous hook, kept for the destructor. The lambda reads the stage
    // when called, so a later change by Judge is seen.
    savedStage = JudgingSeams::SetCurrentStageHook([this] { return stage; });
    savedTrigger = JudgingSeams::SetCycleTriggerHook([this] { return trigger; });
    savedRecord = JudgingSeams::SetRecordHook([this](const QString& text) { records << text; });
    g_listParamROI.clear();
    slot = std::make_unique<CameraSlotData>(0);
    record = std::make_unique<CammerSingleton>(0);
}

EngineRig::~EngineRig()
{
    // The engine goes first, while the record, slot and settings it was working with are still in
    // place.
    engine.reset();
    JudgingSeams::SetCurrentStageHook(savedStage);
    JudgingSeams::SetCycleTriggerHook(savedTrigger);
    JudgingSeams::SetRecordHook(savedRecord);
    g_listParamROI.clear();
    gpWPara = savedPara;
    gisGrayHue = savedGrayHue;
}

namespace {

void CopyGrey(const cv::Mat& grey, std::vector<unsigned char>& buffer)
{
    cv::Mat pixels = grey;
    if (gisColor)
        cv::cvtColor(grey, pixels, cv::COLOR_GRAY2BGRA);
    // memcpy needs rows without gaps, which a view into a larger image does not have; the clone
    // packs them.
    if (!pixels.isContinuous())
        pixels = pixels.clone();
    std::memcpy(buffer.data(), pixels.data, std::min(buffer.size(), pixels.total() * pixels.elemSize()));
}

}  // namespace

void EngineRig::SetTemplate(int s, int t, const cv::Mat& grey)
{
    std::vector<unsigned char>* buffer = slot->TemplateBuffer(s, t);
    // A missing buffer fails the test and leaves this function at once.
    QVERIFY(buffer);
    CopyGrey(grey, *buffer);
    // Counted on first use only, so replacing a template keeps the count.
    if (!slot->temp_valid[s][t])
        ++slot->temp_count[s];
    slot->temp_valid[s][t] = 1;
}

void EngineRig::SetRegion(int s, int i, cv::Rect box, int function, int p0, int p1, int p2, int type, cv::Mat mask)
{
    record->roi_count[s] = std::max(record->roi_count[s], i + 1);
    record->algorithm[s][i] = function;
    record->min_size[s][i] = p0;
    record->sensibility[s][i] = p1;
    record->max_area[s][i] = p2;
    record->roi_type[s][i] = type;
    auto place = [&box](auto& shape) {
        shape.left = box.x;
        shape.top = box.y;
        // Right and bottom are inclusive: x 10 with width 5 ends at 14.
        shape.right = box.x + box.width - 1;
        shape.bottom = box.y + box.height - 1;
    };
    if (type == CammerSingleton::kRect)
        place(record->rect_shape[s][i]);
    else if (type == CammerSingleton::kCircle)
        place(record->circle_shape[s][i]);
    else
        place(record->polygon_shape[s][i]);
    // Without a mask the whole box is judged. The mask has the size of the box, not of the frame.
    if (mask.empty() && box.width > 0 && box.height > 0)
        mask = cv::Mat(box.size(), CV_8UC1, cv::Scalar(255));
    slot->roi_mask[s][i] = mask;
}

CammerRecong& EngineRig::Train()
{
    // Replaces any earlier engine, so references from a previous Train become invalid.
    engine = std::make_unique<CammerRecong>(record.get(), slot.get());
    return *engine;
}

void EngineRig::SetFrame(const cv::Mat& grey)
{
    CopyGrey(grey, slot->new_frame);
}

void EngineRig::Judge(int s)
{
    // Set first, because the stage hook answers with it while the engine works. Train must have
    // been called before.
    stage = s;
    engine->ShapeMatch();
    engine->Run(s);
}

cv::Mat EngineRig::NewFrame() const
{
    // A view of the slot's buffer without a copy: it changes with the next frame and must not
    // outlive the rig.
    return cv::Mat(height, width, gisColor ? CV_8UC4 : CV_8UC1, slot->new_frame.data());
}

cv::Mat EngineRig::DetectFrame() const
{
    return cv::Mat(height, width, gisColor ? CV_8UC4 : CV_8UC1, slot->detect_frame.data());
}

cv::Mat EngineRig::DefectMask() const
{
    // One byte per pixel, even when the frames are in colour.
    return cv::Mat(height, width, CV_8UC1, slot->defect_mask.data());
}
