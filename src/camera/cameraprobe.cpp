/*
 * Runs one probe per camera family in a fixed order and stops at the first that returns true. A
 * probe typically opens the first device, reads a size, releases the device and then publishes the
 * result in shared globals such as gCameraID, gFindCamera, gImageW and gImageH. Address repair
 * comes before the probes, and the IMV probe can assign further addresses, with gDHIPList
 * remembering which ones are taken from call to call. Reported sizes pass SizeUsable before they
 * are stored, because frame buffers are later sized from them.
 */
#include "camera/cameraprobe.h"

#include <algorithm>
#include <cstring>

#include <QDebug>
#include <QFile>
#include <QThread>

#include <glog/logging.h>

#include "camera/cameraglobals.h"
#include "camera/EnsureDeviceReach.h"
#include "camera/cameraip.h"
#include "camera/sdk/dvpsdk.h"
#include "camera/sdk/gxsdk.h"
#include "camera/sdk/hiksdk.h"
#include "camera/sdk/ueyesdk.h"
#include "camera/sdktext.h"
#include "camera/v4l2capture.h"
#include "core/cycleglobals.h"
#include "platform/host.h"
#include "vision/imageglobals.h"
#include "vision/judgingseams.h"

namespace ProbeSeams {
namespace {
// The function-local static is built on first use and shared by SetWaitHook and Wait. It has no
// lock, so a hook belongs in place before a probe starts.
WaitHook& waitHook()
{
    static WaitHook hook;
    return hook;
}
}  // namespace

WaitHook SetWaitHook(WaitHook hook)
{
    // The old hook is copied out before it is overwritten, so a test can pass the returned value
    // back in to restore it.
    WaitHook previous = waitHook();
    waitHook() = std::move(hook);
    return previous;
}

void Wait(int ms)
{
    if (waitHook())
        waitHook()(ms);
    else
        QThread::msleep(static_cast<unsigned long>(ms));
}
}  // namespace ProbeSeams

