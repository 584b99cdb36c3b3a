// The interlock outputs as the machine gets them: the cycle's decisions through the real
// machine I/O words and board link, read back as the word the simulated board holds, for
// every system function, both output modes and each event that changes what the machine
// may do.

#include <QtTest>

#include "core/catalogue.h"
#include "support/boardcyclerig.h"
#include "support/glogcapture.h"
#include "support/runrig.h"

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
    LostStopStart,
    BackStopStart,
    SkipSwitchInLoss,
    ResampleStartedInLoss,
    OkPulseWhileNextStageWaits,
    StartWithCutOnTimeClamp,
    ReDetectStillNg,
    ReCheckCameraStopsInDelay,
    ReDetectCameraStopsBefore,
    OkPulseThenPairNg,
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
    "camera lost, Stop, Start",
    "camera back with forbids latched, Stop, Start",
    "skip switch while a camera is lost",
    "resampling started while stopped, camera lost",
    "OK pulse standing while the next stage waits, camera 1 NG",
    "Start with the cut-on-time clamp",
    "re-detection still NG",
    "camera 2 stops in the re-check's delay after clean frames",
    "camera 2 stops before the re-detection after clean frames",
    "OK pulse standing, the next stage NG on camera 1",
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

// A re-detection of the stage: in the level mode the safety door's, which clears the alarm;
// in the pulse mode (no alarm stop) the region editor's button.
void ReDetectByDoorOrButton(BoardCycleRig& rig, bool pulse)
{
    if (pulse)
        rig.ReDetect();
    else
        rig.Pulse(1, 100);
}

// The mould stage NG on camera 1, on either side of the two-mould functions.
void MouldNg(BoardCycleRig& rig, bool ng)
{
    for (int stage : {1, 3})
        rig.cameras.SetNg(0, stage, ng ? QList<int>{0} : QList<int>{});
}


QString WordsText(const QList<int>& words)
{
    QStringList text;
    for (int w : words)
        text << QString::asprintf("%03x", w);
    return text.join(' ');
}

// When the board first held a word for which held(word) is true, at or after fromMs; -1 none.
qint64 FirstWord(const BoardCycleRig& rig, qint64 fromMs, const std::function<bool(int)>& held)
{
    const QList<int>& words = rig.BoardWords();
    const QList<qint64>& times = rig.BoardWordTimes();
    for (int i = 0; i < words.size(); ++i)
        if (times[i] >= fromMs && held(words[i]))
            return times[i];
    return -1;
}

bool Clamp(int word) { return (word & 1) != 0; }

// A pseudo-random frame interval of 100 ms +-50 % (the same sequence every run).
struct Jitter {
    quint32 state = 12345;
    int operator()(int)
    {
        state = state * 1103515245u + 12345u;
        return 50 + int((state >> 16) % 101);
    }
};

}  // namespace

