// Stage decision and the output timers: what the machine is allowed to do after each
// judged stage, walked over the switches that change it.

#include <QtTest>

#include "core/cycleglobals.h"
#include "cycle/cyclerules.h"
#include "support/cyclerig.h"

namespace {

// Builds the expected output word: output o becomes bit o, so Bits({0, 1, 2}) is 1 + 2 + 4 = 7 and
// an empty list gives 0. In the tests bit 0 forbids clamping, bit 1 forbids the ejector and bit 2
// is the alarm.
int Bits(std::initializer_list<int> outputs)
{
    int word = 0;
    for (int o : outputs)
        word |= 1 << o;
    return word;
}

}  // namespace

// Apart from the predicate test, every test builds a fresh CycleRig, fills its parameters before
// Configure(), then injects NG regions and steps the clock by hand. Delays and pulse lengths are
// in units of 0.1 s, while Step() and Pulse() take milliseconds. Pulse() itself advances the
// clock, so its 100 ms count towards the stage delays.
class TestStageDecision : public QObject {
    Q_OBJECT
private slots:
    // QtTest pairs a slot with its table by name: the slot ending in _data fills the rows and the
    // test then runs once per row. Renaming one without the other leaves the test with no rows to
    // fetch.
    void outputPredicates_data();
    void outputPredicates();
    void productNgStopsAndReDetectionRecovers();
    void decisionOutputs_data();
    void decisionOutputs();
    void continuousNgLimitStopsTheMachine();
    void cameraPairPulses_data();
    void cameraPairPulses();
    void resultImageStates_data();
    void resultImageStates();
    void pulseEnds_data();
    void pulseEnds();
    void noInputWatchdog();
    void mouldNgOnTheSpareOutputClearsItself();
    void lostDeviceKeepsClampingForbidden_data();
    void lostDeviceKeepsClampingForbidden();
    void plantLinkReports();
    void multiDetectionDelayedPositionOutput();
};

// The named predicates, one row per setting that changes them.
void TestStageDecision::outputPredicates_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("rule");
    QTest::addColumn<bool>("holds");
    const auto row = [](const char* name, OutputRule rule, bool holds) {
        // The rule's number goes into the row name because one setting is tried against several
        // rules; the setting alone would give duplicate names.
        QTest::addRow("%s: %d", name, int(rule)) << QString(name) << int(rule) << holds;
    };
    // "none" is no parameter name. The test finds no field for it and so checks the default
    // parameters.
    row("none", OutputRule::ClampMayBeForcedAtStart, true);
    row("pre_cut_time", OutputRule::ClampMayBeForcedAtStart, false);
    row("enable_cut_mold_alarm", OutputRule::ClampMayBeForcedAtStart, false);
    row("enable_mold_not_alarm", OutputRule::ClampMayBeForcedAtStart, false);
    row("none", OutputRule::ProductStageDoesNotStop, false);
    row("enable_stop_not_alarm", OutputRule::ProductStageDoesNotStop, true);
    row("enable_separate_ok_ng", OutputRule::ProductStageDoesNotStop, true);
    row("none", OutputRule::EjectorControlled, true);
    row("enable_cutoff_ontime", OutputRule::EjectorControlled, false);
    row("enable_stop_not_alarm", OutputRule::EjectorControlled, false);
    row("none", OutputRule::MouldStageStops, true);
    row("enable_mold_not_alarm", OutputRule::MouldStageStops, false);
    row("enable_cut_thimble_alarm", OutputRule::ProductCutsEjectorAtStart, true);
    row("none", OutputRule::ProductCutsEjectorAtStart, false);
    // Separate signalling stops a product NG from forcing the clamp, yet the next row shows that
    // clamping may still be forbidden at the cycle start.
    row("enable_separate_signal", OutputRule::ProductNgForcesClamp, false);
    row("enable_separate_signal", OutputRule::ClampMayBeForcedAtStart, true);
    row("enable_cut_mold_alarm", OutputRule::ManualNgForcesClamp, false);
}