namespace {

constexpr int kNoCameraW = 1920;
constexpr int kNoCameraH = 1080;

// A size a camera reports is used only when every buffer made from it stays bounded.
bool SizeUsable(int w, int h, const char* family)
{
    // Both limits are inclusive: a side of 8192 passes, while 0 or 8193 is refused.
    if (w >= 1 && h >= 1 && w <= kMaxFrameSide && h <= kMaxFrameSide)
        return true;
    JudgingSeams::Record(QStringLiteral("%1 camera reports %2 x %3: not used").arg(family).arg(w).arg(h));
    return false;
}

// The cut is centred on the sensor; a preset larger than the sensor would need
// negative offsets, so the whole sensor is processed instead.
QSize FitToSensor(QSize size, int ow, int oh, const char* family)
{
    // One side that is too large replaces both: 1600 x 1200 on a 2048 x 1000 sensor becomes 2048 x
    // 1000, not 1600 x 1000.
    if (size.width() <= ow && size.height() <= oh)
        return size;
    JudgingSeams::Record(QStringLiteral("%1 camera: %2 x %3 does not fit the %4 x %5 sensor; the whole sensor is used")
                             .arg(family)
                             .arg(size.width())
                             .arg(size.height())
                             .arg(ow)
                             .arg(oh));
    return QSize(ow, oh);
}

void SetImageSize(QSize size)
{
    gImageW = size.width();
    gImageH = size.height();
}

bool ProbeGx()
{
    const GxSdk* gx = Gx();
    if (!gx)
        return false;
    qDebug() << "GXInitLib" << gx->GXInitLib();
    uint32_t count = 0;
    if (gx->GXUpdateDeviceList(&count, 20) != 0 || count == 0) {
        qDebug() << "find 0 MerCamera ";
        return false;
    }
    void* device = nullptr;
    // GX device indices start at 1, so this is the first camera in the list.
    const int32_t status = gx->GXOpenDeviceByIndex(1, &device);
    if (status != 0) {
        qDebug() << "Open MerCamera Error : " << status;
        return false;
    }
    int64_t width = 0;
    int64_t height = 0;
    // Read errors are noted here instead of returned at once, so the device is closed on the
    // failing paths too.
    bool ok = true;
    if (gx->GXGetInt(device, GxFeature::kWidth, &width) != 0) {
        qDebug() << "Get MerCamera width Error : ";
        ok = false;
    } else if (gx->GXGetInt(device, GxFeature::kHeight, &height) != 0) {
        qDebug() << "Get MerCamera height Error : ";
        ok = false;
    }
    gx->GXCloseDevice(device);
    // The 64-bit values are capped before narrowing to int. Without the cap a huge width could
    // wrap round to a small, plausible one; capped at 1 << 30 it still exceeds the limit and is
    // refused.
    if (!ok || !SizeUsable(static_cast<int>(std::min<int64_t>(width, 1 << 30)),
                           static_cast<int>(std::min<int64_t>(height, 1 << 30)), "GX"))
        return false;
    gOW = static_cast<int>(width);
    gOH = static_cast<int>(height);
    const QSize size = ProcessingSize(CameraFamily::kGx, gOW, gOH, gisCut);
    // A 2592-wide sensor is read out at half size, so its processing size always fits.
    SetImageSize(size.width() * 2 == gOW ? size : FitToSensor(size, gOW, gOH, "GX"));
    gCameraID = CameraFamily::kGx;
    gFindCamera = static_cast<int>(count);
    qDebug() << "find MerCamera count : " << count;
    return true;
}

bool ProbeUeye()
{
    if (const MindSdk* mind = Mind())
        mind->CameraUSBDeviceInit();
    const UeyeSdk* ueye = Ueye();
    if (!ueye)
        return false;
    int32_t count = 0;
    if (ueye->is_GetNumberOfCameras(&count) != 0 || count <= 0)
        return false;
    uint32_t handle = UeyeConst::kFirstHandle;
    if (ueye->is_InitCamera(&handle, nullptr) != 0)
        return false;
    // The sensor info serves only as proof that the camera answers. The frame size is fixed below,
    // and gOW and gOH are not written for this family.
    UeyeSensorInfo info{};
    if (ueye->is_GetSensorInfo(handle, &info) != 0) {
        ueye->is_ExitCamera(handle);
        return false;
    }
    gImageW = 1280;
    gImageH = 1024;
    gCameraID = CameraFamily::kUeye;
    // The cameras are counted again after three seconds with this one still open, and the second
    // count is the one gFindCamera keeps.
    ProbeSeams::Wait(3000);
    count = 0;
    ueye->is_GetNumberOfCameras(&count);
    gFindCamera = std::max(count, 0);
    ueye->is_ExitCamera(handle);
    return true;
}

int EnumerateMind(const MindSdk* mind)
{
    // The count goes in as the capacity of gCList and comes back as the number found. A failed
    // call counts as an empty list, and the clamp keeps gCListCount within the array.
    int32_t count = MindConst::kMaxDevices;
    if (mind->CameraEnumerateDevice(gCList, &count) != 0)
        count = 0;
    gCListCount = std::clamp<int32_t>(count, 0, MindConst::kMaxDevices);
    return gCListCount;
}

bool ProbeMind()
{
    const MindSdk* mind = Mind();
    if (!mind)
        return false;
    mind->CameraSdkInit(0);
    const int count = EnumerateMind(mind);
    if (count < 1)
        return false;
    int32_t handle = 0;
    if (mind->CameraInit(&gCList[0], -1, -1, &handle) != 0)
        return false;
    // Zeroed first, so if the call fills in nothing the size stays 0 x 0 and SizeUsable refuses
    // it.
    MindCapability capability{};
    mind->CameraGetCapability(handle, &capability);
    // Released before the checks, so the returns below need no clean-up.
    mind->CameraUnInit(handle);
    if (!SizeUsable(capability.maxWidth, capability.maxHeight, "MindVision"))
        return false;
    gOW = capability.maxWidth;
    gOH = capability.maxHeight;
    gSensorColor = capability.monoSensor ? 0 : 1;
    QSize size = ProcessingSize(CameraFamily::kMind, gOW, gOH, gisCut, capability.firstPreset);
    // Only in this case does the size come from the camera's own preset, so it is checked like a
    // reported size. An unusable preset falls back to the whole sensor and leaves gImageResolution
    // as it was.
    if (gOW == 2592 && gisCut) {
        if (!SizeUsable(size.width(), size.height(), "MindVision"))
            size = QSize(gOW, gOH);
        else
            gImageResolution = capability.firstPreset;
    }
    SetImageSize(FitToSensor(size, gOW, gOH, "MindVision"));
    gCameraID = CameraFamily::kMind;
    gFindCamera = count;
    // Refreshes gCList and gCListCount now that the camera is released; gFindCamera keeps the
    // first count.
    EnumerateMind(mind);
    return true;
}

bool ProbeDvp()
{
    const DvpSdk* dvp = Dvp();
    if (!dvp)
        return false;
    uint32_t count = 0;
    if (dvp->dvpRefresh(&count) != DvpConst::kOk) {
        qDebug() << "find camera fail";
        return false;
    }
    if (count == 0) {
        qDebug() << "find camera count: 0";
        return false;
    }
    count = std::min(count, DvpConst::kMaxCameras);
    DvpCameraInfo info{};
    dvp->dvpEnum(0, &info);
    uint32_t handle = 0;
    const std::string name = SdkText(info.friendlyName);
    if (dvp->dvpOpenByName(name.c_str(), DvpConst::kOpenMode, &handle) != DvpConst::kOk)
        return false;
    DvpSensorInfo sensor{};
    // Starts from the current value, so a failed sensor query leaves the colour flag unchanged.
    int colour = gSensorColor;
    if (dvp->dvpGetSensorInfo(handle, &sensor) == DvpConst::kOk)
        colour = sensor.isColour ? 1 : 0;
    // The processed size is the region of interest set in the camera, not the sensor size. Zeroed
    // first, so a region left unfilled is refused.
    DvpRegion region{};
    dvp->dvpGetRoi(handle, &region);
    dvp->dvpClose(handle);
    if (!SizeUsable(region.w, region.h, "dvp"))
        return false;
    gSensorColor = colour;
    SetImageSize(QSize(region.w, region.h));
    gCameraID = CameraFamily::kDvp;
    gFindCamera = static_cast<int>(count);
    return true;
}

bool ProbeUsb()
{
    // Written even when this probe then fails; a later successful probe or the no-camera fallback
    // in CheckCameraID overwrites it.
    gFindCamera = CheckUSBCameraNum();
    if (gFindCamera <= 0 || !V4l2HasVideoStream(QStringLiteral("/dev/video0")))
        return false;
    gCameraID = CameraFamily::kV4l2;
    gImageW = 960;
    gImageH = 540;
    return true;
}

bool ProbeImv()
{
    const ImvSdk* imv = Imv();
    if (!imv)
        return false;
    const int count = Dahua_EnumDevices();
    if (count == 0)
        return false;
    bool readdressed = false;
    // The loop runs over a copy, so it does not depend on the global list staying unchanged during
    // the address calls.
    const std::vector<ImvDeviceInfo> devices = gDeviceInfoList;
    // The call must stay on the left of the ||. With the operands swapped, the first camera given
    // a new address would stop the remaining ones from being checked.
    for (const ImvDeviceInfo& device : devices)
        readdressed = autoSetCameraIP(device) == 1 || readdressed;
    // One wait covers all the cameras that were given new addresses.
    if (readdressed)
        ProbeSeams::Wait(6000);
    void* handle = nullptr;
    // The camera is selected by key, not by address, so the entry listed before an address change
    // still identifies it.
    if (imv->IMV_CreateHandle(&handle, ImvConst::kByCameraKey, gDeviceInfoList[0].cameraKey) != 0)
        return false;
    int64_t width = 0;
    int64_t height = 0;
    // Stays -1 when the open fails, which the check below treats as a failed read. A failed width
    // read is caught by its 0 instead.
    int32_t heightRead = -1;
    if (imv->IMV_Open(handle) == 0) {
        imv->IMV_GetIntFeatureValue(handle, "Width", &width);
        heightRead = imv->IMV_GetIntFeatureValue(handle, "Height", &height);
        imv->IMV_Close(handle);
    }
    imv->IMV_DestroyHandle(handle);
    if (heightRead != 0 || !SizeUsable(static_cast<int>(std::clamp<int64_t>(width, -1, 1 << 30)),
                                       static_cast<int>(std::clamp<int64_t>(height, -1, 1 << 30)), "IMV"))
        return false;
    gImageW = static_cast<int>(width);
    gImageH = static_cast<int>(height);
    gCameraID = CameraFamily::kImv;
    gFindCamera = count;
    return true;
}

bool ProbeHik()
{
    EnsureDeviceReach();
    const HikSdk* hik = Hik();
    if (!hik)
        return false;
    gDevList = HikDeviceList{};
    if (hik->MV_CC_EnumDevices(HikConst::kGigEAndUsb, &gDevList) != 0 || gDevList.count == 0 || !gDevList.devices[0])
        return false;
    const int count = static_cast<int>(std::min<uint32_t>(gDevList.count, 256));
    void* handle = nullptr;
    if (hik->MV_CC_CreateHandle(&handle, gDevList.devices[0]) != 0)
        return false;
    if (hik->MV_CC_OpenDevice(handle, HikConst::kExclusive, 0) != 0) {
        hik->MV_CC_DestroyHandle(handle);
        return false;
    }
    HikStringValue model{};
    hik->MV_CC_GetStringValue(handle, "DeviceModelName", &model);
    const std::string modelName = SdkText(model.value);
    HikIntValue value{};
    auto read = [&](const char* key) {
        // Reset before each read, so a key that cannot be read yields 0 and not the previous key's
        // number.
        value = HikIntValue{};
        hik->MV_CC_GetIntValue(handle, key, &value);
        return static_cast<int>(std::clamp<int64_t>(value.current, -1, 1 << 30));
    };
    const int ow = read("WidthMax");
    const int oh = read("HeightMax");
    QSize size(read("Width"), read("Height"));
    hik->MV_CC_CloseDevice(handle);
    hik->MV_CC_DestroyHandle(handle);
    // Tall sensors get a fixed size in place of the one read: a height of 4096 gives 2304 x 1296,
    // while 4095 keeps the camera's Width and Height.
    if (oh > 4095)
        size = QSize(2304, 1296);
    if (!SizeUsable(size.width(), size.height(), "Hikvision"))
        return false;
    // A model name ending in M marks a mono sensor; an empty name counts as colour.
    gSensorColor = (!modelName.empty() && modelName.back() == 'M') ? 0 : 1;
    gOW = ow;
    gOH = oh;
    SetImageSize(size);
    gCameraID = CameraFamily::kHik;
    gFindCamera = count;
    return true;
}

}  // namespace

