/*
 * Checks how a camera's region record travels to and from the name/value rows of its table in
 * PARAM.db, down to the exact text of a row. Tests prepare a record or raw rows in a temporary
 * database, run the load or the save, then compare rows, masks and the record itself. Warnings and
 * announcements go through replaceable hooks, so they end up in lists the tests can compare. The
 * clamping cases depend on the global view size that initTestCase sets. A save is expected to take
 * effect as a whole or not at all, and to leave a transaction opened by its caller for that caller
 * to finish.
 */
#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "support/lockholder.h"
#include "support/workdir.h"
#include "vision/cammersingleton.h"
#include "vision/imageglobals.h"
#include "vision/regionrecordseams.h"
#include "vision/regiontable.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QtTest>

#include <functional>
#include <memory>
#include <opencv2/core.hpp>

namespace {

using Rows = QMap<QString, QString>;
using RowList = QList<QPair<QString, QString>>;

const QString kConnection = QStringLiteral("regions");

// A PARAM.db of its own in a temporary folder, with an empty camera table.
class ParamDb {
public:
    // A failure in here cannot stop the running test, so the outcome is kept in valid, which tests
    // check before anything else. The connection name is global to Qt: two live objects with the
    // same name would replace each other's connection.
    explicit ParamDb(int camera = 0, const QString& connection = kConnection) : name(connection)
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dir.file(QStringLiteral("PARAM.db")));
        valid = dir.isValid() && db.open()
            && exec(QStringLiteral("create table %1(name TEXT, value TEXT)").arg(RegionTable::TableName(camera)));
        table = RegionTable::TableName(camera);
    }
    ~ParamDb()
    {
        // The order matters: removeDatabase expects that no QSqlDatabase handle still refers to
        // the connection, so the member is replaced by an empty handle first. Otherwise Qt warns
        // that the connection is still in use, and the next test reuses the same name.
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }

    // Runs one statement and logs its text with the driver's error, so a setup failure can be told
    // apart from a failure of the code under test.
    bool exec(const QString& sql)
    {
        QSqlQuery q(db);
        if (q.exec(sql))
            return true;
        qWarning() << sql << q.lastError().text();
        return false;
    }

    // Adds rows with bound values and without looking for an existing name. The table has no
    // unique key, so the same name can be stored twice, which one of the load cases relies on.
    bool insert(const RowList& rows)
    {
        for (const auto& row : rows) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("insert into %1 values(?, ?)").arg(table));
            q.addBindValue(row.first);
            q.addBindValue(row.second);
            if (!q.exec())
                return false;
        }
        return true;
    }

    // Every row of the table; a name stored twice shows as "name#2".
    Rows dump() const
    {
        Rows rows;
        QSqlQuery q(db);
        // Rowid order makes the row stored first keep the plain name. A second one gets "#2", and
        // a third would get "#2#2", because the suffix is added until the key is free.
        q.exec(QStringLiteral("select name, value from %1 order by rowid").arg(table));
        while (q.next()) {
            QString key = q.value(0).toString();
            while (rows.contains(key))
                key += QStringLiteral("#2");
            rows.insert(key, q.value(1).toString());
        }
        return rows;
    }

    // Declared before db, so it is destroyed after it: the folder is still there while the
    // connection is being closed.
    WorkDir dir{false};
    QSqlDatabase db;
    QString name;
    QString table;
    bool valid = false;
};

// Hooks of the operator box and the plant link, recording what they were asked.
struct SeamRecorder {
    // The hooks hold a pointer to this object, so it must stay where it was built. There is one
    // hook of each kind, so a second live recorder would take over from the first, and its
    // destructor would leave both without hooks.
    SeamRecorder()
    {
        RegionRecordSeams::SetWarnHook([this](const QString& text) { warnings << text; });
        RegionRecordSeams::SetAnnounceHook([this](int camera, int stage) { announced << qMakePair(camera, stage); });
    }
    ~SeamRecorder()
    {
        // Empty hooks replace the ones that captured this object; a later load or save would
        // otherwise write into a destroyed recorder.
        RegionRecordSeams::SetWarnHook({});
        RegionRecordSeams::SetAnnounceHook({});
    }
    QStringList warnings;
    QList<QPair<int, int>> announced;
};

// Builds a rectangle from two inclusive corners, as the rows store them. Corners(50, 50, 100, 100)
// has its right edge at 100, while QRect(50, 50, 100, 100) takes a width and would end at 149.
QRect Corners(int x1, int y1, int x2, int y2)
{
    QRect r;
    r.setCoords(x1, y1, x2, y2);
    return r;
}

// Fills the parameter fields of one region, but neither its shape nor the stage's roi_count; the
// caller sets those. The output is stored per region index without a stage, so setting index 2 on
// one stage changes the output of index 2 on the others too.
void SetRegion(CammerSingleton& r, int s, int i, int p0, int p1, int p2, int func, int type, int out)
{
    r.min_size[s][i] = p0;
    r.sensibility[s][i] = p1;
    r.max_area[s][i] = p2;
    r.algorithm[s][i] = func;
    r.roi_type[s][i] = type;
    r.output_point[i] = out;
}

