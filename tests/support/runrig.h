/*
 * Gives run control a screen made of plain fields. Its questions are answered from values the test
 * sets beforehand, and its commands change those fields or add a line to a list for the test to
 * compare. MakeRunControl joins such a screen to a cycle rig and the login gates.
 */
#pragma once

#include <QStringList>

#include <memory>

#include "cycle/logingates.h"
#include "cycle/runcontrol.h"
#include "support/cyclerig.h"

// The screen around run control: visibility, the question box (answered with answer),
// warnings and the region editor, each call noted.
class FakeRunSeams : public RunControlSeams {
public:
    explicit FakeRunSeams(CycleRig& rig) : rig(rig) {}
    bool SettingsVisible() override { return settings; }
    bool RegionEditorVisible() override { return regionEditor; }
    bool SideScreenVisible() override { return sideScreen; }
    int Ask(const QString& text) override
    {
        // Each question gets the same answer until the test changes the field.
        asked << text;
        return answer;
    }
    void Warn(const QString& text) override { warned << text; }
    void HideSettings() override { settings = false; }
    void HideButtonBar() override { barHidden = true; }
    bool OpenRegionEditor() override
    {
        // With editorBuilt false the opening fails and the editor counts as hidden, even if it was
        // visible before.
        regionEditor = editorBuilt;
        return editorBuilt;
    }
    void DeleteTemplates() override { calls << "delete-templates"; }
    void RefreshCaptureMode() override { calls << "capture-mode"; }
    void Repaint() override {}
    // This lands in the rig's camera data, not in calls, so look for it there.
    void SetRetrainNeeded(int camera, int stage) override { rig.cameras.retrainNeeded[camera][stage] = true; }
    void ClearIgnoreMask(int camera, int stage) override { calls << QString("mask %1 %2").arg(camera).arg(stage); }
    void SaveSerials() override { calls << "serials"; }
    void SwitchTrigger(int camera) override { calls << QString("trigger %1").arg(camera); }
    void LoadSimulationFrame(int camera, int ring) override
    {
        calls << QString("simulation %1 %2").arg(camera).arg(ring);
    }
    bool NoCameras() override { return noCameras; }
    void SendManualStop() override { calls << "manual-stop"; }

    // Held by reference, so the rig must outlive this object.
    CycleRig& rig;
    bool settings = false;
    bool regionEditor = false;
    bool sideScreen = false;
    bool barHidden = false;
    bool noCameras = false;
    bool editorBuilt = true;
    int answer = 1;
    QStringList asked;
    QStringList warned;
    // Order is kept within a list, not between calls, asked and warned.
    QStringList calls;
};

// Run control over the rig's cycle and its seams (the rig's I/O words, real or fake).
std::unique_ptr<RunControl> MakeRunControl(CycleRig& rig, RunControlSeams& seams, LoginGates& gates);
