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
    CameraLostMidDelay,
    FrameRateDrop,
    TriggeredCameraStops,
    MouldNgReCheckPreCut100,
    ContinuousNgBoxClosedInLoss,
    LatePassFrameWaiting,
    DoorAfterCameraStopped,
    ManualAfterCameraStopped,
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
    "camera lost with the trigger",
    "board lost and back, then verdicts by hand",
    "no-input watchdog",
    "alarm cleared",
    "operator stop",
    "stop and start mid-cycle, then input 3",
    "camera unplugged 0.3 s into the delay",
    "frame rate 10 to 2 fps before a waiting stage",
    "hardware-triggered camera stops",
    "mould NG with a re-check, pre-cut 100",
    "continuous-NG box closed while a camera is lost",
    "late polling pass with a frame waiting",
    "camera stopped, then the safety door",
    "camera stopped, then a manual trigger",
};

// Every word the board held during each event (the word it held when the event began
// first), per system function (0..5) and output mode (0 level, 1 pulse with four cameras).
// Bits: 0 clamp forbidden, 1 ejector forbidden, 2 alarm, 3 spare, 4..8 cavity and position
// outputs.
const char* const kExpected[6][2][EventCount] = {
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
    // The OK pulses end, so each stage's own pulse decision shows.
    rig.para.mold_pulse = pulse ? 3 : 0;
    rig.para.enable_trigger_safety = 1;
    rig.para.input_timeout_len = 0;
    const int cameras = pulse ? 4 : 2;
    rig.Configure(cameras);
    rig.DeliverFrames(cameras, kFramePeriodMs);
}

