#include <QtTest>

#include "camera/cameraglobals.h"
#include "camera/cammerwidget.h"
#include "core/globals.h"
#include "core/wizardpara.h"
#include "cycle/darorodava.h"
#include "cycle/settingswindow.h"
#include "settings/wizardparawidget.h"
#include "uikit/colorbutton.h"
#include "support/camerarig.h"

namespace {
const cv::Size kSize(160, 128);

double GxFloat(CammerWidget* w, int32_t feature)
{
    double v = -1;
    Gx()->GXGetFloat(w->gx_handle, feature, &v);
    return v;
}
}  // namespace

// Each setting scale mapped onto what the camera reports, through the simulated cameras.
class TestCameraParams : public QObject {
    Q_OBJECT
private slots:
    void gxMapping();
    void automaticExposureAndWdr_data();
    void automaticExposureAndWdr();
    void settingsScreenDrivesTheCamera();
    void hikvisionSpeed_data();
    void hikvisionSpeed();
    void mindVisionRestoreWithANarrowRange();
    void mindVisionOneShotAutoExposure();
    void v4l2FilterText();
};

void TestCameraParams::gxMapping()
{
    CameraRig rig({{4, "GX0000001", {UniformImage(kSize, 100)}}});
    CammerWidget* w = rig.window->camera_widget[0];
    QVERIFY(w->IsOpen());
    struct Row {
        int gain, contrast;
        double expectedGain;
        int expectedContrast;
    };
    // The simulated camera reports its float ranges as (0, 1000).
    for (const Row& r : {Row{32, 160, 500, 100}, Row{64, 30, 1000, -20}, Row{0, 150, 0, 100}}) {
        gpWPara->adjust_plus[0] = r.gain;
        gpWPara->contrast[0] = r.contrast;
        w->SetAdjustPlus();
        w->SetContrast();
        QCOMPARE(GxFloat(w, GxFeature::kGain), r.expectedGain);
        QCOMPARE(gContrast[0], r.expectedContrast);
    }
    // Exposure 1..100 ms over the range; automatic exposure leaves the time alone.
    gpWPara->enable_auto_exposure = 0;
    gpWPara->expose_time[0] = 25;
    w->SetExposeTime();
    QCOMPARE(GxFloat(w, GxFeature::kExposureTime), 250.0);
    gpWPara->enable_auto_exposure = 1;
    gpWPara->expose_time[0] = 80;
    w->SetExposeTime();
    QCOMPARE(GxFloat(w, GxFeature::kExposureTime), 250.0);
}

void TestCameraParams::automaticExposureAndWdr_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("ae");
    QTest::addColumn<int>("wdr");
    for (int family : {4, 6}) {
        const char* name = family == 4 ? "GX" : "MindVision";
        QTest::addRow("%s automatic, wide range", name) << family << 1 << 1;
        QTest::addRow("%s automatic, no wide range", name) << family << 1 << 0;
        QTest::addRow("%s fixed, wide range", name) << family << 0 << 1;
        QTest::addRow("%s fixed, no wide range", name) << family << 0 << 0;
    }
}

void TestCameraParams::automaticExposureAndWdr()
{
    // What the camera is told: continuous automatic exposure (the time it had is left
    // alone) or the time of the setting, and wide dynamic range on or off.
    QFETCH(int, family);
    QFETCH(int, ae);
    QFETCH(int, wdr);
    CameraRig rig({{family, family == 4 ? "GX0000001" : "MV0000001", {UniformImage(kSize, 100)}}});
    CammerWidget* w = rig.window->camera_widget[0];
    QVERIFY(w->IsOpen());
    WriteExposureTwice(w, ae, wdr);
    if (family == 4) {
        // The simulated camera's exposure range is (0, 1000).
        QCOMPARE(rig.sim->Feature(1, QString::number(GxFeature::kExposureAuto)), double(ae));
        QCOMPARE(rig.sim->Feature(1, QString::number(GxFeature::kWideDynamicRange)), double(wdr));
        QCOMPARE(GxFloat(w, GxFeature::kExposureTime), ae ? 250.0 : 800.0);
    } else {
        QCOMPARE(rig.sim->Feature(1, "ae"), double(ae));
        QCOMPARE(rig.sim->Feature(1, "set_awdr_enable"), double(wdr));
        double us = 0;
        Mind()->CameraGetExposureTime(w->mv_handle, &us);
        QCOMPARE(us, ae ? 25000.0 : 80000.0);
    }
}

