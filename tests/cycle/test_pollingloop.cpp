// The polling pass over the cycle's fakes: the I/O-link warning, the lost-camera branch
// with its 3 s retry and the set's return, frames taken and shown, and the order of a
// pass's calls.
#include <QtTest>

#include "core/catalogue.h"
#include "cycle/frameintervals.h"
#include "cycle/pollingloop.h"
#include "core/cycleglobals.h"
#include "support/boardcyclerig.h"
#include "support/cyclerig.h"
#include "support/glogcapture.h"

namespace {

// The cycle's camera slots and the pass's are the same cameras: one lost flag (gisLost).
class FakePollingCameras : public PollingCameras {
public:
    explicit FakePollingCameras(bool& lost) : lost(lost) {}
    int Count() override { return count; }
    bool Lost() override { return lost; }
    void Check(int camera) override
    {
        calls << QString("check %1").arg(camera);
        if (goneOnCheck)
            lost = true;
    }
    void Restart() override
    {
        calls << "restart";
        if (!replugged)
            return;
        // The library lists every camera again and the set is reopened; a camera that
        // then fails to open is checked and the set is lost again at once.
        lost = false;
        if (failsToOpen)
            lost = true;
    }
    void WhiteBalance(int camera) override { calls << QString("wb %1").arg(camera); }
    bool TakeFrame(int camera) override
    {
        const bool waiting = frameWaiting[camera];
        frameWaiting[camera] = false;
        return waiting;
    }
    void Refresh(int camera) override { calls << QString("refresh %1").arg(camera); }

    int count = 2;
    bool& lost;
    bool replugged = false;
    bool failsToOpen = false;
    bool goneOnCheck = false;
    bool frameWaiting[8] = {};
    QStringList calls;
};

class FakePollingScreen : public PollingScreen {
public:
    bool LostComBoxVisible() override { return visible; }
    void ShowLostComBox(const QString& t) override
    {
        visible = true;
        text = t;
        ++shows;
    }
    void SetLostComText(const QString& t) override { text = t; }
    void RepaintIOStatus() override { ++strips; }
    int ImageSource() override { return source; }

    bool visible = false;
    QString text;
    int shows = 0;
    int strips = 0;
    int source = -1;
};

struct LoopRig {
    CycleRig cycle;
    FakePollingCameras cameras{cycle.cameras.lost};
    FakePollingScreen screen;
    bool edges[8] = {};
    int kept = 0;  // inputs the link kept rises or falls of since the last read
    QStringList reads;  // "drop" and "edge i", in order
    std::unique_ptr<PollingLoop> loop;

    LoopRig()
    {
        cycle.Configure(2);
        PollingLoop::Seams seams;
        seams.io = &cycle.io;
        seams.timers = &cycle.timers;
        seams.sinks = &cycle.sinks;
        seams.cameras = &cameras;
        seams.screen = &screen;
        seams.inputEdge = [this](int i) {
            reads << QString("edge %1").arg(i);
            return std::exchange(edges[i], false);
        };
        seams.dropKeptEdges = [this] {
            reads << "drop";
            return std::exchange(kept, 0);
        };
        loop = std::make_unique<PollingLoop>(cycle.state, cycle.para, *cycle.cycle, seams);
    }
};

// The camera set as the polling loop sees it, over a cycle rig's cameras: frames come
// by the rig's schedule; after Replug the set is back at the next restart, whose
// reopened cameras start their acquisition anew.
class RigPollingCameras : public PollingCameras {
public:
    explicit RigPollingCameras(CycleRig& rig) : rig(rig) {}
    int Count() override { return rig.cameras.count; }
    bool Lost() override { return rig.cameras.lost; }
    void Check(int) override {}
    void Restart() override
    {
        // Every try starts the silent cameras' count afresh (CameraRestart).
        std::fill(std::begin(rig.state.noFrameSeconds), std::end(rig.state.noFrameSeconds), 0);
        if (!replugged)
            return;
        replugged = false;
        rig.cameras.lost = false;
        backAt = rig.Now();
        for (int c = 0; c < rig.cameras.count; ++c) {
            rig.RestartAcquisition(c);
            rig.Deliver(c, true);
        }
        if (lateCamera >= 0 && firstFrameMs >= 0)
            rig.NextFrameIn(lateCamera, firstFrameMs);
        else if (lateCamera >= 0)
            rig.Deliver(lateCamera, false);
    }
    void WhiteBalance(int) override {}
    bool TakeFrame(int camera) override { return rig.FrameDue(camera); }
    void Refresh(int) override {}