// Chooses by sensor width alone, so a cut may be taller than the sensor: a width of 1280 gives 840
// rows even if oh is 720. Callers therefore pass the result through FitToSensor. Widths not
// listed, and other families, keep the full size.
QSize ProcessingSize(int family, int ow, int oh, bool cut, const MindResolution& preset)
{
    if (family == CameraFamily::kGx) {
        switch (ow) {
        case 1280: return cut ? QSize(1120, 840) : QSize(1280, oh);
        case 2048: return cut ? QSize(1600, 1200) : QSize(2048, oh);
        // Halved whether the cut is on or off: 2592 x 1944 becomes 1296 x 972.
        case 2592: return QSize(1296, oh / 2);
        default: return QSize(ow, oh);
        }
    }
    if (family == CameraFamily::kMind) {
        switch (ow) {
        case 1280: return cut ? QSize(1120, 840) : QSize(1280, oh);
        case 1600: return cut ? QSize(1300, 1000) : QSize(1600, oh);
        case 2048: return cut ? QSize(1600, 1200) : QSize(2048, oh);
        case 2592: return cut ? QSize(preset.width, preset.height) : QSize(2592, oh);
        case 3088: return cut ? QSize(2592, 1944) : QSize(3088, oh);
        default: return QSize(ow, oh);
        }
    }
    return QSize(ow, oh);
}