void TestStageDecision::outputPredicates()
{
    QFETCH(QString, setting);
    QFETCH(int, rule);
    QFETCH(bool, holds);
    WizardPara para;
    // Pointers to members let a row name the one parameter it switches on. A new setting in the
    // table above needs an entry here, or its row silently tests the defaults.
    const QHash<QString, int WizardPara::*> fields = {
        {"pre_cut_time", &WizardPara::pre_cut_time},
        {"enable_cut_mold_alarm", &WizardPara::enable_cut_mold_alarm},
        {"enable_mold_not_alarm", &WizardPara::enable_mold_not_alarm},
        {"enable_stop_not_alarm", &WizardPara::enable_stop_not_alarm},
        {"enable_separate_ok_ng", &WizardPara::enable_separate_ok_ng},
        {"enable_cutoff_ontime", &WizardPara::enable_cutoff_ontime},
        {"enable_cut_thimble_alarm", &WizardPara::enable_cut_thimble_alarm},
        {"enable_separate_signal", &WizardPara::enable_separate_signal},
    };
    if (fields.contains(setting))
        para.*fields[setting] = 1;
    QCOMPARE(Holds(OutputRule(rule), para), holds);
}

// Follows one alarm through to recovery: a product NG must cancel the pending mould stage, and a
// re-detection that comes out OK must resume the cycle at the mould stage.
void TestStageDecision::productNgStopsAndReDetectionRecovers()
{
    CycleRig rig;
    rig.para.enable_product_detect = 1;
    rig.para.trigInDelay[0] = 10;
    rig.para.trigInDelay[1] = 20;
    rig.Configure();
    rig.cameras.SetNg(0, 0, {0});
    rig.Pulse(0, 100);
    rig.Step(1000);
    QCOMPARE(rig.JudgedAt(0).size(), 1);
    QCOMPARE(rig.Word(), Bits({0, 1, 2}));
    // Run state 3 is the alarm stop and 1 is normal running; display state 2 is the alarm display.
    QCOMPARE(rig.state.runState, 3);
    QCOMPARE(rig.state.displayState, 2);
    QVERIFY(rig.screen.alarmShown);
    QCOMPARE(rig.sinks.records, QStringList{"Camera 1Alarm"});
    // Five seconds is well past the mould stage's 2.0 s delay, so a timer that had survived the
    // stop would have judged the stage by now.
    rig.Step(5000);
    QVERIFY(rig.JudgedAt(1).isEmpty());  // the mould stage's delay was stopped

    rig.cameras.SetNg(0, 0, {});
    rig.ReDetect();
    // Taken after the re-detection, so the mould delay below is measured from the moment the cycle
    // resumes.
    const qint64 t = rig.Now();
    QCOMPARE(rig.Word(), Bits({0}));  // alarm and ejector released, clamping still forbidden
    QCOMPARE(rig.state.displayState, 1);
    QCOMPARE(rig.state.runState, 1);
    QVERIFY(!rig.screen.alarmShown);
    rig.Step(3000);
    // The mould stage restarts with its own 2.0 s, not after the product's delay again.
    QCOMPARE(rig.JudgedAt(1).size(), 1);
    const qint64 at = rig.JudgedAt(1)[0] - t;
    // The upper bound leaves one 100 ms timer tick and a few milliseconds. Running the product's
    // 1.0 s delay again would give about 3000 ms and fail.
    QVERIFY2(at >= 2000 && at <= 2106, qPrintable(QString::number(at)));
    QCOMPARE(rig.Word(), 0);
}

