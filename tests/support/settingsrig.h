#pragma once

#include "settings/cameratuning.h"
#include "settings/settingshost.h"
#include "support/kitrig.h"
#include "support/workdir.h"

#include <QString>
#include <QStringList>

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

class FakeSettingsHost : public SettingsHost {
public:
    RecordingCameras cameras;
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
