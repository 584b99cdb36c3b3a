#pragma once

#include "camera/regionscreenhost.h"

class DaRoRodava;

// The region screen's view of the main window: its camera slots and cycle state, the
// cycle's judging and decision, the login gate, the machine outputs, the operation
// record, the settings database and the main screen's strips.
class WindowRegionScreenHost : public RegionScreenHost {
public:
    explicit WindowRegionScreenHost(DaRoRodava* window) : window(window) {}

    CammerWidget* Camera(int slot) override;
    int DisplayState() override;
    void SetDisplayState(int state) override;
    int ShownCamera() override;
    void SetShownCamera(int camera) override;
    int CurStage() override;
    bool AnyNg() override;
    int& FailState(int camera, int stage) override;
    int& PendingCameras(int stageClass) override;
    QString ResultFolder(int camera, int stage, int kind) override;
    bool DoorOpened() override;
    int CheckPassword() override;
    void ResetRun(int camera) override;
    void Judge(const QList<int>& cameras, int stage) override;
    void CheckNG() override;
    void ReDetect(const QList<int>& cameras, int stage, std::function<void()> then) override;
    bool FinishResampling() override;
    void SetOut(int index, bool on) override;
    void FlashOut() override;
    void Record(const QString& text) override;
    QSqlDatabase ParamDb() override;
    void ChangeCammer() override;
    void ShowButtonBar() override;
    void ShowIOStrip(bool show) override;
    void ShowHelp() override;
    void ClearDrawHint() override;
    void Repaint() override;

private:
    DaRoRodava* window;
};
