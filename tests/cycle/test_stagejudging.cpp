// Stage judging: pre-cut, automatic re-checks, template auto-update, resampling and the
// alarm line, on a stepped clock.

#include <QtTest>

#include "cycle/cyclerules.h"

#include "core/cycleglobals.h"
#include "support/cyclerig.h"

class TestStageJudging : public QObject {
    Q_OBJECT
private slots:
    void preCutForbidsClampingBeforeTheMouldStage_data();
    void preCutForbidsClampingBeforeTheMouldStage();
    void reCheckDelaysTheAlarmAndTheCount_data();
    void reCheckDelaysTheAlarmAndTheCount();
    void templateAutoUpdateReplacesTheJudgedStage_data();
    void templateAutoUpdateReplacesTheJudgedStage();
    void resamplingStoresTemplatesAndNeverJudges();
    void alarmLineIsRecordedOnce_data();
    void alarmLineIsRecordedOnce();
    void resultDisplayEndAdvancesTheStage_data();
    void resultDisplayEndAdvancesTheStage();
    void alarmLineOfADecisionAlone();
    void rawFramesShareOneRing();
    void cavityFlagsOfTheRightMould();
    void judgedOnlyOnAFrameAfterTheTrigger_data();
    void judgedOnlyOnAFrameAfterTheTrigger();
    void lostSetJudgesNoCameraOk();
    void hourlyStatisticsCountEveryResult_data();
    void hourlyStatisticsCountEveryResult();
};

void TestStageJudging::preCutForbidsClampingBeforeTheMouldStage_data()
{
    QTest::addColumn<int>("preCut");
    QTest::addColumn<qint64>("clampOn");  // after the trigger; -1 never
    QTest::newRow("pre-cut 0: at the cycle start") << 0 << qint64(0);
    QTest::newRow("pre-cut 5: 0.5 s before the 3.0 s delay ends") << 5 << qint64(2500);
    QTest::newRow("pre-cut 100: never") << 100 << qint64(-1);
}

void TestStageJudging::preCutForbidsClampingBeforeTheMouldStage()
{
    QFETCH(int, preCut);
    QFETCH(qint64, clampOn);
    CycleRig rig;
    rig.para.pre_cut_time = preCut;
    rig.para.trigInDelay[1] = 30;
    rig.Configure();
    rig.Step(10);
    rig.SetInput(0, true);
    rig.Step(3);
    const qint64 t0 = rig.Now();
    rig.Step(4000);
    const qint64 at = rig.ChangedAt(0, true);
    if (clampOn < 0) {
        QCOMPARE(at, qint64(-1));
    } else {
        // One 100 ms tick of tolerance either way.
        QVERIFY2(at >= t0 + clampOn - 100 && at <= t0 + clampOn + 103, qPrintable(QString::number(at - t0)));
        QVERIFY(at < rig.JudgedAt(1).value(0));
    }
    QVERIFY(!rig.Out(0));  // judged OK: released
}

void TestStageJudging::reCheckDelaysTheAlarmAndTheCount_data()
{
    QTest::addColumn<int>("delay");  // re-check delay, 0.1 s
    QTest::newRow("re-check at once") << 0;
    QTest::newRow("re-check after 1.0 s") << 10;
}

void TestStageJudging::reCheckDelaysTheAlarmAndTheCount()
{
    QFETCH(int, delay);
    CycleRig rig;
    rig.para.front_auto_check_time = 2;
    rig.para.recheck_delay = delay;
    rig.para.ng_max_num = 10;
    rig.para.trigInDelay[1] = 5;
    rig.Configure();
    rig.cameras.SetNg(0, 1, {0});
    rig.Pulse(0, 100);
    // Each judging of the mould stage, and the alarm output and NG count right after it.
    QList<bool> alarm;
    QList<int> failed;
    int seen = 0;
    // Stepped by 1 ms: a judging on a timer tick and the pass right after it fall apart.
    for (int t = 0; t < 4000; ++t) {
        rig.Step(1);
        if (rig.JudgedAt(1).size() > seen) {
            seen = rig.JudgedAt(1).size();
            alarm << rig.Out(2);
            failed << gFailNum[0];
        }
    }
    QCOMPARE(alarm, (QList<bool>{false, false, true}));
    QCOMPARE(failed, (QList<int>{0, 0, 1}));
    const QList<qint64> at = rig.JudgedAt(1);
    if (delay > 0) {
        QVERIFY(at[1] - at[0] >= 1000 && at[1] - at[0] <= 1106);
        // The spare output signals for half the delay.
        const qint64 on = rig.ChangedAt(3, true);
        QVERIFY(rig.ChangedAt(3, false, on) - on == 500);
    }
    QCOMPARE(rig.state.displayState, 2);
    QCOMPARE(rig.state.runState, 3);
    QCOMPARE(rig.sinks.records, QStringList{"Camera 1Alarm"});
    QCOMPARE(rig.cameras.roiNgCount[0][1][0], 1);
    // Only the judging that counts keeps its frame in the NG ring.
    QCOMPARE(rig.cameras.calls.filter("ng-frame"), QStringList{"ng-frame 0 1"});
}

