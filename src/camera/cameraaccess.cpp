// Opening, starting, stopping and closing a slot's camera with the family the probe
// chose, and every producer of frames ending in the one hand-off.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include <QMutexLocker>
#include <opencv2/imgproc.hpp>

#include "camera/cameraglobals.h"
#include "camera/cameraloss.h"
#include "camera/cammerwidget.h"
#include "camera/camerathread.h"
#include "camera/framehandoff.h"
#include "camera/sdk/ueyesdk.h"
#include "camera/sdktext.h"
#include "core/globals.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "core/windowlink.h"
#include "platform/host.h"
#include "vision/imageglobals.h"
#include "vision/imaging/conversions.h"
#include "vision/judgingseams.h"

#include <QDebug>

namespace {

// The serial bound to a slot when its length suits the family (0 = any length from 9).
std::string BoundSerial(int slot, size_t maxLength = 0)
{
    // The clamp keeps the index inside the eight-entry serial table. An empty result makes
    // OpenByFamily choose a camera without a serial.
    const std::string serial = SdkText(gSerialNB[std::clamp(slot, 0, 7)]);
    if (serial.size() < 9 || (maxLength && serial.size() > maxLength))
        return std::string();
    return serial;
}

// Centred crop offsets of the processing size on the sensor; false when the sensor is
// smaller (the probe never chooses such a size, but a camera may report another one).
bool CropOffsets(int* x, int* y)
{
    *x = (gOW - gImageW) / 2;
    *y = (gOH - gImageH) / 2;
    // Both outputs are written even when the result is false, so callers test it first. A 2592 x
    // 1944 sensor with a 1280 x 960 processing size gives 656 and 492.
    return *x >= 0 && *y >= 0;
}

}  // namespace

// The open flag drops first, so a missing or failed camera leaves it false. Only after
// OpenByFamily succeeds do the flag, the grabbing thread and the camera parameters follow. The
// thread is made here but not started; CameraStart does that.
void CammerWidget::CameraOpen()
{
    // A slot made without a main window (a tool or a test) has no camera to open.
    if (!main_window)
        return;
    MainWindowLink().cameraOpen[camera_slot] = false;
    if (camera_slot >= gFindCamera)
        return;
    if (!OpenByFamily())
        return;
    MainWindowLink().cameraOpen[camera_slot] = true;
    // DeliverFrame records one refused frame and then stays quiet; clearing the flag lets a newly
    // opened camera report again.
    size_refused = false;
    grab_thread = new CameraThread(this);
    CameraChangeTrig(true);
    SetAdjustPlus();
    SetExposeTime();
    SetContrast();
    SetSharp();
    SetGamma();
    SetHMirror();
    SetVMirror();
}

