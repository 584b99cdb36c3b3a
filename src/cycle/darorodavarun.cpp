// The main window's run-control slots: the button bar's buttons and the calls of the
// cycle and the region editor, handed to RunControl and the cycle.
#include "camera/cameraglobals.h"
#include "camera/cammerwidget.h"
#include "camera/drawroiwidget.h"
#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "cycle/darorodava.h"
#include "cycle/detectioncycle.h"
#include "cycle/runcontrol.h"
#include "vision/cammersingleton.h"

void DaRoRodava::ResetRun(int camera)
{
    cycle->ResetRun(camera);
}

void DaRoRodava::StartDetect()
{
    cycle->StartDetect();
}

void DaRoRodava::StopDetect()
{
    cycle->StopDetect();
}

void DaRoRodava::SetStopDetect()
{
    cycle->SetStopDetect();
}

void DaRoRodava::CheckArea(bool)
{
    run_control->CheckArea();
}

void DaRoRodava::BackTrain()
{
    run_control->BackTrain();
}

void DaRoRodava::SlotStartStop()
{
    run_control->SlotStartStop();
}

void DaRoRodava::SlotReTrain()
{
    run_control->SlotReTrain();
}

void DaRoRodava::SlotStartSkipDetect()
{
    run_control->SlotStartSkipDetect();
}

void DaRoRodava::CameraChangeTrig()
{
    run_control->CameraChangeTrig();
}

void DaRoRodava::SlotManualTrig(int stage)
{
    run_control->SlotManualTrig(stage);
}

void DaRoRodava::SlotManualTrig0()
{
    SlotManualTrig(0);
}

void DaRoRodava::SlotManualTrig1()
{
    SlotManualTrig(1);
}

void DaRoRodava::SlotMuliManualTrig()
{
    SlotManualTrig(index_button ? index_button->CurChooseTrig() : 0);
}

void DaRoRodava::SlotAdjustArea()
{
    if (!roi_widget || SettingsVisible() || RegionEditorVisible() || SideScreenVisible() ||
        state.displayState == 2 || CheckPassword() == 0)
        return;
    state.displayState = 3;
    if (index_button)
        index_button->hide();
    if (io_status)
        io_status->hide();
    roi_widget->Reset(false);
    const int shown = state.shownCamera;
    CammerWidget* view = shown >= 0 && shown < 8 ? camera_widget[shown] : nullptr;
    if (!view)
        return;
    // Only a slot with its region records can have a region generated; the cavity
    // boxes follow the setting whatever the slot.
    const int stage = std::clamp(RegionEdit().edit_stage, 0, CammerSingleton::kStages - 1);
    if (view->IsFull() && view->edit_roi && view->edit_roi->roi_count[stage] == 0 && gpWPara->enable_auto_area &&
        roi_widget->AskAutoRegion()) {
        // The question waited for the operator: the settings screen or an alarm may have
        // taken the screen meanwhile.
        if (SettingsVisible() || state.displayState == 2)
            return;
        view->AutogenerationRegion(stage);
    }
    if (gpWPara->enable_cavity_display) {
        view->SetCheckBoxState(1);
        view->ShowHideCheckBox(true);
    }
}
