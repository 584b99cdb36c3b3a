// The region screen's alarm-clearing commands: "Don't Detect" for one camera or all,
// the re-detection of the alarmed stage and the switch between live image and template.
#include <algorithm>

#include <QList>
#include <QTimer>

#include "camera/cameraglobals.h"
#include "camera/cammerwidget.h"
#include "camera/drawroiwidget.h"
#include "camera/regionscreenhost.h"
#include "camera/regionscreenrules.h"
#include "core/catalogue.h"
#include "uikit/combobox.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "vision/cameraslotdata.h"
#include "vision/imageglobals.h"

// Ends an alarm or has it judged again for the current stage, clamped to 0..7. The don't-detect
// command either moves alarmed cameras from fail state 3 to 4, or switches one camera off for the
// stage and passes it to SlotReCheck. That method gathers the cameras to judge, hands them to the
// host and goes on in AfterReCheck once the decision is there. gSource is shared by these steps:
// it becomes -1 when the alarm is over, and SlotAutoChange toggles it between 0 and 1 while an
// alarm stands.
void DrawROIWidget::SlotNoCheckCur()
{
    const WizardPara& para = Para();
    const int s = std::clamp(host->CurStage(), 0, 7);
    if (para.enable_pass_protect && host->CheckPassword() == 0)
        return;
    const int cameras = CameraCount();
    const int shown = host->ShownCamera();
    CammerWidget* c = Shown();
    const bool shownOk = c && c->IsFull() && c->slot_data->camera_ok;
    using RegionScreen::NoCheckStep;
    switch (RegionScreen::NoCheckFirstStep(para, host->DoorOpened(), shown >= cameras, shownOk, host->AnyNg())) {
    case NoCheckStep::DoorFirst:
        Warn(195);
        return;
    case NoCheckStep::SwitchToAlarmCamera:
        Warn(107);
        return;
    case NoCheckStep::AskAll:
        if (!Ask(LanStr(102)))
            return;
        SlotSaveData();
        gSource = -1;
        host->ResetRun(cameras);
        for (int k = 0; k < cameras; ++k)
            if (int& state = host->FailState(k, s); state == 3)
                state = 4;
        host->CheckNG();
        host->Record(LanStr(103));
        return;
    case NoCheckStep::AskOne:
        if (!c || !Ask(LanStr(105).arg(shown + 1)))
            return;
        // SlotReCheck passes over a camera whose no_check is set for the stage, so the flag has to
        // be set before that call.
        c->no_check[s] = true;
        if (int& state = host->FailState(shown, s); state == 3)
            state = 4;
        host->Record(LanStr(106).arg(shown + 1));
        SlotReCheck(shown);
        return;
    }
}

void DrawROIWidget::SlotReCheck()
{
    SlotReCheck(CameraCount());
}

void DrawROIWidget::SlotReCheck(int target)
{
    const WizardPara& para = Para();
    const int cameras = CameraCount();
    const int s = std::clamp(host->CurStage(), 0, 7);
    const int b = host->ShownCamera();
    SlotSaveData();
    host->ResetRun(target);
    const RegionScreen::ReCheckPlan plan = RegionScreen::ReCheckPlanFor(para, s, gDNum);
    int& pending = host->PendingCameras(std::clamp(plan.slot, 0, 7));
    pending = 0;
    // A negative output in the plan means that none is switched on.
    if (plan.output >= 0)
        host->SetOut(plan.output, true);
    host->FlashOut();
    QList<int> judged;
    for (int i = 0; i < cameras; ++i) {
        // A target equal to the camera count stands for all cameras: with 4 cameras, 4 takes each
        // of them and 2 takes index 2 alone.
        if (target != cameras && i != target)
            continue;
        CammerWidget* v = host->Camera(i);
        if (!v || v->no_check[s] || !para.detect_enable[s])
            continue;
        // One bit per camera still to be judged: cameras 0 and 2 give 1 + 4 = 5.
        pending |= 1 << i;
        if (int& state = host->FailState(i, s); state == 3)
            state = 7;
        judged << i;
    }
    // Judged on frames taken from now on; what follows the decision waits for it.
    host->ReDetect(judged, s, [this, b] { AfterReCheck(b); });
}

void DrawROIWidget::AfterReCheck(int b)
{
    const int cameras = CameraCount();
    if (b >= 0 && b < cameras) {
        if (!Alarm()) {
            gSource = -1;
            return;
        }
        CammerWidget* shown = host->Camera(b);
        if (gSource == 1 && shown && shown->IsFull() && shown->slot_data->camera_ok) {
            // On to the next camera still NG, once round at most.
            for (int k = 1; k < cameras; ++k) {
                // With camera 2 of 4 shown, the order tried is 3, 0, 1.
                const int next = (b + k) % cameras;
                CammerWidget* v = host->Camera(next);
                if (v && v->IsFull() && !v->slot_data->camera_ok) {
                    host->SetShownCamera(next);
                    host->ChangeCammer();
                    Select(combo_camera, next);
                    break;
                }
            }
        }
    }
    // Also reached when b is no valid camera index, where the block above is skipped.
    if (!Alarm())
        gSource = -1;
}

void DrawROIWidget::SlotAutoChange()
{
    // Without an alarm, or with gSource at -1, there is nothing to switch between.
    if (!Alarm() || !Shown() || (gSource != 0 && gSource != 1))
        return;
    if (gSource == 1) {
        setSource(0);
        return;
    }
    setSource(1);
    for (int c = 0; c < CameraCount(); ++c) {
        CammerWidget* v = host->Camera(c);
        if (v && v->IsFull() && !v->slot_data->camera_ok && v->alarm_timer)
            v->alarm_timer->start(1000);
    }
}
