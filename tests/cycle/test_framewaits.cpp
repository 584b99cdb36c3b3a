// A stage's wait for the frames of its moment, against one late or dropped frame of a
// healthy camera placed at every phase around the mould stage's moment: it never forbids
// the clamp nor cuts an OK pulse. A camera that stops is forbidden within twice its usual
// interval and one look of the wait. Through the real machine I/O words and board link.
#include <QtTest>

#include <array>
#include <memory>

#include "core/appclock.h"
#include "support/boardcyclerig.h"

namespace {

// The cycle input comes after this much of steady frames (the usual interval known).
constexpr qint64 kInputMs = 1500;
constexpr qint64 kCycleMs = 2500;
// A camera that stopped delivers its next frame only after the cycle.
constexpr int kStoppedMs = 1000000;

bool On(int word, int output)
{
    return (word >> output) & 1;
}

// Level mode: the standard function with the product and the mould stage, the mould stage
// judged 1.5 s after the input and its clamp not forbidden before (pre-cut 100): only
// its wait can forbid it. Pulse mode: four cameras, the mould stage's moment 0.2 s after
// the product stage's, inside that stage's OK pulse of 0.5 s.
void Setup(BoardCycleRig& rig, bool pulse)
{
    rig.para.system_function = 0;
    rig.para.enable_product_detect = 1;
    rig.para.trigInDelay[0] = 5;
    rig.para.trigInDelay[1] = pulse ? 2 : 10;
    rig.para.pre_cut_time = 100;
    rig.para.enable_ok_ng_pulse = pulse ? 1 : 0;
    rig.para.mold_pulse = pulse ? 5 : 0;
    rig.para.input_timeout_len = 0;
    rig.Configure(pulse ? 4 : 2);
}

// Every camera delivers every periodMs from now on; camera 1's frame at lateFrameMs is
// followed by the next one lateIntervalMs later, then the pace goes on.
void Deliver(BoardCycleRig& rig, int periodMs, qint64 lateFrameMs, int lateIntervalMs)
{
    const int cameras = rig.cameras.count;
    rig.DeliverFrames(cameras, periodMs);
    auto next = std::make_shared<std::array<qint64, 8>>();
    next->fill(rig.Now() + periodMs);
    rig.nextFrameInterval = [=](int camera) {
        // Called for each frame in turn with that frame's time in next.
        const qint64 frame = (*next)[camera];
        const int interval = camera == 0 && frame == lateFrameMs ? lateIntervalMs : periodMs;
        (*next)[camera] = frame + interval;
        return interval;
    };
}

struct Run {
    QList<int> words;
    QList<qint64> times;
    qint64 input = 0;
    qint64 moment = -1;  // the mould stage's moment: when its wait began
    bool lost = false;
    int mouldJudgings = 0;
};

// One cycle with camera 1's frame at moment + phase followed by an interval of
// lateIntervalMs. The moment comes from a run with steady frames.
Run RunCycle(bool pulse, int periodMs, qint64 phase, int lateIntervalMs, qint64 moment)
{
    BoardCycleRig rig;
    Setup(rig, pulse);
    const qint64 lateFrame = moment + phase;
    // The frames' grid is placed so that camera 1 has a frame exactly then.
    const qint64 first = 100 + ((lateFrame - 100) % periodMs + periodMs) % periodMs;
    rig.Step(first - periodMs);
    Deliver(rig, periodMs, lateFrame, lateIntervalMs);
    rig.Step(kInputMs - rig.Now());
    rig.ForgetWords();
    Run run;
    run.input = rig.Now();
    rig.Pulse(0, 100);
    rig.Step(run.input + kCycleMs - rig.Now());
    // Every judging waits for a frame taken after its moment: the one wait of the stage.
    run.moment = rig.state.frameWaitSinceMs[1] - (AppSteadyMs() - rig.Now());
    run.words = rig.BoardWords();
    run.times = rig.BoardWordTimes();
    run.lost = !rig.cameras.declaredLost.isEmpty();
    run.mouldJudgings = rig.JudgedAt(1).size();
    return run;
}

// When output first went on (on) or off after fromMs; -1 never.
qint64 FirstChange(const Run& run, int output, bool on, qint64 fromMs)
{
    for (int i = 1; i < run.words.size(); ++i)
        if (run.times[i] >= fromMs && On(run.words[i], output) == on && On(run.words[i - 1], output) != on)
            return run.times[i];
    return -1;
}

// What is wrong with the outputs of a healthy cycle; empty when nothing.
QString HealthyFault(const Run& run, bool pulse)
{
    if (run.lost)
        return "a camera declared lost";
    if (run.mouldJudgings != 1)
        return QString("the mould stage judged %1 times").arg(run.mouldJudgings);
    if (!pulse) {
        for (int i = 0; i < run.words.size(); ++i)
            if (On(run.words[i], 0))
                return QString("clamp forbidden %1 ms after the moment").arg(run.times[i] - run.moment);
        return {};
    }
    // Each OK pair's pulse rises once and stands its 0.5 s.
    for (int output : {0, 1}) {
        int rises = 0;
        qint64 rose = -1;
        for (int i = 1; i < run.words.size(); ++i) {
            if (On(run.words[i], output) && !On(run.words[i - 1], output)) {
                ++rises;
                rose = run.times[i];
            } else if (!On(run.words[i], output) && On(run.words[i - 1], output) && run.times[i] - rose < 500) {
                return QString("output %1's pulse cut %2 ms after the moment").arg(output).arg(run.times[i] - run.moment);
            }
        }
        if (rises != 1)
            return QString("output %1 rose %2 times").arg(output).arg(rises);
    }
    return {};
}

}  // namespace

