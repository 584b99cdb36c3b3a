// The settings screen's confirm step and its small actions: what is asked, recorded,
// stored and re-applied, what a "no" puts back, and the password, count and
// image-storage actions.
#include "core/catalogue.h"
#include "core/modesetup.h"
#include "core/wizardpara.h"
#include "core/wizardparafields.h"
#include "core/wizardpararows.h"
#include "settings/confirmmode.h"
#include "settings/confirmrecord.h"
#include "settings/settingstexts.h"
#include "settings/wizardparawidget.h"
#include "records/saveimagesettingdailog.h"
#include "support/cycleinstall.h"
#include "support/glogcapture.h"
#include "support/settingsrig.h"
#include "support/workdir.h"
#include "uikit/checkbox.h"
#include "uikit/colorbutton.h"
#include "uikit/edit.h"
#include "uikit/messagebox.h"

#include <QComboBox>
#include <QListView>
#include <QSqlDatabase>
#include <QTest>

namespace {

// The cast is unchecked, so the id must name a ColorButton of the screen. The tests read results
// straight after this returns, so they count on the whole reaction to the click, dialogs included,
// being over by then; a DialogScript must therefore be set up before the press.
void Press(WizardParaWidget* w, const char* id)
{
    static_cast<ColorButton*>(w->Control(id))->click();
}

// One change of a record word.
struct Change {
    // A name that FindParamField knows, except "password", which recordLine() handles on its own.
    QString field;
    // Index into the field's ints: the camera slot for a per-camera word such as expose_time, 0
    // for a single value.
    int element;
    int value;
};

// Writes the changes in list order, so a later one wins over an earlier one for the same word.
// Neither the looked-up field nor the element is checked: a misspelt name or an index past the
// field's end is an error in the test row. The Latin-1 copy of the name lives until the end of the
// statement, long enough for the lookup.
void Apply(WizardPara& p, const QList<Change>& changes)
{
    for (const Change& c : changes)
        FindParamField(c.field.toLatin1().constData())->ints(p)[c.element] = c.value;
}

}  // namespace
// Lets QTest::addColumn and QFETCH carry a list of changes through QVariant. The macro specialises
// a Qt template, so it has to stand at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(QList<Change>)

class TestSettingsConfirm : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order declared. A slot ending in _data is not a test
    // itself: it supplies the rows for the slot of the same name without the suffix.
    void unchangedAsksNothing();
    void storedValuesOutsideTheControlsAskNothing_data();
    void storedValuesOutsideTheControlsAskNothing();
    void installedSettingsFitEveryControl_data();
    void installedSettingsFitEveryControl();
    void noDetectingFunctionKeepsTheScreen();
    void systemFunctionFiveShownNotOffered_data();
    void systemFunctionFiveShownNotOffered();
    void recordLine_data();
    void recordLine();
    void noPutsTheCamerasBack();
    void modeSetup_data();
    void modeSetup();
    void multiDetectionWithANewCount();
    void reapply_data();
    void reapply();
    void yesStoresTheRows();
    void passwordChange_data();
    void passwordChange();
    void resetCountAsksNothing();
    void imageStorageSettings();
};

// Even a confirm with nothing changed logs the exit and sets the capture mode again; what it
// leaves out is the question, the record and the save. The empty script holds no answers, and runs
// counts the dialogs that came up.
void TestSettingsConfirm::unchangedAsksNothing()
{
    SettingsRig rig;
    WizardParaWidget* w = rig.Build();
    rig.Open();
    GlogCapture log;
    DialogScript script({});
    // Drops whatever building and opening the screen sent to the cameras, so that the last check
    // sees the calls of the confirm alone.
    rig.host.cameras.calls.clear();
    Press(w, "btnConfirm");
    QCOMPARE(script.runs, 0);
    QVERIFY(rig.host.records.isEmpty());
    QVERIFY(!w->isVisible());
    QVERIFY(!rig.host.fx.calls.contains("SaveSettings"));
    QCOMPARE(log.Matching({QStringLiteral("退出系统参数")}).size(), 1);
    QVERIFY(rig.host.fx.calls.contains("ReSetCaptureMode"));
    // Hidden by its confirm: the cameras are not set again.
    QVERIFY(rig.host.cameras.calls.empty());
}

