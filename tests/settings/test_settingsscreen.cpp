// The settings screen: every control loads and reads back its own word, the value rules,
// live camera tuning and what happens to it when the screen goes, the page gates and
// visibility, and what the screen paints.
#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "settings/settingscontrols.h"
#include "settings/settingspaint.h"
#include "settings/wizardparawidget.h"
#include "support/settingsrig.h"
#include "uikit/checkbox.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"
#include "uikit/edit.h"
#include "uikit/kitglobals.h"
#include "uikit/numberinput.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

namespace {

// A distinct in-range value for the control at position i of the table.
int DistinctValue(const SettingsControl& c, int i)
{
    // The values come from the table position alone, so a failing run repeats exactly. A box of
    // range 1 to 100 has a span of 100: position 0 gives 1 + 11 = 12, position 1 gives 1 + 48 =
    // 49, and position 3 gives 1 + 122 % 100 = 23.
    switch (c.kind) {
    case ControlKind::Box: {
        // The span counts both ends, so the remainder runs from 0 to span - 1 and the result never
        // passes c.max.
        const int span = c.max - c.min + 1;
        return c.min + (i * 37 + 11) % span;
    }
    case ControlKind::Check:
        // A PlusOne box keeps -1 for off and 0 for on, so its word alternates 0, -1, 0, -1 down
        // the table. A plain box alternates 1, 0, 1, 0.
        return c.rule == ValueRule::PlusOne ? -(i % 2) : (i + 1) % 2;
    case ControlKind::Combo:
        // The result is an item index, so the list must have at least one item; an empty one would
        // divide by zero.
        return (i + 1) % int(c.items.size());
    default:
        return 0;
    }
}

// Fills every word the table edits with a distinct value (camera arrays in every slot).
void FillDistinct(WizardPara& p, bool mode4)
{
    // The two modes have separate tables, so mode4 must match the system_function the screen is
    // later built with.
    const std::vector<SettingsControl>& table = SettingsControls(mode4);
    for (int i = 0; i < int(table.size()); ++i) {
        const SettingsControl& c = table[i];
        // Controls without a field, and those under any other rule, are left alone: their words
        // keep what the rig gave them and are still compared after the round trip.
        if (!c.field || (c.rule != ValueRule::Plain && c.rule != ValueRule::PlusOne))
            continue;
        // The camera words are arrays of eight slots and all eight are filled, however many
        // cameras the host reports. Every other control writes slot 0 once.
        const int elements = c.element == kTuneCamera ? 8 : 1;
        for (int s = 0; s < elements; ++s) {
            // StoreControlValue takes the tick state 0 or 1 for a PlusOne box, not the word, hence
            // the + 1: word -1 goes in as 0 and word 0 as 1. Adding s to the position gives
            // neighbouring camera slots different values, so a mix-up of slots shows as a
            // difference.
            StoreControlValue(c, p, s, c.kind == ControlKind::Check && c.rule == ValueRule::PlusOne
                                           ? DistinctValue(c, i + s) + 1
                                           : DistinctValue(c, i + s));
        }
    }
}

// The first five entries are in page order, so the index is also the number in curPage. The last
// one confirms and leads to no page; loops that walk the pages must stop at 5.
const char* const kPageButtons[6] = {"btnToCommon", "btnToCamera", "btnToNetwork", "btnToIO", "btnToAdvance",
                                     "btnConfirm"};

void Press(WizardParaWidget* w, const char* id)
{
    // The cast is unchecked, so id must name a ColorButton. The click runs its handlers before it
    // returns, which lets the tests look at the results, and count the dialogs asked, on the very
    // next line.
    static_cast<ColorButton*>(w->Control(id))->click();
}

bool Shown(WizardParaWidget* w, const char* id)
{
    // Asks whether the control would be visible if the screen itself were shown, so it judges the
    // page and mode rules without depending on the screen's own visibility.
    return w->Control(id)->isVisibleTo(w);
}

}  // namespace

// Qt Test runs these slots in the order declared and feeds each one the rows of the slot of the
// same name with _data added. Nothing is kept in members: a test that needs the screen makes its
// own SettingsRig, sets the words in force, then calls Build and, where the screen must be up,
// Open. Afterwards it compares the edit copy, the words in force and the calls recorded for the
// cameras.
class TestSettingsScreen : public QObject {
    Q_OBJECT

private slots:
    void everyControlReadsBackItsOwnWord_data();
    void everyControlReadsBackItsOwnWord();
    void valueRules_data();
    void valueRules();
    void liveTuningReachesOnlyTheTunedCamera();
    void switchCameraCycles_data();
    void switchCameraCycles();
    void shadingReachesEveryView();
    void automaticExposure_data();
    void automaticExposure();
    void restoreDefaultsAsksFirst();
    void pageGates_data();
    void pageGates();
    void factoryBoxShowsCameraControlsBeforeConfirm();
    void systemFunctionChoiceShowsItsButtons();
    void multiDetectionRowsFollowTheDelays();
    void backFromHardwareDisplayKeepsThePage();
    void paintList();
    void ioPageSwitchesReadApart_data();
    void ioPageSwitchesReadApart();
    void traditionalCheckBoxesInTraditionalCharacters_data();
    void traditionalCheckBoxesInTraditionalCharacters();
    void outputsFiveToNineFollowOneRule();
    void cardNames();
    void hiddenByAnAlarmPutsTheCamerasBack();
    void typedNumberEndsInTheCameraItWasTypedFor_data();
    void typedNumberEndsInTheCameraItWasTypedFor();
    void automaticExposureDropsAnOpenEntry();
};

void TestSettingsScreen::everyControlReadsBackItsOwnWord_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("width");
    QTest::newRow("standard, wide") << 0 << 1920;
    QTest::newRow("standard, compact") << 0 << 1024;
    QTest::newRow("multi-detection N=8, wide") << 4 << 1920;
    QTest::newRow("multi-detection N=8, compact") << 4 << 1024;
}

