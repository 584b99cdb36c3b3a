#pragma once

#include <QString>

#include "cycle/detectioncycle.h"

class LoginGates;

// What run control needs of the main screen and the camera slots besides the cycle's
// own seams. The main window gives the real ones; tests give fakes.
class RunControlSeams {
public:
    virtual ~RunControlSeams() = default;
    virtual bool SettingsVisible() = 0;
    virtual bool RegionEditorVisible() = 0;
    // Camera reordering, terminal names or cavity names open.
    virtual bool SideScreenVisible() = 0;
    // The yes/no box; non-zero is yes.
    virtual int Ask(const QString& text) = 0;
    // The warning box, waiting for its confirmation.
    virtual void Warn(const QString& text) = 0;
    virtual void HideSettings() = 0;
    virtual void HideButtonBar() = 0;
    // Region editing opened after resampling; false when there is no region editor.
    virtual bool OpenRegionEditor() = 0;
    // Every template but template 0 of every camera and stage deleted.
    virtual void DeleteTemplates() = 0;
    virtual void RefreshCaptureMode() = 0;
    virtual void Repaint() = 0;
    virtual void SetRetrainNeeded(int camera, int stage) = 0;
    // The stage's ignore mask emptied and saved.
    virtual void ClearIgnoreMask(int camera, int stage) = 0;
    // The serial numbers of the opened cameras stored.
    virtual void SaveSerials() = 0;
    // The camera follows the trigger setting in force.
    virtual void SwitchTrigger(int camera) = 0;
    // Without cameras: stored image ring (0..49) into the camera's work frame.
    virtual void LoadSimulationFrame(int camera, int ring) = 0;
    virtual bool NoCameras() = 0;
    virtual void SendManualStop() = 0;
};

// Starting and stopping detection, resampling, skip detection, the trigger mode and
// the manual triggers: the main screen's buttons on the cycle. GUI thread only.
class RunControl {
public:
    RunControl(CycleState& state, WizardPara& para, DetectionCycle& cycle, const DetectionCycle::Seams& cycleSeams,
               RunControlSeams& seams, LoginGates& gates);

    void SlotStartStop();
    void SlotReTrain();
    void CheckArea();
    void BackTrain();
    void SlotStartSkipDetect();
    void CameraChangeTrig();
    void SlotManualTrig(int stage);

    int SimulationRing() const { return simulationRing; }

private:
    void Publish();
    int CameraCount() const;

    CycleState& s;
    WizardPara& p;
    DetectionCycle& cycle;
    DetectionCycle::Seams io;
    RunControlSeams& screen;
    LoginGates& gates;
    int simulationRing = 0;  // next stored image of the simulation trigger
};
