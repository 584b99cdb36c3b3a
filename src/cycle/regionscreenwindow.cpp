/*
 * Passes the region screen's questions and requests on to the main window, its cycle state, its
 * detection cycle or a few globals. Nothing is cached, so each read gives the value of that moment
 * and each write lands directly in the window's state. The window pointer is used untested and
 * must outlive this object. The cycle, the I/O seam and the strips reached through it may be null,
 * and a request to one of them then does nothing.
 */
#include "cycle/regionscreenwindow.h"

#include <algorithm>

#include "camera/cameraglobals.h"
#include "camera/cammerwidget.h"
#include "core/controlport.h"
#include "cycle/cycleadapters.h"
#include "core/cycleglobals.h"
#include "cycle/darorodava.h"
#include "cycle/detectioncycle.h"
#include "settings/helpwidget.h"

CammerWidget* WindowRegionScreenHost::Camera(int slot)
{
    // The cap of 8 holds even if numCamera is larger. With numCamera 2, slots 0 and 1 go on and
    // slot 2 gives null.
    if (slot < 0 || slot >= std::clamp(numCamera, 0, 8))
        return nullptr;
    CammerWidget* w = window->camera_widget[slot];
    // A widget that exists but is not full is reported as null too, so callers need just the one
    // test.
    return w && w->IsFull() ? w : nullptr;
}

int WindowRegionScreenHost::DisplayState()
{
    return window->state.displayState;
}

void WindowRegionScreenHost::SetDisplayState(int state)
{
    window->state.displayState = state;
}

int WindowRegionScreenHost::ShownCamera()
{
    return window->state.shownCamera;
}

void WindowRegionScreenHost::SetShownCamera(int camera)
{
    window->state.shownCamera = camera;
}

int WindowRegionScreenHost::CurStage()
{
    return window->state.curStage;
}

bool WindowRegionScreenHost::AnyNg()
{
    return window->state.lastStageNg != 0;
}

// Hands out a reference, so an assignment by the caller changes the cycle state itself. An index
// outside 0 to 7 is moved to the nearest end: camera 9 reaches the entry of camera 7, not memory
// past the array.
int& WindowRegionScreenHost::FailState(int camera, int stage)
{
    return window->state.imageState[std::clamp(camera, 0, 7)][std::clamp(stage, 0, 7)];
}

int& WindowRegionScreenHost::PendingCameras(int stageClass)
{
    return window->state.stageMask[std::clamp(stageClass, 0, 7)];
}

QString WindowRegionScreenHost::ResultFolder(int camera, int stage, int kind)
{
    return window->state.failDir[std::clamp(camera, 0, 7)][std::clamp(stage, 0, 7)][kind ? 1 : 0];
}

bool WindowRegionScreenHost::DoorOpened()
{
    return gisSafeDoorOpen;
}

int WindowRegionScreenHost::CheckPassword()
{
    return window->CheckPassword();
}

void WindowRegionScreenHost::ResetRun(int camera)
{
    window->ResetRun(camera);
}

void WindowRegionScreenHost::Judge(const QList<int>& cameras, int stage)
{
    if (DetectionCycle* cycle = window->Cycle())
        cycle->JudgeCameras(cameras, stage);
}

void WindowRegionScreenHost::CheckNG()
{
    if (DetectionCycle* cycle = window->Cycle())
        cycle->CheckNG();
}

// Without a cycle, then is dropped uncalled, so the caller cannot count on it to finish its own
// work.
void WindowRegionScreenHost::ReDetect(const QList<int>& cameras, int stage, std::function<void()> then)
{
    if (DetectionCycle* cycle = window->Cycle())
        cycle->ReDetect(cameras, stage, std::move(then));
}

bool WindowRegionScreenHost::FinishResampling()
{
    if (!gFromTrain)
        return false;
    // Cleared before BackTrain runs, so one resampling ends once: a further call finds 0 and
    // returns false. RunControl::CheckArea sets the flag when it opens the editor.
    gFromTrain = 0;
    window->BackTrain();
    return true;
}

void WindowRegionScreenHost::SetOut(int index, bool on)
{
    if (window->cycle_io)
        window->cycle_io->SetOut(index, on);
}

void WindowRegionScreenHost::FlashOut()
{
    if (window->cycle_io)
        window->cycle_io->FlashOut();
}

void WindowRegionScreenHost::Record(const QString& text)
{
    window->InsertRecord(text);
}

QSqlDatabase WindowRegionScreenHost::ParamDb()
{
    return window->param_db;
}

void WindowRegionScreenHost::ChangeCammer()
{
    window->ChangeCammer();
}

void WindowRegionScreenHost::ShowButtonBar()
{
    if (window->index_button)
        window->index_button->show();
}

void WindowRegionScreenHost::ShowIOStrip(bool show)
{
    if (window->io_status)
        window->io_status->setVisible(show);
}

void WindowRegionScreenHost::ShowHelp()
{
    if (window->help_widget) {
        window->help_widget->SlotAlarm();
        window->help_widget->show();
        window->help_widget->raise();
    }
}

void WindowRegionScreenHost::ClearDrawHint()
{
    gDrawHint = 0;
}

void WindowRegionScreenHost::Repaint()
{
    window->update();
}
