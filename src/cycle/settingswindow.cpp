/*
 * Carries out what the settings screen asks for on the main window, its camera widgets, the cycle
 * state and the global settings. Calls for one camera go through View, which answers null for a
 * slot outside 0..7, and they then do nothing or return false. OpenSettingsScreen copies the
 * settings in force into gpWParaBak before the screen appears, and ResetDetections reads that same
 * copy to learn which stages are enabled.
 */
#include "cycle/settingswindow.h"

#include "camera/cameraglobals.h"
#include "camera/cammerwidget.h"
#include "core/globals.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "netlink/network.h"
#include "records/copy2movedisk.h"
#include "vision/cammerrecongnize.h"
#include "cycle/darorodava.h"
#include "cycle/indexbutton.h"
#include "uikit/dialoganswer.h"
#include "uikit/kitglobals.h"
#include "uikit/passwordbox.h"
#include "uikit/windowseam.h"

#include <algorithm>

bool WindowSettingsHost::CheckRoot()
{
    return window->CheckRoot();
}

void WindowSettingsHost::ShowCamera(int camera)
{
    // ChangeCammer takes no camera argument, so the choice is put into the state before the call.
    window->state.shownCamera = camera;
    window->ChangeCammer();
}

int WindowSettingsHost::SaveOriginals() const
{
    return window->state.saveOriginals;
}

void WindowSettingsHost::SetSaveOriginals(int on)
{
    window->state.saveOriginals = on;
}

void WindowSettingsHost::RepaintWindow()
{
    window->update();
}

int WindowSettingsHost::CameraCount() const
{
    // The count bounds loops over arrays of eight cameras, hence the clamp: 12 gives 8 and -1
    // gives 0.
    return std::clamp(numCamera, 0, 8);
}

void WindowSettingsHost::Record(const QString& text)
{
    window->InsertRecord(text);
}

namespace {

// Guards the index only. Unlike FullSlot of the run control seams, it also returns widgets that
// are not full, and the result may be null.
CammerWidget* View(DaRoRodava* window, int slot)
{
    return slot >= 0 && slot < 8 ? window->camera_widget[slot] : nullptr;
}

}  // namespace

void WindowSettingsHost::SetExposeTime(int slot)
{
    if (CammerWidget* v = View(window, slot))
        v->SetExposeTime();
}

void WindowSettingsHost::SetAdjustPlus(int slot)
{
    if (CammerWidget* v = View(window, slot))
        v->SetAdjustPlus();
}

void WindowSettingsHost::SetSharp(int slot)
{
    if (CammerWidget* v = View(window, slot))
        v->SetSharp();
}

void WindowSettingsHost::SetContrast(int slot)
{
    if (CammerWidget* v = View(window, slot))
        v->SetContrast();
}

void WindowSettingsHost::SetGamma(int slot)
{
    if (CammerWidget* v = View(window, slot))
        v->SetGamma();
}

void WindowSettingsHost::SetHMirror(int slot)
{
    if (CammerWidget* v = View(window, slot))
        v->SetHMirror();
}

void WindowSettingsHost::SetVMirror(int slot)
{
    if (CammerWidget* v = View(window, slot))
        v->SetVMirror();
}

void WindowSettingsHost::RestoreDefaultSettings(int slot)
{
    if (CammerWidget* v = View(window, slot))
        v->RestoreDefaultSettings();
}

bool WindowSettingsHost::AutoExposeStart(int slot)
{
    CammerWidget* v = View(window, slot);
    // A missing widget is reported like a start that failed.
    return v && v->AutoExposeStart();
}

bool WindowSettingsHost::AutoExposeFinish(int slot, double* microseconds, int* gain)
{
    CammerWidget* v = View(window, slot);
    // Without a widget the result is false and neither output is written.
    return v && v->AutoExposeFinish(microseconds, gain);
}

int WindowSettingsHost::LoginLevel() const
{
    return window->state.loginLevel;
}

void WindowSettingsHost::SetLoginLevel(int level)
{
    window->state.loginLevel = level;
}

bool WindowSettingsHost::SaveSettings()
{
    // A missing settings object gives false as well, so it cannot be taken for a successful save.
    return gpWPara && gpWPara->SaveDatatoFile();
}

bool WindowSettingsHost::ServerInfoChanged() const
{
    return gpNet && gpNet->serverInfoChanged;
}

void WindowSettingsHost::ClearServerInfoChanged()
{
    if (gpNet)
        gpNet->serverInfoChanged = false;
}

