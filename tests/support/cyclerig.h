#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "core/wizardpara.h"
#include "cycle/cycleseams.h"
#include "cycle/cyclestate.h"
#include "cycle/detectioncycle.h"
#include "cycle/inputedges.h"

// A whole detection cycle without a window: the settings in force, the cycle state, the
// cycle logic over fake seams, and a stepped clock that runs the cycle's timers and the
// polling passes (one every 3 ms) in order. Inputs are set on the fake board, outputs
// read back with the time they changed. Every global the cycle touches is put back on
// destruction.

// The board: logical outputs 0..8 as published, inputs 0..7.
class FakeCycleIO : public CycleIO {
public:
    void SetOut(int index, bool on) override;
    void FlashOut() override;
    bool OutState(int index) override { return index >= 0 && index < 9 && pending[index]; }
    bool InState(int index) override { return index >= 0 && index < 8 && in[index]; }
    bool LinkLost() override { return lost; }

    bool pending[9] = {};
    bool published[9] = {};
    bool in[8] = {};
    bool lost = false;
    // Every change of a published output: (time in ms, output, new state).
    struct Change {
        qint64 ms;
        int output;
        bool on;
    };
    QList<Change> changes;
    std::function<qint64()> now;
};

// Camera slots with a scripted verdict per camera and stage: the NG regions.
class FakeCameras : public CycleCameras {
public:
    int Count() override { return count; }
    bool Lost() override { return lost; }
    void Judge(int camera, int stage, bool showCorrected) override;
    bool CameraOk(int camera) override { return ok[camera]; }
    void SetCameraOk(int camera, bool value) override { ok[camera] = value; }
    bool HasCamera(int camera) override { return hasCamera[camera]; }
    void SetNoFrame(int camera, int stage) override;
    void DeclareLost(int camera) override;
    int RegionCount(int camera, int stage) override { return regions[camera][stage]; }
    bool RegionOk(int camera, int stage, int region) override { return regionOk[camera][stage][region]; }
    int OutputPoint(int camera, int stage, int region) override { return outputPoint[camera][region]; }
    void AddRegionNg(int camera, int stage, int region) override { ++roiNgCount[camera][stage][region]; }
    void ResetResults(int camera, int dNum) override;
    void ClearAlarmHandled(int camera, int stage) override {}
    bool RetrainNeeded(int camera, int stage) override { return retrainNeeded[camera][stage]; }
    void ClearRetrainNeeded(int camera, int stage) override { retrainNeeded[camera][stage] = false; }
    void SaveReTrainImage(int camera, int stage) override { Log("retrain-image", camera, stage); }
    void SaveOriginal(int camera, int stage, int ringNo) override { Log("original", camera, stage, ringNo); }
    void PushNgFrame(int camera, int stage) override { Log("ng-frame", camera, stage); }
    void StartNgBlink(int camera) override {}
    void SaveFailImage(int camera, int stage, int kind) override { Log("fail-image", camera, stage, kind); }
    void UpdateFailImage(int camera, int stage, int kind) override { Log("update-image", camera, stage, kind); }
    void CameraChangeTrig(int camera) override { Log("change-trig", camera); }
    void Retrain(int camera, int stage) override { Log("retrain", camera, stage); }
    void Repaint(int camera) override {}
    void RepaintArea(int camera, const QRect& area) override {}
    int AcquisitionStarts(int camera) override { return starts[camera]; }
    int LostCamera() override { return lost && !declaredLost.isEmpty() ? declaredLost.last() : -1; }

    // The next judgings of the stage find these regions NG on this camera (none: OK).
    void SetNg(int camera, int stage, QList<int> ngRegions);

    int count = 1;
    bool lost = false;
    // Slots with a camera behind them; the others are the simulation, never waited for.
    bool hasCamera[8] = {};
    // Cameras declared lost for want of a frame, in order.
    QList<int> declaredLost;
    int starts[8] = {};  // acquisition starts of each camera
    bool ok[8] = {true, true, true, true, true, true, true, true};
    int regions[8][8] = {};
    bool regionOk[8][8][50];
    int outputPoint[8][50] = {};
    int roiNgCount[8][8][50] = {};
    bool retrainNeeded[8][8] = {};
    QSet<int> ngRegions[8][8];
    // Judgings as (time in ms, camera, stage) and other calls as text lines.
    struct Judging {
        qint64 ms;
        int camera;
        int stage;
    };
    QList<Judging> judgings;
    QStringList calls;
    std::function<qint64()> now;