// Opens the slot's camera through the library of the family in gCameraID and sets it to the
// processing size. Where a step after opening fails, the branch closes its own handle, because
// CameraOpen simply returns on false. Callback families get this widget as context, so the widget
// must outlive the open camera.
bool CammerWidget::OpenByFamily()
{
    const int W = gImageW;
    const int H = gImageH;
    switch (gCameraID) {
    // With no family the slot still counts as opened, without a handle; GrabPass then returns
    // without a frame.
    case CameraFamily::kNone:
        return true;
    case CameraFamily::kGx: {
        const GxSdk* gx = Gx();
        if (!gx)
            return false;
        const std::string serial = BoundSerial(camera_slot);
        // Points into the serial's own characters, so that string has to live until GXOpenDevice
        // returns. Opening by index counts from 1: slot 0 opens index 1.
        GxOpenParam bySerial{serial.c_str(), 0, 4};
        const int32_t opened = serial.empty() ? gx->GXOpenDeviceByIndex(static_cast<uint32_t>(camera_slot + 1), &gx_handle)
                                              : gx->GXOpenDevice(&bySerial, &gx_handle);
        if (opened != 0)
            return false;
        gx->GXSetInt(gx_handle, GxFeature::kUserOutput, 0);
        // A processing width of exactly half the sensor, such as 1296 of 2592, is reached by
        // binning by 2 from the corner. Any other size is a centred cut-out.
        if (W * 2 == gOW) {
            for (int i = 0; i < 4; ++i)
                gx->GXSetInt(gx_handle, GxFeature::kBinningFirst + i, 2);
            gx->GXSetInt(gx_handle, GxFeature::kOffsetX, 0);
            gx->GXSetInt(gx_handle, GxFeature::kOffsetY, 0);
        } else {
            int x = 0, y = 0;
            if (!CropOffsets(&x, &y)) {
                JudgingSeams::Record(QStringLiteral("Camera %1: sensor %2 x %3 smaller than %4 x %5, not opened")
                                         .arg(camera_slot + 1).arg(gOW).arg(gOH).arg(W).arg(H));
                gx->GXCloseDevice(gx_handle);
                gx_handle = nullptr;
                return false;
            }
            gx->GXSetInt(gx_handle, GxFeature::kOffsetX, x);
            gx->GXSetInt(gx_handle, GxFeature::kOffsetY, y);
        }
        gx->GXSetInt(gx_handle, GxFeature::kWidth, W);
        gx->GXSetInt(gx_handle, GxFeature::kHeight, H);
        gx->GXSetEnum(gx_handle, GxFeature::kPixelFormatMode, 1);
        gx->GXSetBool(gx_handle, GxFeature::kFrameStoreCover, true);
        // The library's frame buffer, made for the camera that opened (other families
        // never need it).
        gx_buffer.assign(static_cast<size_t>(W) * H, 0);
        gx_frame = GxFrameData{};
        gx_frame.image = gx_buffer.data();
        return true;
    }
    case CameraFamily::kUeye: {
        const UeyeSdk* ueye = Ueye();
        if (!ueye)
            return false;
        const std::string serial = BoundSerial(camera_slot, 19);
        bool opened = false;
        if (!serial.empty()) {
            int32_t count = 0;
            ueye->is_GetNumberOfCameras(&count);
            // The serial is read from an opened camera, so each device id from 1 up is opened,
            // compared and closed again unless it matches. The id goes in through h and the camera
            // handle comes back in it. A camera that does not open is passed over.
            for (int32_t id = 1; id <= count && !opened; ++id) {
                uint32_t h = static_cast<uint32_t>(id) | UeyeConst::kUseDeviceId;
                if (ueye->is_InitCamera(&h, nullptr) != 0)
                    continue;
                UeyeCameraInfo info{};
                if (ueye->is_GetCameraInfo(h, &info) == 0 && SdkText(info.serial) == serial) {
                    ueye_handle = h;
                    opened = true;
                } else {
                    ueye->is_ExitCamera(h);
                }
            }
        } else {
            ueye_handle = static_cast<uint32_t>(camera_slot + 1) | UeyeConst::kUseDeviceId;
            opened = ueye->is_InitCamera(&ueye_handle, nullptr) == 0;
        }
        if (!opened)
            return false;
        int32_t bits = 0, mode = 0;
        ueye->is_GetColorDepth(ueye_handle, &bits, &mode);
        ueye->is_SetColorMode(ueye_handle, UeyeConst::kMono8);
        // The driver writes its live picture into this memory, which CloseByFamily frees. GrabPass
        // reads as many bytes from it as ueye_last holds, so ueye_last must not be made larger.
        ueye->is_AllocImageMem(ueye_handle, W, H, 8, &ueye_memory, &ueye_memory_id);
        ueye->is_SetImageMem(ueye_handle, ueye_memory, ueye_memory_id);
        UeyeSize size{W, H};
        ueye->is_AOI(ueye_handle, UeyeConst::kAoiSetSize, &size, 8);
        ueye->is_SetAutoParameter(ueye_handle, UeyeConst::kAutoGain, nullptr, nullptr);
        ueye->is_SetAutoParameter(ueye_handle, UeyeConst::kAutoShutter, nullptr, nullptr);
        ueye->is_SetHardwareGamma(ueye_handle, 1);
        uint32_t clock = 5;
        ueye->is_PixelClock(ueye_handle, UeyeConst::kPixelClockSet, &clock, 4);
        ueye_last.assign(static_cast<size_t>(W) * H, 0);
        return true;
    }
    case CameraFamily::kMind: {
        const MindSdk* mind = Mind();
        if (!mind)
            return false;
        const std::string serial = BoundSerial(camera_slot);
        int32_t result = 0;
        if (!serial.empty()) {
            int found = -1;
            for (int i = 0; i < std::min(gFindCamera, gCListCount) && found < 0; ++i) {
                if (SdkText(gCList[i].serial) == serial)
                    found = i;
            }
            // A bound serial missing from the list fails the open; taking another camera could put
            // the wrong view on this slot.
            if (found < 0) {
                JudgingSeams::Record(QStringLiteral("Mind Fail = %1").arg(-1));
                return false;
            }
            JudgingSeams::Record(QStringLiteral("Mind Open %1 = %2").arg(camera_slot + 1).arg(QString::fromStdString(serial)));
            result = mind->CameraInit(&gCList[found], -1, -1, &mv_handle);
            qDebug() << "CameraInit 1" << result;
        } else {
            if (camera_slot >= gCListCount)
                return false;
            result = mind->CameraInit(&gCList[camera_slot], -1, -1, &mv_handle);
            qDebug() << "CameraInit 2" << result;
        }
        if (result != 0) {
            JudgingSeams::Record(QStringLiteral("Mind Fail = %1").arg(result));
            mv_handle = 0;
            return false;
        }
        mind->CameraGetCapability(mv_handle, &mv_capability);
        MindResolution resolution = gImageResolution;
        // A 2592-wide sensor with gisCut set uses the preset resolution. Otherwise a window of the
        // processing size is centred: 1280 x 960 on a 2048 x 1536 sensor starts at 384, 288.
        if (!(gOW == 2592 && gisCut)) {
            int x = 0, y = 0;
            if (!CropOffsets(&x, &y)) {
                mind->CameraUnInit(mv_handle);
                mv_handle = 0;
                return false;
            }
            resolution = MindResolution{};
            resolution.index = MindConst::kCustomResolution;
            resolution.hOffsetFov = x;
            resolution.vOffsetFov = y;
            resolution.widthFov = resolution.width = W;
            resolution.heightFov = resolution.height = H;
        }
        mind->CameraSetImageResolution(mv_handle, &resolution);
        // The output format has to agree with the kind CameraSnapCallback passes on, or
        // DeliverFrame would read the wrong number of bytes. On a colour sensor gisColor decides;
        // 2048-wide ones are switched by the monochrome setting, others by the media type.
        if (!gSensorColor) {
            mind->CameraSetIspOutFormat(mv_handle, MindConst::kIspMono8);
            mind->CameraSetMonochrome(mv_handle, 0);
        } else {
            mind->CameraSetWbMode(mv_handle, 0);
            if (gOW != 2048)
                mind->CameraSetMediaType(mv_handle, gisColor ? 0 : 1);
            mind->CameraSetIspOutFormat(mv_handle, gisColor ? MindConst::kIspRgb8 : MindConst::kIspMono8);
            if (gOW == 2048)
                mind->CameraSetMonochrome(mv_handle, gisColor ? 0 : 1);
        }
        mind->CameraSetFrameSpeed(mv_handle, 0);
        mind->CameraSetConnectionStatusCallback(mv_handle, &CammerWidget::MindConnectStateCallBack, this);
        mind->CameraSetCallbackFunction(mv_handle, &CammerWidget::CameraSnapCallback, this, nullptr);
        mind->CameraCommonCall(mv_handle, "set_online_detect_interval(500)", nullptr, 0);
        return true;
    }
    case CameraFamily::kHik: {
        const HikSdk* hik = Hik();
        if (!hik)
            return false;
        const std::string serial = BoundSerial(camera_slot);
        const int listed = std::min<int>(gDevList.count, 256);
        HikDeviceInfo* device = nullptr;
        if (serial.empty()) {
            device = camera_slot < listed ? gDevList.devices[camera_slot] : nullptr;
        } else {
            for (int i = 0; i < std::min(gFindCamera, listed) && !device; ++i) {
                if (gDevList.devices[i] && SdkText(gDevList.devices[i]->serialNumber) == serial)
                    device = gDevList.devices[i];
            }
        }
        if (!device || hik->MV_CC_CreateHandle(&hik_handle, device) != 0)
            return false;
        hik_device = device;
        if (hik->MV_CC_OpenDevice(hik_handle, HikConst::kExclusive, 0) != 0) {
            hik->MV_CC_DestroyHandle(hik_handle);
            hik_handle = nullptr;
            return false;
        }
        // The user set is loaded before anything else, because loading it later would overwrite
        // the width, height and other values set below.
        hik->MV_CC_SetEnumValue(hik_handle, "UserSetSelector", 0);
        hik->MV_CC_SetCommandValue(hik_handle, "UserSetLoad");
        hik->MV_CC_SetBoolValue(hik_handle, "SharpnessEnable", true);
        hik->MV_CC_SetBoolValue(hik_handle, "GammaEnable", true);
        hik->MV_CC_SetIntValue(hik_handle, "Width", static_cast<uint32_t>(W));
        hik->MV_CC_SetIntValue(hik_handle, "Height", static_cast<uint32_t>(H));
        hik->MV_CC_SetIntValue(hik_handle, "GevHeartbeatTimeout", 500);
        // Holds what is common to all colour conversions; ImageCallBack copies the record and adds
        // the frame's own data, length and pixel types. At 1280 x 960 the RGB result takes
        // 3,686,400 bytes.
        hik_convert = HikConvertParam{};
        hik_convert.width = static_cast<uint16_t>(W);
        hik_convert.height = static_cast<uint16_t>(H);
        hik_convert.srcDataLength = static_cast<uint32_t>(W * H);
        hik_convert.dstLength = static_cast<uint32_t>(W * H);
        hik_convert.dstBufferSize = static_cast<uint32_t>(3 * W * H);
        hik->MV_CC_RegisterImageCallBack(hik_handle, &CammerWidget::ImageCallBack, this);
        hik->MV_CC_RegisterExceptionCallBack(hik_handle, &CammerWidget::ExceptionImageCallBack, this);
        // Bayer RG8 and Mono8 both carry one byte a pixel, so the length test in ImageCallBack
        // fits either.
        hik->MV_CC_SetEnumValue(hik_handle, "PixelFormat",
                                gSensorColor && gisColor ? HikConst::kBayerRG8 : HikConst::kMono8);
        return true;
    }
    case CameraFamily::kImv: {
        const ImvSdk* imv = Imv();
        if (!imv)
            return false;
        const std::string serial = BoundSerial(camera_slot, 19);
        ImvDeviceInfo* chosen = nullptr;
        if (!serial.empty()) {
            std::vector<char> key(serial.begin(), serial.end());
            key.push_back(0);
            if (imv->IMV_CreateHandle(&imv_handle, ImvConst::kByCameraKey, key.data()) != 0) {
                imv_handle = nullptr;
                return false;
            }
            if (imv->IMV_OpenEx(imv_handle, ImvConst::kExclusive) != 0) {
                imv->IMV_DestroyHandle(imv_handle);
                imv_handle = nullptr;
                return false;
            }
            SetSdkText(imv_camera_key, serial);
        } else {
            const int listed = std::min<int>(gFindCamera, static_cast<int>(gDeviceInfoList.size()));
            // Without a serial the slot takes the first listed camera that is not open yet and can
            // be opened, whatever its position. A handle made only to find that out is destroyed
            // before the next try.
            for (int i = 0; i < listed && !chosen; ++i) {
                void* h = nullptr;
                if (imv->IMV_CreateHandle(&h, ImvConst::kByCameraKey, gDeviceInfoList[i].cameraKey) != 0)
                    continue;
                if (!imv->IMV_IsOpen(h) && imv->IMV_Open(h) == 0) {
                    imv_handle = h;
                    chosen = &gDeviceInfoList[i];
                } else {
                    imv->IMV_DestroyHandle(h);
                }
            }
            if (!chosen)
                return false;
            // The 256-byte key goes into its record entry cut to fit, never past it.
            std::memcpy(imv_camera_key, chosen->cameraKey, sizeof(imv_camera_key));
            imv_camera_key[sizeof(imv_camera_key) - 1] = 0;
        }
        // The default set is loaded first, so that it does not overwrite the size, frame rate and
        // pixel format below. Twenty frames a second means one about every 50 ms.
        imv->IMV_SetEnumFeatureSymbol(imv_handle, "UserSetSelector", "Default");
        imv->IMV_ExecuteCommandFeature(imv_handle, "UserSetLoad");
        imv->IMV_SetEnumFeatureSymbol(imv_handle, "UserSetDefault", "Default");
        imv->IMV_SetIntFeatureValue(imv_handle, "Width", W);
        imv->IMV_SetIntFeatureValue(imv_handle, "Height", H);
        imv->IMV_SetBoolFeatureValue(imv_handle, "AcquisitionFrameRateEnable", true);
        imv->IMV_SetDoubleFeatureValue(imv_handle, "AcquisitionFrameRate", 20.0);
        imv->IMV_SetEnumFeatureValue(imv_handle, "SharpnessEnabled", 1);
        imv->IMV_SetIntFeatureValue(imv_handle, "GevHeartbeatTimeout", 1000);
        imv->IMV_SetEnumFeatureSymbol(imv_handle, "PixelFormat", "Mono8");
        imv->IMV_AttachGrabbing(imv_handle, &CammerWidget::FrameCallback, this);
        return true;
    }
    case CameraFamily::kV4l2: {
        // GrabPass and CloseByFamily take the same lock around av_input, so opening, reading and
        // freeing it cannot overlap.
        QMutexLocker lock(&v4l2_lock);
        const std::map<std::string, std::string> options{{"framerate", "30"}};
        auto open = [&](int number) {
            const QString device = Host::systemPath(QStringLiteral("/dev/video%1").arg(number));
            return av_input.Open("video4linux2", device, options);
        };
        // The slot's own number is tried first, then those from gFindCamera to 63: with 4 found,
        // slot 1 tries 1, then 4, 5 and so on. Lower numbers are the first choice of other slots
        // and are left out.
        bool opened = open(camera_slot);
        for (int n = gFindCamera; !opened && n <= 63; ++n)
            opened = open(n);
        return opened;
    }
    case CameraFamily::kDvp: {
        const DvpSdk* dvp = Dvp();
        if (!dvp)
            return false;
        // The camera is looked up by its place in the enumeration but opened by its friendly name.
        // Clearing the record first keeps a name from an earlier open out of a failed lookup.
        dvp_info = DvpCameraInfo{};
        dvp->dvpEnum(static_cast<uint32_t>(camera_slot), &dvp_info);
        const std::string name = SdkText(dvp_info.friendlyName);
        // An open that fails is no open camera.
        if (dvp->dvpOpenByName(name.c_str(), DvpConst::kOpenMode, &dvp_handle) != DvpConst::kOk) {
            dvp_handle = 0;
            return false;
        }
        dvp->dvpSetGammaState(dvp_handle, true);
        dvp->dvpSetContrastState(dvp_handle, true);
        dvp->dvpSetSharpnessState(dvp_handle, true);
        dvp->dvpSetTargetFormat(dvp_handle, gisColor && gSensorColor ? DvpConst::kRgb24 : DvpConst::kMono8);
        dvp->dvpSetConfigString(dvp_handle, "HdrEnable", "false");
        dvp->dvpSetAeOperation(dvp_handle, 0);
        dvp->dvpSetTriggerSource(dvp_handle, 1);
        dvp->dvpSetRoi(dvp_handle, DvpRegion{0, 0, W, H});
        dvp->dvpRegisterStreamCallback(dvp_handle, &CammerWidget::dvpStreamCallback, DvpConst::kEventFrame, this);
        return true;
    }
    default:
        return false;
    }
}