// A stored value that its control cannot show is clamped as the screen loads it, in the
// settings in force too: opening and closing the screen without an edit asks nothing.
void TestSettingsConfirm::storedValuesOutsideTheControlsAskNothing_data()
{
    // Words written into the settings in force before the screen is built.
    QTest::addColumn<QList<Change>>("stored");
    QTest::addColumn<QList<Change>>("inForce");  // after the screen was opened
    QTest::addColumn<bool>("secondCamera");      // camera 2 chosen on the camera page
    // The nearest end of the box's range replaces the stored value: 0 becomes 1 here, while the
    // contrast of 300 below becomes 200.
    QTest::newRow("exposure 0, box 1..100") << QList<Change>{{"expose_time", 0, 0}}
                                            << QList<Change>{{"expose_time", 0, 1}} << false;
    QTest::newRow("contrast 300, box 1..200") << QList<Change>{{"contrast", 0, 300}}
                                              << QList<Change>{{"contrast", 0, 200}} << false;
    QTest::newRow("filter size 50, box 1..10") << QList<Change>{{"minimum_size", 0, 50}}
                                               << QList<Change>{{"minimum_size", 0, 10}} << false;
    QTest::newRow("switch 2, check box") << QList<Change>{{"semi_auto", 0, 2}} << QList<Change>{{"semi_auto", 0, 1}}
                                         << false;
    // Slot 1 belongs to camera 2, so this row goes to the camera page and switches once before it
    // looks at the result.
    QTest::newRow("camera 2's exposure 0") << QList<Change>{{"expose_time", 1, 0}}
                                           << QList<Change>{{"expose_time", 1, 1}} << true;
}

void TestSettingsConfirm::storedValuesOutsideTheControlsAskNothing()
{
    QFETCH(QList<Change>, stored);
    QFETCH(QList<Change>, inForce);
    QFETCH(bool, secondCamera);
    SettingsRig rig;
    rig.host.cameraCount = 2;
    Apply(*rig.inForce, stored);
    WizardParaWidget* w = rig.Build();
    // Has to exist before the screen opens, because the range warning is written while the values
    // are loaded.
    GlogCapture log;
    rig.Open();
    if (secondCamera) {
        Press(w, "btnToCamera");
        Press(w, "btnSwitchCamera");
    }
    // Copied after the clamping, so the comparison that follows can fail only on the words named
    // in the row. The same copy then serves after the confirm, where a change to any other
    // compared field would show as well.
    WizardPara expected = *rig.inForce;
    Apply(expected, inForce);
    QCOMPARE(DifferingFields(*rig.inForce, expected), QStringList());
    // One warning for one value out of range. The count is taken again after the second opening
    // and must still be 1, which shows that the clamped value was kept and not just displayed.
    QCOMPARE(log.Matching({QStringLiteral("outside the range of its control")}).size(), 1);
    DialogScript script({});
    Press(w, "btnConfirm");
    QCOMPARE(script.texts, QStringList());
    QVERIFY(!w->isVisible());
    QVERIFY(rig.host.records.isEmpty());
    QCOMPARE(DifferingFields(*rig.inForce, expected), QStringList());

    // Opened again: nothing is left to clamp.
    rig.Open();
    Press(w, "btnConfirm");
    QCOMPARE(script.texts, QStringList());
    QCOMPARE(log.Matching({QStringLiteral("outside the range of its control")}).size(), 1);
}

// The installation's settings, and those the cycle installer of the demo and the tests
// writes over them, load without a range warning and fit every control of the screen,
// for every camera slot: the screen clamps nothing and asks nothing.
void TestSettingsConfirm::installedSettingsFitEveryControl_data()
{
    QTest::addColumn<bool>("cycleInstall");
    QTest::newRow("installation") << false;
    QTest::newRow("cycle installer") << true;
}

void TestSettingsConfirm::installedSettingsFitEveryControl()
{
    QFETCH(bool, cycleInstall);
    // Declared outside the block because the settings must outlive the work directory and the two
    // databases they are read from.
    WizardPara loaded;
    {
        // Covers the loading only. The screen gets a capture of its own further down, so a warning
        // can be put down to one or the other.
        GlogCapture log;
        WorkDir install;
        QVERIFY(install.isValid());
        if (cycleInstall)
            QVERIFY(CycleInstall::WriteSettings(install.path(), 5));
        {
            // Both handles live in a block of their own. Qt warns about a connection that is
            // removed while a QSqlDatabase object still refers to it, so they have to be gone
            // before the removeDatabase calls.
            QSqlDatabase param = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("installParam"));
            param.setDatabaseName(install.file(QStringLiteral("PARAM.db")));
            QSqlDatabase serial = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("installSerial"));
            serial.setDatabaseName(install.file(QStringLiteral("SN.db")));
            QVERIFY(param.open() && serial.open());
            LoadParamRows(loaded, param, serial);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("installParam"));
        QSqlDatabase::removeDatabase(QStringLiteral("installSerial"));
        QCOMPARE(log.Matching({QStringLiteral("outside")}), QStringList());
    }

    SettingsRig rig;
    GlogCapture log;
    // Eight cameras make every slot reachable on the camera page.
    rig.host.cameraCount = 8;
    *rig.inForce = loaded;
    WizardParaWidget* w = rig.Build();
    rig.Open();
    Press(w, "btnToCamera");
    // The page starts on slot 0, and seven presses bring up slots 1 to 7, so the values of each
    // camera pass through the controls once.
    for (int camera = 1; camera < 8; ++camera)
        Press(w, "btnSwitchCamera");
    QCOMPARE(log.Matching({QStringLiteral("outside")}), QStringList());
    DialogScript script({});
    Press(w, "btnConfirm");
    QCOMPARE(script.texts, QStringList());
    // Compared with the settings as loaded, not with a copy taken after opening: a value clamped
    // on any page would appear here even if no warning had been logged.
    QCOMPARE(DifferingFields(*rig.inForce, loaded), QStringList());
}

