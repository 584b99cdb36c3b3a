// Run control on the cycle's seams: the start/stop outputs by the stop settings, the
// password before the stop question, the stop of system function 4, resampling through
// the cycle to region editing with an answered password and back, skip switching, the
// trigger-mode switch and the manual triggers.
#include <QtTest>

#include "core/catalogue.h"
#include "core/cycleglobals.h"
#include "cycle/logingates.h"
#include "cycle/runcontrol.h"
#include "support/cyclerig.h"
#include "support/runrig.h"

namespace {

// The cycle rig with run control on top; the password box is a script of levels.
struct RunRig {
    // The seams are built from the rig, so the rig has to be declared before them. The gates and
    // run control come last and are destroyed first, while what they refer to still exists.
    CycleRig rig;
    FakeRunSeams seams{rig};
    QList<int> passwordAnswers;  // the level each password box run leaves
    int passwordBoxes = 0;
    std::unique_ptr<LoginGates> gates;
    std::unique_ptr<RunControl> run;

    explicit RunRig(int cameras = 1) { Configure(cameras); }
    // Builds the rig, then the gates, then run control on top of both. A test that changes
    // settings the rig reads while being set up sets them first and calls this again.
    void Configure(int cameras = 1)
    {
        rig.Configure(cameras);
        // The box captures this RunRig, so the object has to stay where it was built for as long
        // as the gates are in use.
        gates = std::make_unique<LoginGates>(rig.state, rig.para, [this] {
            ++passwordBoxes;
            // Each box takes one answer off the front of the list. An empty list leaves level 0,
            // which counts as a refused login, so a box the test did not plan for cannot let the
            // operator in.
            rig.state.loginLevel = passwordAnswers.isEmpty() ? 0 : passwordAnswers.takeFirst();
        });
        run = MakeRunControl(rig, seams, *gates);
    }
    // The published output word, outputs 0..8 as bits.
    int Word() const { return rig.Word(); }
};

}  // namespace

// Each slot builds its own RunRig, but globals such as gDNum, gFromTrain and gisReTrain outlive
// it, so a test that changes them must set or clear them itself.
class TestRunControl : public QObject {
    Q_OBJECT
private slots:
    void startStopOutputs_data();
    void startStopOutputs();
    void stopAsksPasswordFirst_data();
    void stopAsksPasswordFirst();
    void stopOfMultiDetection();
    void stopAndStartTellTheLink();
    void resamplingToRegionEditing_data();
    void resamplingToRegionEditing();
    void resamplingRefused();
    void skipSwitchRestartsDetection();
    void triggerModeSwitch();
    void manualTriggers();
};

// Bit 0 is the clamp and bit 1 the ejector, so 0b10 means the ejector is on and the clamp is off.
// QtTest runs the test once for each row.
void TestRunControl::startStopOutputs_data()
{
    QTest::addColumn<int>("stopMold");
    QTest::addColumn<int>("stopThimble");
    QTest::addColumn<int>("moldCutoff");
    QTest::addColumn<int>("cutOnTimeThimble");
    QTest::addColumn<int>("cutOnTimePulse");  // is_cut_ontime with mold_pulse
    QTest::addColumn<int>("afterStop");       // output word
    QTest::addColumn<int>("afterStart");
    QTest::newRow("nothing set") << 0 << 0 << 0 << 0 << 0 << 0b00 << 0b00;
    QTest::newRow("stop mould: clamp held") << 1 << 0 << 0 << 0 << 0 << 0b01 << 0b00;
    // The setting is compared with 1, not taken as a flag: 2 is non-zero and still leaves the
    // clamp off after the stop.
    QTest::newRow("stop mould 2 is not 1") << 2 << 0 << 0 << 0 << 0 << 0b00 << 0b00;
    QTest::newRow("stop ejector") << 0 << 1 << 0 << 0 << 0 << 0b10 << 0b00;
    QTest::newRow("both stops") << 1 << 1 << 0 << 0 << 0 << 0b11 << 0b00;
    // The two words differ in both bits: the stop holds the clamp (0b01), and the start has to
    // release it as well as switch the ejector on (0b10).
    QTest::newRow("mould cut-off: ejector after start") << 1 << 0 << 1 << 0 << 0 << 0b01 << 0b10;
    QTest::newRow("ejector cut on time") << 0 << 0 << 0 << 1 << 0 << 0b00 << 0b10;
    QTest::newRow("clamp cut on time with a pulse") << 0 << 1 << 0 << 0 << 1 << 0b10 << 0b01;
}

