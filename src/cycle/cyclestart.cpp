// Cycle start and stage triggering: the normal branch of a polling pass turns machine
// inputs into moulding cycles and starts the delay of every stage an input triggers.

#include "cycle/detectioncycle.h"

#include "core/appclock.h"
#include "core/catalogue.h"
#include "core/controlport.h"
#include "core/wizardpara.h"
#include "cycle/cyclerules.h"

#include <algorithm>
#include <iterator>

DetectionCycle::DetectionCycle(CycleState& state, WizardPara& para, const Seams& seams)
    : s(state), p(para), io(seams)
{
}

int DetectionCycle::SystemFunction() const
{
    return p.system_function;
}

int DetectionCycle::CameraCount() const
{
    const int n = io.cameras->Count();
    return n < 0 ? 0 : (n > 8 ? 8 : n);
}

void DetectionCycle::SetOut(int index, bool on)
{
    io.io->SetOut(index, on);
}

void DetectionCycle::Publish()
{
    if (publishHold > 0) {
        publishDeferred = true;
        return;
    }
    GuardOutputs();
    io.io->FlashOut();
}

DetectionCycle::PublishHold::~PublishHold()
{
    if (active && --cycle.publishHold == 0 && cycle.publishDeferred) {
        cycle.publishDeferred = false;
        cycle.Publish();
    }
}

void DetectionCycle::GuardOutputs()
{
    ApplyLossForbids();
    if (!p.enable_ok_ng_pulse)
        return;
    // An OK output that no judging pulses now (switched on by a start, a wait's end or
    // a re-detection's preparation) is no OK.
    const int ok = PulseOkOutputs();
    for (int o = 0; o < 2; ++o)
        if ((ok & (1 << o)) && !(s.pulseOk & (1 << o)) && io.io->OutState(o))
            io.io->SetOut(o, false);
}

int DetectionCycle::PulseOkOutputs() const
{
    int outputs = 0b11;
    if (SystemFunction() == 4)
        for (int j = 0; j < gDNum && j < 8; ++j)
            outputs &= ~(1 << PositionOutput(j, gDNum));
    return outputs;
}

void DetectionCycle::ApplyLossForbids()
{
    // A lost board or camera never lets the machine on, whatever was decided; and once
    // it is back the machine may have cycled unseen, so the forbids stay until a stage
    // is judged OK on fresh frames. Detection stopped by the operator hands the machine
    // to the stop settings instead.
    if (DeviceLost())
        s.lossForbids = 1;
    const bool operatorStop = s.runState == 3 && s.displayState != 2;
    if (s.lossForbids && !operatorStop)
        HoldLossForbids();
}

bool DetectionCycle::DeviceLost() const
{
    return io.io->LinkLost() || io.cameras->Lost();
}

void DetectionCycle::HoldLossForbids()
{
    const int sf = SystemFunction();
    if (p.enable_ok_ng_pulse) {
        // Outputs 0 and 1 report OK pairs here (but where they are positions' outputs).
        const int ok = PulseOkOutputs();
        for (int o = 0; o < 2; ++o)
            if (ok & (1 << o))
                io.io->SetOut(o, false);
        io.io->SetOut(2, true);
        s.pulseOk = 0;
    }
    if (sf == 4) {
        for (int j = 0; j < gDNum && j < 8; ++j) {
            const int order = p.output_order[j];
            if (order < 0 || order > 7 || p.custom_cut_mode[order] == 2)
                continue;
            if (j > 0 || p.enable_product_detect)
                io.io->SetOut(PositionOutput(j, gDNum), true);
        }
    } else if (!p.enable_ok_ng_pulse) {
        io.io->SetOut(0, true);
        if (s.stageMask[0] != 0)
            io.io->SetOut(1, true);
    }
}

