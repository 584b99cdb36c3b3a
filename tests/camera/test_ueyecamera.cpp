#include <QtTest>

#include <algorithm>
#include <cstring>

#include "camera/cameraglobals.h"
#include "camera/cameraloss.h"
#include "camera/cammerwidget.h"
#include "camera/sdktext.h"
#include "core/globals.h"
#include "core/sysparam.h"
#include "core/wizardpara.h"
#include "cycle/darorodava.h"
#include "support/camerarig.h"
#include "vision/cameraslotdata.h"
#include "vision/imageglobals.h"

// The IDS uEye family through the simulated library: the program lends image memory,
// the library writes each frame into it, and the grabbing thread tells a new frame by
// its content.
namespace {

const cv::Size kStored(160, 128);
// The simulated cameras serve 20 frames a second: enough for the waits below, light on
// a machine busy with other builds (each frame is a whole 1280 x 1024 image).
constexpr int kFps = 20;

// Two stored images per camera, so that the memory keeps changing while it captures.
std::vector<SimCameras::Camera> TwoUeye()
{
    return {{5, "UE0000001", {UniformImage(kStored, 10), UniformImage(kStored, 30)}},
            {5, "UE0000002", {UniformImage(kStored, 20), UniformImage(kStored, 40)}}};
}

// Waits until the main window has moved a new frame of the slot into its work frame and
// returns the grey levels it holds; empty when none came or it is not of the image size.
QSet<int> NextLevels(CammerWidget* w)
{
    DaRoRodava* window = gpWin;
    const int before = window->state.frameCount[w->camera_slot];
    if (!QTest::qWaitFor([&] { return window->state.frameCount[w->camera_slot] > before; }, 5000))
        return {};
    const std::vector<unsigned char>& frame = w->slot_data->new_frame;
    if (frame.size() != size_t(gImageW) * gImageH)
        return {};
    bool seen[256] = {};
    for (unsigned char v : frame)
        seen[v] = true;
    QSet<int> levels;
    for (int v = 0; v < 256; ++v)
        if (seen[v])
            levels.insert(v);
    return levels;
}

// The slot shows frames of the camera whose stored levels are given. The library writes
// into the memory the program lent it while the slot may be copying it, so a frame can
// hold parts of two of that camera's images, but never a level of another camera.
bool ShowsCamera(CammerWidget* w, std::initializer_list<int> levels)
{
    const QSet<int> own(levels.begin(), levels.end());
    for (int i = 0; i < 3; ++i) {
        const QSet<int> shown = NextLevels(w);
        if (shown.isEmpty() || !own.contains(shown)) {
            QStringList text;
            for (int level : shown)
                text << QString::number(level);
            qWarning("slot %d: levels %s", w->camera_slot + 1, qPrintable(text.join(' ')));
            return false;
        }
    }
    return true;
}

QString SerialRow(DaRoRodava* w, int k)
{
    QString value;
    SysParam::get(w->serial_db, QStringLiteral("serialNB%1").arg(k), &value);
    return value;
}

// Puts the slots' bound serials back when a test ends, whatever it checked.
class SerialsKept {
public:
    SerialsKept() { std::memcpy(saved, gSerialNB, sizeof saved); }
    ~SerialsKept() { std::memcpy(gSerialNB, saved, sizeof saved); }

private:
    char saved[8][100];
};

}  // namespace

class TestUeyeCamera : public QObject {
    Q_OBJECT
private slots:
    void probeOpenAndFrames();
    void settingsReachTheCamera();
    void lossAndRestartFollowTheBoundSerials();
};