// The first press finds detection running (state 1) and stops it (state 3). The second finds it
// stopped and starts it again, so one rig gives both output words.
void TestRunControl::startStopOutputs()
{
    QFETCH(int, stopMold);
    QFETCH(int, stopThimble);
    QFETCH(int, moldCutoff);
    QFETCH(int, cutOnTimeThimble);
    QFETCH(int, cutOnTimePulse);
    QFETCH(int, afterStop);
    QFETCH(int, afterStart);
    RunRig r;
    r.rig.para.enable_stop_mold = stopMold;
    r.rig.para.enable_stop_thimble = stopThimble;
    r.rig.para.mold_cutoff = moldCutoff;
    r.rig.para.is_cut_ontime_thimble = cutOnTimeThimble;
    r.rig.para.is_cut_ontime = cutOnTimePulse;
    // The pulse is non-zero just in the row that sets is_cut_ontime; elsewhere both stay 0, so
    // neither can switch the clamp on after the start.
    r.rig.para.mold_pulse = cutOnTimePulse ? 5 : 0;
    // Without protection no password box comes up, and the stop question is the one thing asked.
    r.rig.para.enable_template_protect = 0;
    // Output 2 has the value 4 in the word, outside both expected bits. Left on, it would make the
    // first row read 0b100 instead of 0b00.
    r.rig.io.SetOut(2, true);  // an alarm output left on goes off either way
    r.rig.io.FlashOut();

    r.run->SlotStartStop();
    QCOMPARE(r.seams.asked, QStringList{LanStr(140)});
    QCOMPARE(r.rig.state.runState, 3);
    QCOMPARE(r.Word(), afterStop);
    QCOMPARE(r.rig.sinks.records.last(), LanStr(141));
    QCOMPARE(r.rig.sinks.led[4], false);
    QCOMPARE(r.rig.screen.startStopButton, LanStr(136));

    r.run->SlotStartStop();
    // The list of questions grows over both presses, so a size still at 1 shows that the second
    // press added none.
    QCOMPARE(r.seams.asked.size(), 1);  // starting asks nothing
    QCOMPARE(r.rig.state.runState, 1);
    QCOMPARE(r.Word(), afterStart);
    QCOMPARE(r.rig.sinks.records.last(), LanStr(142));
    QCOMPARE(r.rig.sinks.led[4], true);
    QCOMPARE(r.rig.screen.startStopButton, LanStr(127));
}

void TestRunControl::stopAsksPasswordFirst_data()
{
    QTest::addColumn<int>("protect");
    QTest::addColumn<int>("loginLevel");
    QTest::addColumn<int>("passwordGives");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("passwordBoxes");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("runState");
    QTest::newRow("protected, nobody, password given, yes") << 1 << 0 << 1 << 1 << 1 << 1 << 3;
    // The prepared answer is yes, but it is never used: the refused password ends the request
    // before the question, and detection stays in state 1.
    QTest::newRow("protected, nobody, password refused") << 1 << 0 << 0 << 1 << 1 << 0 << 1;
    // The box would leave level 0 here, so a box opened by mistake would show both in the count
    // and in a stop that does not happen.
    QTest::newRow("protected, logged in: no box") << 1 << 1 << 0 << 1 << 0 << 1 << 3;
    QTest::newRow("unprotected: no box, answer no") << 0 << 0 << 0 << 0 << 0 << 1 << 1;
}