class TestFrameWaits : public QObject {
    Q_OBJECT
private slots:
    void phaseSweep_data();
    void phaseSweep();
};

void TestFrameWaits::phaseSweep_data()
{
    QTest::addColumn<bool>("pulse");
    QTest::addColumn<int>("periodMs");
    QTest::addColumn<int>("interval");  // camera 1's odd interval in percent of its pace; 0 it stops
    for (bool pulse : {false, true})
        for (int period : {100, 40})
            for (int interval : {150, 200, 0}) {
                const char* what = interval == 150 ? "one late frame (+50 %)"
                                   : interval == 200 ? "one dropped frame"
                                                     : "the camera stops";
                QTest::addRow("%s, %d fps, %s", pulse ? "pulse" : "level", 1000 / period, what)
                    << pulse << period << interval;
            }
}

void TestFrameWaits::phaseSweep()
{
    QFETCH(bool, pulse);
    QFETCH(int, periodMs);
    QFETCH(int, interval);
    // The moment, from a cycle with steady frames.
    const Run steady = RunCycle(pulse, periodMs, 0, periodMs, 1000);
    QCOMPARE(HealthyFault(steady, pulse), QString());
    const qint64 moment = steady.moment;
    QVERIFY(moment > steady.input);

    if (interval > 0) {
        // The odd interval at every phase (2 ms steps) from wholly before the moment to
        // just after it.
        const int odd = periodMs * interval / 100;
        QStringList faults;
        int phases = 0;
        for (qint64 phase = -odd - 4; phase <= 4; phase += 2, ++phases) {
            const Run run = RunCycle(pulse, periodMs, phase, odd, moment);
            QCOMPARE(run.moment, moment);
            const QString fault = HealthyFault(run, pulse);
            if (!fault.isEmpty())
                faults << QString("phase %1: %2").arg(phase).arg(fault);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(QString("%1 of %2 phases: ").arg(faults.size()).arg(phases) + faults.join("; ")));
        return;
    }
    // Camera 1's last frame comes at a phase before the moment: its wait forbids past
    // twice the usual interval (the intervals as taken by 3 ms passes, up to 3 ms
    // longer), within one 3 ms look.
    const qint64 latest = 2 * (periodMs + 3) + 3;
    for (qint64 phase = -periodMs + 2; phase <= 0; phase += 2) {
        const Run run = RunCycle(pulse, periodMs, phase, kStoppedMs, moment);
        const qint64 forbidden = pulse ? FirstChange(run, 0, false, moment) : FirstChange(run, 0, true, moment);
        QVERIFY2(forbidden >= 0, qPrintable(QString("phase %1").arg(phase)));
        const qint64 after = forbidden - moment;
        QVERIFY2(after > 2 * periodMs && after <= latest,
                 qPrintable(QString("phase %1: %2 ms after the moment").arg(phase).arg(after)));
    }
}

QTEST_GUILESS_MAIN(TestFrameWaits)
#include "test_framewaits.moc"