void DetectionCycle::EndLossForbids()
{
    if (!s.lossForbids || DeviceLost())
        return;
    s.lossForbids = 0;
    // What only the loss switched on in the pulse mode; the level mode's forbids are
    // released by the decisions that follow, as after any cycle.
    if (p.enable_ok_ng_pulse)
        SetOut(2, false);
}

int DetectionCycle::MarkOf(int judged) const
{
    const int sf = SystemFunction();
    return (sf == 1 || sf == 2) ? (judged & 1) : judged;
}

int DetectionCycle::AllCameras() const
{
    return (1 << CameraCount()) - 1;
}

void DetectionCycle::MarkFrames(int mark)
{
    if (mark < 0 || mark > 7)
        return;
    // A trigger of its own ends what an earlier manual trigger asked of the stage.
    if (s.manualJudging == mark)
        s.manualJudging = -1;
    // A frame already in a capture buffer reached the program before this moment.
    if (!p.enable_ext_trigger && io.takeFrames)
        io.takeFrames();
    s.frameWaiting[mark] = 0;
    for (int c = 0; c < 8; ++c)
        s.frameMark[mark][c] = p.enable_ext_trigger ? s.cycleFrameMark[c] : s.frameCount[c];
}

void DetectionCycle::FrameTaken(int camera)
{
    if (camera < 0 || camera > 7)
        return;
    ++s.frameCount[camera];
    const qint64 now = AppSteadyMs();
    // A restarted acquisition (a reconnection, a switch of the trigger mode) delivers at
    // a pace of its own: the intervals before it, and the gap across it, are forgotten.
    const int starts = io.cameras->AcquisitionStarts(camera);
    if (starts != acquisitionStarts[camera]) {
        acquisitionStarts[camera] = starts;
        intervals.Forget(camera);
    }
    intervals.Note(camera, now);
    if (!p.enable_ext_trigger)
        return;
    if (s.displayState != 2)
        cTrigImage |= 1 << camera;
    if (!s.extWatching) {
        s.extWatching = 1;
        s.extDelivered = 0;
        s.extWatchUntilMs = now + TriggerWaitMs(now);
    }
    s.extDelivered |= 1 << camera;
    int expected = 0;
    for (int c = 0; c < CameraCount(); ++c)
        if (io.cameras->HasCamera(c))
            expected |= 1 << c;
    if ((s.extDelivered & expected) == expected) {
        s.extWatching = 0;
        s.extDelivered = 0;
        s.extCompletedMs = now;
    }
}

qint64 DetectionCycle::TriggerWaitMs(qint64 now) const
{
    qint64 bound = 0;
    for (int c = 0; c < CameraCount(); ++c)
        bound = std::max(bound, FrameIntervals::WaitBoundMs(intervals.Longest(c, now)));
    return bound;
}

void DetectionCycle::WatchTriggerFrames(const bool edge[8])
{
    if (!p.enable_ext_trigger || io.cameras->Lost()) {
        s.extWatching = 0;
        s.extAwaitSet = 0;
        return;
    }
    const qint64 now = AppSteadyMs();
    // The cycle input asks for the frames of its trigger too, unless they all came just
    // before it.
    bool cycleInput = false;
    for (int i = 0; i < 8; ++i)
        cycleInput = cycleInput || (edge[i] && StartsCycle(i));
    if (cycleInput && !s.extWatching) {
        const qint64 bound = TriggerWaitMs(now);
        if (s.extCompletedMs < 0 || now - s.extCompletedMs > bound) {
            s.extWatching = 1;
            s.extDelivered = 0;
            s.extWatchUntilMs = now + bound;
        }
    }
    if (!s.extWatching || now < s.extWatchUntilMs)
        return;
    if (io.takeFrames)
        io.takeFrames();
    if (!s.extWatching)
        return;
    int missing = 0;
    for (int c = 0; c < CameraCount(); ++c)
        if (io.cameras->HasCamera(c) && !(s.extDelivered & (1 << c)))
            missing |= 1 << c;
    // Its trigger frame never came: the camera is lost, the loss naming it; not before
    // the time for its first frame has run out when it was reopened and delivered
    // nothing since.
    const int overdue = Overdue(missing, now);
    if (missing && overdue < 0)
        return;
    s.extWatching = 0;
    if (overdue >= 0) {
        io.cameras->DeclareLost(overdue);
        Publish();
    }
}