void TestStageJudging::templateAutoUpdateReplacesTheJudgedStage_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("moldSide");
    QTest::addColumn<int>("second");  // input of the mould stage
    QTest::addColumn<bool>("ng");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("standard, OK") << 0 << 0 << 0 << false
                                  << QStringList{"retrain-image 0 1", "retrain 0 1"};
    QTest::newRow("standard, NG") << 0 << 0 << 0 << true << QStringList{};
    // Two-colour, right mould: the mould stage judged is stage 3, and so is its template.
    QTest::newRow("two-colour right mould, OK") << 1 << 1 << 3 << false
                                                << QStringList{"retrain-image 0 3", "retrain 0 3"};
}

void TestStageJudging::templateAutoUpdateReplacesTheJudgedStage()
{
    QFETCH(int, function);
    QFETCH(int, moldSide);
    QFETCH(int, second);
    QFETCH(bool, ng);
    QFETCH(QStringList, calls);
    CycleRig rig;
    rig.para.system_function = function;
    rig.para.mold_side = moldSide;
    rig.para.enable_template_update = 1;
    rig.para.trigInDelay[1] = 5;
    rig.Configure();
    if (ng)
        rig.cameras.SetNg(0, 1, {0});
    rig.Pulse(0, 100);
    if (second != 0)
        rig.Pulse(second, 100);
    rig.Step(1000);
    QCOMPARE(rig.JudgedAt(function == 1 ? 3 : 1).size(), 1);
    QStringList before = calls.mid(0, 1);
    QCOMPARE(rig.cameras.calls.filter("retrain"), before);
    rig.Step(2100);  // retrained at the end of the 2 s result display
    QCOMPARE(rig.cameras.calls.filter("retrain"), calls);
    QCOMPARE(gisReShape, false);
}

void TestStageJudging::resamplingStoresTemplatesAndNeverJudges()
{
    CycleRig rig;
    rig.para.enable_product_detect = 1;
    rig.para.trigInDelay[0] = 5;
    rig.para.trigInDelay[1] = 5;
    rig.Configure(2);
    rig.state.runState = 2;
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 2; ++k)
            rig.cameras.retrainNeeded[c][k] = true;
    rig.cameras.SetNg(0, 0, {0});  // would be NG if it were judged
    // Region editing opens with a login: judging is suspended meanwhile.
    rig.screen.onCheckArea = [] { gFromTrain = 1; };
    rig.Pulse(0, 100);
    rig.Step(600);
    QVERIFY(rig.cameras.judgings.isEmpty());
    QCOMPARE(rig.cameras.calls.filter("retrain-image"), (QStringList{"retrain-image 0 0", "retrain-image 1 0"}));
    QCOMPARE(rig.screen.checkArea, 0);
    rig.Step(1000);
    QCOMPARE(rig.cameras.calls.filter("retrain-image").size(), 4);
    // The last template stored: detection started, region editing opened.
    QCOMPARE(rig.screen.checkArea, 1);
    QCOMPARE(rig.state.runState, 2);
    // Clamping forbidden until region editing ends, without a moment's release when
    // detection starts.
    QVERIFY(rig.Out(0));
    QCOMPARE(rig.ChangedAt(0, false, 600), qint64(-1));
    QVERIFY(rig.state.displayState != 2);
}

