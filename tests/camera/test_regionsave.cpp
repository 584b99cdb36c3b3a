/*
 * Exercises region edits at two levels. The record text is checked by handing RegionChangeLines a
 * camera and an edited copy of it, then comparing the exact lines and the rebuild flag. The save
 * is checked by running RegionSaver against a real SQLite file through SaveRig, once for each of
 * the outcomes Unchanged, Declined, Saved and Failed. The rig's hooks stand in for the user: they
 * answer the question and collect records, warnings and announcements for the assertions. The
 * announce hook and the named database connection outlive a single rig, so each rig must undo both
 * before the next one is built.
 */
#include <QtTest>

#include <QSqlDatabase>
#include <QSqlQuery>

#include "camera/regionsave.h"
#include "core/catalogue.h"
#include "core/globals.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "support/visionfixture.h"
#include "support/workdir.h"
#include "uikit/kittexts.h"
#include "vision/cammersingleton.h"
#include "vision/packedparam.h"
#include "vision/regionfunctions.h"
#include "vision/regionrecordseams.h"
#include "vision/regiontable.h"

namespace {

using Rows = QMap<QString, QString>;

// Fills slot i of stage s as a rectangle. The parameters are not in the order the texts show them:
// 3, 45, 100 puts 3 in min_size, 45 in sensibility and 100 in max_area.
void SetRect(CammerSingleton& r, int s, int i, QRect corners, int function, int p0, int p1, int p2)
{
    r.rect_shape[s][i].rect = corners;
    r.rect_shape[s][i].setImageRect();
    r.roi_type[s][i] = CammerSingleton::kRect;
    r.algorithm[s][i] = function;
    r.min_size[s][i] = p0;
    r.sensibility[s][i] = p1;
    r.max_area[s][i] = p2;
    // The count only grows: index 3 makes it at least 4, while rewriting slot 0 of a camera with
    // two regions leaves it at 2. Deleting therefore means setting roi_count directly.
    r.roi_count[s] = std::max(r.roi_count[s], i + 1);
}

const QString kProd = QStringLiteral("Detection Prod of camera 1 ");

// Two cameras' records and masks over a PARAM.db of their own.
struct SaveRig {
    WorkDir dir{false};
    // Members are built in declaration order, so the globals exist before the cameras below and
    // are destroyed after them.
    VisionGlobals globals{400, 300, false, 2, 2};
    WizardPara para;
    CammerSingleton active[2] = {CammerSingleton(0), CammerSingleton(1)};
    CammerSingleton edit[2] = {CammerSingleton(0), CammerSingleton(1)};
    cv::Mat roiMask[2][8][50];
    cv::Mat editMask[2][8][50];
    std::vector<RegionSaveCamera> cameras;
    QSqlDatabase db;
    QStringList records, warnings, announced;
    RegionRecordSeams::AnnounceHook savedAnnounce;
    int asked = 0;
    bool answer = true;

    SaveRig()
    {
        for (int& on : para.detect_enable)
            on = 0;
        para.detect_enable[0] = 1;
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("save"));
        db.setDatabaseName(dir.file(QStringLiteral("PARAM.db")));
        db.open();
        for (int c = 0; c < 2; ++c) {
            QSqlQuery(db).exec(QStringLiteral("create table cammer%1(name TEXT, value TEXT)").arg(c));
            // The entries point into this rig's own arrays, and the hooks capture this, so a rig
            // must stay where it was built and not be copied.
            cameras.push_back({c, &active[c], &edit[c], roiMask[c], editMask[c], nullptr});
        }
        savedAnnounce = RegionRecordSeams::SetAnnounceHook(
            [this](int camera, int stage) { announced << QStringLiteral("%1/%2").arg(camera).arg(stage); });
    }
    ~SaveRig()
    {
        RegionRecordSeams::SetAnnounceHook(savedAnnounce);
        db.close();
        // QSqlDatabase is a shared handle. Assigning an empty one drops the rig's reference, which
        // removeDatabase needs, as Qt warns about a connection still in use. Removing the name
        // lets the next rig add "save" again.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("save"));
    }
    RegionSaver::Outcome Save()
    {
        RegionSaver saver;
        RegionSaver::Hooks hooks;
        hooks.ask = [this](int entry) {
            ++asked;
            // Yes is given only to text entry 72. A question with another entry is still counted
            // in asked but gets no, so a test expecting Saved would notice the wrong question.
            return entry == 72 && answer;
        };
        hooks.record = [this](const QString& t) { records << t; };
        hooks.warn = [this](const QString& t) { warnings << t; };
        return saver.SaveData(db, cameras, para, hooks);
    }
    Rows Stored(int camera)
    {
        Rows rows;
        QSqlQuery q(db);
        q.exec(QStringLiteral("select name, value from cammer%1").arg(camera));
        while (q.next())
            rows.insert(q.value(0).toString(), q.value(1).toString());
        return rows;
    }
};

}  // namespace