    CycleRig& rig;
    bool replugged = false;
    qint64 backAt = -1;  // when the restart brought the set back
    // A reopened camera whose first frame comes firstFrameMs after the return (-1 none).
    int lateCamera = -1;
    int firstFrameMs = 0;
};

// The polling loop itself on the cycle's stepped clock, over the real machine I/O words
// and the board's link, which keeps what the inputs did between two reads of the loop:
// standard function, product stage 0.5 s and mould stage 1.0 s after the cycle input,
// the safety-door trigger on, the cameras at 25 fps.
struct BoardLoopRig {
    BoardCycleRig rig;
    RigPollingCameras cameras{rig};
    FakePollingScreen screen;
    QList<qint64> reads;        // when a pass read the inputs
    QList<qint64> reDetectsAt;  // when the alarm branch asked for a re-detection
    std::unique_ptr<PollingLoop> loop;

    BoardLoopRig(bool pulse, bool hardwareTrigger)
    {
        WizardPara& p = rig.para;
        p.system_function = 0;
        p.enable_product_detect = 1;
        p.trigInDelay[0] = 5;
        p.trigInDelay[1] = 10;
        p.enable_ok_ng_pulse = pulse ? 1 : 0;
        p.mold_pulse = pulse ? 3 : 0;
        p.enable_trigger_safety = 1;
        p.input_timeout_len = 0;
        p.enable_detect_cycle = 1;
        p.enable_ext_trigger = hardwareTrigger ? 1 : 0;
        rig.Configure(2);
        rig.DeliverFrames(2, 40);
        rig.FramesPerTrigger(hardwareTrigger);
        rig.screen.onReDetect = [this] {
            reDetectsAt << rig.Now();
            rig.ReDetect();
        };
        PollingLoop::Seams seams;
        seams.io = rig.cycleIO;
        seams.timers = &rig.timers;
        seams.sinks = &rig.sinks;
        seams.cameras = &cameras;
        seams.screen = &screen;
        seams.inputEdge = [this](int i) {
            if (i == 0)
                reads << rig.Now();
            return rig.inputEdge(i);
        };
        seams.dropKeptEdges = rig.dropKeptEdges;
        loop = std::make_unique<PollingLoop>(rig.state, rig.para, *rig.cycle, seams);
        rig.pollingPass = [this] { return loop->Pass(); };
    }

    // The first read of the inputs at or after ms; -1 none.
    qint64 ReadFrom(qint64 ms) const
    {
        for (qint64 at : reads)
            if (at >= ms)
                return at;
        return -1;
    }
};

}  // namespace

class TestPollingLoop : public QObject {
    Q_OBJECT
private slots:
    void ioLinkWarning_data();
    void ioLinkWarning();
    void lostCameraHoldsTheClampAndRetriesEveryThreeSeconds();
    void whiteBalanceAtTheFiftiethPassAfterStartAndAfterALoss();
    void framesTakenCountedAndShown_data();
    void framesTakenCountedAndShown();
    void cameraCheckOnlyWhenRequestedAndEnabled();
    void inputsKeptDuringALossAreDropped();
    void noInputReadWhileTheSetIsStillLost_data();
    void noInputReadWhileTheSetIsStillLost();
    void inputsRightAfterTheReturnAct_data();
    void inputsRightAfterTheReturnAct();
    void firstFrameAfterTheReturnGetsItsTime_data();
    void firstFrameAfterTheReturnGetsItsTime();
};

void TestPollingLoop::ioLinkWarning_data()
{
    QTest::addColumn<int>("enabled");
    QTest::newRow("warning on") << 1;
    QTest::newRow("warning off") << 0;
}