void DetectionCycle::CamerasReopened()
{
    const qint64 now = AppSteadyMs();
    for (int c = 0; c < 8; ++c)
        intervals.Reopened(c, now);
}

int DetectionCycle::SecondTick()
{
    // A camera in continuous acquisition that delivered nothing for more than 5 s in a
    // row is checked; the external trigger's cameras are watched by their triggers.
    int check = 0;
    for (int i = 0; i < CameraCount(); ++i) {
        if (!p.enable_ext_trigger) {
            if (s.frameCount[i] == s.lastFrameCount[i]) {
                if (++s.noFrameSeconds[i] > 5) {
                    check |= 1 << i;
                    s.noFrameSeconds[i] = 0;
                }
            } else {
                s.noFrameSeconds[i] = 0;
            }
        }
        s.fps[i] = s.frameCount[i] - s.lastFrameCount[i];
        s.lastFrameCount[i] = s.frameCount[i];
    }
    return check;
}

void DetectionCycle::ArmResult(int camera, int stage)
{
    s.imageState[camera][stage] = 1;
    s.statToCount[camera][stage] = 1;
}

void DetectionCycle::StoreCycleTime()
{
    const qint64 now10 = TenthsOf(AppNow());
    s.cycleTenths = now10 - s.lastStartTenths;
    s.lastStartTenths = now10;
    if (p.enable_detect_cycle)
        io.sinks->CycleTime(s.cycleStart, s.cycleTenths / 10.0);
    // The start advances by the measured cycles; it is never set back to the clock.
    s.cycleStart = s.cycleStart.addMSecs(s.cycleTenths * 100);
}

bool DetectionCycle::Busy() const
{
    for (int n = 0; n < gDNum && n < 8; ++n)
        if (io.timers->IsActive(TimerUp0 + n))
            return true;
    return false;
}

void DetectionCycle::CheckInput(int i)
{
    if (i < 0 || i > 7)
        return;
    s.inputLatch[i] = io.io->InState(i) ? 1 : 0;
}

void DetectionCycle::Pass(bool edge[8], bool newFrame[8])
{
    WatchTriggerFrames(edge);
    // The first N ejector pulses of a cycle are not taken.
    if (edge[2] && p.ignore_thimble_num > 0) {
        const bool counts = s.ejectorPulseCount >= p.ignore_thimble_num;
        s.ejectorPulseCount += 1;
        edge[2] = counts;
    }
    if (s.displayState == 2) {
        AlarmBranch(edge);
    } else if (s.recheckPending) {
        RecordDroppedInputs(edge);
        ScheduleReCheck();
    } else {
        NormalBranch(edge, newFrame);
    }
}

void DetectionCycle::AlarmBranch(const bool edge[8])
{
    const bool semiSecond = p.semi_auto && s.curStage > 0 && (edge[2] || s.latchedInput == 2);
    if (edge[1] || s.latchedInput == 1 || semiSecond) {
        s.latchedInput = -1;
        for (int c = 0; c < CameraCount(); ++c)
            for (int k = 0; k < 8; ++k)
                io.cameras->ClearAlarmHandled(c, k);
        if (SystemFunction() == 2) {
            const bool in0 = io.io->InState(0);
            const bool in3 = io.io->InState(3);
            if (in0 && !in3)
                s.sideFlag = 1;
            else if (!in0 && in3)
                s.sideFlag = 0;
        }
        io.screen->ReDetect();
    }
    for (int i = 0; i < 8; ++i) {
        if (i != 1 && edge[i]) {
            s.latchedInput = i;
            s.extLatchedStart = 0;
        }
    }
    io.timers->Stop(TimerInCheck);
}