// The shape a region's mask must come from, or an empty Mat for a region without one.
cv::Mat ExpectedMask(const CammerSingleton& r, int s, int i)
{
    // The record keeps a rectangle, a circle and a polygon for each region side by side; the type
    // picks the one that counts. A type such as 3 or 0 has no shape here, so no mask is expected
    // for it.
    switch (r.roi_type[s][i]) {
    case CammerSingleton::kRect:
        return r.rect_shape[s][i].UpdateMask();
    case CammerSingleton::kCircle:
        return r.circle_shape[s][i].UpdateMask();
    case CammerSingleton::kPolygon:
        return r.polygon_shape[s][i].UpdateMask();
    default:
        return cv::Mat();
    }
}

// Two empty masks count as equal, an empty and a filled one do not. Size and type are compared
// before the pixels because OpenCV throws when matrices of different size are compared element by
// element.
bool SameMask(const cv::Mat& a, const cv::Mat& b)
{
    if (a.empty() || b.empty())
        return a.empty() && b.empty();
    return a.size == b.size && a.type() == b.type() && cv::countNonZero(a != b) == 0;
}

// The camera slot's mask table, as the load fills it.
struct Masks {
    cv::Mat roi_mask[CammerSingleton::kStages][CammerSingleton::kMaxRoi];
};

}  // namespace

// QtTest runs the private slots in the order they are declared, with initTestCase once before
// them. A slot ending in _data supplies the rows for the test of the same name.
class TestRegionRecord : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void roundTripWithExactRows_data();
    void roundTripWithExactRows();
    void loadRobustness_data();
    void loadRobustness();
    void emptyTableGetsItsStageRows();
    void readOnlyDatabaseStillLoads();
    void heldFileIsReportedAsHeld();
    void missingTableIsCreated();
    void saveRemovesRowsAboveTheCount();
    void failedSaveLeavesPreviousRows_data();
    void failedSaveLeavesPreviousRows();
    void saveNestsInTheCallersTransaction();
    void settingsConnectionIsUsed();
    void shippedDatabaseHoldsEveryCameraTable();
    void changeDetectionComparesEveryField_data();
    void changeDetectionComparesEveryField();
};

void TestRegionRecord::initTestCase()
{
    // The factors have to agree with the sizes: 1024 / 1280 = 0.8 and 768 / 1024 = 0.75. The 1024
    // by 768 view is also where the limits 1023 and 767 in the clamping case come from.
    gImageW = 1280;
    gImageH = 1024;
    gShowW = 1024;
    gShowH = 768;
    gShowAW = 0.8f;
    gShowAH = 0.75f;
    FillLanStr();
    // Selects the language after the texts are filled. Later tests compare warnings with
    // LanStr(0), so the check below makes sure that it is a real text and not an empty one.
    gLan = 1;
    QCOMPARE(LanStr(0), QStringLiteral("Camera parameter file error!"));
}

// Builds the region of a row case on stage 3, index 2 (and a rectangle before it).
using RegionBuilder = std::function<void(CammerSingleton&)>;
// Lets QtTest carry the function type in a data column. It has to stand at global scope and before
// the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(RegionBuilder)

void TestRegionRecord::roundTripWithExactRows_data()
{
    QTest::addColumn<RegionBuilder>("build");
    QTest::addColumn<QString>("row");  // expected value of "ROI3-2"

    // The row reads P0, P1, P2, function, type, output, a 0, then the left, top, right and bottom
    // corners.
    QTest::newRow("rectangle") << RegionBuilder([](CammerSingleton& r) {
        SetRegion(r, 3, 2, 3, 45, 100, 0, CammerSingleton::kRect, 0);
        r.rect_shape[3][2].rect = Corners(50, 50, 100, 100);
        r.rect_shape[3][2].setImageRect();
    }) << "3 45 100 0 1 0 0 50 50 100 100";

    // Both radii share the last number, the inner one in the upper 16 bits: 5 * 65536 + 30 =
    // 327710. The two numbers before it are the centre.
    QTest::newRow("ring") << RegionBuilder([](CammerSingleton& r) {
        SetRegion(r, 3, 2, 1, 35, 50, 9, CammerSingleton::kCircle, 2);
        Circle& c = r.circle_shape[3][2];
        c.centre_x = 200;
        c.centre_y = 150;
        c.radius = 30;
        c.inner_radius = 5;
        c.UpdateRect();
        c.setImageRect();
    }) << "1 35 50 9 4 2 0 200 150 327710";

    // For a polygon the seventh number is the point count, here 4, followed by x and y of each
    // point. This form ends with a space, which belongs to the exact text.
    QTest::newRow("polygon") << RegionBuilder([](CammerSingleton& r) {
        SetRegion(r, 3, 2, 12800, 80, 500, 1, CammerSingleton::kPolygon, 3);
        const QPoint pts[4] = {{10, 20}, {300, 25}, {310, 400}, {15, 390}};
        r.polygon_shape[3][2] = RePolygon(4, pts);
        r.polygon_shape[3][2].setImageRect();
    }) << "12800 80 500 1 2 3 4 10 20 300 25 310 400 15 390 ";

    // Type 3 has no shape to write, so the row stops after the six parameters and a trailing
    // space. P2 holds two halves: 100 * 65536 + 1 = 6553601.
    QTest::newRow("packed counts, no shape of its own") << RegionBuilder([](CammerSingleton& r) {
        SetRegion(r, 3, 2, 1, 128, 6553601, 7, 3, 1);
    }) << "1 128 6553601 7 3 1 ";
}