// Leaving the region screen: what the operation record says about the edits, and the
// edits made active and stored whole or not at all.
class TestRegionSave : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt Test runs this before the data functions, so the texts are filled and the language
        // chosen by the time recordLines_data calls LanStr. The expected lines are in English.
        FillLanStr();
        gLan = 1;
    }
    void recordLines_data();
    void recordLines();
    void nothingChangedAsksNothing();
    void answerNoKeepsTheStoredRegions();
    void yesStoresRecordsAndAnnounces();
    void failureHalfWayKeepsEverything();
};

void TestRegionSave::recordLines_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("rebuild");

    // Arguments follow the order of the text: sensibility 45, then min_size 3, then max_area 100.
    const QString defect = LanStr(78).arg(45).arg(3).arg(100);
    QTest::newRow("two added")
        << "add"
        << QStringList{kProd + QStringLiteral("Added rectangular  area 3, function is ") + defect,
                       kProd + QStringLiteral("Added rectangular  area 4, function is Spot Detection, the minimum "
                                              "gradation is 10,the maximum gradation is 50, the minimum area is 80,"
                                              "the maximum area is 500")}
        << true;
    QTest::newRow("last deleted") << "delete"
                                  << QStringList{kProd + QStringLiteral("Deleted rectangular  area 2, function is Spot Det")}
                                  << false;
    QTest::newRow("moved") << "move"
                           << QStringList{kProd + QStringLiteral("Changed the rectangular  area 1, The function is "
                                                                 "Defect detection,Detection position has been modified")}
                           << true;
    // A changed function with the same position and parameters yields no line and no rebuild,
    // unlike the last row, where min_size changes too.
    QTest::newRow("function only") << "function" << QStringList() << false;
    QTest::newRow("spot lowest grey (byte 0)")
        << "spot" << QStringList{kProd + QStringLiteral("Changed the rectangular  area 2, The function is Spot detection "
                                                        ", Changing the minimum gradation from 10 to 20")}
        << false;
    QTest::newRow("position least match (P0)")
        << "position"
        << QStringList{kProd + QStringLiteral("Changed the rectangular  area 1, Changing the function from Defect"
                                              "to Target positioning , Changing the least match from 3 to 60")}
        << true;
}

void TestRegionSave::recordLines()
{
    QFETCH(QString, edit);
    QFETCH(QStringList, lines);
    QFETCH(bool, rebuild);

    // Not used by name below, but kept alive for as long as the cameras exist.
    VisionGlobals globals(400, 300, false, 2, 2);
    CammerSingleton a(0);
    SetRect(a, 0, 0, QRect(10, 10, 50, 50), kFuncDefect, 3, 45, 100);
    // The shift binds tighter than the or, so min_size is 10 + 50 * 256 = 12810: byte 0 holds the
    // minimum gradation 10 and byte 1 the maximum 50.
    SetRect(a, 0, 1, QRect(100, 10, 50, 50), kFuncSpot, 10 | 50 << 8, 80, 500);
    CammerSingleton e = a;
    if (edit == QLatin1String("add")) {
        SetRect(e, 0, 2, QRect(10, 100, 50, 50), kFuncDefect, 3, 45, 100);
        SetRect(e, 0, 3, QRect(100, 100, 50, 50), kFuncSpot, 10 | 50 << 8, 80, 500);
    } else if (edit == QLatin1String("delete")) {
        // Slot 1 keeps its old contents; only the count, going from 2 to 1, marks area 2 as
        // deleted.
        e.roi_count[0] = 1;
    } else if (edit == QLatin1String("move")) {
        SetRect(e, 0, 0, QRect(20, 10, 50, 50), kFuncDefect, 3, 45, 100);
    } else if (edit == QLatin1String("function")) {
        e.algorithm[0][0] = kFuncBlackArea;
    } else if (edit == QLatin1String("spot")) {
        // Replaces byte 0 alone, 12810 becoming 12820, so the maximum gradation stays 50 and the
        // line may mention only the minimum.
        e.min_size[0][1] = PackedParam::WithByte(e.min_size[0][1], 0, 20);
    } else if (edit == QLatin1String("position")) {
        e.algorithm[0][0] = kFuncPosition;
        e.min_size[0][0] = 60;
    }
    bool rebuilt = false;
    QCOMPARE(RegionChangeLines(a, e, 0, 2, 0, &rebuilt), lines);
    QCOMPARE(rebuilt, rebuild);
}