    FakeCameras();

private:
    void Log(const char* what, int a, int b = -1, int c = -1);
};

class FakeCycleTimers : public CycleTimers {
public:
    void Start(int id, int ms) override;
    void Stop(int id) override { active[id] = false; }
    bool IsActive(int id) override { return active[id]; }

    bool active[CycleTimerCount] = {};
    qint64 due[CycleTimerCount] = {};
    int period[CycleTimerCount] = {};
    qint64 startedAt[CycleTimerCount] = {};
    std::function<qint64()> now;
};

class FakeCycleSinks : public CycleSinks {
public:
    void Record(const QString& text) override { records << text; }
    void CycleTime(const QDateTime& start, double seconds) override { cycleTimes << qMakePair(start, seconds); }
    void Statistics(int hour, bool ok, int camera, int stage) override;
    void CountWrite() override { ++countWrites; }
    void RaiseSaveFlag(int camera, int stage, int kind) override { saveFlags << QString("%1/%2/%3").arg(camera).arg(stage).arg(kind); }
    void Led(int bit, bool on) override { led[bit] = on; }
    void Backlight(bool on) override { backlight = on; }

    QStringList records;
    QList<QPair<QDateTime, double>> cycleTimes;
    QStringList statistics;
    QStringList saveFlags;
    int countWrites = 0;
    bool led[8] = {};
    bool backlight = false;
};

class FakeCycleNetwork : public CycleNetwork {
public:
    bool LinkOpen() override { return linkOpen; }
    bool ClientAlive() override { return clientAlive; }
    void SendStatisticsOnce(bool ng, int reportCode) override { sent << QString("once %1 %2").arg(ng).arg(reportCode); }
    void SendSaveNgVideo(int a, int b) override { sent << QString("video %1 %2").arg(a).arg(b); }
    void SendTelInfo(int stageClass, int n) override { sent << QString("tel %1 %2").arg(stageClass).arg(n); }
    void AddStatisticsItem(int camera, int stage, int region) override { sent << QString("item %1 %2 %3").arg(camera).arg(stage).arg(region); }
    void SendStatistics() override { sent << "statistics"; }
    void AddNgTimes(qint64 ms) override { sent << QString("ngtimes %1").arg(ms); }
    void SendCancel() override { sent << "cancel"; }

    bool linkOpen = false;
    bool clientAlive = false;
    QStringList sent;
};

class FakeCycleScreen : public CycleScreen {
public:
    void Repaint() override {}
    bool SettingsVisible() override { return settingsVisible; }
    bool ContinuousNgBoxVisible() override { return continuousNgBox; }
    void ShowContinuousNgBox() override { continuousNgBox = true; }
    void ShowWarning(const QString& text) override { warning = text; }
    void HideWarning() override { warning.clear(); }
    void SetSkipButtonText(const QString& text) override { skipButton = text; }
    void SetStartStopButtonText(const QString& text) override { startStopButton = text; }
    void ShowAlarm() override { alarmShown = true; }
    void CloseAlarm() override { alarmShown = false; }
    void SaveEditsAndShowNormal() override { ++editsSaved; }
    void ReDetect() override
    {
        ++reDetects;
        if (onReDetect)
            onReDetect();
    }
    void CheckArea() override
    {
        ++checkArea;
        if (onCheckArea)
            onCheckArea();
    }

    bool settingsVisible = false;
    bool continuousNgBox = false;
    bool alarmShown = false;
    int editsSaved = 0;
    int reDetects = 0;
    std::function<void()> onReDetect;
    int checkArea = 0;
    std::function<void()> onCheckArea;
    QString warning;
    QString skipButton;
    QString startStopButton;
};

class CycleRig {
public:
    // Settings at their new-record values, English texts, one camera.
    CycleRig();
    ~CycleRig();

    // Applies the system-function set-up to the settings (stages, trigger inputs) and
    // gives the state its start values; call after changing the settings.
    void Configure(int cameras = 1);
    // The cycle's seams over the rig's fakes (and its I/O words).
    DetectionCycle::Seams Seams();