class TestInterlocks : public QObject {
    Q_OBJECT
private slots:
    void boardWord_data();
    void boardWord();
    void waitForbidsWithinTheUsualInterval_data();
    void waitForbidsWithinTheUsualInterval();
    void jitterNeverCutsAnOkPulse();
    void hardwareTrigger_data();
    void hardwareTrigger();
    void cycleInputs();
    void inputsDuringALoss_data();
    void inputsDuringALoss();
    void droppedInputRecord_data();
    void droppedInputRecord();
    void okPulseBookkeeping_data();
    void okPulseBookkeeping();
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
    if (event == MouldNgPreCut100 || event == MouldNgAtOncePreCut100 || event == MouldNgReCheckPreCut100)
        preCut = 100;
    Setup(rig, sf, pulse, preCut);
    const int cameras = rig.cameras.count;
    // The operator's buttons over the same cycle: the question is answered yes, nobody
    // needs to log in.
    FakeRunSeams runSeams(rig);
    LoginGates gates(rig.state, rig.para, [] {});
    std::unique_ptr<RunControl> run = MakeRunControl(rig, runSeams, gates);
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
    case LostStopStart:
    case BackStopStart:
    case SkipSwitchInLoss:
    case ResampleStartedInLoss:
        // Camera 2 is lost (or back, with nothing judged OK on fresh frames since: the
        // forbids stay latched). From the first word of the operator's action on, what
        // the loss forbids stays: Stop then Start, the skip switch, resampling started
        // while stopped.
        rig.para.enable_skip_detect = 1;
        rig.para.skip_detect_num = 2;
        rig.cameras.DeclareLost(1);
        rig.Step(100);
        if (event == BackStopStart) {
            rig.cameras.lost = false;
            rig.Step(100);
        }
        if (event == SkipSwitchInLoss) {
            run->SlotStartSkipDetect();
        } else {
            run->SlotStartStop();
            rig.Step(50);
            if (event == ResampleStartedInLoss)
                run->SlotReTrain();
            else
                run->SlotStartStop();
        }
        rig.Step(100);
        break;
    case OkPulseThenPairNg:
        // The second stage is judged NG on camera 1 about 0.1 s after the first stage's
        // OK pulse began: that pair's output does not go on reporting OK.
        rig.para.trigInDelay[1] = 1;
        MouldNg(rig, true);
        rig.Pulse(0, 100);
        if (SecondTrigger(sf) >= 0) {
            rig.Step(450);
            rig.Pulse(SecondTrigger(sf), 50);
        }
        rig.Step(kSettleMs);
        break;
    case OkPulseWhileNextStageWaits: {
        // The first stage is judged OK at +0.5 s; the second stage's moment comes about
        // 0.1 s later, while that OK pulse still stands. Camera 1 is silent from the first
        // judging on for 0.4 s, then judged NG.
        rig.para.trigInDelay[1] = 1;
        MouldNg(rig, true);
        rig.Pulse(0, 100);
        const qint64 from = rig.Now();
        while (rig.cameras.judgings.isEmpty() && rig.Now() < from + 1000)
            rig.Step(1);
        rig.Deliver(0, false);
        if (SecondTrigger(sf) >= 0)
            rig.Pulse(SecondTrigger(sf), 50);
        rig.Step(400 - (SecondTrigger(sf) >= 0 ? 50 : 0));
        rig.Deliver(0, true);
        rig.Step(kSettleMs);
        break;
    }
    case StartWithCutOnTimeClamp:
        // The clamp comes in the Start's own word in the level mode; in the pulse mode
        // output 0 reports an OK pair and neither the Stop's settings nor the Start
        // switch it on.
        rig.para.enable_stop_mold = 1;
        rig.para.is_cut_ontime = 1;
        rig.para.mold_pulse = 3;
        run->SlotStartStop();
        rig.Step(50);
        run->SlotStartStop();
        rig.Step(100);
        break;
    case ReDetectStillNg:
        // The door clears the level mode's alarm by re-detection; the pulse mode has no
        // alarm stop, the region editor's button asks for it.
        MouldNg(rig, true);
        RunCycle(rig, sf);
        ReDetectByDoorOrButton(rig, pulse);
        rig.Step(500);
        break;
    case ReCheckCameraStopsInDelay: {
        // Camera 2's mould stage is NG with one re-check 1 s later. Its frames after the
        // NG are clean, then it stops half-way through the delay: the re-check judges
        // on frames of its own moment, which camera 2 never gives.
        rig.para.front_auto_check_time = 1;
        rig.para.recheck_delay = 10;
        for (int stage : {1, 3})
            rig.cameras.SetNg(1, stage, {0});
        rig.Pulse(0, 100);
        if (SecondTrigger(sf) >= 0) {
            rig.Step(600);
            rig.Pulse(SecondTrigger(sf), 100);
        }
        // Until the NG asks for the re-check (the multi-position function has none: its
        // NG stops at once).
        const qint64 from = rig.Now();
        while (!rig.state.recheckPending && rig.state.displayState != 2 && rig.Now() < from + 3000)
            rig.Step(1);
        for (int stage : {1, 3})
            rig.cameras.SetNg(1, stage, {});
        rig.Step(500);
        rig.Deliver(1, false);
        rig.Step(kSettleMs + 1000);
        break;
    }
    case ReDetectCameraStopsBefore:
        // Camera 2's mould stage NG stops with the alarm. Its frames after it are clean,
        // then it stops; the re-detection asked for after that judges frames of its own
        // moment and decides nothing OK.
        for (int stage : {1, 3})
            rig.cameras.SetNg(1, stage, {0});
        RunCycle(rig, sf);
        for (int stage : {1, 3})
            rig.cameras.SetNg(1, stage, {});
        rig.Step(200);
        rig.Deliver(1, false);
        rig.Step(20);
        ReDetectByDoorOrButton(rig, pulse);
        rig.Step(kSettleMs + 1000);
        break;
    case EventCount:
        break;
    }

    const QString words = WordsText(rig.BoardWords());
    if (qEnvironmentVariableIsSet("MOULD_PRINT_INTERLOCKS"))
        qInfo("words %d %d %d \"%s\"", sf, int(pulse), event, qPrintable(words));
    QCOMPARE(words, QString::fromLatin1(kExpected[sf][pulse][event]));
}