// Starts the camera's acquisition, then the grabbing thread, which runs for callback families too
// although GrabPass has nothing to fetch there. False means that the slot is closed, that an IMV
// or dvp check failed, or that there is no thread. The attempt is counted in acquisition_starts
// before its outcome is known.
bool CammerWidget::CameraStart()
{
    if (!IsOpen())
        return false;
    ++acquisition_starts;
    switch (gCameraID) {
    case CameraFamily::kGx:
        Gx()->GXSendCommand(gx_handle, GxFeature::kAcquisitionStart);
        break;
    case CameraFamily::kUeye:
        Ueye()->is_CaptureVideo(ueye_handle, UeyeConst::kWait);
        break;
    case CameraFamily::kMind:
        Mind()->CameraPlay(mv_handle);
        break;
    case CameraFamily::kHik:
        Hik()->MV_CC_StartGrabbing(hik_handle);
        break;
    case CameraFamily::kImv: {
        if (!imv_handle)
            return false;
        const int32_t result = Imv()->IMV_StartGrabbing(imv_handle);
        if (result != 0) {
            std::printf("start grabbing failed! ErrorCode[%d]\n", result);
            return false;
        }
        break;
    }
    case CameraFamily::kDvp: {
        const DvpSdk* dvp = Dvp();
        bool valid = false;
        int32_t state = 0;
        if (dvp->dvpIsValid(dvp_handle, &valid) != DvpConst::kOk || !valid ||
            dvp->dvpGetStreamState(dvp_handle, &state) != DvpConst::kOk)
            return false;
        // On a stream that already runs, a second CameraStart leaves the camera alone and goes on
        // to the thread.
        if (state == DvpConst::kStreamStopped)
            dvp->dvpStart(dvp_handle);
        break;
    }
    default:
        break;
    }
    if (!grab_thread)
        return false;
    // A thread told to stop may still be finishing its last pass.
    if (grab_thread->isRunning() && !grab_thread->running)
        grab_thread->wait();
    // QThread ignores start() while the thread still runs. Without the wait above, a thread past
    // its last check of the flag would swallow this start and then end, leaving no loop at all.
    grab_thread->running = true;
    grab_thread->start();
    return true;
}

