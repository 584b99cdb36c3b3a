/*
 * Checks how the camera probe chooses a camera family, counts its cameras and settles the
 * processing size, with stub tables standing in for the vendor libraries. A case first builds a
 * ProbeRig, which resets the shared `fake` record, then fills that record and installs the tables
 * through the Override functions. The stubs read the record only when they are called, so it may
 * be filled before or after a table is built. The probe leaves its answers in globals such as
 * gCameraID and gImageW, which the cases compare and the rig restores. The last case installs no
 * table and uses simulated cameras instead.
 */
#include <QtTest>

#include <cstring>

#include "camera/cameraglobals.h"
#include "camera/cameraprobe.h"
#include "camera/sdk/dvpsdk.h"
#include "camera/sdk/gxsdk.h"
#include "camera/sdk/hiksdk.h"
#include "camera/sdk/imvsdk.h"
#include "camera/sdk/mindsdk.h"
#include "camera/sdk/ueyesdk.h"
#include "core/cycleglobals.h"
#include "support/simcameras.h"
#include "support/workdir.h"
#include "vision/imageglobals.h"
#include "vision/judgingseams.h"

namespace {

// What the fake vendor libraries report; their calls are captureless lambdas reading it.
struct Fake {
    // Counts start at zero, so an installed table reports no camera until its case sets one.
    uint32_t gxCount = 0;
    int64_t gxW = 0, gxH = 0;
    int32_t mindCount = 0;
    int32_t mindW = 0, mindH = 0, mindMono = 0;
    uint32_t dvpCount = 0;
    DvpRegion dvpRoi{};
    uint32_t hikCount = 0;
    int64_t hikW = 0, hikH = 0, hikMaxW = 0, hikMaxH = 0;
    const char* hikModel = "";
    // The enumeration stub hands out a pointer into this vector, so a list obtained from it goes
    // stale once the vector is reassigned.
    std::vector<ImvDeviceInfo> imvDevices;
    QStringList forced;  // addresses given by IMV_GIGE_ForceIpAddress
    // IMV_GetDeviceInfo reports this address back, so code that re-reads a camera after forcing an
    // address sees the new one.
    std::string lastForced;
} fake;

GxSdk FakeGx()
{
    // Entries not assigned below stay empty. When the probe starts calling another library
    // function, a stub for it has to be added here; the same holds for the other tables.
    GxSdk t{};
    t.GXInitLib = [] { return 0; };
    t.GXUpdateDeviceList = [](uint32_t* n, uint32_t) { *n = fake.gxCount; return 0; };
    // The handle only has to be non-null, because the stubs taking it ignore it.
    t.GXOpenDeviceByIndex = [](uint32_t, void** h) { *h = &fake; return 0; };
    t.GXCloseDevice = [](void*) { return 0; };
    // Every feature other than the width answers with the height, so a query for a third feature
    // would need its own branch.
    t.GXGetInt = [](void*, int32_t f, int64_t* v) {
        *v = f == GxFeature::kWidth ? fake.gxW : fake.gxH;
        return 0;
    };
    return t;
}

MindSdk FakeMind()
{
    MindSdk t{};
    t.CameraUSBDeviceInit = [] { return 0; };
    t.CameraSdkInit = [](int32_t) { return 0; };
    // Only the count is written. The device records stay as the caller prepared them, and the
    // value passed in through n is not looked at.
    t.CameraEnumerateDevice = [](MindDeviceInfo*, int32_t* n) { *n = fake.mindCount; return 0; };
    t.CameraInit = [](MindDeviceInfo*, int32_t, int32_t, int32_t* h) { *h = 1; return 0; };
    t.CameraUnInit = [](int32_t) { return 0; };
    t.CameraGetCapability = [](int32_t, MindCapability* c) {
        *c = MindCapability{};
        c->maxWidth = fake.mindW;
        c->maxHeight = fake.mindH;
        c->monoSensor = fake.mindMono;
        // The same preset that processingSize() passes in by hand, so both routes to a 2592 cut
        // would give 2048 x 1536.
        c->firstPreset.width = 2048;
        c->firstPreset.height = 1536;
        return 0;
    };
    return t;
}

DvpSdk FakeDvp()
{
    DvpSdk t{};
    // The dvp stubs answer 1 for success where the other tables answer 0, so copying a stub
    // between tables needs its return value changed.
    t.dvpRefresh = [](uint32_t* n) { *n = fake.dvpCount; return 1; };
    t.dvpEnum = [](uint32_t, DvpCameraInfo* i) { *i = DvpCameraInfo{}; return 1; };
    t.dvpOpenByName = [](const char*, int32_t, uint32_t* h) { *h = 7; return 1; };
    t.dvpGetSensorInfo = [](uint32_t, DvpSensorInfo* s) { *s = DvpSensorInfo{}; s->isColour = 1; return 1; };
    t.dvpGetRoi = [](uint32_t, DvpRegion* r) { *r = fake.dvpRoi; return 1; };
    t.dvpClose = [](uint32_t) { return 1; };
    return t;
}

// One record serves every listed Hikvision device. It lives at namespace scope because the list
// holds pointers that are still followed after the enumeration stub has returned.
HikDeviceInfo hikRecord;

HikSdk FakeHik()
{
    HikSdk t{};
    t.MV_CC_EnumDevices = [](uint32_t, HikDeviceList* l) {
        *l = HikDeviceList{};
        l->count = fake.hikCount;
        // hikCount must stay within the capacity of the devices array.
        for (uint32_t i = 0; i < fake.hikCount; ++i)
            l->devices[i] = &hikRecord;
        return 0;
    };
    t.MV_CC_CreateHandle = [](void** h, const HikDeviceInfo*) { *h = &fake; return 0; };
    t.MV_CC_OpenDevice = [](void*, uint32_t, uint16_t) { return 0; };
    t.MV_CC_CloseDevice = [](void*) { return 0; };
    t.MV_CC_DestroyHandle = [](void*) { return 0; };
    t.MV_CC_GetStringValue = [](void*, const char*, HikStringValue* v) {
        *v = HikStringValue{};
        // Copying one byte less than the buffer, after the zeroing above, guarantees a terminator
        // even for a name that is too long.
        std::strncpy(v->value, fake.hikModel, sizeof(v->value) - 1);
        return 0;
    };
    t.MV_CC_GetIntValue = [](void*, const char* key, HikIntValue* v) {
        *v = HikIntValue{};
        const std::string k = key;
        // The largest and the current size are separate keys, so a case has to set both pairs. Any
        // key not named here answers with hikH.
        v->current = k == "WidthMax" ? fake.hikMaxW : k == "HeightMax" ? fake.hikMaxH : k == "Width" ? fake.hikW : fake.hikH;
        return 0;
    };
    return t;
}

ImvSdk FakeImv()
{
    ImvSdk t{};
    t.IMV_EnumDevices = [](ImvDeviceList* l, uint32_t) {
        l->count = static_cast<uint32_t>(fake.imvDevices.size());
        l->devices = fake.imvDevices.data();
        return 0;
    };
    t.IMV_CreateHandle = [](void** h, int32_t, void*) { *h = &fake; return 0; };
    t.IMV_DestroyHandle = [](void*) { return 0; };
    t.IMV_Open = [](void*) { return 0; };
    t.IMV_Close = [](void*) { return 0; };
    // The list keeps the whole sequence, so a case can check both which addresses were forced and
    // how many times.
    t.IMV_GIGE_ForceIpAddress = [](void*, const char* ip, const char*, const char*) {
        fake.forced << ip;
        fake.lastForced = ip;
        return 0;
    };
    t.IMV_GetDeviceInfo = [](void*, ImvDeviceInfo* i) {
        *i = ImvDeviceInfo{};
        std::strncpy(i->ipAddress, fake.lastForced.c_str(), sizeof(i->ipAddress) - 1);
        return 0;
    };
    t.IMV_SetBoolFeatureValue = [](void*, const char*, bool) { return 0; };
    t.IMV_SetStringFeatureValue = [](void*, const char*, const char*) { return 0; };
    // A fixed sensor size, which the IMV row of probe_data() expects unchanged as 1440 x 1080.
    t.IMV_GetIntFeatureValue = [](void*, const char* name, int64_t* v) {
        *v = std::string(name) == "Width" ? 1440 : 1080;
        return 0;
    };
    return t;
}

ImvDeviceInfo ImvDevice(const char* ip, const char* cardIp, const char* validity = "Valid",
                        const char* maker = "Machine Vision")
{
    ImvDeviceInfo d{};
    std::strncpy(d.ipAddress, ip, sizeof(d.ipAddress) - 1);
    std::strncpy(d.cardIp, cardIp, sizeof(d.cardIp) - 1);
    std::strncpy(d.cardMask, "255.255.255.0", sizeof(d.cardMask) - 1);
    std::strncpy(d.validity, validity, sizeof(d.validity) - 1);
    std::strncpy(d.manufacturer, maker, sizeof(d.manufacturer) - 1);
    return d;
}

// The probe's globals and seams for one case, put back afterwards; no vendor library
// is found unless a case puts a fake table in its place.
class ProbeRig {
public:
    // The globals are saved in the initialiser list, before the body or the case can change them.
    // Cases therefore set gisCut and fill `fake` only after the rig exists; anything put into
    // `fake` earlier is wiped here.
    ProbeRig()
        : saved{gImageW, gImageH, gCameraID, gFindCamera, gOW, gOH, gSensorColor, gisCut}
    {
        fake = Fake{};
        gDHIPList.clear();
        ResetCameraSdks();
        // Both hooks capture this rig, so the destructor has to put the previous ones back before
        // the lists they write to are destroyed.
        previousWait = ProbeSeams::SetWaitHook([this](int ms) { waits << ms; });
        previousRecord = JudgingSeams::SetRecordHook([this](const QString& t) { records << t; });
    }
    ~ProbeRig()
    {
        // The cases pass addresses of local tables, which end with the case, so the overrides are
        // cleared before anything else can call a library.
        OverrideGx(nullptr);
        OverrideUeye(nullptr);
        OverrideMind(nullptr);
        OverrideDvp(nullptr);
        OverrideHik(nullptr);
        OverrideImv(nullptr);
        ResetCameraSdks();
        ProbeSeams::SetWaitHook(previousWait);
        JudgingSeams::SetRecordHook(previousRecord);
        // The indices follow the order of the initialiser list in the constructor. Another global
        // needs an entry in both places and a larger array.
        gImageW = saved[0];
        gImageH = saved[1];
        gCameraID = saved[2];
        gFindCamera = saved[3];
        gOW = saved[4];
        gOH = saved[5];
        gSensorColor = saved[6];
        gisCut = saved[7];
        gDHIPList.clear();
    }

