#pragma once

#include "cycle/cycleseams.h"
#include "cycle/cyclestate.h"
#include "cycle/frameintervals.h"

#include <functional>

class WizardPara;

// The detection cycle's logic: cycle start and stage triggering, stage judging, the
// stage decision with its outputs, and the output and watchdog timers. It works on the
// main window's cycle state and the settings in force and reaches everything else
// through its seams, so a whole moulding cycle runs without a window. GUI thread only.
//
// The main window calls Pass from its polling pass,
// forwards every timer of CycleTimers to OnTimer, and calls the operations of run
// control (StartDetect, SetStopDetect, ResetRun) and the judging entries the region
// editor uses (RunAlgorithm, CheckNG).
class DetectionCycle {
public:
    struct Seams {
        CycleIO* io = nullptr;
        CycleCameras* cameras = nullptr;
        CycleTimers* timers = nullptr;
        CycleSinks* sinks = nullptr;
        CycleNetwork* net = nullptr;
        CycleScreen* screen = nullptr;
        // Takes the frames waiting in the capture buffers into the work frames, as the
        // polling pass does (each through FrameTaken). Unset: frames come by passes only.
        std::function<void()> takeFrames;
    };

    DetectionCycle(CycleState& state, WizardPara& para, const Seams& seams);

    // The cycle's part of a polling pass, after the frames were taken: the ejector
    // input's filter on edge[2], then the alarm branch, the re-check branch or the
    // normal branch by state. edge holds the rising edges of inputs 0..7 of this pass.
    void Pass(bool edge[8], bool newFrame[8]);
    // The alarm branch: re-detection on the clearing inputs, other inputs remembered.
    void AlarmBranch(const bool edge[8]);
    // The normal branch of a polling pass: safety-door trigger, the stopped state,
    // timed continuous, manual and external triggers, the input loop. edge holds the
    // rising edges of inputs 0..7 seen in this pass; newFrame the cameras whose work
    // frame was refreshed (cleared when a stage is judged in the same pass).
    void NormalBranch(const bool edge[8], bool newFrame[8]);
    // The pass's branch while a re-check is pending.
    void ScheduleReCheck();
    // A timer of CycleTimers fired.
    void OnTimer(int id);

    // A frame of camera was taken into its work frame (by a polling pass, or before a
    // judging looks for fresh frames): counted, its interval kept, and with the external
    // trigger marked as delivered for the trigger.
    void FrameTaken(int camera);
    // The polling pass that brought the lost camera set back reopened every camera: each
    // is given FrameIntervals::kFirstFrameMs for its first frame.
    void CamerasReopened();
    // The once-a-second frame count: every camera's rate is measured, and the cameras in
    // continuous acquisition that delivered nothing for more than 5 s in a row are
    // returned (one bit each) for the lost-camera check.
    int SecondTick();

    void CheckInput(int i);
    void TimerUp(int stage);
    void RunAlgorithm(int camera, int stage);
    // RunAlgorithm for every camera, the cameras' engines judging side by side.
    void JudgeEveryCamera(int stage);
    // The same for the given cameras (in camera order).
    void JudgeCameras(const QList<int>& cameras, int stage);
    void ReCheck();
    void TimerShow();
    void CheckNG();
    // The region editor's re-detection: its moment is now, so the cameras are judged on
    // frames taken from now on (waiting for them as a stage does), the stage is decided
    // and then runs. A re-detection asked for while one waits replaces it.
    void ReDetect(const QList<int>& cameras, int stage, std::function<void()> then = {});

    void OutTimerOutNG();
    void OutTimerNotAllowClose();
    void OutTimerNotAllowThimble();
    void OutTimerSysFunc4Output();
    void SlotOutTimerOutput3();
    void SlotTImerSafeDoor();
    void InCheck();
    void SlotClearNGAlarm();

    // Publishes the outputs; while a camera or the board is lost, and after a loss until
    // a stage is judged OK on fresh frames, with what the loss forbids (HoldLossForbids).
    void PublishOutputs() { Publish(); }
    // The machine I/O words call it before every publish, so no path that switches
    // outputs and publishes them can let a fault through: what a loss forbids goes into
    // the pending word while a device is lost or its forbids stand (detection running),
    // and in the pulse mode an OK output stands only while a judging's pulse for it does.
    void GuardOutputs();

    // Run control as the cycle uses it. With cutOnTimeClamp (the Start button, resampling
    // started while stopped, the start-up) the level mode's cut-on-time clamp comes in
    // the same word.
    void StartDetect(bool cutOnTimeClamp = false);
    // Stops with the stop outputs (clamp and ejector as the stop settings say).
    void StopDetect();
    // StopDetect and StartDetect as one word (the skip switch): detection was never
    // stopped by the operator, so what a loss forbids stays in it.
    void RestartDetect();
    void SetStopDetect();
    void ResetRun(int camera);

