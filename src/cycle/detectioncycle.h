#pragma once

#include "cycle/cycleseams.h"
#include "cycle/cyclestate.h"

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

    // Run control as the cycle uses it.
    void StartDetect();
    // Stops with the stop outputs (clamp and ejector as the stop settings say).
    void StopDetect();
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
    // What a lost device forbids: in the level mode the clamp (and the ejector while the
    // product stage is armed), in system function 4 the position outputs its cut modes
    // switch; in the pulse mode no OK pulse and the alarm output on.
    void HoldLossForbids();
    // A stage judged OK on fresh frames with every device there ends the loss forbids.
    void EndLossForbids();
    // Every camera has a frame taken after the stage's trigger, or the wait for one has
    // run out (then the stage timer stops waiting); false while it waits.
    bool FramesReady(int stage);
    // The wait for a fresh frame: a few frame periods at the waiting cameras' own rate.
    qint64 FrameWaitMs(int stage) const;
    // frameCount of every camera noted as the stage's trigger (the cycle's, with the
    // external trigger).
    void MarkFrames(int stage);
    bool WithoutFreshFrame(int camera, int judged) const;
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
    void CycleStart(int i);
    // Returns 0 go on, 1 end the processing of this input, 2 leave the input loop.
    int StageTrigger(int i, bool newFrame[8]);
    bool ReArmMouldStage(int i);
    int SysFunc4Outputs(int i);
    int StageDelays(int i, bool newFrame[8]);
    void LatchWhileBusy(const bool edge[8]);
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

public:
    // Ticks of a stage timer while its judging waits for fresh frames.
    static constexpr int kFrameWaitTickMs = 3;
    // Frame periods waited for, and the bounds of the wait.
    static constexpr int kFrameWaitPeriods = 3;
    static constexpr int kFrameWaitMinMs = 100;
    static constexpr int kFrameWaitMaxMs = 3000;
};