void TestRegionRecord::roundTripWithExactRows()
{
    QFETCH(RegionBuilder, build);
    QFETCH(QString, row);
    ParamDb param(5);
    QVERIFY(param.valid);
    SeamRecorder seams;

    CammerSingleton saved(5);
    saved.roi_count[3] = 3;
    // Two plain rectangles fill indexes 0 and 1, so the region under test is not the first of its
    // stage. Their left edges, 10 and 11, differ so that a mix-up of indexes would show.
    for (int i = 0; i < 2; ++i) {
        SetRegion(saved, 3, i, 3, 45, 100, 0, CammerSingleton::kRect, 0);
        saved.rect_shape[3][i].rect = Corners(10 + i, 10, 60, 60);
        saved.rect_shape[3][i].setImageRect();
    }
    build(saved);
    // First and last flag of a stage that has no regions: the flags must be saved even where the
    // count is 0.
    saved.cavity_check[1][0] = 2;
    saved.cavity_check[1][15] = 2;
    saved.roi_ng_count[3][2] = 17;
    saved.roi_ng_count[3][49] = 4;
    QVERIFY(saved.SaveDatatoFile(param.db));

    const Rows rows = param.dump();
    QCOMPARE(rows.value("ROI3-2"), row);
    // The count comes first, then the sixteen cavity flags, so flag 0 is the second number and
    // flag 15 the last.
    QCOMPARE(rows.value("detect1"), QStringLiteral("0 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 2"));
    QCOMPARE(rows.value("detect3"), QStringLiteral("3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"));
    // Fifty counters, one per region index: two zeros, 17 at index 2, 46 zeros for indexes 3 to
    // 48, then 4 at index 49. Counters above the region count are saved as well.
    QCOMPARE(rows.value("detect3NGCount"),
             QStringLiteral("0 0 17 ") + QStringLiteral("0 ").repeated(46) + QStringLiteral("4 "));
    QCOMPARE(rows.size(), 16 + 3);  // stage rows and three regions, nothing else
    QVERIFY(seams.warnings.isEmpty());
    // A save announces the eight stages of its camera in order, including those without regions.
    QCOMPARE(seams.announced.size(), 8);
    for (int s = 0; s < 8; ++s)
        QCOMPARE(seams.announced.at(s), qMakePair(5, s));

    auto masks = std::make_unique<Masks>();
    CammerSingleton loaded(5);
    QVERIFY(loaded.LoadDatafromFile(param.db, masks->roi_mask));
    // Equality covers the whole record, so a field that was saved but not read back, or the other
    // way round, fails here even if its row text was right.
    QVERIFY(loaded == saved);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(SameMask(masks->roi_mask[3][i], ExpectedMask(saved, 3, i)), qPrintable(QString::number(i)));
    QVERIFY(seams.warnings.isEmpty());
    QCOMPARE(param.dump(), rows);  // loading a complete table writes nothing
}

