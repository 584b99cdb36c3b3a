#include "cycle/settingswindow.h"

#include "camera/cameraglobals.h"
#include "camera/cammerwidget.h"
#include "core/wizardpara.h"
#include "cycle/darorodava.h"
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
    return std::clamp(numCamera, 0, 8);
}

void WindowSettingsHost::Record(const QString& text)
{
    window->InsertRecord(text);
}

namespace {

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
    return v && v->AutoExposeStart();
}

bool WindowSettingsHost::AutoExposeFinish(int slot, double* microseconds, int* gain)
{
    CammerWidget* v = View(window, slot);
    return v && v->AutoExposeFinish(microseconds, gain);
}

void OpenSettingsScreen(DaRoRodava* window)
{
    if (!window->settings_widget || !gpWPara || !gpWParaBak)
        return;
    *gpWParaBak = *gpWPara;
    gpWPara->inserterAllParam(1);
    window->settings_widget->show();
    window->settings_widget->raise();
}
