/*
 * Runs the camera window against two hand-made driver tables, one for the IMV family and one for
 * dvp, and checks which cameras get opened, which frames get through and which settings are read
 * back. The lambdas in the tables capture nothing, so what a fake remembers lies in the globals
 * imv, dvpOpens and dvpState, which a test resets before it starts. A test then installs its table
 * through an Override call, builds a CameraRig in an inner scope, checks the window and the
 * globals, and takes the table away after the rig is gone.
 */
#include <QtTest>

#include <cstring>
#include <map>

#include "camera/cameraglobals.h"
#include "camera/cameraloss.h"
#include "camera/cammerwidget.h"
#include "camera/sdk/dvpsdk.h"
#include "camera/sdk/imvsdk.h"
#include "core/globals.h"
#include "core/sysparam.h"
#include "core/wizardpara.h"
#include "cycle/darorodava.h"
#include "support/camerarig.h"

// The IMV and dvp families through small fake libraries: what the simulated cameras do
// not cover.
namespace {

// The state behind the table from FakeImv. A device's position in the list is also its place in
// open, so a test can list at most four devices. Features are stored by name, with their limits
// under the same name plus ".min" or ".max".
struct ImvFake {
    std::vector<ImvDeviceInfo> devices;
    bool open[4] = {};
    std::map<std::string, double> doubles;
    std::map<std::string, int64_t> ints;
} imv;

// Turns a handle back into a position in the device list. Handles are the position plus one, so
// the first camera's handle is 1 and not a null pointer.
int Index(void* h)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(h)) - 1;
}

// Builds a table in which 0 means success and -1 failure, the reverse of the dvp fakes, where 1 is
// success. Entries that are not assigned stay null from the value initialization, so a program
// path that needs another driver call needs an entry here first.
ImvSdk FakeImv()
{
    ImvSdk t{};
    t.IMV_EnumDevices = [](ImvDeviceList* l, uint32_t) {
        l->count = static_cast<uint32_t>(imv.devices.size());
        // The list points straight into the vector's storage, so devices must not grow or be
        // replaced while the program may still read the list.
        l->devices = imv.devices.data();
        return 0;
    };
    t.IMV_CreateHandle = [](void** h, int32_t, void* key) {
        for (size_t i = 0; i < imv.devices.size(); ++i) {
            // Only 255 of the 256 key bytes are compared. ImvDevice fills all 256, while the key
            // kept by the widget ends in a zero at byte 255, so comparing the whole array would
            // never find a camera.
            if (std::memcmp(imv.devices[i].cameraKey, key, 255) == 0) {
                *h = reinterpret_cast<void*>(static_cast<intptr_t>(i + 1));
                return 0;
            }
        }
        return -1;
    };
    t.IMV_DestroyHandle = [](void*) { return 0; };
    t.IMV_IsOpen = [](void* h) { return imv.open[Index(h)]; };
    t.IMV_Open = [](void* h) {
        // A second open of the same camera is refused. The flag belongs to the device and not to
        // the handle, so another handle made from the same key sees the camera as taken too.
        if (imv.open[Index(h)])
            return -1;
        imv.open[Index(h)] = true;
        return 0;
    };
    // The comma expression marks the camera open and then yields 0, which gives the same result as
    // IMV_Open.
    t.IMV_OpenEx = [](void* h, int32_t) { return imv.open[Index(h)] ? -1 : (imv.open[Index(h)] = true, 0); };
    t.IMV_Close = [](void* h) {
        imv.open[Index(h)] = false;
        return 0;
    };
    // Reading a name that the test did not set inserts it with the value 0 and still reports
    // success, so a missing feature shows up as a zero and not as an error.
    t.IMV_GetIntFeatureValue = [](void*, const char* n, int64_t* v) {
        *v = imv.ints[n];
        return 0;
    };
    t.IMV_GetIntFeatureMin = [](void*, const char* n, int64_t* v) {
        *v = imv.ints[std::string(n) + ".min"];
        return 0;
    };
    t.IMV_GetIntFeatureMax = [](void*, const char* n, int64_t* v) {
        *v = imv.ints[std::string(n) + ".max"];
        return 0;
    };
    // Writes are taken and forgotten: the values read back are the camera's defaults.
    t.IMV_SetIntFeatureValue = [](void*, const char*, int64_t) { return 0; };
    t.IMV_GetDoubleFeatureValue = [](void*, const char* n, double* v) {
        *v = imv.doubles[n];
        return 0;
    };
    t.IMV_GetDoubleFeatureMin = [](void*, const char* n, double* v) {
        *v = imv.doubles[std::string(n) + ".min"];
        return 0;
    };
    t.IMV_GetDoubleFeatureMax = [](void*, const char* n, double* v) {
        *v = imv.doubles[std::string(n) + ".max"];
        return 0;
    };
    t.IMV_SetDoubleFeatureValue = [](void*, const char*, double) { return 0; };
    t.IMV_SetBoolFeatureValue = [](void*, const char*, bool) { return 0; };
    t.IMV_SetEnumFeatureSymbol = [](void*, const char*, const char*) { return 0; };
    t.IMV_SetEnumFeatureValue = [](void*, const char*, uint64_t) { return 0; };
    t.IMV_ExecuteCommandFeature = [](void*, const char*) { return 0; };
    t.IMV_AttachGrabbing = [](void*, ImvFrameCallback, void*) { return 0; };
    t.IMV_StartGrabbing = [](void*) { return 0; };
    t.IMV_StopGrabbing = [](void*) { return 0; };
    return t;
}

