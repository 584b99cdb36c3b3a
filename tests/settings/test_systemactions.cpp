// The settings screen's system actions as exact sequences of questions, records, waits
// and host commands, run in a temporary working directory whose sandbox logs every
// command that acts on the machine.
#include "core/appclock.h"
#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "platform/host.h"
#include "settings/settingstexts.h"
#include "settings/systemactions.h"
#include "settings/wizardparawidget.h"
#include "support/kitrig.h"
#include "support/scriptedseam.h"
#include "support/settingsrig.h"
#include "support/workdir.h"
#include "uikit/checkbox.h"
#include "uikit/colorbutton.h"
#include "uikit/edit.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

// The exit action ends the process with code 0, which would pass for a successful run:
// while a guard is armed, a process ended that way reports the failure instead.
std::atomic<bool> exitArmed{false};

// Runs as an atexit handler. While the flag is off it returns and the exit code stays as it was;
// while it is on, the process ends with code 1 whatever code was passed to exit.
void FailAnEndedRun()
{
    if (exitArmed) {
        std::fputs("FAIL! the exit action ended the program\n", stderr);
        // Calling std::exit again from an atexit handler is undefined, so the code is replaced
        // through _Exit, which ends the process at once. It runs no further handlers and flushes
        // no streams; the message still gets out because stderr is unbuffered.
        std::_Exit(1);
    }
}

// Arms the exit check for one scope. The flag is a plain bool and not a count, so guards must not
// be nested: the inner one's destructor would disarm the outer one.
struct ExitGuard {
    ExitGuard()
    {
        // A handler cannot be taken off the atexit list again, so the function-local static
        // registers it once per process, however many data rows build a guard. After that only the
        // flag switches it on and off.
        static const bool registered = std::atexit(FailAnEndedRun) == 0;
        Q_UNUSED(registered);
        exitArmed = true;
    }
    ~ExitGuard() { exitArmed = false; }
};

// Scripted answer for DialogScript that ignores which dialog is up, so the same function can fill
// every place in a script. 1 is the value of QDialog::Accepted.
int Yes(QDialog*)
{
    return 1;
}

}  // namespace

// Tests on two levels. Most drive SystemActions alone against a ScriptedSeam, whose Sequence()
// lists the steps in order; a question with no scripted answer left counts as a no. The others
// drive the real settings screen through SettingsRig, with DialogScript answering its dialogs and
// the host's command log as evidence. In both, a "not-run" entry is a machine command that was
// logged in place of being run.
class TestSystemActions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { FillLanStr(); }
    // Qt Test calls this before every test function and every data row. The language is reset
    // because the language tests change the global, and the working directory is new, so an
    // archive or image folder written by one row cannot be found by the next.
    void init()
    {
        gLan = 0;
        wd = std::make_unique<WorkDir>(false);
    }
    // The check has to come before the reset, while the working directory of the finished test
    // still exists.
    void cleanup()
    {
        CheckNothingRan();
        wd.reset();
    }

    void updatePlacesTheArchiveWhole_data();
    void updatePlacesTheArchiveWhole();
    void updateRefusals();
    void factoryReset();
    void exportClearsRawImagesOnlyAfterTheCopy();
    void exportToADiskThatRefusesKeepsTheImages();
    void languageChange();
    void languageChangeWhoseStoreFails_data();
    void languageChangeWhoseStoreFails();
    void shutDownAndExit();
    void clockAndCalibration();
    void shutDownFromTheScreenConfirmsEditsFirst();
    void refusedConfirmStopsTheAction_data();
    void refusedConfirmStopsTheAction();
    void unstoredSettingsStopTheAction();

private:
    std::unique_ptr<WorkDir> wd;
};

// "picked" is a path on the machine, which the test maps through Host::systemPath; "target" is
// relative to the working directory. The target name depends only on the ending of the picked
// file, never on its folder or base name.
void TestSystemActions::updatePlacesTheArchiveWhole_data()
{
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("target");
    QTest::newRow("tar.xz") << "/mnt/pkg/v2.tar.xz" << "newupdate.tar.xz";
    QTest::newRow("tar.gz") << "/mnt/v3.tar.gz" << "newupdate.tar.gz";
    QTest::newRow("rar") << "/mnt/v4.rar" << "newupdate.rar";
    // The blank and the semicolon are part of the file name. Only the .tar.gz ending counts, so
    // the target is the same as in the tar.gz row.
    QTest::newRow("blank and ;") << "/mnt/a b;touch PWN.tar.gz" << "newupdate.tar.gz";
}