void WindowSettingsHost::RestartLinkClient()
{
    CNT_Net::CNT_ReStart();
}

void WindowSettingsHost::ChangeTrigger(int camera)
{
    if (CammerWidget* v = View(window, camera))
        v->CameraChangeTrig(false);
}

void WindowSettingsHost::SetExtTriggerAtStart(int on)
{
    window->state.extTriggerAtStart = on;
}

void WindowSettingsHost::SetCaptureSpeed()
{
    CameraSetSpeed();
}

void WindowSettingsHost::CreateShape(int camera, int stage)
{
    CammerWidget* v = View(window, camera);
    // The engine is a second pointer that may be null, even when the widget exists.
    if (v && v->engine)
        v->engine->CreateShape(stage);
}

void WindowSettingsHost::VarTrain(int camera, int stage)
{
    CammerWidget* v = View(window, camera);
    if (v && v->engine)
        v->engine->VarTrain(stage);
}

void WindowSettingsHost::SetSideFlag(int side)
{
    window->state.sideFlag = side;
}

int WindowSettingsHost::DetectNum() const
{
    return gDNum;
}

void WindowSettingsHost::SetDetectNum(int n)
{
    gDNum = n;
}

// Clears the first n stages of the cameras in use and makes stage n - 1 the current one. With n =
// 3, stages 0 to 2 are cleared and curStage becomes 2; with n = 0 no stage is cleared and curStage
// becomes -1, which CheckNG turns away.
void WindowSettingsHost::ResetDetections(int n)
{
    CycleState& s = window->state;
    const int stages = std::clamp(n, 0, 8);
    for (int c = 0; c < CameraCount(); ++c) {
        for (int d = 0; d < stages; ++d) {
            // A stage disabled in the edit copy keeps its mask. stageMask and statPending hold one
            // value per stage, so each camera's pass sets them again, and without cameras they
            // stay as they are.
            if (gpWParaBak && gpWParaBak->detect_enable[d])
                s.stageMask[d] = 0;
            if (CammerWidget* v = View(window, c))
                v->no_check[d] = false;
            s.imageState[c][d] = 0;
            s.statPending[d] = 0;
        }
        s.countDetect[c] = 0;
        s.countNg[c] = 0;
    }
    s.curStage = n - 1;
}

void WindowSettingsHost::ButtonBarShowHide(int mode)
{
    if (window->index_button)
        window->index_button->ShowHide(mode);
}

void WindowSettingsHost::ResetComboChooseManualTrig()
{
    if (window->index_button)
        window->index_button->ResetComboChooseManualTrig();
}

void WindowSettingsHost::ReSetCaptureMode()
{
    if (window->index_button)
        window->index_button->ReSetCaptureMode();
}

void WindowSettingsHost::RepaintCameraViews()
{
    for (int c = 0; c < CameraCount(); ++c) {
        if (CammerWidget* v = View(window, c))
            v->update();
    }
}

void WindowSettingsHost::StopDiskStore()
{
    Copy2MoveDisk::getInstance()->stop();
}

void WindowSettingsHost::StartDiskStore()
{
    Copy2MoveDisk::getInstance()->start();
}

void WindowSettingsHost::SetDiskSaveDays(int days)
{
    Copy2MoveDisk::getInstance()->setSaveDays(days);
}

void WindowSettingsHost::ResetCounts()
{
    std::fill(std::begin(gAllNum), std::end(gAllNum), 0);
    std::fill(std::begin(gFailNum), std::end(gFailNum), 0);
    // Called after both arrays are zero; any earlier it would still meet the old totals.
    window->CountWrite();
    gLost = 0;
}

void WindowSettingsHost::ClearRecord()
{
    window->ClearRecord();
}

void OpenSettingsScreen(DaRoRodava* window)
{
    // Both settings objects are needed, as one is copied over the other before the screen is
    // shown.
    if (!window->settings_widget || !gpWPara || !gpWParaBak)
        return;
    *gpWParaBak = *gpWPara;
    // The network card's edit value starts from the card in force too, which overwrites a choice
    // left from an earlier visit.
    if (gpNet)
        gpNet->netCardEdit = gpNet->netCard;
    gpWPara->inserterAllParam(1);
    window->settings_widget->show();
    // show() alone does not restack a widget that is already visible, so it could stay behind its
    // siblings.
    window->settings_widget->raise();
}
