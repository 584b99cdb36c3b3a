// Cycle start and stage triggering: machine inputs in, judging times and output words
// out, on a stepped clock. Stage delays run in 100 ms ticks, so judging times are
// checked to one tick.

#include <QtTest>

#include "core/cycleglobals.h"
#include "support/cyclerig.h"

namespace {

// A judging at expected ms (after the trigger) within one 100 ms tick and the 3 ms pass.
bool WithinTick(qint64 at, qint64 expected)
{
    return at >= expected && at <= expected + 103;
}

QString Stages(const QList<FakeCameras::Judging>& judgings)
{
    QStringList s;
    for (const auto& j : judgings)
        if (j.camera == 0)
            s << QString::number(j.stage);
    return s.join(',');
}

}  // namespace

class TestCycleStart : public QObject {
    Q_OBJECT
private slots:
    void standardFunctionJudgesEachStageAfterItsDelay_data();
    void standardFunctionJudgesEachStageAfterItsDelay();
    void semiAutoMouldStageWaitsForInput2();
    void secondTriggerDuringTheProductDelayIsKept_data();
    void secondTriggerDuringTheProductDelayIsKept();
    void debounce_data();
    void debounce();
    void skipDetection_data();
    void skipDetection();
    void cycleTimeIsStored();
    void twoColourSideByInput_data();
    void twoColourSideByInput();
    void turntableSideByInput_data();
    void turntableSideByInput();
    void multiDetectionOutputsByCutMode_data();
    void multiDetectionOutputsByCutMode();
    void multiDetectionOrder_data();
    void multiDetectionOrder();
    void multiDetectionSameInputCarriesOver();
    void safetyDoorJudgesTheMouldStageAtOnce();
    void timedContinuousAndExternalTrigger_data();
    void timedContinuousAndExternalTrigger();
    void manualTrigger_data();
    void manualTrigger();
    void ejectorPulsesIgnored();
    void alarmIsClearedOnTheDoorAndInputsWait();
};

void TestCycleStart::standardFunctionJudgesEachStageAfterItsDelay_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("d0");
    QTest::addColumn<int>("d1");
    QTest::addColumn<qint64>("stage0");  // -1: not judged
    QTest::addColumn<qint64>("stage1");
    // Full automatic: the mould stage counts from the same edge after the product delay.
    QTest::newRow("product on") << 1 << 10 << 20 << qint64(1000) << qint64(3000);
    QTest::newRow("product off") << 0 << 10 << 20 << qint64(-1) << qint64(2000);
    QTest::newRow("delays 0, judged in the trigger's pass") << 1 << 0 << 0 << qint64(0) << qint64(0);
}

void TestCycleStart::standardFunctionJudgesEachStageAfterItsDelay()
{
    QFETCH(int, product);
    QFETCH(int, d0);
    QFETCH(int, d1);
    QFETCH(qint64, stage0);
    QFETCH(qint64, stage1);
    CycleRig rig;
    rig.para.enable_product_detect = product;
    rig.para.trigInDelay[0] = d0;
    rig.para.trigInDelay[1] = d1;
    rig.Configure();
    rig.Step(10);
    rig.SetInput(0, true);
    rig.Step(3);  // the pass that sees the edge
    const qint64 t0 = rig.Now();
    if (d0 + d1 > 0) {
        // A new cycle forbids clamping, and ejection while the product is checked.
        QVERIFY(rig.Out(0));
        QCOMPARE(rig.Out(1), product == 1);
    }
    rig.Step(5000);
    const QList<qint64> at0 = rig.JudgedAt(0);
    const QList<qint64> at1 = rig.JudgedAt(1);
    if (stage0 < 0) {
        QVERIFY(at0.isEmpty());
    } else {
        QCOMPARE(at0.size(), 1);
        QVERIFY2(WithinTick(at0[0] - t0 + 3, stage0), qPrintable(QString::number(at0[0] - t0)));
    }
    QCOMPARE(at1.size(), 1);
    QVERIFY2(WithinTick(at1[0] - t0 + 3, stage1), qPrintable(QString::number(at1[0] - t0)));
    // All OK: clamping and ejection allowed again once the mould stage is judged.
    QVERIFY(!rig.Out(0));
    QVERIFY(!rig.Out(1));
    QVERIFY(!rig.Out(2));
    QCOMPARE(gAllNum[0], 1);
}