void DetectionCycle::NormalBranch(const bool edge[8], bool newFrame[8])
{
    const int sf = SystemFunction();
    bool stopped = s.runState == 3;
    int actedOn = 0;  // inputs of this pass the pass acted on
    if (!stopped && p.enable_trigger_safety && (edge[1] || s.latchedInput == 1)) {
        s.latchedInput = -1;
        if (!io.timers->IsActive(TimerSafeDoor)) {
            if (edge[1])
                actedOn |= 1 << 1;
            io.timers->Start(TimerSafeDoor, 2000);
            for (int c = 0; c < CameraCount(); ++c) {
                io.cameras->ClearAlarmHandled(c, 1);
                ArmResult(c, 1);
                if (sf == 1 || sf == 2) {
                    io.cameras->ClearAlarmHandled(c, 3);
                    ArmResult(c, 3);
                }
            }
            if (sf == 2)
                s.sideFlag = io.io->InState(0) ? 1 : 0;
            s.safetyDoorCycle = 1;
            const int last = LastStage(sf, gDNum);
            io.timers->Stop(TimerUp0 + last);
            s.stageCountdown[last] = 0;
            MarkFrames(last);
            TimerUp(last);
            stopped = s.runState == 3;
        }
    }
    if (stopped) {
        if (sf == 1) {
            if (edge[2] && p.mold_side != 1)
                s.sideFlag = 1;
            if (edge[3] && p.mold_side != 0)
                s.sideFlag = 0;
        }
        io.timers->Stop(TimerInCheck);
        return;
    }

    bool busy = Busy();
    if (busy) {
        s.latchedInput = -1;
        s.extLatchedStart = 0;
    }
    if (io.screen->ContinuousNgBoxVisible())
        busy = true;
    else if (p.timed_continuous && !busy && s.displayState != 2)
        s.latchedInput = 0;

    if (s.manualStage != gDNum && ManualTrigger(busy))
        return;

    if (p.enable_ext_trigger) {
        const int all = (1 << CameraCount()) - 1;
        if ((cTrigImage & all) == all) {
            cTrigImage = 0;
            if (s.extAwaitSet) {
                // The set of a cycle its cycle input started: it starts none of its own,
                // and that cycle's frames are those since the set before (as marked then).
                s.extAwaitSet = 0;
                s.extSetTaken = 1;
            } else {
                s.latchedInput = 0;
                s.extLatchedStart = 1;
                s.extSetTaken = 0;
                // This cycle's frames are those since the trigger before it.
                for (int c = 0; c < 8; ++c)
                    s.cycleFrameMark[c] = s.extTriggerFrames[c];
            }
            for (int c = 0; c < 8; ++c)
                s.extTriggerFrames[c] = s.frameCount[c];
        }
    }

    if (busy) {
        const int kept = LatchWhileBusy(edge);
        RecordDroppedInputs(edge, actedOn | kept);
        return;
    }
    for (int i = 0; i < 8; ++i) {
        bool process;
        if (edge[i]) {
            io.timers->Stop(TimerCheckInput0 + i);
            if (p.shake_erase_time > 0) {
                io.timers->Start(TimerCheckInput0 + i, p.shake_erase_time * 100);
                process = s.inputLatch[i] || s.pendingInput == i || s.latchedInput == i;
            } else {
                process = true;
            }
        } else {
            process = s.inputLatch[i] || s.pendingInput == i || s.latchedInput == i;
        }
        if (process && !ProcessInput(i, newFrame))
            break;
    }
}

// While a stage runs the input loop is skipped and an edge would be lost. The second
// trigger of a semi-automatic machine (input 2 arms the mould stage) must not be: a
// lost one leaves the clamp forbidden for good. It is kept for the loop, debounced as
// usual.
int DetectionCycle::LatchWhileBusy(const bool edge[8])
{
    const int sf = SystemFunction();
    if (!edge[2] || !p.semi_auto || (sf != 0 && sf != 3))
        return 0;
    io.timers->Stop(TimerCheckInput0 + 2);
    if (p.shake_erase_time > 0)
        io.timers->Start(TimerCheckInput0 + 2, p.shake_erase_time * 100);
    else
        s.inputLatch[2] = 1;
    return 1 << 2;
}

