#include <QtTest>

#include <cstring>
#include <map>

#include "camera/cameraglobals.h"
#include "camera/cameraloss.h"
#include "camera/cammerwidget.h"
#include "camera/sdk/dvpsdk.h"
#include "camera/sdk/imvsdk.h"
#include "core/sysparam.h"
#include "core/wizardpara.h"
#include "cycle/darorodava.h"
#include "support/camerarig.h"

// The IMV and dvp families through small fake libraries: what the simulated cameras do
// not cover.
namespace {

struct ImvFake {
    std::vector<ImvDeviceInfo> devices;
    bool open[4] = {};
    std::map<std::string, double> doubles;
    std::map<std::string, int64_t> ints;
} imv;

int Index(void* h)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(h)) - 1;
}

ImvSdk FakeImv()
{
    ImvSdk t{};
    t.IMV_EnumDevices = [](ImvDeviceList* l, uint32_t) {
        l->count = static_cast<uint32_t>(imv.devices.size());
        l->devices = imv.devices.data();
        return 0;
    };
    t.IMV_CreateHandle = [](void** h, int32_t, void* key) {
        for (size_t i = 0; i < imv.devices.size(); ++i) {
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
        if (imv.open[Index(h)])
            return -1;
        imv.open[Index(h)] = true;
        return 0;
    };
    t.IMV_OpenEx = [](void* h, int32_t) { return imv.open[Index(h)] ? -1 : (imv.open[Index(h)] = true, 0); };
    t.IMV_Close = [](void* h) {
        imv.open[Index(h)] = false;
        return 0;
    };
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

int dvpOpens = 0;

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

}  // namespace

class TestFakeFamilies : public QObject {
    Q_OBJECT
private slots:
    void imvSlotsTakeFreeCamerasAndRestoreFromTheMinimum();
    void dvpOpenThatFailsIsNoCamera();
};

void TestFakeFamilies::imvSlotsTakeFreeCamerasAndRestoreFromTheMinimum()
{
    imv = ImvFake{};
    imv.devices = {ImvDevice(11), ImvDevice(22)};
    imv.ints["Width"] = 320;
    imv.ints["Height"] = 240;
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
    dvpOpens = 0;
    const DvpSdk table = FakeDvp();
    OverrideDvp(&table);
    {
        CameraRig rig({});
        QCOMPARE(gFindCamera, 1);
        QVERIFY(!rig.window->camera_open[0]);
        QVERIFY(!rig.window->camera_widget[0]->grab_thread);
        QCOMPARE(gCameraID, 0);  // no camera opened: the program runs without cameras
    }
    OverrideDvp(nullptr);
}

QTEST_MAIN(TestFakeFamilies)
#include "test_fakefamilies.moc"
