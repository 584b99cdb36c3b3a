#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QList>
#include <QString>
#include <QStringList>

#include "camera/cameraloss.h"
#include "support/simcameras.h"
#include "support/workdir.h"
#include "uikit/dialoganswer.h"

class DaRoRodava;
class WizardPara;

// The main window in a fresh installation folder with simulated cameras, in this
// process: the probe, the eight camera slots and their cameras as the program makes
// them. Operation-record lines and the camera boxes are captured; the probe's waits
// are skipped. Everything global the window sets is put back afterwards.
class CameraRig {
public:
    // settings: changes made to the stored settings before the window loads them;
    // prepare: called with the installation folder right before the window is built.
    explicit CameraRig(const std::vector<SimCameras::Camera>& cameras,
                       const std::function<void(WizardPara&)>& settings = {}, int fps = 200,
                       const std::function<void(const QString& dir)>& prepare = {});
    ~CameraRig();

    struct BoxEvent {
        CameraLossSeams::Box box;
        bool shown;
        QString text;
    };

    WorkDir dir;
    std::unique_ptr<SimCameras> sim;
    DaRoRodava* window = nullptr;
    QStringList records;
    QList<BoxEvent> boxes;

    // The output word the window's ControlPort has published.
    int PublishedOutputs() const;

private:
    // Start-time globals the window sets, put back afterwards.
    int savedInts[7];
    float savedScale[2];
    DialogAnswerer previousAnswerer;
};

class CammerWidget;

// The slot's exposure settings written twice: first the opposite automatics at 2.5 ms, then
// the automatic exposure ae and wide dynamic range wdr at 8 ms, so that every value of the
// second write differs from the first one's.
void WriteExposureTwice(CammerWidget* w, int ae, int wdr);