void CheckCameraID()
{
    // Cleared first because the GX and uEye probes do not set it.
    gSensorColor = 0;
    if (RepairAllCameraIP() > 0)
        ProbeSeams::Wait(6000);
    // The || chain stops at the first success, so the order decides which family wins when several
    // are attached.
    if (!(ProbeGx() || ProbeUeye() || ProbeMind() || ProbeDvp() || ProbeUsb() || ProbeImv() || ProbeHik())) {
        gCameraID = CameraFamily::kNone;
        gFindCamera = 4;
        gImageW = kNoCameraW;
        gImageH = kNoCameraH;
    }
    // Without a camera the log shows 0 found, although gFindCamera holds 4.
    LOG(INFO) << "camera probe: family " << gCameraID << ", " << (gCameraID ? gFindCamera : 0) << " camera(s) found, "
              << gImageW << "x" << gImageH << (gSensorColor ? " colour sensor" : "");
}

std::string MindSdkVersion()
{
    const MindSdk* mind = Mind();
    // The version entry is tested separately because it can be null while the library itself is
    // present.
    if (!mind || !mind->CameraSdkGetVersionString)
        return {};
    char version[MindConst::kVersionBytes] = {};
    if (mind->CameraSdkGetVersionString(version) != 0)
        return {};
    return SdkText(version);
}