    WorkDir dir{false};
    QList<int> waits;
    QStringList records;

private:
    int saved[8];
    ProbeSeams::WaitHook previousWait;
    JudgingSeams::RecordHook previousRecord;
};

}  // namespace

// QtTest runs a slot once for each row that the slot of the same name ending in _data adds.
class TestCameraProbe : public QObject {
    Q_OBJECT
private slots:
    void processingSize_data();
    void processingSize();
    void probe_data();
    void probe();
    void oversizedReportsAreRefused();
    void usbCameraCount();
    void imvAddresses_data();
    void imvAddresses();
    void onlyMachineVisionDevicesAreListed();
    void simulatedCamerasAreFound();
};

void TestCameraProbe::processingSize_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("ow");
    QTest::addColumn<int>("oh");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QSize>("expected");
    // 2592 / 2 = 1296 and 1944 / 2 = 972; the next row shows that the cut flag makes no difference
    // at this size.
    QTest::newRow("GX 2592 cut: half read-out") << 4 << 2592 << 1944 << true << QSize(1296, 972);
    QTest::newRow("GX 2592 uncut: half read-out too") << 4 << 2592 << 1944 << false << QSize(1296, 972);
    QTest::newRow("GX 1280 cut") << 4 << 1280 << 1024 << true << QSize(1120, 840);
    QTest::newRow("GX 2048 uncut") << 4 << 2048 << 1536 << false << QSize(2048, 1536);
    // A size without a rule of its own is kept whole, even with the cut on.
    QTest::newRow("GX other") << 4 << 1440 << 1080 << true << QSize(1440, 1080);
    QTest::newRow("MindVision 3088 cut") << 6 << 3088 << 2064 << true << QSize(2592, 1944);
    QTest::newRow("MindVision 3088 uncut") << 6 << 3088 << 2064 << false << QSize(3088, 2064);
    QTest::newRow("MindVision 1600 cut") << 6 << 1600 << 1200 << true << QSize(1300, 1000);
    // The one row whose result comes from the preset argument; 2048 x 1536 has to match what
    // processingSize() fills in.
    QTest::newRow("MindVision 2592 cut: preset") << 6 << 2592 << 1944 << true << QSize(2048, 1536);
    QTest::newRow("MindVision 2592 uncut") << 6 << 2592 << 1944 << false << QSize(2592, 1944);
}