void TestPollingLoop::ioLinkWarning()
{
    QFETCH(int, enabled);
    LoopRig rig;
    rig.cycle.para.enable_io_warn = enabled;

    rig.cycle.io.lost = true;
    QCOMPARE(rig.loop->Pass(), PollingLoop::kPassMs);
    rig.loop->Pass();
    const QStringList lostRecords = rig.cycle.sinks.records.filter(QString::fromUtf8("IO通讯异常"));
    if (!enabled) {
        QCOMPARE(rig.screen.shows, 0);
        QVERIFY(lostRecords.isEmpty());
        return;
    }
    // Shown once with entry 589 and recorded once, however long the link stays lost.
    QCOMPARE(rig.screen.shows, 1);
    QCOMPARE(rig.screen.text, LanStr(589));
    QCOMPARE(lostRecords.size(), 1);

    rig.cycle.io.lost = false;
    rig.loop->Pass();
    QCOMPARE(rig.screen.text, LanStr(590));
    QVERIFY(rig.screen.visible);  // the operator closes it
    QCOMPARE(rig.screen.shows, 1);
}

void TestPollingLoop::lostCameraHoldsTheClampAndRetriesEveryThreeSeconds()
{
    LoopRig rig;
    rig.cycle.io.SetOut(0, false);
    rig.cycle.io.FlashOut();
    rig.cycle.timers.Start(TimerInCheck, 10000);
    rig.cameras.lost = true;
    rig.cameras.frameWaiting[0] = true;

    QCOMPARE(rig.loop->Pass(), PollingLoop::kLostPassMs);
    QVERIFY(rig.cycle.Out(0));
    QVERIFY(!rig.cycle.timers.IsActive(TimerInCheck));
    QCOMPARE(rig.cameras.calls, QStringList{"restart"});
    // Nothing else of the pass ran: no frame taken, no input read.
    QVERIFY(rig.cameras.frameWaiting[0]);
    QCOMPARE(rig.screen.strips, 0);

    QCOMPARE(rig.loop->Pass(), PollingLoop::kLostPassMs);
    rig.cameras.replugged = true;
    // The pass that brought them back ends there, and the next comes at the usual pace.
    QCOMPARE(rig.loop->Pass(), PollingLoop::kPassMs);
    QVERIFY(rig.cycle.Out(0));
    QCOMPARE(rig.cycle.state.frameCount[0], 0);
    QCOMPARE(rig.loop->Pass(), PollingLoop::kPassMs);
    QCOMPARE(rig.cameras.calls.count("restart"), 3);
    QCOMPARE(rig.cycle.state.frameCount[0], 1);
}

void TestPollingLoop::whiteBalanceAtTheFiftiethPassAfterStartAndAfterALoss()
{
    LoopRig rig;
    for (int i = 0; i < 49; ++i)
        rig.loop->Pass();
    QVERIFY(rig.cameras.calls.filter("wb").isEmpty());
    rig.loop->Pass();
    QCOMPARE(rig.cameras.calls.filter("wb"), (QStringList{"wb 0", "wb 1"}));
    rig.cameras.calls.clear();
    for (int i = 0; i < 100; ++i)
        rig.loop->Pass();
    QVERIFY(rig.cameras.calls.filter("wb").isEmpty());

    rig.cameras.lost = true;
    rig.cameras.replugged = true;
    rig.loop->Pass();
    rig.cameras.calls.clear();
    for (int i = 0; i < 50; ++i)
        rig.loop->Pass();
    QCOMPARE(rig.cameras.calls.filter("wb"), (QStringList{"wb 0", "wb 1"}));
    QCOMPARE(rig.loop->passes, qint64(201));
}

void TestPollingLoop::framesTakenCountedAndShown_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("extTrigger");
    QTest::addColumn<int>("refreshAfterDetect");
    QTest::addColumn<bool>("refreshed");
    QTest::newRow("normal view") << -1 << 0 << 0 << true;
    QTest::newRow("live image in the editor") << 1 << 0 << 0 << true;
    QTest::newRow("template in the editor") << 0 << 0 << 0 << false;
    QTest::newRow("NG record in the editor") << 4 << 0 << 0 << false;
    QTest::newRow("external trigger") << -1 << 1 << 0 << false;
    QTest::newRow("refresh after detection") << -1 << 0 << 1 << false;
}