// Function 5 is stored and accepted but sets nothing up: the IO page's combo shows it,
// the list never offers it, and a confirm without an edit keeps it and asks nothing.
void TestSettingsConfirm::systemFunctionFiveShownNotOffered_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("width");
    // Three languages in two widths give six rows, since both the texts and the layout of the page
    // could affect what the combo shows.
    for (int lan = 0; lan < 3; ++lan) {
        QTest::addRow("language %d, wide", lan) << lan << 1920;
        QTest::addRow("language %d, compact", lan) << lan << 1024;
    }
}

void TestSettingsConfirm::systemFunctionFiveShownNotOffered()
{
    QFETCH(int, language);
    QFETCH(int, width);
    // The height follows from the width: 1920 goes with 1080, 1024 with 768.
    SettingsRig rig(width, width > 1024 ? 1080 : 768, language);
    // Both words are set to 5, the function in use and the one chosen for it, so that no change of
    // function is pending when the screen opens.
    rig.inForce->system_function = rig.inForce->system_function_set = 5;
    WizardParaWidget* w = rig.Build();
    rig.Open();
    Press(w, "btnToIO");
    auto* combo = w->ControlAs<QComboBox>("systemFunction");
    QCOMPARE(combo->currentText(), QStringLiteral("5"));
    QVERIFY(combo->isVisible());
    // The combo hands out its list as a general item view, and only QListView can be asked about
    // hidden rows. A view of another kind gives null here and stops the test at the next check.
    auto* list = qobject_cast<QListView*>(combo->view());
    QVERIFY(list);
    for (int item = 0; item < combo->count(); ++item) {
        QVERIFY(!combo->itemText(item).trimmed().isEmpty());
        // Row 5 is hidden, not removed. The combo can therefore still have it as its current item
        // and show "5", and the indexes of the other functions stay equal to their numbers.
        QCOMPARE(list->isRowHidden(item), item == 5);
    }
    // isVisibleTo() asks whether the control would show along with the screen. Neither the mould
    // side nor the custom I/O button may show for function 5.
    QVERIFY(!w->Control("moldSide")->isVisibleTo(w) && !w->Control("btnCustomIO")->isVisibleTo(w));

    DialogScript script({});
    Press(w, "btnConfirm");
    QCOMPARE(script.texts, QStringList());
    QCOMPARE(rig.inForce->system_function_set, 5);

    // Picked away from 5 and back to Standard: 5 is not among the choices any more.
    rig.Open();
    Press(w, "btnToIO");
    combo->setCurrentIndex(0);
    // The keys act on the closed combo and do not go through the list, so a row hidden there has
    // to be checked here separately. Down steps away from 0, and End must then stop at 4, not at
    // the hidden 5.
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_End);
    QCOMPARE(combo->currentIndex(), 4);
}

// Switching off the defect detection leaves no detecting function on. The confirm then shows one
// message and goes no further: the screen stays open, the 0 remains in the edited copy and the
// settings in force keep their 1.
void TestSettingsConfirm::noDetectingFunctionKeepsTheScreen()
{
    SettingsRig rig;
    rig.inForce->enable_defect_detect = 1;
    rig.inForce->factory_param = 1;
    WizardParaWidget* w = rig.Build();
    rig.Open();
    Press(w, "btnToCamera");
    w->ControlAs<CheckBox>("defectDetect")->click();
    // No answer is scripted, yet the text of the box is still recorded, which is what the next
    // comparison reads.
    DialogScript script({});
    Press(w, "btnConfirm");
    QCOMPARE(script.texts, QStringList{LanStr(232)});
    QVERIFY(w->isVisible());
    QVERIFY(rig.host.records.isEmpty());
    QVERIFY(!rig.host.fx.calls.contains("SaveSettings"));
    QCOMPARE(rig.edit->enable_defect_detect, 0);
    QCOMPARE(rig.inForce->enable_defect_detect, 1);
}

