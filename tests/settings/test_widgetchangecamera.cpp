// Camera reordering in the main window with simulated cameras: a target chosen twice is
// refused with nothing stored; a good order binds each camera's serial to the slot its
// position chose in SN.db, then the shut-down is asked.
#include "camera/cameraglobals.h"
#include "core/catalogue.h"
#include "core/sysparam.h"
#include "core/wizardpara.h"
#include "cycle/darorodava.h"
#include "cycle/settingswindow.h"
#include "platform/host.h"
#include "settings/settingstexts.h"
#include "settings/widgetchangecamera.h"
#include "settings/wizardparawidget.h"
#include "support/camerarig.h"
#include "support/kitrig.h"
#include "support/settingsrig.h"
#include "uikit/checkbox.h"
#include "uikit/edit.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <memory>

namespace {

const cv::Size kSize(160, 128);

std::vector<SimCameras::Camera> Hikvision(int count)
{
    std::vector<SimCameras::Camera> cameras;
    for (int i = 0; i < count; ++i)
        cameras.push_back({7, QStringLiteral("HK000000%1").arg(i + 1), {UniformImage(kSize, 10 * (i + 1))}, true});
    return cameras;
}

QStringList SerialRows(DaRoRodava* w)
{
    QStringList rows;
    for (int k = 0; k < 8; ++k) {
        QString value;
        SysParam::get(w->serial_db, QStringLiteral("serialNB%1").arg(k), &value);
        rows << value;
    }
    return rows;
}

QString HostLog()
{
    QFile log(Host::commandLogPath());
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

// The settings screen with one camera and its camera-order side screen, the screen open
// on its camera page with camera 1's exposure tuned live. The slot order is put back.
struct OrderScreens {
    explicit OrderScreens(int exposure)
    {
        rig.inForce->factory_param = 1;
        numCamera = 1;
        settings = rig.Build();
        order = std::make_unique<WidgetChangeCamera>(nullptr, settings);
        order->hide();
        settings->SetSideScreen(WizardParaWidget::SideScreen::CameraOrder, order.get());
        OpenOnCameraPage(exposure);
    }
    ~OrderScreens()
    {
        for (int i = 0; i < 8; ++i)
            gCamNO[i] = i;
    }
    void OpenOnCameraPage(int exposure)
    {
        rig.Open();
        settings->ControlAs<ColorButton>("btnToCamera")->click();
        settings->ControlAs<EditBox>("exposure")->setValue(exposure);
    }

    SettingsRig rig;
    WizardParaWidget* settings = nullptr;
    std::unique_ptr<WidgetChangeCamera> order;
};

WidgetChangeCamera* Screen(CameraRig& rig)
{
    return qobject_cast<WidgetChangeCamera*>(rig.window->change_camera_widget);
}

// Chooses "NO.<target>" for every position, in position order.
void Choose(WidgetChangeCamera* screen, const QList<int>& targets)
{
    for (int i = 0; i < targets.size(); ++i)
        screen->Combo(i)->setCurrentIndex(targets[i] - 1);
}

}  // namespace

class TestWidgetChangeCamera : public QObject {
    Q_OBJECT

private slots:
    void shutDownNotTakenBringsTheEditsBack_data();
    void shutDownNotTakenBringsTheEditsBack();
    void unstoredConfirmLeavesTheNextHideItsTuning();
    void repeatedTarget_data();
    void repeatedTarget();
    void threeCameras();
    void oneCamera();
};

void TestWidgetChangeCamera::shutDownNotTakenBringsTheEditsBack_data()
{
    QTest::addColumn<bool>("refusedEdits");
    QTest::newRow("no at the shut-down question") << false;
    QTest::newRow("yes, but the confirm refuses the edits") << true;
}

void TestWidgetChangeCamera::shutDownNotTakenBringsTheEditsBack()
{
    QFETCH(bool, refusedEdits);
    OrderScreens screens(45);  // tuned live on camera 1
    SettingsRig& rig = screens.rig;
    WizardParaWidget* settings = screens.settings;
    WidgetChangeCamera& order = *screens.order;
    if (refusedEdits)
        settings->ControlAs<CheckBox>("defectDetect")->click();
    settings->ControlAs<ColorButton>("btnReordering")->click();
    QVERIFY(!settings->isVisible());
    QVERIFY(order.isVisible());
    rig.host.cameras.calls.clear();
    {
        DialogScript script({[=](QDialog*) { return refusedEdits ? 1 : 0; }});
        order.ConfirmButton()->click();
        QCOMPARE(script.texts, refusedEdits ? (QStringList{LanStr(291), LanStr(232)}) : QStringList{LanStr(291)});
    }
    QVERIFY(order.isHidden());
    QVERIFY(!HostLog().contains("reboot"));
    QVERIFY(!HostLog().contains("init"));
    // Back on the camera page with the edits, which the camera keeps.
    QVERIFY(settings->isVisible());
    QCOMPARE(settings->curPage, 1);
    QCOMPARE(settings->ControlAs<EditBox>("exposure")->value(), 45);
    for (const RecordingCameras::Call& call : rig.host.cameras.of("SetExposeTime"))
        QCOMPARE(call.value, 45);
    QCOMPARE(rig.inForce->expose_time[0], 30);
    // Left without its confirm, the screen puts the camera back on the settings in force.
    settings->hide();
    const std::vector<RecordingCameras::Call> expected = {{"SetExposeTime", 0, 30}};
    QCOMPARE(rig.host.cameras.of("SetExposeTime").back(), expected.back());
}

// The shut-down after a reordering confirms the edits on the hidden settings screen, and
// their store fails: the screen, shown again later and hidden by an alarm, still puts the
// live tuning back.
void TestWidgetChangeCamera::unstoredConfirmLeavesTheNextHideItsTuning()
{
    OrderScreens screens(45);
    SettingsRig& rig = screens.rig;
    WizardParaWidget* settings = screens.settings;
    WidgetChangeCamera& order = *screens.order;
    settings->ControlAs<ColorButton>("btnReordering")->click();
    rig.host.fx.save = [] { return false; };
    {
        DialogScript script({[](QDialog*) { return 1; }, [](QDialog*) { return 1; }, [](QDialog*) { return 1; }});
        order.ConfirmButton()->click();
        QCOMPARE(script.texts, (QStringList{LanStr(291), LanStr(234), SettingsTr(SettingsText::NotStored)}));
    }
    QVERIFY(settings->isHidden());
    QCOMPARE(rig.inForce->expose_time[0], 45);  // in force for this run
    rig.host.fx.save = {};

    screens.OpenOnCameraPage(50);
    rig.host.cameras.calls.clear();
    settings->hide();  // an alarm
    const std::vector<RecordingCameras::Call> expected = {{"SetExposeTime", 0, 45}};
    QCOMPARE(rig.host.cameras.calls, expected);
}

void TestWidgetChangeCamera::repeatedTarget_data()
{
    QTest::addColumn<QList<int>>("targets");
    QTest::addColumn<int>("repeated");
    QTest::newRow("NO.2 NO.2 NO.1") << QList<int>{1, 1, 0} << 1;
    QTest::newRow("NO.3 NO.1 NO.2") << QList<int>{2, 0, 1} << -1;
    QTest::newRow("first and last") << QList<int>{0, 1, 2, 0} << 0;
    QTest::newRow("first pair by the first position") << QList<int>{3, 2, 2, 3} << 3;
    QTest::newRow("one camera") << QList<int>{0} << -1;
    QTest::newRow("none") << QList<int>{} << -1;
}

void TestWidgetChangeCamera::repeatedTarget()
{
    QFETCH(QList<int>, targets);
    QFETCH(int, repeated);
    QCOMPARE(RepeatedCameraTarget(targets.data(), int(targets.size())), repeated);
}

void TestWidgetChangeCamera::threeCameras()
{
    auto restoreOrder = qScopeGuard([] {
        for (int i = 0; i < 8; ++i)
            gCamNO[i] = i;
    });
    CameraRig rig(Hikvision(3));
    QCOMPARE(numCamera, 3);
    WidgetChangeCamera* screen = Screen(rig);
    QVERIFY(screen);
    QCOMPARE(screen->Combo(2)->count(), 3);
    QCOMPARE(screen->Combo(2)->itemText(2), LanStr(394).arg(3));
    QVERIFY(!screen->Combo(3));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(screen->Combo(i)->currentIndex(), i);

    // The settings screen's reordering button opens it.
    OpenSettingsScreen(rig.window);
    auto* settings = static_cast<WizardParaWidget*>(rig.window->settings_widget);
    settings->ControlAs<ColorButton>("btnReordering")->click();
    QVERIFY(!screen->isHidden());
    QVERIFY(rig.window->settings_widget->isHidden());

    const QStringList before = SerialRows(rig.window);
    Choose(screen, {2, 2, 1});
    QCOMPARE(gCamNO[0], 1);
    QCOMPARE(gCamNO[2], 0);
    {
        DialogScript script({});
        screen->ConfirmButton()->click();
        QCOMPARE(script.texts, QStringList{LanStr(361).arg(2)});
    }
    QVERIFY(!screen->isHidden());
    QCOMPARE(SerialRows(rig.window), before);

    Choose(screen, {3, 1, 2});
    {
        // The shut-down question, answered no: the order waits for the next start and
        // the settings screen comes back.
        DialogScript script({[](QDialog*) { return 0; }});
        screen->ConfirmButton()->click();
        QCOMPARE(script.texts, QStringList{LanStr(291)});
    }
    QVERIFY(screen->isHidden());
    QVERIFY(!rig.window->settings_widget->isHidden());
    QCOMPARE(SerialRows(rig.window),
             (QStringList{"HK0000002", "HK0000003", "HK0000001", "0", "0", "0", "0", "0"}));
    QVERIFY(rig.records.contains("Save SN 3: HK0000001"));
    QVERIFY(!HostLog().contains("reboot"));
    QVERIFY(!HostLog().contains("init"));
    // The choices stay for the next opening.
    QCOMPARE(screen->Combo(0)->currentIndex(), 2);
}

void TestWidgetChangeCamera::oneCamera()
{
    auto restoreOrder = qScopeGuard([] {
        for (int i = 0; i < 8; ++i)
            gCamNO[i] = i;
    });
    gCamNO[0] = 5;  // whatever an earlier screen left: the screen starts from its own order
    CameraRig rig(Hikvision(1));
    WidgetChangeCamera* screen = Screen(rig);
    QCOMPARE(screen->Combo(0)->count(), 1);
    QCOMPARE(screen->Combo(0)->itemText(0), LanStr(394).arg(1));
    QCOMPARE(gCamNO[0], 0);
    screen->show();
    DialogScript script({[](QDialog*) { return 0; }});
    screen->ConfirmButton()->click();
    QCOMPARE(script.texts, QStringList{LanStr(291)});
    QCOMPARE(SerialRows(rig.window).first(), QString("HK0000001"));
    QVERIFY(screen->isHidden());
}

QTEST_MAIN(TestWidgetChangeCamera)
#include "test_widgetchangecamera.moc"
