#include <QtTest>

#include <QSqlDatabase>

#include "camera/cameraglobals.h"
#include "camera/cameraloss.h"
#include "camera/cammerwidget.h"
#include "core/catalogue.h"
#include "core/controlport.h"
#include "core/globals.h"
#include "core/iolinkglobals.h"
#include "core/sysparam.h"
#include "core/wizardpara.h"
#include "cycle/darorodava.h"
#include "support/camerarig.h"
#include "support/simboardprocess.h"
#include "vision/cameraslotdata.h"

namespace {

const cv::Size kSize(160, 128);

std::vector<SimCameras::Camera> TwoHikvision(const QString& second = "HK0000002")
{
    return {{7, "HK0000001", {UniformImage(kSize, 1)}, true}, {7, second, {UniformImage(kSize, 2)}, true}};
}

void CheckingOn(WizardPara& p)
{
    p.enable_camera_check = 1;
}

bool OutputZeroOn()
{
    // Output 0 switched on logically, whatever its polarity setting.
    return gpControlIO->IOState(1, 0) != (gpWPara->output_initial_state[0] != 0);
}

QString SerialRow(DaRoRodava* w, int k)
{
    QString value;
    SysParam::get(w->serial_db, QStringLiteral("serialNB%1").arg(k), &value);
    return value;
}

}  // namespace

class TestCameraLoss : public QObject {
    Q_OBJECT
private slots:
    void unplugHoldsTheClampAndReplugRestarts();
    void stoppedDetectionLeavesTheOutput();
    void gxSetStaysLost();
    void serialsBindToTheirSlots();
};

void TestCameraLoss::unplugHoldsTheClampAndReplugRestarts()
{
    // A board that answers: without one the link counts as lost once the start has taken
    // longer than the loss limit (a loaded machine), and a lost link rightly keeps the
    // clamp forbidden before any camera goes.
    SimBoardProcess board;
    bool boardUp = false;
    CameraRig rig(TwoHikvision(), CheckingOn, 200, [&](const QString&) { boardUp = board.Start("/dev/ttyS0"); });
    QVERIFY(boardUp);
    QCOMPARE(numCamera, 2);
    QCOMPARE(gisLostCom.load(), 0);
    rig.window->state.runState = 1;
    gpControlIO->IOSetOut(0, 0);
    gpControlIO->IOFlashOut();
    QVERIFY(!OutputZeroOn());

    // The library reports the disconnection on its own thread; the next pass of the
    // main window's camera duties finds the set lost.
    QCOMPARE(rig.sim->Command("unplug 2"), 0);
    QTRY_VERIFY_WITH_TIMEOUT(gisLost == 1, LineProcess::kEventWaitMs);
    QCOMPARE(gLost, 1);
    // The loss names the camera that went, not the first one the check asked about.
    QVERIFY2(rig.records.contains(LanStr(332).arg(1).arg(2)), qPrintable(rig.records.join('|')));
    QVERIFY(OutputZeroOn());
    QVERIFY(!rig.window->camera_widget[0]->IsOpen());
    QVERIFY(!rig.window->camera_widget[1]->IsOpen());
    QVERIFY(!rig.window->camera_widget[0]->slot_data->camera_ok);
    QCOMPARE(rig.boxes.size(), 1);
    QCOMPARE(rig.boxes[0].box, CameraLossSeams::Box::LostCamera);

    // Still one camera short: the restart leaves the set lost.
    CameraRestart();
    QCOMPARE(gisLost, 1);

    QCOMPARE(rig.sim->Command("replug 2"), 0);
    CameraRestart();
    QCOMPARE(gisLost, 0);
    QVERIFY(rig.records.contains("Camera Restart"));
    QVERIFY(rig.window->camera_widget[0]->IsOpen());
    QVERIFY(rig.window->camera_widget[1]->IsOpen());
    QVERIFY(!rig.window->camera_disconnected);
    QCOMPARE(rig.boxes.last().box, CameraLossSeams::Box::Reconnect);
}

void TestCameraLoss::stoppedDetectionLeavesTheOutput()
{
    CameraRig rig(TwoHikvision());  // camera check off: the warning box instead
    rig.window->state.runState = 3;
    gpControlIO->IOSetOut(0, 0);
    gpControlIO->IOFlashOut();
    CameraCheck(1);  // the device list is still complete: not lost
    QCOMPARE(gisLost, 0);
    QCOMPARE(rig.sim->Command("unplug 1"), 0);
    CameraCheck(1);
    QCOMPARE(gisLost, 1);
    QVERIFY(rig.records.contains(LanStr(332).arg(1).arg(2)));
    QVERIFY(!OutputZeroOn());
    QCOMPARE(rig.boxes.size(), 1);
    QCOMPARE(rig.boxes[0].box, CameraLossSeams::Box::Warn);
    QCOMPARE(rig.boxes[0].text, LanStr(39));
}

void TestCameraLoss::gxSetStaysLost()
{
    // The GX library is not enumerated again: a lost set stays lost until a restart.
    CameraRig rig({{4, "GX0000001", {UniformImage(kSize, 1)}}});
    CameraCheck(0);
    QCOMPARE(gisLost, 1);
    CameraRestart();
    QCOMPARE(gisLost, 1);
    QVERIFY(!rig.window->camera_widget[0]->IsOpen());
    QVERIFY(!rig.records.contains("Camera Restart"));
}

void TestCameraLoss::serialsBindToTheirSlots()
{
    // A serial with a quote and an SQL tail is stored as it is.
    CameraRig rig(TwoHikvision("HK'X;DROP"));
    const int saved[2] = {gCamNO[0], gCamNO[1]};
    gCamNO[0] = 1;
    gCamNO[1] = 0;
    SaveSN(0);
    QCOMPARE(SerialRow(rig.window, 1), QString("HK0000001"));
    QCOMPARE(SerialRow(rig.window, 0), QString("HK'X;DROP"));
    for (int k = 2; k < 8; ++k)
        QCOMPARE(SerialRow(rig.window, k), QString("0"));
    QVERIFY(rig.records.contains("Save SN 1: HK'X;DROP"));
    QVERIFY(rig.records.contains("Save SN 2: HK0000001"));

    SaveSN(1);
    for (int k = 0; k < 8; ++k)
        QCOMPARE(SerialRow(rig.window, k), QString("0"));
    QVERIFY(rig.records.contains("Save SN 2: 0"));
    gCamNO[0] = saved[0];
    gCamNO[1] = saved[1];
}

QTEST_MAIN(TestCameraLoss)
#include "test_cameraloss.moc"