void TestSettingsConfirm::recordLine_data()
{
    QTest::addColumn<QList<Change>>("changes");
    QTest::addColumn<int>("lan");
    QTest::addColumn<QString>("expected");
    // Start of the record line in language 1. Rows in another language build their own.
    const QString head = LanStr(235, 1);
    // In this word -1 counts as off, so the clause reads "deactive" and gives no numbers.
    QTest::newRow("motion correction off")
        << QList<Change>{{"enable_correct", 0, -1}} << 1 << head + ", Motion correcte is changed to deactive";
    // The clause takes the camera number, the old value and the new one. Slot 1 is written as
    // camera 2, and 30 is the exposure the rig starts with.
    QTest::newRow("camera 2 exposure")
        << QList<Change>{{"expose_time", 1, 45}} << 1 << head + LanStr(237, 1).arg("2").arg(30).arg(45);
    // 0x31 is the character '1'. The expected clause is filled with no values, so the record tells
    // that the password changed but gives neither the old nor the new one.
    QTest::newRow("password") << QList<Change>{{"password", 0, 0x31}} << 1 << head + LanStr(249, 1);
    // The changes are listed with minimum_size first, but the line puts the trigger delay first:
    // clauses follow the field table, not the order of editing. The old filter size of 3 is set in
    // recordLine().
    QTest::newRow("two changes in table order")
        << QList<Change>{{"minimum_size", 0, 5}, {"trigInDelay", 0, 12}} << 1
        << head + LanStr(236, 1).arg(LanStr(263, 1)).arg(0).arg(12) + LanStr(245, 1).arg(LanStr(22, 1)).arg(3).arg(5);
    QTest::newRow("clamp switch") << QList<Change>{{"enable_stop_mold", 0, 1}} << 1
                                  << head + LanStr(240, 1).arg(LanStr(179, 1)) + LanStr(252, 1);
    // A choice among several is recorded by its raw numbers, unlike the switches, whose clause
    // names a state.
    QTest::newRow("mould side") << QList<Change>{{"mold_side", 0, 2}} << 1
                                << head + ", Left mold/Right mold/All molds is changed from 0 to 2";
    // A changed word that has no clause of its own adds nothing, so the line is the start alone.
    QTest::newRow("a word without a clause") << QList<Change>{{"recheck_delay", 0, 7}} << 1 << head;
    // Spelled out in full instead of being put together from the catalogue, so this row also
    // checks the catalogue's wording and its full-width comma.
    QTest::newRow("in Chinese") << QList<Change>{{"semi_auto", 0, 1}} << 0
                                << QStringLiteral("修改系统参数，半自动改为启用");
    // The two "no alarm stop" switches of the I/O page name what each switches.
    QTest::newRow("product NG switch") << QList<Change>{{"enable_stop_not_alarm", 0, 1}} << 1
                                       << head + LanStr(240, 1).arg("Ejector pulse when NG in prod, don't' alarm") +
                                              LanStr(250, 1);
    QTest::newRow("mould NG switch") << QList<Change>{{"enable_mold_not_alarm", 0, 1}} << 1
                                     << head + LanStr(240, 1).arg("Clamp pulse when NG in mold, no alarm stop") +
                                            LanStr(250, 1);
    QTest::newRow("mould NG switch, traditional")
        << QList<Change>{{"enable_mold_not_alarm", 0, 1}} << 2
        << LanStr(235, 2) + LanStr(240, 2).arg(QString::fromUtf8("模腔檢測NG時合模輸出脈衝，不發警報停機")) +
               LanStr(250, 2);
    QTest::newRow("separate OK and NG, traditional")
        << QList<Change>{{"enable_separate_ok_ng", 0, 1}} << 2
        << LanStr(235, 2) + LanStr(240, 2).arg(QString::fromUtf8("成品檢測不發警報停機，分別輸出NG和OK")) +
               LanStr(250, 2);
}

void TestSettingsConfirm::recordLine()
{
    QFETCH(QList<Change>, changes);
    QFETCH(int, lan);
    QFETCH(QString, expected);
    SettingsRig rig(1920, 1080, lan);
    // Set before the copy is taken, so that both sides start out equal and the row's changes are
    // the only differences.
    rig.inForce->minimum_size = 3;
    WizardPara now = *rig.inForce;
    // The password is an array of characters and cannot go through the int access in Apply(). It
    // is written here directly and left out of the list built below.
    for (const Change& c : changes) {
        if (c.field == QLatin1String("password"))
            now.password[0] = char(c.value);
    }
    QList<Change> words;
    for (const Change& c : changes) {
        if (c.field != QLatin1String("password"))
            words << c;
    }
    Apply(now, words);
    // Old settings first, new ones second: the clauses read "from" the first "to" the second.
    QCOMPARE(SettingsChangeLine(*rig.inForce, now), expected);
}

