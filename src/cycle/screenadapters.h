#pragma once

#include "cycle/runcontrol.h"

class DaRoRodava;

// The main window's side of run control: its screens and boxes, the camera slots'
// retraining flags, ignore masks and trigger mode, the stored simulation images.
class WindowRunControlSeams : public RunControlSeams {
public:
    explicit WindowRunControlSeams(DaRoRodava& window) : window(window) {}
    bool SettingsVisible() override;
    bool RegionEditorVisible() override;
    bool SideScreenVisible() override;
    int Ask(const QString& text) override;
    void Warn(const QString& text) override;
    void HideSettings() override;
    void HideButtonBar() override;
    bool OpenRegionEditor() override;
    void DeleteTemplates() override;
    void RefreshCaptureMode() override;
    void Repaint() override;
    void SetRetrainNeeded(int camera, int stage) override;
    void ClearIgnoreMask(int camera, int stage) override;
    void SaveSerials() override;
    void SwitchTrigger(int camera) override;
    void LoadSimulationFrame(int camera, int ring) override;
    bool NoCameras() override;
    void SendManualStop() override;

private:
    DaRoRodava& window;
};