void TestCycleStart::semiAutoMouldStageWaitsForInput2()
{
    CycleRig rig;
    rig.para.semi_auto = 1;
    rig.para.enable_product_detect = 1;
    rig.para.trigInDelay[0] = 10;
    rig.para.trigInDelay[1] = 20;
    rig.Configure();
    rig.Pulse(0);
    rig.Step(4800);
    QCOMPARE(rig.JudgedAt(0).size(), 1);
    QVERIFY(rig.JudgedAt(1).isEmpty());
    QVERIFY(rig.Out(0));  // clamping stays forbidden until the mould stage is judged
    const qint64 t2 = rig.Now();
    rig.Pulse(2);
    rig.Step(3000);
    const QList<qint64> at1 = rig.JudgedAt(1);
    QCOMPARE(at1.size(), 1);
    // Its own delay, not added to the product stage's.
    QVERIFY2(WithinTick(at1[0] - t2, 2000), qPrintable(QString::number(at1[0] - t2)));
    QVERIFY(!rig.Out(0));
}

void TestCycleStart::secondTriggerDuringTheProductDelayIsKept_data()
{
    QTest::addColumn<int>("shake");
    QTest::newRow("no debounce") << 0;
    QTest::newRow("debounce 0.5 s") << 5;
}

// While a stage counts down no input is processed. The semi-automatic machine's second
// trigger arriving then must still arm the mould stage, or clamping stays forbidden.
void TestCycleStart::secondTriggerDuringTheProductDelayIsKept()
{
    QFETCH(int, shake);
    CycleRig rig;
    rig.para.semi_auto = 1;
    rig.para.enable_product_detect = 1;
    rig.para.shake_erase_time = shake;
    rig.para.trigInDelay[0] = 20;
    rig.para.trigInDelay[1] = 10;
    rig.Configure();
    rig.Pulse(0, 700);
    rig.Step(300);  // 1.0 s after the edge, the product delay still runs
    QVERIFY(rig.JudgedAt(0).isEmpty());
    rig.Pulse(2, 800);
    rig.Step(5000);
    QCOMPARE(rig.JudgedAt(0).size(), 1);
    QCOMPARE(rig.JudgedAt(1).size(), 1);
    QVERIFY(rig.JudgedAt(1)[0] > rig.JudgedAt(0)[0]);
    QVERIFY(!rig.Out(0));
}

void TestCycleStart::debounce_data()
{
    QTest::addColumn<int>("shake");
    QTest::addColumn<QList<int>>("trace");  // alternating on/off lengths of input 0, ms
    QTest::addColumn<qint64>("start");      // cycle start (clamp on) after the first edge, -1 none
    QTest::newRow("no debounce") << 0 << QList<int>{50} << qint64(0);
    QTest::newRow("held 0.6 s") << 5 << QList<int>{600} << qint64(500);
    QTest::newRow("bounce 0.3 s") << 5 << QList<int>{300} << qint64(-1);
    QTest::newRow("a new edge restarts the time") << 5 << QList<int>{100, 100, 700} << qint64(700);
}

void TestCycleStart::debounce()
{
    QFETCH(int, shake);
    QFETCH(QList<int>, trace);
    QFETCH(qint64, start);
    CycleRig rig;
    rig.para.shake_erase_time = shake;
    rig.para.trigInDelay[1] = 50;
    rig.Configure();
    rig.Step(10);
    const qint64 t0 = rig.Now();
    bool on = true;
    for (int len : trace) {
        rig.SetInput(0, on);
        rig.Step(len);
        on = !on;
    }
    rig.SetInput(0, false);
    rig.Step(1000);
    const qint64 at = rig.ChangedAt(0, true);
    if (start < 0) {
        QCOMPARE(at, qint64(-1));
        QVERIFY(rig.timers.IsActive(TimerUp0 + 1) == false);
    } else {
        QVERIFY2(at >= t0 + start && at <= t0 + start + 6, qPrintable(QString::number(at - t0)));
    }
}

void TestCycleStart::skipDetection_data()
{
    QTest::addColumn<int>("skipNum");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<int>("firstJudgedStart");  // 1-based start that is judged first
    QTest::newRow("skip 3") << 3 << QStringList{"skip 1 Detect", "skip 2 Detect", "skip 3 Detect"} << 4;
    // A count of 0 skips nothing.
    QTest::newRow("skip 0") << 0 << QStringList{} << 1;
}

