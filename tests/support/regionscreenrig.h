#pragma once

#include <memory>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <opencv2/core.hpp>

#include "camera/cammerwidget.h"
#include "camera/drawroiwidget.h"
#include "camera/regionscreenhost.h"
#include "core/wizardpara.h"
#include "support/kitrig.h"
#include "support/visionfixture.h"
#include "support/workdir.h"

// The main window as the region screen sees it, kept in plain fields: the cycle state,
// the outputs switched, the cameras judged (their verdicts come from `verdict`), the
// record lines. CheckNG ends the alarm when every camera is OK, as the cycle's recovery
// does.
class FakeRegionScreenHost : public RegionScreenHost {
public:
    CammerWidget* Camera(int slot) override;
    int DisplayState() override { return displayState; }
    void SetDisplayState(int state) override { displayState = state; }
    int ShownCamera() override { return shownCamera; }
    void SetShownCamera(int camera) override { shownCamera = camera; }
    int CurStage() override { return curStage; }
    bool AnyNg() override;
    int& FailState(int camera, int stage) override { return failState[camera & 7][stage & 7]; }
    int& PendingCameras(int stageClass) override { return pending[stageClass & 7]; }
    QString ResultFolder(int camera, int stage, int kind) override;
    bool DoorOpened() override { return doorOpened; }
    int CheckPassword() override { return password; }
    void ResetRun(int camera) override;
    void Judge(const QList<int>& cameras, int stage) override;
    void CheckNG() override;
    bool FinishResampling() override;
    void SetOut(int index, bool on) override;
    void FlashOut() override { ++flashes; }
    void Record(const QString& text) override { records << text; }
    QSqlDatabase ParamDb() override { return QSqlDatabase(); }
    void ChangeCammer() override { ++relayouts; }
    void ShowButtonBar() override {}
    void ShowIOStrip(bool show) override { ioStrip = show; }
    void ShowHelp() override {}
    void ClearDrawHint() override {}
    void Repaint() override {}

    CammerWidget* cameras[8] = {};
    int displayState = 0;
    int shownCamera = 0;
    int curStage = 1;
    int failState[8][8] = {};
    int pending[8] = {};
    bool doorOpened = true;
    int password = 2;
    bool fromTrain = false;
    bool ioStrip = true;
    QMap<int, bool> verdict;  // camera -> OK on its next judging (absent: OK)
    QStringList outputs;      // "0 on", "2 off" ...
    QStringList judged;       // "camera/stage"
    QStringList records;
    int checks = 0;           // CheckNG calls
    int flashes = 0;
    int relayouts = 0;
    int resamplingFinished = 0;
    QString resultRoot;
};

// Two full camera slots on the region screen in a temporary working directory (the
// templates' and result images' folders are made there), stages 0 and 1, a library of
// `templates` per stage, a small screen that is the image. Globals are put back.
class RegionScreenRig {
public:
    static constexpr int W = 200;
    static constexpr int H = 150;

    explicit RegionScreenRig(int templates = 10, int cameras = 2);
    ~RegionScreenRig();

    // Template file t of (camera, stage): a flat grey image of the given level, written
    // with its modification time set `age` seconds before now. Call before Build().
    void WriteTemplate(int camera, int stage, int t, int level, int age);
    // Builds the camera slots (they load the template files) and the screen.
    void Build();
    // The grey level of template t of (camera, stage) in memory and in its file (-1 none).
    int TemplateLevel(int camera, int stage, int t);
    int FileLevel(int camera, int stage, int t);

    WorkDir dir{false};
    VisionGlobals globals;
    KitRig kit;
    WizardPara para;
    FakeRegionScreenHost host;
    std::unique_ptr<CammerWidget> views[2];
    std::unique_ptr<DrawROIWidget> screen;

private:
    int count;
    WizardPara* savedPara;
    int savedCameras;
    int savedSource;
    RegionEditContext savedEdit;
};
