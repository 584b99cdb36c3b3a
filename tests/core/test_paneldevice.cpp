/*
 * Drives the panel functions and the touch filter directly with hand-made events, so no display,
 * lamps or event loop are needed. Panel requests end in a recording sink and host commands in a
 * log inside a work directory, and the tests compare both with the expected lists. A true result
 * from the filter means the event was swallowed, false that it goes on to its receiver. The LED
 * byte, the screen-off flag, the settings pointer and the camera number are global, so each test
 * sets them through guard objects that put them back when it ends, even after a failed check.
 */
#include "camera/cameraglobals.h"
#include "core/paneldevice.h"
#include "core/touchfilter.h"
#include "core/wizardpara.h"
#include "platform/host.h"
#include "support/workdir.h"

#include <QMouseEvent>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// Catches the device requests for one test and puts the device and its state back.
struct PanelProbe {
    // Requests in the order sent; tests clear it after their own setup calls so that it holds only
    // what the filter caused.
    QList<unsigned long> requests;
    PanelRequestSink saved;
    PanelProbe()
    {
        // The sink captures this probe's address, so the probe must stay where it was built until
        // the destructor has put the old sink back.
        saved = SetPanelRequestSink([this](unsigned long r) { requests << r; });
        ResetLEDByte();
        ScreenOffFlag() = 0;
    }
    ~PanelProbe()
    {
        SetPanelRequestSink(saved);
        ResetLEDByte();
        ScreenOffFlag() = 0;
    }
};

// Builds a left-button event at a fixed point. The buttons argument is the state after the event:
// the left button for a press or drag, none for a release or hover.
QMouseEvent Mouse(QEvent::Type type, Qt::MouseButtons buttons,
                  Qt::MouseEventSource source = Qt::MouseEventNotSynthesized)
{
    // A move changes no button, so it names none as its cause; a held button shows only in the
    // buttons state.
    return QMouseEvent(type, QPointF(10, 10), QPointF(10, 10), QPointF(10, 10),
                       type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier, source);
}

// The main window's side of the filter, with its own timers and flag.
struct FilterWindow {
    // Nothing is connected to these timers, so a test reads their interval and active state, and
    // an expiry has no effect.
    QTimer logout, lcd, tsc;
    int tscPending = 0;
    int flushes = 0;
    TouchFilterWindow window;
    FilterWindow()
    {
        window.logout_timer = &logout;
        window.lcd_timer = &lcd;
        window.tsc_timer = &tsc;
        window.tsc_pending = &tscPending;
        window.flushAll = [this] { ++flushes; };
        // Returns at once, so a pause requested by the filter does not slow the test.
        window.sleep = [](int) {};
    }
};

// Installs private settings for one test. Both times are in seconds, and the screen-off time
// travels in location_level.
struct SettingsGuard {
    // Member initialisers run before the constructor body, so the old pointer and camera number
    // are saved before they are overwritten.
    WizardPara* saved = gpWPara;
    std::unique_ptr<WizardPara> para = std::make_unique<WizardPara>();
    int savedCamera = gCameraID;
    SettingsGuard(int logoutSeconds, int screenOffSeconds, int cameraID)
    {
        para->auto_cancel_timelen = logoutSeconds;
        para->location_level = screenOffSeconds;
        gpWPara = para.get();
        gCameraID = cameraID;
    }
    ~SettingsGuard()
    {
        // Runs before the members are destroyed, so the global pointer never refers to freed
        // settings.
        gpWPara = saved;
        gCameraID = savedCamera;
    }
};

QStringList LoggedCommands(const WorkDir& dir)
{
    QStringList out;
    // Drops the first three space-separated fields of each log line and keeps the rest whole, so a
    // command's own spaces survive.
    for (const QString& line : dir.readText(QStringLiteral("sandbox/host-commands.log")).split('\n', Qt::SkipEmptyParts))
        out << line.section(' ', 3);
    return out;
}

}  // namespace

class TestPanelDevice : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs requests once for each row that requests_data adds.
    void requests_data();
    void requests();
    void darkScreenSwallowsOnlyTheWakingPress();
    void pressRestartsTheIdleTimers();
    void touchWakesOnceForTheTouchAndItsMousePress();
    void longPressCalibratesOnlyWithoutCameras();
};