bool DetectionCycle::ManualTrigger(bool busy)
{
    const int sf = SystemFunction();
    const int h = s.manualStage;
    s.manualStage = gDNum;
    if (h < 0 || h > 7)
        return false;
    s.customPos = h;
    s.reportCode = ~h;
    bool taken;
    if (sf == 1 || sf == 2)
        taken = p.detect_enable[h] || (h + 2 < 8 && p.detect_enable[h + 2]);
    else if (sf == 4)
        taken = !busy;
    else
        taken = p.detect_enable[h] != 0;
    if (!taken)
        return false;

    StoreCycleTime();
    s.manualTrigger = 1;
    if (h == 0)
        std::fill(std::begin(s.cavityNg), std::end(s.cavityNg), 0);
    s.recheckCount[0] = 0;
    s.recheckCount[1] = 0;
    if (sf == 2)
        s.sideFlag = io.io->InState(0) ? 1 : 0;
    for (int c = 0; c < CameraCount(); ++c)
        ArmResult(c, h);
    // Judged at once, even if the stage's delay was counting (as soon as every camera
    // has a frame taken after the trigger).
    io.timers->Stop(TimerUp0 + h);
    s.stageCountdown[h] = 0;
    MarkFrames(h);
    s.manualJudging = h;
    TimerUp(h);
    return true;
}

void DetectionCycle::ManualAlarmOutputs()
{
    if (SystemFunction() == 4)
        SetOut(PositionOutput(s.customPos, gDNum), true);
    else if (!p.enable_ok_ng_pulse) {
        if (Holds(OutputRule::ManualNgForcesClamp, p))
            SetOut(0, true);
        else if (Holds(OutputRule::EjectorControlled, p))
            SetOut(1, true);
    }
    Publish();
}

bool DetectionCycle::StartsCycle(int i) const
{
    switch (SystemFunction()) {
    case 0:
        return i == 0 || (i == 2 && p.enable_separate_signal == 1);
    case 1:
    case 3:
        return i == 0;
    case 2:
        return (i == 0 && p.mold_side != 1) || (i == 3 && p.mold_side != 0);
    case 4: {
        const int last = LastStage(4, gDNum);
        return !p.detect_out_of_order ||
               (i == 0 && s.pendingInput == -1 && last >= 0 && s.stageMask[last] == 0);
    }
    default:
        return false;
    }
}

bool DetectionCycle::ProcessInput(int i, bool newFrame[8])
{
    s.inputLatch[i] = 0;
    const bool fromTriggerSet = s.latchedInput == i && s.extLatchedStart;
    s.latchedInput = -1;
    s.extLatchedStart = 0;
    s.reportCode = i + 1;
    if (StartsCycle(i) && p.enable_ext_trigger && !p.timed_continuous && !TakeTriggerSet(fromTriggerSet))
        return true;  // the cycle input of a cycle its trigger set started
    if (StartsCycle(i)) {
        // A skip count of 0 skips nothing: skipping ends before this start.
        if (s.skipActive && p.skip_detect_num <= 0) {
            s.skipActive = 0;
            io.screen->SetSkipButtonText(LanStr(573));
        }
        if (s.skipActive) {
            s.skipCount += 1;
            if (s.skipCount >= p.skip_detect_num) {
                io.screen->SetSkipButtonText(LanStr(573));
                s.skipActive = 0;
            }
            io.sinks->Record(LanStr(577).arg(s.skipCount));
            io.screen->Repaint();
        } else {
            CycleStart(i);
        }
    }
    const int step = StageTrigger(i, newFrame);
    // The carried input is used up however its processing ended, so it cannot be
    // taken again on every following pass.
    s.pendingInput = -1;
    if (step == 0)
        io.screen->Repaint();
    return step != 2;
}

