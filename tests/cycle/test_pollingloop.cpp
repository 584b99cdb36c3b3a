// The polling pass over the cycle's fakes: the I/O-link warning, the lost-camera branch
// with its 3 s retry, frames taken and shown, and the order of a pass's calls.
#include <QtTest>

#include "core/catalogue.h"
#include "cycle/pollingloop.h"
#include "core/cycleglobals.h"
#include "support/cyclerig.h"
#include "support/glogcapture.h"

namespace {

// The cycle's camera slots and the pass's are the same cameras: one lost flag (gisLost).
class FakePollingCameras : public PollingCameras {
public:
    explicit FakePollingCameras(bool& lost) : lost(lost) {}
    int Count() override { return count; }
    bool Lost() override { return lost; }
    void Check(int camera) override { calls << QString("check %1").arg(camera); }
    void Restart() override
    {
        calls << "restart";
        if (replugged)
            lost = false;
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
    QCOMPARE(rig.loop->Pass(), PollingLoop::kLostPassMs);  // the pass that brought them back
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
    rig.loop->Pass();  // the pass that brought them back reads nothing yet
    QVERIFY(rig.reads.isEmpty());
    rig.loop->Pass();
    QCOMPARE(rig.reads, QStringList{"drop"} + scan);
    QCOMPARE(log.Matching({"input 1, 2 ", "not taken"}).size(), 1);
    // Running passes keep what the link saw between them.
    rig.reads.clear();
    rig.kept = 0b1;
    rig.loop->Pass();
    QCOMPARE(rig.reads, scan);
    // A loss with nothing kept meanwhile is not logged.
    rig.cameras.lost = true;
    rig.loop->Pass();
    rig.kept = 0;
    rig.loop->Pass();
    QCOMPARE(log.Matching({"not taken"}).size(), 1);
}

QTEST_GUILESS_MAIN(TestPollingLoop)
#include "test_pollingloop.moc"
