// Parameter groups on real files in a temporary working directory: what a backup,
// restore and delete leave behind, the questions, records and host commands in order,
// and that no name and no broken group can touch anything outside its own folder.
#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "platform/host.h"
#include "settings/paragroups.h"
#include "settings/settingstexts.h"
#include "settings/wizardparawidget.h"
#include "support/scriptedseam.h"
#include "support/settingsrig.h"
#include "support/workdir.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"
#include "uikit/edit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

// A settings file with the system rows (a version value to tell files apart).
void MakeParamDb(const QString& path, const QString& version)
{
    // The group folders of the fixtures need not exist yet, so the parent is made first.
    QDir().mkpath(QFileInfo(path).path());
    // SQLite would open an existing file and CREATE TABLE would then fail on the table already
    // there, so a fixture can only be rewritten from nothing.
    QFile::remove(path);
    {
        // The handle and the query live in this inner block because removeDatabase, called after
        // it, must find no copy of the connection in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("groupFixture"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE sysparam(name TEXT, value TEXT)"));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO sysparam VALUES('version', '%1')").arg(version)));
        // A restore depends on sysparam having rows: brokenGroupIsRefused empties this table and
        // expects the group to be turned down.
        QVERIFY(q.exec("INSERT INTO sysparam VALUES('system1', '0,1,2')"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("groupFixture"));
}

// Every file below folder (relative path -> bytes), the sandbox's log left out; links
// and folders show as markers so that a changed tree shows too.
QMap<QString, QByteArray> Snapshot(const QString& folder = QStringLiteral("."))
{
    QMap<QString, QByteArray> files;
    const QDir root(folder);
    // Hidden brings out leftovers whose names start with a dot, and System is what makes Qt list
    // links whose target does not exist. Linked folders are not entered, as FollowSymlinks is not
    // set.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to the folder asked for: the same file is "mouldA/PARAM.db" in
        // Snapshot("paraGroup") and "paraGroup/mouldA/PARAM.db" in Snapshot(). Outside needs the
        // second form.
        const QString relative = root.relativeFilePath(path);
        if (relative.startsWith(QLatin1String("sandbox")))
            continue;
        const QFileInfo info = it.fileInfo();
        // The link test has to come first, because isDir and reading both follow a link and would
        // show its target instead.
        files[relative] = info.isSymLink() ? QByteArray("<link>") : info.isDir() ? QByteArray("<dir>") : Read(path);
    }
    return files;
}

// Leaves out a group's own folder and the current-group file.
QMap<QString, QByteArray> Outside(QMap<QString, QByteArray> files, const QString& group)
{
    // The header has no increment: erase already returns the next entry, and stepping again would
    // skip one.
    for (auto it = files.begin(); it != files.end();) {
        // The folder matches by its exact name or with a slash after it. A bare prefix would also
        // drop a neighbour, so for group "x" a change in "paraGroup/xy" would go unseen.
        const bool own = it.key() == QStringLiteral("paraGroup/") + group ||
                         it.key().startsWith(QStringLiteral("paraGroup/") + group + '/') ||
                         it.key() == QStringLiteral("sysadd.txt");
        it = own ? files.erase(it) : std::next(it);
    }
    return files;
}

// A job of two stages on two cameras: templates of stages 1 and 2, a leftover of stage 3.
void MakeJob(const QByteArray& tag)
{
    // Each template's bytes name its camera, stage and job, so a file that lands in the wrong
    // folder or comes from the wrong job fails a comparison of contents.
    Write("cammer11/template0.bmp", "c1s1 " + tag);
    Write("cammer11/template1.bmp", "c1s1 second " + tag);
    Write("cammer12/template0.bmp", "c1s2 " + tag);
    Write("cammer21/template0.bmp", "c2s1 " + tag);
    Write("cammer13/template0.bmp", "c1s3 " + tag);
    // The tag becomes the version row, which makes the settings files of two jobs differ. It goes
    // into the SQL text as it is, so it must not contain a quote.
    MakeParamDb("PARAM.db", QString::fromLatin1(tag));
}

}  // namespace