void TestRunControl::stopAsksPasswordFirst()
{
    QFETCH(int, protect);
    QFETCH(int, loginLevel);
    QFETCH(int, passwordGives);
    QFETCH(int, answer);
    QFETCH(int, passwordBoxes);
    QFETCH(int, questions);
    QFETCH(int, runState);
    RunRig r;
    r.rig.para.enable_template_protect = protect;
    // Passwords are in use in all rows, which leaves the protect setting and the login level to
    // decide whether the box opens.
    r.rig.para.is_psw_used = 1;
    r.rig.state.loginLevel = loginLevel;
    r.passwordAnswers = {passwordGives};
    r.seams.answer = answer;
    r.run->SlotStartStop();
    QCOMPARE(r.passwordBoxes, passwordBoxes);
    QCOMPARE(r.seams.asked.size(), questions);
    QCOMPARE(r.rig.state.runState, runState);
    QCOMPARE(r.rig.sinks.records.contains(LanStr(141)), runState == 3);

    // Nothing happens while the settings screen or the region editor is open.
    RunRig open;
    // The two screens are opened one after the other, never together, so each has to block the
    // button by itself.
    open.seams.settings = true;
    open.run->SlotStartStop();
    open.seams.settings = false;
    open.seams.regionEditor = true;
    open.run->SlotStartStop();
    QCOMPARE(open.seams.asked.size(), 0);
    QCOMPARE(open.rig.state.runState, 1);
}

void TestRunControl::stopOfMultiDetection()
{
    RunRig r;
    r.rig.para.system_function = 4;
    r.rig.para.custom_detect_num = 3;
    // Configured again because the number of stages follows from the two settings above, which the
    // first configuration did not have.
    r.Configure();
    // Stages 0 and 2 are marked below, so at least three must exist for the marks to mean
    // anything.
    QVERIFY(gDNum >= 3);
    r.rig.state.stageMask[0] = 1;
    r.rig.state.stageMask[2] = 1;
    r.rig.state.curStage = r.rig.state.customPos = 0;
    // The timer and the countdown of the same stage are both set going, so that a stop which
    // clears one and forgets the other fails.
    r.rig.timers.Start(TimerUp0 + 1, 500);
    r.rig.state.stageCountdown[1] = 0.5f;
    // Called on the cycle itself and not through the button, so neither password nor question
    // comes into it.
    r.rig.cycle->StopDetect();
    for (int n = 0; n < 8; ++n)
        QCOMPARE(r.rig.state.stageMask[n], 0);
    // The position goes to the last stage, not to 0: with three stages, both values read 2.
    QCOMPARE(r.rig.state.curStage, gDNum - 1);
    QCOMPARE(r.rig.state.customPos, gDNum - 1);
    QVERIFY(!r.rig.timers.IsActive(TimerUp0 + 1));
    QCOMPARE(r.rig.state.stageCountdown[1], 0.0f);
    QCOMPARE(r.rig.state.runState, 3);
}

void TestRunControl::stopAndStartTellTheLink()
{
    RunRig r;
    r.rig.para.enable_template_protect = 0;
    r.rig.para.cnt_net_enable = 1;
    r.rig.net.linkOpen = true;
    r.rig.net.clientAlive = false;
    r.run->SlotStartStop();
    QVERIFY(r.seams.calls.filter("manual-stop").isEmpty());
    r.rig.net.clientAlive = true;
    // The first press stopped detection, so this one starts it. The one manual-stop call and the
    // one statistics message therefore come from a start, once the client is alive.
    r.run->SlotStartStop();
    QCOMPARE(r.seams.calls.filter("manual-stop").size(), 1);
    QCOMPARE(r.rig.net.sent.filter("statistics").size(), 1);
}

void TestRunControl::resamplingToRegionEditing_data()
{
    QTest::addColumn<int>("loginAtEnd");  // what the password box gives when resampling ends
    QTest::addColumn<bool>("editorBuilt");
    QTest::newRow("logged in: region editing opens") << 1 << true;
    QTest::newRow("no login: detection runs on") << 0 << true;
    QTest::newRow("no region editor: detection runs on") << 1 << false;
}

