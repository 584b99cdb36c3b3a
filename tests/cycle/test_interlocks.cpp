// The interlock outputs as the machine gets them: the cycle's decisions through the real
// machine I/O words and board link, read back as the word the simulated board holds, for
// every system function, both output modes and each event that changes what the machine
// may do.

#include <QtTest>

#include "support/boardcyclerig.h"

namespace {

enum Event {
    CycleStart,
    StageOk,
    StageNg,
    MouldNgPreCut0,
    MouldNgPreCut50,
    MouldNgPreCut100,
    MouldNgAtOncePreCut0,
    MouldNgAtOncePreCut50,
    MouldNgAtOncePreCut100,
    CameraLostAfterTrigger,
    BoardLostAndBack,
    NoInputWatchdog,
    AlarmCleared,
    OperatorStop,
    RestartMidCycle,
    EventCount
};

const char* const kEventNames[EventCount] = {
    "cycle start",
    "stage OK",
    "stage NG",
    "mould NG, pre-cut 0",
    "mould NG, pre-cut 50",
    "mould NG, pre-cut 100",
    "mould NG judged at once, pre-cut 0",
    "mould NG judged at once, pre-cut 50",
    "mould NG judged at once, pre-cut 100",
    "camera lost after the trigger",
    "board lost and back",
    "no-input watchdog",
    "alarm cleared",
    "operator stop",
    "stop and start mid-cycle, then input 3",
};

// The word the board holds after each event, per system function (0..5) and output mode
// (0 level, 1 pulse with four cameras). Bits: 0 clamp forbidden, 1 ejector forbidden,
// 2 alarm, 3 spare, 4..8 cavity and position outputs.
const int kExpected[6][2][EventCount] = {
#include "interlockwords.inc"
};

constexpr int kFramePeriodMs = 40;
// Long enough for every wait of an event: a stage delay, a wait for frames, a lost link.
constexpr qint64 kSettleMs = 2500;

// The second stage (the mould, or detection position 2) has a trigger of its own, input
// 2, in the two-colour function and with several detection positions; elsewhere the cycle
// start's edge triggers it.
int SecondTrigger(int sf)
{
    return sf == 1 || sf == 4 ? 2 : -1;
}

void Setup(BoardCycleRig& rig, int sf, bool pulse, int preCut)
{
    rig.para.system_function = sf;
    rig.para.enable_product_detect = 1;
    rig.para.mold_side = 0;
    rig.para.custom_detect_num = 2;
    rig.para.output_detect[0] = 0;
    rig.para.output_detect[1] = 1;
    rig.para.custom_input[0] = 0;  // input 1 (index 0)
    rig.para.custom_input[1] = 1;  // input 3 (index 2)
    rig.para.trigInDelay[0] = 5;
    rig.para.trigInDelay[1] = 10;
    rig.para.pre_cut_time = preCut;
    rig.para.enable_ok_ng_pulse = pulse ? 1 : 0;
    rig.para.enable_trigger_safety = 1;
    rig.para.input_timeout_len = 0;
    const int cameras = pulse ? 4 : 2;
    rig.Configure(cameras);
    rig.DeliverFrames(cameras, kFramePeriodMs);
}

// One moulding cycle from the start signal: the first stage judged after 0.5 s, the
// second after its own trigger and delay.
void RunCycle(BoardCycleRig& rig, int sf)
{
    rig.Pulse(0, 100);
    if (SecondTrigger(sf) >= 0) {
        rig.Step(600);
        rig.Pulse(SecondTrigger(sf), 100);
    }
    rig.Step(kSettleMs);
}

// The mould stage NG on camera 1, on either side of the two-mould functions.
void MouldNg(BoardCycleRig& rig, bool ng)
{
    for (int stage : {1, 3})
        rig.cameras.SetNg(0, stage, ng ? QList<int>{0} : QList<int>{});
}

}  // namespace

class TestInterlocks : public QObject {
    Q_OBJECT
private slots:
    void boardWord_data();
    void boardWord();
};