void TestSettingsScreen::everyControlReadsBackItsOwnWord()
{
    QFETCH(int, function);
    QFETCH(int, width);
    // Widths above 1024 get the wide layout with a height of 1080, and 1024 gets the compact one
    // with 768. The size is given before Build, where the layout is chosen.
    SettingsRig rig(width, width > 1024 ? 1080 : 768);
    rig.host.cameraCount = 3;
    const bool mode4 = function == 4;
    FillDistinct(*rig.inForce, mode4);
    // Set after the fill, which may write these words too: the mode must be the one the row asks
    // for, whatever distinct value the table would give. Eight positions is the case named in the
    // rows.
    rig.inForce->system_function = function;
    rig.inForce->custom_detect_num = mode4 ? 8 : 2;
    // A copy taken before the screen exists, so a word the screen changed in the settings in force
    // could not hide a difference.
    const WizardPara expected = *rig.inForce;

    WizardParaWidget* w = rig.Build();
    QCOMPARE(w->Mode4(), mode4);
    QCOMPARE(w->Wide(), width > 1024);
    rig.Open();
    // The compact layout does not show the offset box, yet its word must still survive the round
    // trip below.
    if (width <= 1024)
        QVERIFY(!w->Control("offset")->isVisible() && !Shown(w, "offset"));
    // ReadBack moves the controls' values into the edit copy. DifferingFields then names each
    // field that is not equal, so a failure prints the field names and an empty list means a full
    // match.
    w->ReadBack();
    QCOMPARE(DifferingFields(*rig.edit, expected), QStringList());
    // Walking every page changes nothing either.
    for (int page = 0; page < 5; ++page)
        Press(w, kPageButtons[page]);
    w->ReadBack();
    QCOMPARE(DifferingFields(*rig.edit, expected), QStringList());
}

void TestSettingsScreen::valueRules_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("word");
    QTest::addColumn<QString>("shown");   // the field's text or the box's check state
    QTest::addColumn<bool>("tick");       // tick the check box before reading back
    QTest::addColumn<int>("stored");

    // For the -1/0 words the row gives the raw word, not the tick state: -1 shows unchecked, and
    // ticking the box must store 0.
    QTest::newRow("motion correction off") << "motionCorrect" << -1 << "unchecked" << false << -1;
    QTest::newRow("motion correction ticked") << "motionCorrect" << -1 << "unchecked" << true << 0;
    QTest::newRow("motion correction on") << "motionCorrect" << 0 << "checked" << false << 0;
    // The delay words count tenths: 35 shows as 3.5 and comes back as 35. The next row passes the
    // upper end: 12000 would be 1200, the box holds it at 1000, and 10000 is stored.
    QTest::newRow("delay in tenths") << "delay1" << 35 << "3.5" << false << 35;
    QTest::newRow("delay above its range") << "delay2" << 12000 << "1000" << false << 10000;
    // Zero is a value of its own here and is not lifted to the lower limit. Any other value is
    // held to 30 to 9999, so 1 becomes 30 and 10000 becomes 9999.
    QTest::newRow("screen off never") << "screenOff" << 0 << "0" << false << 0;
    QTest::newRow("screen off below 30") << "screenOff" << 1 << "30" << false << 30;
    QTest::newRow("screen off above 9999") << "screenOff" << 10000 << "9999" << false << 9999;
    QTest::newRow("exposure 0") << "exposure" << 0 << "1" << false << 1;
    // Unlike the delays this word is not scaled: 60 shows as 60 and not as 6.
    QTest::newRow("input timeout whole seconds") << "inputTimeout" << 60 << "60" << false << 60;
}