void TestRunControl::resamplingToRegionEditing()
{
    QFETCH(int, loginAtEnd);
    QFETCH(bool, editorBuilt);
    RunRig r(2);
    r.seams.editorBuilt = editorBuilt;
    r.rig.para.enable_product_detect = 1;
    r.rig.para.trigInDelay[0] = 5;
    r.rig.para.trigInDelay[1] = 5;
    r.rig.para.is_psw_used = 1;
    r.Configure(2);
    // Detection is stopped first, so that the lit lamp and the button text checked below can come
    // from the resample button alone.
    r.rig.cycle->StopDetect();
    r.rig.state.runState = 3;
    // The resample button: password, question, templates dropped, flags and masks.
    r.passwordAnswers = {1};
    r.run->SlotReTrain();
    QCOMPARE(r.passwordBoxes, 1);
    QCOMPARE(r.seams.asked, QStringList{LanStr(137)});
    QCOMPARE(r.rig.state.runState, 2);
    QCOMPARE(r.rig.sinks.led[4], true);  // resampling while stopped starts detection
    QCOMPARE(r.rig.screen.startStopButton, LanStr(127));
    QVERIFY(r.seams.calls.contains("delete-templates"));
    QVERIFY(r.seams.calls.contains("serials"));
    // One mask call is expected for each stage of each camera: with two stages, the two cameras
    // give four.
    QCOMPARE(r.seams.calls.filter("mask ").size(), 2 * gDNum);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < gDNum; ++k)
            QCOMPARE(r.rig.cameras.retrainNeeded[c][k], bool(r.rig.para.detect_enable[k]));
    QCOMPARE(r.rig.sinks.records.last(), LanStr(139));

    // The next cycle stores the templates; the last one ends resampling.
    r.rig.screen.checkArea = 0;
    r.rig.Pulse(0, 100);
    // The rig's screen just counts the request to check the areas. The counter was set to 0 before
    // the pulse, and the test makes the real call to CheckArea itself further down.
    r.rig.Step(1600);
    QCOMPARE(r.rig.screen.checkArea, 1);
    // The login from the resample button is dropped, so CheckArea has to open the password box
    // again and its answer picks the branch below.
    r.rig.state.loginLevel = 0;
    r.passwordAnswers = {loginAtEnd};
    r.seams.settings = true;
    r.run->CheckArea();
    QVERIFY(!r.seams.settings);  // the settings screen is closed either way
    if (loginAtEnd && editorBuilt) {
        QCOMPARE(r.rig.state.displayState, 3);
        QVERIFY(r.seams.barHidden);
        QVERIFY(r.seams.regionEditor);
        QCOMPARE(gFromTrain, 1);
        // The state stays at resampling while the editor is open; BackTrain is what brings it to
        // 1.
        QCOMPARE(r.rig.state.runState, 2);
        // Leaving the region editor: detection runs with the new templates, retrained.
        gFromTrain = 0;
        r.run->BackTrain();
        QCOMPARE(r.rig.state.runState, 1);
        QVERIFY(gisReTrain);
        QCOMPARE(r.rig.Out(0), false);
    } else {
        QVERIFY(!r.seams.regionEditor);
        QCOMPARE(r.rig.state.runState, 1);
        QVERIFY(r.rig.state.displayState != 3);
        QCOMPARE(gFromTrain, 0);
    }
    // Both flags are globals and would carry over into the next row or test.
    gFromTrain = 0;
    gisReTrain = false;
}

void TestRunControl::resamplingRefused()
{
    // The alarm display: a second request is ignored after the question.
    RunRig alarm;
    alarm.rig.state.displayState = 2;
    alarm.run->SlotReTrain();
    QCOMPARE(alarm.seams.asked.size(), 1);
    QCOMPARE(alarm.rig.state.runState, 1);
    QVERIFY(alarm.seams.calls.isEmpty());

    // A refused password asks nothing; a side screen open ignores the button.
    RunRig refused;
    refused.rig.para.is_psw_used = 1;
    refused.passwordAnswers = {0};
    refused.run->SlotReTrain();
    QCOMPARE(refused.passwordBoxes, 1);
    QVERIFY(refused.seams.asked.isEmpty());
    // The box count stays at 1 after this press: an open side screen stops the request before the
    // password, not after it.
    refused.seams.sideScreen = true;
    refused.run->SlotReTrain();
    QCOMPARE(refused.passwordBoxes, 1);

    RunRig no;
    no.seams.answer = 0;
    no.run->SlotReTrain();
    QCOMPARE(no.rig.state.runState, 1);
    QVERIFY(no.seams.calls.isEmpty());
}

