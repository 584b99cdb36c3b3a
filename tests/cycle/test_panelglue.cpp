// The panel's touch filter as the program runs it: the application object filters the
// real delivery of presses to the main window and works the window's own timers. The
// timers are fired by the test instead of waited for; the wait before the calibration's
// reboot and the closing of the databases are caught.
#include <QtTest>

#include <QPushButton>

#include "camera/cameraglobals.h"
#include "core/catalogue.h"
#include "core/mapplication.h"
#include "core/paneldevice.h"
#include "core/windowlink.h"
#include "core/wizardpara.h"
#include "cycle/darorodava.h"
#include "platform/host.h"
#include "support/camerarig.h"
#include "support/scriptedseam.h"
#include "uikit/colorbutton.h"
#include "uikit/drawuserwidget.h"
#include "uikit/kitglobals.h"
#include "uikit/messagebox.h"
#include "uikit/usermanager.h"

namespace {

const cv::Size kSize(160, 128);

std::vector<SimCameras::Camera> OneCamera()
{
    return {{7, QStringLiteral("HK0000001"), {UniformImage(kSize, 60)}, true}};
}

// A timer's time has come.
void Fire(QTimer* timer)
{
    QVERIFY(timer->isActive());
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
}

QStringList LoggedCommands()
{
    QFile log(Host::commandLogPath());
    QStringList out;
    if (log.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QString& line : QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts))
            out << line.section(' ', 3);
    }
    return out;
}

// The main window shown with a button on it, the settings' idle times, the waits and the
// database closing caught.
struct Panel {
    explicit Panel(const std::vector<SimCameras::Camera>& cameras, int logoutSeconds = 60, int screenOffSeconds = 120)
        : rig(cameras, [=](WizardPara& p) {
              p.auto_cancel_timelen = logoutSeconds;
              p.location_level = screenOffSeconds;
          })
    {
        w = rig.window;
        button = new QPushButton(QStringLiteral("target"), w);
        button->setGeometry(300, 300, 200, 100);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        w->show();
        button->raise();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        savedSleep = App()->SetSleep([this](int ms) { sleeps << ms; });
        MainWindowLink().flushAll = [this] { ++flushes; };
        ScreenOffFlag() = 0;
        startCommands = int(LoggedCommands().size());
    }
    ~Panel()
    {
        App()->SetSleep(savedSleep);
        ScreenOffFlag() = 0;
    }
    static MApplication* App() { return static_cast<MApplication*>(QCoreApplication::instance()); }
    QWindow* Window() const { return w->windowHandle(); }
    QPoint OnButton() const { return button->geometry().center(); }
    void Press(QPoint at) { QTest::mousePress(Window(), Qt::LeftButton, {}, at); }
    void Release(QPoint at) { QTest::mouseRelease(Window(), Qt::LeftButton, {}, at); }
    // The host commands since the window stood.
    QStringList Commands() const { return LoggedCommands().mid(startCommands); }
    void Tap(QPoint at)
    {
        Press(at);
        Release(at);
    }

    CameraRig rig;
    DaRoRodava* w = nullptr;
    QPushButton* button = nullptr;
    int clicks = 0;
    int flushes = 0;
    int startCommands = 0;
    QList<int> sleeps;
    MApplication::Sleep savedSleep;
};

}  // namespace

class TestPanelGlue : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { FillLanStr(); }
    void screenOffAndTheWakingPress();
    void automaticLogOut();
    void longPressCalibratesWithoutCameras();
    void longPressDoesNothingWithCameras();
};

void TestPanelGlue::screenOffAndTheWakingPress()
{
    Panel panel(OneCamera());
    panel.Tap(panel.OnButton());
    QCOMPARE(panel.clicks, 1);
    QTimer* lcd = panel.w->lcd_timer;
    QVERIFY(lcd->isActive());
    QCOMPARE(lcd->interval(), 120 * 1000);

    Fire(lcd);
    QVERIFY(!lcd->isActive());
    QCOMPARE(ScreenOffFlag(), 1);
    // The press that wakes the screen reaches nothing; its release and the next tap do.
    panel.Tap(panel.OnButton());
    QCOMPARE(ScreenOffFlag(), 0);
    QCOMPARE(panel.clicks, 1);
    QVERIFY(lcd->isActive());
    panel.Tap(panel.OnButton());
    QCOMPARE(panel.clicks, 2);
}

void TestPanelGlue::automaticLogOut()
{
    Panel panel(OneCamera(), 45, 0);
    panel.w->state.loginLevel = 2;
    QString message;
    QVERIFY(UserManager::Instance()->changeUser(QStringLiteral("admin"), QStringLiteral("2716"), message));
    panel.w->user_widget->Reset(false);  // the account page open
    QCOMPARE(panel.w->user_widget->loginButton->text(), LanStr(610));
    panel.Tap(QPoint(5, 5));
    QTimer* logout = panel.w->logout_timer;
    QVERIFY(logout->isActive());
    QCOMPARE(logout->interval(), 45 * 1000);
    // Screen-off 0: that timer is left alone.
    QVERIFY(!panel.w->lcd_timer->isActive());

    // Each press starts the time anew.
    logout->stop();
    panel.Tap(QPoint(5, 5));
    QVERIFY(logout->isActive());

    Fire(logout);
    QVERIFY(!logout->isActive());
    QCOMPARE(panel.w->state.loginLevel, 0);
    QCOMPARE(UserManager::Instance()->getUserType(), 0);
    // The open page now shows nobody logged in.
    QVERIFY(panel.w->user_widget->isVisible());
    QCOMPARE(panel.w->user_widget->loginButton->text(), LanStr(607));
}

void TestPanelGlue::longPressCalibratesWithoutCameras()
{
    Panel panel({});
    QCOMPARE(gCameraID, 0);
    QTimer* hold = panel.w->tsc_timer;

    // A short press: the hold timer runs from the press and stops at the release.
    panel.Press(panel.OnButton());
    QVERIFY(hold->isActive());
    QCOMPARE(hold->interval(), 3000);
    panel.Release(panel.OnButton());
    QVERIFY(!hold->isActive());

    // Held 3 s: entry 370 is shown without waiting, and the release calibrates.
    panel.Press(panel.OnButton());
    Fire(hold);
    QVERIFY(!hold->isActive());
    QVERIFY(gpWarnBox->isVisible());
    QCOMPARE(gpWarnBox->text(), LanStr(370));
    QCOMPARE(panel.w->state.calibPending, 1);
    QVERIFY(panel.Commands().isEmpty());
    panel.Release(panel.OnButton());
    QCOMPARE(panel.Commands(), (QStringList{"./tsc", "reboot"}));
    QCOMPARE(panel.sleeps, QList<int>{500});
    QCOMPARE(panel.flushes, 1);
    QCOMPARE(panel.w->state.calibPending, 0);
    gpWarnBox->hide();
    CheckNothingRan();
}

void TestPanelGlue::longPressDoesNothingWithCameras()
{
    Panel panel(OneCamera());
    QVERIFY(gCameraID != 0);
    panel.Press(panel.OnButton());
    QVERIFY(!panel.w->tsc_timer->isActive());
    panel.w->TSClibrate();  // even a late tick of the hold timer
    QCOMPARE(panel.w->state.calibPending, 0);
    panel.Release(panel.OnButton());
    QVERIFY(panel.Commands().isEmpty());
}

int main(int argc, char** argv)
{
    // The program's own application object, whose filter sees every event first.
    MApplication app(argc, argv);
    TestPanelGlue test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_panelglue.moc"