void TestSystemActions::updatePlacesTheArchiveWhole()
{
    QFETCH(QString, picked);
    QFETCH(QString, target);
    // 70000 bytes is more than one 64 KiB block (65536), so a copy that stopped after such a block
    // would fail the comparison below.
    const QByteArray archive(70000, 'u');
    Write(Host::systemPath(picked), archive);
    ScriptedSeam seam;
    seam.updateFile = picked;
    seam.answers = {true};
    SystemActions(seam).UpdateApp();
    // The order matters: the watchdog is stopped before the copy starts, and the databases are
    // flushed and the disk synced before the reboot.
    QCOMPARE(seam.Sequence(), (QStringList{"FindAU", "choose file", "ask " + LanStr(323), "StopWTD", "wait 300",
                                           "FLushAll", "not-run sync", "not-run reboot"}));
    QCOMPARE(Read(target), archive);
    // The archive may remain only under its final name; a leftover .part beside it would mean an
    // unfinished placing.
    QVERIFY(!QFile::exists(target + ".part"));
    QVERIFY(!QFile::exists("PWN"));
}

void TestSystemActions::updateRefusals()
{
    // No disk: asked again until the operator gives up.
    ScriptedSeam noDisk;
    noDisk.disk.clear();
    // One yes for two questions: it answers the first, which leads to the second FindAU, and the
    // second question finds no answer left and counts as the operator giving up.
    noDisk.answers = {true};
    SystemActions(noDisk).UpdateApp();
    QCOMPARE(noDisk.Sequence(), (QStringList{"FindAU", "ask " + LanStr(320), "FindAU", "ask " + LanStr(320)}));

    // A name with none of the endings: the watchdog already stopped, nothing placed.
    ScriptedSeam other;
    other.updateFile = "/mnt/v2.zip";
    other.answers = {true};
    // The file is really there, so the ending alone makes the action stop, not a failed read as in
    // the next case.
    Write(Host::systemPath(other.updateFile), "z");
    SystemActions(other).UpdateApp();
    QCOMPARE(other.Sequence(), (QStringList{"FindAU", "choose file", "ask " + LanStr(323), "StopWTD"}));

    // An archive that cannot be read: told, no reboot, no pending update.
    ScriptedSeam missing;
    missing.updateFile = "/mnt/gone.tar.xz";
    missing.answers = {true};
    SystemActions(missing).UpdateApp();
    QCOMPARE(missing.Sequence(), (QStringList{"FindAU", "choose file", "ask " + LanStr(323), "StopWTD",
                                              "tell " + SettingsTr(SettingsText::CopyFailed)}));
    QVERIFY(!QFile::exists("newupdate.tar.xz"));
}

// The working directory starts without the default archive, so the first run shows the failed
// copy. The second run finds it and places it under newupdate.tar.gz, the same name an update from
// disk gets.
void TestSystemActions::factoryReset()
{
    ScriptedSeam missing;
    missing.answers = {true};
    SystemActions(missing).RestoreFactorySet();
    QCOMPARE(missing.Sequence(),
             (QStringList{"ask " + LanStr(551) + "?", "tell " + SettingsTr(SettingsText::CopyFailed)}));

    Write("paraGroup/default/20clearsh.tar.gz", "clear");
    ScriptedSeam seam;
    seam.answers = {true};
    SystemActions(seam).RestoreFactorySet();
    // No FLushAll and no record line before this reboot.
    QCOMPARE(seam.Sequence(), (QStringList{"ask " + LanStr(551) + "?", "not-run sync", "not-run reboot"}));
    QCOMPARE(Read("newupdate.tar.gz"), QByteArray("clear"));
}