// Ends acquisition but only tells the thread to stop, so a last pass may still run after this
// returns; CameraStart and CameraClose do the waiting. Handle and buffers stay, which lets
// CameraStart resume without a new CameraOpen.
void CammerWidget::CameraStop()
{
    if (!IsOpen())
        return;
    switch (gCameraID) {
    case CameraFamily::kGx:
        Gx()->GXSendCommand(gx_handle, GxFeature::kAcquisitionStop);
        break;
    case CameraFamily::kUeye:
        Ueye()->is_StopLiveVideo(ueye_handle, UeyeConst::kForceStop);
        break;
    case CameraFamily::kMind:
        if (mv_handle > 0)
            Mind()->CameraStop(mv_handle);
        break;
    case CameraFamily::kHik:
        Hik()->MV_CC_StopGrabbing(hik_handle);
        break;
    case CameraFamily::kImv:
        if (imv_handle)
            Imv()->IMV_StopGrabbing(imv_handle);
        break;
    case CameraFamily::kDvp: {
        const DvpSdk* dvp = Dvp();
        bool valid = false;
        int32_t state = 0;
        if (dvp->dvpIsValid(dvp_handle, &valid) == DvpConst::kOk && valid &&
            dvp->dvpGetStreamState(dvp_handle, &state) == DvpConst::kOk && state == DvpConst::kStreamStarted)
            dvp->dvpStop(dvp_handle);
        break;
    }
    default:
        break;
    }
    if (grab_thread)
        grab_thread->running = false;
}