// Outputs right after a stage is judged, per switch: the truth table walked.
void TestStageDecision::decisionOutputs_data()
{
    // Names joined by '+' are switched on together; an empty string keeps the defaults.
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("stage");  // the stage judged last when the outputs are read
    QTest::addColumn<bool>("ng");
    QTest::addColumn<int>("word");
    QTest::addColumn<bool>("stops");
    // Product stage. Defaults: an NG stops with clamp, ejector and alarm.
    QTest::newRow("product NG") << "" << 1 << 0 << true << Bits({0, 1, 2}) << true;
    // A product OK frees the ejector, but clamping stays forbidden because the mould stage has not
    // been judged yet.
    QTest::newRow("product OK") << "" << 1 << 0 << false << Bits({0}) << false;
    // Product without ejector control: the ejector is never switched.
    QTest::newRow("cutoff on time, product NG") << "enable_cutoff_ontime" << 1 << 0 << true << Bits({0, 2}) << true;
    // Separate OK/NG, cavity 1 NG: cavity outputs 4/5 off/on, 6/7 on/off, alarm, ejector; no stop.
    QTest::newRow("separate OK/NG, cavity 1 NG") << "enable_separate_ok_ng" << 1 << 0 << true
                                                 << Bits({0, 1, 2, 5, 6}) << false;
    // With both cavities OK, the second output of each pair is on (5 and 7), and output 3 joins
    // them. Ejector and alarm stay off.
    QTest::newRow("separate OK/NG, product OK") << "enable_separate_ok_ng" << 1 << 0 << false
                                                << Bits({0, 3, 5, 7}) << false;
    // Ejector pulse instead of an alarm: the NG cavity's output and the ejector.
    QTest::newRow("stop not alarm, product NG") << "enable_stop_not_alarm" << 1 << 0 << true << Bits({0, 1, 5}) << false;
    // Compared with the row above, the second switch adds just the alarm bit and still does not
    // stop the machine. Bit 5 is the NG cavity's output here, whereas in the separate OK/NG rows
    // it is on while cavity 0 is OK.
    QTest::newRow("stop not alarm with alarm sync, product NG") << "enable_stop_not_alarm+alarm_sync_thimble" << 1 << 0
                                                                << true << Bits({0, 1, 2, 5}) << false;
    // Mould stage.
    QTest::newRow("mould NG") << "" << 0 << 1 << true << Bits({0, 2}) << true;
    QTest::newRow("mould OK") << "" << 0 << 1 << false << 0 << false;
    // Without the mould alarm an NG still forbids clamping, but it raises no alarm and does not
    // stop the machine.
    QTest::newRow("mould not alarm, mould NG") << "enable_mold_not_alarm" << 0 << 1 << true << Bits({0}) << false;
    QTest::newRow("mould not alarm, mould OK") << "enable_mold_not_alarm" << 0 << 1 << false << 0 << false;
    // This switch and the pre-cut time in the next row change when clamping may be forbidden at
    // the start of a cycle. Once the mould stage is NG, the outputs match the default row.
    QTest::newRow("cut mould alarm, mould NG") << "enable_cut_mold_alarm" << 0 << 1 << true << Bits({0, 2}) << true;
    QTest::newRow("pre-cut, mould NG") << "pre_cut_time" << 0 << 1 << true << Bits({0, 2}) << true;
    // Ejector cut while clamping: a mould OK forbids the ejector again.
    QTest::newRow("mould cutoff, mould OK") << "mold_cutoff" << 1 << 1 << false << Bits({1}) << false;
    QTest::newRow("pulse mode, one camera, mould OK") << "enable_ok_ng_pulse" << 0 << 1 << false << 0 << false;
}