bool DetectionCycle::TriggerSetInProgress() const
{
    for (int c = 0; c < CameraCount(); ++c)
        if (io.cameras->HasCamera(c) && s.frameCount[c] != s.extTriggerFrames[c])
            return true;
    return false;
}

bool DetectionCycle::InputOfSetCycle(qint64 now)
{
    if (!s.extSetTaken || s.extSetCycleMs < 0 || now - s.extSetCycleMs > TriggerWaitMs(now) ||
        TriggerSetInProgress())
        return false;
    s.extSetCycleMs = -1;  // one cycle input to a set
    return true;
}

bool DetectionCycle::TakeTriggerSet(bool fromTriggerSet)
{
    const qint64 now = AppSteadyMs();
    if (fromTriggerSet) {
        // The set that just came starts the cycle; its frames are marked already.
        s.extLatchedStart = 0;
        s.extSetTaken = 1;
        s.extSetCycleMs = now;
        return true;
    }
    if (InputOfSetCycle(now))
        return false;
    if (TriggerSetInProgress()) {
        // A camera delivered after the last whole set: this cycle's set is the one in
        // progress. The others are waited for, and none is judged on an earlier trigger.
        std::copy(std::begin(s.extTriggerFrames), std::end(s.extTriggerFrames), std::begin(s.cycleFrameMark));
        s.extAwaitSet = 1;
    } else if (!s.extSetTaken && s.extCompletedMs >= 0 && now - s.extCompletedMs <= TriggerWaitMs(now)) {
        // The trigger came first: the whole set that no cycle took yet.
        s.extSetTaken = 1;
    } else {
        // The trigger frames are still to come.
        std::copy(std::begin(s.frameCount), std::end(s.frameCount), std::begin(s.cycleFrameMark));
        s.extAwaitSet = 1;
    }
    return true;
}

void DetectionCycle::RecordDroppedInputs(const bool edge[8], int notDropped)
{
    // A cycle input that a running stage or a pending re-check keeps from starting its
    // cycle is not taken: the operation record says so, so that no cycle goes unjudged
    // unseen. Only such an input: with timed continuous detection the cycles start
    // themselves, while the continuous-NG box is open no cycle would start, and an input
    // the pass acted on or kept for later was not dropped.
    const qint64 now = AppSteadyMs();
    const bool noCycleWouldStart = p.timed_continuous || io.screen->ContinuousNgBoxVisible();
    for (int i = 0; i < 8; ++i) {
        if (!edge[i] || !StartsCycle(i))
            continue;
        // The input of a trigger set's own cycle is used up all the same.
        if (p.enable_ext_trigger && !p.timed_continuous && InputOfSetCycle(now))
            continue;
        if (noCycleWouldStart || (notDropped & (1 << i)))
            continue;
        io.sinks->Record(LanStr(1035).arg(i + 1));
    }
}