// Makes a device whose one number serves twice: ImvDevice(11) has a key of 256 bytes of 11 and the
// address 10.0.0.11. Distinct numbers are needed, because IMV_CreateHandle returns the first
// device whose key matches.
ImvDeviceInfo ImvDevice(char fill)
{
    ImvDeviceInfo d{};
    std::memset(d.cameraKey, fill, sizeof(d.cameraKey));  // a key filling all 256 bytes
    std::strcpy(d.validity, "Valid");
    std::strcpy(d.manufacturer, "Machine Vision");
    std::snprintf(d.ipAddress, sizeof(d.ipAddress), "10.0.0.%d", fill);
    std::strcpy(d.cardIp, "10.0.0.1");
    return d;
}

// Counts the calls of the dvpOpenByName in FakeDvp, since its answer depends on which call it is.
// It must be 0 before the rig is built.
int dvpOpens = 0;

// Lists one camera named dvp0. The open writes the handle 5 on each call, even when it reports
// failure, so only the return value tells the two cases apart.
DvpSdk FakeDvp()
{
    DvpSdk t{};
    t.dvpRefresh = [](uint32_t* n) { *n = 1; return 1; };
    t.dvpEnum = [](uint32_t, DvpCameraInfo* i) { *i = DvpCameraInfo{}; std::strcpy(i->friendlyName, "dvp0"); return 1; };
    // The probe's open succeeds; the slot's open fails.
    t.dvpOpenByName = [](const char*, int32_t, uint32_t* h) { *h = 5; return ++dvpOpens == 1 ? 1 : 0; };
    t.dvpGetSensorInfo = [](uint32_t, DvpSensorInfo* s) { *s = DvpSensorInfo{}; return 1; };
    t.dvpGetRoi = [](uint32_t, DvpRegion* r) { *r = DvpRegion{0, 0, 320, 240}; return 1; };
    t.dvpClose = [](uint32_t) { return 1; };
    return t;
}

// A dvp camera that opens, with descriptors of its own and raw values to read back.
struct DvpState {
    int32_t stream = DvpConst::kStreamStopped;
    std::map<std::string, double> set;
    std::map<std::string, std::string> config;  // dvpSetConfigString
} dvpState;