void TestSettingsScreen::valueRules()
{
    QFETCH(QString, control);
    QFETCH(int, word);
    QFETCH(QString, shown);
    QFETCH(bool, tick);
    QFETCH(int, stored);
    SettingsRig rig;
    // False picks the standard table. The entry gives the rule and the kind, which decide below
    // how the word is stored and which widget class the cast may use.
    const SettingsControl* c = FindControl(false, control.toLatin1().constData());
    QVERIFY(c);
    // The raw word is turned into the tick state StoreControlValue expects: -1 goes in as 0. It
    // has to be in place before Build and Open, which load the controls.
    StoreControlValue(*c, *rig.inForce, 0, c->rule == ValueRule::PlusOne ? word + 1 : word);
    WizardParaWidget* w = rig.Build();
    rig.Open();
    QWidget* widget = w->Control(c->id);
    if (c->kind == ControlKind::Check) {
        auto* box = static_cast<CheckBox*>(widget);
        QCOMPARE(box->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked"), shown);
        if (tick)
            box->click();
    } else {
        // The text is compared and not the number, because the decimal point of the tenths is part
        // of the rule: word 35 must read 3.5.
        QCOMPARE(static_cast<EditBox*>(widget)->edit()->text(), shown);
    }
    w->ReadBack();
    // The way back from tick state to raw word: a ticked motionCorrect reads as 1, less 1 is the
    // stored 0. Values outside the range are stored corrected even though nobody touched the
    // control.
    QCOMPARE(ControlValue(*c, *rig.edit, 0) - (c->rule == ValueRule::PlusOne ? 1 : 0), stored);
}

void TestSettingsScreen::liveTuningReachesOnlyTheTunedCamera()
{
    SettingsRig rig;
    rig.host.cameraCount = 3;
    // Camera 1 gets a value of its own, so that the check on the settings in force at the end can
    // tell 30 from the 45 typed later.
    rig.inForce->expose_time[1] = 30;
    WizardParaWidget* w = rig.Build();
    rig.Open();
    // Opening re-applies camera 0's picture values to camera 0.
    QCOMPARE(rig.host.cameras.of("SetExposeTime").size(), size_t(1));
    QCOMPARE(rig.host.cameras.of("SetExposeTime")[0].slot, 0);

    Press(w, "btnToCamera");
    Press(w, "btnSwitchCamera");
    QCOMPARE(w->tuneCamera, 1);
    // Opening the screen and switching cameras tune too. Clearing the record here means the single
    // call counted next can only come from the edit.
    rig.host.cameras.calls.clear();
    // Setting the number from code tunes the camera at once, just as typing does. One change must
    // give exactly one call, for the tuned slot.
    w->ControlAs<EditBox>("exposure")->setValue(45);
    QCOMPARE(rig.host.cameras.calls.size(), size_t(1));
    QCOMPARE(rig.host.cameras.calls[0], (RecordingCameras::Call{"SetExposeTime", 1, 45}));
    // The new value goes into the edit copy for slot 1 only. Slot 0 and the settings in force stay
    // as they were, since nothing has been confirmed.
    QCOMPARE(rig.edit->expose_time[1], 45);
    QCOMPARE(rig.edit->expose_time[0], rig.inForce->expose_time[0]);
    QCOMPARE(rig.inForce->expose_time[1], 30);

    // Mirrors follow a tap only.
    rig.host.cameras.calls.clear();
    w->ControlAs<CheckBox>("horizontalMirror")->setValue(1);
    QVERIFY(rig.host.cameras.calls.empty());
    // Back to off, so that the click below turns the mirror on and the recorded value is 1.
    w->ControlAs<CheckBox>("horizontalMirror")->setValue(0);
    w->ControlAs<CheckBox>("horizontalMirror")->click();
    QCOMPARE(rig.host.cameras.calls.size(), size_t(1));
    QCOMPARE(rig.host.cameras.calls[0], (RecordingCameras::Call{"SetHMirror", 1, 1}));
}

void TestSettingsScreen::switchCameraCycles_data()
{
    QTest::addColumn<int>("cameras");
    QTest::addColumn<QList<int>>("tuned");
    // The index goes up by one and wraps at the camera count: with three cameras four presses give
    // 1, 2, 0, 1. With one camera or none it must stay 0, a valid slot in either case.
    QTest::newRow("three cameras") << 3 << QList<int>{1, 2, 0, 1};
    QTest::newRow("one camera") << 1 << QList<int>{0, 0, 0, 0};
    QTest::newRow("no camera") << 0 << QList<int>{0, 0, 0, 0};
}

void TestSettingsScreen::switchCameraCycles()
{
    QFETCH(int, cameras);
    QFETCH(QList<int>, tuned);
    SettingsRig rig;
    rig.host.cameraCount = cameras;
    // Slot s holds 10 + s, so the number in the box tells which slot it was loaded from: 12 means
    // slot 2.
    for (int s = 0; s < 8; ++s)
        rig.inForce->expose_time[s] = 10 + s;
    WizardParaWidget* w = rig.Build();
    rig.Open();
    Press(w, "btnToCamera");
    QList<int> seen;
    for (int i = 0; i < tuned.size(); ++i) {
        Press(w, "btnSwitchCamera");
        seen << w->tuneCamera;
        // Checked after each press, since a box still showing the previous camera's number would
        // write it into the wrong slot at the next read back.
        QCOMPARE(w->ControlAs<EditBox>("exposure")->value(), 10 + w->tuneCamera);
    }
    QCOMPARE(seen, tuned);
    // The host is told which camera to show only when there is more than one. With one camera or
    // none the press leaves its list empty.
    QCOMPARE(rig.host.shownCameras, cameras > 1 ? tuned : QList<int>{});
    const auto heading = SettingsPaintList(w->PaintState());
    // The heading counts cameras from 1 while tuneCamera counts from 0, so slot 2 reads as camera
    // 3.
    const QString expected = LanStr(221).arg(w->tuneCamera + 1);
    QVERIFY(std::any_of(heading.begin(), heading.end(), [&](const SettingsPaintItem& i) { return i.text == expected; }));
}

void TestSettingsScreen::shadingReachesEveryView()
{
    SettingsRig rig;
    rig.host.cameraCount = 2;
    WizardParaWidget* w = rig.Build();
    rig.Open();
    Press(w, "btnToCamera");
    rig.host.cameras.calls.clear();
    // The box is not visible at this point, as the factory parameters are off; a click from code
    // acts on it all the same.
    w->ControlAs<CheckBox>("autoShading")->click();
    QCOMPARE(rig.edit->enable_auto_wdr, 1);
    // Shading is one switch for the whole machine, so all eight slots get their exposure again, in
    // slot order, although the host has two cameras and only camera 0 is being tuned.
    QCOMPARE(rig.host.cameras.of("SetExposeTime").size(), size_t(8));
    for (int s = 0; s < 8; ++s)
        QCOMPARE(rig.host.cameras.of("SetExposeTime")[s].slot, s);
}

void TestSettingsScreen::automaticExposure_data()
{
    QTest::addColumn<bool>("answered");
    QTest::addColumn<double>("microseconds");
    QTest::addColumn<int>("gain");
    QTest::addColumn<int>("exposure");
    QTest::addColumn<int>("gainShown");
    // The camera reports microseconds and the box takes whole milliseconds, with the fraction
    // dropped: 45678.9 gives 45, not 46. In the next row 150000 gives 150, which the box holds at
    // 100.
    QTest::newRow("settled inside the range") << true << 45678.9 << 12 << 45 << 12;
    QTest::newRow("settled above 100 ms") << true << 150000.0 << 12 << 100 << 12;
    // Only the gain is out of range here: 90 is held at 64, while 3000 microseconds pass as 3.
    QTest::newRow("gain above the box") << true << 3000.0 << 90 << 3 << 64;
    // A camera that gives no answer changes nothing, so the box and the edit copy keep 30 and 5,
    // the values set for camera 1 before the screen is built.
    QTest::newRow("another family") << false << 45678.9 << 12 << 30 << 5;
}

void TestSettingsScreen::automaticExposure()
{
    QFETCH(bool, answered);
    QFETCH(double, microseconds);
    QFETCH(int, gain);
    QFETCH(int, exposure);
    QFETCH(int, gainShown);
    SettingsRig rig;
    rig.host.cameraCount = 2;
    rig.inForce->expose_time[1] = 30;
    rig.inForce->adjust_plus[1] = 5;
    rig.host.cameras.autoExposure = answered;
    rig.host.cameras.settledMicroseconds = microseconds;
    rig.host.cameras.settledGain = gain;
    WizardParaWidget* w = rig.Build();
    rig.Open();
    Press(w, "btnToCamera");
    // Camera 1 is tuned and not camera 0, so a result written to slot 0 by mistake would be
    // caught.
    Press(w, "btnSwitchCamera");
    Press(w, "btnAutoExpose");
    QVERIFY(w->autoExposeTimer->isActive());
    // Checked before the test shortens the wait: two seconds is what the screen uses by itself.
    QCOMPARE(w->autoExposeTimer->interval(), 2000);
    QCOMPARE(rig.host.cameras.of("AutoExposeStart")[0].slot, 1);
    // Drops the first start from the record, so that what is found below belongs to the second
    // press.
    rig.host.cameras.calls.clear();
    w->SetAutoExposeInterval(1);
    Press(w, "btnAutoExpose");  // pressed again: the time starts over
    // The finish comes from the timer, so the event loop has to run. The macro keeps it running
    // and tries again until the call appears or its time limit ends.
    QTRY_VERIFY(!rig.host.cameras.of("AutoExposeFinish").empty());
    QCOMPARE(rig.edit->expose_time[1], exposure);
    QCOMPARE(rig.edit->adjust_plus[1], gainShown);
    QCOMPARE(w->ControlAs<EditBox>("exposure")->value(), exposure);
    QCOMPARE(w->ControlAs<EditBox>("gain")->value(), gainShown);
    if (answered) {
        // The last exposure call must carry the corrected number for camera 1, for example 100 for
        // the 150 ms row, so the camera and the box agree.
        const auto applied = rig.host.cameras.of("SetExposeTime");
        QVERIFY(!applied.empty());
        QCOMPARE(applied.back(), (RecordingCameras::Call{"SetExposeTime", 1, exposure}));
    } else {
        QVERIFY(rig.host.cameras.of("SetExposeTime").empty());
    }
}

void TestSettingsScreen::restoreDefaultsAsksFirst()
{
    // The answer doubles as the expected number of RestoreDefaultSettings calls: 0 when declined,
    // 1 when accepted.
    for (int answer : {0, 1}) {
        SettingsRig rig;
        rig.inForce->expose_time[0] = 30;
        WizardParaWidget* w = rig.Build();
        rig.Open();
        Press(w, "btnToCamera");
        // Has to exist before the press, because the question is asked and answered inside it.
        DialogScript script({[answer](QDialog*) { return answer; }});
        Press(w, "btnRestore");
        QCOMPARE(script.runs, 1);
        QCOMPARE(script.texts.value(0), LanStr(527));
        QCOMPARE(rig.host.cameras.of("RestoreDefaultSettings").size(), size_t(answer));
        // After a yes the boxes must show what the camera reports as its defaults; after a no they
        // keep the values loaded on opening.
        QCOMPARE(w->ControlAs<EditBox>("exposure")->value(), answer ? rig.host.cameras.defaultExposure : 30);
        QCOMPARE(w->ControlAs<EditBox>("gain")->value(),
                 answer ? rig.host.cameras.defaultGain : rig.inForce->adjust_plus[0]);
    }
}

void TestSettingsScreen::pageGates_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("root");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("asked");
    // The root question comes on the way from the common or camera page to network, I/O or
    // advanced, and a refusal leaves the page as it was. Between common and camera, or once on the
    // I/O or advanced page, these rows ask nothing.
    QTest::newRow("common to camera") << 0 << 1 << false << 1 << 0;
    QTest::newRow("common to IO, granted") << 0 << 3 << true << 3 << 1;
    QTest::newRow("common to IO, refused") << 0 << 3 << false << 0 << 1;
    QTest::newRow("camera to network, refused") << 1 << 2 << false << 1 << 1;
    QTest::newRow("camera to advanced, granted") << 1 << 4 << true << 4 << 1;
    QTest::newRow("IO to IO") << 3 << 3 << false << 3 << 0;
    QTest::newRow("advanced to record") << 4 << 5 << false << 5 << 0;
    QTest::newRow("advanced to common") << 4 << 0 << false << 0 << 0;
}