void TestRegionRecord::loadRobustness_data()
{
    QTest::addColumn<RowList>("rows");
    QTest::addColumn<QList<int>>("counts");   // roi_count of the eight stages after the load
    QTest::addColumn<int>("warnings");
    QTest::addColumn<RowList>("expected");  // regions as they would be saved again after the load

    // The region that a load falls back to when a row is missing or its polygon cannot be used.
    const QString def = QStringLiteral("3 45 100 0 1 0 0 50 50 100 100");
    const QList<int> one = {1, 0, 0, 0, 0, 0, 0, 0};

    QTest::newRow("empty table") << RowList{} << QList<int>(8, 0) << 0 << RowList{};
    // The two bad counts account for the two warnings. Row ROI1-0 is valid in itself but is not
    // loaded, because its stage ends up with a count of 0.
    QTest::newRow("count 51 and -1: those stages empty, the others load")
        << RowList{{"detect0", "1"}, {"ROI0-0", "5 6 7 0 1 0 0 60 70 80 90"}, {"detect1", "51 2"},
                   {"ROI1-0", "5 6 7 0 1 0 0 60 70 80 90"}, {"detect2", "-1"}, {"detect3", "1"},
                   {"ROI3-0", "9 9 9 0 1 0 0 1 2 3 4"}}
        << QList<int>{1, 0, 0, 1, 0, 0, 0, 0} << 2
        << RowList{{"ROI0-0", "5 6 7 0 1 0 0 60 70 80 90"}, {"ROI3-0", "9 9 9 0 1 0 0 1 2 3 4"}};
    // The first row still has type 1, so it becomes a rectangle with all corners 0. The second
    // loses its type too and therefore has no shape, which gives the short six-number form.
    QTest::newRow("numbers missing at the end read as 0")
        << RowList{{"detect0", "2 2"}, {"ROI0-0", "3 45 100 0 1"}, {"ROI0-1", "8 9"}} << QList<int>{2, 0, 0, 0, 0, 0, 0, 0}
        << 0 << RowList{{"ROI0-0", "3 45 100 0 1 0 0 0 0 0 0"}, {"ROI0-1", "8 9 0 0 0 0 "}};
    // Reading stops at the x, so the valid numbers behind it are dropped too: P2, function, type
    // and output become 0, and with type 0 there is no rectangle.
    QTest::newRow("a word that is not a number ends the row")
        << RowList{{"detect0", "1"}, {"ROI0-0", "3 45 x 0 1 2 0 50 50 100 100"}} << one << 0
        << RowList{{"ROI0-0", "3 45 0 0 0 0 "}};
    QTest::newRow("output 7 and -1 load as 0")
        << RowList{{"detect0", "2"}, {"ROI0-0", "3 45 100 0 1 7 0 50 50 100 100"},
                   {"ROI0-1", "3 45 100 0 1 -1 0 50 50 100 100"}}
        << QList<int>{2, 0, 0, 0, 0, 0, 0, 0} << 0 << RowList{{"ROI0-0", def}, {"ROI0-1", def}};
    // The fallback replaces the whole region, not just its shape: P0 to P2 go from 1 2 3 to 3 45
    // 100, and output 3 becomes 0.
    QTest::newRow("polygon of 0 points: default rectangle")
        << RowList{{"detect0", "1"}, {"ROI0-0", "1 2 3 1 2 3 0"}} << one << 0 << RowList{{"ROI0-0", def}};
    QTest::newRow("polygon of 8097 points: default rectangle")
        << RowList{{"detect0", "1"}, {"ROI0-0", "1 2 3 1 2 3 8097 1 1 2 2 3 3"}} << one << 0 << RowList{{"ROI0-0", def}};
    // Here all the points are really present, so it is the count itself that is refused, not a
    // lack of numbers.
    QTest::newRow("polygon of 9000 points: default rectangle")
        << RowList{{"detect0", "1"}, {"ROI0-0", "1 2 3 1 2 3 9000 " + QStringLiteral("5 5 ").repeated(9000)}} << one << 0
        << RowList{{"ROI0-0", def}};
    // Unlike a count out of range, missing points do not discard the region: the third point is
    // read as 0 0 and the parameters stay.
    QTest::newRow("polygon with fewer points than its count")
        << RowList{{"detect0", "1"}, {"ROI0-0", "1 2 3 1 2 3 3 10 10 200 10"}} << one << 0
        << RowList{{"ROI0-0", "1 2 3 1 2 3 3 10 10 200 10 0 0 "}};
    QTest::newRow("missing region row: default rectangle, nothing written")
        << RowList{{"detect0", "2"}, {"ROI0-1", "5 6 7 0 1 2 0 60 70 80 90"}} << QList<int>{2, 0, 0, 0, 0, 0, 0, 0} << 0
        << RowList{{"ROI0-0", def}, {"ROI0-1", "5 6 7 0 1 2 0 60 70 80 90"}};
    // Each coordinate is limited on its own: x to 0..1023 and y to 0..767. The rectangle's -20
    // becomes 0 and its 900 becomes 767, while the circle moves its centre to (0, 767) and keeps
    // its packed radii.
    QTest::newRow("coordinates off the view are clamped")
        << RowList{{"detect0", "3"}, {"ROI0-0", "3 45 100 0 1 0 0 -20 50 5000 900"},
                   {"ROI0-1", "3 45 100 0 4 0 0 -5 9999 327710"},
                   {"ROI0-2", "3 45 100 0 2 0 3 -1 -1 2000 10 500 800 "}}
        << QList<int>{3, 0, 0, 0, 0, 0, 0, 0} << 0
        << RowList{{"ROI0-0", "3 45 100 0 1 0 0 0 50 1023 767"}, {"ROI0-1", "3 45 100 0 4 0 0 0 767 327710"},
                   {"ROI0-2", "3 45 100 0 2 0 3 0 0 1023 10 500 767 "}};
    // Stages 0 and 2 both have region 0 but share one output entry, so the 3 from stage 2 replaces
    // the 1. Stage 5 has a count of 0 and takes no part.
    QTest::newRow("the highest stage with the region decides its output")
        << RowList{{"detect0", "1"}, {"ROI0-0", "3 45 100 0 1 1 0 50 50 100 100"}, {"detect2", "1"},
                   {"ROI2-0", "3 45 100 0 1 3 0 50 50 100 100"}, {"detect5", "0"}}
        << QList<int>{1, 0, 1, 0, 0, 0, 0, 0} << 0
        << RowList{{"ROI0-0", "3 45 100 0 1 3 0 50 50 100 100"}, {"ROI2-0", "3 45 100 0 1 3 0 50 50 100 100"}};
    QTest::newRow("a row stored twice: the first one counts")
        << RowList{{"detect0", "1"}, {"ROI0-0", "1 1 1 0 1 0 0 50 50 100 100"}, {"ROI0-0", "2 2 2 0 1 0 0 50 50 100 100"}}
        << one << 0 << RowList{{"ROI0-0", "1 1 1 0 1 0 0 50 50 100 100"}};
}