    // Statics of the polling loop that the cycle start reads and writes.
    int lastDelay = 0;   // delay of the stage started last, 0.1 s
    int cTrigImage = 0;  // one bit per camera that delivered a frame since the last external trigger

private:
    int SystemFunction() const;
    int CameraCount() const;
    void SetOut(int index, bool on);
    void Publish();
    bool DeviceLost() const;
    void ApplyLossForbids();
    // Outputs that report OK pairs in the pulse mode (0 and 1, less the position outputs
    // of system function 4).
    int PulseOkOutputs() const;
    // What a lost device forbids: in the level mode the clamp (and the ejector while the
    // product stage is armed); in system function 4 the position outputs its cut modes
    // switch, in either mode; in the pulse mode no OK pulse and the alarm output on.
    void HoldLossForbids();
    // A stage judged OK on fresh frames with every device there ends the loss forbids.
    void EndLossForbids();
    // Every camera of cameraMask has a frame taken at or after the judging moment noted
    // under mark, or the wait for one has run out (the camera is then lost); false while
    // it waits, timerId ticking every kFrameWaitTickMs. Frames waiting in the capture
    // buffers are taken first, so a late polling pass never makes a loss.
    bool FramesReady(int mark, int timerId, int judged, int cameraMask);
    // Once the wait is past the waited cameras' usual pace (FrameIntervals::PastUsualMs):
    // what a camera NG of the judged stage forbids is switched on, and put back as it
    // was when the wait ends (an OK pulse it cut stays cut).
    void WaitForbids(int mark, int judged);
    // The first of cameras (one bit each) a wait may declare lost at now, -1 none: one
    // still within the time for its first frame after a reopen is not.
    int Overdue(int cameras, qint64 now) const;
    void EndWait(int mark);
    // A judging moment is now: the waiting frames are taken and frameCount of every
    // camera noted under mark (with the external trigger the cycle's trigger frame).
    void MarkFrames(int mark);
    // The mark of a judged stage: the stage timer's number.
    int MarkOf(int judged) const;
    int AllCameras() const;
    void TryReDetect();
    // The external trigger: every camera must deliver within the wait bound once one has
    // delivered for a trigger or the cycle input has come.
    void WatchTriggerFrames(const bool edge[8]);
    // How long the cameras have to deliver a trigger's frames: the wait bound of the
    // slowest camera.
    qint64 TriggerWaitMs(qint64 now) const;
    bool WithoutFreshFrame(int camera, int judged) const;
    // What s.frameless says of a camera judged now: 0 it has a frame of the moment,
    // kNoFrame none came in the wait, kClosedAtLoss none because the set was lost.
    int Frameless(int camera, int judged) const;
    static constexpr int kNoFrame = 1;
    static constexpr int kClosedAtLoss = 2;
    // The operation record's alarm line of the stage just judged.
    QString AlarmLineOfStage(bool manualCause) const;
    // The stage's result image and statistics armed for this cycle.
    void ArmResult(int camera, int stage);
    // A manual trigger that raised an alarm forbids what the system function says.
    void ManualAlarmOutputs();
    void StoreCycleTime();
    bool Busy() const;
    // Returns false when the pass leaves the input loop.
    bool ManualTrigger(bool busy);
    bool ProcessInput(int i, bool newFrame[8]);
    bool StartsCycle(int i) const;
    // The external trigger: which set of trigger frames the cycle an input starts is
    // judged on (fromTriggerSet: the set's own completion started it). False when the
    // input belongs to a cycle its set already started, which it then ends.
    bool TakeTriggerSet(bool fromTriggerSet);
    bool TriggerSetInProgress() const;
    bool InputOfSetCycle(qint64 now);
    // Cycle inputs of this pass that a running stage or a pending re-check kept from
    // starting a cycle, in the operation record; notDropped: inputs the pass acted on or
    // kept for later (one bit each).
    void RecordDroppedInputs(const bool edge[8], int notDropped = 0);
    void CycleStart(int i);
    // Returns 0 go on, 1 end the processing of this input, 2 leave the input loop.
    int StageTrigger(int i, bool newFrame[8]);
    bool ReArmMouldStage(int i);
    int SysFunc4Outputs(int i);
    int StageDelays(int i, bool newFrame[8]);
    // Returns the inputs kept for the input loop (one bit each).
    int LatchWhileBusy(const bool edge[8]);
    // RunAlgorithm's steps before the judging (the judged stage, -1 none), its
    // resampling branch, and its steps after the judging.
    int BeginJudging(int camera, int stage);
    void Resample(int camera, int judged);
    void EndJudging(int camera, int judged);
    bool ShowsCorrectedFrame() const;
    void RecordAlarmLineIfRaised(int displayBefore);
    void AlarmStop(int stageClass);
    void Recovery(int stageClass);
    void PostDecisionOutputs(int stageClass, bool anyNg);
    void ProductPulseOutputs(bool anyNg);
    void PairPulseOutputs();
    void ResultImages(int stage, int stageClass, bool stops);
    void RaiseSaveFlags();
    void SetPendingFromNextPosition();

    CycleState& s;
    WizardPara& p;
    Seams io;
    int originalRing = 0;      // raw-image ring number, shared by all cameras and stages
    int reshapeStages = 0;     // stages whose template the auto-update replaced
    bool callerRecordsAlarm = false;  // TimerUp / ReCheck write the alarm line themselves
    FrameIntervals intervals;
    int acquisitionStarts[8] = {};  // AcquisitionStarts of each camera at its last frame
    // The cameras' judging after a wait that switched outputs publishes them once, at its
    // end: what the wait switched is put back and judged in the same word.
    int publishHold = 0;
    bool publishDeferred = false;
    struct PublishHold {
        PublishHold(DetectionCycle& cycle, bool active) : cycle(cycle), active(active)
        {
            if (active)
                ++cycle.publishHold;
        }
        ~PublishHold();
        DetectionCycle& cycle;
        bool active;
    };
    // The re-detection waiting for its frames.
    bool redetectWaiting = false;
    QList<int> redetectCameras;
    int redetectStage = 0;
    std::function<void()> redetectThen;

public:
    // Ticks of a stage timer while its judging waits for fresh frames.
    static constexpr int kFrameWaitTickMs = 3;
};