void DetectionCycle::CycleStart(int i)
{
    const int sf = SystemFunction();
    StoreCycleTime();
    if (s.noInputWarned) {
        io.screen->HideWarning();
        s.noInputWarned = 0;
    } else if (p.input_timeout_len > 0) {
        io.timers->Start(TimerInCheck, p.input_timeout_len * 1000);
    }
    std::fill(std::begin(s.stageMask), std::end(s.stageMask), 0);
    s.ejectorPulseCount = 0;
    gisSafeDoorOpen = false;
    std::fill(std::begin(s.cavityNg), std::end(s.cavityNg), 0);
    s.recheckCount[0] = 0;
    s.recheckCount[1] = (!p.enable_ok_ng_pulse && !p.enable_mold_not_alarm) ? p.front_auto_check_time : 0;
    s.recheckDelayTenths = p.recheck_delay;
    if (sf == 4)
        std::fill(std::begin(s.recheckCount), std::end(s.recheckCount), 0);

    const int cameras = CameraCount();
    for (int c = 0; c < cameras; ++c) {
        for (int k = 0; k < gDNum && k < 8; ++k) {
            if (p.detect_enable[k])
                s.stageMask[sf == 4 ? k : (k & 1)] |= 1 << c;
            io.cameras->ClearAlarmHandled(c, k);
            ArmResult(c, k);
            s.statPending[k] = 1;
        }
        s.countDetect[c] = 1;
        s.countNg[c] = 1;
        s.cameraOkInCycle[c] = 1;
    }

    if (!p.enable_ok_ng_pulse && sf != 4) {
        const bool separate = sf == 0 && p.enable_separate_signal == 1;
        const bool productTrigger = separate ? i == 0 : true;
        const bool mouldTrigger = separate ? i == 2 : true;
        if (Holds(OutputRule::ClampMayBeForcedAtStart, p) && mouldTrigger)
            SetOut(0, true);
        if (s.stageMask[0] != 0) {
            if (Holds(OutputRule::ProductCutsEjectorAtStart, p)) {
                SetOut(1, false);
                for (int o = 4; o <= 7; ++o)
                    SetOut(o, false);
            } else if (!p.enable_cutoff_ontime && productTrigger) {
                SetOut(1, true);
            }
        }
        Publish();
    }
    if (sf == 2)
        s.sideFlag = i == 0 ? 1 : 0;
}

int DetectionCycle::StageTrigger(int i, bool newFrame[8])
{
    const int sf = SystemFunction();
    if (sf == 4) {
        if (s.pendingInput == -1) {
            if (!p.detect_out_of_order) {
                int found = -1;
                for (int n = 0; n < 8 && found < 0; ++n)
                    if (p.detect_input[n] == i)
                        found = n;
                if (found < 0)
                    return 2;
                s.customPos = found;
            } else {
                int n = NextActivePosition(p, s.customPos);
                if (n < 0)
                    n = 8;  // none follows: the search ran off the end
                if (n < gDNum && n != 0 && p.detect_input[n] != i)
                    return 2;
            }
        }
        const int step = SysFunc4Outputs(i);
        if (step != 0)
            return step;
        return StageDelays(i, newFrame);
    }
    if (s.stageMask[1] == 0)
        return 1;
    if (!ReArmMouldStage(i))
        return 1;
    return StageDelays(i, newFrame);
}

// Second trigger of the mould stage. False when the processing of the input ends.
bool DetectionCycle::ReArmMouldStage(int i)
{
    const int sf = SystemFunction();
    bool rearm = false;
    if (sf == 1) {
        if (i == 2 && p.mold_side != 1) {
            rearm = true;
            s.sideFlag = 1;
        } else if (i == 3 && p.mold_side != 0) {
            rearm = true;
            s.sideFlag = 0;
        }
    } else if (sf == 0 || sf == 3) {
        rearm = p.semi_auto && i == 2;
    } else if (sf == 2) {
        rearm = i == 2;
    }
    if (!rearm)
        return true;
    s.stageMask[1] = 0;
    const bool enabled = p.detect_enable[1] || ((sf == 1 || sf == 2) && p.detect_enable[3]);
    for (int c = 0; c < CameraCount(); ++c) {
        for (int k = 0; k < gDNum && k < 8; ++k)
            io.cameras->ClearAlarmHandled(c, k);
        if (enabled)
            s.stageMask[1] |= 1 << c;
    }
    if (!p.enable_ok_ng_pulse) {
        if (Holds(OutputRule::ClampMayBeForcedAtStart, p))
            SetOut(0, true);
        Publish();
    }
    return s.stageMask[1] != 0;
}