void TestSystemActions::exportClearsRawImagesOnlyAfterTheCopy()
{
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    // The export folder is named after the application clock. Fixing it at 5:06:07 on 4 March 2026
    // makes the path 2026-03-04_05.06.07 known in advance.
    ScopedAppClock clock(when);
    // Four of these folders are cleared after the export. cammer31 is the counter-example: its
    // image must still be there at the end.
    for (const char* raw : {"cammer11", "cammer12", "cammer21", "cammer22", "cammer31"})
        Write(QString("originalimage/%1/0001.bmp").arg(raw), "raw");
    Write("PARAM.db", "param");
    Write(Host::systemPath("/etc/hostname"), "sandboxed");
    ScriptedSeam seam;
    seam.answers = {true};
    SystemActions(seam).ExportData();
    // The sync and the unmount come before the closing message, so the operator hears that the
    // export is done only when the disk has been released.
    const QStringList expected{"ask " + LanStr(324), "FindAU", "not-run sync", "wait 100", "wait 100", "wait 100",
                               "wait 100", "wait 300", "not-run sync", "not-run umount /mnt", "tell " + LanStr(147)};
    QCOMPARE(seam.Sequence(), expected);
    const QString exported = Host::systemPath("/mnt/2026-03-04_05.06.07/bin-AOI");
    QCOMPARE(Read(exported + "/PARAM.db"), QByteArray("param"));
    QCOMPARE(Read(exported + "/originalimage/cammer22/0001.bmp"), QByteArray("raw"));
    QVERIFY(!QFileInfo::exists(exported + "/sandbox"));
    // QDir::isEmpty() is also true for a folder that does not exist, so this asks that the raw
    // images are gone and not that the folders remain.
    for (const char* raw : {"cammer11", "cammer12", "cammer21", "cammer22"})
        QVERIFY2(QDir(QString("originalimage/") + raw).isEmpty(), raw);
    QCOMPARE(Read("originalimage/cammer31/0001.bmp"), QByteArray("raw"));
}

// A plain file where the export folder should go makes creating that folder fail for any user,
// root included, which missing write permission would not. The failure must be the last thing
// told, the success message must not appear, and the raw image must survive, since it is the only
// copy.
void TestSystemActions::exportToADiskThatRefusesKeepsTheImages()
{
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    ScopedAppClock clock(when);
    Write("originalimage/cammer11/0001.bmp", "raw");
    // The export folder's place is taken by a file: nothing can be written there.
    Write(Host::systemPath("/mnt/2026-03-04_05.06.07"), "taken");
    ScriptedSeam seam;
    seam.answers = {true};
    SystemActions(seam).ExportData();
    QCOMPARE(seam.Sequence().last(), "tell " + SettingsTr(SettingsText::ExportFailed));
    QVERIFY(!seam.Sequence().contains("tell " + LanStr(147)));
    QCOMPARE(Read("originalimage/cammer11/0001.bmp"), QByteArray("raw"));
}

void TestSystemActions::languageChange()
{
    // 0 is the language already in force and 3 is turned down as well: neither gets as far as the
    // question.
    ScriptedSeam same;
    SystemActions(same).ChangeLan(0);
    SystemActions(same).ChangeLan(3);
    QVERIFY(same.Sequence().isEmpty());

    ScriptedSeam no;
    SystemActions(no).ChangeLan(1);
    QCOMPARE(no.Sequence(), QStringList{"ask " + LanStr(318)});
    QCOMPARE(no.lan, 0);

    // The language is switched before the confirm step, so that what the confirm stores already
    // carries the new one. The expected texts therefore name language 0 explicitly.
    ScriptedSeam yes;
    yes.answers = {true};
    SystemActions(yes).ChangeLan(1);
    // The record is written in the language being left.
    QCOMPARE(yes.Sequence(), (QStringList{"ask " + LanStr(318, 0), "language 1", "confirm", "record " + LanStr(319, 0),
                                          "StopWTD", "FLushAll", "not-run reboot"}));

    // Edits the confirm step refuses: the language stays, nothing is recorded.
    ScriptedSeam refused;
    refused.answers = {true};
    refused.confirmed = false;
    // The switch to 2 has already happened when the confirm refuses, so the action has to undo it:
    // the sequence ends with "language 0".
    SystemActions(refused).ChangeLan(2);
    QCOMPARE(refused.Sequence(),
             (QStringList{"ask " + LanStr(318, 0), "language 2", "confirm refused", "language 0"}));
    QCOMPARE(refused.lan, 0);
}