void TestStageDecision::decisionOutputs()
{
    QFETCH(QString, setting);
    QFETCH(int, product);
    QFETCH(int, stage);
    QFETCH(bool, ng);
    QFETCH(int, word);
    QFETCH(bool, stops);
    CycleRig rig;
    rig.para.enable_product_detect = product;
    rig.para.trigInDelay[0] = 5;
    rig.para.trigInDelay[1] = 10;
    const QHash<QString, int WizardPara::*> fields = {
        {"enable_cutoff_ontime", &WizardPara::enable_cutoff_ontime},
        {"enable_separate_ok_ng", &WizardPara::enable_separate_ok_ng},
        {"enable_stop_not_alarm", &WizardPara::enable_stop_not_alarm},
        {"alarm_sync_thimble", &WizardPara::alarm_sync_thimble},
        {"enable_mold_not_alarm", &WizardPara::enable_mold_not_alarm},
        {"enable_cut_mold_alarm", &WizardPara::enable_cut_mold_alarm},
        {"pre_cut_time", &WizardPara::pre_cut_time},
        {"mold_cutoff", &WizardPara::mold_cutoff},
        {"enable_ok_ng_pulse", &WizardPara::enable_ok_ng_pulse},
    };
    // Every name used in a row must be in the table above: value() returns a null member pointer
    // for a missing key, and writing through it is undefined. The pre-cut time is a duration, so
    // it gets 5 (0.5 s) instead of 1.
    for (const QString& name : setting.split('+', Qt::SkipEmptyParts))
        rig.para.*fields.value(name) = name == "pre_cut_time" ? 5 : 1;
    rig.Configure();
    // Region 0 belongs to cavity 0, region 1 to cavity 1.
    rig.cameras.regions[0][stage] = 2;
    // Puts region 1 in cavity 1, so the NG set on region 1 below shows up on that cavity's outputs
    // and not on cavity 0's.
    rig.cameras.outputPoint[0][1] = 1;
    if (ng)
        rig.cameras.SetNg(0, stage, {1});
    rig.Pulse(0, 100);
    // Picks a moment when the wanted stage is the last one judged. With the 100 ms pulse, 500
    // gives 600 ms after the edge: the product was judged at 500 ms and the mould stage is not due
    // until 1500 ms. For the mould stage 1900 gives 2000 ms, past 1500 ms with the product stage
    // and 1000 ms without it.
    rig.Step(stage == 0 ? 500 : 1900);
    QCOMPARE(rig.JudgedAt(stage).size(), 1);
    QCOMPARE(rig.Word(), word);
    // Comparing the two booleans checks both directions: a row that must not stop fails if the
    // machine enters the alarm stop, and the reverse.
    QCOMPARE(rig.state.runState == 3, stops);
    QCOMPARE(rig.state.displayState == 2, stops);
}

void TestStageDecision::continuousNgLimitStopsTheMachine()
{
    CycleRig rig;
    rig.para.enable_product_detect = 1;
    // With this switch a product NG does not stop the machine, so NG cycles can follow one another
    // and reach the limit of 3.
    rig.para.enable_stop_not_alarm = 1;
    rig.para.continuous_ng_num = 3;
    rig.para.trigInDelay[0] = 5;
    rig.para.trigInDelay[1] = 10;
    rig.Configure();
    rig.cameras.SetNg(0, 0, {0});
    for (int cycle = 1; cycle <= 3; ++cycle) {
        // A cycle takes 100 + 500 + 1500 = 2100 ms here. The product is judged at 500 ms, before
        // the first checks, and the mould stage at 1500 ms, before the last one.
        rig.Pulse(0, 100);
        rig.Step(500);
        QCOMPARE(rig.screen.continuousNgBox, cycle == 3);
        QCOMPARE(rig.Out(2), cycle == 3);
        rig.Step(1500);
        // The stage timers are stopped with the box: the third mould stage is not judged.
        QCOMPARE(rig.JudgedAt(1).size(), cycle < 3 ? cycle : 2);
    }
    // Clamping stays forbidden because the third mould stage, whose OK would have released it, was
    // cancelled.
    QVERIFY(rig.Out(0));
    QCOMPARE(rig.state.runState, 1);  // no alarm stop
}