// The thread has to be finished before CloseByFamily, because GrabPass uses the handle and the
// driver's memory without checking whether the camera is still open. Do not call this from the
// grabbing thread: it cannot wait for itself and would be deleted while running.
void CammerWidget::CameraClose()
{
    if (!IsOpen())
        return;
    MainWindowLink().cameraOpen[camera_slot] = false;
    if (grab_thread) {
        grab_thread->running = false;
        grab_thread->wait();
        delete grab_thread;
        grab_thread = nullptr;
    }
    CloseByFamily();
}

// Releases what OpenByFamily made. It does not look after the thread, so CameraClose calls it only
// once the thread is gone.
void CammerWidget::CloseByFamily()
{
    switch (gCameraID) {
    case CameraFamily::kGx:
        Gx()->GXCloseDevice(gx_handle);
        gx_handle = nullptr;
        break;
    case CameraFamily::kUeye:
        // The memory is freed while the handle is still valid, since the call needs it. The null
        // pointer then makes GrabPass skip the picture.
        Ueye()->is_FreeImageMem(ueye_handle, ueye_memory, ueye_memory_id);
        ueye_memory = nullptr;
        Ueye()->is_ExitCamera(ueye_handle);
        break;
    case CameraFamily::kMind:
        if (mv_handle > 0)
            Mind()->CameraUnInit(mv_handle);
        mv_handle = 0;
        break;
    case CameraFamily::kHik:
        Hik()->MV_CC_CloseDevice(hik_handle);
        Hik()->MV_CC_DestroyHandle(hik_handle);
        hik_handle = nullptr;
        break;
    case CameraFamily::kImv:
        if (imv_handle) {
            Imv()->IMV_Close(imv_handle);
            Imv()->IMV_DestroyHandle(imv_handle);
            imv_handle = nullptr;
        }
        break;
    case CameraFamily::kV4l2: {
        // Frees the input, the decoder and the last filter graph.
        QMutexLocker lock(&v4l2_lock);
        av_input.Close();
        break;
    }
    case CameraFamily::kDvp:
        Dvp()->dvpClose(dvp_handle);
        dvp_handle = 0;
        break;
    default:
        break;
    }
}

