#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class CammerWidget;

// What the region screen needs of the main window: its camera slots, the parts of the
// cycle state the screen reads and changes, the cycle's judging entries, the machine
// outputs and the main screen's strips. The main window provides it; tests give their own.
class RegionScreenHost {
public:
    virtual ~RegionScreenHost() = default;

    // The full camera slot (below numCamera), else null.
    virtual CammerWidget* Camera(int slot) = 0;

    // Cycle state.
    virtual int DisplayState() = 0;  // 0 normal, 1 stage result, 2 alarm, 3 editing
    virtual void SetDisplayState(int state) = 0;
    virtual int ShownCamera() = 0;   // numCamera: all cameras
    virtual void SetShownCamera(int camera) = 0;
    virtual int CurStage() = 0;
    // The last decided stage found an NG camera.
    virtual bool AnyNg() = 0;
    // Result-image state of (camera, stage): 3 NG held, 4 not detected, 5 made a
    // template, 7 re-detected.
    virtual int& FailState(int camera, int stage) = 0;
    // Per stage class, one bit per camera still to judge it.
    virtual int& PendingCameras(int stageClass) = 0;
    // Folder of the stored result images of (camera, stage, kind 0 NG / 1 OK).
    virtual QString ResultFolder(int camera, int stage, int kind) = 0;
    // The safety door was opened since the cycle started.
    virtual bool DoorOpened() = 0;

    // The cycle.
    virtual int CheckPassword() = 0;
    virtual void ResetRun(int camera) = 0;
    // Each camera judged again on the stage (side by side), in camera order.
    virtual void Judge(const QList<int>& cameras, int stage) = 0;
    virtual void CheckNG() = 0;
    // The re-detection: the cameras judged again on the stage, on frames taken from now
    // on, the stage decided, then `then` runs. The main window waits for those frames;
    // by default the current frames are judged at once.
    virtual void ReDetect(const QList<int>& cameras, int stage, std::function<void()> then)
    {
        if (!cameras.isEmpty())
            Judge(cameras, stage);
        CheckNG();
        if (then)
            then();
    }
    // The screen was left at the end of resampling: clears that mark and lets the
    // resampling finish; false when the screen was opened otherwise.
    virtual bool FinishResampling() = 0;

    // Machine outputs (logical), published by FlashOut.
    virtual void SetOut(int index, bool on) = 0;
    virtual void FlashOut() = 0;

    virtual void Record(const QString& text) = 0;
    // The settings database the regions are stored in.
    virtual QSqlDatabase ParamDb() = 0;

    // The main screen.
    virtual void ChangeCammer() = 0;
    virtual void ShowButtonBar() = 0;
    virtual void ShowIOStrip(bool show) = 0;
    virtual void ShowHelp() = 0;
    virtual void ClearDrawHint() = 0;
    virtual void Repaint() = 0;
};