void TestRegionRecord::loadRobustness()
{
    QFETCH(RowList, rows);
    QFETCH(QList<int>, counts);
    QFETCH(int, warnings);
    QFETCH(RowList, expected);
    ParamDb param;
    QVERIFY(param.valid);
    QVERIFY(param.insert(rows));
    SeamRecorder seams;

    auto masks = std::make_unique<Masks>();
    CammerSingleton r(0);
    QVERIFY(r.LoadDatafromFile(param.db, masks->roi_mask));

    for (int s = 0; s < 8; ++s)
        QCOMPARE(r.roi_count[s], counts.at(s));
    QCOMPARE(seams.warnings.size(), warnings);
    for (const QString& text : seams.warnings)
        QCOMPARE(text, LanStr(0));
    for (const auto& region : expected) {
        // Takes stage and index from the name: "ROI0-1" without its first three letters is "0-1",
        // giving stage 0 and index 1.
        const QStringList at = region.first.mid(3).split('-');
        const int s = at.at(0).toInt(), i = at.at(1).toInt();
        QVERIFY2(i < r.roi_count[s], qPrintable(region.first));
        // Writing the loaded region out again compares all its stored fields at once, in the form
        // a save would give them.
        QCOMPARE(RegionTable::RoiRowValue(r, s, i), region.second);
        QVERIFY2(SameMask(masks->roi_mask[s][i], ExpectedMask(r, s, i)), qPrintable(region.first));
    }
    // The load adds only stage rows: it never rewrites or adds a region row.
    const Rows after = param.dump();
    // Looks for each region row among the inserted ones by name and value, so both a changed value
    // and an added row fail. The "#2" that dump gives a repeated name is cut off first.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (it.key().startsWith("ROI")) {
            const QString name = it.key().section('#', 0, 0);
            bool stored = false;
            for (const auto& row : rows)
                stored = stored || (row.first == name && row.second == it.value());
            QVERIFY2(stored, qPrintable(it.key()));
        }
    }
}

void TestRegionRecord::emptyTableGetsItsStageRows()
{
    ParamDb param(2);
    QVERIFY(param.valid);
    CammerSingleton r(2);
    r.roi_ng_count[4][7] = 9;  // counters keep their values when their row is missing
    RegionTable::LoadReport report;
    QVERIFY(RegionTable::Load(r, param.db, nullptr, &report));
    // Eight stages with two rows each, the count row and the counter row. They are created with a
    // bare 0, even though the record keeps its own counter of 9.
    QCOMPARE(report.rows_added, 16);
    QVERIFY(!report.table_created);
    Rows expected;
    for (int s = 0; s < 8; ++s) {
        expected.insert(QStringLiteral("detect%1").arg(s), "0");
        expected.insert(QStringLiteral("detect%1NGCount").arg(s), "0");
    }
    QCOMPARE(param.dump(), expected);
    QCOMPARE(r.roi_ng_count[4][7], 9);

    // A second load finds the rows the first one added, so it adds none and leaves the table as it
    // was.
    CammerSingleton again(2);
    QVERIFY(RegionTable::Load(again, param.db, nullptr, &report));
    QCOMPARE(report.rows_added, 0);
    QCOMPARE(param.dump(), expected);
}