void TestInterlocks::waitForbidsWithinTheUsualInterval_data()
{
    QTest::addColumn<QString>("before");  // what camera 2 did before the cycle
    QTest::newRow("4 s gap ending 0.7 s before the input") << "gap";
    QTest::newRow("2 fps, restarted at 25 fps") << "restart";
    QTest::newRow("steady 25 fps") << "steady";
}

void TestInterlocks::waitForbidsWithinTheUsualInterval()
{
    // Level mode, pre-cut 100: nothing forbids the clamp before the mould stage is judged
    // but the wait for camera 2, 0.9 s late at that stage's moment.
    QFETCH(QString, before);
    BoardCycleRig rig;
    Setup(rig, 0, false, 100);
    rig.Step(1000);
    if (before == "gap") {
        rig.Deliver(1, false);
        rig.Step(4000);
        rig.Deliver(1, true);
        rig.Step(700);
    } else if (before == "restart") {
        rig.SetFramePeriod(1, 500);
        rig.Step(4000);
        rig.RestartAcquisition(1);
        rig.SetFramePeriod(1, kFramePeriodMs);
        rig.Step(700);
    } else {
        rig.Step(4700);
    }
    rig.ForgetWords();
    const qint64 input = rig.Now();
    rig.Pulse(0, 100);
    rig.Step(1380);
    rig.Deliver(1, false);
    // The mould stage's moment: the end of its delay, when its wait for camera 2 begins.
    while (!rig.state.frameWaiting[1] && rig.Now() < input + 1800)
        rig.Step(1);
    QVERIFY(rig.state.frameWaiting[1]);
    const qint64 moment = rig.Now() - 1;
    rig.Step(input + 2400 - rig.Now());
    rig.Deliver(1, true);
    rig.Step(1000);
    QVERIFY(rig.cameras.declaredLost.isEmpty());
    const qint64 forbidden = FirstWord(rig, moment - 10, Clamp);
    QVERIFY(forbidden >= 0);
    // Past twice the usual 40 ms interval (room for one late or dropped frame; the
    // intervals as 3 ms passes take the frames), within one 3 ms look of the wait.
    QVERIFY2(forbidden - moment > 80 && forbidden - moment <= 2 * (40 + 3) + 3,
             qPrintable(QString::number(forbidden - moment)));
}

void TestInterlocks::jitterNeverCutsAnOkPulse()
{
    // Pulse mode, four cameras at 10 fps +-50 %: the second stage's moment comes 0.1 s
    // after the first's OK pulse began, so every wait for its frames stands in that pulse.
    BoardCycleRig rig;
    Setup(rig, 0, true, 0);
    rig.para.trigInDelay[1] = 1;
    rig.DeliverFrames(4, 100);
    rig.nextFrameInterval = Jitter{};
    rig.Step(6000);
    rig.ForgetWords();
    constexpr int kCycles = 30;
    for (int n = 0; n < kCycles; ++n) {
        rig.Pulse(0, 100);
        rig.Step(1400);
    }
    QVERIFY(rig.cameras.declaredLost.isEmpty());
    // Output 0 rises once a cycle and stays on for the whole pulse: never cut by a wait.
    int rises = 0;
    int falls = 0;
    qint64 rose = -1;
    const QList<int>& words = rig.BoardWords();
    const QList<qint64>& times = rig.BoardWordTimes();
    for (int i = 1; i < words.size(); ++i) {
        if (Clamp(words[i]) && !Clamp(words[i - 1])) {
            ++rises;
            rose = times[i];
        } else if (!Clamp(words[i]) && Clamp(words[i - 1])) {
            ++falls;
            QString around;
            for (int k = std::max(0, i - 4); k < std::min(int(words.size()), i + 3); ++k)
                around += QStringLiteral(" %1@%2").arg(words[k], 3, 16, QChar('0')).arg(times[k] - times[0]);
            QVERIFY2(times[i] - rose >= 300, qPrintable(around));
        }
    }
    QCOMPARE(rises, kCycles);
    QCOMPARE(falls, kCycles);
}