// One round of the grabbing thread: GX, uEye and V4L2 frames are fetched here and sent through
// DeliverFrame, while the other camera families bring theirs by callback and fall to the default.
// False comes back only for a failed V4L2 read and asks the thread to pause before the next round.
bool CammerWidget::GrabPass()
{
    const int W = gImageW;
    const int H = gImageH;
    switch (gCameraID) {
    case CameraFamily::kGx: {
        const GxSdk* gx = Gx();
        gx_frame.image = gx_buffer.data();
        // Waits at most 100 ms. A timeout or a frame with a bad status is skipped, and the thread
        // tries again.
        if (gx->GXGetImage(gx_handle, &gx_frame, 100) != 0 || gx_frame.status != 0)
            return true;
        if (gx_frame.width != W || gx_frame.height != H) {
            DeliverFrame(nullptr, gx_frame.width, gx_frame.height, FrameKind::Grey);
            return true;
        }
        int contrast = 0;
        {
            // The lock covers only the copy of the value, so the contrast pass over the whole
            // frame does not hold up other users of the slot's mutex.
            QMutexLocker lock(pMutex[camera_slot]);
            contrast = gContrast[camera_slot];
        }
        // The camera's frame is W x H bytes, whatever the processing format.
        gx->DxContrast(gx_buffer.data(), sdk_buffer.data(), static_cast<uint32_t>(W * H), contrast);
        DeliverFrame(sdk_buffer.data(), W, H, FrameKind::Grey);
        return true;
    }
    case CameraFamily::kUeye:
        // A new picture is noticed by comparing the live memory with the last copy, so a scene
        // that gives exactly the same bytes twice is delivered once. The copy is what goes on,
        // since the driver keeps writing to the live memory.
        if (ueye_memory && std::memcmp(ueye_memory, ueye_last.data(), ueye_last.size()) != 0) {
            std::memcpy(ueye_last.data(), ueye_memory, ueye_last.size());
            DeliverFrame(ueye_last.data(), W, H, FrameKind::Grey);
        }
        return true;
    case CameraFamily::kV4l2: {
        cv::Mat frame;
        int got = 0;
        {
            QMutexLocker lock(&v4l2_lock);
            got = av_input.ReadFrame(&frame, gisColor, W, H);
        }
        if (got == 1)
            DeliverFrame(frame.data, frame.cols, frame.rows, gisColor ? FrameKind::Rgb24 : FrameKind::Grey);
        // A packet of another stream is followed at once; a failed read waits a pass,
        // so a camera that is gone does not spin the thread.
        return got != 0;
    }
    default:
        return true;
    }
}