// In pulse mode an output goes on for a camera pair whose two cameras are both OK, so an NG camera
// suppresses its own pair's pulse and leaves the other's.
void TestStageDecision::cameraPairPulses_data()
{
    QTest::addColumn<int>("pair");
    QTest::addColumn<int>("output");
    QTest::addColumn<QList<int>>("ngCameras");  // 0-based
    QTest::addColumn<int>("word");
    // camera_pair 1: cameras 1+3 and 2+4.
    QTest::newRow("pair 1, camera 2 NG") << 1 << 0 << QList<int>{1} << Bits({0});
    QTest::newRow("pair 1, camera 1 NG") << 1 << 0 << QList<int>{0} << Bits({1});
    QTest::newRow("pair 1, all OK") << 1 << 0 << QList<int>{} << Bits({0, 1});
    // Same NG as in the first row, but the output choice swaps the two pairs: the good pair now
    // pulses output 1 instead of output 0.
    QTest::newRow("pair 1 to output 1, camera 2 NG") << 1 << 1 << QList<int>{1} << Bits({1});
    QTest::newRow("pair 0, camera 3 NG") << 0 << 0 << QList<int>{2} << Bits({0});
    // One NG camera in each pair leaves no pair OK, so no pulse is given. Cameras 1 and 2 must
    // therefore be in different pairs in this mode.
    QTest::newRow("pair 2, cameras 1 and 2 NG") << 2 << 0 << QList<int>{0, 1} << 0;
}

void TestStageDecision::cameraPairPulses()
{
    QFETCH(int, pair);
    QFETCH(int, output);
    QFETCH(QList<int>, ngCameras);
    QFETCH(int, word);
    CycleRig rig;
    rig.para.enable_ok_ng_pulse = 1;
    rig.para.camera_pair = pair;
    rig.para.camera_pair_output = output;
    rig.para.mold_pulse = 10;
    rig.para.trigInDelay[1] = 5;
    rig.Configure(4);
    for (int c : ngCameras)
        rig.cameras.SetNg(c, 1, {0});
    rig.Pulse(0, 100);
    // Reads the word 550 ms after the edge, just after the judging at 500 ms and inside the 1.0 s
    // pulse. The further 1000 ms below reach 1550 ms, when the pulse has ended.
    rig.Step(450);
    QCOMPARE(rig.JudgedAt(1).size(), 1);
    QCOMPARE(rig.Word(), word);
    QCOMPARE(rig.state.runState, 1);  // the pulse mode never stops
    rig.Step(1000);
    QCOMPARE(rig.Word(), 0);
}

// Image state 1 marks a newly judged stage, 3 an NG whose image is held during the alarm, and 0
// nothing left to do. States 4, 5 and 7 stand for the ways an alarm is answered, as the row names
// say.
void TestStageDecision::resultImageStates_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("ng");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("after");
    QTest::addColumn<QStringList>("flags");  // camera/stage/kind (0 NG, 1 OK image)
    QTest::addColumn<QStringList>("images");
    QTest::newRow("OK rendered and saved") << 1 << false << "" << 0 << QStringList{"0/1/1"}
                                           << QStringList{"fail-image 0 1 1"};
    // The NG image is rendered at once, but no save flag is raised while the alarm is open, since
    // its answer may still change the result.
    QTest::newRow("NG held while the alarm is open") << 1 << true << "" << 3 << QStringList{}
                                                     << QStringList{"fail-image 0 1 0"};
    QTest::newRow("NG without alarm stop saved") << 1 << true << "mold_not_alarm" << 0
                                                 << QStringList{"0/1/0"} << QStringList{"fail-image 0 1 0"};
    // A keep count of 0 skips the rendering as well as the saving, and the state still returns to
    // 0, so nothing stays pending.
    QTest::newRow("NG with NG images off") << 1 << true << "no_ng_images" << 0 << QStringList{}
                                           << QStringList{};
    QTest::newRow("OK with OK images off") << 1 << false << "no_ok_images" << 0 << QStringList{}
                                           << QStringList{};
    QTest::newRow("Don't Detect") << 4 << false << "" << 0 << QStringList{"0/1/0"}
                                  << QStringList{"update-image 0 1 0"};
    QTest::newRow("Add As Temp") << 5 << false << "" << 0 << QStringList{"0/1/0"}
                                 << QStringList{"update-image 0 1 0"};
    // A re-detection that turns out OK saves two images: the held NG image and a new OK image,
    // which is rendered before its own update.
    QTest::newRow("re-detection OK") << 7 << false << "" << 0 << QStringList{"0/1/1", "0/1/0"}
                                     << QStringList{"update-image 0 1 0", "fail-image 0 1 1", "update-image 0 1 1"};
    // Still NG, so the stage goes back to the held state; the image rendered at the first judging
    // is not made again.
    QTest::newRow("re-detection NG") << 7 << true << "" << 3 << QStringList{} << QStringList{};
}