// Each test works on real files in a fresh directory and calls ParaGroups through a ScriptedSeam,
// which supplies the answers and keeps the sequence of what was asked, told, recorded and run. The
// tests compare that sequence whole, so an extra question or a changed order fails as well as a
// missing one.
class TestParaGroups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { FillLanStr(); }
    void init()
    {
        gLan = 0;
        // Must come before the fixtures below: they use relative paths and belong in this
        // directory.
        wd = std::make_unique<WorkDir>(false);
        inForce = std::make_unique<WizardPara>();
        edit = std::make_unique<WizardPara>();
        // Groups are numbered by their place in the name-ordered list. Only "default" exists at
        // first, so 0 stands for it and the first mould added gets 1.
        inForce->para_group = edit->para_group = 0;
        MakeParamDb("paraGroup/default/PARAM.db", "factory");
        Write("paraGroup/default/20clearsh.tar.gz", "clear");
    }
    void cleanup()
    {
        CheckNothingRan();
        // Without this, init would construct the next WorkDir before the assignment destroyed the
        // old one.
        wd.reset();
    }

    void backupCopiesTheJob();
    void overwriteReplacesTheOldGroupWhole();
    void failedBackupKeepsTheOldGroup();
    void restorePutsTheGroupInPlaceAndReboots();
    void brokenGroupIsRefused_data();
    void brokenGroupIsRefused();
    void failedRestoreCopyRebootsNothing();
    void hostileNames_data();
    void hostileNames();
    void emptyListAndDefaultAreKept();
    void deleteMovesTheCurrentGroup_data();
    void deleteMovesTheCurrentGroup();
    void screenListFollowsBackupAndDelete();

private:
    // Every call gives a new ParaGroups, so only the files and the two WizardPara objects carry
    // state from one operation to the next. The fixture keeps ownership of both objects.
    ParaGroups Groups(ScriptedSeam& seam) { return ParaGroups(seam, inForce.get(), edit.get()); }

    std::unique_ptr<WorkDir> wd;
    std::unique_ptr<WizardPara> inForce;
    std::unique_ptr<WizardPara> edit;
};

void TestParaGroups::backupCopiesTheJob()
{
    MakeJob("live");
    ScriptedSeam seam;
    seam.answers = {true};
    QVERIFY(Groups(seam).Backup("mouldA"));
    QCOMPARE(seam.Sequence(), QStringList({"ask " + LanStr(283), "confirm"}));

    // The two cameras with two stages each give cammer11, 12, 21 and 22. MakeJob writes nothing
    // for cammer22, so no such folder is expected in the group either.
    const QStringList expected{"cammer11/template0.bmp", "cammer11/template1.bmp", "cammer12/template0.bmp",
                               "cammer21/template0.bmp", "PARAM.db"};
    for (const QString& file : expected)
        QCOMPARE(Read("paraGroup/mouldA/" + file), Read(file));
    // Stage 3 is beyond the stages in force, and nothing else of the folder is taken.
    QCOMPARE(QDir("paraGroup/mouldA").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
             QStringList({"PARAM.db", "cammer11", "cammer12", "cammer21"}));
    QCOMPARE(QDir("paraGroup").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
             QStringList({"default", "mouldA"}));
    // The list is now default, mouldA, so the new group is number 1. Both parameter objects and
    // sysadd.txt have to agree on it.
    QCOMPARE(inForce->para_group, 1);
    QCOMPARE(edit->para_group, 1);
    QCOMPARE(Read("sysadd.txt").trimmed(), QByteArray("1"));
}

void TestParaGroups::overwriteReplacesTheOldGroupWhole()
{
    // The job has neither old.txt nor stale.bmp. They disappear only if the folder is replaced;
    // copying over it would leave them mixed with the new templates.
    Write("paraGroup/mouldA/old.txt", "old");
    Write("paraGroup/mouldA/cammer11/stale.bmp", "stale");
    MakeParamDb("paraGroup/mouldA/PARAM.db", "old");
    MakeJob("new");
    const auto before = Snapshot("paraGroup");

    ScriptedSeam declined;
    // Yes to the backup itself, no to overwriting the group that exists.
    declined.answers = {true, false};
    QVERIFY(!Groups(declined).Backup("mouldA"));
    QCOMPARE(declined.Sequence(), QStringList({"ask " + LanStr(283), "confirm", "ask " + LanStr(284)}));
    QCOMPARE(Snapshot("paraGroup"), before);

    ScriptedSeam seam;
    seam.answers = {true, true};
    QVERIFY(Groups(seam).Backup("mouldA"));
    QCOMPARE(seam.Sequence(), QStringList({"ask " + LanStr(283), "confirm", "ask " + LanStr(284)}));
    QVERIFY(!QFile::exists("paraGroup/mouldA/old.txt"));
    QVERIFY(!QFile::exists("paraGroup/mouldA/cammer11/stale.bmp"));
    QCOMPARE(Read("paraGroup/mouldA/cammer11/template0.bmp"), QByteArray("c1s1 new"));
    QCOMPARE(Read("paraGroup/mouldA/PARAM.db"), Read("PARAM.db"));
    // Nothing built aside is left over.
    QCOMPARE(QDir("paraGroup").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
             QStringList({"default", "mouldA"}));
}