void TestCameraProbe::processingSize()
{
    QFETCH(int, family);
    QFETCH(int, ow);
    QFETCH(int, oh);
    QFETCH(bool, cut);
    QFETCH(QSize, expected);
    MindResolution preset{};
    preset.width = 2048;
    preset.height = 1536;
    QCOMPARE(ProcessingSize(family, ow, oh, cut, preset), expected);
}

void TestCameraProbe::probe_data()
{
    QTest::addColumn<QString>("attached");
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("found");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("colour");
    // With no camera, the family is 0, yet four cameras are counted and the size falls back to
    // 1920 x 1080.
    QTest::newRow("nothing") << "" << 0 << 4 << QSize(1920, 1080) << 0;
    QTest::newRow("GX beats MindVision") << "gx mind" << 4 << 2 << QSize(1296, 972) << 0;
    QTest::newRow("MindVision 3088 colour") << "mind" << 6 << 3 << QSize(2592, 1944) << 1;
    // The stub reports 20 devices and the count is capped at 16; the size is the region the stub
    // returns.
    QTest::newRow("dvp 20 counted as 16") << "dvp" << 12 << 16 << QSize(1280, 960) << 1;
    // The sensor reports 4096 x 4096, both current and largest, and is processed at 2304 x 1296.
    QTest::newRow("Hikvision 4096 high, mono") << "hik" << 7 << 2 << QSize(2304, 1296) << 0;
    QTest::newRow("IMV") << "imv" << 8 << 1 << QSize(1440, 1080) << 0;
    QTest::newRow("USB counted, device not there: on to Hikvision") << "usb hik" << 7 << 2 << QSize(2304, 1296) << 0;
    QTest::newRow("USB counted, device not there, nothing else") << "usb" << 0 << 4 << QSize(1920, 1080) << 0;
}

