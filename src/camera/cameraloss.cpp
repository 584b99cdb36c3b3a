/*
 * Drives a camera set through loss and recovery, one state for the whole set. CameraCheck compares
 * the number of cameras the library lists with numCamera and passes a mismatch to CameraLost,
 * which sets gisLost, handles the outputs and closes the widgets. CameraRestart then lists again
 * until the count matches, reopens the slots and hands any still closed back to CameraCheck.
 * gisLost links the steps: it blocks a second loss until CameraRestart clears it. SaveSN
 * separately stores which serial belongs to which slot, and the library callbacks at the end only
 * set flags for the main window.
 */
#include "camera/cameraloss.h"

#include <algorithm>
#include <cstring>

#include <QCoreApplication>

#include <glog/logging.h>

#include "camera/cameraglobals.h"
#include "camera/cameraprobe.h"
#include "camera/cammerwidget.h"
#include "camera/EnsureDeviceReach.h"
#include "camera/sdk/ueyesdk.h"
#include "camera/sdktext.h"
#include "core/catalogue.h"
#include "core/controlport.h"
#include "core/globals.h"
#include "core/sysparam.h"
#include "core/wizardpara.h"
#include "core/windowlink.h"
#include "vision/cameraslotdata.h"
#include "uikit/kitglobals.h"
#include "uikit/messagebox.h"
#include "uikit/namedboxes.h"
#include "uikit/windowseam.h"
#include "vision/judgingseams.h"

namespace CameraLossSeams {
namespace {
// The one hook shared by SetBoxHook and ShowBox. Being a function-local static, it is built on
// first use and does not depend on the initialisation order of other globals.
BoxHook& boxHook()
{
    static BoxHook hook;
    return hook;
}
}  // namespace

// Hands back the previous hook, so that a test can put it back; an empty hook returns control to
// the real boxes.
BoxHook SetBoxHook(BoxHook hook)
{
    return std::exchange(boxHook(), std::move(hook));
}

void ShowBox(Box box, bool show, const QString& text)
{
    // An installed hook replaces everything below, the log line included.
    if (boxHook()) {
        boxHook()(box, show, text);
        return;
    }
    if (show)
        LOG(WARNING) << "camera box " << static_cast<int>(box) << ": " << text.toStdString();
    WarnBox* target = box == Box::LostCamera ? static_cast<WarnBox*>(gpLostCameraWarnBox)
                      : box == Box::Reconnect ? static_cast<WarnBox*>(gpReconnectCameraWarnBox)
                                              : gpWarnBox;
    // Without a box to show, the warning logged above is the only trace of the message.
    if (!target)
        return;
    if (!show) {
        target->hide();
        return;
    }
    if (!text.isEmpty())
        target->setText(text);
    target->show();
    target->update();
}
}  // namespace CameraLossSeams

using CameraLossSeams::Box;
using CameraLossSeams::ShowBox;

namespace {

// Bounds the slot loops: the per-slot arrays are walked for at most eight entries, and a negative
// numCamera gives no pass at all.
int Counted()
{
    return std::clamp(numCamera, 0, 8);
}

// The number of cameras the family's library lists now; -1 for a family that is not
// enumerated again (GX).
int ListedNow()
{
    switch (gCameraID) {
    case CameraFamily::kUeye: {
        int32_t n = 0;
        // Without the library n stays 0, which reads as "no camera listed" and not as the -1 of a
        // family that cannot be listed.
        if (Ueye())
            Ueye()->is_GetNumberOfCameras(&n);
        return n;
    }
    case CameraFamily::kMind: {
        // Goes in as the capacity of gCList and comes back as the number found.
        int32_t n = MindConst::kMaxDevices;
        if (!Mind() || Mind()->CameraEnumerateDevice(gCList, &n) != 0)
            n = 0;
        gCListCount = std::clamp<int32_t>(n, 0, MindConst::kMaxDevices);
        return gCListCount;
    }
    case CameraFamily::kHik: {
        EnsureDeviceReach();
        gDevList = HikDeviceList{};
        if (!Hik() || Hik()->MV_CC_EnumDevices(HikConst::kGigEAndUsb, &gDevList) != 0)
            return 0;
        // The limit is applied while the count is still unsigned, so a huge value cannot turn
        // negative in the cast and pass for the -1 below.
        return static_cast<int>(std::min<uint32_t>(gDevList.count, 256));
    }
    case CameraFamily::kImv:
        return Dahua_EnumDevices();
    case CameraFamily::kV4l2:
        return CheckUSBCameraNum();
    case CameraFamily::kDvp: {
        uint32_t n = 0;
        if (!Dvp() || Dvp()->dvpRefresh(&n) != DvpConst::kOk)
            return 0;
        return static_cast<int>(n);
    }
    default:
        return -1;
    }
}

}  // namespace