// Fetched and callback frames meet here, and only one of exactly the processing size goes on to
// HandOff. It leaves with one byte a pixel when gisColor is off and four when it is on; grey to
// grey needs no conversion, the other cases go through color_buffer or sdk_buffer. Callers pass
// null for a frame they cannot use, so that its size is recorded without a pixel being read.
void CammerWidget::DeliverFrame(const unsigned char* frame, int w, int h, FrameKind kind)
{
    const int W = gImageW;
    const int H = gImageH;
    if (!frame || w != W || h != H) {
        // exchange() returns the old value, so only the first refusal is recorded and a stream of
        // wrong frames does not flood the record. The 24-bit refusal below shares the flag.
        if (!size_refused.exchange(true))
            JudgingSeams::Record(QStringLiteral("Camera %1: frame %2 x %3 refused, the processing size is %4 x %5")
                                     .arg(camera_slot + 1).arg(w).arg(h).arg(W).arg(H));
        return;
    }
    if (kind == FrameKind::Grey) {
        if (!gisColor) {
            HandOff(frame);
            return;
        }
        // Colour processing with an 8-bit camera: the frame is widened, so the hand-off
        // never reads beyond it and the colour templates stay valid.
        const cv::Mat grey(H, W, CV_8UC1, const_cast<unsigned char*>(frame));
        cv::Mat wide(H, W, CV_8UC4, color_buffer.data());
        Gray2RGBA(grey, wide, W, H);
        HandOff(color_buffer.data());
        return;
    }
    const cv::Mat rgb(H, W, CV_8UC3, const_cast<unsigned char*>(frame));
    if (gisColor) {
        cv::Mat wide(H, W, CV_8UC4, color_buffer.data());
        RGB2RGBA(wide, rgb, W, H);
        HandOff(color_buffer.data());
    } else if (sdk_buffer.size() < static_cast<size_t>(W) * H) {
        // The grey result needs W x H bytes in sdk_buffer; with less room the conversion would
        // write past its end.
        if (!size_refused.exchange(true))
            JudgingSeams::Record(QStringLiteral("Camera %1: 24-bit frame refused, the camera was opened for 8-bit")
                                     .arg(camera_slot + 1));
    } else {
        cv::Mat grey(H, W, CV_8UC1, sdk_buffer.data());
        cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
        HandOff(sdk_buffer.data());
    }
}