void TestCameraProbe::probe()
{
    QFETCH(QString, attached);
    QFETCH(int, family);
    QFETCH(int, found);
    QFETCH(QSize, size);
    QFETCH(int, colour);
    ProbeRig rig;
    // All rows run with the cut on, which is why the 3088 x 2064 MindVision sensor is expected as
    // 2592 x 1944.
    gisCut = 1;
    const GxSdk gx = FakeGx();
    const MindSdk mind = FakeMind();
    const DvpSdk dvp = FakeDvp();
    const HikSdk hik = FakeHik();
    const ImvSdk imv = FakeImv();
    const QStringList parts = attached.split(' ', Qt::SkipEmptyParts);
    if (parts.contains("gx")) {
        fake.gxCount = 2;
        fake.gxW = 2592;
        fake.gxH = 1944;
        OverrideGx(&gx);
    }
    if (parts.contains("mind")) {
        fake.mindCount = 3;
        fake.mindW = 3088;
        fake.mindH = 2064;
        OverrideMind(&mind);
    }
    if (parts.contains("dvp")) {
        fake.dvpCount = 20;
        fake.dvpRoi = DvpRegion{0, 0, 1280, 960};
        OverrideDvp(&dvp);
    }
    if (parts.contains("hik")) {
        fake.hikCount = 2;
        fake.hikMaxW = fake.hikW = 4096;
        fake.hikMaxH = fake.hikH = 4096;
        fake.hikModel = "MV-CH160-10GM";
        OverrideHik(&hik);
    }
    if (parts.contains("imv")) {
        fake.imvDevices = {ImvDevice("192.168.3.10", "192.168.3.1")};
        OverrideImv(&imv);
    }
    // One of the two names mentions a camera, so the USB count is 1 although no such device can be
    // opened; the probe has to go on to the next family.
    if (parts.contains("usb"))
        rig.dir.writeText("sandbox/proc/bus/input/devices", "N: Name=\"USB Camera\"\nN: Name=\"keyboard\"\n");

    CheckCameraID();
    QCOMPARE(gCameraID, family);
    QCOMPARE(gFindCamera, found);
    QCOMPARE(QSize(gImageW, gImageH), size);
    QCOMPARE(gSensorColor, colour);
    QVERIFY(rig.waits.isEmpty());  // nobody was re-addressed
}

void TestCameraProbe::oversizedReportsAreRefused()
{
    // A GX camera reporting an absurd size is not taken; a MindVision camera whose cut
    // would not fit its sensor processes the whole sensor instead of a negative offset.
    ProbeRig rig;
    gisCut = 1;
    const GxSdk gx = FakeGx();
    const MindSdk mind = FakeMind();
    fake.gxCount = 1;
    fake.gxW = 100000;
    fake.gxH = 1000;
    fake.mindCount = 1;
    // The cut would be 840 high on a sensor of 720, 120 rows too many, so the full 1280 x 720 is
    // expected.
    fake.mindW = 1280;
    fake.mindH = 720;  // the 1280 cut is 1120 x 840
    OverrideGx(&gx);
    OverrideMind(&mind);
    CheckCameraID();
    QCOMPARE(gCameraID, 6);
    QCOMPARE(QSize(gImageW, gImageH), QSize(1280, 720));
    QCOMPARE(rig.records.size(), 2);
}