void TestRegionRecord::readOnlyDatabaseStillLoads()
{
    ParamDb param;
    QVERIFY(param.valid);
    QVERIFY(param.insert({{"detect1", "2"}, {"ROI1-0", "3 45 100 0 1 1 0 50 50 100 100"}}));
    // Connect options take effect when the connection is opened, so it is closed and opened again
    // around the change.
    param.db.close();
    param.db.setConnectOptions("QSQLITE_OPEN_READONLY");
    QVERIFY(param.db.open());
    const Rows before = param.dump();

    SeamRecorder seams;
    CammerSingleton r(0);
    RegionTable::LoadReport report;
    // The result reports the failed write, not a failed read: the counts and regions checked below
    // are still filled in, including the default for the missing ROI1-1.
    QVERIFY(!RegionTable::Load(r, param.db, nullptr, &report));  // the missing stage rows could not be added
    QVERIFY(!report.error.isEmpty());
    QCOMPARE(r.roi_count[1], 2);
    QCOMPARE(RegionTable::RoiRowValue(r, 1, 0), QStringLiteral("3 45 100 0 1 1 0 50 50 100 100"));
    QCOMPARE(RegionTable::RoiRowValue(r, 1, 1), QStringLiteral("3 45 100 0 1 0 0 50 50 100 100"));
    QCOMPARE(param.dump(), before);
}

// Another program holds PARAM.db before the connection has read its schema: the first
// statement that meets the file (a prepare) fails, and its own error is what the load
// and the save report, never the driver's text for a statement run unprepared.
void TestRegionRecord::heldFileIsReportedAsHeld()
{
    ParamDb param;
    QVERIFY(param.valid);
    QVERIFY(param.insert({{"detect1", "2"}, {"ROI1-0", "3 45 100 0 1 1 0 50 50 100 100"}}));
    param.db.close();
    // Without a waiting time the locked file fails at once instead of after the driver's usual
    // wait.
    param.db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
    LockHolder other(param.db.databaseName());
    QVERIFY(other.isHolding());
    // Opening succeeds although the file is held, because SQLite does not read it until a
    // statement needs it. The error therefore has to surface in the load and the save.
    QVERIFY(param.db.open());

    SeamRecorder seams;
    CammerSingleton r(0);
    RegionTable::LoadReport report;
    QVERIFY(!RegionTable::Load(r, param.db, nullptr, &report));
    QString saveError;
    QVERIFY(!RegionTable::Save(r, param.db, &saveError));
    for (const QString& error : {report.error, saveError}) {
        QVERIFY2(error.contains("database is locked"), qPrintable(error));
        QVERIFY2(!error.contains("Parameter count mismatch"), qPrintable(error));
    }
}

void TestRegionRecord::missingTableIsCreated()
{
    // The helper creates the table of camera 0, so the one for camera 6 is missing. dump() would
    // still read camera 0, which is why the table list is checked instead.
    ParamDb param(0);
    QVERIFY(param.valid);
    CammerSingleton r(6);  // no table "cammer6" in this database
    RegionTable::LoadReport report;
    QVERIFY(RegionTable::Load(r, param.db, nullptr, &report));
    QVERIFY(report.table_created);
    QVERIFY(param.db.tables().contains("cammer6"));

    r.roi_count[0] = 1;
    SetRegion(r, 0, 0, 3, 45, 100, 0, CammerSingleton::kRect, 0);
    r.rect_shape[0][0].rect = Corners(50, 50, 100, 100);
    r.rect_shape[0][0].setImageRect();
    SeamRecorder seams;
    QVERIFY(r.SaveDatatoFile(param.db));
    CammerSingleton loaded(6);
    QVERIFY(loaded.LoadDatafromFile(param.db, nullptr));
    QVERIFY(loaded == r);
}

void TestRegionRecord::saveRemovesRowsAboveTheCount()
{
    ParamDb param;
    QVERIFY(param.valid);
    // Index 7 lies just past the counts used here and 49 is the last possible index, so a cleanup
    // that stops early would leave one of them behind.
    QVERIFY(param.insert({{"ROI1-7", "stale"}, {"ROI1-49", "stale"}}));
    SeamRecorder seams;
    CammerSingleton r(0);
    r.roi_count[1] = 5;
    for (int i = 0; i < 5; ++i) {
        // P0 and the right edge change with the index, so the remaining rows can be told apart:
        // region 2 must still read 2 and 102 after the count drops.
        SetRegion(r, 1, i, i, 45, 100, 0, CammerSingleton::kRect, 0);
        r.rect_shape[1][i].rect = Corners(50, 50, 100 + i, 100);
    }
    QVERIFY(r.SaveDatatoFile(param.db));
    QCOMPARE(param.dump().keys().filter("ROI").size(), 5);

    r.roi_count[1] = 3;
    QVERIFY(r.SaveDatatoFile(param.db));
    const Rows rows = param.dump();
    QCOMPARE(rows.keys().filter("ROI"), (QStringList{"ROI1-0", "ROI1-1", "ROI1-2"}));
    QCOMPARE(rows.value("ROI1-2"), QStringLiteral("2 45 100 0 1 0 0 50 50 102 100"));
    QCOMPARE(rows.value("detect1").section(' ', 0, 0), QStringLiteral("3"));
}

void TestRegionRecord::failedSaveLeavesPreviousRows_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("read-only database") << "readonly";
    QTest::newRow("fails half-way, on stage 2's second region") << "halfway";
    QTest::newRow("fails half-way inside the caller's transaction") << "transaction";
    QTest::newRow("a stage count the table cannot hold") << "count";
}