void TestStageDecision::resultImageStates()
{
    QFETCH(int, before);
    QFETCH(bool, ng);
    QFETCH(QString, setting);
    QFETCH(int, after);
    QFETCH(QStringList, flags);
    QFETCH(QStringList, images);
    CycleRig rig;
    rig.para.ng_max_num = setting == "no_ng_images" ? 0 : 10;
    rig.para.ok_record_max_num = setting == "no_ok_images" ? 0 : 10;
    rig.para.enable_mold_not_alarm = setting == "mold_not_alarm";
    rig.para.enable_statistics = 1;
    rig.Configure();
    // Sets the stage by hand and calls the judging and the decision directly, without a trigger,
    // so the image state under test is the one from the row.
    rig.state.curStage = 1;
    rig.state.imageState[0][1] = before;
    rig.state.statToCount[0][1] = before == 1;  // armed as a cycle start arms it
    rig.cameras.SetNg(0, 1, ng ? QList<int>{0} : QList<int>{});
    rig.cameras.Judge(0, 1, false);
    rig.cycle->CheckNG();
    QCOMPARE(rig.state.imageState[0][1], after);
    QCOMPARE(rig.sinks.saveFlags, flags);
    QStringList calls = rig.cameras.calls;
    calls.removeAll("");
    // The filter keeps fail-image and update-image calls in the order they were made, so the
    // comparison checks the sequence as well as the set.
    QCOMPARE(calls.filter("image"), images);
    // A newly judged stage counts its result once, whether an image is kept or not.
    QCOMPARE(rig.sinks.statistics.size(), before == 1 ? 1 : 0);
}

void TestStageDecision::pulseEnds_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("stopMidway");
    QTest::addColumn<int>("output");
    QTest::addColumn<QList<bool>>("trace");  // the output after the judging, 0.5 s and 1.5 s later
    // Clamping allowed for the clamp pulse after a mould OK, then forbidden again.
    QTest::newRow("clamp pulse") << "is_cut_ontime" << false << 0 << QList<bool>{false, false, true};
    // A pulse length of 0 means no end: clamping stays allowed instead of being forbidden again.
    QTest::newRow("clamp pulse 0") << "is_cut_ontime+no_pulse" << false << 0 << QList<bool>{false, false, false};
    QTest::newRow("ejector pulse") << "is_cut_ontime_thimble" << false << 1 << QList<bool>{false, false, true};
    // Detection stopped meanwhile: the pulse end forbids nothing again.
    QTest::newRow("ejector pulse, stopped") << "is_cut_ontime_thimble" << true << 1
                                            << QList<bool>{false, false, false};
    QTest::newRow("mould NG clamp pulse") << "enable_mold_not_alarm+mould_ng" << false << 0
                                          << QList<bool>{true, true, false};
}

