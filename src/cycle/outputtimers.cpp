// The timer slots that end output pulses, the no-input watchdog, the safety-door
// lock-out and the clearing of a mould alarm on the spare output; and the run-control
// steps the cycle itself takes (start, stop of the stage timers, result reset).

#include "cycle/detectioncycle.h"

#include "core/catalogue.h"
#include "core/wizardpara.h"

#include <algorithm>
#include <iterator>

void DetectionCycle::OnTimer(int id)
{
    if (id >= TimerCheckInput0 && id < TimerCheckInput0 + 8) {
        io.timers->Stop(id);
        CheckInput(id - TimerCheckInput0);
        return;
    }
    if (id >= TimerUp0 && id < TimerUp0 + 8) {
        TimerUp(id - TimerUp0);
        return;
    }
    switch (id) {
    case TimerReCheck: ReCheck(); break;
    case TimerShowId: TimerShow(); break;
    case TimerOutNG: OutTimerOutNG(); break;
    case TimerNotAllowClose: OutTimerNotAllowClose(); break;
    case TimerNotAllowThimble: OutTimerNotAllowThimble(); break;
    case TimerSysFunc4Output: OutTimerSysFunc4Output(); break;
    case TimerOutput3: SlotOutTimerOutput3(); break;
    case TimerSafeDoor: SlotTImerSafeDoor(); break;
    case TimerInCheck: InCheck(); break;
    case TimerClearNGAlarm: SlotClearNGAlarm(); break;
    case TimerReDetect: TryReDetect(); break;
    default: break;
    }
}

void DetectionCycle::OutTimerOutNG()
{
    io.timers->Stop(TimerOutNG);
    if (!p.enable_cutoff_ontime)
        SetOut(1, false);
    if (p.enable_separate_ok_ng || (p.enable_stop_not_alarm && p.alarm_sync_thimble))
        SetOut(2, false);
    for (int o = 3; o <= 7; ++o)
        SetOut(o, false);
    Publish();
}

void DetectionCycle::OutTimerNotAllowClose()
{
    io.timers->Stop(TimerNotAllowClose);
    if (p.enable_ok_ng_pulse) {
        SetOut(0, false);
        SetOut(1, false);
        SetOut(2, false);
        s.pulseOk = 0;
    } else if (p.enable_mold_not_alarm) {
        SetOut(0, false);
    } else if (s.runState != 3) {
        SetOut(0, true);
    } else {
        return;
    }
    Publish();
}

void DetectionCycle::OutTimerNotAllowThimble()
{
    io.timers->Stop(TimerNotAllowThimble);
    if (p.enable_ok_ng_pulse) {
        SetOut(0, false);
        SetOut(1, false);
        s.pulseOk = 0;
    } else if (s.runState != 3) {
        SetOut(1, true);
    } else {
        return;
    }
    Publish();
}

void DetectionCycle::OutTimerSysFunc4Output()
{
    io.timers->Stop(TimerSysFunc4Output);
    if (SystemFunction() != 4 || s.customOutput == -1 || !s.customOutputPending)
        return;
    SetOut(s.customOutput, true);
    Publish();
    s.customOutputPending = 0;
    s.customOutput = -1;
}

void DetectionCycle::SlotOutTimerOutput3()
{
    io.timers->Stop(TimerOutput3);
    SetOut(3, false);
    Publish();
}

void DetectionCycle::SlotTImerSafeDoor()
{
    // While it ran a further safety-door trigger was ignored.
    io.timers->Stop(TimerSafeDoor);
}

void DetectionCycle::InCheck()
{
    // In the pulse mode output 0 reports an OK pair: the watchdog only warns there.
    if (!p.enable_ok_ng_pulse) {
        SetOut(0, true);
        Publish();
    }
    io.timers->Stop(TimerInCheck);
    io.sinks->Record(LanStr(335));
    io.screen->ShowWarning(LanStr(335));
    s.noInputWarned = 1;
}

void DetectionCycle::SlotClearNGAlarm()
{
    io.timers->Stop(TimerClearNGAlarm);
    io.screen->SaveEditsAndShowNormal();
    ResetRun(CameraCount());
    CheckNG();
    io.sinks->Record(LanStr(103));
}

void DetectionCycle::StartDetect(bool cutOnTimeClamp)
{
    // In the pulse mode outputs 0 and 1 report OK pairs: only a judging switches them on.
    const bool level = !p.enable_ok_ng_pulse;
    for (int o = 0; o <= 8; ++o)
        SetOut(o, false);
    s.pulseOk = 0;
    if (level && (p.mold_cutoff || p.is_cut_ontime_thimble))
        SetOut(1, true);
    if (level && cutOnTimeClamp && p.is_cut_ontime && p.mold_pulse > 0)
        SetOut(0, true);
    s.displayState = 0;
    s.recheckPending = 0;
    std::fill(std::begin(s.recheckCount), std::end(s.recheckCount), 0);
    ResetRun(CameraCount());
    s.ejectorPulseCount = 0;
    // Detecting from this word on: what a lost device forbids, or its forbids latched
    // after it came back, are in it.
    s.runState = 1;
    Publish();
    io.screen->SetStartStopButtonText(LanStr(127));
}

void DetectionCycle::RestartDetect()
{
    PublishHold hold(*this, true);
    StopDetect();
    StartDetect();
}

void DetectionCycle::StopDetect()
{
    for (int o = 0; o <= 8; ++o)
        SetOut(o, false);
    s.pulseOk = 0;
    if (p.enable_stop_mold == 1)
        SetOut(0, true);
    if (p.enable_stop_thimble)
        SetOut(1, true);
    Publish();
    if (SystemFunction() == 4) {
        std::fill(std::begin(s.stageMask), std::end(s.stageMask), 0);
        s.curStage = s.customPos = gDNum - 1;
    }
    SetStopDetect();
    io.screen->SetStartStopButtonText(LanStr(136));
}

void DetectionCycle::SetStopDetect()
{
    const int sf = SystemFunction();
    s.extAwaitSet = 0;
    if (sf == 0 || sf == 3)
        s.stageMask[s.curStage != 0 ? 1 : 0] = 0;
    else if (sf == 1 || sf == 2)
        s.stageMask[s.curStage & 1] = 0;
    for (int n = 0; n < gDNum && n < 8; ++n) {
        if (io.timers->IsActive(TimerUp0 + n)) {
            io.timers->Stop(TimerUp0 + n);
            s.stageCountdown[n] = 0;
            // A wait for frames ends with it; what it forbade is left to the stop.
            s.frameWaiting[n] = 0;
            s.waitForced[n] = 0;
            s.waitSaved[n] = 0;
        }
    }
    s.runState = 3;
}

void DetectionCycle::ResetRun(int camera)
{
    const int cameras = CameraCount();
    for (int c = 0; c < cameras; ++c) {
        if (camera != cameras && c != camera)
            continue;
        io.cameras->ResetResults(c, gDNum);
        // A verdict put in by hand is no judging of a fresh frame.
        s.freshVerdicts &= ~(1 << c);
        s.frameless[c] = 0;
        for (int n = 0; n < gDNum && n < 8; ++n)
            s.stageCountdown[n] = 0;
    }
    std::fill(std::begin(s.cavityNg), std::end(s.cavityNg), 0);
}