void TestStageJudging::alarmLineIsRecordedOnce_data()
{
    QTest::addColumn<int>("cameras");
    QTest::addColumn<QList<int>>("ngCameras");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QStringList>("records");
    QTest::newRow("one camera") << 1 << QList<int>{0} << false << QStringList{"Camera 1Alarm"};
    QTest::newRow("cameras 1 and 3 of 3") << 3 << QList<int>{0, 2} << false
                                         << QStringList{"Camera 1 Camera 3Alarm"};
    QTest::newRow("manual trigger") << 1 << QList<int>{0} << true
                                    << QStringList{QString::fromUtf8("手动抓拍导致Camera 1Alarm")};
}

void TestStageJudging::alarmLineIsRecordedOnce()
{
    QFETCH(int, cameras);
    QFETCH(QList<int>, ngCameras);
    QFETCH(bool, manual);
    QFETCH(QStringList, records);
    CycleRig rig;
    rig.para.trigInDelay[1] = 5;
    rig.Configure(cameras);
    for (int c : ngCameras)
        rig.cameras.SetNg(c, 1, {0});
    if (manual) {
        rig.state.manualStage = 1;
        rig.Step(10);
    } else {
        rig.Pulse(0, 100);
        rig.Step(1000);
    }
    QCOMPARE(rig.state.displayState, 2);
    QCOMPARE(rig.sinks.records, records);
    QCOMPARE(rig.state.manualNgCause, 0);
    // A manual alarm also forbids clamping.
    QVERIFY(rig.Out(0));
}

void TestStageJudging::resultDisplayEndAdvancesTheStage_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<QList<int>>("stages");  // curStage 2.1 s after each judging
    // Product detection off: the stage stays on the mould stage.
    QTest::newRow("product on") << 1 << QList<int>{1, 0};
    QTest::newRow("product off") << 0 << QList<int>{1};
}

void TestStageJudging::resultDisplayEndAdvancesTheStage()
{
    QFETCH(int, product);
    QFETCH(QList<int>, stages);
    CycleRig rig;
    rig.para.enable_product_detect = product;
    rig.para.trigInDelay[0] = 5;
    rig.para.trigInDelay[1] = 30;  // judged 3.5 s after the edge with the product stage
    rig.Configure();
    rig.Pulse(0, 100);
    QList<int> seen;
    int judged = 0;
    for (int t = 0; t < 8000; ++t) {
        rig.Step(1);
        if (rig.cameras.judgings.size() > judged) {
            judged = rig.cameras.judgings.size();
            QCOMPARE(rig.state.displayState, 1);
            rig.Step(2010);
            t += 2010;
            QCOMPARE(rig.state.displayState, 0);
            QCOMPARE(rig.state.countdownState, 3);
            seen << rig.state.curStage;
        }
    }
    QCOMPARE(seen, stages);
}

// Decided without a judging of the cycle (retraining, the region editor): the decision
// writes the alarm line itself, once.
void TestStageJudging::alarmLineOfADecisionAlone()
{
    CycleRig rig;
    rig.Configure(2);
    rig.state.curStage = 1;
    rig.cameras.SetNg(1, 1, {0});
    rig.cameras.Judge(0, 1, false);
    rig.cameras.Judge(1, 1, false);
    rig.cycle->CheckNG();
    QCOMPARE(rig.state.displayState, 2);
    QCOMPARE(rig.sinks.records, QStringList{"Camera 2Alarm"});
}

void TestStageJudging::rawFramesShareOneRing()
{
    CycleRig rig;
    rig.Configure(2);
    rig.state.saveOriginals = 1;
    for (int n = 0; n < 101; ++n)
        for (int c = 0; c < 2; ++c)
            rig.cycle->RunAlgorithm(c, n % 2);
    const QStringList raw = rig.cameras.calls.filter("original");
    QCOMPARE(raw.size(), 202);
    QCOMPARE(raw[0], QString("original 0 0 0"));
    QCOMPARE(raw[3], QString("original 1 1 3"));
    QCOMPARE(raw[199], QString("original 1 1 199"));
    QCOMPARE(raw[200], QString("original 0 0 0"));  // the ring starts over
}