void TestCycleStart::skipDetection()
{
    QFETCH(int, skipNum);
    QFETCH(QStringList, records);
    QFETCH(int, firstJudgedStart);
    CycleRig rig;
    rig.para.skip_detect_num = skipNum;
    rig.para.trigInDelay[1] = 5;
    rig.Configure();
    rig.state.skipActive = 1;
    for (int start = 1; start <= 4; ++start) {
        rig.Pulse(0);
        rig.Step(1000);
        QCOMPARE(rig.JudgedAt(1).size(), start >= firstJudgedStart ? start - firstJudgedStart + 1 : 0);
    }
    QCOMPARE(rig.sinks.records, records);
    QCOMPARE(rig.state.skipActive, 0);
    QCOMPARE(rig.screen.skipButton, QString("start skip"));
}

void TestCycleStart::cycleTimeIsStored()
{
    CycleRig rig;
    rig.para.enable_detect_cycle = 1;
    rig.para.trigInDelay[1] = 5;
    rig.Configure();
    rig.Step(1000);
    rig.SetInput(0, true);
    rig.Step(3);
    rig.SetInput(0, false);
    rig.Step(12300 - 3);
    rig.SetInput(0, true);
    rig.Step(3);
    QCOMPARE(rig.sinks.cycleTimes.size(), 2);
    QCOMPARE(rig.sinks.cycleTimes[1].second, 12.3);
    // Each record starts where the one before ended.
    QCOMPARE(rig.sinks.cycleTimes[1].first,
             rig.sinks.cycleTimes[0].first.addMSecs(qint64(rig.sinks.cycleTimes[0].second * 1000 + 0.5)));
}

void TestCycleStart::twoColourSideByInput_data()
{
    QTest::addColumn<int>("moldSide");
    QTest::addColumn<int>("second");  // input that triggers the mould stage
    QTest::addColumn<QString>("judged");
    QTest::newRow("left mould, input 2") << 0 << 2 << "0,1";
    QTest::newRow("right mould, input 3") << 1 << 3 << "2,3";
    QTest::newRow("both, input 3 works the right") << 2 << 3 << "0,3";
    QTest::newRow("both, input 2 works the left") << 2 << 2 << "0,1";
    QTest::newRow("left mould ignores input 3") << 0 << 3 << "0";
    QTest::newRow("right mould ignores input 2") << 1 << 2 << "2";
}

void TestCycleStart::twoColourSideByInput()
{
    QFETCH(int, moldSide);
    QFETCH(int, second);
    QFETCH(QString, judged);
    CycleRig rig;
    rig.para.system_function = 1;
    rig.para.mold_side = moldSide;
    rig.para.enable_product_detect = 1;
    for (int n = 0; n < 4; ++n)
        rig.para.trigInDelay[n] = 5;
    rig.Configure();
    rig.Pulse(0);
    rig.Step(1000);
    rig.Pulse(second);
    rig.Step(1000);
    QCOMPARE(Stages(rig.cameras.judgings), judged);
}

void TestCycleStart::turntableSideByInput_data()
{
    QTest::addColumn<int>("moldSide");
    QTest::addColumn<int>("input");
    QTest::addColumn<QString>("judged");
    QTest::newRow("left station, input 0") << 0 << 0 << "0,1";
    QTest::newRow("right station, input 3") << 1 << 3 << "2,3";
    QTest::newRow("both, input 0") << 2 << 0 << "0,1";
    QTest::newRow("both, input 3") << 2 << 3 << "2,3";
    QTest::newRow("left station ignores input 3") << 0 << 3 << "";
    QTest::newRow("right station ignores input 0") << 1 << 0 << "";
}

void TestCycleStart::turntableSideByInput()
{
    QFETCH(int, moldSide);
    QFETCH(int, input);
    QFETCH(QString, judged);
    CycleRig rig;
    rig.para.system_function = 2;
    rig.para.mold_side = moldSide;
    rig.para.enable_product_detect = 1;
    for (int n = 0; n < 4; ++n)
        rig.para.trigInDelay[n] = 5;
    rig.Configure();
    rig.Pulse(input);
    rig.Step(2000);
    QCOMPARE(Stages(rig.cameras.judgings), judged);
}

