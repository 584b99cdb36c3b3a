#pragma once

#include "settings/cameratuning.h"
#include "settings/settingseffects.h"
#include "settings/settingshost.h"

class DaRoRodava;

// The settings screen's view of the main window: its login gate, camera views, capture
// switch, operation record, and what a confirmed change re-applies.
class WindowSettingsHost : public SettingsHost, public TuningCameras, public SettingsEffects {
public:
    explicit WindowSettingsHost(DaRoRodava* window) : window(window) {}

    bool CheckRoot() override;
    void ShowCamera(int camera) override;
    int SaveOriginals() const override;
    void SetSaveOriginals(int on) override;
    void RepaintWindow() override;
    TuningCameras& Cameras() override { return *this; }
    SettingsEffects& Effects() override { return *this; }
    int CameraCount() const override;
    void Record(const QString& text) override;

    void SetExposeTime(int slot) override;
    void SetAdjustPlus(int slot) override;
    void SetSharp(int slot) override;
    void SetContrast(int slot) override;
    void SetGamma(int slot) override;
    void SetHMirror(int slot) override;
    void SetVMirror(int slot) override;
    void RestoreDefaultSettings(int slot) override;
    bool AutoExposeStart(int slot) override;
    bool AutoExposeFinish(int slot, double* microseconds, int* gain) override;

    int LoginLevel() const override;
    void SetLoginLevel(int level) override;
    bool SaveSettings() override;
    bool ServerInfoChanged() const override;
    void ClearServerInfoChanged() override;
    void RestartLinkClient() override;
    void ChangeTrigger(int camera) override;
    void SetExtTriggerAtStart(int on) override;
    void SetCaptureSpeed() override;
    void CreateShape(int camera, int stage) override;
    void VarTrain(int camera, int stage) override;
    void SetSideFlag(int side) override;
    int DetectNum() const override;
    void SetDetectNum(int n) override;
    void ResetDetections(int n) override;
    void ButtonBarShowHide(int mode) override;
    void ResetComboChooseManualTrig() override;
    void ReSetCaptureMode() override;
    void RepaintCameraViews() override;
    void StopDiskStore() override;
    void StartDiskStore() override;
    void SetDiskSaveDays(int days) override;
    void ResetCounts() override;
    void ClearRecord() override;

private:
    DaRoRodava* window;
};

// Opens the settings screen on the settings in force: the edit copy is made from them,
// the dump of the occasion "settings opened" is logged and the screen shown. The
// settings button calls it once its gates have passed.
void OpenSettingsScreen(DaRoRodava* window);
