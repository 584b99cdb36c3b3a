// Stage judging: the stage delay ticks, every camera judges the stage, the immediate
// NG outputs, the automatic re-check and the end of the result display.

#include "cycle/detectioncycle.h"

#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "cycle/cyclerules.h"
#include "vision/imageglobals.h"
#include "core/appclock.h"

#include <algorithm>


QString DetectionCycle::AlarmLineOfStage(bool manualCause) const
{
    // The cameras that failed: those judged NG on a frame, and the one the loss named. A
    // camera whose frame is missing only because the set was closed at the loss is not
    // blamed.
    const int cameras = CameraCount();
    const int named = io.cameras->LostCamera();
    bool ok[8] = {};
    for (int c = 0; c < cameras; ++c)
        ok[c] = io.cameras->CameraOk(c) || (s.frameless[c] == kClosedAtLoss && c != named);
    return AlarmLine(ok, cameras, manualCause);
}

void DetectionCycle::RecordAlarmLineIfRaised(int displayBefore)
{
    // One line per alarm stop: the stage decision leaves it to the judging that raised it.
    if (s.displayState != 2 || displayBefore == 2)
        return;
    io.sinks->Record(AlarmLineOfStage(s.manualNgCause));
    s.manualNgCause = 0;
}

void DetectionCycle::TimerUp(int stage)
{
    // The countdown is compared in whole tenths: 30 float steps of 0.1 leave it a hair
    // above 0.5, which would give the pre-cut a tick late.
    if (stage < 0 || stage > 7)
        return;
    const int sf = SystemFunction();
    const int last = LastStage(sf, gDNum);
    if (stage == last && p.pre_cut_time >= 1 && p.pre_cut_time <= 99 &&
        qRound(s.stageCountdown[stage] * 10) <= p.pre_cut_time && !p.enable_ok_ng_pulse) {
        SetOut(0, true);
        Publish();
    }
    if (!CountdownRunsOut(s.stageCountdown[stage])) {
        const QRect area = CountdownArea(s.layoutScaleX, s.layoutScaleY, gShowW < 1024);
        for (int c = 0; c < CameraCount(); ++c)
            io.cameras->RepaintArea(c, area);
        return;
    }
    // The delay ran out on this tick: its end is the stage's judging moment. A stage
    // judged at once comes with its countdown at 0, its moment noted by its trigger.
    if (s.stageCountdown[stage] > 0) {
        s.stageCountdown[stage] = 0;
        MarkFrames(stage);
    }
    if (!FramesReady(stage, TimerUp0 + stage, stage, AllCameras()))
        return;
    io.timers->Stop(TimerUp0 + stage);
    const bool manual = s.manualJudging == stage;
    s.manualJudging = -1;
    const int cameras = CameraCount();
    {
        PublishHold hold(*this, s.waitForced[stage] != 0);
        EndWait(stage);
        JudgeEveryCamera(stage);
    }
    bool allOk = true;
    for (int c = 0; c < cameras; ++c)
        allOk = allOk && io.cameras->CameraOk(c);
    const int displayBefore = s.displayState;
    callerRecordsAlarm = true;
    CheckNG();
    callerRecordsAlarm = false;
    s.countdownState = 2;
    if (manual && s.displayState == 2)
        ManualAlarmOutputs();
    if (s.displayState == 2) {
        RecordAlarmLineIfRaised(displayBefore);
    } else if (allOk && stage == last && !s.recheckPending && p.enable_template_update) {
        // The stage that was judged gets the new template (in the two-mould functions
        // and with several positions that is not always stage 1).
        const int judged = s.curStage;
        gisReShape = true;
        reshapeStages |= 1 << judged;
        for (int c = 0; c < cameras; ++c)
            io.cameras->SaveReTrainImage(c, judged);
    }
}