void TestParaGroups::failedBackupKeepsTheOldGroup()
{
    Write("paraGroup/mouldA/cammer11/template0.bmp", "kept");
    MakeParamDb("paraGroup/mouldA/PARAM.db", "kept");
    MakeJob("new");
    inForce->para_group = edit->para_group = 0;
    // The settings file cannot be copied: it is gone.
    QVERIFY(QFile::remove("PARAM.db"));
    const auto before = Snapshot("paraGroup");

    ScriptedSeam seam;
    seam.answers = {true, true};
    QVERIFY(!Groups(seam).Backup("mouldA"));
    QCOMPARE(seam.Sequence(), QStringList({"ask " + LanStr(283), "confirm", "ask " + LanStr(284),
                                           "tell " + SettingsTr(SettingsText::GroupBackupFailed)}));
    // The snapshot includes hidden entries, so this covers both the old group's contents and
    // anything half built beside it.
    QCOMPARE(Snapshot("paraGroup"), before);
    QCOMPARE(inForce->para_group, 0);
    // The file is written when the current group changes, and a failed backup must not change it.
    QVERIFY(!QFile::exists("sysadd.txt"));
}

void TestParaGroups::restorePutsTheGroupInPlaceAndReboots()
{
    MakeJob("live");
    // These two mark the edge of what a restore clears: cammer88 has to go, while cammer91 is not
    // a camera folder of the program and has to stay.
    Write("cammer88/template0.bmp", "c8s8 live");
    Write("cammer91/template0.bmp", "no camera 9");
    Write("paraGroup/mouldB/cammer11/template0.bmp", "group c1s1");
    // The live job has no template3 here and the group has no template0, so the restore must both
    // add and remove within one folder.
    Write("paraGroup/mouldB/cammer21/template3.bmp", "group c2s1");
    MakeParamDb("paraGroup/mouldB/PARAM.db", "group");
    // Compared again at the end: a restore copies the group and must not move or alter it.
    const auto group = Snapshot("paraGroup");

    ScriptedSeam seam;
    seam.answers = {true};
    QVERIFY(Groups(seam).Restore("mouldB"));
    // The reboot comes last because nothing after it can be relied on to run; the record has to be
    // made before.
    QCOMPARE(seam.Sequence(), QStringList({"ask " + LanStr(285), "record 参数组还原为mouldB", "FLushAll",
                                           "not-run reboot"}));
    QCOMPARE(Read("PARAM.db"), Read("paraGroup/mouldB/PARAM.db"));
    QCOMPARE(Read("cammer11/template0.bmp"), QByteArray("group c1s1"));
    QCOMPARE(Read("cammer21/template3.bmp"), QByteArray("group c2s1"));
    // Every template the group lacks is gone, also of stages beyond those in force: the
    // other mould's stage 3 would be learned once the stage count rises.
    for (const char* gone : {"cammer11/template1.bmp", "cammer12", "cammer21/template0.bmp", "cammer13", "cammer88"})
        QVERIFY2(!QFile::exists(gone), gone);
    QCOMPARE(Read("cammer91/template0.bmp"), QByteArray("no camera 9"));
    QCOMPARE(Snapshot("paraGroup"), group);
    // This lies in the working directory and not under paraGroup, so the snapshot above would not
    // show it.
    QVERIFY(!QFile::exists(".paragroup-restore"));
    QCOMPARE(inForce->para_group, 1);
    QCOMPARE(Read("sysadd.txt").trimmed(), QByteArray("1"));
}

void TestParaGroups::brokenGroupIsRefused_data()
{
    QTest::addColumn<QByteArray>("param");  // "" none, "<dir>" a folder, "<empty>" no rows
    // An empty value makes the test write no PARAM.db at all.
    QTest::newRow("no settings file") << QByteArray();
    QTest::newRow("garbage") << QByteArray("this is not a database at all, just text");
    QTest::newRow("settings without rows") << QByteArray("<empty>");
    QTest::newRow("a folder") << QByteArray("<dir>");
}