void TestUeyeCamera::probeOpenAndFrames()
{
    CameraRig rig(TwoUeye(), {}, kFps);
    QCOMPARE(gCameraID, 5);
    QCOMPARE(gFindCamera, 2);
    QCOMPARE(QSize(gImageW, gImageH), QSize(1280, 1024));  // whatever the sensor
    QCOMPARE(numCamera, 2);
    for (int slot = 0; slot < 2; ++slot) {
        CammerWidget* w = rig.window->camera_widget[slot];
        QVERIFY(w->IsOpen());
        QVERIFY(w->ueye_memory);
        // Opened in 8-bit grey over the whole processing size, its automatics off.
        QCOMPARE(rig.sim->Feature(slot + 1, "colormode"), 6.0);
        QCOMPARE(rig.sim->Feature(slot + 1, "autogain"), 0.0);
        QCOMPARE(rig.sim->Feature(slot + 1, "autoshutter"), 0.0);
        QCOMPARE(rig.sim->Feature(slot + 1, "hardwaregamma"), 1.0);
    }
    QVERIFY(!rig.window->camera_widget[2]->IsOpen());
    // Without bound serials slot k takes the k-th camera; every frame arrives whole.
    QVERIFY(ShowsCamera(rig.window->camera_widget[0], {10, 30}));
    QVERIFY(ShowsCamera(rig.window->camera_widget[1], {20, 40}));
}

void TestUeyeCamera::settingsReachTheCamera()
{
    CameraRig rig(TwoUeye(), {}, kFps);
    CammerWidget* w = rig.window->camera_widget[1];
    QVERIFY(w->IsOpen());
    gpWPara->expose_time[1] = 37;
    gpWPara->adjust_plus[1] = 41;
    gpWPara->gamma[1] = 180;
    w->SetExposeTime();
    w->SetAdjustPlus();
    w->SetGamma();
    QCOMPARE(rig.sim->Feature(2, "exposure"), 37.0);  // in ms
    for (const char* gain : {"gain", "gain.red", "gain.green", "gain.blue"})
        QCOMPARE(rig.sim->Feature(2, gain), 41.0);
    QCOMPARE(rig.sim->Feature(2, "gamma"), 180.0);

    // The acquisition speed is every camera's pixel clock; capture goes on.
    gpWPara->capture_speed = 24;
    CameraSetSpeed();
    QCOMPARE(rig.sim->Feature(1, "pixelclock"), 24.0);
    QCOMPARE(rig.sim->Feature(2, "pixelclock"), 24.0);
    QVERIFY(ShowsCamera(w, {20, 40}));
}

void TestUeyeCamera::lossAndRestartFollowTheBoundSerials()
{
    SerialsKept kept;
    CameraRig rig(TwoUeye(), {}, kFps);
    CameraCheck(0);
    QCOMPARE(gisLost, 1);
    for (int slot = 0; slot < 2; ++slot) {
        QVERIFY(!rig.window->camera_widget[slot]->IsOpen());
        QVERIFY(!rig.window->camera_widget[slot]->ueye_memory);  // given back to the library
    }

    // One camera short: the set stays lost.
    QCOMPARE(rig.sim->Command("unplug 2"), 0);
    CameraRestart();
    QCOMPARE(gisLost, 1);
    QVERIFY(!rig.window->camera_widget[0]->IsOpen());

    // Both back, each slot bound to the other camera's serial: the slots open by serial.
    QCOMPARE(rig.sim->Command("replug 2"), 0);
    SetSdkText(gSerialNB[0], "UE0000002");
    SetSdkText(gSerialNB[1], "UE0000001");
    CameraRestart();
    QCOMPARE(gisLost, 0);
    QVERIFY(rig.records.contains("Camera Restart"));
    QVERIFY(ShowsCamera(rig.window->camera_widget[0], {20, 40}));
    QVERIFY(ShowsCamera(rig.window->camera_widget[1], {10, 30}));

    // The serials the library reports are the ones stored for the slots.
    const int saved[2] = {gCamNO[0], gCamNO[1]};
    gCamNO[0] = 0;
    gCamNO[1] = 1;
    SaveSN(0);
    gCamNO[0] = saved[0];
    gCamNO[1] = saved[1];
    QCOMPARE(SerialRow(rig.window, 0), QString("UE0000002"));
    QCOMPARE(SerialRow(rig.window, 1), QString("UE0000001"));
}

QTEST_MAIN(TestUeyeCamera)
#include "test_ueyecamera.moc"