bool DetectionCycle::FramesReady(int mark, int timerId, int judged, int cameraMask)
{
    if (mark < 0 || mark > 7)
        return true;
    // What already waits in a capture buffer is taken before anything is judged.
    if (io.takeFrames)
        io.takeFrames();
    // A lost set has nothing to wait for: the cameras that have a frame of the moment
    // are judged on it, the others are NG without one.
    s.closedAtLoss[mark] = io.cameras->Lost() ? 1 : 0;
    if (s.closedAtLoss[mark]) {
        s.frameWaiting[mark] = 0;
        return true;
    }
    int missing = 0;
    for (int c = 0; c < CameraCount(); ++c)
        if ((cameraMask & (1 << c)) && io.cameras->HasCamera(c) && s.frameCount[c] == s.frameMark[mark][c])
            missing |= 1 << c;
    if (missing == 0) {
        s.frameWaiting[mark] = 0;
        return true;
    }
    const qint64 now = AppSteadyMs();
    if (!s.frameWaiting[mark]) {
        // The timer keeps running (a stage stays busy) and looks again each tick. The
        // wait may last three of the slowest waiting camera's recent intervals, gaps
        // included; it forbids once it is past the slowest one's usual pace (a gap
        // before it does not make that pace slower). A triggered camera has no pace:
        // its wait forbids from the start.
        qint64 longest = 0;
        qint64 usual = 0;
        for (int c = 0; c < CameraCount(); ++c) {
            if (!(missing & (1 << c)))
                continue;
            longest = std::max(longest, intervals.Longest(c, now));
            usual = std::max(usual, intervals.Usual(c, now));
        }
        const qint64 bound = FrameIntervals::WaitBoundMs(longest);
        s.frameWaiting[mark] = 1;
        s.frameWaitSinceMs[mark] = now;
        s.frameWaitBoundMs[mark] = bound;
        s.frameWaitPeriodMs[mark] = p.enable_ext_trigger ? -1 : FrameIntervals::PastUsualMs(usual, bound);
        io.timers->Start(timerId, kFrameWaitTickMs);
    }
    const qint64 waited = now - s.frameWaitSinceMs[mark];
    if (waited > s.frameWaitPeriodMs[mark])
        WaitForbids(mark, judged);
    if (waited < s.frameWaitBoundMs[mark])
        return false;
    // No frame came in time: the camera is taken as lost (once, naming it). A camera
    // reopened after a loss that has delivered nothing since is still given the time
    // for its first frame; the wait goes on meanwhile, its forbids standing.
    const int overdue = Overdue(missing, now);
    if (overdue < 0)
        return false;
    s.frameWaiting[mark] = 0;
    io.cameras->DeclareLost(overdue);
    return true;
}

int DetectionCycle::Overdue(int cameras, qint64 now) const
{
    for (int c = 0; c < CameraCount(); ++c)
        if ((cameras & (1 << c)) && now >= intervals.FirstFrameDueBy(c))
            return c;
    return -1;
}

void DetectionCycle::WaitForbids(int mark, int judged)
{
    const int sf = SystemFunction();
    int forbid = 0;  // outputs to switch on
    int noOk = 0;    // outputs to switch off
    if (p.enable_ok_ng_pulse)
        noOk = PulseOkOutputs();  // the OK pairs
    if (sf == 4) {
        // The position's output, in either mode (a position output is no OK pair).
        const int order = judged >= 0 && judged < 8 ? p.output_order[judged] : -1;
        if (order >= 0 && order < 8 && p.custom_cut_mode[order] != 2 && (judged > 0 || p.enable_product_detect))
            forbid = 1 << PositionOutput(judged, gDNum);
    } else if (!p.enable_ok_ng_pulse) {
        forbid = StageClass(sf, judged) == 1 ? 0b01 : 0b10;  // clamp for the mould, ejector for the product
    }
    const int outputs = forbid | (noOk & ~forbid);
    const int fresh = outputs & ~s.waitForced[mark];
    if (fresh == 0)
        return;
    for (int o = 0; o < 9; ++o) {
        if (!(fresh & (1 << o)))
            continue;
        if (io.io->OutState(o))
            s.waitSaved[mark] |= 1 << o;
        else
            s.waitSaved[mark] &= ~(1 << o);
        SetOut(o, (forbid & (1 << o)) != 0);
    }
    s.waitForced[mark] |= fresh;
    s.pulseOk &= ~noOk;
    Publish();
}