void TestCameraProbe::usbCameraCount()
{
    ProbeRig rig;
    QCOMPARE(CheckUSBCameraNum(), 0);  // no table at all
    // The webcam line, the "USB2.0 Camera" line and the Sysfs line count once each, giving 3. A
    // line that names a camera twice still adds one, and the vendor and power button lines add
    // none.
    rig.dir.writeText("sandbox/proc/bus/input/devices",
                      "I: Bus=0003 Vendor=046d\nN: Name=\"HD Pro Webcam CAMERA\"\n\nN: Name=\"Power Button\"\n"
                      "N: Name=\"USB2.0 Camera: USB2.0 Camera\"\nS: Sysfs=/devices/camera\n");
    QCOMPARE(CheckUSBCameraNum(), 3);  // every line that names a camera, in any case
    QVERIFY(!QFile::exists(rig.dir.file("devices")));  // nothing copied beside the program
}

void TestCameraProbe::imvAddresses_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("expected");
    // The search starts at 253 in the card's subnet and goes down, skipping addresses already
    // listed and the card's own.
    QTest::newRow("192.168 network") << "192.168.7.1" << "" << "192.168.7.253";
    QTest::newRow("10.x network") << "10.20.30.1" << "" << "10.20.30.253";
    QTest::newRow("253 taken") << "10.20.30.1" << "10.20.30.253" << "10.20.30.252";
    QTest::newRow("253 is the card") << "10.20.30.253" << "" << "10.20.30.252";
}

void TestCameraProbe::imvAddresses()
{
    QFETCH(QString, card);
    QFETCH(QString, taken);
    QFETCH(QString, expected);
    ProbeRig rig;
    const ImvSdk imv = FakeImv();
    OverrideImv(&imv);
    // The address has to be listed after the rig is built, because its constructor clears
    // gDHIPList.
    if (!taken.isEmpty())
        gDHIPList << taken;
    const QByteArray cardIp = card.toLatin1();
    // Two cameras with one address: the first keeps it, the second gets a free one of
    // the card's own subnet.
    QCOMPARE(autoSetCameraIP(ImvDevice("10.20.30.5", cardIp.constData())), 0);
    // The return value is 1 when the camera was given a new address and 0 when it kept its own.
    QCOMPARE(autoSetCameraIP(ImvDevice("10.20.30.5", cardIp.constData())), 1);
    QCOMPARE(fake.forced, QStringList{expected});
    QVERIFY(gDHIPList.contains(expected));

    // An empty validity text is not "Valid": that camera is given an address too.
    QCOMPARE(autoSetCameraIP(ImvDevice("10.20.30.6", cardIp.constData(), "")), 1);
    QCOMPARE(fake.forced.size(), 2);
    // The address forced first is in gDHIPList by now, so it must not be handed out again.
    QVERIFY(fake.forced.last() != expected);
    QVERIFY(rig.waits.contains(100));
}

void TestCameraProbe::onlyMachineVisionDevicesAreListed()
{
    ProbeRig rig;
    const ImvSdk imv = FakeImv();
    OverrideImv(&imv);
    // The maker has to match exactly: "Machine Visions", one letter longer, and an empty maker are
    // both left out, so one of three remains.
    fake.imvDevices = {ImvDevice("1.1.1.1", "1.1.1.2"), ImvDevice("1.1.1.3", "1.1.1.2", "Valid", "Machine Visions"),
                       ImvDevice("1.1.1.4", "1.1.1.2", "Valid", "")};
    QCOMPARE(Dahua_EnumDevices(), 1);
    QCOMPARE(QString(gDeviceInfoList[0].ipAddress), QString("1.1.1.1"));
}

void TestCameraProbe::simulatedCamerasAreFound()
{
    // The program's own binding through the sandbox finds two simulated Hikvision cameras.
    ProbeRig rig;
    // The serial check below relies on the cameras being listed in this order, with HK002 at index
    // 1.
    SimCameras sim({{7, "HK001", {UniformImage({800, 600}, 50)}, true},
                    {7, "HK002", {UniformImage({800, 600}, 90)}, true}});
    CheckCameraID();
    QCOMPARE(gCameraID, 7);
    QCOMPARE(gFindCamera, 2);
    QCOMPARE(QSize(gImageW, gImageH), QSize(800, 600));
    QCOMPARE(gSensorColor, 0);
    QVERIFY(std::string(gDevList.devices[1]->serialNumber) == "HK002");
}

// Nothing here needs a widget, so the test runs without a GUI application or a display.
QTEST_GUILESS_MAIN(TestCameraProbe)
#include "test_cameraprobe.moc"