// Answering no has two effects: the cameras get back the values they had before the edit, and the
// edited copy becomes equal to the settings in force again. The screen closes and nothing is
// recorded.
void TestSettingsConfirm::noPutsTheCamerasBack()
{
    SettingsRig rig;
    rig.host.cameraCount = 3;
    rig.inForce->expose_time[1] = 30;
    rig.inForce->factory_param = 1;
    WizardParaWidget* w = rig.Build();
    rig.Open();
    Press(w, "btnToCamera");
    w->ControlAs<CheckBox>("horizontalMirror")->click();  // camera 1 (slot 0)
    Press(w, "btnSwitchCamera");
    w->ControlAs<EditBox>("exposure")->setValue(45);  // camera 2 (slot 1)
    // Forgets the calls made while opening and editing, leaving those that the "no" causes.
    rig.host.cameras.calls.clear();
    // The question is answered with 0, which means no; the tests that confirm return 1.
    DialogScript script({[](QDialog*) { return 0; }});
    Press(w, "btnConfirm");
    QCOMPARE(script.texts, QStringList{LanStr(234)});
    // Each entry is the call, the camera slot and the value. Exactly the two edited words go back,
    // each to its own camera: the mirror of slot 0 to 0 and the exposure of slot 1 to 30. Sending
    // all values again would fail the comparison.
    const std::vector<RecordingCameras::Call> expected = {{"SetHMirror", 0, 0}, {"SetExposeTime", 1, 30}};
    QCOMPARE(rig.host.cameras.calls, expected);
    QVERIFY(rig.host.records.isEmpty());
    QVERIFY(!w->isVisible());
    QCOMPARE(DifferingFields(*rig.edit, *rig.inForce), QStringList());
}

void TestSettingsConfirm::modeSetup_data()
{
    // The function chosen on the screen, stored as system_function_set.
    QTest::addColumn<int>("f");
    // The function in use before the confirm, stored as system_function.
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("semi");
    QTest::addColumn<bool>("product");
    QTest::addColumn<bool>("stopNotAlarm");
    QTest::addColumn<QList<int>>("enable");     // detect_enable[0..3]
    QTest::addColumn<QList<int>>("input");      // detect_input[0..1]
    QTest::addColumn<int>("sideFlag");
    QTest::addColumn<int>("state");             // output_initial_state[4..7]
    QTest::addColumn<int>("function");          // system_function afterwards
    // Stages 2 and 3 keep their 9 here: with functions 0 and 3 the set-up writes just the first
    // two stages, whereas the two-colour and turntable rows fill all four.
    QTest::newRow("standard") << 0 << 0 << 0 << false << true << false << QList<int>{1, 1, 9, 9}
                              << QList<int>{0, 0} << -1 << 1 << 0;
    QTest::newRow("auto parts, semi, stop") << 3 << 0 << 0 << true << false << true << QList<int>{0, 1, 9, 9}
                                            << QList<int>{0, 2} << -1 << 0 << 3;
    // With functions 1 and 2 the initial output states keep their 9. The side decides which pair
    // of stages runs: left enables 0 and 1 and gives side flag 1, right enables 2 and 3 and gives
    // 0.
    QTest::newRow("two-colour left") << 1 << 0 << 0 << false << true << false << QList<int>{1, 1, 0, 0}
                                     << QList<int>{0, 2} << 1 << 9 << 1;
    QTest::newRow("two-colour right") << 1 << 1 << 1 << false << true << false << QList<int>{0, 0, 1, 1}
                                      << QList<int>{0, 3} << 0 << 9 << 1;
    // Without product detection just the second stage of the pair stays on, so the right side ends
    // up as 0, 0, 0, 1.
    QTest::newRow("turntable right, semi") << 2 << 1 << 1 << true << false << false << QList<int>{0, 0, 0, 1}
                                           << QList<int>{3, 2} << 0 << 9 << 2;
    QTest::newRow("turntable both") << 2 << 0 << 2 << false << true << false << QList<int>{1, 1, 1, 1}
                                    << QList<int>{255, 255} << -1 << 9 << 2;
    // A switch to or from function 4 leaves every marked word alone, and system_function keeps its
    // old value: 0 in this row although 4 was chosen, 4 in the next although 0 was.
    QTest::newRow("to multi-detection: next start") << 4 << 0 << 0 << false << true << false
                                                    << QList<int>{9, 9, 9, 9} << QList<int>{9, 9} << -1 << 9 << 0;
    QTest::newRow("from multi-detection: next start") << 0 << 4 << 0 << false << true << false
                                                      << QList<int>{9, 9, 9, 9} << QList<int>{9, 9} << -1 << 9 << 4;
}

