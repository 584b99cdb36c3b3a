#pragma once

#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>

// What the detection cycle needs of the world around it, each as a small interface:
// the machine's I/O words, the camera bank with its verdicts, the cycle's timers, the
// record, statistics and network sinks, and the main screen. The main window gives the
// real ones; tests give fakes and step the clock.

// The machine's I/O words (ControlPort's logical outputs and inputs).
class CycleIO {
public:
    virtual ~CycleIO() = default;
    virtual void SetOut(int index, bool on) = 0;
    virtual void FlashOut() = 0;
    // The logical state output index has in the pending word.
    virtual bool OutState(int index) = 0;
    virtual bool InState(int index) = 0;
    // The board has not answered for a while.
    virtual bool LinkLost() = 0;
};

// The opened camera slots: each judges a stage on its newest frame through its own
// engine and keeps the flags of that judgement.
class CycleCameras {
public:
    virtual ~CycleCameras() = default;
    virtual int Count() = 0;
    // A camera was lost and is being restarted.
    virtual bool Lost() = 0;
    // The camera the loss named (its record line), while Lost; -1 none.
    virtual int LostCamera() { return -1; }
    // Corrects the position of the work frame and judges every region of the stage;
    // the display frame gets the corrected frame when showCorrected, else the work frame.
    virtual void Judge(int camera, int stage, bool showCorrected) = 0;
    // Judge for each of cameras (in camera order). The cameras may be judged at the
    // same time; what their judging writes outside their own slots comes out in camera
    // order all the same.
    virtual void JudgeStage(const QList<int>& cameras, int stage, bool showCorrected)
    {
        for (int camera : cameras)
            Judge(camera, stage, showCorrected);
    }
    virtual bool CameraOk(int camera) = 0;
    virtual void SetCameraOk(int camera, bool ok) = 0;
    // A camera stands behind the slot. The slot of a panel without cameras shows the
    // simulation images, never delivers a frame and is never waited for.
    virtual bool HasCamera(int camera) = 0;
    // The camera has no frame taken after the stage's trigger: it is NG without being
    // judged, no region of the stage blamed.
    virtual void SetNoFrame(int camera, int stage) = 0;
    // The camera delivered nothing in time: it is handled as lost, the loss naming it.
    virtual void DeclareLost(int camera) = 0;
    virtual int RegionCount(int camera, int stage) = 0;
    virtual bool RegionOk(int camera, int stage, int region) = 0;
    virtual int OutputPoint(int camera, int stage, int region) = 0;
    virtual void AddRegionNg(int camera, int stage, int region) = 0;
    // Camera OK; for every stage below dNum the region OK flags set and values cleared.
    virtual void ResetResults(int camera, int dNum) = 0;
    virtual void ClearAlarmHandled(int camera, int stage) = 0;
    virtual bool RetrainNeeded(int camera, int stage) = 0;
    virtual void ClearRetrainNeeded(int camera, int stage) = 0;
    virtual void SaveReTrainImage(int camera, int stage) = 0;
    // Capture mode: the work frame saved as raw image ringNo of the stage.
    virtual void SaveOriginal(int camera, int stage, int ringNo) = 0;
    // The corrected frame into the stage's ring of three NG frames.
    virtual void PushNgFrame(int camera, int stage) = 0;
    virtual void StartNgBlink(int camera) = 0;
    virtual void SaveFailImage(int camera, int stage, int kind) = 0;
    virtual void UpdateFailImage(int camera, int stage, int kind) = 0;
    virtual void CameraChangeTrig(int camera) = 0;
    virtual void Retrain(int camera, int stage) = 0;  // CreateShape, then VarTrain
    virtual void Repaint(int camera) = 0;
    virtual void RepaintArea(int camera, const QRect& area) = 0;
    // How often the camera's acquisition was started: a change means its frames come
    // at a new pace, the old intervals say nothing of it.
    virtual int AcquisitionStarts(int camera) { return 0; }
};

// The cycle's timers. A started timer fires every period until stopped; the slots stop
// their own timer, so most act as one shot. Starting a running timer restarts it.
enum CycleTimerId {
    TimerCheckInput0 = 0,  // .. TimerCheckInput7 = 7
    TimerUp0 = 8,          // .. TimerUp7 = 15
    TimerReCheck = 16,
    TimerShowId,
    TimerOutNG,
    TimerNotAllowClose,
    TimerNotAllowThimble,
    TimerSysFunc4Output,
    TimerOutput3,
    TimerSafeDoor,
    TimerInCheck,
    TimerClearNGAlarm,
    TimerReDetect,  // the region editor's re-detection waiting for fresh frames
    CycleTimerCount
};

class CycleTimers {
public:
    virtual ~CycleTimers() = default;
    virtual void Start(int id, int ms) = 0;
    virtual void Stop(int id) = 0;
    virtual bool IsActive(int id) = 0;
};

// Records and stores the cycle writes to.
class CycleSinks {
public:
    virtual ~CycleSinks() = default;
    virtual void Record(const QString& text) = 0;
    // One cycle time: start and duration in seconds (the cycle-time store).
    virtual void CycleTime(const QDateTime& start, double seconds) = 0;
    // One result image counted in the hourly statistics.
    virtual void Statistics(int hour, bool ok, int camera, int stage) = 0;
    virtual void CountWrite() = 0;
    // Raises the save flag of a result-image slot (kind 0 NG, 1 OK) for the saver thread.
    virtual void RaiseSaveFlag(int camera, int stage, int kind) = 0;
    virtual void Led(int bit, bool on) = 0;
    virtual void Backlight(bool on) = 0;
};

// The plant link as the cycle uses it. Every send must return at once: the link queues.
class CycleNetwork {
public:
    virtual ~CycleNetwork() = default;
    virtual bool LinkOpen() = 0;     // link enabled and its server up
    virtual bool ClientAlive() = 0;  // a client connected with a fresh heartbeat
    virtual void SendStatisticsOnce(bool ng, int reportCode) = 0;  // the judged regions
    virtual void SendSaveNgVideo(int a, int b) = 0;
    virtual void SendTelInfo(int stageClass, int ngRegions) = 0;
    virtual void AddStatisticsItem(int camera, int stage, int region) = 0;
    virtual void SendStatistics() = 0;
    virtual void AddNgTimes(qint64 ms) = 0;
    virtual void SendCancel() = 0;
};

// The main screen and its boxes.
class CycleScreen {
public:
    virtual ~CycleScreen() = default;
    virtual void Repaint() = 0;
    virtual bool SettingsVisible() = 0;
    virtual bool ContinuousNgBoxVisible() = 0;
    virtual void ShowContinuousNgBox() = 0;
    virtual void ShowWarning(const QString& text) = 0;  // without waiting
    virtual void HideWarning() = 0;
    virtual void SetSkipButtonText(const QString& text) = 0;
    virtual void SetStartStopButtonText(const QString& text) = 0;
    // Alarm stop: all cameras shown, help, settings and button bar hidden, the region
    // editor opened on the alarm with the live image.
    virtual void ShowAlarm() = 0;
    // The region editor's re-detect button: the alarmed stage judged again on the
    // current frames, and decided (which ends the alarm when all is OK).
    virtual void ReDetect() = 0;
    // Recovery: the region editor closed.
    virtual void CloseAlarm() = 0;
    // The region editor saves pending region edits and the views go back to normal.
    virtual void SaveEditsAndShowNormal() = 0;
    // End of resampling: region editing opened (login permitting).
    virtual void CheckArea() = 0;
};