void TestStageDecision::pulseEnds()
{
    QFETCH(QString, setting);
    QFETCH(bool, stopMidway);
    QFETCH(int, output);
    QFETCH(QList<bool>, trace);
    CycleRig rig;
    rig.para.enable_product_detect = 1;
    rig.para.trigInDelay[0] = 5;
    // When the ejector is watched, the mould stage is put off by 10 s so that its decision cannot
    // change the output before the last reading.
    rig.para.trigInDelay[1] = output == 0 ? 5 : 100;
    rig.para.mold_pulse = setting.contains("no_pulse") ? 0 : 10;
    rig.para.thimble_pulse = 10;
    // The clamp setting's name is also the start of the ejector's, so a plain contains() would
    // switch on both for the ejector rows.
    rig.para.is_cut_ontime = setting.contains("is_cut_ontime") && !setting.contains("thimble");
    rig.para.is_cut_ontime_thimble = setting.contains("is_cut_ontime_thimble");
    rig.para.enable_mold_not_alarm = setting.contains("enable_mold_not_alarm");
    rig.Configure();
    if (setting.contains("mould_ng"))
        rig.cameras.SetNg(0, 1, {0});
    const int stage = output == 0 ? 1 : 0;
    rig.Pulse(0, 50);
    // Steps by 1 ms to catch the judging itself, because the readings are timed from it. The loop
    // has no limit and relies on the stage being judged.
    while (rig.JudgedAt(stage).isEmpty())
        rig.Step(1);
    // A few more milliseconds let the decision reach the outputs before the first reading.
    rig.Step(3);
    QList<bool> seen{rig.Out(output)};
    if (stopMidway)
        rig.cycle->SetStopDetect();
    rig.Step(500);
    seen << rig.Out(output);
    rig.Step(1000);
    seen << rig.Out(output);
    QCOMPARE(seen, trace);
}

void TestStageDecision::noInputWatchdog()
{
    CycleRig rig;
    rig.para.input_timeout_len = 60;
    rig.para.trigInDelay[1] = 5;
    rig.Configure();
    rig.Pulse(0, 100);
    rig.Step(1000);
    QVERIFY(!rig.Out(0));
    // The timeout is 60 s from the last input. This step ends 59.1 s after the edge, still quiet;
    // the next one reaches 60.3 s, when the warning must be there.
    rig.Step(58000);
    QVERIFY(!rig.Out(0));
    rig.Step(1200);
    QVERIFY(rig.Out(0));
    QCOMPARE(rig.screen.warning, QString("Warnning: No Input Signal"));
    QCOMPARE(rig.sinks.records.last(), QString("Warnning: No Input Signal"));
    rig.Pulse(0, 100);
    QVERIFY(rig.screen.warning.isEmpty());
    QCOMPARE(rig.state.noInputWarned, 0);
    rig.Step(1000);
    QVERIFY(!rig.Out(0));  // the next mould OK releases the clamp
}

// With the spare output in use, a mould NG alarm ends on its own: when the output's pulse runs
// out, the alarm closes, the edits are saved and the cycle runs on without an operator.
void TestStageDecision::mouldNgOnTheSpareOutputClearsItself()
{
    CycleRig rig;
    rig.para.enable_mold_ng_output4 = 1;
    rig.para.output4_pulse = 20;
    rig.para.trigInDelay[1] = 5;
    rig.Configure();
    rig.cameras.SetNg(0, 1, {0});
    rig.Pulse(0, 100);
    rig.Step(500);
    QCOMPARE(rig.state.displayState, 2);
    // Output 3 is the fourth output, counted from 0. Its pulse of 20 is 2.0 s.
    QVERIFY(rig.Out(3));
    const qint64 t = rig.ChangedAt(3, true);
    rig.Step(2100);
    QCOMPARE(rig.state.displayState, 1);
    QCOMPARE(rig.state.runState, 1);
    QCOMPARE(rig.screen.editsSaved, 1);
    QCOMPARE(rig.sinks.records.last(), QString("All cameras do not detect this mold"));
    // Looks for the switch-off after the switch-on time, so the difference is the pulse length
    // itself, exactly 2000 ms.
    QCOMPARE(rig.ChangedAt(3, false, t) - t, qint64(2000));
    QCOMPARE(rig.Word(), 0);
}

void TestStageDecision::lostDeviceKeepsClampingForbidden_data()
{
    QTest::addColumn<bool>("camera");
    QTest::addColumn<bool>("board");
    QTest::newRow("camera lost") << true << false;
    QTest::newRow("board lost") << false << true;
}