// The confirm stores an edit with the new language, then the store that follows it
// fails: the language goes back in memory and in the store; when even that cannot be
// stored, the operator is told. Nothing reboots.
void TestSystemActions::languageChangeWhoseStoreFails_data()
{
    QTest::addColumn<bool>("storeBackWorks");
    QTest::newRow("old language stored back") << true;
    QTest::newRow("that store fails too") << false;
}

// Follows three saves. The first succeeds and leaves storedLan at 1, the second fails, and the
// third tries to store the old language again: it brings storedLan back to 0, or fails too and
// leaves it at 1. gLan must be 0 either way.
void TestSystemActions::languageChangeWhoseStoreFails()
{
    QFETCH(bool, storeBackWorks);
    SettingsRig rig(1920, 1080, 0);
    WizardParaWidget* w = rig.Build();
    rig.Open();
    auto* delay = static_cast<EditBox*>(w->Control("delay1"));
    // Without a changed value the confirm would ask nothing and entry 234 would be missing from
    // the texts.
    delay->setValue(delay->value() + 5);
    int saves = 0;
    // Stands for the language held in the store: it follows gLan only when a save succeeds.
    int storedLan = gLan;
    rig.host.fx.save = [&] {
        ++saves;
        if (saves == 2 || (saves == 3 && !storeBackWorks))
            return false;
        storedLan = gLan;
        return true;
    };
    const QByteArray commandsBefore = Read(Host::commandLogPath());
    // More answers than the three or four dialogs expected, so the script does not run out before
    // the end.
    DialogScript script({Yes, Yes, Yes, Yes, Yes});
    w->SlotChangeLan(1);
    QCOMPARE(gLan, 0);
    QCOMPARE(saves, 3);
    QCOMPARE(storedLan, storeBackWorks ? 0 : 1);
    // The languages trace the switch: the question comes in the old one (0), the confirm and the
    // failed store in the new one (1), and the last message in 0 again, because by then the
    // language has gone back.
    QStringList told{LanStr(318, 0), LanStr(234, 1), SettingsTr(SettingsText::NotStored, 1)};
    if (!storeBackWorks)
        told << SettingsTr(SettingsText::LanguageNotStored, 0);
    QCOMPARE(script.texts, told);
    QCOMPARE(Read(Host::commandLogPath()), commandsBefore);
}

void TestSystemActions::shutDownAndExit()
{
    ScriptedSeam off;
    // The first answer agrees to the shut-down, the second belongs to the restart question (293):
    // no powers off with init 0, yes, as in the next case, reboots.
    off.answers = {true, false};
    SystemActions(off).ShutDown();
    QCOMPARE(off.Sequence(), (QStringList{"ask " + LanStr(291), "confirm", "record " + LanStr(292), "StopWTD",
                                          "FLushAll", "ask " + LanStr(293), "not-run init 0"}));
    ScriptedSeam restart;
    restart.answers = {true, true};
    SystemActions(restart).ShutDown();
    QCOMPARE(restart.Sequence().last(), QString("not-run reboot"));
    ScriptedSeam no;
    SystemActions(no).ShutDown();
    QCOMPARE(no.Sequence(), QStringList{"ask " + LanStr(291)});

    ScriptedSeam exit;
    exit.answers = {true};
    SystemActions(exit).Exit();
    // Leaving the program neither stops the watchdog nor closes the databases first.
    QCOMPARE(exit.Sequence(), (QStringList{"ask " + LanStr(294), "confirm", "record " + LanStr(295),
                                           "tell " + LanStr(296), "exit 0"}));

    // A refused confirm ends either action there.
    ScriptedSeam offRefused;
    // The second yes is there to be left over: a refused confirm must end the action before the
    // restart question is reached.
    offRefused.answers = {true, true};
    offRefused.confirmed = false;
    QCOMPARE(SystemActions(offRefused).ShutDown(), SystemActions::ActionEnd::Stopped);
    QCOMPARE(offRefused.Sequence(), (QStringList{"ask " + LanStr(291), "confirm refused"}));
    ScriptedSeam exitRefused;
    exitRefused.answers = {true};
    exitRefused.confirmed = false;
    SystemActions(exitRefused).Exit();
    QCOMPARE(exitRefused.Sequence(), (QStringList{"ask " + LanStr(294), "confirm refused"}));
}

