#pragma once

#include "settings/cameratuning.h"
#include "settings/settingseffects.h"
#include "settings/settingshost.h"
#include "support/kitrig.h"
#include "support/workdir.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class WizardPara;
class WizardParaWidget;

// Camera views that record every setter call with the value the view would apply: the
// edit copy while the settings screen is visible, the settings in force otherwise.
class RecordingCameras : public TuningCameras {
public:
    struct Call {
        QString name;
        int slot;
        int value;
        bool operator==(const Call& o) const { return name == o.name && slot == o.slot && value == o.value; }
    };

    QWidget* screen = nullptr;
    std::vector<Call> calls;
    // The one-shot automatic exposure: answered only by a camera of that family.
    bool autoExposure = true;
    double settledMicroseconds = 0;
    int settledGain = 0;
    int autoStarts = 0;
    // What RestoreDefaultSettings writes into the edit copy.
    int defaultExposure = 20;
    int defaultGain = 8;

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

    // Calls of one setter, in order.
    std::vector<Call> of(const QString& name) const;

private:
    const WizardPara& Settings() const;
};

// The main window's side of a confirm: every action recorded by name and arguments.
class RecordingEffects : public SettingsEffects {
public:
    QStringList calls;
    int loginLevel = 0;
    int detectNum = 2;
    bool serverInfo = false;
    std::function<bool()> save;  // SaveSettings' answer; stored when empty

    int LoginLevel() const override { return loginLevel; }
    void SetLoginLevel(int level) override { loginLevel = level; Call("SetLoginLevel", level); }
    bool SaveSettings() override { calls << "SaveSettings"; return save ? save() : true; }
    bool ServerInfoChanged() const override { return serverInfo; }
    void ClearServerInfoChanged() override { serverInfo = false; calls << "ClearServerInfoChanged"; }
    void RestartLinkClient() override { calls << "RestartLinkClient"; }
    void ChangeTrigger(int camera) override { Call("ChangeTrigger", camera); }
    void SetExtTriggerAtStart(int on) override { Call("SetExtTriggerAtStart", on); }
    void SetCaptureSpeed() override { calls << "SetCaptureSpeed"; }
    void CreateShape(int camera, int stage) override { Call("CreateShape", camera, stage); }
    void VarTrain(int camera, int stage) override { Call("VarTrain", camera, stage); }
    void CopyPara(int camera) override { Call("CopyPara", camera); }
    void SetSideFlag(int side) override { Call("SetSideFlag", side); }
    int DetectNum() const override { return detectNum; }
    void SetDetectNum(int n) override { detectNum = n; }
    void ChangeDetectNum(int n) override { Call("ChangeDetectNum", n); }
    void ResetDetections(int n) override { Call("ResetDetections", n); }
    void ButtonBarShowHide(int state) override { Call("ButtonBarShowHide", state); }
    void ResetComboChooseManualTrig() override { calls << "ResetComboChooseManualTrig"; }
    void ReSetCaptureMode() override { calls << "ReSetCaptureMode"; }
    void RepaintCameraViews() override { calls << "RepaintCameraViews"; }
    void StopDiskStore() override { calls << "StopDiskStore"; }
    void StartDiskStore() override { calls << "StartDiskStore"; }
    void SetDiskSaveDays(int days) override { Call("SetDiskSaveDays", days); }
    void ResetCounts() override { calls << "ResetCounts"; }
    void ClearRecord() override { calls << "ClearRecord"; }

private:
    void Call(const char* name, int a) { calls << QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(a); }
    void Call(const char* name, int a, int b)
    {
        calls << QStringLiteral("%1(%2,%3)").arg(QLatin1String(name)).arg(a).arg(b);
    }
};

class FakeSettingsHost : public SettingsHost {
public:
    RecordingCameras cameras;
    RecordingEffects fx;
    int cameraCount = 1;
    bool rootAnswer = true;
    int rootAsked = 0;
    int saveOriginals = 0;
    QList<int> shownCameras;
    int windowRepaints = 0;
    QStringList records;

    bool CheckRoot() override { ++rootAsked; return rootAnswer; }
    void ShowCamera(int camera) override { shownCameras << camera; }
    int SaveOriginals() const override { return saveOriginals; }
    void SetSaveOriginals(int on) override { saveOriginals = on; }
    void RepaintWindow() override { ++windowRepaints; }
    TuningCameras& Cameras() override { return cameras; }
    int CameraCount() const override { return cameraCount; }
    void Record(const QString& text) override { records << text; }
    SettingsEffects& Effects() override { return fx; }
};

// The settings screen without a main window: a temporary working directory, both
// parameter records of its own (new-record values; the program-wide ones come back
// afterwards), a screen class and language, and a fake host. The screen is built by
// Build() once the test has set the record in force up (the screen decides
// multi-detection when it is built).
class SettingsRig {
public:
    explicit SettingsRig(int screenWidth = 1920, int screenHeight = 1080, int language = 1);
    ~SettingsRig();

    WizardParaWidget* Build();
    // The main window's opening: the edit copy from the settings in force, then shown.
    void Open();

    WorkDir dir{false};
    KitRig kit;
    FakeSettingsHost host;
    WizardPara* inForce;
    WizardPara* edit;
    std::unique_ptr<WizardParaWidget> screen;

private:
    WizardPara* savedInForce;
    WizardPara* savedEdit;
    int savedCameras;
};

// The names of the fields in which two records differ (empty when equal).
QStringList DifferingFields(const WizardPara& a, const WizardPara& b);