int DetectionCycle::SysFunc4Outputs(int i)
{
    const int last = LastStage(4, gDNum);
    if (last < 0 || s.stageMask[last] == 0 || i > gDNum)
        return 1;
    int n = s.customPos;
    bool switchOutputs = true;
    if (p.detect_out_of_order) {
        n = NextOrderedPosition(p, s.customPos, gDNum);
        if (s.customPos >= 0 && s.customPos < 8 && p.output_order[n] == p.output_order[s.customPos])
            switchOutputs = i == 0 && s.customPos == last;
    }
    if (n < 0 || n > 7)
        return 1;
    const int c = p.output_order[n];
    if (switchOutputs && c >= 0 && c < 8 && p.custom_cut_mode[c] != 2) {
        const int mode = p.custom_cut_mode[c];
        for (int j = n; j < gDNum && j < 8; ++j) {
            bool pick = false;
            if (mode == 0 || mode == 4)
                pick = p.output_order[j] != -1;
            else if (mode == 1 || mode == 3)
                pick = p.output_order[j] == c;
            if (pick && (j > 0 || p.enable_product_detect))
                SetOut(PositionOutput(j, gDNum), true);
        }
        Publish();
    }
    s.customPos = n;
    return 0;
}

int DetectionCycle::StageDelays(int i, bool newFrame[8])
{
    const int sf = SystemFunction();
    const int d = (sf == 1 || sf == 2) ? 2 : gDNum;
    for (int n = 0; n < d && n < 8; ++n) {
        bool enabled;
        if (sf == 1 || sf == 2)
            enabled = s.sideFlag ? p.detect_enable[n] : p.detect_enable[n + 2];
        else
            enabled = p.detect_enable[n];
        if (!enabled || io.timers->IsActive(TimerUp0 + n))
            continue;
        bool triggered = false;
        switch (sf) {
        case 0:
        case 3:
            if (p.detect_input[n] == i && s.stageMask[n] != 0) {
                triggered = true;
            } else if (n == s.forcedStage) {
                triggered = true;
                lastDelay = 0;
                s.forcedStage = -1;
            }
            break;
        case 1:
            triggered = p.detect_input[n] == i || (p.detect_input[n] == 255 && (i == 2 || i == 3));
            break;
        case 2:
            triggered = p.detect_input[n] == i || (p.detect_input[n] == 255 && (i == 0 || i == 3));
            break;
        case 4:
            triggered = p.detect_input[n] == i && s.stageMask[n] != 0;
            break;
        }
        if (!triggered)
            continue;
        int delay = p.trigInDelay[n];
        // Full automatic with product detection: the mould stage counts from the same
        // edge, after the product stage's delay.
        if ((sf == 0 || sf == 3) && !p.semi_auto && p.enable_product_detect && n > 0)
            delay += lastDelay;
        if (sf == 4)
            s.customPos = n;
        lastDelay = delay;
        MarkFrames(n);
        if (delay > 0) {
            s.stageCountdown[n] = delay / 10.0f;
            io.timers->Start(TimerUp0 + n, 100);
            s.countdownState = 1;
        } else {
            for (int c = 0; c < 8; ++c)
                newFrame[c] = false;
            s.stageCountdown[n] = 0;
            TimerUp(n);
            if (s.runState == 3 || sf == 4)
                return 2;
        }
        if (sf == 4)
            break;
    }
    return 0;
}

void DetectionCycle::ScheduleReCheck()
{
    const int cls = StageClass(SystemFunction(), s.curStage);
    if (cls >= 0 && cls < 8 && s.recheckCount[cls] > 0 && !io.timers->IsActive(TimerReCheck)) {
        s.recheckCount[cls] -= 1;
        if (s.recheckDelayTenths == 0) {
            ReCheck();
        } else {
            SetOut(3, true);
            Publish();
            s.recheckCountdown = s.recheckDelayTenths / 10.0f;
            io.timers->Start(TimerReCheck, 100);
            io.timers->Start(TimerOutput3, s.recheckDelayTenths * 50);
        }
    }
    io.timers->Stop(TimerInCheck);
}
