#pragma once

// What a confirmed settings change re-applies outside the screen, and the small
// actions of the screen that reach the main window. The main window overrides each;
// the defaults do nothing, for a window without that part.
class SettingsEffects {
public:
    virtual ~SettingsEffects() = default;

    // Login level of the main window: 0 nobody, 1 primary, 2 advanced.
    virtual int LoginLevel() const { return 0; }
    virtual void SetLoginLevel(int) {}

    // Stores the record in force in its rows; false when anything was not stored.
    virtual bool SaveSettings() { return true; }

    // The plant link's client, after its server settings were saved elsewhere.
    virtual bool ServerInfoChanged() const { return false; }
    virtual void ClearServerInfoChanged() {}
    virtual void RestartLinkClient() {}

    // Cameras and engines of the opened cameras.
    virtual void ChangeTrigger(int camera) { (void)camera; }  // external trigger switched
    virtual void SetExtTriggerAtStart(int) {}
    virtual void SetCaptureSpeed() {}
    virtual void CreateShape(int camera, int stage) { (void)camera; (void)stage; }
    virtual void VarTrain(int camera, int stage) { (void)camera; (void)stage; }
    // Copies the camera's stage regions for the paired stage and stores its region record.
    virtual void CopyPara(int camera) { (void)camera; }

    // The main window's stage state.
    virtual void SetSideFlag(int) {}
    virtual int DetectNum() const { return 0; }
    virtual void SetDetectNum(int) {}
    virtual void ChangeDetectNum(int) {}  // the region editor's stage count
    // Multi-detection with a new count: the stages' marks, result states, statistics
    // and counts of every opened camera cleared, the current stage the last one.
    virtual void ResetDetections(int n) { (void)n; }

    // Button bar and views.
    virtual void ButtonBarShowHide(int) {}
    virtual void ResetComboChooseManualTrig() {}
    virtual void ReSetCaptureMode() {}
    virtual void RepaintCameraViews() {}

    // Removable-disk image store.
    virtual void StopDiskStore() {}
    virtual void StartDiskStore() {}
    virtual void SetDiskSaveDays(int) {}

    // Counters: every camera's detections and NGs and the camera-loss count cleared,
    // count.txt written.
    virtual void ResetCounts() {}
    // Empties the day's operation record.
    virtual void ClearRecord() {}
};