void DetectionCycle::EndWait(int mark)
{
    if (mark < 0 || mark > 7)
        return;
    s.frameWaiting[mark] = 0;
    // The outputs the wait switched are as before it; the judging decides them now. An
    // OK pulse the wait cut stays cut: only the judging's own pulse is an OK.
    const int keepOff = p.enable_ok_ng_pulse ? PulseOkOutputs() : 0;
    for (int o = 0; o < 9; ++o)
        if ((s.waitForced[mark] & (1 << o)) && !(keepOff & (1 << o)))
            SetOut(o, (s.waitSaved[mark] & (1 << o)) != 0);
    s.waitForced[mark] = 0;
    s.waitSaved[mark] = 0;
}

bool DetectionCycle::WithoutFreshFrame(int camera, int judged) const
{
    if (!io.cameras->HasCamera(camera))
        return false;
    return s.frameCount[camera] == s.frameMark[MarkOf(judged)][camera];
}

int DetectionCycle::Frameless(int camera, int judged) const
{
    if (!WithoutFreshFrame(camera, judged))
        return 0;
    return s.closedAtLoss[MarkOf(judged)] ? kClosedAtLoss : kNoFrame;
}

int DetectionCycle::BeginJudging(int camera, int stage)
{
    const int sf = SystemFunction();
    int judged = stage;
    if (sf == 1 || sf == 2) {
        judged = stage > 1 ? stage - 2 : stage;
        if (!s.sideFlag)
            judged += 2;
    }
    if (judged < 0 || judged > 7 || camera < 0 || camera > 7)
        return -1;
    s.curStage = judged;
    s.stageMask[StageClass(sf, judged)] &= ~(1 << camera);

    if (s.saveOriginals) {
        io.cameras->SaveOriginal(camera, judged, originalRing);
        originalRing = (originalRing + 1) % 200;
    }
    return judged;
}

void DetectionCycle::Resample(int camera, int judged)
{
    if (io.cameras->RetrainNeeded(camera, judged)) {
        if (p.detect_enable[judged])
            io.cameras->SaveReTrainImage(camera, judged);
        io.cameras->ClearRetrainNeeded(camera, judged);
        io.cameras->SetCameraOk(camera, true);
        bool left = false;
        for (int c = 0; c < CameraCount() && !left; ++c)
            for (int k = 0; k < gDNum && k < 8 && !left; ++k)
                left = p.detect_enable[k] && io.cameras->RetrainNeeded(c, k);
        if (!left) {
            // Detection starts with the clamp still forbidden: one word, no release
            // between the two.
            {
                PublishHold hold(*this, true);
                StartDetect();
                if (!p.enable_ok_ng_pulse) {
                    SetOut(0, true);
                    Publish();
                }
            }
            s.runState = 2;
            io.screen->CheckArea();
            return;
        }
    }
    io.cameras->Repaint(camera);
}

bool DetectionCycle::ShowsCorrectedFrame() const
{
    return p.enable_ext_trigger || p.refresh_after_detect;
}

void DetectionCycle::RunAlgorithm(int camera, int stage)
{
    const int judged = BeginJudging(camera, stage);
    if (judged < 0)
        return;
    if (s.runState == 2) {
        Resample(camera, judged);
        return;
    }
    s.frameless[camera] = Frameless(camera, judged);
    if (s.frameless[camera])
        io.cameras->SetNoFrame(camera, judged);
    else
        io.cameras->Judge(camera, judged, ShowsCorrectedFrame());
    EndJudging(camera, judged);
}

void DetectionCycle::JudgeEveryCamera(int stage)
{
    QList<int> every;
    for (int c = 0; c < CameraCount(); ++c)
        every << c;
    JudgeCameras(every, stage);
}