void TestParaGroups::brokenGroupIsRefused()
{
    QFETCH(QByteArray, param);
    MakeJob("live");
    // The template is in order, which leaves the settings file as the only reason to refuse the
    // group.
    Write("paraGroup/broken/cammer11/template0.bmp", "group");
    if (param == "<dir>") {
        QVERIFY(QDir().mkpath("paraGroup/broken/PARAM.db"));
    } else if (param == "<empty>") {
        MakeParamDb("paraGroup/broken/PARAM.db", "x");
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "emptyRows");
        db.setDatabaseName("paraGroup/broken/PARAM.db");
        QVERIFY(db.open());
        // The file stays a valid database with its table; only the rows are missing. Opening it
        // successfully is therefore not enough to accept a group.
        QVERIFY(QSqlQuery(db).exec("DELETE FROM sysparam"));
        db.close();
        // There is no inner block here, so the handle is emptied by hand before the connection is
        // removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("emptyRows");
    } else if (!param.isEmpty()) {
        Write("paraGroup/broken/PARAM.db", param);
    }
    // Taken over the whole working directory, so that a live template removed too early would show
    // as well.
    const auto before = Snapshot();

    ScriptedSeam seam;
    seam.answers = {true};
    QVERIFY(!Groups(seam).Restore("broken"));
    QCOMPARE(seam.Sequence(), QStringList({"ask " + LanStr(285), "tell " + SettingsTr(SettingsText::GroupBroken)}));
    QCOMPARE(Snapshot(), before);
}

void TestParaGroups::failedRestoreCopyRebootsNothing()
{
    MakeJob("live");
    Write("paraGroup/mouldB/cammer11/template0.bmp", "group");
    MakeParamDb("paraGroup/mouldB/PARAM.db", "group");
    // A link in a group is never copied: the copy fails on it, after the templates.
    QVERIFY(QFile::link("/nonexistent/target", "paraGroup/mouldB/zz-link"));
    const auto before = Snapshot();

    ScriptedSeam seam;
    seam.answers = {true};
    QVERIFY(!Groups(seam).Restore("mouldB"));
    // The failure is told and then recorded, and no reboot follows.
    QCOMPARE(seam.Sequence(),
             QStringList({"ask " + LanStr(285), "tell " + SettingsTr(SettingsText::GroupRestoreFailed),
                          "record " + SettingsTr(SettingsText::GroupRestoreFailedRecord).arg("mouldB")}));
    // Although copying had begun, the live templates and settings must be as they were.
    QCOMPARE(Snapshot(), before);
}

void TestParaGroups::hostileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("told");  // empty: the backup is made
    const QString refused = SettingsTr(SettingsText::GroupNameRefused);
    // An empty name has a message of its own, apart from the one for names that are refused.
    QTest::newRow("empty") << "" << LanStr(282);
    QTest::newRow("blank inside") << "a b" << "";
    // Odd for a shell but valid as a folder name, so the backup is made. Were the name ever run as
    // part of a command line, a file P would appear.
    QTest::newRow("shell line") << "x;touch P" << "";
    QTest::newRow("settings file name") << "x PARAM.db" << "";
    // Taken as a path below paraGroup, this would be the parent of the working directory.
    QTest::newRow("up two folders") << "../.." << refused;
    QTest::newRow("dot") << "." << refused;
    QTest::newRow("dot dot") << ".." << refused;
    QTest::newRow("slash") << "/" << refused;
    QTest::newRow("hidden") << ".hidden" << refused;
    QTest::newRow("control character") << "a\tb" << refused;
    QTest::newRow("factory group") << "default" << SettingsTr(SettingsText::DefaultGroupKept);
}

void TestParaGroups::hostileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, told);
    MakeJob("live");
    const auto before = Snapshot();

    ScriptedSeam seam;
    seam.answers = {true, true};
    QCOMPARE(Groups(seam).Backup(name), told.isEmpty());
    if (told.isEmpty()) {
        QCOMPARE(Read("paraGroup/" + name + "/PARAM.db"), Read("PARAM.db"));
        // Apart from the new group and sysadd.txt nothing may differ, the live job included.
        QCOMPARE(Outside(Snapshot(), name), Outside(before, name));
        QVERIFY(!QFile::exists("P"));
    } else {
        // A refused name is told at once: no question comes before it.
        QCOMPARE(seam.Sequence(), QStringList({"tell " + told}));
        QCOMPARE(Snapshot(), before);
    }
}

void TestParaGroups::emptyListAndDefaultAreKept()
{
    MakeJob("live");
    const auto before = Snapshot();
    ScriptedSeam seam;
    // Yes is ready for any question, so a call that wrongly asked would go ahead and change the
    // files.
    seam.answers = {true, true, true};
    // No current item: nothing is asked and nothing goes.
    QVERIFY(!Groups(seam).Restore(QString()));
    QVERIFY(!Groups(seam).Delete(QString()));
    QVERIFY(!Groups(seam).Delete("default"));
    // One seam serves the three calls. The two with an empty name add nothing, and the single
    // message comes from deleting "default".
    QCOMPARE(seam.Sequence(), QStringList({"tell " + SettingsTr(SettingsText::DefaultGroupKept)}));
    QCOMPARE(Snapshot(), before);
}

