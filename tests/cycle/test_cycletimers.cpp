// The cycle's timers on the Qt event loop: a started timer keeps firing until its slot
// stops it, a restart moves it, the alarm-clearing timer fires once.

#include <QtTest>

#include "cycle/cycleadapters.h"

class TestCycleTimers : public QObject {
    Q_OBJECT
private slots:
    void firesUntilStopped();
    void clearingTimerFiresOnce();
};

namespace {
// Waits for the timers' own events, never for a time: the cap only ends a test whose
// timer never fires.
constexpr int kCapMs = 60000;
}  // namespace

void TestCycleTimers::firesUntilStopped()
{
    QList<int> fired;
    QtCycleTimers* timers = nullptr;
    QtCycleTimers owner([&](int id) {
        fired << id;
        if (fired.count(id) == 3)
            timers->Stop(id);  // as the slots do at expiry
    });
    timers = &owner;
    owner.Start(TimerUp0 + 2, 5);
    owner.Start(TimerReCheck, 5);
    QVERIFY(owner.IsActive(TimerUp0 + 2));
    QVERIFY(!owner.IsActive(TimerUp0));
    QTRY_COMPARE_WITH_TIMEOUT(fired.count(TimerUp0 + 2), 3, kCapMs);
    QTRY_COMPARE_WITH_TIMEOUT(fired.count(TimerReCheck), 3, kCapMs);
    QVERIFY(!owner.IsActive(TimerUp0 + 2));
    QVERIFY(!owner.IsActive(TimerReCheck));
    QVERIFY(!fired.contains(TimerUp0));
}

void TestCycleTimers::clearingTimerFiresOnce()
{
    // The result display's timer is repeating: its slot stops it at expiry, as the
    // window's slot does, so it fires exactly once however late the test looks. By then
    // the clearing timer, due twelve times over, has fired once.
    QList<int> fired;
    QtCycleTimers* timers = nullptr;
    QtCycleTimers owner([&](int id) {
        fired << id;
        if (id == TimerShowId)
            timers->Stop(id);
    });
    timers = &owner;
    owner.Start(TimerClearNGAlarm, 5);
    owner.Start(TimerShowId, 60);
    QTRY_COMPARE_WITH_TIMEOUT(fired.count(TimerShowId), 1, kCapMs);
    QCOMPARE(fired.count(TimerClearNGAlarm), 1);
    QVERIFY(!owner.IsActive(TimerClearNGAlarm));
    QVERIFY(!owner.IsActive(TimerShowId));
}

QTEST_GUILESS_MAIN(TestCycleTimers)
#include "test_cycletimers.moc"