void TestStageDecision::lostDeviceKeepsClampingForbidden()
{
    QFETCH(bool, camera);
    QFETCH(bool, board);
    CycleRig rig;
    rig.para.trigInDelay[1] = 5;
    rig.Configure();
    rig.Pulse(0, 100);
    // The device is lost 100 ms after the edge, before the judging at 500 ms. No region is NG, so
    // the clamp output staying on below comes from the loss alone.
    rig.cameras.lost = camera;
    rig.io.lost = board;
    rig.Step(1000);
    QCOMPARE(rig.JudgedAt(1).size(), 1);
    QVERIFY(rig.Out(0));
    rig.cameras.lost = rig.io.lost = false;
    // The passes read the inputs again (a lost pass reads none): the input is low.
    rig.Step(10);
    // Getting the device back does not release the clamp; a complete new cycle with an OK mould
    // stage does.
    rig.Pulse(0, 100);
    rig.Step(1000);
    QVERIFY(!rig.Out(0));
}

void TestStageDecision::plantLinkReports()
{
    CycleRig rig;
    rig.para.cnt_net_enable = 1;
    rig.para.enable_product_detect = 1;
    rig.para.trigInDelay[0] = 5;
    rig.para.trigInDelay[1] = 5;
    rig.net.linkOpen = rig.net.clientAlive = true;
    rig.Configure();
    rig.cameras.SetNg(0, 0, {2});
    rig.Pulse(0, 100);
    rig.Step(500);
    // The item message carries camera 0, stage 0 and region 2, the region set NG above.
    QCOMPARE(rig.net.sent, (QStringList{"once 1 1", "item 0 0 2", "statistics"}));
    rig.Step(1500);
    rig.cameras.SetNg(0, 0, {});
    // Emptied so that the list afterwards holds just what the re-detection sends.
    rig.net.sent.clear();
    rig.ReDetect();
    QCOMPARE(rig.net.sent.size(), 2);
    // The alarm came 500 ms after the edge and the re-detection at 100 + 500 + 1500 = 2100 ms, so
    // 1600 ms are reported.
    QCOMPARE(rig.net.sent[0], QString("ngtimes 1600"));  // from the alarm to its clearing
    QCOMPARE(rig.net.sent[1], QString("cancel"));
}

// multi-Det, cut mode 3: after an OK the position output is released for the clamp pulse
// and taken back; the same output, also for the last position.
void TestStageDecision::multiDetectionDelayedPositionOutput()
{
    CycleRig rig;
    rig.para.system_function = 4;
    rig.para.custom_detect_num = 2;
    rig.para.enable_product_detect = 1;
    rig.para.mold_pulse = 10;
    for (int f = 0; f < 2; ++f) {
        rig.para.output_detect[f] = f;
        rig.para.custom_input[f] = f;  // inputs 0 and 2
        rig.para.custom_cut_mode[f] = 3;
        rig.para.trigInDelay[f] = 5;
    }
    rig.Configure();
    rig.Pulse(0, 100);
    rig.Step(500);
    // The second position is started by its own input, number 2. Its output goes on with the
    // trigger, before the judging that follows 500 ms after the edge.
    rig.Pulse(2, 100);
    QVERIFY(rig.Out(PositionOutput(1, 2)));
    rig.Step(500);
    QCOMPARE(rig.JudgedAt(1).size(), 1);
    // Read 600 ms after the edge, inside the 1.0 s release that began with the OK at 500 ms. The
    // next step ends at 1600 ms, when the output has been taken back.
    QVERIFY(!rig.Out(PositionOutput(1, 2)));
    rig.Step(1000);
    QVERIFY(rig.Out(PositionOutput(1, 2)));
    // Output numbers in the table count from 1 and the rig's outputs from 0, hence the minus one.
    QCOMPARE(PositionOutput(1, 2), OutputNo[7] - 1);
}

// Runs on a QCoreApplication, without a display. Tests here must not create widgets; what the
// screen would show is read from the rig.
QTEST_GUILESS_MAIN(TestStageDecision)
#include "test_stagedecision.moc"