// Steps until the stage's judging waits for frames (its timer ticks for them); false
// when it never does within limitMs.
bool StepToWait(BoardCycleRig& rig, int stage, qint64 limitMs)
{
    for (qint64 t = 0; t < limitMs; ++t) {
        if (rig.timers.active[TimerUp0 + stage] && rig.timers.period[TimerUp0 + stage] == DetectionCycle::kFrameWaitTickMs)
            return true;
        rig.Step(1);
    }
    return false;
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

QString WordsText(const QList<int>& words)
{
    QStringList text;
    for (int w : words)
        text << QString::asprintf("%03x", w);
    return text.join(' ');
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
    if (event == MouldNgPreCut100 || event == MouldNgAtOncePreCut100 || event == MouldNgReCheckPreCut100)
        preCut = 100;
    Setup(rig, sf, pulse, preCut);
    const int cameras = rig.cameras.count;
    if (event == NoInputWatchdog)
        rig.para.input_timeout_len = 3;
    // Let the link come up and the cameras deliver.
    rig.Step(200);
    rig.ForgetWords();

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
        // Where no stage waits for it (function 5) the 5 s no-frame check finds it.
        rig.SetInput(0, true);
        rig.Deliver(1, false);
        rig.Step(100);
        rig.SetInput(0, false);
        rig.Step(sf == 5 ? 7000 : kSettleMs);
        QVERIFY(rig.cameras.Lost());
        QCOMPARE(rig.cameras.declaredLost, QList<int>{1});
        break;
    case BoardLostAndBack:
        RunCycle(rig, sf);
        rig.Unplug(true);
        rig.Step(4000);
        QVERIFY(rig.LinkLost());
        rig.Unplug(false);
        rig.Step(50);
        QVERIFY(!rig.LinkLost());
        // The machine may have cycled unseen: neither passes nor verdicts put in by hand
        // ("Don't Detect" for every camera, the automatic clearing) end the forbids.
        rig.Step(300);
        rig.cycle->ResetRun(cameras);
        rig.cycle->CheckNG();
        rig.cycle->PublishOutputs();
        rig.Step(100);
        rig.cycle->SlotClearNGAlarm();
        rig.Step(100);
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
    case CameraLostMidDelay: {
        // Camera 2 delivers after the trigger, then is unplugged without a word from its
        // library, 0.3 s into the product stage's delay: that stage and the next are
        // judged on frames of their own moments, which camera 2 never gives.
        rig.Pulse(0, 100);
        rig.Step(200);
        rig.Deliver(1, false);
        rig.Step(kSettleMs + 1000);
        if (sf == 5)
            rig.Step(5000);  // no stage: the no-frame check finds it
        QCOMPARE(rig.cameras.declaredLost, QList<int>{1});
        // The alarm names only the camera without a frame.
        for (const QString& line : rig.sinks.records)
            QVERIFY2(!line.contains(QStringLiteral("Camera 1")), qPrintable(line));
        break;
    }
    case FrameRateDrop: {
        // 10 fps, then 2 fps: the first slow frame comes just before a stage judged with
        // its trigger (delay 0), whose frame then comes 0.49 s after the moment. The rate
        // measured once a second still says 10.
        rig.para.trigInDelay[0] = 0;
        rig.DeliverFrames(cameras, 100);
        rig.Step(2060);  // frames at ..., 2200
        for (int c = 0; c < cameras; ++c)
            rig.SetFramePeriod(c, 500);  // next frames at 2700, 3200
        rig.Step(450);
        const qint64 moment = rig.Now();
        rig.Pulse(0, 100);
        rig.Step(kSettleMs);
        QVERIFY(rig.cameras.declaredLost.isEmpty());
        if (sf != 5) {
            QVERIFY(!rig.cameras.judgings.isEmpty());
            const qint64 judged = rig.cameras.judgings.first().ms;
            QVERIFY2(judged >= moment + 490, qPrintable(QString::number(judged - moment)));
        }
        break;
    }
    case TriggeredCameraStops:
        // Hardware trigger: each trigger gives one frame per camera. Camera 2 stops
        // without a callback; camera 1 still delivers its trigger frame.
        rig.para.enable_ext_trigger = 1;
        rig.FramesPerTrigger(true);
        rig.TriggerFrames();
        rig.Step(2500);
        rig.Deliver(1, false);
        rig.TriggerFrames();
        rig.Step(4000);
        QCOMPARE(rig.cameras.declaredLost, QList<int>{1});
        break;
    case MouldNgReCheckPreCut100:
        // One re-check, 3.0 s after the NG: the clamp stays forbidden all that time.
        rig.para.front_auto_check_time = 1;
        rig.para.recheck_delay = 30;
        MouldNg(rig, true);
        RunCycle(rig, sf);
        rig.Step(3500);
        break;
    case ContinuousNgBoxClosedInLoss:
        // A product NG beyond the limit opens the box; a camera is lost; the operator's
        // close releases only what the stop settings release, never what the loss forbids.
        rig.para.continuous_ng_num = 1;
        rig.para.enable_stop_not_alarm = 1;
        rig.para.enable_cut_mold_alarm = 1;
        rig.cameras.SetNg(0, 0, {0});
        rig.Pulse(0, 100);
        rig.Step(600);
        rig.cameras.DeclareLost(1);
        rig.Step(100);
        rig.CloseContinuousNgBox();
        rig.Step(100);
        break;
    case LatePassFrameWaiting:
        // Camera 2 at 2 fps: the product stage waits up to about 1.6 s for its frame. The GUI
        // thread is then busy past that bound while the frame waits in the capture
        // buffer; the stage's tick comes before the next pass.
        rig.DeliverFrames(cameras, kFramePeriodMs);
        rig.SetFramePeriod(1, 500);
        rig.Step(1100);
        rig.Pulse(0, 100);
        if (sf == 5) {
            rig.Step(kSettleMs);
            break;
        }
        QVERIFY(StepToWait(rig, 0, 1000));
        rig.Freeze(2000);
        rig.Step(kSettleMs);
        QVERIFY(rig.cameras.declaredLost.isEmpty());
        break;
    case DoorAfterCameraStopped:
    case ManualAfterCameraStopped:
        // Camera 2 delivers after the start, then stops; the safety door (or a manual
        // trigger) judges the mould stage at once, on frames of its own moment.
        rig.Pulse(0, 100);
        rig.Step(100);
        rig.Deliver(1, false);
        rig.Step(20);
        if (event == DoorAfterCameraStopped)
            rig.Pulse(1, 100);
        else if (sf != 5)
            rig.state.manualStage = 1;
        rig.Step(kSettleMs);
        break;
    case EventCount:
        break;
    }

    const QString words = WordsText(rig.BoardWords());
    if (qEnvironmentVariableIsSet("MOULD_PRINT_INTERLOCKS"))
        qInfo("words %d %d %d \"%s\"", sf, int(pulse), event, qPrintable(words));
    QCOMPARE(words, QString::fromLatin1(kExpected[sf][pulse][event]));
}

QTEST_GUILESS_MAIN(TestInterlocks)
#include "test_interlocks.moc"