void TestSystemActions::clockAndCalibration()
{
    // When setting the clock fails, the action ends right there: no record, no stopped watchdog
    // and no reboot.
    ScriptedSeam failed;
    failed.answers = {true};
    failed.clockSet = false;
    SystemActions(failed).ModifyTime();
    QCOMPARE(failed.Sequence(), (QStringList{"choose time", "ask " + LanStr(402), "confirm", "set clock"}));

    // The edits are settled before the clock moves: refused ones leave it alone.
    ScriptedSeam refusedEdits;
    refusedEdits.answers = {true};
    refusedEdits.confirmed = false;
    SystemActions(refusedEdits).ModifyTime();
    QCOMPARE(refusedEdits.Sequence(), (QStringList{"choose time", "ask " + LanStr(402), "confirm refused"}));

    ScriptedSeam set;
    set.answers = {true};
    SystemActions(set).ModifyTime();
    QCOMPARE(set.Sequence(), (QStringList{"choose time", "ask " + LanStr(402), "confirm", "set clock",
                                          "record " + LanStr(401), "StopWTD", "FLushAll", "wait 1000",
                                          "not-run reboot"}));

    // With no choice scripted the point dialog counts as cancelled, and nothing follows it.
    ScriptedSeam refused;
    SystemActions(refused).Calibration();
    QCOMPARE(refused.Sequence(), QStringList{"choose points"});
    // The dialog's index is mapped to a number of points for the calibration program: index 2, for
    // example, must give "./tsc 25". This action has no confirm step and writes no record; it goes
    // straight from the choice to the command, then flushes and reboots.
    const std::pair<int, int> choices[] = {{0, 4}, {1, 9}, {2, 25}};
    for (auto [index, points] : choices) {
        ScriptedSeam cal;
        cal.points = index;
        SystemActions(cal).Calibration();
        QCOMPARE(cal.Sequence(), (QStringList{"choose points", "not-run ./tsc " + QString::number(points), "wait 500",
                                              "FLushAll", "not-run reboot"}));
    }
}

// The same shut-down, but through the real screen and its button. The edited delay makes the
// confirm ask its own question (234) between the shut-down question and the restart question.
void TestSystemActions::shutDownFromTheScreenConfirmsEditsFirst()
{
    SettingsRig rig;
    WizardParaWidget* w = rig.Build();
    rig.Open();
    static_cast<EditBox*>(w->Control("delay1"))->setValue(static_cast<EditBox*>(w->Control("delay1"))->value() + 5);
    // Answers in the order asked: yes to the shut-down, yes to storing the edits, no to the
    // restart, which is why the command log must end with init 0 and not with a reboot.
    DialogScript script({[](QDialog*) { return 1; }, [](QDialog*) { return 1; }, [](QDialog*) { return 0; }});
    static_cast<ColorButton*>(w->Control("btnShutDown"))->click();
    QCOMPARE(script.texts, (QStringList{LanStr(291), LanStr(234), LanStr(293)}));
    QVERIFY(rig.host.fx.calls.contains("SaveSettings"));
    QCOMPARE(rig.host.records.last(), LanStr(292));
    QCOMPARE(rig.kit.flushes, 1);
    QVERIFY(Read(Host::commandLogPath()).trimmed().endsWith("not-run init 0"));
}

void TestSystemActions::refusedConfirmStopsTheAction_data()
{
    // The questions each action asks before its confirm step, as catalogue entries (-1: a
    // dialog of its own).
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<int>>("asked");
    QTest::newRow("shut-down") << "shut-down" << QList<int>{291};
    QTest::newRow("language") << "language" << QList<int>{318};
    QTest::newRow("time") << "time" << QList<int>{-1, 402};
    QTest::newRow("exit") << "exit" << QList<int>{294};
    QTest::newRow("group backup") << "group backup" << QList<int>{283};
}

