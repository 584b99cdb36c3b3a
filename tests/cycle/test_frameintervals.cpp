// The frame intervals a stage's wait for a fresh frame is bounded by: the longest interval
// of the last five seconds, kept per second, and the bound of three intervals within
// 1 s .. 3 s.
#include <QtTest>

#include "cycle/frameintervals.h"

class TestFrameIntervals : public QObject {
    Q_OBJECT
private slots:
    void longest_data();
    void longest();
    void waitBound_data();
    void waitBound();
};

void TestFrameIntervals::longest_data()
{
    QTest::addColumn<QList<qint64>>("frames");  // arrival times, ms
    QTest::addColumn<qint64>("now");
    QTest::addColumn<qint64>("longest");
    QTest::newRow("none") << QList<qint64>{} << qint64(1000) << qint64(0);
    QTest::newRow("one frame") << QList<qint64>{500} << qint64(1000) << qint64(0);
    QTest::newRow("10 fps") << QList<qint64>{100, 200, 300, 400, 500} << qint64(600) << qint64(100);
    // The first slow frame counts at once, where a once-a-second rate lags.
    QTest::newRow("10 fps, then one frame 0.5 s later")
        << QList<qint64>{1800, 1900, 2000, 2500} << qint64(2510) << qint64(500);
    QTest::newRow("a long interval 4 s ago still counts")
        << QList<qint64>{1000, 3000, 3100, 3200} << qint64(6900) << qint64(2000);
    QTest::newRow("one that ended over 5 s ago is forgotten")
        << QList<qint64>{1000, 3000, 4000, 5000, 6000, 7000, 8000} << qint64(8100) << qint64(1000);
    QTest::newRow("after a quiet spell, the spell's interval")
        << QList<qint64>{100, 200, 2200} << qint64(2300) << qint64(2000);
    QTest::newRow("all older than 5 s") << QList<qint64>{100, 200, 300} << qint64(6400) << qint64(0);
    QTest::newRow("a clock that went back is no interval") << QList<qint64>{500, 400, 450} << qint64(600) << qint64(50);
}

void TestFrameIntervals::longest()
{
    QFETCH(QList<qint64>, frames);
    QFETCH(qint64, now);
    QFETCH(qint64, longest);
    FrameIntervals intervals;
    for (qint64 ms : frames)
        intervals.Note(3, ms);
    QCOMPARE(intervals.Longest(3, now), longest);
    QCOMPARE(intervals.Longest(2, now), qint64(0));  // each camera its own
    intervals.Forget(3);
    QCOMPARE(intervals.Longest(3, now), qint64(0));
}

void TestFrameIntervals::waitBound_data()
{
    QTest::addColumn<qint64>("longest");
    QTest::addColumn<qint64>("bound");
    QTest::newRow("unknown") << qint64(0) << qint64(1000);
    QTest::newRow("25 fps") << qint64(40) << qint64(1000);
    QTest::newRow("2 fps") << qint64(500) << qint64(1500);
    QTest::newRow("0.5 fps") << qint64(2000) << qint64(3000);
    QTest::newRow("a long exposure") << qint64(60000) << qint64(3000);
}

void TestFrameIntervals::waitBound()
{
    QFETCH(qint64, longest);
    QFETCH(qint64, bound);
    QCOMPARE(FrameIntervals::WaitBoundMs(longest), bound);
}

QTEST_GUILESS_MAIN(TestFrameIntervals)
#include "test_frameintervals.moc"