void TestInterlocks::hardwareTrigger_data()
{
    QTest::addColumn<bool>("pulse");
    QTest::addColumn<QString>("flow");
    for (bool pulse : {false, true}) {
        const char* mode = pulse ? "pulse" : "level";
        QTest::addRow("%s, trigger then input", mode) << pulse << "trigger-input";
        QTest::addRow("%s, input then trigger, delay 0", mode) << pulse << "input-trigger";
        QTest::addRow("%s, camera 2 stopped, trigger before input", mode) << pulse << "stopped-before";
        QTest::addRow("%s, camera 2 stopped, trigger after input", mode) << pulse << "stopped-after";
        QTest::addRow("%s, cycles shorter than the bound", mode) << pulse << "short-cycles";
        QTest::addRow("%s, a set older than the bound, camera 2 stopped", mode) << pulse << "stale-set";
    }
}

void TestInterlocks::hardwareTrigger()
{
    // Each trigger gives one frame per camera; a camera is judged on the frame of its
    // cycle's trigger, never on an earlier one.
    QFETCH(bool, pulse);
    QFETCH(QString, flow);
    BoardCycleRig rig;
    const bool stopped = flow.startsWith("stopped");
    // With camera 2 stopped, the mould stage alone, its clamp not forbidden before it is
    // judged (pre-cut 100): only its wait for camera 2 forbids it.
    Setup(rig, 0, pulse, stopped ? 100 : 0);
    if (stopped) {
        rig.para.enable_product_detect = 0;
        rig.Configure(rig.cameras.count);
        rig.DeliverFrames(rig.cameras.count, kFramePeriodMs);
    }
    const int cameras = rig.cameras.count;
    const int stages = stopped ? 1 : 2;
    rig.para.enable_ext_trigger = 1;
    rig.FramesPerTrigger(true);
    rig.para.trigInDelay[0] = 2;
    rig.para.trigInDelay[1] = 3;
    // Three healthy cycles first, 1.2 s apart: the cameras' trigger intervals are known.
    for (int n = 0; n < 3; ++n) {
        rig.TriggerFrames();
        rig.Step(50);
        rig.Pulse(0, 100);
        rig.Step(1050);
    }
    QVERIFY(rig.cameras.declaredLost.isEmpty());
    rig.ForgetWords();
    rig.cameras.judgings.clear();
    rig.sinks.records.clear();
    const qint64 start = rig.Now();
    qint64 moment = -1;  // the mould stage's moment, when its wait begins
    int cycles = 1;
    if (flow == "trigger-input") {
        rig.TriggerFrames();
        rig.Step(50);
        rig.Pulse(0, 100);
        rig.Step(2500);
    } else if (flow == "input-trigger") {
        rig.para.trigInDelay[0] = 0;
        rig.Pulse(0, 50);
        rig.TriggerFrames();
        rig.Step(2500);
    } else if (flow == "stopped-before" || flow == "stopped-after") {
        rig.Deliver(1, false);
        if (flow == "stopped-before") {
            rig.TriggerFrames();
            rig.Step(50);
            rig.Pulse(0, 100);
        } else {
            rig.Pulse(0, 100);
            rig.TriggerFrames();
        }
        while (!rig.state.frameWaiting[1] && rig.Now() < start + 1000)
            rig.Step(1);
        moment = rig.Now() - 1;
        rig.Step(5000);
    } else if (flow == "stale-set") {
        // A set completes 0.1 s into a running stage, so its own cycle start is dropped;
        // camera 2 then stops. The cycle input 3.7 s later is judged on frames still to
        // come, never on that set.
        rig.TriggerFrames();
        rig.Step(50);
        rig.Pulse(0, 100);
        rig.TriggerFrames();
        rig.Step(50);
        rig.Deliver(1, false);
        rig.Step(3650);
        rig.ForgetWords();
        rig.cameras.judgings.clear();
        const qint64 input = rig.Now();
        rig.Pulse(0, 100);
        rig.TriggerFrames();
        rig.Step(5000);
        QCOMPARE(rig.cameras.declaredLost, QList<int>{1});
        for (const auto& j : rig.cameras.judgings)
            QVERIFY2(j.camera != 1, qPrintable(QString::number(j.ms - input)));
        if (pulse) {
            QCOMPARE(FirstWord(rig, input, [](int w) { return (w & 0b11) != 0; }), qint64(-1));
        } else {
            const qint64 forbidden = FirstWord(rig, input, Clamp);
            QVERIFY(forbidden >= 0);
            QCOMPARE(FirstWord(rig, forbidden, [](int w) { return !Clamp(w); }), qint64(-1));
        }
        return;
    } else {
        cycles = 5;
        for (int n = 0; n < cycles; ++n) {
            rig.TriggerFrames();
            rig.Step(50);
            rig.Pulse(0, 100);
            rig.Step(1050);
        }
    }
    if (!stopped) {
        QVERIFY(rig.cameras.declaredLost.isEmpty());
        // One cycle a trigger, each stage judged once on every camera, and its cycle
        // input taken as that cycle's own.
        QCOMPARE(rig.cameras.judgings.size(), cycles * stages * cameras);
        QVERIFY2(!rig.sinks.records.join('|').contains(QStringLiteral("came while")), qPrintable(rig.sinks.records.join('|')));
        for (const auto& j : rig.cameras.calls)
            QVERIFY2(!j.startsWith("no-frame"), qPrintable(j));
        return;
    }
    QCOMPARE(rig.cameras.declaredLost, QList<int>{1});
    // Camera 2 never judged on the frame of an earlier trigger, and nothing allowed.
    for (const auto& j : rig.cameras.judgings)
        QVERIFY2(j.camera != 1, qPrintable(QString::number(j.ms - start)));
    QVERIFY(moment > start);
    if (pulse) {
        QCOMPARE(FirstWord(rig, start, [](int w) { return (w & 0b11) != 0; }), qint64(-1));
    } else {
        // A triggered camera has no pace to wait for: the clamp is forbidden from the
        // start of the wait, and never released after it.
        const qint64 forbidden = FirstWord(rig, moment, Clamp);
        QVERIFY2(forbidden >= 0 && forbidden - moment <= 5, qPrintable(QString::number(forbidden - moment)));
        QCOMPARE(FirstWord(rig, forbidden, [](int w) { return !Clamp(w); }), qint64(-1));
    }
}