void TestSettingsScreen::pageGates()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, root);
    QFETCH(int, page);
    QFETCH(int, asked);
    SettingsRig rig;
    WizardParaWidget* w = rig.Build();
    rig.Open();
    // Indexed by page number like the list at the top, but the sixth entry here opens the record
    // page.
    const char* const targets[6] = {"btnToCommon", "btnToCamera", "btnToNetwork", "btnToIO", "btnToAdvance",
                                    "btnRecord"};
    // The screen opens on the common page, so a start there needs no press. The next check makes
    // sure the starting page was really reached, since a refused gate would make the row
    // meaningless.
    if (from != 0)
        Press(w, targets[from]);
    QCOMPARE(w->curPage, from);
    // The way to the starting page may have asked already. The count is reset and the row's answer
    // set only now, so both apply to the one press being tested.
    rig.host.rootAsked = 0;
    rig.host.rootAnswer = root;
    Press(w, targets[to]);
    QCOMPARE(w->curPage, page);
    QCOMPARE(rig.host.rootAsked, asked);
    // The page shown is the page whose controls are visible.
    const char* const probe[6] = {"delay1", "exposure", "linkEnable", "inputTimeout", "amplify", "recordDates"};
    // One control stands for each page. Exactly the one of the current page may be visible, so
    // this also catches a page left showing under another.
    for (int p = 0; p < 6; ++p)
        QCOMPARE(Shown(w, probe[p]), p == page);
}