void TestPollingLoop::framesTakenCountedAndShown()
{
    QFETCH(int, source);
    QFETCH(int, extTrigger);
    QFETCH(int, refreshAfterDetect);
    QFETCH(bool, refreshed);
    LoopRig rig;
    rig.screen.source = source;
    rig.cycle.para.enable_ext_trigger = extTrigger;
    rig.cycle.para.refresh_after_detect = refreshAfterDetect;
    rig.cameras.frameWaiting[1] = true;

    QCOMPARE(rig.loop->Pass(), PollingLoop::kPassMs);
    QCOMPARE(rig.cycle.state.frameCount[0], 0);
    QCOMPARE(rig.cycle.state.frameCount[1], 1);
    QVERIFY(!rig.loop->newFrame[0]);
    QVERIFY(rig.loop->newFrame[1]);
    QCOMPARE(rig.cameras.calls.contains("refresh 1"), refreshed);
    QVERIFY(!rig.cameras.calls.contains("refresh 0"));
    QCOMPARE(rig.cycle.cycle->cTrigImage, extTrigger ? 2 : 0);
    QCOMPARE(rig.screen.strips, 1);

    // No new frame: nothing counted, nothing shown again.
    rig.cameras.calls.clear();
    rig.loop->Pass();
    QCOMPARE(rig.cycle.state.frameCount[1], 1);
    QVERIFY(rig.cameras.calls.filter("refresh").isEmpty());
}

void TestPollingLoop::cameraCheckOnlyWhenRequestedAndEnabled()
{
    LoopRig rig;
    rig.cycle.para.enable_camera_check = 1;
    rig.loop->Pass();
    QVERIFY(rig.cameras.calls.filter("check").isEmpty());
    rig.cycle.state.cameraCheckRequest = 1;
    rig.loop->Pass();
    QCOMPARE(rig.cameras.calls.filter("check"), (QStringList{"check 0", "check 1"}));
    rig.cameras.calls.clear();
    rig.cycle.para.enable_camera_check = 0;
    rig.loop->Pass();
    QVERIFY(rig.cameras.calls.filter("check").isEmpty());
}

void TestPollingLoop::inputsKeptDuringALossAreDropped()
{
    // While the set is lost no pass reads the inputs; the first pass that reads them
    // again forgets what the link kept meanwhile, once, before it asks for the edges.
    LoopRig rig;
    GlogCapture log;
    const QStringList scan = {"edge 0", "edge 1", "edge 2", "edge 3", "edge 4", "edge 5", "edge 6", "edge 7"};
    rig.loop->Pass();
    QCOMPARE(rig.reads, scan);
    rig.reads.clear();
    rig.cameras.lost = true;
    rig.loop->Pass();
    rig.loop->Pass();
    QVERIFY(rig.reads.isEmpty());
    rig.cameras.replugged = true;
    rig.kept = 0b11;
    // The pass that brought them back forgets what was kept at that moment and reads no
    // edge; what comes until the next pass is that pass's.
    rig.loop->Pass();
    QCOMPARE(rig.reads, QStringList{"drop"});
    QCOMPARE(log.Matching({"input 1, 2 ", "not taken"}).size(), 1);
    rig.reads.clear();
    rig.kept = 0b100;
    rig.loop->Pass();
    QCOMPARE(rig.reads, scan);
    QCOMPARE(log.Matching({"not taken"}).size(), 1);
    // Running passes keep what the link saw between them.
    rig.reads.clear();
    rig.kept = 0b1;
    rig.loop->Pass();
    QCOMPARE(rig.reads, scan);
    // A loss with nothing kept meanwhile is not logged (the pass that read them took
    // what was kept before it).
    rig.kept = 0;
    rig.cameras.lost = true;
    rig.loop->Pass();
    rig.loop->Pass();
    QCOMPARE(log.Matching({"not taken"}).size(), 1);
}

void TestPollingLoop::noInputReadWhileTheSetIsStillLost_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("the library lists only part of the set") << "part";
    QTest::newRow("a camera fails to open: lost again at once") << "reopen fails";
    QTest::newRow("back, then found gone by the next pass's check") << "gone at check";
}