namespace {

// multi-Det with three positions: detection f on position f, triggered by inputs 0, 2, 3.
void SetUpThreePositions(CycleRig& rig, int cutMode, int inOrder)
{
    rig.para.system_function = 4;
    rig.para.custom_detect_num = 3;
    rig.para.enable_product_detect = 1;
    rig.para.detect_out_of_order = inOrder;
    const int choice[3] = {0, 1, 2};  // TriginNo: inputs 0, 2, 3
    for (int f = 0; f < 3; ++f) {
        rig.para.output_detect[f] = f;
        rig.para.custom_input[f] = choice[f];
        rig.para.custom_cut_mode[f] = cutMode;
        rig.para.trigInDelay[f] = 10;
    }
    rig.Configure();
}

}  // namespace

void TestCycleStart::multiDetectionOutputsByCutMode_data()
{
    QTest::addColumn<int>("cutMode");
    QTest::addColumn<int>("inOrder");
    QTest::addColumn<int>("first");   // output word after input 0 (positions drive outputs 1, 3, 0)
    QTest::addColumn<int>("second");  // after position 0 was judged OK and input 2 arrived
    for (int inOrder = 0; inOrder <= 1; ++inOrder) {
        const char* order = inOrder ? "ordered" : "any order";
        QTest::addRow("mode 0, %s", order) << 0 << inOrder << 0b1011 << 0b1001;
        QTest::addRow("mode 4, %s", order) << 4 << inOrder << 0b1011 << 0b1001;
        QTest::addRow("mode 1, %s", order) << 1 << inOrder << 0b0010 << 0b1000;
        QTest::addRow("mode 3, %s", order) << 3 << inOrder << 0b0010 << 0b1000;
        QTest::addRow("mode 2, %s", order) << 2 << inOrder << 0b0000 << 0b0000;
    }
}

void TestCycleStart::multiDetectionOutputsByCutMode()
{
    QFETCH(int, cutMode);
    QFETCH(int, inOrder);
    QFETCH(int, first);
    QFETCH(int, second);
    CycleRig rig;
    SetUpThreePositions(rig, cutMode, inOrder);
    rig.Pulse(0, 100);
    QCOMPARE(rig.Word(), first);
    rig.Step(1500);
    QCOMPARE(rig.JudgedAt(0).size(), 1);
    // Position 0 OK releases its output (modes 3 and 4 take it back after the clamp pulse, 0 here).
    QCOMPARE(rig.Out(1), false);
    rig.Pulse(2, 100);
    QCOMPARE(rig.Word(), second);
}

void TestCycleStart::multiDetectionOrder_data()
{
    QTest::addColumn<int>("inOrder");
    QTest::addColumn<QString>("judged");
    // Input 3 belongs to position 2; position 1 (input 2) has not come yet.
    QTest::newRow("any order") << 0 << "0,2";
    QTest::newRow("ordered") << 1 << "0";
}

void TestCycleStart::multiDetectionOrder()
{
    QFETCH(int, inOrder);
    QFETCH(QString, judged);
    CycleRig rig;
    SetUpThreePositions(rig, 0, inOrder);
    rig.Pulse(0, 100);
    rig.Step(1500);
    rig.Pulse(3, 100);
    rig.Step(1500);
    QCOMPARE(Stages(rig.cameras.judgings), judged);
}

// Two positions on the same input: one signal judges both, the second carried over by
// the decision of the first.
void TestCycleStart::multiDetectionSameInputCarriesOver()
{
    CycleRig rig;
    rig.para.system_function = 4;
    rig.para.custom_detect_num = 2;
    rig.para.enable_product_detect = 1;
    rig.para.detect_out_of_order = 1;
    for (int f = 0; f < 2; ++f) {
        rig.para.output_detect[f] = f;
        rig.para.custom_input[f] = 0;
        rig.para.trigInDelay[f] = 5;
    }
    rig.Configure();
    rig.Pulse(0, 100);
    rig.Step(1500);
    QCOMPARE(Stages(rig.cameras.judgings), QString("0,1"));
    QCOMPARE(rig.state.pendingInput, -1);
    QCOMPARE(rig.Word(), 0);
}

void TestCycleStart::safetyDoorJudgesTheMouldStageAtOnce()
{
    CycleRig rig;
    rig.para.enable_trigger_safety = 1;
    rig.para.trigInDelay[1] = 50;
    rig.Configure();
    rig.Pulse(1, 100);
    QCOMPARE(rig.JudgedAt(1).size(), 1);  // no delay
    QCOMPARE(rig.state.countdownState, 2);
    // A second door signal within 2 s is ignored, a later one taken.
    rig.Step(1000);
    rig.Pulse(1, 100);
    QCOMPARE(rig.JudgedAt(1).size(), 1);
    rig.Step(1000);
    rig.Pulse(1, 100);
    QCOMPARE(rig.JudgedAt(1).size(), 2);
}