void CameraCheck(int camera)
{
    const WindowLink& window = MainWindowLink();
    if (gisLost || !window.window)
        return;
    bool lost = false;
    switch (gCameraID) {
    case CameraFamily::kNone:
        return;
    case CameraFamily::kHik: {
        // The device list only: the reachability repair belongs to the restart.
        gDevList = HikDeviceList{};
        if (Hik())
            Hik()->MV_CC_EnumDevices(HikConst::kGigEAndUsb, &gDevList);
        // Any difference counts, not only a smaller number: with numCamera 2, both 1 and 3 listed
        // cameras mean a loss. The list was reset above, so an enumeration that fills in nothing
        // counts as 0.
        lost = static_cast<int>(std::min<uint32_t>(gDevList.count, 256)) != numCamera;
        break;
    }
    case CameraFamily::kDvp:
        lost = ListedNow() != numCamera;
        break;
    default:
        lost = true;  // the call itself is the evidence
        break;
    }
    if (lost)
        CameraLost(camera);
}

void CameraLost(int camera)
{
    const WindowLink& window = MainWindowLink();
    if (gisLost || !window.window || gCameraID == CameraFamily::kNone)
        return;
    // Set before anything else, because processEvents below can deliver events that lead back
    // here; the guard at the top then returns at once.
    gisLost = 1;
    gLostCamera = camera;
    ++gLost;
    // The record names slots from 1, so camera 0 appears as 1.
    JudgingSeams::Record(LanStr(332).arg(gLost).arg(camera + 1));
    if (*window.runState != 3) {
        // The cycle holds what a loss forbids in its output mode (in the pulse mode output
        // 0 reports an OK pair, so it is not simply switched on).
        if (window.holdOutputsForLoss) {
            window.holdOutputsForLoss();
        } else if (gpControlIO) {
            gpControlIO->IOSetOut(0, 1);
            gpControlIO->IOFlashOut();
        }
    }
    const bool checking = gpWPara && gpWPara->enable_camera_check;
    if (checking) {
        ShowBox(Box::LostCamera, true);
        // Repainting and running the event loop once gets the box onto the screen before the
        // closing loop keeps the GUI thread busy.
        if (QWidget* w = KitWindow::Window())
            w->repaint();
        QCoreApplication::processEvents();
    }
    for (int i = 0; i < Counted(); ++i) {
        CammerWidget* w = window.cameraWidget[i];
        if (!w)
            continue;
        // Marked for closed widgets too, so the slot's data does not go on reporting a good
        // camera.
        if (w->slot_data)
            w->slot_data->camera_ok = false;
        if (w->IsOpen())
            w->CameraStop();
        w->CameraClose();
    }
    if (!checking)
        ShowBox(Box::Warn, true, LanStr(39));
}

void CameraRestart()
{
    const WindowLink& window = MainWindowLink();
    if (!window.window)
        return;
    const int listed = ListedNow();
    if (listed >= 0) {
        // Nothing is touched until the count matches exactly; the main loop simply calls again.
        if (listed != numCamera)
            return;
        // Cleared before the reopening, since CameraCheck below returns at once while gisLost is
        // set and could not report a slot that failed to open.
        gisLost = 0;
        gLostCamera = -1;
        for (int i = 0; i < Counted(); ++i) {
            if (CammerWidget* w = window.cameraWidget[i]) {
                w->CameraOpen();
                w->CameraStart();
            }
        }
        ShowBox(Box::Warn, false);
        ShowBox(Box::LostCamera, false);
        ShowBox(Box::Reconnect, true);
        JudgingSeams::Record(QStringLiteral("Camera Restart"));
    }
    for (int i = 0; i < 8; ++i)
        window.noFrameSeconds[i] = 0;
    // Ends as the highest closed slot: with slots 1 and 3 closed, 3 is the one checked.
    int closed = -1;
    for (int i = 0; i < Counted(); ++i) {
        if (!window.cameraOpen[i])
            closed = i;
    }
    if (closed >= 0) {
        // The disconnected flags stay as they are on this path; they are cleared only when every
        // counted slot is open.
        CameraCheck(closed);
        return;
    }
    *window.cameraDisconnected = false;
    *window.disconnectedSlots = 0;
    CameraSetSpeed();
}