void TestSettingsScreen::factoryBoxShowsCameraControlsBeforeConfirm()
{
    SettingsRig rig;
    WizardParaWidget* w = rig.Build();
    rig.Open();
    Press(w, "btnToCamera");
    // The starting state: the exposure is there for everyone, the factory controls are not.
    QVERIFY(!Shown(w, "clarity") && !Shown(w, "autoShading") && Shown(w, "exposure"));
    Press(w, "btnToAdvance");
    w->ControlAs<CheckBox>("factoryParam")->click();
    Press(w, "btnToCamera");
    for (const char* id : {"clarity", "truth", "gamma", "speed", "autoShading", "horizontalMirror", "similarity"})
        QVERIFY2(Shown(w, id), id);
    // The box alone brought the controls out. The word in force is still 0, so visibility follows
    // the tick and not the confirmed setting.
    QCOMPARE(rig.inForce->factory_param, 0);
    // The simple display keeps only the tuning controls and hides the page bar.
    Press(w, "btnShowMode");
    QVERIFY(w->simpleMode);
    QCOMPARE(rig.host.shownCameras, QList<int>{0});
    for (const char* id : {"exposure", "gain", "clarity", "truth", "gamma", "btnSwitchCamera"})
        QVERIFY2(Shown(w, id), id);
    for (const char* id : {"speed", "autoShading", "btnReordering", "btnConfirm", "btnToCommon"})
        QVERIFY2(!Shown(w, id), id);
    // The same button leads back, and what the simple display hid has to return, factory controls
    // included, although the tick is still unconfirmed.
    Press(w, "btnShowMode");
    for (const char* id : {"speed", "autoShading", "btnReordering", "btnConfirm"})
        QVERIFY2(Shown(w, id), id);
}

void TestSettingsScreen::systemFunctionChoiceShowsItsButtons()
{
    SettingsRig rig;
    WizardParaWidget* w = rig.Build();
    rig.Open();
    Press(w, "btnToIO");
    auto* combo = w->ControlAs<ComboBox>("systemFunction");
    // One row for each list item and the buttons it brings out. The order matters: 4 comes after 2
    // and 3 after 4, so each group of buttons must also go away again when another item is chosen.
    const struct {
        int item;
        bool side, customIO;
    } rows[] = {{1, true, false}, {2, true, false}, {4, false, true}, {3, false, false}, {0, false, false}};
    for (const auto& r : rows) {
        // Choosing an item is enough; nothing is confirmed between the rows.
        combo->setCurrentIndex(r.item);
        QCOMPARE(Shown(w, "moldSide"), r.side);
        QCOMPARE(Shown(w, "btnCustomIO"), r.customIO);
        QCOMPARE(Shown(w, "btnIOName"), r.customIO);
    }
    // Judged with item 0 chosen, the last row of the table.
    QVERIFY(!Shown(w, "serialPort") && !Shown(w, "initialState1"));
}

void TestSettingsScreen::multiDetectionRowsFollowTheDelays()
{
    SettingsRig rig(1024, 768);
    rig.inForce->system_function = 4;
    rig.inForce->custom_detect_num = 3;
    WizardParaWidget* w = rig.Build();
    rig.Open();
    // The compact layout has fixed coordinates: the screen is 700 by 500 and the bottom button
    // starts 45 pixels above the lower edge.
    QCOMPARE(w->size(), QSize(700, 500));
    QCOMPARE(w->Control("btnConfirm")->y(), 455);
    for (const char* id : {"delay1", "delay2", "delay3"})
        QVERIFY2(Shown(w, id), id);
    // With three positions the fourth delay has no use, so the rows stop at delay3.
    QVERIFY(!Shown(w, "delay4"));
    // The two boxes under the delays are placed for a count of three: reCheckDelay starts 30
    // pixels below reCheck.
    QCOMPARE(w->Control("reCheck")->y(), 198);
    QCOMPARE(w->Control("reCheckDelay")->y(), 228);
    QCOMPARE(w->Control("delay3")->y(), 63 + 70);
    // The caption is a label directly inside the EditBox. The empty name matches a label of any
    // name, and the direct-children option keeps deeper ones out.
    QCOMPARE(static_cast<EditBox*>(w->Control("delay1"))->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly)->text(), LanStr(508));
    QCOMPARE(static_cast<EditBox*>(w->Control("reCheck"))->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly)->text(),
             LanStr(511).arg(LanStr(479)));
}

void TestSettingsScreen::backFromHardwareDisplayKeepsThePage()
{
    SettingsRig rig;
    rig.inForce->difference_multiplier = 1;
    WizardParaWidget* w = rig.Build();
    // A plain widget is enough here, as the test looks only at which of the two is visible.
    QWidget display;
    w->SetSideScreen(WizardParaWidget::SideScreen::HardwareConfiguration, &display);
    rig.Open();
    Press(w, "btnToAdvance");
    w->ControlAs<EditBox>("amplify")->setValue(3);  // typed, not confirmed
    rig.host.cameras.calls.clear();
    Press(w, "btnReadConfiguration");
    QVERIFY(!w->isVisible());
    QVERIFY(display.isVisible());
    // Hidden for its own side screen: the live tuning stays.
    QVERIFY(rig.host.cameras.calls.empty());
    // This way back differs from a plain show: it keeps the page and does not load the boxes
    // again, or the typed 3 would turn back into 1.
    w->ReturnFromSideScreen(&display);
    QVERIFY(w->isVisible() && !display.isVisible());
    QCOMPARE(w->curPage, 4);
    // The edit not yet confirmed still shows, and the camera was not tuned again.
    QCOMPARE(w->ControlAs<EditBox>("amplify")->value(), 3);
    QVERIFY(rig.host.cameras.calls.empty());
    // Any other hide goes back to the Common page.
    w->hide();
    w->show();
    QCOMPARE(w->curPage, 0);
}