DvpSdk WorkingDvp()
{
    // Starts from the failing table and replaces the open, so dvpOpens plays no part here. The
    // region shrinks to 64 x 48 to match the frames that dvpSkipAndRestore delivers.
    DvpSdk t = FakeDvp();
    t.dvpOpenByName = [](const char*, int32_t, uint32_t* h) { *h = 5; return 1; };
    t.dvpGetRoi = [](uint32_t, DvpRegion* r) { *r = DvpRegion{0, 0, 64, 48}; return 1; };
    auto ok1 = [](uint32_t, bool) { return 1; };
    t.dvpSetGammaState = ok1;
    t.dvpSetContrastState = ok1;
    t.dvpSetSharpnessState = ok1;
    t.dvpSetTriggerState = ok1;
    t.dvpSetTargetFormat = [](uint32_t, int32_t) { return 1; };
    t.dvpSetConfigString = [](uint32_t, const char* key, const char* value) {
        dvpState.config[key] = value;
        return 1;
    };
    t.dvpSetAeOperation = [](uint32_t, int32_t v) { dvpState.set["ae"] = v; return 1; };
    t.dvpSetTriggerSource = [](uint32_t, int32_t) { return 1; };
    t.dvpSetRoi = [](uint32_t, DvpRegion) { return 1; };
    // The callback is accepted but not kept, so no frame arrives by itself; a test calls
    // dvpStreamCallback directly.
    t.dvpRegisterStreamCallback = [](uint32_t, DvpStreamCallback, int32_t, void*) { return 1; };
    t.dvpIsValid = [](uint32_t, bool* v) { *v = true; return 1; };
    t.dvpGetStreamState = [](uint32_t, int32_t* s) { *s = dvpState.stream; return 1; };
    // Start and stop change the state that dvpGetStreamState reports, so the program sees the
    // effect of its own calls.
    t.dvpStart = [](uint32_t) { dvpState.stream = DvpConst::kStreamStarted; return 1; };
    t.dvpStop = [](uint32_t) { dvpState.stream = DvpConst::kStreamStopped; return 1; };
    // The setters record what was written, while the getters below answer with fixed values. A
    // restore therefore reads 12000 whatever exposure was set before, and a test can tell a value
    // read from the camera from one the program wrote itself.
    t.dvpSetExposure = [](uint32_t, double v) { dvpState.set["exposure"] = v; return 1; };
    t.dvpGetExposure = [](uint32_t, double* v) { *v = 12000; return 1; };
    t.dvpGetAnalogGainDescr = [](uint32_t, DvpFloatDescr* d) { *d = DvpFloatDescr{0, 1.0f, 17.0f, 1.0f}; return 1; };
    t.dvpSetAnalogGain = [](uint32_t, float v) { dvpState.set["gain"] = v; return 1; };
    t.dvpGetAnalogGain = [](uint32_t, float* v) { *v = 9.0f; return 1; };
    t.dvpGetSharpnessDescr = [](uint32_t, DvpIntDescr* d) { *d = DvpIntDescr{0, 0, 400, 0}; return 1; };
    t.dvpSetSharpness = [](uint32_t, int32_t v) { dvpState.set["sharp"] = v; return 1; };
    t.dvpGetSharpness = [](uint32_t, int32_t* v) { *v = 100; return 1; };
    t.dvpGetContrastDescr = [](uint32_t, DvpIntDescr* d) { *d = DvpIntDescr{0, -100, 100, 0}; return 1; };
    t.dvpSetContrast = [](uint32_t, int32_t v) { dvpState.set["contrast"] = v; return 1; };
    t.dvpGetContrast = [](uint32_t, int32_t* v) { *v = 0; return 1; };
    t.dvpGetGammaDescr = [](uint32_t, DvpIntDescr* d) { *d = DvpIntDescr{0, 0, 500, 0}; return 1; };
    t.dvpSetGamma = [](uint32_t, int32_t v) { dvpState.set["gamma"] = v; return 1; };
    t.dvpGetGamma = [](uint32_t, int32_t* v) { *v = 200; return 1; };
    t.dvpLoadDefault = [](uint32_t) { return 1; };
    return t;
}

}  // namespace

// Qt Test runs the private slots in the order of declaration, and the slot ending in _data
// supplies the rows for its namesake.
class TestFakeFamilies : public QObject {
    Q_OBJECT
private slots:
    void imvSlotsTakeFreeCamerasAndRestoreFromTheMinimum();
    void dvpOpenThatFailsIsNoCamera();
    void dvpSkipAndRestore();
    void dvpAutomaticExposureAndHdr_data();
    void dvpAutomaticExposureAndHdr();
};

