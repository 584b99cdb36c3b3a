// The frame intervals a stage's wait for a fresh frame is bounded by: the longest interval
// of the last five seconds, kept per second, and the bound of three intervals within
// 1 s .. 3 s; the usual interval after which the wait forbids, gaps and stalls left out,
// a slower pace taken from its second interval on.
#include <QtTest>

#include "cycle/frameintervals.h"

class TestFrameIntervals : public QObject {
    Q_OBJECT
private slots:
    void longest_data();
    void longest();
    void waitBound_data();
    void waitBound();
    void usual_data();
    void usual();
    void pastUsual_data();
    void pastUsual();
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

namespace {

// Frames every periodMs from fromMs up to and with toMs.
QList<qint64> Frames(qint64 fromMs, qint64 toMs, qint64 periodMs)
{
    QList<qint64> frames;
    for (qint64 t = fromMs; t <= toMs; t += periodMs)
        frames << t;
    return frames;
}

}  // namespace

void TestFrameIntervals::usual_data()
{
    QTest::addColumn<QList<qint64>>("frames");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<qint64>("usual");
    QTest::newRow("none") << QList<qint64>{} << qint64(1000) << qint64(0);
    QTest::newRow("25 fps") << Frames(0, 2000, 40) << qint64(2010) << qint64(40);
    // A gap longer than 1 s is no pace, however many frames follow it.
    QTest::newRow("25 fps, a 4 s gap, 25 fps again")
        << Frames(0, 1000, 40) + Frames(5000, 5700, 40) << qint64(5710) << qint64(40);
    // An 8 s gap: the interval ended 0.7 s ago, the frames before it are forgotten.
    QTest::newRow("an 8 s gap") << Frames(0, 1000, 40) + Frames(9000, 9700, 40) << qint64(9710) << qint64(40);
    // Shorter than 1 s, but more than three times the median: a stall.
    QTest::newRow("a 400 ms stall at 25 fps")
        << Frames(0, 1000, 40) + Frames(1400, 2000, 40) << qint64(2010) << qint64(40);
    // Over 1 s is a gap even where the pace is slow enough that three times the median
    // would keep it.
    QTest::newRow("2.5 fps, one 1.1 s gap")
        << Frames(0, 2000, 400) + Frames(3100, 4300, 400) << qint64(4310) << qint64(400);
    // A camera that really runs slowly keeps its pace.
    QTest::newRow("2 fps") << Frames(0, 3000, 500) << qint64(3010) << qint64(500);
    // The median still says 10 fps: the slow intervals are the pace all the same.
    QTest::newRow("10 fps, 2 fps for 2 s")
        << Frames(0, 2000, 100) + Frames(2500, 4500, 500) << qint64(4510) << qint64(500);
    QTest::newRow("10 fps, 2 fps for 4 s")
        << Frames(1000, 2000, 100) + Frames(2500, 6500, 500) << qint64(6510) << qint64(500);
    // A drop of more than three times is the pace from its second slow interval on; one
    // slow interval alone is a stall until another follows.
    QTest::newRow("25 fps, then 8 fps, two intervals")
        << Frames(0, 2000, 40) + Frames(2125, 2250, 125) << qint64(2260) << qint64(125);
    QTest::newRow("25 fps, then one 125 ms interval")
        << Frames(0, 2000, 40) + QList<qint64>{2125} << qint64(2130) << qint64(40);
    QTest::newRow("25 fps, then 5 fps, two intervals")
        << Frames(0, 2000, 40) + Frames(2200, 2400, 200) << qint64(2410) << qint64(200);
    QTest::newRow("10 fps, then 3.3 fps, two intervals")
        << Frames(0, 2000, 100) + QList<qint64>{2303, 2606} << qint64(2610) << qint64(303);
    QTest::newRow("a 600 ms stall, then 5 fps")
        << Frames(0, 2000, 40) + QList<qint64>{2600} + Frames(2800, 3200, 200) << qint64(3210) << qint64(200);
    // Two stalls of one length, far apart, are no pace: a stop after them is seen at 25 fps.
    QTest::newRow("two 600 ms stalls 2 s apart at 25 fps")
        << Frames(0, 1000, 40) + Frames(1600, 3000, 40) + Frames(3600, 4000, 40) << qint64(4010) << qint64(40);
    QTest::newRow("25 fps, then 130 ms and 40 ms by turns")
        << Frames(0, 2000, 40) + QList<qint64>{2130, 2170, 2300, 2340, 2470, 2510} << qint64(2520) << qint64(130);
    // Intervals over 1 s are gaps even when they recur.
    QTest::newRow("25 fps, then two 1.1 s intervals")
        << Frames(0, 2000, 40) + QList<qint64>{3100, 4200} << qint64(4210) << qint64(40);
    // Back at the fast pace, the slow one holds while it is in the window, as a drop of
    // less than three times does; once half of it has left, what is left is a stall.
    QTest::newRow("8 fps, then 25 fps again")
        << Frames(0, 1000, 40) + Frames(1125, 1625, 125) + Frames(1665, 3000, 40) << qint64(3010) << qint64(125);
    QTest::newRow("8 fps for two intervals, one left the window")
        << Frames(0, 1000, 40) + Frames(1125, 1250, 125) + Frames(1290, 6500, 40) << qint64(6200) << qint64(40);
    QTest::newRow("jitter +-50 % around 100 ms")
        << QList<qint64>{0, 60, 210, 290, 440, 490, 600, 750, 800, 940} << qint64(950) << qint64(150);
    QTest::newRow("all older than 5 s") << Frames(0, 1000, 40) << qint64(6100) << qint64(0);
}

void TestFrameIntervals::usual()
{
    QFETCH(QList<qint64>, frames);
    QFETCH(qint64, now);
    QFETCH(qint64, usual);
    FrameIntervals intervals;
    for (qint64 ms : frames)
        intervals.Note(5, ms);
    QCOMPARE(intervals.Usual(5, now), usual);
    intervals.Forget(5);
    QCOMPARE(intervals.Usual(5, now), qint64(0));
}

void TestFrameIntervals::pastUsual_data()
{
    QTest::addColumn<qint64>("usual");
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<qint64>("past");
    // Room for one late or dropped frame: twice the usual interval.
    QTest::newRow("25 fps") << qint64(40) << qint64(1000) << qint64(80);
    QTest::newRow("10 fps") << qint64(100) << qint64(1000) << qint64(200);
    QTest::newRow("10 fps with jitter") << qint64(150) << qint64(1000) << qint64(300);
    QTest::newRow("6 fps") << qint64(166) << qint64(1000) << qint64(332);
    QTest::newRow("unknown") << qint64(0) << qint64(1000) << qint64(200);
    // Never later than a third of the bound.
    QTest::newRow("5 fps, 1 s bound") << qint64(200) << qint64(1000) << qint64(333);
    QTest::newRow("2 fps") << qint64(500) << qint64(1500) << qint64(500);
    QTest::newRow("1 fps, 3 s bound") << qint64(1000) << qint64(3000) << qint64(1000);
}

void TestFrameIntervals::pastUsual()
{
    QFETCH(qint64, usual);
    QFETCH(qint64, bound);
    QFETCH(qint64, past);
    QCOMPARE(FrameIntervals::PastUsualMs(usual, bound), past);
}

QTEST_GUILESS_MAIN(TestFrameIntervals)
#include "test_frameintervals.moc"