void TestSettingsScreen::paintList()
{
    // Counts the items of one kind. Without a text every item of that kind counts, so 0 proves
    // that none is there at all.
    auto has = [](const std::vector<SettingsPaintItem>& list, SettingsPaintItem::Kind kind, const QString& text = {}) {
        return std::count_if(list.begin(), list.end(), [&](const SettingsPaintItem& i) {
            return i.kind == kind && (text.isEmpty() || i.text == text);
        });
    };
    // The list is worked out from this state alone, so no screen has to be built and each rule can
    // be set by hand.
    SettingsPaintState s;
    s.page = 1;
    s.tuneCamera = 1;
    auto list = SettingsPaintList(s);
    QCOMPARE(has(list, SettingsPaintItem::Background), 1);
    QCOMPARE(has(list, SettingsPaintItem::TitleBar), 1);
    QCOMPARE(has(list, SettingsPaintItem::Text, LanStr(260)), 1);
    QCOMPARE(has(list, SettingsPaintItem::Text, LanStr(221).arg(2)), 1);
    // Items are painted in list order, so the background has to be first or it would cover the
    // rest.
    QCOMPARE(list.front().kind, SettingsPaintItem::Background);

    // In the simple display the camera heading stays although the page is set to 0: it follows the
    // mode here and not the page. The background and the title bar go.
    s.simpleMode = true;
    s.page = 0;
    list = SettingsPaintList(s);
    QCOMPARE(has(list, SettingsPaintItem::Background), 0);
    QCOMPARE(has(list, SettingsPaintItem::TitleBar), 0);
    QCOMPARE(has(list, SettingsPaintItem::Text, LanStr(221).arg(2)), 1);

    // The network dot only for a listed card; the link's texts only while it is ticked.
    SettingsPaintState n;
    n.page = 2;
    // The empty name between the two semicolons is dropped, which leaves eth1 and usb0.
    n.usbCardNames = ParseCardNames("eth1;;usb0;");
    n.cardText = QStringLiteral("usb0");
    QCOMPARE(has(SettingsPaintList(n), SettingsPaintItem::Dot), 1);
    // Read from the second item of the list, so an item added ahead of it would break this check
    // as well as a moved dot.
    QCOMPARE(SettingsPaintList(n)[1].rect, QRect(700, 75, 20, 20));
    QCOMPARE(has(SettingsPaintList(n), SettingsPaintItem::Text, LanStr(363)), 0);
    // A card that is not in the list takes the dot away even while the link is ticked, so the two
    // rules do not depend on each other.
    n.cardText = QStringLiteral("eth0");
    n.linkBoxChecked = true;
    QCOMPARE(has(SettingsPaintList(n), SettingsPaintItem::Dot), 0);
    QCOMPARE(has(SettingsPaintList(n), SettingsPaintItem::Text, LanStr(363)), 1);

    // "Display all the parameters" takes the filter heading away.
    SettingsPaintState c;
    c.page = 0;
    QCOMPARE(has(SettingsPaintList(c), SettingsPaintItem::Text, LanStr(333)), 1);
    c.detailChecked = true;
    QCOMPARE(has(SettingsPaintList(c), SettingsPaintItem::Text, LanStr(333)), 0);
}

void TestSettingsScreen::ioPageSwitchesReadApart_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("width");
    for (const int function : {0, 4}) {
        for (const int width : {1024, 1920})
            QTest::addRow("function %d, %d px", function, width) << function << width;
    }
}

// In English no two check boxes of the I/O page read alike: the operator can tell which
// one switches the mould's NG alarm stop off.
void TestSettingsScreen::ioPageSwitchesReadApart()
{
    QFETCH(int, function);
    QFETCH(int, width);
    // The third argument is the language, 1 being English.
    SettingsRig rig(width, width > 1024 ? 1080 : 768, 1);
    rig.inForce->system_function = rig.inForce->system_function_set = function;
    // Set before Build so that the page shows its factory switches too and they take part in the
    // comparison.
    rig.inForce->factory_param = 1;
    WizardParaWidget* w = rig.Build();
    rig.Open();
    Press(w, "btnToIO");
    QMap<QString, QString> seen;  // text -> the control's id
    QStringList alike;
    int boxes = 0;
    for (const SettingsControl& c : SettingsControls(w->Mode4())) {
        // Visible on the open page is what counts: two boxes on different pages may read alike
        // without confusing anyone.
        if (c.kind != ControlKind::Check || !w->Control(c.id)->isVisible())
            continue;
        ++boxes;
        // Line breaks and runs of blanks become single blanks, so two captions that differ only in
        // where they wrap still count as alike.
        const QString text = w->ControlAs<CheckBox>(c.id)->text().simplified();
        QVERIFY2(!text.isEmpty(), c.id);
        if (seen.contains(text))
            alike << QStringLiteral("%1 and %2 read \"%3\"").arg(seen.value(text), QLatin1String(c.id), text);
        // Replaces an earlier entry of the same text, so a third box reading the same is reported
        // against the second one.
        seen.insert(text, QLatin1String(c.id));
    }
    // Without this count the test would pass with no box visible at all. The number is the same in
    // both modes and at both widths, so it has to be changed when a switch is added to the page or
    // taken away.
    QCOMPARE(boxes, 17);
    QVERIFY2(alike.isEmpty(), qPrintable(alike.join(QLatin1Char('\n'))));
}

void TestSettingsScreen::traditionalCheckBoxesInTraditionalCharacters_data()
{
    QTest::addColumn<int>("function");
    QTest::newRow("standard") << 0;
    QTest::newRow("multi-detection") << 4;
}