void TestPollingLoop::noInputReadWhileTheSetIsStillLost()
{
    // However the set's return falls short, no pass reads an input until it is whole,
    // the clamp stays held, the retry keeps its 3 s and what the inputs did meanwhile is
    // forgotten when the set is back.
    QFETCH(QString, state);
    LoopRig rig;
    GlogCapture log;
    rig.cycle.para.enable_camera_check = 1;
    rig.loop->Pass();
    rig.reads.clear();
    rig.cameras.lost = true;
    rig.cameras.replugged = state != "part";
    rig.cameras.failsToOpen = state == "reopen fails";
    rig.kept = 0b10;
    const int expected = state == "gone at check" ? PollingLoop::kPassMs : PollingLoop::kLostPassMs;
    QCOMPARE(rig.loop->Pass(), expected);
    if (state == "gone at check") {
        QCOMPARE(rig.reads, QStringList{"drop"});
        rig.reads.clear();
        rig.cameras.replugged = false;
        rig.cycle.state.cameraCheckRequest = 1;
        rig.cameras.goneOnCheck = true;
        rig.kept = 0b10;
        QCOMPARE(rig.loop->Pass(), PollingLoop::kLostPassMs);
        rig.cycle.state.cameraCheckRequest = 0;
        rig.cameras.goneOnCheck = false;
    }
    for (int i = 0; i < 3; ++i)
        QCOMPARE(rig.loop->Pass(), PollingLoop::kLostPassMs);
    QVERIFY(rig.reads.isEmpty());
    QVERIFY(rig.cycle.Out(0));
    QCOMPARE(rig.cycle.state.frameCount[0], 0);

    rig.cameras.replugged = true;
    rig.cameras.failsToOpen = false;
    QCOMPARE(rig.loop->Pass(), PollingLoop::kPassMs);
    QCOMPARE(rig.reads, QStringList{"drop"});
    QCOMPARE(log.Matching({"input 2 ", "not taken"}).size(), state == "gone at check" ? 2 : 1);
}

void TestPollingLoop::inputsRightAfterTheReturnAct_data()
{
    QTest::addColumn<bool>("pulse");
    QTest::addColumn<QString>("flow");
    for (bool pulse : {false, true}) {
        const char* mode = pulse ? "pulse" : "level";
        // (A loss in the pulse mode's delay ends in no alarm the door would clear.)
        if (!pulse)
            QTest::addRow("%s, the door in the alarm the loss raised", mode) << pulse << "alarm";
        QTest::addRow("%s, a safety-door pulse", mode) << pulse << "door";
        QTest::addRow("%s, a cycle input", mode) << pulse << "cycle";
        QTest::addRow("%s, hardware trigger, a cycle input", mode) << pulse << "trigger";
    }
}

