/*
 * Forwards run control's requests to the main window, its camera widgets and a few globals.
 * Requests for a camera slot go through FullSlot, so an index outside 0..7, a null widget or one
 * that is not full turns them into no action. Boxes, callbacks and child widgets that may be
 * absent are tested first, and a request that needs an answer then gets the negative one.
 */
#include "cycle/screenadapters.h"

#include "camera/cameraglobals.h"
#include "camera/cameraloss.h"
#include "camera/cammerwidget.h"
#include "core/cycleglobals.h"
#include "cycle/darorodava.h"
#include "core/globals.h"
#include "cycle/simulationframe.h"
#include "netlink/network.h"
#include "uikit/dialoganswer.h"
#include "uikit/kitglobals.h"
#include "uikit/messagebox.h"
#include "vision/cameraslotdata.h"
#include "vision/imageglobals.h"

namespace {

CammerWidget* FullSlot(DaRoRodava& window, int camera)
{
    if (camera < 0 || camera >= 8)
        return nullptr;
    CammerWidget* w = window.camera_widget[camera];
    return w && w->IsFull() ? w : nullptr;
}

}  // namespace

bool WindowRunControlSeams::SettingsVisible()
{
    return window.SettingsVisible();
}

bool WindowRunControlSeams::RegionEditorVisible()
{
    return window.RegionEditorVisible();
}

bool WindowRunControlSeams::SideScreenVisible()
{
    return window.SideScreenVisible();
}

int WindowRunControlSeams::Ask(const QString& text)
{
    // Without the box the answer is 0, which counts as no.
    if (!gpChooseBox)
        return 0;
    gpChooseBox->setText(text);
    return ExecDialog(gpChooseBox);
}

void WindowRunControlSeams::Warn(const QString& text)
{
    if (!gpWarnBox)
        return;
    gpWarnBox->setText(text);
    ExecDialog(gpWarnBox);
}

void WindowRunControlSeams::HideSettings()
{
    if (window.settings_widget)
        window.settings_widget->hide();
}

void WindowRunControlSeams::HideButtonBar()
{
    if (window.index_button)
        window.index_button->hide();
}

bool WindowRunControlSeams::OpenRegionEditor()
{
    // An empty callback is reported as false, so the caller can tell that no editor came up.
    if (!window.open_region_editor)
        return false;
    window.open_region_editor();
    return true;
}

void WindowRunControlSeams::DeleteTemplates()
{
    if (window.delete_templates)
        window.delete_templates();
}

void WindowRunControlSeams::RefreshCaptureMode()
{
    if (window.index_button)
        window.index_button->ReSetCaptureMode();
}

void WindowRunControlSeams::Repaint()
{
    window.update();
}

void WindowRunControlSeams::SetRetrainNeeded(int camera, int stage)
{
    // The stage is range-checked here because FullSlot knows only the camera.
    if (CammerWidget* w = FullSlot(window, camera); w && stage >= 0 && stage < 8)
        w->retrain_needed[stage] = true;
}

void WindowRunControlSeams::ClearIgnoreMask(int camera, int stage)
{
    if (CammerWidget* w = FullSlot(window, camera); w && stage >= 0 && stage < 8) {
        // Emptied first and saved second, so that the save meets the empty mask.
        w->ClearIgnorePoint(stage);
        w->SaveIgnorePoint(stage);
    }
}

void WindowRunControlSeams::SaveSerials()
{
    SaveSN(0);
}

void WindowRunControlSeams::SwitchTrigger(int camera)
{
    if (CammerWidget* w = FullSlot(window, camera))
        w->CameraChangeTrig(false);
}

// The ring number picks the file: ring 7 reads cammer15/template7.bmp. The call needs its leading
// :: because the plain name would find this method instead of the free function. If the image is
// refused, the work frame keeps its previous content.
void WindowRunControlSeams::LoadSimulationFrame(int camera, int ring)
{
    CammerWidget* w = FullSlot(window, camera);
    if (!w)
        return;
    ::LoadSimulationFrame(QStringLiteral("cammer15/template%1.bmp").arg(ring), gImageW, gImageH, gisColor != 0,
                          w->slot_data->new_frame);
}

bool WindowRunControlSeams::NoCameras()
{
    return gCameraID == 0;
}

void WindowRunControlSeams::SendManualStop()
{
    if (gpNet)
        gpNet->CNT_SendManualStop();
}