void TestFakeFamilies::imvSlotsTakeFreeCamerasAndRestoreFromTheMinimum()
{
    imv = ImvFake{};
    imv.devices = {ImvDevice(11), ImvDevice(22)};
    imv.ints["Width"] = 320;
    imv.ints["Height"] = 240;
    // The lower limits are not zero, so a conversion that forgets to subtract them gives other
    // results: for this gain 42 instead of 32, for the sharpness 150 instead of 50, for the gamma
    // 175 instead of 125.
    imv.doubles["GainRaw"] = 42;
    imv.doubles["GainRaw.min"] = 10;
    imv.doubles["GainRaw.max"] = 74;
    imv.ints["Sharpness"] = 150;
    imv.ints["Sharpness.min"] = 100;
    imv.ints["Sharpness.max"] = 200;
    imv.doubles["Gamma"] = 3.5;
    imv.doubles["Gamma.min"] = 1;
    imv.doubles["Gamma.max"] = 6;
    imv.doubles["ExposureTime"] = 8000;
    const ImvSdk table = FakeImv();
    // The table is a local passed by address, so it has to outlive the rig. The inner scope ends
    // the rig first, while the table is still installed.
    OverrideImv(&table);
    {
        CameraRig rig({});
        QCOMPARE(gCameraID, 8);
        QCOMPARE(numCamera, 2);
        // Slot 0 takes the first listed camera, slot 1 the first one not already open.
        QCOMPARE(int(rig.window->camera_widget[0]->imv_camera_key[0]), 11);
        QCOMPARE(int(rig.window->camera_widget[1]->imv_camera_key[0]), 22);
        // The 256-byte key stays inside its entry.
        QCOMPARE(int(rig.window->camera_widget[1]->imv_camera_key[255]), 0);

        *gpWParaBak = *gpWPara;
        rig.window->camera_widget[1]->RestoreDefaultSettings();
        // The camera's 8000 becomes 8, a factor of 1000 between its exposure time and the setting.
        QCOMPARE(gpWParaBak->expose_time[1], 8);
        QCOMPARE(gpWParaBak->adjust_plus[1], 32);  // (42 - 10) over (74 - 10) / 64
        QCOMPARE(gpWParaBak->sharp[1], 50);        // (150 - 100) over (200 - 100) / 100
        QCOMPARE(gpWParaBak->gamma[1], 125);       // (3.5 - 1) over (6 - 1) / 250

        // The serial row of an IMV slot is its key, cut to the 99 characters a row holds.
        SaveSN(0);
        QString row;
        SysParam::get(rig.window->serial_db, "serialNB1", &row);
        QCOMPARE(row, QString(99, QChar(22)));
    }
    OverrideImv(nullptr);
}

void TestFakeFamilies::dvpOpenThatFailsIsNoCamera()
{
    // With the count at 0, the probe gets the one open that succeeds, and the slot's own open is
    // the second call and fails.
    dvpOpens = 0;
    const DvpSdk table = FakeDvp();
    OverrideDvp(&table);
    {
        CameraRig rig({});
        // The camera still counts as found, although its slot stays closed and has no grab thread.
        QCOMPARE(gFindCamera, 1);
        QVERIFY(!rig.window->camera_open[0]);
        QVERIFY(!rig.window->camera_widget[0]->grab_thread);
        QCOMPARE(gCameraID, 0);  // no camera opened: the program runs without cameras
    }
    OverrideDvp(nullptr);
}