// Calls as "lcd 1" / "led 5 3", one after another from a fresh byte; the requests they send.
void TestPanelDevice::requests_data()
{
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QList<unsigned long>>("expected");
    QTest::addColumn<int>("screenOff");
    QTest::addColumn<int>("ledByte");
    QTest::newRow("backlight on") << QStringList{"lcd 1"} << QList<unsigned long>{0x5A018B00UL} << 0 << 0xFF;
    QTest::newRow("backlight off") << QStringList{"lcd 0"} << QList<unsigned long>{0x5A018A00UL} << 1 << 0xFF;
    QTest::newRow("off then on") << QStringList{"lcd 0", "lcd 7"}
                                 << QList<unsigned long>{0x5A018A00UL, 0x5A018B00UL} << 0 << 0xFF;
    // 3 has its lowest bit set, so bit 5 stays 1 and 0xFF is sent; clearing bit 6 then gives 0xFF
    // - 0x40 = 0xBF. The byte travels in the low eight bits of the request.
    QTest::newRow("only the lowest bit of on counts")
        << QStringList{"led 5 3", "led 6 0"} << QList<unsigned long>{0x5A0180FFUL, 0x5A0180BFUL} << 0 << 0xBF;
    // Setting bit 7, already 1, still sends 0xBF again: a call that changes nothing is not
    // skipped. Bit 6 then returns to 1 for 0xFF, and clearing bit 7 leaves 0x7F.
    QTest::newRow("ng then ok lamps") << QStringList{"led 6 0", "led 7 1", "led 6 1", "led 7 0"}
                                      << QList<unsigned long>{0x5A0180BFUL, 0x5A0180BFUL, 0x5A0180FFUL, 0x5A01807FUL}
                                      << 0 << 0x7F;
    // Bits 8 and -1 must neither send a request nor alter the byte.
    QTest::newRow("bit outside the byte is ignored") << QStringList{"led 8 0", "led -1 0"} << QList<unsigned long>{}
                                                     << 0 << 0xFF;
}

void TestPanelDevice::requests()
{
    QFETCH(QStringList, calls);
    QFETCH(QList<unsigned long>, expected);
    QFETCH(int, screenOff);
    QFETCH(int, ledByte);
    PanelProbe probe;
    for (const QString& call : calls) {
        const QStringList w = call.split(' ');
        if (w[0] == "lcd")
            LCDOnOff(w[1].toInt());
        else
            LEDOnOff(w[1].toInt(), w[2].toInt());
    }
    QCOMPARE(probe.requests, expected);
    QCOMPARE(ScreenOffFlag(), screenOff);
    QCOMPARE(int(LEDByte()), ledByte);
}

void TestPanelDevice::darkScreenSwallowsOnlyTheWakingPress()
{
    PanelProbe probe;
    SettingsGuard settings(0, 30, 4);
    FilterWindow fw;
    TouchFilter filter;
    QWindow window;
    // Darkens the screen through the real call, so the flag is 1; its own request is then cleared
    // from the list.
    LCDOnOff(0);
    probe.requests.clear();

    auto press = Mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    auto drag = Mouse(QEvent::MouseMove, Qt::LeftButton);
    auto release = Mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    QVERIFY(filter.filter(fw.window, &window, &press));
    QCOMPARE(probe.requests, QList<unsigned long>{kLcdOnRequest});
    QCOMPARE(ScreenOffFlag(), 0);
    // The screen is lit by now, so the rest of the same gesture passes through.
    QVERIFY(!filter.filter(fw.window, &window, &drag));
    QVERIFY(!filter.filter(fw.window, &window, &release));
    auto again = Mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    QVERIFY(!filter.filter(fw.window, &window, &again));
    QCOMPARE(probe.requests.size(), 1);

    // The same press delivered on to a widget is not counted a second time.
    LCDOnOff(0);
    // A plain QObject stands in for a widget, as it is no QWindow. The flag staying at 1 shows
    // that this delivery does not wake the screen.
    QObject widgetLike;
    auto toWidget = Mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    QVERIFY(!filter.filter(fw.window, &widgetLike, &toWidget));
    QCOMPARE(ScreenOffFlag(), 1);
}