void TestInterlocks::cycleInputs()
{
    BoardCycleRig rig;
    Setup(rig, 0, false, 0);
    rig.para.enable_detect_cycle = 1;
    rig.Step(200);
    // A 150 ms cycle input that comes and goes while the GUI thread is busy for 300 ms:
    // the I/O thread saw it, so the next pass takes it.
    rig.FreezeWithLink(300, [&](qint64 t) { rig.SetInput(0, t >= 60 && t < 210); });
    rig.Step(50);
    QCOMPARE(rig.sinks.cycleTimes.size(), 1);
    rig.Step(2000);
    QCOMPARE(rig.JudgedAt(0).size(), 1);
    // A cycle input while a stage's delay runs is not taken, and the record says so.
    rig.sinks.records.clear();
    rig.Pulse(0, 150);
    rig.Step(700);
    rig.Pulse(0, 150);
    rig.Step(2000);
    QCOMPARE(rig.sinks.cycleTimes.size(), 2);
    QCOMPARE(rig.sinks.records.filter(LanStr(1035).arg(1)).size(), 1);
}

void TestInterlocks::inputsDuringALoss_data()
{
    QTest::addColumn<bool>("pulse");
    QTest::addColumn<QString>("flow");
    for (bool pulse : {false, true}) {
        const char* mode = pulse ? "pulse" : "level";
        QTest::addRow("%s, a cycle input", mode) << pulse << "cycle";
        QTest::addRow("%s, a safety-door pulse", mode) << pulse << "door";
        QTest::addRow("%s, hardware trigger, a cycle input", mode) << pulse << "trigger";
    }
    QTest::newRow("level, the door in the alarm the loss raised") << false << "alarm";
}