void TestPollingLoop::inputsRightAfterTheReturnAct()
{
    // Camera 2 is lost; a 150 ms input comes and goes meanwhile; the camera is plugged
    // back and the next restart brings the set back. From that moment the passes read
    // the inputs at their usual pace: the input of the loss starts nothing, the same
    // input 0.5 s after the return acts in the pass that sees it.
    QFETCH(bool, pulse);
    QFETCH(QString, flow);
    const bool trigger = flow == "trigger";
    BoardLoopRig loop(pulse, trigger);
    BoardCycleRig& rig = loop.rig;
    GlogCapture log;
    rig.Step(1000);
    // Unplugged 0.33 s into a cycle, the stage's wait declares it lost and the alarm
    // stops; or lost while the machine waits.
    rig.LoseCamera(1, flow == "alarm");
    if (flow == "alarm")
        QCOMPARE(rig.state.displayState, 2);
    QVERIFY(rig.cameras.Lost());
    rig.Step(500);
    const int judgings = rig.cameras.judgings.size();
    const int cycles = rig.sinks.cycleTimes.size();
    const int input = (flow == "door" || flow == "alarm") ? 1 : 0;
    rig.Pulse(input, 150);
    rig.Step(2000);
    QVERIFY(rig.cameras.Lost());
    loop.cameras.replugged = true;
    const qint64 pluggedAt = rig.Now();
    while (loop.cameras.backAt < 0 && rig.Now() < pluggedAt + PollingLoop::kLostPassMs + 10)
        rig.Step(1);
    const qint64 back = loop.cameras.backAt;
    QVERIFY(back >= 0);
    rig.Step(back + 500 - rig.Now());
    // The first pass after the return read the inputs; what the loss kept was dropped.
    const qint64 firstRead = loop.ReadFrom(back);
    QVERIFY2(firstRead >= 0 && firstRead - back <= PollingLoop::kPassMs,
             qPrintable(QString("back at %1, first read at %2").arg(back).arg(firstRead)));
    QCOMPARE(rig.cameras.judgings.size(), judgings);
    QCOMPARE(rig.sinks.cycleTimes.size(), cycles);
    QVERIFY(loop.reDetectsAt.isEmpty());
    QCOMPARE(log.Matching({QString("input %1 ").arg(input + 1), "not taken"}).size(), 1);
    if (flow == "alarm")
        QCOMPARE(rig.state.displayState, 2);

    const qint64 at = rig.Now();
    rig.Pulse(input, 150);
    if (trigger)
        rig.TriggerFrames();
    rig.Step(2500);
    QCOMPARE(log.Matching({"not taken"}).size(), 1);
    if (flow == "alarm") {
        // Re-detected in the pass that saw the door, on frames of its moment: the alarm
        // ends, the clamp is allowed again.
        QCOMPARE(loop.reDetectsAt.size(), 1);
        QVERIFY2(loop.reDetectsAt[0] - at <= 10, qPrintable(QString::number(loop.reDetectsAt[0] - at)));
        QVERIFY(rig.cameras.judgings.size() > judgings);
        QVERIFY(rig.cameras.judgings[judgings].ms > at);
        QVERIFY(rig.state.displayState != 2);
        QCOMPARE(rig.BoardWord() & (pulse ? 0b100 : 0b101), 0);
        return;
    }
    QVERIFY(rig.cameras.judgings.size() > judgings);
    const qint64 judged = rig.cameras.judgings[judgings].ms - at;
    if (flow == "door") {
        // The safety door judges the mould stage at once, on frames of its moment.
        QCOMPARE(rig.cameras.judgings[judgings].stage, 1);
        QVERIFY2(judged > 0 && judged <= 50, qPrintable(QString::number(judged)));
    } else {
        // The cycle starts with the input and its stages are judged after their delays.
        QCOMPARE(rig.sinks.cycleTimes.size(), cycles + 1);
        QCOMPARE(rig.cameras.judgings[judgings].stage, 0);
        QVERIFY2(judged >= 500 && judged <= 600, qPrintable(QString::number(judged)));
        QCOMPARE(rig.JudgedAt(1).size(), 1);
    }
    // Judged OK on frames after the return: no alarm, and in the level mode clamping
    // allowed again.
    QVERIFY(rig.state.displayState != 2);
    QCOMPARE(rig.BoardWord() & (pulse ? 0b100 : 0b101), 0);
}