void TestParaGroups::deleteMovesTheCurrentGroup_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<int>("after");
    // The list: default, mouldA, mouldB, mouldC.
    QTest::newRow("an earlier group") << 2 << "mouldA" << 1;
    // With mouldB as number 2, deleting mouldA moves it to 1 and deleting mouldC leaves it at 2.
    // Deleting mouldB itself leaves no current group, which is -1.
    QTest::newRow("the current group") << 2 << "mouldB" << -1;
    QTest::newRow("a later group") << 2 << "mouldC" << 2;
    QTest::newRow("none current") << -1 << "mouldA" << -1;
}

void TestParaGroups::deleteMovesTheCurrentGroup()
{
    QFETCH(int, current);
    QFETCH(QString, deleted);
    QFETCH(int, after);
    for (const char* g : {"mouldA", "mouldB", "mouldC"})
        MakeParamDb(QStringLiteral("paraGroup/%1/PARAM.db").arg(g), g);
    inForce->para_group = edit->para_group = current;
    // The name is taken before the delete, while the old numbers still hold; -1 has no entry in
    // the list.
    const QString currentName = current >= 0 ? ParaGroups::List(QDir("paraGroup")).at(current) : QString();

    ScriptedSeam seam;
    seam.answers = {true};
    QVERIFY(Groups(seam).Delete(deleted));
    QCOMPARE(seam.Sequence(), QStringList({"ask " + LanStr(287)}));
    QVERIFY(!QFileInfo::exists("paraGroup/" + deleted));
    QCOMPARE(inForce->para_group, after);
    QCOMPARE(edit->para_group, after);
    if (after >= 0)
        QCOMPARE(ParaGroups::List(QDir("paraGroup")).at(after), currentName);
    // sysadd.txt is checked only where the number changed; in the other rows nothing in this test
    // has written it beforehand.
    if (after != current)
        QCOMPARE(Read("sysadd.txt").trimmed(), QByteArray::number(after));
}

// The screen's block: the list in name order with the current group selected, a backup
// selects its group, a delete moves the list and the name field on.
void TestParaGroups::screenListFollowsBackupAndDelete()
{
    // The rig brings its own working directory and parameter objects, so the fixture's directory
    // goes first and the default group is made again below.
    wd.reset();
    SettingsRig rig;
    MakeParamDb("paraGroup/default/PARAM.db", "factory");
    MakeParamDb("paraGroup/mouldB/PARAM.db", "b");
    MakeJob("live");
    // mouldA does not exist yet, so 1 is mouldB here.
    rig.inForce->para_group = 1;
    WizardParaWidget* screen = rig.Build();
    rig.Open();
    screen->WizardParaInit();
    auto* list = screen->ControlAs<ComboBox>("group");
    auto* name = screen->ControlAs<Edit>("groupName");
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->currentText(), QString("mouldB"));
    QCOMPARE(name->text(), QString("mouldB"));

    {
        DialogScript yes({[](QDialog*) { return 1; }});
        // The name field decides which group is written; the list still has mouldB selected.
        name->setText("mouldA");
        screen->SlotParaGroupBackup();
        QCOMPARE(yes.runs, 1);
    }
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->currentText(), QString("mouldA"));
    // The number is the same as before but now means mouldA, which pushed mouldB to 2. Only the
    // selected text above tells the two apart.
    QCOMPARE(rig.inForce->para_group, 1);
    QCOMPARE(Read("paraGroup/mouldA/PARAM.db"), Read("PARAM.db"));

    // The current group is set apart from the one selected for deletion, mouldA at index 1, so the
    // test sees the number follow its group from 2 to 1.
    rig.inForce->para_group = rig.edit->para_group = 2;  // mouldB
    list->setCurrentIndex(1);
    {
        DialogScript yes({[](QDialog*) { return 1; }});
        screen->SlotParaGroupDelete();
        QCOMPARE(yes.runs, 1);
    }
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->currentText(), QString("mouldB"));
    QCOMPARE(name->text(), QString("mouldB"));
    QCOMPARE(rig.inForce->para_group, 1);
    QCOMPARE(rig.edit->para_group, 1);
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// here, after the declaration.
QTEST_MAIN(TestParaGroups)
#include "test_paragroups.moc"
