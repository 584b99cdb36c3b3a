#pragma once

#include "settings/cameratuning.h"
#include "settings/settingshost.h"

class DaRoRodava;

// The settings screen's view of the main window: its login gate, camera views, capture
// switch and operation record.
class WindowSettingsHost : public SettingsHost, public TuningCameras {
public:
    explicit WindowSettingsHost(DaRoRodava* window) : window(window) {}

    bool CheckRoot() override;
    void ShowCamera(int camera) override;
    int SaveOriginals() const override;
    void SetSaveOriginals(int on) override;
    void RepaintWindow() override;
    TuningCameras& Cameras() override { return *this; }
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

private:
    DaRoRodava* window;
};

// Opens the settings screen on the settings in force: the edit copy is made from them,
// the dump of the occasion "settings opened" is logged and the screen shown. The
// settings button calls it once its gates have passed.
void OpenSettingsScreen(DaRoRodava* window);
