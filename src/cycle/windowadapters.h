#pragma once

#include <functional>

#include "cycle/cycleseams.h"
#include "cycle/pollingloop.h"

class DaRoRodava;
class QThreadPool;

// The main window's side of the cycle's and the polling loop's seams.

// The records and stores: the operation record, the cycle-time store, the hourly
// statistics (while they are on), count.txt, the result-image flags, the panel lamps.
class WindowCycleSinks : public CycleSinks {
public:
    explicit WindowCycleSinks(DaRoRodava& window) : window(window) {}
    void Record(const QString& text) override;
    void CycleTime(const QDateTime& start, double seconds) override;
    void Statistics(int hour, bool ok, int camera, int stage) override;
    void CountWrite() override;
    void RaiseSaveFlag(int camera, int stage, int kind) override;
    void Led(int bit, bool on) override;
    void Backlight(bool on) override;

private:
    DaRoRodava& window;
};

class CammerWidget;

// How the cameras of one stage were judged side by side, for the reaction benchmark:
// steady-clock nanoseconds, and the processor time each camera's judging took on its
// thread (a judging that took far longer than its processor time waited for a core).
struct StageJudgingTrace {
    qint64 startNs = 0;        // the cameras handed out
    qint64 lastStartNs = 0;    // the last camera's judging began
    qint64 endNs = 0;          // every camera judged
    qint64 slowestWallNs = 0;  // the longest judging of one camera
    qint64 slowestCpuNs = 0;   // the most processor time one camera took
    int cameras = 0;
};
using JudgingTrace = std::function<void(const StageJudgingTrace&)>;
// Installs the trace (an empty function removes it); returns the previous one.
JudgingTrace SetJudgingTrace(JudgingTrace trace);

// The camera slots as the cycle judges them: each full slot corrects and judges through
// its own engine and keeps its verdicts, result images, recent NG frames and flags. A
// slot that was never built judges nothing and stays OK. The cameras of a stage are
// judged side by side on a small pool of threads of their own.
class WindowCycleCameras : public CycleCameras {
public:
    explicit WindowCycleCameras(DaRoRodava& window);
    ~WindowCycleCameras() override;
    int Count() override;
    bool Lost() override;
    void Judge(int camera, int stage, bool showCorrected) override;
    void JudgeStage(const QList<int>& cameras, int stage, bool showCorrected) override;
    bool CameraOk(int camera) override;
    void SetCameraOk(int camera, bool ok) override;
    bool HasCamera(int camera) override;
    void SetNoFrame(int camera, int stage) override;
    void DeclareLost(int camera) override;
    int RegionCount(int camera, int stage) override;
    bool RegionOk(int camera, int stage, int region) override;
    int OutputPoint(int camera, int stage, int region) override;
    void AddRegionNg(int camera, int stage, int region) override;
    void ResetResults(int camera, int dNum) override;
    void ClearAlarmHandled(int camera, int stage) override;
    bool RetrainNeeded(int camera, int stage) override;
    void ClearRetrainNeeded(int camera, int stage) override;
    void SaveReTrainImage(int camera, int stage) override;
    void SaveOriginal(int camera, int stage, int ringNo) override;
    void PushNgFrame(int camera, int stage) override;
    void StartNgBlink(int camera) override;
    void SaveFailImage(int camera, int stage, int kind) override;
    void UpdateFailImage(int camera, int stage, int kind) override;
    void CameraChangeTrig(int camera) override;
    void Retrain(int camera, int stage) override;
    void Repaint(int camera) override;
    void RepaintArea(int camera, const QRect& area) override;
    int AcquisitionStarts(int camera) override;
    int LostCamera() override;

private:
    // The slot when it is full, else null; with a stage, also null for a stage out of range.
    CammerWidget* Slot(int camera) const;
    CammerWidget* Slot(int camera, int stage) const;
    // Correction and judging of one slot, nothing of the screen (any thread).
    static void JudgeSlot(CammerWidget* slot, int stage, bool showCorrected);
    DaRoRodava& window;
    QThreadPool* pool;
};

// Copies frame (the processing format) into the view's display frame and image and
// repaints the view; nothing when the sizes differ.
void ShowFrame(DaRoRodava& window, CammerWidget* view, const std::vector<unsigned char>& frame);
// The copy of ShowFrame without the repaint, for any thread while the GUI thread waits.
bool CopyShownFrame(CammerWidget* view, const std::vector<unsigned char>& frame);

// The main screen: the shared warning box, the repaint, the button bar's texts, the
// alarm display with the region editor opened on it, the editor's re-detection of the
// alarmed stage and its save of pending edits.
class WindowCycleScreen : public CycleScreen {
public:
    explicit WindowCycleScreen(DaRoRodava& window) : window(window) {}
    void Repaint() override;
    bool SettingsVisible() override;
    bool ContinuousNgBoxVisible() override;
    void ShowContinuousNgBox() override;
    void ShowWarning(const QString& text) override;
    void HideWarning() override;
    void SetSkipButtonText(const QString& text) override;
    void SetStartStopButtonText(const QString& text) override;
    void ShowAlarm() override;
    void ReDetect() override;
    void CloseAlarm() override;
    void SaveEditsAndShowNormal() override;
    void CheckArea() override;

private:
    DaRoRodava& window;
};

// The camera slots as the polling loop takes their frames.
class WindowPollingCameras : public PollingCameras {
public:
    explicit WindowPollingCameras(DaRoRodava& window) : window(window) {}
    int Count() override;
    bool Lost() override;
    void Check(int camera) override;
    void Restart() override;
    void WhiteBalance(int camera) override;
    bool TakeFrame(int camera) override;
    void Refresh(int camera) override;

private:
    DaRoRodava& window;
};

class WindowPollingScreen : public PollingScreen {
public:
    explicit WindowPollingScreen(DaRoRodava& window) : window(window) {}
    bool LostComBoxVisible() override;
    void ShowLostComBox(const QString& text) override;
    void SetLostComText(const QString& text) override;
    void RepaintIOStatus() override;
    int ImageSource() override;

private:
    DaRoRodava& window;
};