void TestSettingsConfirm::modeSetup()
{
    QFETCH(int, f);
    QFETCH(int, g);
    QFETCH(int, side);
    QFETCH(bool, semi);
    QFETCH(bool, product);
    QFETCH(bool, stopNotAlarm);
    QFETCH(QList<int>, enable);
    QFETCH(QList<int>, input);
    QFETCH(int, sideFlag);
    QFETCH(int, state);
    QFETCH(int, function);
    WizardPara p;
    p.system_function = g;
    p.system_function_set = f;
    p.mold_side = side;
    p.semi_auto = semi;
    p.enable_product_detect = product;
    p.enable_stop_not_alarm = stopNotAlarm;
    // 9 marks what the set-up must leave alone.
    for (int i = 0; i < 8; ++i)
        p.detect_enable[i] = p.detect_input[i] = p.output_initial_state[i] = 9;
    // Works on p in place and returns what belongs to no setting, of which the side flag is
    // checked here.
    const ConfirmMode mode = ConfirmModeSetup(p, g, 2);
    // The extra parentheses are needed: braces do not shield commas from the preprocessor, and the
    // list would otherwise be split into several macro arguments.
    QCOMPARE((QList<int>{p.detect_enable[0], p.detect_enable[1], p.detect_enable[2], p.detect_enable[3]}), enable);
    QCOMPARE((QList<int>{p.detect_input[0], p.detect_input[1]}), input);
    QCOMPARE(mode.sideFlag, sideFlag);
    for (int i = 4; i < 8; ++i)
        QCOMPARE(p.output_initial_state[i], state);
    QCOMPARE(p.system_function, function);
}

void TestSettingsConfirm::multiDetectionWithANewCount()
{
    SettingsRig rig;
    rig.host.cameraCount = 2;
    rig.host.fx.detectNum = 2;
    rig.inForce->system_function = rig.inForce->system_function_set = 4;
    rig.inForce->custom_detect_num = 2;
    rig.inForce->enable_defect_detect = 1;
    rig.inForce->enable_product_detect = 1;
    // The outputs are listed by position, the inputs by detection. Position 0 runs detection 1,
    // whose input is 0, giving TriginNo[0] - 1; position 1 runs detection 0 with input 2; position
    // 2 runs detection 2 with input 5. The three values differ, so reading the inputs by position
    // would be noticed. A -1 marks a position without a detection.
    const int outputs[8] = {1, 0, 2, -1, -1, -1, -1, -1};
    const int inputs[8] = {2, 0, 5, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        rig.inForce->output_detect[i] = outputs[i];
        rig.inForce->custom_input[i] = inputs[i];
    }
    WizardParaWidget* w = rig.Build();
    rig.Open();
    // Written to the edited copy alone. The settings in force still hold 2, so the confirm finds a
    // change from 2 to 3.
    rig.edit->custom_detect_num = 3;  // as the I/O mapping dialog confirms it
    DialogScript script({[](QDialog*) { return 1; }});
    Press(w, "btnConfirm");
    QCOMPARE(rig.host.fx.detectNum, 3);
    QVERIFY(rig.host.fx.calls.contains("ChangeDetectNum(3)"));
    QVERIFY(rig.host.fx.calls.contains("ResetDetections(3)"));
    // Position d runs detection output_detect[d], started by TriginNo[custom_input] - 1.
    QCOMPARE((QList<int>{rig.inForce->detect_input[0], rig.inForce->detect_input[1], rig.inForce->detect_input[2]}),
             (QList<int>{TriginNo[0] - 1, TriginNo[2] - 1, TriginNo[5] - 1}));
    // Stage 3 lies beyond the new count of three and must be off.
    QCOMPARE(rig.inForce->detect_enable[3], 0);
    // Every enabled stage of both cameras trained on the settings in force.
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 3; ++s)
            QVERIFY(rig.host.fx.calls.contains(QStringLiteral("VarTrain(%1,%2)").arg(c).arg(s)));
    // A change of the count alone asks nothing more than the question.
    QCOMPARE(script.runs, 1);
}

void TestSettingsConfirm::reapply_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("effects");
    QTest::addColumn<QStringList>("notes");
    // The numbers are camera and stage. Both cameras are trained, but only for stage 1, because
    // reapply() switches stage 0 off.
    QTest::newRow("amplify alone") << "amplify" << QStringList{"VarTrain(0,1)", "VarTrain(1,1)"} << QStringList{};
    QTest::newRow("motion correction")
        << "motionCorrect" << QStringList{"CreateShape(0,1)", "CreateShape(1,1)"} << QStringList{};
    // The order counts: storage stops, takes the new number of days and starts again. When storage
    // is switched off, in the next row, the stop is all that remains.
    QTest::newRow("days alone, storage on")
        << "days" << QStringList{"StopDiskStore", "SetDiskSaveDays(5)", "StartDiskStore"} << QStringList{};
    QTest::newRow("storage off") << "useDisk" << QStringList{"StopDiskStore"} << QStringList{};
    // Nothing is applied at once for this change or for the system function below; the user gets a
    // note instead.
    QTest::newRow("template number") << "templateNumber" << QStringList{} << QStringList{LanStr(276, 1)};
    // The trigger is switched to 0 and then to 1, after the start setting, and the comparison
    // keeps that order.
    QTest::newRow("external trigger")
        << "extTrigger" << QStringList{"SetExtTriggerAtStart(1)", "ChangeTrigger(0)", "ChangeTrigger(1)"}
        << QStringList{};
    QTest::newRow("system function") << "systemFunction" << QStringList{} << QStringList{LanStr(277, 1)};
}