// In traditional Chinese no check box of any page captioned from the catalogue shows a
// character that only simplified Chinese writes (those of the switches once left in
// simplified characters). A caption of its own is the same in every language.
void TestSettingsScreen::traditionalCheckBoxesInTraditionalCharacters()
{
    QFETCH(int, function);
    // Language 2 is traditional Chinese. The screen is built but not opened, because the captions
    // are read from all pages at once and visibility plays no part.
    SettingsRig rig(1920, 1080, 2);
    rig.inForce->system_function = rig.inForce->system_function_set = function;
    WizardParaWidget* w = rig.Build();
    // A set of single characters, not a phrase: the order has no meaning, and each character of a
    // caption is looked up by itself.
    const QString simplifiedOnly = QString::fromUtf8("检时输脉报机启顶针触发为连续别");
    QStringList found;
    int boxes = 0;
    for (const SettingsControl& c : SettingsControls(w->Mode4())) {
        // A negative entry marks a caption that does not come from the catalogue.
        if (c.kind != ControlKind::Check || c.entry < 0)
            continue;
        ++boxes;
        const QString text = w->ControlAs<CheckBox>(c.id)->text();
        for (const QChar ch : text) {
            if (simplifiedOnly.contains(ch)) {
                found << QStringLiteral("%1 \"%2\" (%3)").arg(QLatin1String(c.id), text, QString(ch));
                // One hit is enough to report the box; further ones would only repeat its line.
                break;
            }
        }
    }
    // Makes sure the loop really had captions to look at, since an empty table would otherwise
    // pass.
    QVERIFY(boxes > 40);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

void TestSettingsScreen::outputsFiveToNineFollowOneRule()
{
    for (int n = 2; n <= 8; ++n) {
        // A new rig for each count, because the number of positions is set before the screen is
        // built.
        SettingsRig rig;
        rig.inForce->system_function = 4;
        rig.inForce->custom_detect_num = n;
        rig.inForce->factory_param = 1;
        WizardParaWidget* w = rig.Build();
        rig.Open();
        Press(w, "btnToIO");
        // Taken after the page change, since the state carries the current page and the labels
        // belong to the I/O page.
        const auto list = SettingsPaintList(w->PaintState());
        for (int k = 5; k <= 9; ++k) {
            const QString id = QStringLiteral("initialState%1").arg(k);
            const bool combo = Shown(w, id.toLatin1().constData());
            // The label is painted and the combo box is a widget, so the two are decided in
            // different places. Comparing them shows when one rule changes without the other.
            const bool label = std::any_of(list.begin(), list.end(), [&](const SettingsPaintItem& i) {
                return i.text == LanStr(496).arg(k);
            });
            QCOMPARE(combo, label);
            // Output k drives detection position k - 3, the last position the clamp.
            QCOMPARE(combo, n >= k - 1);
        }
    }
}

void TestSettingsScreen::cardNames()
{
    QCOMPARE(ParseCardNames("eth1;;usb0;"), (QStringList{"eth1", "usb0"}));
    // The length is given because the array would otherwise end at the zero byte and the parser
    // would never see eth9. Reading has to stop at that byte, so only usb0 is left.
    QCOMPARE(ParseCardNames(QByteArray("usb0;\0eth9;", 11)), (QStringList{"usb0"}));
    QCOMPARE(ParseCardNames(""), QStringList());
    SettingsRig rig;
    // The folder must exist before the file can be written, and the file before Build, which reads
    // the names.
    QVERIFY(QDir().mkpath(rig.dir.file("cnt_net")));
    rig.dir.writeText("cnt_net/u2rj45name.txt", "eth1;;usb0;");
    QCOMPARE(rig.Build()->usbCardNames, (QStringList{"eth1", "usb0"}));
}

void TestSettingsScreen::hiddenByAnAlarmPutsTheCamerasBack()
{
    SettingsRig rig;
    rig.host.cameraCount = 3;
    rig.inForce->expose_time[2] = 30;
    rig.inForce->horizontal_mirror[2] = 0;
    WizardParaWidget* w = rig.Build();
    rig.Open();
    Press(w, "btnToCamera");
    // Two presses lead from camera 0 over camera 1 to camera 2.
    Press(w, "btnSwitchCamera");
    Press(w, "btnSwitchCamera");
    QCOMPARE(w->tuneCamera, 2);
    w->ControlAs<EditBox>("exposure")->setValue(45);
    // The mirror box is hidden until the factory parameters are ticked, which is done on the
    // advanced page. The exposure typed before has to survive this detour.
    Press(w, "btnToAdvance");
    w->ControlAs<CheckBox>("factoryParam")->click();
    Press(w, "btnToCamera");
    w->ControlAs<CheckBox>("horizontalMirror")->click();
    QCOMPARE(rig.edit->horizontal_mirror[2], 1);

    rig.host.cameras.calls.clear();
    w->hide();  // the alarm display takes the screen
    // Exactly the two changed values go back, to camera 2 alone and in this order, each with its
    // word in force. Gain and the other cameras were not touched and must cause no call.
    const std::vector<RecordingCameras::Call> expected = {{"SetExposeTime", 2, 30}, {"SetHMirror", 2, 0}};
    QCOMPARE(rig.host.cameras.calls, expected);
    QCOMPARE(w->curPage, 0);
}

void TestSettingsScreen::typedNumberEndsInTheCameraItWasTypedFor_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("tapped");
    QTest::addColumn<int>("answer");     // of the box the tap asks, where it asks one
    QTest::addColumn<int>("shown");      // the exposure box afterwards
    QTest::addColumn<int>("edited0");    // the edit copy's exposure of camera 0
    QTest::addColumn<int>("inForce0");   // the settings in force, camera 0
    QTest::addColumn<int>("camera0");    // what camera 0 was set to last

    // Each case runs twice, the second time with another window active. No focus leaves the box
    // then, so ending the entry must not depend on a focus change.
    for (const bool active : {true, false}) {
        const char* window = active ? "" : ", window not active";
        // No question is asked, hence -1. The box now shows camera 1's 30, while 100 stays in the
        // edit copy and in camera 0. The settings in force keep 10, as nothing was confirmed.
        QTest::addRow("camera switch%s", window) << active << "btnSwitchCamera" << -1 << 30 << 100 << 10 << 100;
        QTest::addRow("restore declined%s", window) << active << "btnRestore" << 0 << 100 << 100 << 10 << 100;
        // The one case where the settings in force change: the answer 1 keeps the edit, and 100
        // replaces 10.
        QTest::addRow("confirm, kept%s", window) << active << "btnConfirm" << 1 << 100 << 100 << 100 << 100;
        // Cancel: the edit copy is thrown away, the camera gets its value in force back
        // (the screen goes; opened again, it loads the boxes anew).
        QTest::addRow("confirm, cancelled%s", window) << active << "btnConfirm" << 0 << 100 << 10 << 10 << 10;
    }
}