void TestPanelDevice::pressRestartsTheIdleTimers()
{
    PanelProbe probe;
    SettingsGuard settings(120, 0, 4);
    FilterWindow fw;
    TouchFilter filter;
    QWindow window;
    // The starting intervals differ from the settings so that a restart is visible: 120 s must
    // turn 5000 into 120000 ms.
    fw.logout.start(5000);
    fw.lcd.start(7000);
    auto press = Mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    QVERIFY(!filter.filter(fw.window, &window, &press));
    QVERIFY(fw.logout.isActive());
    QCOMPARE(fw.logout.interval(), 120000);
    // A setting of 0 leaves its timer alone.
    QCOMPARE(fw.lcd.interval(), 7000);
    // A release or a move without the button is no press.
    fw.logout.stop();
    auto hover = Mouse(QEvent::MouseMove, Qt::NoButton);
    auto release = Mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    QVERIFY(!filter.filter(fw.window, &window, &hover));
    QVERIFY(!filter.filter(fw.window, &window, &release));
    QVERIFY(!fw.logout.isActive());
    // With a camera interface a hold starts no calibration.
    QVERIFY(!fw.tsc.isActive());
}

void TestPanelDevice::touchWakesOnceForTheTouchAndItsMousePress()
{
    PanelProbe probe;
    SettingsGuard settings(0, 30, 4);
    FilterWindow fw;
    TouchFilter filter;
    QWindow window;
    LCDOnOff(0);
    probe.requests.clear();
    QTouchEvent begin(QEvent::TouchBegin);
    QVERIFY(filter.filter(fw.window, &window, &begin));
    // The touch has already lit the screen, so the flag alone cannot explain swallowing this
    // press; the filter has to remember the touch between calls.
    auto synthPress = Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::MouseEventSynthesizedByQt);
    QVERIFY(filter.filter(fw.window, &window, &synthPress));
    auto synthRelease = Mouse(QEvent::MouseButtonRelease, Qt::NoButton, Qt::MouseEventSynthesizedByQt);
    QVERIFY(!filter.filter(fw.window, &window, &synthRelease));
    // The next touch on a lit screen reaches the widgets, its mouse press too.
    QTouchEvent next(QEvent::TouchBegin);
    QVERIFY(!filter.filter(fw.window, &window, &next));
    auto nextPress = Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::MouseEventSynthesizedByQt);
    QVERIFY(!filter.filter(fw.window, &window, &nextPress));
    // One request covers both touches: the second found the screen lit.
    QCOMPARE(probe.requests, QList<unsigned long>{kLcdOnRequest});
}

void TestPanelDevice::longPressCalibratesOnlyWithoutCameras()
{
    WorkDir dir(false);
    QVERIFY(dir.isValid());
    // Keeps a value inherited from the caller's environment from affecting the result.
    qunsetenv("MOULD_PANEL");
    PanelProbe probe;
    // Zero times leave both idle timers out of play, and camera number 0 is the case in which a
    // press starts the hold timer; with 4, as in the other tests, it stays idle.
    SettingsGuard settings(0, 0, 0);
    FilterWindow fw;
    TouchFilter filter;
    QWindow window;

    // A short press: the hold timer runs from the press and stops at the release.
    auto press = Mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    QVERIFY(!filter.filter(fw.window, &window, &press));
    QVERIFY(fw.tsc.isActive());
    QCOMPARE(fw.tsc.interval(), 3000);
    auto release = Mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    QVERIFY(!filter.filter(fw.window, &window, &release));
    QVERIFY(!fw.tsc.isActive());
    QVERIFY(LoggedCommands(dir).isEmpty());

    // Held 3 s: the timer's slot marks the calibration, which starts at the release.
    auto hold = Mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    QVERIFY(!filter.filter(fw.window, &window, &hold));
    fw.tsc.stop();
    // Does the timer slot's work by hand instead of waiting 3 s. The flag must be set before the
    // release, which is what reads it.
    fw.tscPending = 1;
    auto lift = Mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    QVERIFY(!filter.filter(fw.window, &window, &lift));
    // The release clears the flag, so one hold leads to one calibration.
    QCOMPARE(fw.tscPending, 0);
    QCOMPARE(fw.flushes, 1);
    const QStringList commands = LoggedCommands(dir);
    // The order counts: the calibration command has to come before the reboot.
    QCOMPARE(commands, (QStringList{"./tsc", "reboot"}));
}

QTEST_MAIN(TestPanelDevice)
#include "test_paneldevice.moc"