void TestSettingsConfirm::reapply()
{
    QFETCH(QString, change);
    QFETCH(QStringList, effects);
    QFETCH(QStringList, notes);
    SettingsRig rig;
    rig.host.cameraCount = 2;
    rig.host.fx.detectNum = 2;
    rig.inForce->enable_defect_detect = 1;
    rig.inForce->detect_enable[0] = 0;
    rig.inForce->detect_enable[1] = 1;
    rig.inForce->useDiskSaveImage = 1;
    rig.inForce->factory_param = 1;
    WizardParaWidget* w = rig.Build();
    rig.Open();
    // Most rows edit through the control itself. The days and the storage switch are written to
    // the edited copy, where the image-storage dialog also puts them.
    if (change == "amplify")
        w->ControlAs<EditBox>("amplify")->setValue(3);
    else if (change == "motionCorrect")
        w->ControlAs<CheckBox>("motionCorrect")->click();
    else if (change == "days")
        rig.edit->days = 5;
    else if (change == "useDisk")
        rig.edit->useDiskSaveImage = 0;
    else if (change == "templateNumber")
        w->ControlAs<EditBox>("templateNumber")->setValue(20);
    else if (change == "extTrigger")
        w->ControlAs<CheckBox>("extTrigger")->click();
    else if (change == "systemFunction")
        w->ControlAs<QComboBox>("systemFunction")->setCurrentIndex(3);
    rig.host.fx.calls.clear();
    DialogScript script({[](QDialog*) { return 1; }});
    Press(w, "btnConfirm");
    QStringList reapplied;
    // Calls that come with a confirm whatever was changed. They are taken out so that the effects
    // in a row are those of its own change; a new general call of the confirm has to be added
    // here.
    const QStringList ignored = {"SaveSettings", "SaveNetParam", "ResetComboChooseManualTrig", "ReSetCaptureMode",
                                 "RepaintCameraViews", "SetLoginLevel(0)"};
    for (const QString& call : rig.host.fx.calls) {
        if (!ignored.contains(call))
            reapplied << call;
    }
    QCOMPARE(reapplied, effects);
    // The first text is the confirm question. What follows it are the notes, for which no answer
    // is scripted.
    QCOMPARE(script.texts.mid(1), notes);
    QCOMPARE(rig.host.records.size(), 1);
}

void TestSettingsConfirm::yesStoresTheRows()
{
    // The second pass opens the database read-only, so that the save fails while all else stays
    // the same.
    for (bool readOnly : {false, true}) {
        SettingsRig rig;
        WorkDir layout;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("confirmStore"));
        db.setDatabaseName(layout.file(QStringLiteral("PARAM.db")));
        // Connection options take effect when the connection opens, so they have to be set before
        // open().
        if (readOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY(db.open());
        // Saves whatever gpWPara points to at the moment of the call. The database is held by
        // reference and must stay open until the confirm is over.
        rig.host.fx.save = [&db] { return SaveParamRows(*gpWPara, db); };
        rig.inForce->enable_defect_detect = 1;
        // Puts the settings into the rows before the edit. On the read-only pass this write cannot
        // succeed, which the second half of the condition allows.
        QVERIFY(SaveParamRows(*rig.inForce, db) || readOnly);
        WizardParaWidget* w = rig.Build();
        rig.Open();
        w->ControlAs<EditBox>("delay1")->setValue(25);
        Press(w, "btnToCamera");
        w->ControlAs<EditBox>("exposure")->setValue(45);
        GlogCapture log;
        DialogScript script({[](QDialog*) { return 1; }});
        Press(w, "btnConfirm");
        // Holds on both passes: a failed save does not take the new values out of force.
        QCOMPARE(rig.inForce->trigInDelay[0], 25);
        const QString notStored = SettingsTr(SettingsText::NotStored);
        const QString notStoredRecord = SettingsTr(SettingsText::NotStoredRecord);
        // Starts as a copy so that fields without a row of their own compare equal; reading the
        // rows then replaces the others with what the database really holds.
        WizardPara stored = *rig.inForce;
        const int lan = gLan;  // the rows carry the language too
        ReadParamDbRows(stored, db);
        gLan = lan;
        if (!readOnly) {
            QCOMPARE(DifferingFields(stored, *rig.inForce), QStringList());
            QCOMPARE(script.runs, 1);
            QCOMPARE(rig.host.records.size(), 1);
        } else {
            QVERIFY(DifferingFields(stored, *rig.inForce).contains("trigInDelay"));
            // The second message, after the question. value() gives an empty string if there was
            // none, so a missing message fails the comparison instead of stopping the program.
            QCOMPARE(script.texts.value(1), notStored);
            // The change line is recorded first, and the failure follows as a second record.
            QCOMPARE(rig.host.records.value(1), notStoredRecord);
            QVERIFY(!w->isVisible());
            QCOMPARE(log.Matching({QStringLiteral("settings confirmed but not stored")}).size(), 1);
        }
        db.close();
        // Lets go of the last handle before the connection is removed. The next pass adds a
        // connection under the same name.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("confirmStore"));
    }
}