    // Runs the polling passes and timers for ms milliseconds.
    void Step(qint64 ms);
    // Sets an input on the board (seen at the next pass).
    void SetInput(int index, bool on) { io.in[index] = on; }
    // Cameras with a camera behind them, delivering a frame every periodMs (taken into
    // the work frame by the next pass).
    void DeliverFrames(int cameras, int periodMs);
    // A camera that stops (false) or goes on (true) delivering frames.
    void Deliver(int camera, bool on) { delivering[camera] = on; }
    // Another frame period from now on: the camera's next frame comes periodMs after its
    // last. The measured rate follows once a second, from the frames counted.
    void SetFramePeriod(int camera, int periodMs);
    // Hardware trigger: the cameras deliver no frames by themselves (true), one frame each
    // (of the cameras in cameraMask) per TriggerFrames.
    void FramesPerTrigger(bool on) { perTrigger = on; }
    void TriggerFrames(int cameraMask = 0xFF);
    // The camera's next frame comes ms from now, and its period goes on from there (a
    // first frame after a start that comes late).
    void NextFrameIn(int camera, int ms);
    // The GUI thread is busy for ms: nothing runs meanwhile, and the cycle's timers that
    // fell due come before the next polling pass (frames wait in the capture buffers).
    void Freeze(qint64 ms);
    // The frame step of a polling pass: every frame in a capture buffer is taken.
    void TakeFrames();
    // The capture buffer of camera holds a frame that came since the last look (the
    // newest is taken): the frame step of one camera, without counting it.
    bool FrameDue(int camera);
    // An input pulse of the given length starting now.
    void Pulse(int index, qint64 lengthMs = 200);
    // The region editor's re-detection: the output its plan forbids is switched on, then
    // every camera judges the current stage again and the stage is decided. The alarm
    // branch clicks it on the clearing inputs.
    void ReDetect();
    // The camera stops delivering and is lost: with midCycle 0.33 s into a cycle that
    // input 0 starts, steps until the stage's wait has declared it lost and the alarm
    // stops the machine (at most 3 s); else declared lost at once, the machine waiting.
    void LoseCamera(int camera, bool midCycle);
    // The camera's acquisition is started again (a reconnection, a trigger switch).
    void RestartAcquisition(int camera) { ++cameras.starts[camera]; }

    qint64 Now() const { return nowMs; }
    bool Out(int index) const { return io.published[index]; }
    // Time of the first change of output to the state at or after fromMs; -1 none.
    qint64 ChangedAt(int output, bool on, qint64 fromMs = 0) const;
    // Times of the judgings of a stage (any camera, first camera only).
    QList<qint64> JudgedAt(int stage) const;
    int Word() const;

    WizardPara para;
    CycleState state;
    FakeCycleIO io;
    FakeCameras cameras;
    FakeCycleTimers timers;
    FakeCycleSinks sinks;
    FakeCycleNetwork net;
    FakeCycleScreen screen;
    std::unique_ptr<DetectionCycle> cycle;

    // The cycle's I/O words: the fake board unless a rig puts a real link in before
    // Configure.
    CycleIO* cycleIO = &io;
    // Runs at the start of every polling pass (a real link's pass).
    std::function<void()> beforePass;
    // Rising edge of input i in this pass; unset: from io.in.
    std::function<bool(int i)> inputEdge;
    // What a real link kept of the inputs since the last pass that read them, forgotten
    // (the polling loop's seam); unset: nothing is kept.
    std::function<int()> dropKeptEdges;

    // When set, the interval before each next frame of a camera (in place of its fixed
    // period): a camera whose frames come with jitter.
    std::function<int(int camera)> nextFrameInterval;

    // Polling passes run while the camera set is lost (the main window's pass ends at
    // once and comes every 3 s then).
    bool passesWhileLost = false;
    // The polling loop itself in place of the rig's pass: called when its last call's
    // result (milliseconds) has run out. The board's link (beforePass) keeps its own
    // 3 ms beat meanwhile.
    std::function<int()> pollingPass;

private:
    void Pass();
    void SecondTick();

    int framePeriodMs[8] = {};
    bool delivering[8] = {};
    qint64 nextFrameMs[8] = {};
    qint64 lastFrameMs[8] = {};
    bool triggered[8] = {};
    bool perTrigger = false;
    bool takenBetween[8] = {};
    qint64 nextSecond = 1000;
    qint64 nextLostPass = 0;
    qint64 nextPollingPass = 0;

    qint64 nowMs = 0;
    qint64 nextPass = 0;
    bool lastIn[8] = {};
    // The polling loop's input reading, over inputEdge or io.in.
    InputEdges inputs;
    QDateTime base;
    struct Saved;
    std::unique_ptr<Saved> saved;
};