void TestRegionRecord::failedSaveLeavesPreviousRows()
{
    QFETCH(QString, how);
    ParamDb param;
    QVERIFY(param.valid);
    QVERIFY(param.exec("create table sysparam(name TEXT, value TEXT)"));
    {
        // Lives in its own block so that its destructor clears the hooks before the recorder of
        // the failing save installs its own.
        SeamRecorder quiet;
        CammerSingleton r(0);
        QVERIFY(r.LoadDatafromFile(param.db, nullptr));
        for (int s = 0; s < 3; ++s) {
            r.roi_count[s] = 3;
            for (int i = 0; i < 3; ++i) {
                SetRegion(r, s, i, 3, 45, 100, 0, CammerSingleton::kRect, 0);
                r.rect_shape[s][i].rect = Corners(50, 50, 100, 100);
            }
        }
        QVERIFY(r.SaveDatatoFile(param.db));
    }
    const Rows before = param.dump();
    CammerSingleton changed(0);
    {
        SeamRecorder quiet;
        QVERIFY(changed.LoadDatafromFile(param.db, nullptr));
    }
    changed.roi_count[0] = 1;  // would drop two region rows of stage 0
    // Changes values on three stages, so a save that stopped part-way without undoing its work
    // would show up as 77 in the earlier rows.
    for (int s = 0; s < 3; ++s)
        changed.min_size[s][1] = changed.min_size[s][0] = 77;

    // Root ignores file permissions, so the read-only file is a read-only connection.
    if (how == "readonly") {
        param.db.close();
        param.db.setConnectOptions("QSQLITE_OPEN_READONLY");
        QVERIFY(param.db.open());
    } else if (how == "count") {
        changed.roi_count[4] = 51;
    } else {
        // The abort undoes just the statement that hit the trigger. The rows of stages 0 and 1 are
        // already written by then, so the save has to take them back itself.
        QVERIFY(param.exec("create trigger fail before update on cammer0 when new.name = 'ROI2-1' "
                           "begin select raise(abort, 'disk full'); end"));
    }
    if (how == "transaction") {
        QVERIFY(param.db.transaction());
        // The caller's own write in the same transaction. The failed save must undo its rows
        // without ending the transaction, or this row would be lost with them.
        QVERIFY(param.exec("insert into sysparam values('other', 'caller wrote this')"));
    }

    SeamRecorder seams;
    QVERIFY(!changed.SaveDatatoFile(param.db));
    QCOMPARE(seams.warnings, QStringList{LanStr(0)});
    QVERIFY(seams.announced.isEmpty());

    if (how == "transaction") {
        QVERIFY(param.db.commit());
        QSqlQuery q(param.db);
        QVERIFY(q.exec("select value from sysparam where name='other'") && q.next());
    }
    QCOMPARE(param.dump(), before);
    // Nothing is left open: the next save on the same connection goes through.
    if (how != "readonly") {
        // Removes the cause of the failure, the count of 51 or the trigger, and repeats the save
        // with the same record. The new values must arrive now, and ROI0-1 must go because stage 0
        // has one region left.
        changed.roi_count[4] = 0;
        param.exec("drop trigger if exists fail");
        QVERIFY(changed.SaveDatatoFile(param.db));
        QCOMPARE(param.dump().value("ROI2-1").section(' ', 0, 0), QStringLiteral("77"));
        QVERIFY(!param.dump().contains("ROI0-1"));
    }
}

void TestRegionRecord::saveNestsInTheCallersTransaction()
{
    ParamDb param;
    QVERIFY(param.valid);
    SeamRecorder seams;
    CammerSingleton r(0);
    QVERIFY(r.LoadDatafromFile(param.db, nullptr));
    const Rows before = param.dump();
    r.roi_count[0] = 1;
    SetRegion(r, 0, 0, 3, 45, 100, 0, CammerSingleton::kRect, 0);

    QVERIFY(param.db.transaction());
    QVERIFY(r.SaveDatatoFile(param.db));
    // The same connection sees its own uncommitted rows, so this shows that the save has written,
    // not that anything is final.
    QVERIFY(param.dump().contains("ROI0-0"));
    QVERIFY(param.db.rollback());  // the caller's decision stands: the save did not commit on its own
    QCOMPARE(param.dump(), before);

    QVERIFY(param.db.transaction());
    QVERIFY(r.SaveDatatoFile(param.db));
    QVERIFY(param.db.commit());
    QVERIFY(param.dump().contains("ROI0-0"));
}