void TestCycleStart::timedContinuousAndExternalTrigger_data()
{
    QTest::addColumn<bool>("timed");
    QTest::addColumn<int>("frames");  // camera bits that delivered a frame (external trigger)
    QTest::addColumn<bool>("judged");
    QTest::newRow("timed continuous") << true << 0 << true;
    QTest::newRow("external trigger, both cameras delivered") << false << 0b11 << true;
    QTest::newRow("external trigger, one camera delivered") << false << 0b01 << false;
}

void TestCycleStart::timedContinuousAndExternalTrigger()
{
    QFETCH(bool, timed);
    QFETCH(int, frames);
    QFETCH(bool, judged);
    CycleRig rig;
    rig.para.timed_continuous = timed;
    rig.para.enable_ext_trigger = !timed;
    rig.para.trigInDelay[1] = 5;
    rig.Configure(2);
    rig.cycle->cTrigImage = frames;
    rig.Step(1100);
    if (!judged) {
        QVERIFY(rig.JudgedAt(1).isEmpty());
        QCOMPARE(rig.cycle->cTrigImage, frames);
    } else if (timed) {
        QCOMPARE(rig.JudgedAt(1).size(), 2);  // one cycle after the other
    } else {
        QCOMPARE(rig.JudgedAt(1).size(), 1);
        QCOMPARE(rig.cycle->cTrigImage, 0);
    }
}

void TestCycleStart::manualTrigger_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("stage");
    QTest::addColumn<bool>("judged");
    QTest::newRow("mould stage") << 0 << 1 << true;
    QTest::newRow("product stage, product detection on") << 1 << 0 << true;
    QTest::newRow("product stage, product detection off") << 0 << 0 << false;
}

void TestCycleStart::manualTrigger()
{
    QFETCH(int, product);
    QFETCH(int, stage);
    QFETCH(bool, judged);
    CycleRig rig;
    rig.para.enable_product_detect = product;
    rig.para.trigInDelay[0] = 50;
    rig.para.trigInDelay[1] = 50;
    rig.Configure();
    rig.state.manualStage = stage;
    rig.Step(4);
    QCOMPARE(rig.JudgedAt(stage).size(), judged ? 1 : 0);  // at once, not after the delay
    QCOMPARE(rig.state.manualStage, 2);
    QCOMPARE(rig.state.manualTrigger, 0);  // cleared with the decision
}

void TestCycleStart::ejectorPulsesIgnored()
{
    CycleRig rig;
    rig.para.semi_auto = 1;
    rig.para.ignore_thimble_num = 2;
    rig.para.trigInDelay[1] = 5;
    rig.Configure();
    rig.Pulse(0, 100);
    for (int pulse = 1; pulse <= 3; ++pulse) {
        rig.Pulse(2, 100);
        rig.Step(900);
        // The first two pulses of the cycle are not taken.
        QCOMPARE(rig.JudgedAt(1).size(), pulse == 3 ? 1 : 0);
    }
}

void TestCycleStart::alarmIsClearedOnTheDoorAndInputsWait()
{
    CycleRig rig;
    rig.para.trigInDelay[1] = 5;
    rig.Configure();
    rig.cameras.SetNg(0, 1, {0});
    rig.Pulse(0, 100);
    rig.Step(1000);
    QCOMPARE(rig.state.displayState, 2);
    // Still NG: the door re-detects and the alarm stays.
    rig.Pulse(1, 100);
    QCOMPARE(rig.screen.reDetects, 1);
    QCOMPARE(rig.state.displayState, 2);
    QVERIFY(rig.Out(2));
    // A cycle input during the alarm waits for it.
    rig.Pulse(0, 100);
    QCOMPARE(rig.state.latchedInput, 0);
    QCOMPARE(rig.JudgedAt(1).size(), 2);
    // Cleared otherwise (the region editor's actions decide the stage OK).
    rig.cameras.SetNg(0, 1, {});
    rig.ReDetect();
    QCOMPARE(rig.Word(), 0);
    rig.Step(1000);
    QCOMPARE(rig.JudgedAt(1).size(), 4);  // the remembered input started a new cycle
    QCOMPARE(rig.state.displayState == 2, false);
}

QTEST_GUILESS_MAIN(TestCycleStart)
#include "test_cyclestart.moc"