int CheckUSBCameraNum()
{
    // Read in place: the kernel's table is never copied into the working directory.
    QFile file(Host::systemPath(QStringLiteral("/proc/bus/input/devices")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    int count = 0;
    constexpr qint64 kMaxLine = 4096;
    constexpr int kMaxLines = 100000;
    for (int i = 0; i < kMaxLines && !file.atEnd(); ++i) {
        const QByteArray line = file.readLine(kMaxLine);
        // Lines are counted, not devices: two matching lines add two, in upper or lower case.
        if (line.toLower().contains("camera"))
            ++count;
    }
    return count;
}

int Dahua_EnumDevices()
{
    // Cleared before the library is looked up, so a failure leaves an empty list and not an old
    // one.
    gDeviceInfoList.clear();
    const ImvSdk* imv = Imv();
    if (!imv)
        return 0;
    ImvDeviceList list{};
    if (imv->IMV_EnumDevices(&list, ImvConst::kAllInterfaces) != 0 || !list.devices)
        return 0;
    for (uint32_t i = 0; i < list.count && i < 256; ++i) {
        if (SdkText(list.devices[i].manufacturer) == "Machine Vision")
            gDeviceInfoList.push_back(list.devices[i]);
    }
    return static_cast<int>(gDeviceInfoList.size());
}

namespace {

// Releases an IMV handle on every way out of the address change.
struct ImvHandle {
    const ImvSdk* imv;
    void* handle = nullptr;
    bool open = false;
    // Closing comes before destroying, since IMV_Close still needs the handle. open is set only
    // once IMV_Open has succeeded.
    ~ImvHandle()
    {
        if (open)
            imv->IMV_Close(handle);
        if (handle)
            imv->IMV_DestroyHandle(handle);
    }
};

// The message is a printf format with one %d for the code, which is handed back so that callers
// can log and return in one statement.
int Failed(const char* message, int32_t code)
{
    qDebug().noquote() << QString::asprintf(message, code);
    return code;
}

}  // namespace

int autoSetCameraIP(ImvDeviceInfo device)
{
    const ImvSdk* imv = Imv();
    if (!imv)
        return -1;
    const QString cardIp = QString::fromStdString(SdkText(device.cardIp));
    const QString deviceIp = QString::fromStdString(SdkText(device.ipAddress));
    // The whole text must read "Valid": an empty validity text is no sign of a good address.
    if (SdkText(device.validity) == "Valid") {
        if (!gDHIPList.contains(cardIp))
            gDHIPList << cardIp;
        // The first camera seen at an address keeps it. A second one, or a second call for the
        // same camera, finds it listed and goes on to receive a new address.
        if (!gDHIPList.contains(deviceIp)) {
            gDHIPList << deviceIp;
            return 0;
        }
        qDebug() << "have same IP";
    }

    ProbeSeams::Wait(100);
    const QStringList parts = cardIp.split('.');
    // An empty or malformed card address fails here, before the camera is touched. After the loop
    // own holds the card's last number.
    bool numeric = parts.size() == 4;
    int own = 0;
    for (int i = 0; numeric && i < 4; ++i) {
        const int v = parts[i].toInt(&numeric);
        numeric = numeric && v >= 0 && v <= 255;
        own = v;
    }
    if (!numeric)
        return Failed("Set device ip failed! ErrorCode[%d]\n", -1);
    // The free host number is searched on the card's own subnet, where the camera gets it.
    const QString subnet = parts.mid(0, 3).join('.');
    int host = 0;
    // Searches downwards from 253: with the card at 253 and 252 already listed, the camera gets
    // 251. The test against own is needed because the card's address is listed only for cameras
    // marked Valid. A host of 0 means nothing was free.
    for (int k = 253; k >= 1 && host == 0; --k) {
        if (k != own && !gDHIPList.contains(QStringLiteral("%1.%2").arg(subnet).arg(k)))
            host = k;
    }
    if (host == 0)
        return Failed("Set device ip failed! ErrorCode[%d]\n", -1);
    const QString newIp = QStringLiteral("%1.%2").arg(subnet).arg(host);
    // Reserved before the library calls, so the number stays taken even if one of them fails.
    gDHIPList << newIp;
    qDebug().noquote() << QStringLiteral("New device ip address:[%1]").arg(newIp);

    ImvHandle h{imv};
    int32_t code = imv->IMV_CreateHandle(&h.handle, ImvConst::kByCameraKey, device.cameraKey);
    if (code != 0) {
        // Cleared so that the destructor does not destroy a handle that was not created.
        h.handle = nullptr;
        return Failed("Set device ip failed! ErrorCode[%d]\n", code);
    }
    const std::string mask = SdkText(device.cardMask);
    const std::string gateway = SdkText(device.cardGateway);
    // A forced address is temporary, so the steps below also store it in the camera as its
    // persistent one.
    code = imv->IMV_GIGE_ForceIpAddress(h.handle, newIp.toLatin1().constData(), mask.c_str(), gateway.c_str());
    if (code != 0)
        return Failed("Set device ip failed! ErrorCode[%d]\n", code);
    ImvDeviceInfo after{};
    // The persistent values are taken from what the camera now reports, not from newIp.
    code = imv->IMV_GetDeviceInfo(h.handle, &after);
    if (code != 0)
        return Failed("Get device info failed! ErrorCode[%d]\n", code);
    qDebug().noquote() << QStringLiteral("Device ip address (after):[%1]").arg(QString::fromStdString(SdkText(after.ipAddress)));
    code = imv->IMV_Open(h.handle);
    if (code != 0)
        return Failed("Open camera failed! ErrorCode[%d]\n", code);
    h.open = true;
    // The four settings are written one by one; if one fails, those before it remain in the
    // camera.
    code = imv->IMV_SetBoolFeatureValue(h.handle, "GevCurrentIPConfigurationPersistentIP", true);
    if (code != 0)
        return Failed("Set GevCurrentIPConfigurationPersistentIP failed! ErrorCode[%d]\n", code);
    code = imv->IMV_SetStringFeatureValue(h.handle, "GevPersistentIPAddress", SdkText(after.ipAddress).c_str());
    if (code != 0)
        return Failed("Set GevPersistentIPAddress failed! ErrorCode[%d]\n", code);
    code = imv->IMV_SetStringFeatureValue(h.handle, "GevPersistentSubnetMask", SdkText(after.subnetMask).c_str());
    if (code != 0)
        return Failed("Set GevPersistentSubnetMask failed! ErrorCode[%d]\n", code);
    code = imv->IMV_SetStringFeatureValue(h.handle, "GevPersistentDefaultGateway",
                                          SdkText(after.defaultGateway).c_str());
    if (code != 0)
        return Failed("Set GevPersistentDefaultGateway failed! ErrorCode[%d]\n", code);
    qDebug() << gDHIPList;
    return 1;
}