// Runs each action on the real screen with edits that the confirm turns down. The action's own
// questions come first, then the refusal (232), and nothing after it: no command, record, save or
// group folder, and the edits stay on the screen.
void TestSystemActions::refusedConfirmStopsTheAction()
{
    QFETCH(QString, action);
    QFETCH(QList<int>, asked);
    SettingsRig rig;
    rig.inForce->factory_param = 1;
    Write("PARAM.db", "param");  // what a backup would take
    WizardParaWidget* w = rig.Build();
    rig.Open();
    auto* delay = static_cast<EditBox*>(w->Control("delay1"));
    const int edited = delay->value() + 5;
    delay->setValue(edited);
    static_cast<ColorButton*>(w->Control("btnToCamera"))->click();
    // This makes the confirm refuse. The changed delay alone would be stored, so it serves only to
    // show that edits outlast the refusal.
    w->ControlAs<CheckBox>("defectDetect")->click();  // no detecting function left
    const QByteArray commandsBefore = Read(Host::commandLogPath());
    const int lan = gLan;
    // Always differs from the language in force (0 gives 2, 2 gives 0), since choosing the current
    // one would end without a question.
    const int otherLan = lan == 2 ? 0 : 2;
    // Needed for the exit row: if the refusal did not stop SlotExit, the process would end with
    // code 0 in the middle of the run.
    ExitGuard armed;
    {
        // The longest row, "time", shows three dialogs: its own, 402 and 232. The fourth yes lets
        // an action that wrongly goes on show up as an extra text below.
        DialogScript script({Yes, Yes, Yes, Yes});
        if (action == "shut-down") {
            w->SlotShutDown();
        } else if (action == "language") {
            w->SlotChangeLan(otherLan);
        } else if (action == "time") {
            w->SlotModifyTime();
        } else if (action == "exit") {
            w->SlotExit();
        } else {
            w->ControlAs<Edit>("groupName")->setText("mouldA");
            w->SlotParaGroupBackup();
        }
        // An entry of -1 becomes an empty text, since the time dialog is not a catalogue question.
        QStringList expected;
        for (int entry : asked)
            expected << (entry < 0 ? QString() : LanStr(entry));
        // The confirm of a language switch speaks the language chosen.
        expected << LanStr(232, action == "language" ? otherLan : lan);
        QCOMPARE(script.texts, expected);
    }
    // Nothing rebooted, powered off, set the clock or ended; no group written.
    QCOMPARE(Read(Host::commandLogPath()), commandsBefore);
    QVERIFY(!QFileInfo::exists("paraGroup/mouldA"));
    QCOMPARE(gLan, lan);
    QVERIFY(rig.host.records.isEmpty());
    QVERIFY(!rig.host.fx.calls.contains("SaveSettings"));
    // The screen stays open with the edits.
    QVERIFY(w->isVisible());
    QCOMPARE(delay->value(), edited);
    QVERIFY(!w->ControlAs<CheckBox>("defectDetect")->isChecked());
    // Unticking the box changed only the control; the settings in force still have the function
    // on.
    QCOMPARE(rig.inForce->enable_defect_detect, 1);
}

// Here the confirm passes and the save fails. Compared with the successful shut-down, the record
// of entry 292, the flush and the restart question must all be missing; the one record written is
// that of the failed store.
void TestSystemActions::unstoredSettingsStopTheAction()
{
    SettingsRig rig;
    WizardParaWidget* w = rig.Build();
    rig.Open();
    rig.host.fx.save = [] { return false; };
    const QByteArray commandsBefore = Read(Host::commandLogPath());
    // Only two answers are needed; a third text in the script would mean that the action went on
    // to the restart question.
    DialogScript script({Yes, Yes, Yes});
    w->SlotShutDown();
    // Nothing was edited: the confirm closes the screen; the store that follows fails.
    QCOMPARE(script.texts, (QStringList{LanStr(291), SettingsTr(SettingsText::NotStored)}));
    QCOMPARE(rig.host.records, QStringList{SettingsTr(SettingsText::NotStoredRecord)});
    QCOMPARE(Read(Host::commandLogPath()), commandsBefore);
    QCOMPARE(rig.kit.flushes, 0);
}

// The class with Q_OBJECT is declared in this source file and not in a header, so its moc output
// has to be included here, after the class.
QTEST_MAIN(TestSystemActions)
#include "test_systemactions.moc"