void TestPollingLoop::firstFrameAfterTheReturnGetsItsTime_data()
{
    QTest::addColumn<bool>("pulse");
    QTest::addColumn<QString>("flow");
    QTest::addColumn<int>("inputMs");       // the input (or the re-check's moment), after the return
    QTest::addColumn<int>("firstFrameMs");  // camera 2's first frame after the return, -1 none
    QTest::addColumn<bool>("thenStops");    // it delivers that one frame only
    QTest::addColumn<int>("lostMs");        // camera 2 lost again, after the return; -1 never
    for (bool pulse : {false, true}) {
        const char* mode = pulse ? "pulse" : "level";
        for (const char* flow : {"door", "cycle", "trigger", "alarm"}) {
            if (pulse && QLatin1String(flow) == QLatin1String("alarm"))
                continue;  // a loss in the pulse mode's delay ends in no alarm the door would clear
            for (int late : {1500, 2500})
                QTest::addRow("%s, %s, first frame %d ms after the return", mode, flow, late)
                    << pulse << flow << 200 << late << false << -1;
            // However short the stage's own wait, the camera is given its first frame's time.
            QTest::addRow("%s, %s, no frame after the return", mode, flow) << pulse << flow << 200 << -1 << false
                                                                           << int(FrameIntervals::kFirstFrameMs);
        }
        // The mould stage NG with a re-check left, camera 2 lost before the re-check and
        // back before its moment: the re-check's delay ran through the loss and ends
        // 200 ms after the return, or the re-check was still to be scheduled (no delay)
        // and runs in the first pass after the return. (With OK/NG pulses the mould stage
        // has no re-checks.)
        if (!pulse) {
            for (int recheckAt : {0, 200}) {
                for (int late : {1500, 2500})
                    QTest::addRow("level, re-check %d ms after the return, first frame %d ms after it", recheckAt,
                                  late)
                        << pulse << "recheck" << recheckAt << late << false << -1;
                QTest::addRow("level, re-check %d ms after the return, no frame after it", recheckAt)
                    << pulse << "recheck" << recheckAt << -1 << false << int(FrameIntervals::kFirstFrameMs);
            }
        }
        // Past the first frame's time, or once the camera has delivered, the stage's own
        // wait bound (1 s) holds: neither longer nor shorter.
        for (int input : {2900, 3100})
            QTest::addRow("%s, door %d ms after the return, no frame", mode, input)
                << pulse << "door" << input << -1 << false << input + 1000;
        QTest::addRow("%s, door, one frame after the return, then none", mode)
            << pulse << "door" << 200 << 100 << true << 1200;
    }
}

