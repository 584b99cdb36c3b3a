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
    QTRY_COMPARE(fired.count(TimerUp0 + 2), 3);
    QTRY_COMPARE(fired.count(TimerReCheck), 3);
    QVERIFY(!owner.IsActive(TimerUp0 + 2));
    QVERIFY(!owner.IsActive(TimerReCheck));
    QVERIFY(!fired.contains(TimerUp0));
}

void TestCycleTimers::clearingTimerFiresOnce()
{
    QList<int> fired;
    QtCycleTimers timers([&](int id) { fired << id; });
    timers.Start(TimerClearNGAlarm, 5);
    timers.Start(TimerShowId, 60);
    QTRY_COMPARE(fired.count(TimerShowId), 1);
    QCOMPARE(fired.count(TimerClearNGAlarm), 1);
    QVERIFY(!timers.IsActive(TimerClearNGAlarm));
    timers.Stop(TimerShowId);
}

QTEST_GUILESS_MAIN(TestCycleTimers)
#include "test_cycletimers.moc"
