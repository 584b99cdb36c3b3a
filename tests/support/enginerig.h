#pragma once

#include <memory>

#include <QString>
#include <QStringList>
#include <opencv2/core.hpp>

#include "core/wizardpara.h"
#include "support/visionfixture.h"
#include "vision/cameraslotdata.h"
#include "vision/cammerrecongnize.h"
#include "vision/cammersingleton.h"
#include "vision/judgingseams.h"

// The detection engine of camera slot 0 with its surroundings, for tests and benchmarks
// of correction and judging: the start-time globals, a settings record in force (stage 0
// enabled, correction on, no turns), the slot's buffers and its region record. The
// operation record and the detection cycle's stage and trigger are captured by hooks.
// Nothing is trained until Train().
class EngineRig {
public:
    EngineRig(int width, int height, bool colour = false, int stages = 2, int templates = 8);
    ~EngineRig();

    // Template t of stage s from a grey image (made colour when frames are colour).
    void SetTemplate(int s, int t, const cv::Mat& grey);
    // Region i of stage s over box (image pixels; the screen is the image), with a full
    // mask unless one is given. The engine reads only the shape's image box and the
    // slot's mask, so the shape of the given type only gets the box.
    void SetRegion(int s, int i, cv::Rect box, int function, int p0 = 0, int p1 = 30, int p2 = 100,
                   int type = CammerSingleton::kRect, cv::Mat mask = cv::Mat());
    CammerRecong& Train();

    // The newest frame from a grey image (made colour when frames are colour).
    void SetFrame(const cv::Mat& grey);
    // Correction and judging of stage s on the newest frame, as the detection cycle does.
    void Judge(int s);

    cv::Mat NewFrame() const;
    cv::Mat DetectFrame() const;
    cv::Mat DefectMask() const;

    VisionGlobals globals;
    WizardPara para;
    std::unique_ptr<CameraSlotData> slot;
    std::unique_ptr<CammerSingleton> record;
    std::unique_ptr<CammerRecong> engine;

    int stage = 0;           // the cycle's current stage
    int trigger = 0;         // the cycle's trigger code
    QStringList records;     // operation-record lines

private:
    int width;
    int height;
    WizardPara* savedPara = nullptr;
    int savedGrayHue = 0;
    JudgingSeams::IntHook savedStage;
    JudgingSeams::IntHook savedTrigger;
    JudgingSeams::RecordHook savedRecord;
};