void TestInterlocks::inputsDuringALoss()
{
    // Camera 2 is lost; a 150 ms input comes and goes meanwhile; the set is back 6 s
    // later. What the input did while nothing was read starts nothing; the same input
    // after the return acts at once.
    QFETCH(bool, pulse);
    QFETCH(QString, flow);
    BoardCycleRig rig;
    Setup(rig, 0, pulse, 0);
    rig.para.enable_detect_cycle = 1;
    const bool trigger = flow == "trigger";
    if (trigger) {
        rig.para.enable_ext_trigger = 1;
        rig.FramesPerTrigger(true);
    }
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
    rig.Step(6000 - 150);
    rig.cameras.lost = false;
    rig.Deliver(1, true);
    rig.Step(3000);
    QCOMPARE(rig.cameras.judgings.size(), judgings);
    QCOMPARE(rig.sinks.cycleTimes.size(), cycles);
    QCOMPARE(rig.screen.reDetects, 0);
    QCOMPARE(log.Matching({QString("input %1 ").arg(input + 1), "not taken"}).size(), 1);

    const qint64 at = rig.Now();
    rig.Pulse(input, 150);
    if (trigger)
        rig.TriggerFrames();
    rig.Step(2000);
    if (flow == "alarm") {
        QCOMPARE(rig.screen.reDetects, 1);
        return;
    }
    QVERIFY(rig.cameras.judgings.size() > judgings);
    const qint64 judged = rig.cameras.judgings[judgings].ms - at;
    if (flow == "door") {
        // The safety door judges the mould stage at once, on frames of its moment.
        QCOMPARE(rig.cameras.judgings[judgings].stage, 1);
        QVERIFY2(judged <= 50, qPrintable(QString::number(judged)));
    } else {
        QCOMPARE(rig.sinks.cycleTimes.size(), cycles + 1);
        QCOMPARE(rig.cameras.judgings[judgings].stage, 0);
        QVERIFY2(judged <= 600, qPrintable(QString::number(judged)));
    }
}

void TestInterlocks::droppedInputRecord_data()
{
    QTest::addColumn<QString>("flow");
    QTest::addColumn<int>("lines");  // "Input %1 came while a detection ran" lines
    QTest::newRow("timed continuous detection, 10 cycle inputs") << "timed" << 0;
    QTest::newRow("the continuous-NG box open, 3 cycle inputs") << "box" << 0;
    QTest::newRow("function 4, the safety door judges the last position") << "door" << 0;
    QTest::newRow("semi-automatic, input 3 kept for the mould stage") << "kept" << 0;
    QTest::newRow("a re-check pending, a cycle input") << "recheck" << 1;
}