void TestFakeFamilies::dvpSkipAndRestore()
{
    dvpState = DvpState{};
    const DvpSdk table = WorkingDvp();
    OverrideDvp(&table);
    {
        CameraRig rig({});
        QCOMPARE(gCameraID, 12);
        CammerWidget* w = rig.window->camera_widget[0];
        QVERIFY(w->IsOpen());
        QCOMPARE(dvpState.stream, DvpConst::kStreamStarted);

        // With dvp_skip = N every (N + 1)-th frame is delivered.
        std::vector<unsigned char> pixels(64 * 48, 50);
        // The byte count is 64 * 48 = 3072, the same as the pixel buffer and the region that
        // WorkingDvp reports.
        DvpFrame frame{DvpConst::kMono8, 64, 48, 64 * 48, 0};
        // Nine frames divide evenly in both rounds: skip 0 delivers 9 / 1 = 9 and skip 2 delivers
        // 9 / 3 = 3.
        for (int skip : {0, 2}) {
            w->dvp_skip = skip;
            w->dvp_skip_count = 0;
            int delivered = 0;
            for (int i = 0; i < 9; ++i) {
                // The flag is cleared before each call, so finding it set afterwards shows that
                // this very frame was handed over.
                isImageFill[0] = false;
                CammerWidget::dvpStreamCallback(5, DvpConst::kEventFrame, w, &frame, pixels.data());
                delivered += isImageFill[0] ? 1 : 0;
            }
            QCOMPARE(delivered, 9 / (skip + 1));
        }
        // A frame record shorter than its size says is not read.
        frame.bytes = 10;
        isImageFill[0] = false;
        w->dvp_skip = 0;
        CammerWidget::dvpStreamCallback(5, DvpConst::kEventFrame, w, &frame, pixels.data());
        QVERIFY(!isImageFill[0]);

        // The camera's defaults come back in the setting scales the setters map from.
        *gpWParaBak = *gpWPara;
        w->RestoreDefaultSettings();
        // The fixed readings are converted as for IMV: 12000 / 1000 = 12 here, then (9 - 1) / (17
        // - 1) * 64 = 32 for the gain and 200 / 500 * 250 = 100 for the gamma.
        QCOMPARE(gpWParaBak->expose_time[0], 12);
        QCOMPARE(gpWParaBak->adjust_plus[0], 32);  // 9 on 1..17
        QCOMPARE(gpWParaBak->sharp[0], 25);        // 100 on 0..400
        QCOMPARE(gpWParaBak->contrast[0], 100);    // 0 on -100..100
        QCOMPARE(gpWParaBak->gamma[0], 100);       // 200 on 0..500
        // Whatever the restore does on the way, the stream has to be running when it returns.
        QCOMPARE(dvpState.stream, DvpConst::kStreamStarted);
    }
    OverrideDvp(nullptr);
}

void TestFakeFamilies::dvpAutomaticExposureAndHdr_data()
{
    // The column names must match the names in QFETCH, which looks the values up by them.
    QTest::addColumn<int>("ae");
    QTest::addColumn<int>("wdr");
    QTest::newRow("automatic, HDR") << 1 << 1;
    QTest::newRow("automatic, no HDR") << 1 << 0;
    QTest::newRow("fixed, HDR") << 0 << 1;
    QTest::newRow("fixed, no HDR") << 0 << 0;
}

void TestFakeFamilies::dvpAutomaticExposureAndHdr()
{
    // Continuous automatic exposure is operation 2 and leaves the time alone; a fixed
    // exposure is operation 0 and the time in us. HDR follows the wide-range setting.
    QFETCH(int, ae);
    QFETCH(int, wdr);
    dvpState = DvpState{};
    const DvpSdk table = WorkingDvp();
    OverrideDvp(&table);
    {
        CameraRig rig({});
        CammerWidget* w = rig.window->camera_widget[0];
        QVERIFY(w->IsOpen());
        WriteExposureTwice(w, ae, wdr);
        QCOMPARE(dvpState.set["ae"], ae ? 2.0 : 0.0);
        // The 80000 belongs to the fixed rows; in an automatic row it must not reach the camera.
        QCOMPARE(dvpState.set["exposure"], ae ? 25000.0 : 80000.0);
        QCOMPARE(QString::fromStdString(dvpState.config["HdrEnable"]), QString(wdr ? "true" : "false"));
    }
    OverrideDvp(nullptr);
}

// The rig brings up a window, so the test needs a full application object.
QTEST_MAIN(TestFakeFamilies)
#include "test_fakefamilies.moc"