void TestPollingLoop::firstFrameAfterTheReturnGetsItsTime()
{
    // Camera 2 is lost and plugged back; its first frame after the reopen comes late (a
    // long exposure, a camera slow to stream). A stage whose moment falls before it waits
    // for it instead of declaring the camera lost again after its own bound of 1 s: the
    // clamp stays forbidden (no OK pulse) until the stage is judged on that frame, and then
    // is allowed. A camera that delivers nothing is lost again 3 s after its reopen.
    QFETCH(bool, pulse);
    QFETCH(QString, flow);
    QFETCH(int, inputMs);
    QFETCH(int, firstFrameMs);
    QFETCH(bool, thenStops);
    QFETCH(int, lostMs);
    const bool trigger = flow == "trigger";
    const bool recheck = flow == "recheck";
    BoardLoopRig loop(pulse, trigger);
    BoardCycleRig& rig = loop.rig;
    rig.Step(1000);
    if (recheck) {
        // Camera 2 sees the mould NG; one re-check is left, its delay timed to end
        // inputMs after the return (the pass that brings the set back comes one lost
        // pass after the loss). Camera 2 is lost as soon as the NG is decided: with a
        // delay, once the re-check is scheduled; without, before the next pass could
        // schedule it.
        rig.para.front_auto_check_time = 1;
        rig.para.recheck_delay = inputMs > 0 ? (PollingLoop::kLostPassMs + inputMs) / 100 : 0;
        rig.cameras.SetNg(1, 1, {0});
        rig.Pulse(0, 150);
        const qint64 from = rig.Now();
        const auto decided = [&] {
            return inputMs > 0 ? rig.timers.IsActive(TimerReCheck) : rig.state.recheckPending != 0;
        };
        while (!decided() && rig.state.displayState != 2 && rig.Now() < from + 3000)
            rig.Step(1);
        QVERIFY(decided());
        QCOMPARE(rig.state.recheckCount[1], inputMs > 0 ? 0 : 1);
        QCOMPARE(rig.state.recheckWaiting, 0);
        rig.cameras.SetNg(1, 1, {});
        rig.LoseCamera(1, false);
    } else {
        rig.LoseCamera(1, flow == "alarm");
    }
    QVERIFY(rig.cameras.Lost());
    rig.Step(2500);
    loop.cameras.lateCamera = 1;
    loop.cameras.firstFrameMs = firstFrameMs;
    loop.cameras.replugged = true;
    while (loop.cameras.backAt < 0 && rig.Now() < 10000)
        rig.Step(1);
    const qint64 back = loop.cameras.backAt;
    QVERIFY(back >= 0);
    const int losses = rig.cameras.declaredLost.size();
    const int judgings = rig.cameras.judgings.size();
    rig.ForgetWords();
    if (recheck) {
        // The re-check is still to come: nothing was judged during the loss.
        QVERIFY(rig.state.recheckPending);
        QCOMPARE(rig.state.recheckWaiting, 0);
        QVERIFY(rig.state.displayState != 2);
    }

    // The input, and the run on 1 ms steps: the hardware trigger gives camera 1 its frame
    // with the input and camera 2 its first one late.
    const int input = (flow == "door" || flow == "alarm") ? 1 : 0;
    const qint64 end = back + std::max(inputMs, 2500) + 2500;
    qint64 lostAt = -1;
    qint64 recheckAt = -1;  // the re-check's moment: its frames are those taken from then on
    bool inputOn = false;
    while (rig.Now() < end) {
        const qint64 t = rig.Now() - back;
        if (recheck) {
            // No input: the re-check comes by itself.
        } else if (t == inputMs) {
            rig.SetInput(input, true);
            inputOn = true;
            if (trigger)
                rig.TriggerFrames(0b01);
        } else if (inputOn && t == inputMs + 150) {
            rig.SetInput(input, false);
            inputOn = false;
        }
        if (trigger && t == firstFrameMs)
            rig.TriggerFrames(0b10);
        if (thenStops && t == firstFrameMs + 50)
            rig.Deliver(1, false);
        rig.Step(1);
        if (lostAt < 0 && rig.cameras.declaredLost.size() > losses)
            lostAt = rig.Now() - back;
        if (recheckAt < 0 && rig.state.recheckWaiting)
            recheckAt = rig.Now() - back;
    }
    if (recheck) {
        // The re-check's moment came inside the time for camera 2's first frame, before it.
        QVERIFY2(recheckAt > 0 && recheckAt >= inputMs - 10 && recheckAt <= inputMs + 110,
                 qPrintable(QString("re-check %1 ms after the return").arg(recheckAt)));
    }

    const QList<int>& words = rig.BoardWords();
    const QList<qint64>& times = rig.BoardWordTimes();
    // The words the board held up to ms after the return: the clamp forbidden in each.
    const auto forbiddenUntil = [&](qint64 ms) {
        for (int i = 0; i < words.size() && times[i] - back <= ms; ++i)
            if (pulse ? (words[i] & 0b11) != 0 : (words[i] & 0b1) == 0)
                return QString("word %1 at %2 ms").arg(words[i], 0, 16).arg(times[i] - back);
        return QString();
    };
    if (lostMs >= 0) {
        QVERIFY2(lostAt >= lostMs && lostAt <= lostMs + 10,
                 qPrintable(QString("lost again %1 ms after the return").arg(lostAt)));
        QCOMPARE(rig.cameras.declaredLost.last(), 1);
        QCOMPARE(forbiddenUntil(end - back), QString());
        return;
    }
    QVERIFY2(lostAt < 0, qPrintable(QString("lost again %1 ms after the return").arg(lostAt)));
    QVERIFY(rig.cameras.judgings.size() > judgings);
    // Judged on camera 2's first frame, and the clamp forbidden until then.
    const qint64 judged = rig.cameras.judgings[judgings].ms - back;
    QVERIFY2(judged >= firstFrameMs && judged <= firstFrameMs + 10, qPrintable(QString::number(judged)));
    QCOMPARE(forbiddenUntil(judged - 1), QString());
    if (flow == "cycle" || trigger)
        QCOMPARE(rig.JudgedAt(1).size(), 1);
    if (recheck) {
        // The re-check judged the mould stage again on that frame: OK, no NG counted.
        QCOMPARE(rig.cameras.judgings[judgings].stage, 1);
        QVERIFY(!rig.state.recheckPending);
    }
    QVERIFY(rig.state.displayState != 2);
    QCOMPARE(rig.BoardWord() & (pulse ? 0b100 : 0b101), 0);
}

QTEST_GUILESS_MAIN(TestPollingLoop)
#include "test_pollingloop.moc"