void TestInterlocks::droppedInputRecord()
{
    // Entry 1035 is written only for a cycle input that a running stage or a pending
    // re-check kept from starting the cycle it would otherwise have started.
    QFETCH(QString, flow);
    QFETCH(int, lines);
    BoardCycleRig rig;
    Setup(rig, flow == "door" ? 4 : 0, false, 0);
    if (flow == "timed") {
        rig.para.timed_continuous = 1;
    } else if (flow == "box") {
        rig.para.continuous_ng_num = 1;
        rig.para.enable_stop_not_alarm = 1;
        rig.cameras.SetNg(0, 0, {0});
    } else if (flow == "kept") {
        rig.para.semi_auto = 1;
        rig.para.enable_separate_signal = 1;
    } else if (flow == "recheck") {
        rig.para.front_auto_check_time = 1;
        rig.para.recheck_delay = 30;
        MouldNg(rig, true);
    }
    rig.Step(200);
    rig.sinks.records.clear();
    if (flow == "timed") {
        for (int n = 0; n < 10; ++n) {
            rig.Pulse(0, 150);
            rig.Step(1850);
        }
        QVERIFY(rig.JudgedAt(1).size() >= 5);
    } else if (flow == "box") {
        rig.Pulse(0, 100);
        rig.Step(600);
        QVERIFY(rig.screen.continuousNgBox);
        rig.sinks.records.clear();
        for (int n = 0; n < 3; ++n) {
            rig.Pulse(0, 150);
            rig.Step(1850);
        }
    } else if (flow == "door") {
        rig.Pulse(0, 100);
        rig.Step(100);
        const qint64 door = rig.Now();
        rig.Pulse(1, 100);
        rig.Step(1500);
        const QList<qint64> judged = rig.JudgedAt(1);
        QVERIFY(!judged.isEmpty());
        QVERIFY2(judged.first() - door <= 50, qPrintable(QString::number(judged.first() - door)));
    } else if (flow == "kept") {
        rig.Pulse(0, 100);
        rig.Step(100);
        rig.Pulse(2, 100);
        rig.Step(2000);
    } else if (flow == "recheck") {
        RunCycle(rig, 0);
        QVERIFY(rig.state.recheckPending);
        rig.sinks.records.clear();
        rig.Pulse(0, 150);
        rig.Step(100);
    }
    const QStringList parts = LanStr(1035).split("%1");
    QStringList found;
    for (const QString& line : rig.sinks.records)
        if (line.startsWith(parts.first()) && line.endsWith(parts.last()))
            found << line;
    QVERIFY2(found.size() == lines, qPrintable(found.join('|')));
}

void TestInterlocks::okPulseBookkeeping_data()
{
    QTest::addColumn<QString>("flow");
    QTest::newRow("the pulse stands into the next stage's wait, that stage NG on camera 1") << "wait";
    QTest::newRow("the clamp pulse timer ends the pulse") << "clamp timer";
    QTest::newRow("the ejector pulse timer ends the pulse") << "ejector timer";
}

void TestInterlocks::okPulseBookkeeping()
{
    // Pulse mode, four cameras: an OK output stands only while a judging's pulse for it
    // does; what ends the pulse ends its bookkeeping too.
    QFETCH(QString, flow);
    BoardCycleRig rig;
    Setup(rig, 0, true, 0);
    if (flow == "wait") {
        // A 0.5 s pulse still stands when the next stage, whose wait cut it, is judged.
        rig.para.mold_pulse = 5;
        rig.para.trigInDelay[1] = 1;
        MouldNg(rig, true);
    } else if (flow == "ejector timer") {
        rig.para.mold_pulse = 5;
        rig.para.is_cut_ontime_thimble = 1;
        rig.para.thimble_pulse = 2;
    }
    rig.Step(200);
    rig.ForgetWords();
    rig.Pulse(0, 100);
    const qint64 from = rig.Now();
    while (rig.cameras.judgings.isEmpty() && rig.Now() < from + 1000)
        rig.Step(1);
    QCOMPARE(rig.BoardWord() & 0b11, 0b11);
    if (flow != "wait") {
        rig.Step(flow == "ejector timer" ? 250 : 350);
        QCOMPARE(rig.BoardWord() & 0b11, 0);
        QCOMPARE(rig.state.pulseOk, 0);
        return;
    }
    // Camera 1 is silent for 0.4 s: the second stage's wait cuts the pulse.
    rig.Deliver(0, false);
    const qint64 silent = rig.Now();
    while ((rig.BoardWord() & 1) && rig.Now() < silent + 400)
        rig.Step(1);
    QVERIFY(!(rig.BoardWord() & 1));
    const qint64 cut = rig.Now();
    QCOMPARE(rig.state.pulseOk & 0b11, 0);
    rig.Step(silent + 400 - rig.Now());
    rig.Deliver(0, true);
    rig.Step(kSettleMs);
    QCOMPARE(rig.JudgedAt(1).size(), 1);
    // Pair 1+2 is NG: its output is never on again, not even in the judging's own words.
    const qint64 on = FirstWord(rig, cut, [](int w) { return (w & 1) != 0; });
    QVERIFY2(on < 0, qPrintable(WordsText(rig.BoardWords())));
}

QTEST_GUILESS_MAIN(TestInterlocks)
#include "test_interlocks.moc"