void TestCameraParams::settingsScreenDrivesTheCamera()
{
    CameraRig rig({{4, "GX0000001", {UniformImage(kSize, 100)}}});
    CammerWidget* w = rig.window->camera_widget[0];
    *gpWParaBak = *gpWPara;
    gpWPara->adjust_plus[0] = 0;
    gpWParaBak->adjust_plus[0] = 16;
    QWidget settings;
    rig.window->settings_widget = &settings;
    settings.show();
    w->SetAdjustPlus();
    QCOMPARE(GxFloat(w, GxFeature::kGain), 250.0);  // the edit copy while the screen is open
    settings.hide();
    w->SetAdjustPlus();
    QCOMPARE(GxFloat(w, GxFeature::kGain), 0.0);
    rig.window->settings_widget = nullptr;
}

void TestCameraParams::hikvisionSpeed_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("rate");
    QTest::newRow("3 -> 20") << 3 << 20;
    QTest::newRow("4 -> 20") << 4 << 20;
    QTest::newRow("12 -> 12") << 12 << 12;
}

void TestCameraParams::hikvisionSpeed()
{
    QFETCH(int, speed);
    QFETCH(int, rate);
    CameraRig rig({{7, "HK0000001", {UniformImage(kSize, 1)}, true}, {7, "HK0000002", {UniformImage(kSize, 2)}, true}});
    gpWPara->capture_speed = speed;
    CameraSetSpeed();
    for (int i = 0; i < 2; ++i) {
        CammerWidget* w = rig.window->camera_widget[i];
        HikIntValue value{};
        QCOMPARE(Hik()->MV_CC_GetIntValue(w->hik_handle, "AcquisitionFrameRate", &value), 0);
        QCOMPARE(int(value.current), rate);
        QVERIFY(w->IsOpen());
    }
}

void TestCameraParams::mindVisionRestoreWithANarrowRange()
{
    // The simulated camera's gamma range (0..100) is narrower than the 250 steps of the
    // setting: the read-back gives 0 instead of dividing by zero.
    CameraRig rig({{6, "MV0000001", {UniformImage(kSize, 1, true)}}});
    CammerWidget* w = rig.window->camera_widget[0];
    QVERIFY(w->IsOpen());
    *gpWParaBak = *gpWPara;
    gpWPara->sharp[0] = 40;
    gpWPara->contrast[0] = 120;
    w->SetSharp();
    w->SetContrast();
    w->RestoreDefaultSettings();
    QCOMPARE(gpWParaBak->sharp[0], 40);      // range 0..100: one step per unit, back exactly
    QCOMPARE(gpWParaBak->contrast[0], 120);  // range 0..200
    QCOMPARE(gpWParaBak->gamma[0], 0);
    QVERIFY(w->IsOpen());
}

void TestCameraParams::mindVisionOneShotAutoExposure()
{
    // The settings screen's "AutoExpos" on a real window: the camera runs its automatic
    // exposure (the simulated one settles at target 120 x 250 us) and the camera page
    // takes the exposure and gain it settled on.
    CameraRig rig({{6, "MV0000001", {UniformImage(kSize, 1, true)}}});
    CammerWidget* w = rig.window->camera_widget[0];
    QVERIFY(w->IsOpen());
    gpWPara->expose_time[0] = 10;
    rig.window->show();
    OpenSettingsScreen(rig.window);
    auto* screen = static_cast<WizardParaWidget*>(rig.window->settings_widget);
    QVERIFY(screen->isVisible());
    static_cast<ColorButton*>(screen->Control("btnToCamera"))->click();
    screen->SetAutoExposeInterval(1);
    static_cast<ColorButton*>(screen->Control("btnAutoExpose"))->click();
    QTRY_VERIFY(!screen->autoExposeTimer->isActive());
    QCOMPARE(gpWParaBak->expose_time[0], 30);
    double us = 0;
    Mind()->CameraGetExposureTime(w->mv_handle, &us);
    QCOMPARE(us, 30000.0);  // applied back through the exposure box's live slot
    QCOMPARE(gpWPara->expose_time[0], 10);
    screen->hide();
    Mind()->CameraGetExposureTime(w->mv_handle, &us);
    QCOMPARE(us, 10000.0);  // hidden without confirm: the exposure in force again
}

void TestCameraParams::v4l2FilterText()
{
    // The terms are made from the settings in force when a slot is built.
    CameraRig rig({}, [](WizardPara& p) {
        p.contrast[1] = 100;
        p.gamma[1] = 100;
        p.sharp[1] = 0;
    });
    QCOMPARE(QString::fromStdString(rig.window->camera_widget[1]->FilterDescription()),
             QString("eq=contrast=0.000000:gamma=4.060000,unsharp=5:5:0.000000"));
}

QTEST_MAIN(TestCameraParams)
#include "test_cameraparams.moc"