void TestInterlocks::boardWord_data()
{
    QTest::addColumn<int>("sf");
    QTest::addColumn<bool>("pulse");
    QTest::addColumn<int>("event");
    for (int sf = 0; sf <= 5; ++sf)
        for (int pulse = 0; pulse < 2; ++pulse)
            for (int e = 0; e < EventCount; ++e)
                QTest::addRow("function %d, %s, %s", sf, pulse ? "pulse" : "level", kEventNames[e])
                    << sf << bool(pulse) << e;
}

void TestInterlocks::boardWord()
{
    QFETCH(int, sf);
    QFETCH(bool, pulse);
    QFETCH(int, event);

    BoardCycleRig rig;
    int preCut = 0;
    if (event == MouldNgPreCut50 || event == MouldNgAtOncePreCut50)
        preCut = 50;
    if (event == MouldNgPreCut100 || event == MouldNgAtOncePreCut100)
        preCut = 100;
    Setup(rig, sf, pulse, preCut);
    if (event == NoInputWatchdog)
        rig.para.input_timeout_len = 3;
    // Let the link come up and the cameras deliver.
    rig.Step(200);

    switch (Event(event)) {
    case CycleStart:
        rig.Pulse(0, 100);
        rig.Step(100);
        break;
    case StageOk:
        rig.Pulse(0, 100);
        rig.Step(500);
        break;
    case StageNg:
        rig.cameras.SetNg(0, 0, {0});
        rig.Pulse(0, 100);
        rig.Step(500);
        break;
    case MouldNgPreCut0:
    case MouldNgPreCut50:
    case MouldNgPreCut100:
        MouldNg(rig, true);
        RunCycle(rig, sf);
        break;
    case MouldNgAtOncePreCut0:
    case MouldNgAtOncePreCut50:
    case MouldNgAtOncePreCut100:
        // The safety door judges the mould stage at once, in the middle of the cycle.
        MouldNg(rig, true);
        rig.Pulse(0, 100);
        rig.Pulse(1, 100);
        rig.Step(500);
        break;
    case CameraLostAfterTrigger:
        // Camera 2 goes with the start signal: no frame of it comes after the trigger.
        rig.SetInput(0, true);
        rig.Deliver(1, false);
        rig.Step(100);
        rig.SetInput(0, false);
        rig.Step(kSettleMs);
        break;
    case BoardLostAndBack:
        RunCycle(rig, sf);
        rig.Unplug(true);
        rig.Step(4000);
        QVERIFY(rig.LinkLost());
        rig.Unplug(false);
        rig.Step(50);
        QVERIFY(!rig.LinkLost());
        break;
    case NoInputWatchdog:
        RunCycle(rig, sf);
        rig.Step(3500);
        break;
    case AlarmCleared:
        MouldNg(rig, true);
        RunCycle(rig, sf);
        MouldNg(rig, false);
        rig.Pulse(1, 100);
        rig.Step(500);
        break;
    case OperatorStop:
        RunCycle(rig, sf);
        rig.cycle->StopDetect();
        rig.Step(50);
        break;
    case RestartMidCycle:
        // Detection stopped and started again after the product stage: the mould stage
        // is still armed, and its trigger (input 3 where it re-arms) forbids clamping anew.
        rig.Pulse(0, 100);
        rig.Step(500);
        rig.cycle->StopDetect();
        rig.cycle->StartDetect();
        rig.Pulse(2, 100);
        rig.Step(100);
        break;
    case EventCount:
        break;
    }

    const int word = rig.BoardWord();
    if (qEnvironmentVariableIsSet("MOULD_PRINT_INTERLOCKS"))
        qInfo("word %d %d %d 0x%03x", sf, int(pulse), event, word);
    QCOMPARE(QString::number(word, 16), QString::number(kExpected[sf][pulse][event], 16));
}

QTEST_GUILESS_MAIN(TestInterlocks)
#include "test_interlocks.moc"
