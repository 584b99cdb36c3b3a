/*
 * Carries out the operator's commands by changing the shared cycle state and steering the
 * detection cycle. Most of them first check for open screens, a password or a confirmation, and
 * leave everything as it was when refused. Retraining runs through three methods: SlotReTrain
 * deletes the templates and sets runState 2, CheckArea opens the region editor, and BackTrain sets
 * runState 1 and has the cycle decide.
 */
#include "cycle/runcontrol.h"

#include <algorithm>

#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "cycle/cyclerules.h"
#include "cycle/logingates.h"

RunControl::RunControl(CycleState& state, WizardPara& para, DetectionCycle& cycle,
                       const DetectionCycle::Seams& cycleSeams, RunControlSeams& seams, LoginGates& gates)
    : s(state), p(para), cycle(cycle), io(cycleSeams), screen(seams), gates(gates)
{
}

int RunControl::CameraCount() const
{
    return std::clamp(io.cameras->Count(), 0, 8);
}

void RunControl::Publish()
{
    io.io->FlashOut();
}

// Starting from runState 3 needs no password or confirmation; stopping always asks, and wants the
// password only under enable_template_protect.
void RunControl::SlotStartStop()
{
    if (screen.SettingsVisible() || screen.RegionEditorVisible())
        return;
    if (s.runState == 3) {
        cycle.StartDetect(true);
        io.sinks->Record(LanStr(142));
        io.sinks->Led(4, true);
    } else {
        if (p.enable_template_protect && gates.CheckPassword() <= 0)
            return;
        // The screens are tested again after the question, as one may have opened while it waited
        // for an answer.
        if (!screen.Ask(LanStr(140)) || screen.SettingsVisible() || screen.RegionEditorVisible())
            return;
        cycle.StopDetect();
        io.sinks->Record(LanStr(141));
        io.sinks->Led(4, false);
    }
    screen.Repaint();
    // Reached after a start as well as a stop, but not after a refused stop. The client is asked
    // about only when the link is enabled and open.
    if (p.cnt_net_enable && io.net->LinkOpen() && io.net->ClientAlive()) {
        screen.SendManualStop();
        io.net->SendStatistics();
    }
}

void RunControl::SlotReTrain()
{
    if (screen.SettingsVisible() || screen.RegionEditorVisible() || screen.SideScreenVisible())
        return;
    if (gates.CheckPassword() <= 0)
        return;
    if (!screen.Ask(LanStr(137)) || screen.SettingsVisible() || screen.RegionEditorVisible() ||
        s.displayState == 2)
        return;
    s.displayState = 0;
    const int cameras = CameraCount();
    for (int c = 0; c < cameras; ++c)
        io.cameras->ResetResults(c, gDNum);
    if (s.runState == 3) {
        cycle.StartDetect(true);
        io.sinks->Led(4, true);
    }
    // Set after StartDetect, so the state ends as 2 whatever the start left in it.
    s.runState = 2;
    screen.DeleteTemplates();
    for (int c = 0; c < cameras; ++c) {
        for (int n = 0; n < gDNum && n < 8; ++n) {
            // Only enabled stages are marked for retraining, while the ignore masks of disabled
            // ones are cleared as well.
            if (p.detect_enable[n])
                screen.SetRetrainNeeded(c, n);
            screen.ClearIgnoreMask(c, n);
        }
    }
    io.sinks->Record(LanStr(139));
    screen.SaveSerials();
    screen.Repaint();
}

// A refused password or an editor that does not open ends in runState 1. When the editor opens,
// runState is left alone and gFromTrain tells WindowRegionScreenHost::FinishResampling that a
// retraining is waiting to be ended.
void RunControl::CheckArea()
{
    if (screen.SettingsVisible())
        screen.HideSettings();
    if (gates.CheckPassword() > 0) {
        s.displayState = 3;
        screen.HideButtonBar();
        if (screen.OpenRegionEditor()) {
            gFromTrain = 1;
            return;
        }
        // Without a region editor nobody would end the editing and judging would stay
        // suspended: detection goes on with the new templates.
        s.displayState = 0;
    }
    s.runState = 1;
}

void RunControl::BackTrain()
{
    if (!p.enable_ok_ng_pulse) {
        io.io->SetOut(0, false);
        const int sf = p.system_function;
        // Output 1 is raised only when all of these hold; otherwise it keeps its value, and just
        // output 0 is dropped.
        if ((sf == 0 || sf == 3) && p.mold_cutoff && p.detect_enable[0] && !p.enable_cutoff_ontime &&
            !p.enable_stop_not_alarm && !p.enable_separate_ok_ng)
            io.io->SetOut(1, true);
        Publish();
    }
    s.runState = 1;
    cycle.CheckNG();
    gisReTrain = true;
}

void RunControl::SlotStartSkipDetect()
{
    if (!p.enable_skip_detect)
        return;
    const QString question = (s.skipActive ? LanStr(578) : LanStr(574)).arg(p.skip_detect_num);
    if (!screen.Ask(question))
        return;
    if (s.skipActive) {
        io.screen->SetSkipButtonText(LanStr(573));
        s.skipActive = 0;
    } else {
        io.screen->SetSkipButtonText(LanStr(576));
        s.skipActive = 1;
    }
    cycle.RestartDetect();
    // Reset after the restart, so counting begins at 0 in the new mode whatever RestartDetect did
    // to it.
    s.skipCount = 0;
    screen.Repaint();
}

void RunControl::CameraChangeTrig()
{
    // While this is on, PollingLoop::Pass no longer refreshes the camera views.
    p.enable_ext_trigger = p.enable_ext_trigger ? 0 : 1;
    screen.RefreshCaptureMode();
    for (int c = 0; c < CameraCount(); ++c)
        screen.SwitchTrigger(c);
}

void RunControl::SlotManualTrig(int stage)
{
    if (s.runState == 3 || screen.SettingsVisible() || screen.RegionEditorVisible())
        return;
    if (stage == 0 && !p.enable_product_detect) {
        screen.Warn(LanStr(145));
        return;
    }
    // Only notes the stage; nothing is judged in this call.
    s.manualStage = stage;
    const int cameras = CameraCount();
    for (int c = 0; c < cameras; ++c)
        for (int n = 0; n < gDNum && n < 8; ++n)
            io.cameras->ClearAlarmHandled(c, n);
    if (screen.NoCameras()) {
        // shownCamera may lie beyond the cameras in use: with 2 cameras and shownCamera 3, camera
        // 0 gets the frame.
        const int camera = s.shownCamera < cameras ? s.shownCamera : 0;
        screen.LoadSimulationFrame(camera, simulationRing);
        // Runs from 0 to 49 and then starts again at 0.
        simulationRing = (simulationRing + 1) % 50;
    }
}