void TestRegionSave::nothingChangedAsksNothing()
{
    SaveRig r;
    SetRect(r.active[0], 0, 0, QRect(10, 10, 50, 50), kFuncDefect, 3, 45, 100);
    // The rig answers yes by default, so a needless question would show up both in asked and as
    // stored rows.
    r.edit[0] = r.active[0];
    QCOMPARE(r.Save(), RegionSaver::Outcome::Unchanged);
    QCOMPARE(r.asked, 0);
    QVERIFY(r.Stored(0).isEmpty());
}

void TestRegionSave::answerNoKeepsTheStoredRegions()
{
    SaveRig r;
    SetRect(r.edit[0], 0, 0, QRect(10, 10, 50, 50), kFuncDefect, 3, 45, 100);
    r.answer = false;
    QCOMPARE(r.Save(), RegionSaver::Outcome::Declined);
    QCOMPARE(r.asked, 1);
    QVERIFY(r.Stored(0).isEmpty());
    QCOMPARE(r.active[0].roi_count[0], 0);
    QVERIFY(r.records.isEmpty());
}

void TestRegionSave::yesStoresRecordsAndAnnounces()
{
    SaveRig r;
    SetRect(r.edit[0], 0, 0, QRect(10, 10, 50, 50), kFuncDefect, 3, 45, 100);
    r.editMask[0][0][0] = r.edit[0].rect_shape[0][0].UpdateMask();
    QCOMPARE(r.Save(), RegionSaver::Outcome::Saved);
    QVERIFY(r.active[0] == r.edit[0]);
    // Equal data pointers show that the active mask shares the edited mask's pixels instead of
    // holding a copy of them.
    QVERIFY(r.roiMask[0][0][0].data == r.editMask[0][0][0].data);
    QVERIFY(r.Stored(0).value(QStringLiteral("detect0")).startsWith(QStringLiteral("1 ")));
    QCOMPARE(r.records.size(), 1);
    QVERIFY(r.records[0].startsWith(kProd + QStringLiteral("Added rectangular  area 1")));
    QCOMPARE(r.announced.size(), 8);  // every stage of camera 0, after the commit
    QVERIFY(r.announced.contains(QStringLiteral("0/0")));
    QVERIFY(r.warnings.isEmpty());
}

void TestRegionSave::failureHalfWayKeepsEverything()
{
    SaveRig r;
    // Camera 0 stored once already; both cameras edited; camera 1's table refuses rows.
    SetRect(r.active[0], 0, 0, QRect(10, 10, 50, 50), kFuncDefect, 3, 45, 100);
    QString error;
    QVERIFY(RegionTable::Save(r.active[0], r.db, &error));
    r.edit[0] = r.active[0];
    // Taken after the first store and before the trigger, as the baseline that camera 0's table
    // must match again.
    const Rows stored = r.Stored(0);
    QVERIFY(!stored.isEmpty());
    const CammerSingleton active0 = r.active[0];
    const CammerSingleton active1 = r.active[1];
    SetRect(r.edit[0], 0, 1, QRect(100, 10, 50, 50), kFuncDefect, 3, 45, 100);
    SetRect(r.edit[1], 0, 0, QRect(100, 100, 50, 50), kFuncDefect, 3, 45, 100);
    r.editMask[0][0][1] = r.edit[0].rect_shape[0][1].UpdateMask();
    const cv::Mat maskBefore = r.roiMask[0][0][1];
    // In SQLite, abort undoes only the failing insert and leaves an open transaction open. Rows
    // already written for camera 0 therefore go away only if the whole save is rolled back.
    QVERIFY(QSqlQuery(r.db).exec(
        QStringLiteral("create trigger refuse before insert on cammer1 begin select raise(abort, 'disk full'); end")));

    QCOMPARE(r.Save(), RegionSaver::Outcome::Failed);
    QVERIFY(r.active[0] == active0);
    QVERIFY(r.active[1] == active1);
    // The active slot must still have the pointer it had before the save, so the new edit mask was
    // not handed over.
    QVERIFY(r.roiMask[0][0][1].data == maskBefore.data);
    QCOMPARE(r.edit[0].roi_count[0], 2);  // the edits stay for another try
    QCOMPARE(r.Stored(0), stored);
    QVERIFY(r.records.isEmpty());
    QVERIFY(r.announced.isEmpty());
    QCOMPARE(r.warnings, QStringList{KitTr(KitText::RegionSaveFailed)});
}

// Runs under a QCoreApplication, so no display is needed. The moc file is included at the end
// because the Q_OBJECT class is declared in this source file and must be seen first.
QTEST_GUILESS_MAIN(TestRegionSave)
#include "test_regionsave.moc"