void TestRunControl::skipSwitchRestartsDetection()
{
    RunRig r;
    r.rig.para.enable_skip_detect = 0;
    r.run->SlotStartSkipDetect();
    QVERIFY(r.seams.asked.isEmpty());

    r.rig.para.enable_skip_detect = 1;
    r.rig.para.skip_detect_num = 3;
    // A count of 2 and output 0 switched on are left over on purpose, so that the zeros below
    // prove a reset and not merely an untouched start value.
    r.rig.state.skipCount = 2;
    r.rig.io.SetOut(0, true);
    r.rig.io.FlashOut();
    r.run->SlotStartSkipDetect();
    QCOMPARE(r.seams.asked, QStringList{LanStr(574).arg(3)});
    QCOMPARE(r.rig.state.skipActive, 1);
    QCOMPARE(r.rig.state.skipCount, 0);
    QCOMPARE(r.rig.screen.skipButton, LanStr(576));
    QCOMPARE(r.rig.state.runState, 1);
    QCOMPARE(r.Word(), 0);  // restarted: outputs reset

    r.rig.state.skipCount = 1;
    // The same button switches skipping off again, with a question of its own, and clears the
    // count once more.
    r.run->SlotStartSkipDetect();
    QCOMPARE(r.seams.asked.last(), LanStr(578).arg(3));
    QCOMPARE(r.rig.state.skipActive, 0);
    QCOMPARE(r.rig.state.skipCount, 0);
    QCOMPARE(r.rig.screen.skipButton, LanStr(573));

    r.seams.answer = 0;
    r.run->SlotStartSkipDetect();
    QCOMPARE(r.rig.state.skipActive, 0);
}

void TestRunControl::triggerModeSwitch()
{
    RunRig r(3);
    r.rig.para.enable_ext_trigger = 0;
    r.run->CameraChangeTrig();
    QCOMPARE(r.rig.para.enable_ext_trigger, 1);
    // The order is part of the check: the capture mode changes first, then the trigger of each
    // camera from 0 up.
    QCOMPARE(r.seams.calls, (QStringList{"capture-mode", "trigger 0", "trigger 1", "trigger 2"}));
    r.run->CameraChangeTrig();
    QCOMPARE(r.rig.para.enable_ext_trigger, 0);
}

void TestRunControl::manualTriggers()
{
    RunRig r(2);
    r.rig.para.enable_product_detect = 0;
    r.Configure(2);
    // A value one past the last stage stands for no manual trigger waiting; a refused or ignored
    // trigger must leave it there.
    r.rig.state.manualStage = gDNum;

    r.run->SlotManualTrig(0);
    QCOMPARE(r.seams.warned, QStringList{LanStr(145)});
    QCOMPARE(r.rig.state.manualStage, gDNum);

    r.run->SlotManualTrig(1);
    QCOMPARE(r.rig.state.manualStage, 1);
    QVERIFY(r.seams.calls.filter("simulation").isEmpty());

    // Stopped: ignored.
    r.rig.state.manualStage = gDNum;
    r.rig.state.runState = 3;
    r.run->SlotManualTrig(1);
    QCOMPARE(r.rig.state.manualStage, gDNum);
    r.rig.state.runState = 1;

    // Without cameras the stored images go in turn into the shown camera (camera 0 while
    // all are shown); the ring wraps after 50.
    r.seams.noCameras = true;
    r.rig.state.shownCamera = 2;  // all of two
    r.run->SlotManualTrig(1);
    r.rig.state.shownCamera = 1;
    r.run->SlotManualTrig(1);
    QCOMPARE(r.seams.calls.filter("simulation"), (QStringList{"simulation 0 0", "simulation 1 1"}));
    // Two triggers have already used ring places 0 and 1; 48 more make 50, which brings the ring
    // back to 0. The earlier triggers, made with cameras present, did not move it.
    for (int i = 0; i < 48; ++i)
        r.run->SlotManualTrig(1);
    QCOMPARE(r.run->SimulationRing(), 0);

    // The judgement runs at the next pass.
    r.rig.Step(10);
    QVERIFY(!r.rig.cameras.judgings.isEmpty());
}

// This main creates no GUI application, so the tests cannot build widgets; boxes and screens have
// to come from the rigs' fakes.
QTEST_GUILESS_MAIN(TestRunControl)
#include "test_runcontrol.moc"