void CammerWidget::HandOff(const unsigned char* frame)
{
    // The byte count is that of capture_buffer, so the frame must be at least as long. This is why
    // DeliverFrame widens grey to four bytes a pixel for colour processing.
    HandOffFrame(camera_slot, capture_buffer.data(), frame, capture_buffer.size());
}

// Runs with the widget that OpenByFamily registered. The size is tested before CameraImageProcess,
// because that call writes a picture of the size in the head into sdk_buffer, and a larger one
// could run past its end.
void CammerWidget::CameraSnapCallback(int32_t handle, uint8_t* raw, MindFrameHead* head, void* context)
{
    auto* w = static_cast<CammerWidget*>(context);
    if (!w || !head || !raw)
        return;
    if (head->width != gImageW || head->height != gImageH) {
        w->DeliverFrame(nullptr, head->width, head->height, FrameKind::Grey);
        return;
    }
    Mind()->CameraImageProcess(handle, raw, w->sdk_buffer.data(), head);
    w->DeliverFrame(w->sdk_buffer.data(), head->width, head->height,
                    gSensorColor && gisColor ? FrameKind::Rgb24 : FrameKind::Grey);
}

void CammerWidget::ImageCallBack(uint8_t* data, HikFrameInfo* info, void* context)
{
    auto* w = static_cast<CammerWidget*>(context);
    if (!w || !info || !data)
        return;
    // A frame with less than one byte a pixel is refused too, so neither the conversion nor the
    // hand-off reads beyond the data.
    const size_t pixels = static_cast<size_t>(info->width) * info->height;
    if (info->width != gImageW || info->height != gImageH || info->frameLength < pixels) {
        w->DeliverFrame(nullptr, info->width, info->height, FrameKind::Grey);
        return;
    }
    if (gSensorColor && gisColor) {
        // Working on a copy leaves the widget's record as it was set at opening. The destination
        // size is the real length of sdk_buffer, which bounds what the conversion may write.
        HikConvertParam request = w->hik_convert;
        request.srcData = data;
        request.srcDataLength = info->frameLength;
        request.srcPixelType = info->pixelType;
        request.dstPixelType = HikConst::kRgb8Packed;
        request.dstBuffer = w->sdk_buffer.data();
        request.dstBufferSize = static_cast<uint32_t>(w->sdk_buffer.size());
        if (Hik()->MV_CC_ConvertPixelType(w->hik_handle, &request) != 0)
            return;
        w->DeliverFrame(w->sdk_buffer.data(), info->width, info->height, FrameKind::Rgb24);
        return;
    }
    w->DeliverFrame(data, info->width, info->height, FrameKind::Grey);
}

void CammerWidget::FrameCallback(ImvFrame* frame, void* context)
{
    auto* w = static_cast<CammerWidget*>(context);
    if (!w) {
        std::printf("pCammerWidget is NULL!\n");
        return;
    }
    if (!frame || !frame->image)
        return;
    // Multiplied in 64 bits, so width times height cannot wrap. A frame with fewer bytes than
    // pixels goes on as null and is refused.
    const bool whole = frame->size >= static_cast<uint64_t>(frame->width) * frame->height;
    w->DeliverFrame(whole ? frame->image : nullptr, static_cast<int>(frame->width), static_cast<int>(frame->height),
                    FrameKind::Grey);
}

int32_t CammerWidget::dvpStreamCallback(uint32_t, int32_t, void* context, DvpFrame* frame, void* buffer)
{
    auto* w = static_cast<CammerWidget*>(context);
    if (!w || !frame || !buffer)
        return 0;
    // With dvp_skip = N every (N + 1)-th frame is taken.
    const int count = w->dvp_skip_count + 1;
    // With dvp_skip = 2 the count goes 1, 2, 3: two frames are left out, the third is above 2, is
    // taken and resets the count. With 0 no frame is skipped.
    if (count <= w->dvp_skip) {
        w->dvp_skip_count = count;
        return 0;
    }
    w->dvp_skip_count = 0;
    const bool colour = frame->format == DvpConst::kRgb24;
    // RGB takes three bytes a pixel, so 640 x 480 needs 921,600 bytes, or 307,200 in grey. A
    // shorter buffer is passed on as null.
    const uint64_t need = static_cast<uint64_t>(frame->width) * frame->height * (colour ? 3 : 1);
    w->DeliverFrame(frame->bytes >= need ? static_cast<const unsigned char*>(buffer) : nullptr,
                    static_cast<int>(frame->width), static_cast<int>(frame->height),
                    colour ? FrameKind::Rgb24 : FrameKind::Grey);
    return 0;
}