void SaveSN(int clear)
{
    // Every entry starts at "0", so clearing and slots without an open camera both store that
    // value.
    for (auto& entry : gSerialNB)
        SetSdkText(entry, "0");
    const WindowLink& window = MainWindowLink();
    if (clear == 0 && window.window) {
        for (int i = 0; i < Counted(); ++i) {
            CammerWidget* w = window.cameraWidget[i];
            if (!w || !w->IsOpen())
                continue;
            // The entry is chosen by gCamNO, not by the widget's position; the clamp keeps it
            // within the eight entries.
            const int entry = std::clamp(gCamNO[i], 0, 7);
            switch (gCameraID) {
            case CameraFamily::kUeye: {
                UeyeCameraInfo info{};
                if (Ueye()->is_GetCameraInfo(w->ueye_handle, &info) == 0)
                    SetSdkText(gSerialNB[entry], SdkText(info.serial));
                break;
            }
            case CameraFamily::kMind: {
                // Zeroed and one byte longer than 32 characters, so the text stays terminated.
                char serial[33] = {};
                if (Mind()->CameraReadSN(w->mv_handle, reinterpret_cast<uint8_t*>(serial), 0) == 0)
                    SetSdkText(gSerialNB[entry], SdkText(serial));
                break;
            }
            case CameraFamily::kHik:
                if (w->hik_device && w->hik_device->transportLayer == HikConst::kGigE)
                    SetSdkText(gSerialNB[entry], SdkText(w->hik_device->serialNumber));
                else
                    SetSdkText(gSerialNB[entry], "");
                break;
            case CameraFamily::kImv:
                // The 256-byte key is cut to the 99 characters an entry holds.
                SetSdkText(gSerialNB[i], SdkText(w->imv_camera_key));
                break;
            default:
                break;
            }
        }
    }
    // Without a database the bindings remain in gSerialNB only.
    if (!window.serialDb)
        return;
    // All eight keys are rewritten, so no old binding survives in an unused slot; only counted
    // slots are recorded.
    for (int k = 0; k < 8; ++k) {
        const QString serial = QString::fromStdString(SdkText(gSerialNB[k]));
        // Bound, never pasted: a quote in a serial cannot break or alter the statement.
        SysParam::set(*window.serialDb, QStringLiteral("serialNB%1").arg(k), serial);
        if (k < Counted())
            JudgingSeams::Record(QStringLiteral("Save SN %1: %2").arg(k + 1).arg(serial));
    }
}

namespace {

// The slot whose library reported it gone is kept, so that the check names it.
void ReportDisconnected(void* context)
{
    const WindowLink& window = MainWindowLink();
    // One bit per slot, so several losses add up until they are read: slots 0 and 2 give 1 | 4 =
    // 5. A null context raises the flag without naming a slot.
    if (const auto* view = static_cast<const CammerWidget*>(context))
        window.disconnectedSlots->fetch_or(1 << std::clamp(view->camera_slot, 0, 7));
    *window.cameraDisconnected = true;
}

}  // namespace

// Only the offline message counts; other connection states are ignored.
void CammerWidget::MindConnectStateCallBack(int32_t, uint32_t message, uint32_t, void* context)
{
    if (message == MindConst::kMessageOffline)
        ReportDisconnected(context);
}

void CammerWidget::ExceptionImageCallBack(uint32_t message, void* context)
{
    if (message == HikConst::kExceptionDisconnected)
        ReportDisconnected(context);
}