void TestSettingsConfirm::passwordChange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("repeated");
    // Number of the catalogue text shown: 278 and 280 refuse the change, 279 reports it as made.
    QTest::addColumn<int>("told");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("emptied");
    QTest::newRow("empty") << "" << "1234" << 278 << QByteArray("old") << false;
    QTest::newRow("different") << "1234" << "1235" << 280 << QByteArray("old") << false;
    QTest::newRow("equal") << "1234" << "1234" << 279 << QByteArray("1234") << true;
    // Forty digits are accepted, but the first 32 are kept.
    const QString forty = QStringLiteral("1234567890").repeated(4);
    QTest::newRow("40 digits") << forty << forty << 279 << forty.left(32).toLatin1() << true;
}

void TestSettingsConfirm::passwordChange()
{
    QFETCH(QString, typed);
    QFETCH(QString, repeated);
    QFETCH(int, told);
    QFETCH(QByteArray, stored);
    QFETCH(bool, emptied);
    SettingsRig rig;
    // Fills the whole array with 'x' before "old" and its terminator go in. Remains of a longer
    // password would thus be visible after the new one, and the loop below checks that every byte
    // behind it is zero.
    std::memset(rig.inForce->password, 'x', sizeof(rig.inForce->password));
    std::memcpy(rig.inForce->password, "old", 4);
    WizardParaWidget* w = rig.Build();
    rig.Open();
    rig.host.rootAnswer = true;
    Press(w, "btnToAdvance");
    w->ControlAs<Edit>("newPassword")->setText(typed);
    w->ControlAs<Edit>("confirmPassword")->setText(repeated);
    DialogScript script({});
    Press(w, "btnChangePassword");
    QCOMPARE(script.texts, QStringList{LanStr(told)});
    // Reads up to the first zero byte, so it also depends on the stored password being terminated,
    // even at its full 32 characters.
    QCOMPARE(QByteArray(rig.edit->password), stored);
    if (told == 279) {
        for (size_t i = size_t(stored.size()); i < sizeof(rig.edit->password); ++i)
            QCOMPARE(rig.edit->password[i], '\0');
    }
    // The boxes are emptied when the password was taken; after a refusal both keep what was typed.
    QCOMPARE(w->ControlAs<Edit>("newPassword")->text(), emptied ? QString() : typed);
    QCOMPARE(w->ControlAs<Edit>("confirmPassword")->text(), emptied ? QString() : repeated);
}

void TestSettingsConfirm::resetCountAsksNothing()
{
    SettingsRig rig;
    WizardParaWidget* w = rig.Build();
    rig.Open();
    DialogScript script({});
    Press(w, "btnResetCount");
    QCOMPARE(script.runs, 0);
    // The list is compared whole and was not cleared after opening, so building and opening the
    // screen may not add a call either.
    QCOMPARE(rig.host.fx.calls, QStringList{"ResetCounts"});
    QCOMPARE(rig.host.records, QStringList{LanStr(255)});
}

void TestSettingsConfirm::imageStorageSettings()
{
    SettingsRig rig;
    rig.inForce->days = 31;
    rig.inForce->useDiskSaveImage = 1;
    WizardParaWidget* w = rig.Build();
    rig.Open();
    struct Row {
        QString days;
        bool useDisk;
        int answer;
        int keptDays;
        int keptUse;
    };
    // The rows share one screen, and each starts from what the one before left. A rejected dialog
    // changes nothing, so 31 and 1 stay. "abc" is no number and leaves the days at 31, yet the
    // switch goes to 0. The last row takes both values, 12 and 1.
    for (const Row& r : {Row{"12", false, QDialog::Rejected, 31, 1}, Row{"abc", false, QDialog::Accepted, 31, 0},
                         Row{"12", true, QDialog::Accepted, 12, 1}}) {
        // The answer function runs in place of the user: it fills in the dialog and returns the
        // result it closes with. The cast is unchecked and relies on the slot opening no other
        // kind of dialog first.
        DialogScript script({[&r](QDialog* box) {
            auto* dialog = static_cast<SaveImageSettingDailog*>(box);
            dialog->daysBox()->setText(r.days);
            dialog->useDiskBox()->setChecked(r.useDisk);
            return r.answer;
        }});
        w->SlotSaveImageSetting();
        QCOMPARE(script.runs, 1);
        QCOMPARE(rig.edit->days, r.keptDays);
        QCOMPARE(rig.edit->useDiskSaveImage, r.keptUse);
    }
}

// Supplies main() with the application object that widgets need. The moc output is included below
// it because a class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(TestSettingsConfirm)
#include "test_settingsconfirm.moc"