void DetectionCycle::JudgeCameras(const QList<int>& cameras, int stage)
{
    // Resampling ends part-way through the cameras; it judges nothing anyway.
    if (s.runState == 2) {
        for (int c : cameras)
            RunAlgorithm(c, stage);
        return;
    }
    QList<int> judging;
    QList<int> decided;
    int judged = -1;
    for (int c : cameras) {
        const int k = BeginJudging(c, stage);
        if (k < 0)
            continue;
        judged = k;
        decided << c;
        // A camera without a frame taken after the trigger is NG without being judged.
        s.frameless[c] = Frameless(c, k);
        if (s.frameless[c])
            io.cameras->SetNoFrame(c, k);
        else
            judging << c;
    }
    if (decided.isEmpty())
        return;
    // The engines of the cameras work side by side; their verdicts are taken in camera
    // order as if each camera had been judged alone.
    if (!judging.isEmpty())
        io.cameras->JudgeStage(judging, judged, ShowsCorrectedFrame());
    for (int c : decided)
        EndJudging(c, judged);
}

void DetectionCycle::EndJudging(int camera, int judged)
{
    const int sf = SystemFunction();
    const int cls = StageClass(sf, judged);
    if (s.frameless[camera])
        s.freshVerdicts &= ~(1 << camera);
    else
        s.freshVerdicts |= 1 << camera;
    if (!io.cameras->CameraOk(camera)) {
        if (!p.enable_ok_ng_pulse) {
            const bool quietProduct = Holds(OutputRule::ProductStageDoesNotStop, p);
            if (sf == 4) {
                if (!(cls == 0 && quietProduct))
                    SetOut(2, true);
            } else if (cls == 0 && !p.enable_cutoff_ontime) {
                if (!quietProduct) {
                    SetOut(1, true);
                    if (Holds(OutputRule::ProductNgForcesClamp, p))
                        SetOut(0, true);
                    if (s.recheckCount[0] == 0)
                        SetOut(2, true);
                }
            } else if (cls == 0) {
                if (!quietProduct && s.recheckCount[0] == 0)
                    SetOut(2, true);
            } else if (cls == 1) {
                // Whatever the pre-cut: it only forbids the clamp early, never allows a
                // mould that was seen NG to close, not even while a re-check waits.
                if (Holds(OutputRule::MouldStageStops, p)) {
                    SetOut(0, true);
                    if (s.recheckCount[1] == 0)
                        SetOut(2, true);
                }
            }
        }
        const int regions = io.cameras->RegionCount(camera, judged);
        // A camera without a frame is no defect of the part: not counted as one.
        const bool frameless = s.frameless[camera] != 0;
        if (s.countNg[camera] && s.recheckCount[cls] == 0 && !frameless) {
            gFailNum[camera] += 1;
            s.countNg[camera] = 0;
            for (int r = 0; r < regions; ++r)
                if (!io.cameras->RegionOk(camera, judged, r))
                    io.cameras->AddRegionNg(camera, judged, r);
        }
        // Cavity flags come from the product stage that was judged (in the two-mould
        // functions the right mould's is stage 2, not stage 0).
        if (cls == 0 && Holds(OutputRule::ProductStageDoesNotStop, p)) {
            for (int r = 0; r < regions; ++r) {
                if (io.cameras->RegionOk(camera, judged, r))
                    continue;
                const int cavity = io.cameras->OutputPoint(camera, judged, r);
                if (cavity >= 0 && cavity < 4)
                    s.cavityNg[cavity] = 1;
            }
        }
        if (s.imageState[camera][judged] == 1 && s.recheckCount[cls] == 0 && !frameless)
            io.cameras->PushNgFrame(camera, judged);
    }
    if (s.countDetect[camera]) {
        gAllNum[camera] += 1;
        s.countDetect[camera] = 0;
    }
    Publish();
    io.cameras->Repaint(camera);
}