// Two-colour, right mould, separate OK/NG: the cavity outputs follow the regions of the
// product stage that was judged (stage 2), not those of the left mould's stage 0.
void TestStageJudging::cavityFlagsOfTheRightMould()
{
    CycleRig rig;
    rig.para.system_function = 1;
    rig.para.mold_side = 1;
    rig.para.enable_product_detect = 1;
    rig.para.enable_separate_ok_ng = 1;
    rig.para.trigInDelay[0] = 5;
    rig.Configure();
    rig.cameras.regions[0][2] = 2;
    rig.cameras.outputPoint[0][1] = 1;
    rig.cameras.SetNg(0, 2, {1});
    rig.cameras.regions[0][0] = 2;  // stage 0 has regions too, all OK
    rig.Pulse(0, 100);
    rig.Step(500);
    QCOMPARE(rig.JudgedAt(2).size(), 1);
    QCOMPARE(rig.state.cavityNg[1], 1);
    QCOMPARE(rig.state.cavityNg[0], 0);
    QVERIFY(rig.Out(5) && rig.Out(6));
    QVERIFY(!rig.Out(4) && !rig.Out(7));
}

QTEST_GUILESS_MAIN(TestStageJudging)
#include "test_stagejudging.moc"

// Each camera is judged on a frame taken at or after its stage's judging moment: a late
// frame is waited for (three of the camera's recent frame intervals, at least 1 s), a
// camera that gives none is NG for the stage without counting as a defect, and is taken
// as lost, named.
void TestStageJudging::judgedOnlyOnAFrameAfterTheTrigger_data()
{
    QTest::addColumn<int>("delay");      // the stage's delay, 0.1 s
    QTest::addColumn<int>("resumeMs");   // camera 2 delivers again this long after the trigger; -1 never
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("judgedAtMs");  // after the trigger, within one pass
    QTest::newRow("frames all along, delay 0.5 s") << 5 << 0 << true << qint64(500);
    QTest::newRow("frames all along, judged at once") << 0 << 0 << true << qint64(40);
    QTest::newRow("late frame waited for") << 5 << 560 << true << qint64(560);
    QTest::newRow("late frame at once") << 0 << 90 << true << qint64(120);
    // The wait may last three of the camera's recent intervals, at least 1 s, from the
    // judging moment (the end of the delay).
    QTest::newRow("no frame: NG when the 1 s wait runs out") << 5 << -1 << false << qint64(1500);
    QTest::newRow("no frame at once") << 0 << -1 << false << qint64(1000);
}

void TestStageJudging::judgedOnlyOnAFrameAfterTheTrigger()
{
    QFETCH(int, delay);
    QFETCH(int, resumeMs);
    QFETCH(bool, ok);
    QFETCH(qint64, judgedAtMs);
    CycleRig rig;
    rig.para.enable_product_detect = 1;
    rig.para.enable_statistics = 1;
    rig.para.trigInDelay[0] = delay;
    rig.para.trigInDelay[1] = 50;
    rig.Configure(2);
    rig.DeliverFrames(2, 40);
    rig.Step(200);

    rig.SetInput(0, true);
    if (resumeMs != 0)
        rig.Deliver(1, false);
    const qint64 trigger = rig.Now();
    if (resumeMs > 0) {
        rig.Step(resumeMs);
        rig.Deliver(1, true);
    }
    rig.Step(2000 - qMax(resumeMs, 0));
    rig.SetInput(0, false);

    // The stage is decided once, when camera 2's frame came or the wait ran out.
    QCOMPARE(rig.state.stageMask[0], 0);
    if (ok) {
        const QList<qint64> judged = rig.JudgedAt(0);
        QCOMPARE(judged.size(), 1);
        QVERIFY2(qAbs(judged[0] - trigger - judgedAtMs) <= 45,
                 qPrintable(QString("judged %1 ms after the trigger").arg(judged[0] - trigger)));
        QVERIFY(rig.cameras.ok[1]);
        QVERIFY(rig.cameras.declaredLost.isEmpty());
        QVERIFY(!rig.Out(1));
        QVERIFY(!rig.cameras.calls.contains("no-frame 1 0"));
        QCOMPARE(rig.sinks.statistics, (QStringList{"10 OK 0 0", "10 OK 1 0"}));
        return;
    }
    // NG as a camera NG forbids: ejector, clamp and alarm. Camera 2 is lost, named;
    // camera 1, which has a frame of the moment, is judged on it, and the alarm names
    // camera 2 alone.
    const qint64 decided = rig.ChangedAt(2, true, trigger);
    QVERIFY2(qAbs(decided - trigger - judgedAtMs) <= 45,
             qPrintable(QString("decided %1 ms after the trigger").arg(decided - trigger)));
    QCOMPARE(rig.cameras.declaredLost, QList<int>{1});
    QVERIFY(rig.cameras.calls.contains("no-frame 1 0"));
    QCOMPARE(rig.JudgedAt(0).size(), 1);
    QVERIFY(rig.cameras.ok[0]);
    QVERIFY(!rig.cameras.ok[1]);
    const bool okFlags[2] = {true, false};
    QCOMPARE(rig.sinks.records.filter(QStringLiteral("Alarm")), QStringList{AlarmLine(okFlags, 2, false)});
    QVERIFY(rig.Out(0));
    QVERIFY(rig.Out(1));
    QVERIFY(rig.Out(2));
    QCOMPARE(rig.state.displayState, 2);
    // Nothing was seen of camera 2: no defect counted, no NG image or frame kept.
    QCOMPARE(gFailNum[1], 0);
    QCOMPARE(rig.sinks.statistics, QStringList{"10 OK 0 0"});
    QVERIFY(rig.cameras.calls.filter("fail-image 1").isEmpty());
    QVERIFY(rig.cameras.calls.filter("ng-frame").isEmpty());
}