// "Exposure" 1..100 of camera 0, typed 1 5 0 on the keypad and left by a tap on another
// control: 100 reaches camera 0 (the edit copy and the camera itself) before the tap
// acts, and nothing of it reaches camera 1. Also where the tap moves no focus (the
// screen not active after the password box).
void TestSettingsScreen::typedNumberEndsInTheCameraItWasTypedFor()
{
    QFETCH(bool, active);
    QFETCH(QString, tapped);
    QFETCH(int, answer);
    QFETCH(int, shown);
    QFETCH(int, edited0);
    QFETCH(int, inForce0);
    QFETCH(int, camera0);
    SettingsRig rig;
    rig.host.cameraCount = 2;
    rig.inForce->expose_time[0] = 10;
    rig.inForce->expose_time[1] = 30;
    WizardParaWidget* w = rig.Build();
    rig.Open();
    Press(w, "btnToCamera");
    QWidget other;
    if (active) {
        w->activateWindow();
        // Activation comes from the window system and takes time, so the test waits for it before
        // the first click.
        QVERIFY(QTest::qWaitForWindowActive(w));
    } else {
        other.setGeometry(0, 0, 40, 40);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    }
    auto* exposure = w->ControlAs<EditBox>("exposure");
    QTest::mouseClick(exposure->edit(), Qt::LeftButton);
    QVERIFY(gpNumPad->isVisible());
    for (const int digit : {1, 5, 0})
        QTest::mouseClick(gpNumPad->DigitKey(digit), Qt::LeftButton);
    // While the entry is open the text may pass the upper limit. 150 becomes 100 only when the
    // entry ends.
    QCOMPARE(exposure->edit()->text(), QStringLiteral("150"));
    rig.host.cameras.calls.clear();

    // Installed for every row; where the tap asks nothing, the count must stay 0.
    DialogScript answers({[answer](QDialog*) { return answer; }});
    QTest::mouseClick(w->Control(tapped.toLatin1().constData()), Qt::LeftButton);
    QCOMPARE(answers.runs, answer < 0 ? 0 : 1);
    QCOMPARE(exposure->value(), shown);
    // Text and value are compared apart, since a typed 150 could stay on display above a value
    // that is already right.
    QCOMPARE(exposure->edit()->text(), QString::number(shown));
    QCOMPARE(rig.edit->expose_time[0], edited0);
    QCOMPARE(rig.inForce->expose_time[0], inForce0);
    QCOMPARE(rig.edit->expose_time[1], 30);
    QList<int> toCamera0;
    for (const RecordingCameras::Call& call : rig.host.cameras.of("SetExposeTime")) {
        // Camera 1 may be set as well, for instance when it becomes the tuned one, but only to its
        // own 30.
        if (call.slot == 0)
            toCamera0 << call.value;
        else
            QVERIFY2(call.value == 30, qPrintable(QStringLiteral("camera %1 set to %2").arg(call.slot).arg(call.value)));
    }
    QVERIFY(!toCamera0.isEmpty());
    // The first call proves that the typed value reached the camera before the tap acted, even on
    // cancel, where 100 is followed by the return to 10.
    QCOMPARE(toCamera0.first(), 100);
    QCOMPARE(toCamera0.last(), camera0);
}

// The one value the program sets while the operator may be typing, without a tap: the
// one-shot automatic exposure's result. It replaces the entry; Confirm then stores it.
void TestSettingsScreen::automaticExposureDropsAnOpenEntry()
{
    SettingsRig rig;
    rig.host.cameraCount = 2;
    rig.inForce->expose_time[0] = 10;
    rig.host.cameras.settledMicroseconds = 45678.9;
    rig.host.cameras.settledGain = 12;
    WizardParaWidget* w = rig.Build();
    rig.Open();
    Press(w, "btnToCamera");
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::mouseClick(w->Control("btnAutoExpose"), Qt::LeftButton);
    // Stopped so that the result cannot arrive while the digits are being typed. The test starts
    // the timer again once the entry is open.
    w->autoExposeTimer->stop();
    auto* exposure = w->ControlAs<EditBox>("exposure");
    QTest::mouseClick(exposure->edit(), Qt::LeftButton);
    for (const int digit : {1, 5, 0})
        QTest::mouseClick(gpNumPad->DigitKey(digit), Qt::LeftButton);
    QCOMPARE(exposure->edit()->text(), QStringLiteral("150"));
    w->SetAutoExposeInterval(1);
    // Now the result arrives with 150 still open on the keypad.
    w->autoExposeTimer->start(1);
    QTRY_VERIFY(!rig.host.cameras.of("AutoExposeFinish").empty());
    // 45678.9 microseconds are 45 whole milliseconds. The text has to change too, not just the
    // value behind it.
    QCOMPARE(exposure->edit()->text(), QStringLiteral("45"));
    // The entry is closed and not merely overwritten; an open one would put 150 back when it
    // ended.
    QVERIFY(!NumberField::OpenEntry());
    // With no entry open, the keypad's confirm key must not bring the typed digits back: box, edit
    // copy and camera 0 all end at 45.
    QTest::mouseClick(gpNumPad->ConfirmKey(), Qt::LeftButton);
    QCOMPARE(exposure->value(), 45);
    QCOMPARE(rig.edit->expose_time[0], 45);
    QCOMPARE(rig.host.cameras.of("SetExposeTime").back(), (RecordingCameras::Call{"SetExposeTime", 0, 45}));
}

// Supplies main with the application object that widgets need. The class is declared in a source
// file, so its generated meta-object code is included below.
QTEST_MAIN(TestSettingsScreen)
#include "test_settingsscreen.moc"