void DetectionCycle::ReCheck()
{
    if (!CountdownRunsOut(s.recheckCountdown)) {
        io.screen->Repaint();
        return;
    }
    const int sf = SystemFunction();
    const int cur = StageClass(sf, s.curStage);
    if (cur < 0 || cur > 7 || s.curStage < 0 || s.curStage > 7) {
        io.timers->Stop(TimerReCheck);
        s.recheckWaiting = 0;
        return;
    }
    if (!s.recheckWaiting) {
        // The re-check's moment: the stage is armed again and its frames are those
        // taken from now on.
        s.recheckWaiting = 1;
        s.recheckCountdown = 0;
        s.stageMask[cur] = 0;
        const int last = LastStage(sf, gDNum);
        if (cur == last) {
            // A mould seen NG stays forbidden through every re-check, whatever the pre-cut.
            if (!Holds(OutputRule::ProductStageDoesNotStop, p))
                SetOut(0, true);
        } else if (cur == 0) {
            if (Holds(OutputRule::EjectorControlled, p))
                SetOut(1, true);
        }
        Publish();
        MarkFrames(MarkOf(s.curStage));
    }
    const bool judges = p.detect_enable[s.curStage] != 0;
    if (judges && !FramesReady(MarkOf(s.curStage), TimerReCheck, s.curStage, AllCameras()))
        return;
    io.timers->Stop(TimerReCheck);
    s.recheckWaiting = 0;
    {
        PublishHold hold(*this, s.waitForced[MarkOf(s.curStage)] != 0);
        EndWait(MarkOf(s.curStage));
        if (judges) {
            const int cameras = CameraCount();
            for (int c = 0; c < cameras; ++c)
                s.stageMask[cur] |= 1 << c;
            JudgeEveryCamera(s.curStage);
        }
    }
    const int displayBefore = s.displayState;
    callerRecordsAlarm = true;
    CheckNG();
    callerRecordsAlarm = false;
    RecordAlarmLineIfRaised(displayBefore);
}

void DetectionCycle::ReDetect(const QList<int>& cameras, int stage, std::function<void()> then)
{
    redetectWaiting = true;
    redetectCameras = cameras;
    redetectStage = std::clamp(stage, 0, 7);
    redetectThen = std::move(then);
    io.timers->Stop(TimerReDetect);
    MarkFrames(MarkOf(redetectStage));
    TryReDetect();
}

void DetectionCycle::TryReDetect()
{
    if (!redetectWaiting) {
        io.timers->Stop(TimerReDetect);
        return;
    }
    int mask = 0;
    for (int c : redetectCameras)
        if (c >= 0 && c < 8)
            mask |= 1 << c;
    const int mark = MarkOf(redetectStage);
    if (!FramesReady(mark, TimerReDetect, redetectStage, mask))
        return;
    io.timers->Stop(TimerReDetect);
    redetectWaiting = false;
    std::function<void()> then = std::move(redetectThen);
    redetectThen = nullptr;
    {
        PublishHold hold(*this, s.waitForced[mark] != 0);
        EndWait(mark);
        if (!redetectCameras.isEmpty())
            JudgeCameras(redetectCameras, redetectStage);
    }
    CheckNG();
    if (then)
        then();
}

void DetectionCycle::TimerShow()
{
    io.timers->Stop(TimerShowId);
    if (s.displayState == 2) {
        s.countdownState = 3;
    } else {
        io.sinks->Led(6, true);
        io.sinks->Led(7, true);
        if (!s.recheckPending && s.shownStage == s.curStage && gDNum > 0) {
            s.curStage = (s.curStage + 1) % gDNum;
            if (SystemFunction() != 4 && s.curStage % 2 == 0 && !p.enable_product_detect)
                s.curStage = (s.curStage + 1) % gDNum;
        }
        s.countdownState = 3;
        if (s.displayState == 1) {
            s.displayState = 0;
            io.screen->Repaint();
        }
    }
    const int cameras = CameraCount();
    if (gisReTrain) {
        gisReTrain = false;
        for (int c = 0; c < cameras; ++c)
            for (int k = 0; k < gDNum && k < 8; ++k)
                if (p.detect_enable[k])
                    io.cameras->Retrain(c, k);
    } else if (gisReShape) {
        gisReShape = false;
        for (int c = 0; c < cameras; ++c)
            for (int k = 0; k < 8; ++k)
                if (reshapeStages & (1 << k))
                    io.cameras->Retrain(c, k);
    }
    reshapeStages = 0;
}