void TestRegionRecord::settingsConnectionIsUsed()
{
    // Registers the database under the name "dbIn". The load and the save below are given no
    // database, so they have to find this connection by themselves.
    ParamDb param(1, QStringLiteral("dbIn"));
    QVERIFY(param.valid);
    QVERIFY(param.insert({{"detect0", "1"}, {"ROI0-0", "3 45 100 0 1 2 0 50 50 100 100"}}));
    SeamRecorder seams;
    CammerSingleton r(1);
    QVERIFY(r.LoadDatafromFile(nullptr));
    QCOMPARE(r.roi_count[0], 1);
    QCOMPARE(r.output_point[0], 2);
    r.output_point[0] = 3;
    QVERIFY(r.SaveDatatoFile());
    QCOMPARE(param.dump().value("ROI0-0"), QStringLiteral("3 45 100 0 1 3 0 50 50 100 100"));
}

void TestRegionRecord::shippedDatabaseHoldsEveryCameraTable()
{
    WorkDir wd;
    QVERIFY(wd.isValid());
    for (const QString& file : {QStringLiteral("PARAM.db"), QStringLiteral("paraGroup/default/PARAM.db")}) {
        // The name is used again for the second file, so the connection is closed and removed at
        // the end of each pass.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "shipped");
        db.setDatabaseName(wd.file(file));
        QVERIFY(db.open());
        for (int c = 0; c < 8; ++c) {
            const QString table = RegionTable::TableName(c);
            QVERIFY2(db.tables().contains(table), qPrintable(file + ": " + table));
            const QSqlRecord columns = db.record(table);
            // Two columns in this order, since the tests also insert rows by position, name first
            // and value second.
            QCOMPARE(columns.count(), 2);
            QCOMPARE(columns.fieldName(0), QStringLiteral("name"));
            QCOMPARE(columns.fieldName(1), QStringLiteral("value"));
            RegionTable::LoadReport report;
            CammerSingleton r(c);
            QVERIFY(RegionTable::Load(r, db, nullptr, &report));
            // A load would quietly create a missing table, so its success alone would not prove
            // that the table came with the file.
            QVERIFY(!report.table_created);
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("shipped");
    }
}

void TestRegionRecord::changeDetectionComparesEveryField_data()
{
    QTest::addColumn<RegionBuilder>("change");
    using R = CammerSingleton;
    // Several cases use the last index, such as stage 7, region 49 or flag 15, so a comparison
    // that ends too early is noticed. Many touch regions above the stage's count: those entries
    // are compared too.
    QTest::newRow("count") << RegionBuilder([](R& r) { r.roi_count[7] = 1; });
    QTest::newRow("P0") << RegionBuilder([](R& r) { r.min_size[2][49] = 1; });
    QTest::newRow("P1") << RegionBuilder([](R& r) { r.sensibility[0][0] = 1; });
    QTest::newRow("P2") << RegionBuilder([](R& r) { r.max_area[5][3] = 1; });
    QTest::newRow("function") << RegionBuilder([](R& r) { r.algorithm[1][1] = 9; });
    QTest::newRow("type") << RegionBuilder([](R& r) { r.roi_type[1][1] = 2; });
    QTest::newRow("output") << RegionBuilder([](R& r) { r.output_point[49] = 3; });
    QTest::newRow("cavity flag") << RegionBuilder([](R& r) { r.cavity_check[1][15] = 2; });
    QTest::newRow("NG counter") << RegionBuilder([](R& r) { r.roi_ng_count[6][20] = 1; });
    QTest::newRow("rectangle corner") << RegionBuilder([](R& r) { r.rect_shape[4][4].rect.setRight(200); });
    QTest::newRow("circle inner radius") << RegionBuilder([](R& r) { r.circle_shape[3][3].inner_radius = 4; });
    QTest::newRow("polygon vertex") << RegionBuilder([](R& r) { r.polygon_shape[0][0].points[1].rx() += 1; });
    // The first three points stay equal, so comparing just the points both polygons have would
    // miss this change.
    QTest::newRow("polygon point count") << RegionBuilder([](R& r) { r.polygon_shape[0][0].points.append({5, 5}); });
    QTest::newRow("camera") << RegionBuilder([](R& r) { r.camera_index = 1; });
}

void TestRegionRecord::changeDetectionComparesEveryField()
{
    QFETCH(RegionBuilder, change);
    auto active = std::make_unique<CammerSingleton>(0);
    const QPoint pts[3] = {{10, 10}, {50, 10}, {30, 40}};
    active->polygon_shape[0][0] = RePolygon(3, pts);
    active->roi_count[0] = 1;

    auto edit = std::make_unique<CammerSingleton>(*active);  // the region screen's copy
    QVERIFY(*edit == *active);
    change(*edit);
    QVERIFY(*edit != *active);
    // The copy must be independent: moving or adding a point in it may not reach the record it was
    // copied from.
    QVERIFY(active->polygon_shape[0][0].Count() == 3 && active->polygon_shape[0][0].points[1] == QPoint(50, 10));
    *edit = *active;  // copying back makes them equal again
    QVERIFY(*edit == *active);
}

// Runs the tests under a core application without a display. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestRegionRecord)
#include "test_regionrecord.moc"