// While the camera set is lost, a stage that comes due is NG for every camera, whatever
// frame they last held, in the level mode and in the pulse mode alike.
void TestStageJudging::lostSetJudgesNoCameraOk()
{
    for (int pulse = 0; pulse < 2; ++pulse) {
        CycleRig rig;
        rig.para.enable_product_detect = 1;
        rig.para.enable_ok_ng_pulse = pulse;
        rig.para.trigInDelay[0] = 5;
        rig.Configure(4);
        rig.DeliverFrames(4, 40);
        rig.Step(200);
        rig.Pulse(0, 100);
        rig.cameras.lost = true;
        rig.Step(600);
        QCOMPARE(rig.JudgedAt(0).size(), 0);
        for (int c = 0; c < 4; ++c)
            QVERIFY(!rig.cameras.ok[c]);
        if (pulse) {
            // No pair reported OK; the alarm output is on.
            QVERIFY(!rig.Out(0));
            QVERIFY(!rig.Out(1));
            QVERIFY(rig.Out(2));
        } else {
            QVERIFY(rig.Out(0));
            QVERIFY(rig.Out(1));
        }
    }
}

// One result per camera and stage and cycle in the hourly statistics, after the last
// re-check, whatever the keep counts of the result images hold.
void TestStageJudging::hourlyStatisticsCountEveryResult_data()
{
    QTest::addColumn<int>("keepOk");
    QTest::addColumn<int>("keepNg");
    QTest::addColumn<int>("recheck");
    QTest::addColumn<bool>("mouldNg");
    QTest::addColumn<QStringList>("counted");
    const QStringList ok = {"10 OK 0 0", "10 OK 0 1"};
    const QStringList ng = {"10 OK 0 0", "10 NG 0 1"};
    QTest::newRow("keep counts 0, OK") << 0 << 0 << 0 << false << ok;
    QTest::newRow("keep counts 0, NG") << 0 << 0 << 0 << true << ng;
    QTest::newRow("keep counts 5, OK") << 5 << 5 << 0 << false << ok;
    QTest::newRow("keep counts 5, NG") << 5 << 5 << 0 << true << ng;
    QTest::newRow("negative keep counts") << -1 << -1 << 0 << true << ng;
    QTest::newRow("two re-checks, NG counted once") << 0 << 0 << 2 << true << ng;
}

void TestStageJudging::hourlyStatisticsCountEveryResult()
{
    QFETCH(int, keepOk);
    QFETCH(int, keepNg);
    QFETCH(int, recheck);
    QFETCH(bool, mouldNg);
    QFETCH(QStringList, counted);
    CycleRig rig;
    rig.para.enable_product_detect = 1;
    rig.para.enable_statistics = 1;
    rig.para.ok_record_max_num = keepOk;
    rig.para.ng_max_num = keepNg;
    rig.para.front_auto_check_time = recheck;
    rig.para.trigInDelay[0] = 5;
    rig.para.trigInDelay[1] = 5;
    rig.Configure();
    if (mouldNg)
        rig.cameras.SetNg(0, 1, {0});
    rig.Pulse(0, 100);
    rig.Step(5000);
    QCOMPARE(rig.sinks.statistics.join(", "), counted.join(", "));
    // A re-detection of the alarm counts nothing more.
    if (mouldNg) {
        rig.ReDetect();
        QCOMPARE(rig.sinks.statistics.join(", "), counted.join(", "));
    }
}
