// A stage's wait for the frames of its moment, against one late or dropped frame of a
// healthy camera placed at every phase around the mould stage's moment, and against a
// camera whose frames come slower from some time before it: it never forbids the clamp
// nor cuts an OK pulse. A camera that stops is forbidden within twice its usual interval
// and one look of the wait, also after a stall or a drop of its pace. Through the real
// machine I/O words and board link.
#include <QtTest>

#include <array>
#include <limits>
#include <memory>

#include "core/appclock.h"
#include "cycle/frameintervals.h"
#include "support/boardcyclerig.h"

namespace {

// The cycle input comes after this much of steady frames (the usual interval known).
constexpr qint64 kInputMs = 1500;
constexpr qint64 kCycleMs = 2500;
// A camera that stopped delivers its next frame only after the cycle.
constexpr int kStoppedMs = 1000000;
// A frame time never reached.
constexpr qint64 kNever = std::numeric_limits<qint64>::max();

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

// What the cameras deliver: a frame every periodMs on a grid through gridMs; each frame of
// a camera is followed by the next one interval(camera, frame) later.
struct Frames {
    int periodMs = 40;
    qint64 gridMs = 0;
    std::function<int(int camera, qint64 frame)> interval;
};

void Deliver(BoardCycleRig& rig, const Frames& frames)
{
    const int cameras = rig.cameras.count;
    rig.DeliverFrames(cameras, frames.periodMs);
    auto next = std::make_shared<std::array<qint64, 8>>();
    next->fill(rig.Now() + frames.periodMs);
    rig.nextFrameInterval = [=](int camera) {
        // Called for each frame in turn with that frame's time in next.
        const qint64 frame = (*next)[camera];
        const int interval = frames.interval(camera, frame);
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

// One cycle whose input comes at inputMs. The moment comes from a run with steady frames.
Run RunCycle(bool pulse, const Frames& frames, qint64 inputMs = kInputMs)
{
    BoardCycleRig rig;
    Setup(rig, pulse);
    const int period = frames.periodMs;
    const qint64 first = 100 + ((frames.gridMs - 100) % period + period) % period;
    rig.Step(first - period);
    Deliver(rig, frames);
    rig.Step(inputMs - rig.Now());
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

// Steady frames every periodMs.
Frames Steady(int periodMs)
{
    return Frames{periodMs, 0, [=](int, qint64) { return periodMs; }};
}

// Camera 1's frame at lateFrameMs is followed by the next one lateIntervalMs later, then
// the pace goes on.
Frames OneLate(int periodMs, qint64 lateFrameMs, int lateIntervalMs)
{
    return Frames{periodMs, lateFrameMs, [=](int camera, qint64 frame) {
                      return camera == 0 && frame == lateFrameMs ? lateIntervalMs : periodMs;
                  }};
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

// Camera 1 delivers its last frame at moment + phase, for each phase from firstPhase to 0
// (stepMs apart), with frames(last) as what it and the others deliver.
// Its wait must forbid (the clamp in the level mode, the OK pulse cut in the pulse mode)
// later than earliest and no later than latest after the moment; what is not so.
QStringList StopFaults(bool pulse, qint64 moment, qint64 inputMs, qint64 firstPhase, int stepMs, qint64 earliest,
                       qint64 latest, const std::function<Frames(qint64 last)>& frames)
{
    QStringList faults;
    for (qint64 phase = firstPhase; phase <= 0; phase += stepMs) {
        const Run run = RunCycle(pulse, frames(moment + phase), inputMs);
        const qint64 forbidden = pulse ? FirstChange(run, 0, false, moment) : FirstChange(run, 0, true, moment);
        const qint64 after = forbidden - moment;
        if (forbidden < 0)
            faults << QString("phase %1: never forbidden").arg(phase);
        else if (after <= earliest || after > latest)
            faults << QString("phase %1: forbidden %2 ms after the moment").arg(phase).arg(after);
    }
    return faults;
}

}  // namespace

class TestFrameWaits : public QObject {
    Q_OBJECT
private slots:
    void phaseSweep_data();
    void phaseSweep();
    void paceDrop_data();
    void paceDrop();
};

void TestFrameWaits::phaseSweep_data()
{
    QTest::addColumn<bool>("pulse");
    QTest::addColumn<int>("periodMs");
    QTest::addColumn<int>("interval");  // camera 1's odd interval in percent of its pace; 0 it stops
    QTest::addColumn<int>("stallMs");   // when it stops: a stall that long 2 s before
    for (bool pulse : {false, true})
        for (int period : {100, 40}) {
            for (int interval : {150, 200, 0}) {
                const char* what = interval == 150 ? "one late frame (+50 %)"
                                   : interval == 200 ? "one dropped frame"
                                                     : "the camera stops";
                QTest::addRow("%s, %d fps, %s", pulse ? "pulse" : "level", 1000 / period, what)
                    << pulse << period << interval << 0;
            }
            // A stall never becomes the pace: the stop is seen as fast as without it.
            QTest::addRow("%s, %d fps, a 600 ms stall, then the camera stops", pulse ? "pulse" : "level",
                          1000 / period)
                << pulse << period << 0 << 600;
        }
}

void TestFrameWaits::phaseSweep()
{
    QFETCH(bool, pulse);
    QFETCH(int, periodMs);
    QFETCH(int, interval);
    QFETCH(int, stallMs);
    // The moment, from a cycle with steady frames.
    const Run steady = RunCycle(pulse, Steady(periodMs));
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
            const Run run = RunCycle(pulse, OneLate(periodMs, moment + phase, odd));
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
    const QStringList faults =
        StopFaults(pulse, moment, kInputMs, -periodMs + 2, 2, 2 * periodMs, 2 * (periodMs + 3) + 3, [=](qint64 last) {
            // The stall begins 2 s before the last frame; the frames after it keep the grid.
            const qint64 stall = last - 2000;
            return Frames{periodMs, last, [=](int camera, qint64 frame) {
                              if (camera == 0 && frame >= last)
                                  return kStoppedMs;
                              return camera == 0 && frame == stall && stallMs > 0 ? stallMs : periodMs;
                          }};
        });
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
}

void TestFrameWaits::paceDrop_data()
{
    QTest::addColumn<bool>("pulse");
    QTest::addColumn<int>("periodMs");
    QTest::addColumn<int>("slowMs");  // the new pace's interval
    QTest::addColumn<bool>("all");    // every camera slows down, else camera 1
    const QList<QPair<int, int>> drops{{40, 100}, {40, 125}, {40, 150}, {40, 200}, {100, 300}};
    for (bool pulse : {false, true})
        for (const auto& [period, slow] : drops)
            for (bool all : {false, true})
                QTest::addRow("%s, %d -> %d ms, %s", pulse ? "pulse" : "level", period, slow,
                              all ? "every camera" : "camera 1")
                    << pulse << period << slow << all;
}

// A camera whose frames come slower from some moment on (a longer exposure, a lower rate)
// is healthy: from its second slow interval on its wait takes the new pace. 82 phases of
// the change, from 0.7 s to 4.5 s before the mould stage's moment. When its frames then
// stop, its wait forbids within twice the new interval (a third of the 1 s bound at most)
// and one look.
void TestFrameWaits::paceDrop()
{
    QFETCH(bool, pulse);
    QFETCH(int, periodMs);
    QFETCH(int, slowMs);
    QFETCH(bool, all);
    // Steady frames for half a second before the earliest change (the mould stage's moment
    // is 1.5 s after the input in the level mode, 0.7 s in the pulse mode).
    const qint64 inputMs = pulse ? 4400 : 3600;
    const Run steady = RunCycle(pulse, Steady(periodMs), inputMs);
    QCOMPARE(HealthyFault(steady, pulse), QString());
    const qint64 moment = steady.moment;
    const auto slower = [=](qint64 change, qint64 stop) {
        return Frames{periodMs, change, [=](int camera, qint64 frame) {
                          if (camera == 0 && frame >= stop)
                              return kStoppedMs;
                          return (camera == 0 || all) && frame >= change ? slowMs : periodMs;
                      }};
    };

    constexpr int phases = 82;
    QStringList faults;
    for (int k = 0; k < phases; ++k) {
        const qint64 before = 700 + k * 3800 / (phases - 1);
        const Run run = RunCycle(pulse, slower(moment - before, kNever), inputMs);
        QCOMPARE(run.moment, moment);
        const QString fault = HealthyFault(run, pulse);
        if (!fault.isEmpty())
            faults << QString("%1 ms before: %2").arg(before).arg(fault);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(QString("%1 of %2 phases: ").arg(faults.size()).arg(phases) + faults.join("; ")));

    // The change comes about 2 s before the last frame, on the new pace's grid.
    const qint64 changeBefore = slowMs * ((2000 + slowMs - 1) / slowMs);
    const qint64 third = FrameIntervals::WaitBoundMs(slowMs + 3) / 3;
    // In the pulse mode only a running OK pulse shows the forbid: the product stage's, from
    // its frame after its moment (0.2 s before the mould stage's) for 0.5 s.
    const qint64 firstPhase = pulse ? std::max(-slowMs + 2, -150) : -slowMs + 2;
    faults = StopFaults(pulse, moment, inputMs, firstPhase, std::max(2, slowMs / 8), std::min<qint64>(2 * slowMs, third),
                        std::min<qint64>(2 * (slowMs + 3), third) + 3,
                        [=](qint64 last) { return slower(last - changeBefore, last); });
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
}

QTEST_GUILESS_MAIN(TestFrameWaits)
#include "test_framewaits.moc"
