// The statistics workbook read back by an independent reader, and the Export button's
// questions on a scripted removable disk.

#include "core/catalogue.h"
#include "records/myxls.h"
#include "records/statisticswidget.h"
#include "statisticsrig.h"
#include "support/lockholder.h"
#include "support/sqlitewaits.h"
#include "support/workdir.h"
#include "uikit/colorbutton.h"
#include "uikit/dialoganswer.h"
#include "uikit/messagebox.h"
#include "xlsxread.h"

#include <QtTest>

#include <QLabel>
#include <QListWidget>

#include <glog/logging.h>

namespace {

const QByteArray kBlkid = "/dev/sda2: UUID=\"11-22\" TYPE=\"ext4\"\n/dev/sdb1: UUID=\"AB-CD\" TYPE=\"vfat\"\n";
const QByteArray kNoDisk = "/dev/sda2: UUID=\"11-22\" TYPE=\"ext4\"\n";

struct WriterGuard {
    WriterGuard() { gpMyxls = &writer; }
    ~WriterGuard() { gpMyxls = nullptr; }
    Myxls writer;
};

struct AnswererGuard {
    explicit AnswererGuard(DialogAnswerer a) : previous(SetDialogAnswerer(std::move(a))) {}
    ~AnswererGuard() { SetDialogAnswerer(previous); }
    DialogAnswerer previous;
};

// Cell (row, column) of a sheet as read back: {"t": "s"|"n", "v": value}.
QJsonObject Cell(const QJsonObject& book, const QString& sheet, int row, int column)
{
    return book.value("rows").toObject().value(sheet).toArray().at(row).toArray().at(column).toObject();
}

QStringList Column0(const QJsonObject& book, const QString& sheet)
{
    QStringList labels;
    for (const QJsonValue& row : book.value("rows").toObject().value(sheet).toArray())
        labels << row.toArray().at(0).toObject().value("v").toString();
    return labels;
}

// The numbers of one row, columns 1..24.
QList<int> Numbers(const QJsonObject& book, const QString& sheet, int row)
{
    QList<int> values;
    for (int k = 1; k <= 24; ++k)
        values << Cell(book, sheet, row, k).value("v").toInt(-1);
    return values;
}

QList<int> Columns(std::initializer_list<std::pair<int, int>> counts)
{
    QList<int> values(24, 0);
    for (auto [column, n] : counts)
        values[column - 1] = n;
    return values;
}

QStringList FilesOnDisk(const WorkDir& wd)
{
    return QDir(wd.file("sandbox/mnt")).entryList({"*.xlsx"}, QDir::Files, QDir::Name);
}

// The dates of a sheet's day rows, in the workbook's order ("-ok" rows).
QStringList DaysOf(const QJsonObject& book, const QString& sheet)
{
    QStringList days;
    for (const QString& label : Column0(book, sheet))
        if (label.endsWith(QLatin1String("-ok")))
            days << label.chopped(3);
    return days;
}

// The screen's current day as the workbook lays it out: stages 0 and 1 of the camera,
// column k the hour (k - 1 + 8) mod 24.
QList<int> ScreenColumns(bool ok, int camera)
{
    const QList<int> s0 = gpResStatisticsParam->getRes(WholeDay, ok, camera, 0);
    const QList<int> s1 = gpResStatisticsParam->getRes(WholeDay, ok, camera, 1);
    QList<int> values(24, 0);
    for (int k = 1; k <= 24; ++k)
        values[k - 1] = s0.value((k + 7) % 24) + s1.value((k + 7) % 24);
    return values;
}

}  // namespace

class TestStatisticsExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        FLAGS_minloglevel = google::GLOG_FATAL;
        FillLanStr();
        qunsetenv("MOULD_PANEL");
    }
    void workbookOfEveryDay();
    void unreadDaysLeftEmpty_data();
    void unreadDaysLeftEmpty();
    void heldDayFileLeftEmptyAtOnce_data();
    void heldDayFileLeftEmptyAtOnce();
    void beforeEightLabelsThePreviousDate();
    void rowsUnderTheirOwnDates_data();
    void rowsUnderTheirOwnDates();
    void exportFlow();
    void refusedWriteAsksAgain();
    void currentDayWaitsForItsStoredCounts_data();
    void currentDayWaitsForItsStoredCounts();
    void endedDayHeldSinceTheStart();
};

void TestStatisticsExport::workbookOfEveryDay()
{
    WorkDir wd;
    StatisticsRig rig(2, 2, At("2024-01-05 08:15:00"));
    WriterGuard writer;
    // Written out of order: the workbook lists them oldest first.
    QVERIFY(WriteArchivedDay("2024-01-03", {{"C1_D1", {StoredHours({{7, 4}}), StoredHours({{20, 2}})}}}));
    QVERIFY(WriteArchivedDay("2024-01-01", {{"C0_D0", {StoredHours({{0, 1}}), StoredHours({})}}}));
    QVERIFY(WriteArchivedDay("2024-01-02", {{"C0_D8", {StoredHours({{8, 9}}), StoredHours({})}},
                                            {"C8_D0", {StoredHours({{8, 9}}), StoredHours({})}},
                                            {"C0_D2", {StoredHours({{8, 9}}), StoredHours({})}}}));
    rig->Add(8, true, 0, 0);
    rig.set(At("2024-01-05 08:40:00"));
    rig->Add(8, true, 0, 1);
    rig->Add(9, false, 1, 0);

    QVERIFY(writer.writer.ImportRes("book.xlsx"));
    const QJsonObject book = ReadWorkbook(wd.file("book.xlsx"));
    QCOMPARE(book.value("sheets").toArray().toVariantList(), (QVariantList{"Camera0", "Camera1"}));
    QStringList head{"日期"};
    for (int k = 0; k < 24; ++k)
        head << QStringLiteral("%1:00").arg((k + 8) % 24);
    for (const char* sheet : {"Camera0", "Camera1"}) {
        QCOMPARE(Column0(book, sheet),
                 (QStringList{"日期", "2024-01-05-ok", "2024-01-05-ng", "2024-01-01-ok", "2024-01-01-ng",
                              "2024-01-02-ok", "2024-01-02-ng", "2024-01-03-ok", "2024-01-03-ng"}));
        QStringList header;
        for (const QJsonValue& cell : book.value("rows").toObject().value(sheet).toArray().at(0).toArray())
            header << cell.toObject().value("v").toString();
        QCOMPARE(header, head);
        QCOMPARE(Cell(book, sheet, 1, 0).value("t").toString(), QStringLiteral("s"));
        QCOMPARE(Cell(book, sheet, 1, 1).value("t").toString(), QStringLiteral("n"));
    }
    // Stage 0 at 08:15 and stage 1 at 08:40: 2 under 8:00 (B2).
    QCOMPARE(Numbers(book, "Camera0", 1), Columns({{1, 2}}));
    QCOMPARE(Numbers(book, "Camera0", 2), Columns({}));
    QCOMPARE(Numbers(book, "Camera1", 2), Columns({{2, 1}}));
    // 0:00 is column 17; the all rows and stage 2 are not summed.
    QCOMPARE(Numbers(book, "Camera0", 3), Columns({{17, 1}}));
    QCOMPARE(Numbers(book, "Camera0", 5), Columns({}));
    // Hour 7 is the last column, hour 20 column 13.
    QCOMPARE(Numbers(book, "Camera1", 7), Columns({{24, 4}}));
    QCOMPARE(Numbers(book, "Camera1", 8), Columns({{13, 2}}));
    // Two exports, two books, each with its own sheets.
    QVERIFY(writer.writer.ImportRes("again.xlsx"));
    QCOMPARE(ReadWorkbook(wd.file("again.xlsx")).value("sheets").toArray().size(), 2);
    QCOMPARE(ReadWorkbook(wd.file("book.xlsx")).value("sheets").toArray().size(), 2);
}

// Whether every cell of a day's two rows, columns 1..24, is empty.
bool CellsEmpty(const QJsonObject& book, const QString& sheet, int row)
{
    for (int r : {row, row + 1})
        for (int k = 1; k <= 24; ++k)
            if (!Cell(book, sheet, r, k).value("v").isNull())
                return false;
    return true;
}

// Day files the export cannot read keep their rows, labelled, with empty cells (not 0),
// and the closing box names them: a file that is no database, one without the table,
// and with statistics off the day file too. A row that reads only in part counts what it
// holds.
void TestStatisticsExport::unreadDaysLeftEmpty_data()
{
    QTest::addColumn<bool>("statistics");
    QTest::newRow("statistics on") << true;
    QTest::newRow("statistics off, the day file unreadable") << false;
}

void TestStatisticsExport::unreadDaysLeftEmpty()
{
    QFETCH(bool, statistics);
    WorkDir wd;
    std::unique_ptr<StatisticsRig> rig;
    std::unique_ptr<StoreRig> clock;
    if (statistics) {
        rig = std::make_unique<StatisticsRig>(1, 2, At("2024-01-05 09:00:00"));
    } else {
        clock = std::make_unique<StoreRig>(1, 2, At("2024-01-05 09:00:00"));
        wd.writeText("ResStatistics.db", QByteArray(4096, 'y'));
    }
    WriterGuard writer;
    // A row of 10 numbers (hours 0..9), a word in the middle of a row, a file that is no
    // database, a file without the table, and a folder where a day file would be.
    QVERIFY(WriteArchivedDay("2024-01-01", {{"C0_D0", {"1 1 1 1 1 1 1 1 1 1", "2 x 2"}}}));
    wd.writeText("ResStatistics/2024-01-02.db", QByteArray(4096, 'z'));
    QVERIFY(WriteArchivedDay("2024-01-03", {}));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "drop");
        db.setDatabaseName("ResStatistics/2024-01-03.db");
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec("DROP TABLE resstatistics"));
        db.close();
    }
    QSqlDatabase::removeDatabase("drop");
    QDir().mkpath("ResStatistics/2024-01-04.db");
    const QByteArray garbage = wd.readText("ResStatistics/2024-01-02.db").toLatin1();

    QVERIFY(writer.writer.ImportRes("book.xlsx"));
    const QJsonObject book = ReadWorkbook(wd.file("book.xlsx"));
    QCOMPARE(DaysOf(book, "Camera0"), (QStringList{"2024-01-05", "2024-01-01", "2024-01-02", "2024-01-03"}));
    QCOMPARE(CellsEmpty(book, "Camera0", 1), !statistics);
    if (statistics)
        QCOMPARE(Numbers(book, "Camera0", 1), Columns({}));
    QCOMPARE(Numbers(book, "Camera0", 3), Columns({{1, 1}, {2, 1}, {17, 1}, {18, 1}, {19, 1}, {20, 1}, {21, 1},
                                                   {22, 1}, {23, 1}, {24, 1}}));
    QCOMPARE(Numbers(book, "Camera0", 4), Columns({{17, 2}}));
    QVERIFY(CellsEmpty(book, "Camera0", 5));
    QVERIFY(CellsEmpty(book, "Camera0", 7));
    QVERIFY(!writer.writer.CurrentDayLeftEmpty());
    QStringList unread{"ResStatistics/2024-01-02.db", "ResStatistics/2024-01-03.db"};
    if (!statistics)
        unread.prepend("ResStatistics.db");
    QCOMPARE(writer.writer.FilesLeftEmpty(), unread);
    // Read only: nothing of the days changed.
    QCOMPARE(wd.readText("ResStatistics/2024-01-02.db").toLatin1(), garbage);
    QVERIFY(!QFile::exists("ResStatistics/2024-01-03.db-journal"));

    // The closing box names them instead of the plain success.
    wd.writeText("sandbox/proc/mounts", "");
    wd.writeText("sandbox/host-answers/blkid", kBlkid);
    QStringList told;
    AnswererGuard guard([&](QDialog* box) {
        if (auto* warn = qobject_cast<WarnBox*>(box))
            told << warn->text();
        return qobject_cast<ChooseBox*>(box) ? 1 : 0;
    });
    StatisticsWidget screen(nullptr);
    screen.exportButton()->click();
    QCOMPARE(told, QStringList{LanStr(1047).arg(LanStr(1041).arg(unread.join(", ")))});
}

// An archived day another program holds is left empty and named like an unreadable one,
// without waiting for it: the export runs on the screen's thread. Once free, it is read.
void TestStatisticsExport::heldDayFileLeftEmptyAtOnce_data()
{
    QTest::addColumn<LockHolder::Kind>("kind");
    QTest::newRow("exclusive") << LockHolder::Kind::Exclusive;
    QTest::newRow("write-ahead, exclusive") << LockHolder::Kind::WalExclusive;
}

void TestStatisticsExport::heldDayFileLeftEmptyAtOnce()
{
    QFETCH(LockHolder::Kind, kind);
    QVERIFY(SqliteWaits::Watch());
    WorkDir wd;
    StatisticsRig rig(1, 2, At("2024-01-05 09:00:00"));
    WriterGuard writer;
    QVERIFY(WriteArchivedDay("2024-01-01", {{"C0_D0", {StoredHours({{0, 3}}), StoredHours({})}}}));
    QVERIFY(WriteArchivedDay("2024-01-02", {{"C0_D0", {StoredHours({{1, 4}}), StoredHours({})}}}));
    auto other = std::make_unique<LockHolder>("ResStatistics/2024-01-01.db", true, kind);
    QVERIFY(other->isHolding());

    const qint64 waits = SqliteWaits::OnThisThread();
    QVERIFY(writer.writer.ImportRes("held.xlsx"));
    QCOMPARE(SqliteWaits::OnThisThread() - waits, 0);
    const QJsonObject held = ReadWorkbook(wd.file("held.xlsx"));
    QCOMPARE(DaysOf(held, "Camera0"), (QStringList{"2024-01-05", "2024-01-01", "2024-01-02"}));
    QVERIFY(CellsEmpty(held, "Camera0", 3));
    QCOMPARE(Numbers(held, "Camera0", 5), Columns({{18, 4}}));
    QCOMPARE(writer.writer.FilesLeftEmpty(), QStringList{"ResStatistics/2024-01-01.db"});

    other.reset();
    QVERIFY(writer.writer.ImportRes("free.xlsx"));
    QCOMPARE(Numbers(ReadWorkbook(wd.file("free.xlsx")), "Camera0", 3), Columns({{17, 3}}));
    QVERIFY(writer.writer.FilesLeftEmpty().isEmpty());
}

void TestStatisticsExport::beforeEightLabelsThePreviousDate()
{
    WorkDir wd;
    StatisticsRig rig(1, 2, At("2024-01-05 07:30:00"));
    WriterGuard writer;
    rig->Add(7, false, 0, 0);
    QVERIFY(writer.writer.ImportRes("book.xlsx"));
    const QJsonObject book = ReadWorkbook(wd.file("book.xlsx"));
    QCOMPARE(Column0(book, "Camera0"), (QStringList{"日期", "2024-01-04-ok", "2024-01-04-ng"}));
    QCOMPARE(Numbers(book, "Camera0", 2), Columns({{24, 1}}));
}

// Every row of the workbook under the date of the counts it holds, no day twice; the
// export runs the store's day check first. 20 OK at 09:00 on the 4th, 2 OK at 07:59 next
// morning, then 08:00 passes, with the day file free or held across it by another program
// (or no empty file to follow it). An ended day that waits for its archive comes under
// its own date with the counts the store holds of it, and once it is archived with those
// of its file. Each day's row is what the screen shows for it, and the screen lists the
// same days.
void TestStatisticsExport::rowsUnderTheirOwnDates_data()
{
    QTest::addColumn<int>("hold");           // a LockHolder::Kind; -1 free; -2 no empty day file
    QTest::addColumn<QString>("exportAt");
    QTest::addColumn<bool>("resultsAfterEight");  // 2 OK at 08:10
    QTest::addColumn<bool>("screenFirst");   // the screen opened before the export
    const int kFree = -1, kNoEmptyFile = -2;
    QTest::newRow("free, before 08:00") << kFree << "2024-01-05 07:59:30" << false << false;
    QTest::newRow("free, 08:10 with no result since 08:00") << kFree << "2024-01-05 08:10:00" << false << false;
    QTest::newRow("free, no result since 08:00, screen opened first")
        << kFree << "2024-01-05 08:10:00" << false << true;
    QTest::newRow("free, results after 08:00") << kFree << "2024-01-05 08:20:00" << true << false;
    QTest::newRow("a reader holds it") << int(LockHolder::Kind::Read) << "2024-01-05 08:20:00" << true << false;
    QTest::newRow("a reader holds it, no result since 08:00")
        << int(LockHolder::Kind::Read) << "2024-01-05 08:10:00" << false << false;
    QTest::newRow("a writer holds it") << int(LockHolder::Kind::Write) << "2024-01-05 08:20:00" << true << false;
    QTest::newRow("held exclusively") << int(LockHolder::Kind::Exclusive) << "2024-01-05 08:20:00" << true << false;
    QTest::newRow("held exclusively, no result since 08:00")
        << int(LockHolder::Kind::Exclusive) << "2024-01-05 08:10:00" << false << true;
    QTest::newRow("ResStatisticsNULL.db missing") << kNoEmptyFile << "2024-01-05 08:20:00" << true << false;
}

void TestStatisticsExport::rowsUnderTheirOwnDates()
{
    QFETCH(int, hold);
    QFETCH(QString, exportAt);
    QFETCH(bool, resultsAfterEight);
    QFETCH(bool, screenFirst);
    WorkDir wd;
    StatisticsRig rig(1, 2, At("2024-01-04 09:00:00"));
    WriterGuard writer;
    QVERIFY(WriteArchivedDay("2024-01-02", {{"C0_D0", {StoredHours({{12, 5}}), StoredHours({})}}}));
    for (int i = 0; i < 20; ++i)
        rig->Add(9, true, 0, 0);
    rig.set(At("2024-01-05 07:59:00"));
    rig->Add(7, true, 0, 1);
    rig->Add(7, true, 0, 1);
    std::unique_ptr<LockHolder> other;
    if (hold >= 0) {
        other = std::make_unique<LockHolder>("ResStatistics.db", true, LockHolder::Kind(hold));
        QVERIFY(other->isHolding());
    } else if (hold == -2) {
        QVERIFY(QFile::rename("ResStatisticsNULL.db", "empty.keep"));
    }
    if (resultsAfterEight) {
        rig.set(At("2024-01-05 08:10:00"));
        rig->Add(8, true, 0, 0);
        rig->Add(8, true, 0, 0);
    }
    const QDateTime at = QDateTime::fromString(exportAt, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    rig.set(at);
    StatisticsWidget screen(nullptr);
    if (screenFirst)
        screen.show();

    const bool ended = at.time().hour() >= 8;
    const bool waits = ended && hold != -1;
    const QList<int> endedDay = Columns({{2, 20}, {24, 2}});
    const QList<int> newDay = resultsAfterEight ? Columns({{1, 2}}) : Columns({});
    const QList<int> older = Columns({{5, 5}});
    const auto check = [&](bool archived, const char* name) {
        QVERIFY(writer.writer.ImportRes(name));
        QCOMPARE(writer.writer.WaitingDaysFromMemory(), archived ? QStringList() : QStringList{"2024-01-04"});
        QVERIFY(writer.writer.WaitingDaysLeftEmpty().isEmpty());
        QCOMPARE(QFile::exists("ResStatistics/2024-01-04.db"), ended && archived);
        const QJsonObject book = ReadWorkbook(wd.file(name));
        QStringList days;
        QList<QList<int>> counts;
        if (!ended) {
            days = QStringList{"2024-01-04", "2024-01-02"};
            counts = {endedDay, older};
        } else {
            days = QStringList{"2024-01-05", "2024-01-02", "2024-01-04"};
            counts = {newDay, older, endedDay};
        }
        QCOMPARE(DaysOf(book, "Camera0"), days);
        for (int d = 0; d < days.size(); ++d) {
            QCOMPARE(Numbers(book, "Camera0", 2 * d + 1), counts.at(d));
            QCOMPARE(Numbers(book, "Camera0", 2 * d + 2), Columns({}));
        }
        // The screen: the same days (its archived ones newest first), and its current
        // day's figures those of the workbook's current day.
        screen.show();
        QStringList listed;
        for (int row = 0; row < screen.dayList()->count(); ++row)
            listed << screen.dayList()->item(row)->text();
        QStringList expected{days.first()};
        for (int d = days.size() - 1; d > 0; --d)
            expected << days.at(d);
        QCOMPARE(listed, expected);
        QCOMPARE(screen.dayList()->currentRow(), 0);
        QCOMPARE(ScreenColumns(true, 0), Numbers(book, "Camera0", 1));
        QCOMPARE(ScreenColumns(false, 0), Numbers(book, "Camera0", 2));
        for (int row = 1; row < listed.size(); ++row) {
            screen.dayList()->setCurrentRow(row);
            emit screen.dayList()->itemClicked(screen.dayList()->item(row));
            QVERIFY(gpResStatisticsParam->m_countShowRead);
            const int d = days.indexOf(listed.at(row));
            QCOMPARE(ScreenColumns(true, 0), Numbers(book, "Camera0", 2 * d + 1));
            QCOMPARE(ScreenColumns(false, 0), Numbers(book, "Camera0", 2 * d + 2));
        }
    };
    check(!waits, "book.xlsx");
    if (QTest::currentTestFailed() || !waits)
        return;

    // Free again: the retry archives the ended day, which then comes under its own date.
    other.reset();
    if (hold == -2)
        QVERIFY(QFile::rename("empty.keep", "ResStatisticsNULL.db"));
    QVERIFY(rig->storeWaiting());
    check(true, "again.xlsx");
}

void TestStatisticsExport::exportFlow()
{
    WorkDir wd;
    StatisticsRig rig(2, 2, At("2024-01-05 09:00:00"));
    WriterGuard writer;
    wd.writeText("sandbox/proc/mounts", "");
    wd.writeText("sandbox/host-answers/blkid", kNoDisk);
    rig->Add(9, true, 1, 0);
    StatisticsWidget screen(nullptr);
    screen.show();

    QStringList asked;
    QStringList told;
    QList<int> answers;
    bool shownWhileAsked = true;
    AnswererGuard guard([&](QDialog* box) {
        shownWhileAsked = shownWhileAsked && screen.isVisible();
        if (auto* choose = qobject_cast<ChooseBox*>(box)) {
            asked << choose->text();
            return answers.isEmpty() ? 0 : answers.takeFirst();
        }
        if (auto* warn = qobject_cast<WarnBox*>(box))
            told << warn->text();
        return 0;
    });

    // Declining the question brings the screen back; nothing is looked for.
    answers = {0};
    screen.exportButton()->click();
    QCOMPARE(asked, QStringList{LanStr(324)});
    QVERIFY(screen.isVisible());
    QVERIFY(!shownWhileAsked);

    // No disk: asked again until the operator gives up; the screen stays closed.
    asked.clear();
    answers = {1, 1, 0};
    screen.exportButton()->click();
    QCOMPARE(asked, (QStringList{LanStr(324), LanStr(320), LanStr(320)}));
    QVERIFY(!screen.isVisible());
    QVERIFY(told.isEmpty());
    QVERIFY(FilesOnDisk(wd).isEmpty());

    // With a disk: the book on it under the export's time, the working copy gone, the
    // disk let go, the message, the screen back.
    screen.show();
    wd.writeText("sandbox/host-answers/blkid", kBlkid);
    asked.clear();
    answers = {1};
    screen.exportButton()->click();
    QCOMPARE(asked, QStringList{LanStr(324)});
    QCOMPARE(told, QStringList{LanStr(147)});
    QVERIFY(screen.isVisible());
    QCOMPARE(FilesOnDisk(wd), QStringList{"2024-01-05_09.00.00.xlsx"});
    QVERIFY(QDir(wd.path()).entryList({"*.xlsx"}).isEmpty());
    QVERIFY(!wd.readText("sandbox/proc/mounts").contains(" /mnt "));
    const QJsonObject book = ReadWorkbook(wd.file("sandbox/mnt/2024-01-05_09.00.00.xlsx"));
    QCOMPARE(Numbers(book, "Camera1", 1), Columns({{2, 1}}));

    // A second export, a second file.
    rig.set(At("2024-01-05 10:30:00"));
    answers = {1};
    screen.exportButton()->click();
    QCOMPARE(FilesOnDisk(wd), (QStringList{"2024-01-05_09.00.00.xlsx", "2024-01-05_10.30.00.xlsx"}));
    QCOMPARE(told.size(), 2);
}

void TestStatisticsExport::refusedWriteAsksAgain()
{
    WorkDir wd;
    StatisticsRig rig(1, 2, At("2024-01-05 09:00:00"));
    WriterGuard writer;
    wd.writeText("sandbox/proc/mounts", "");
    wd.writeText("sandbox/host-answers/blkid", kBlkid);
    // The disk refuses the file: something of that name is in the way and cannot go.
    wd.writeText("sandbox/mnt/2024-01-05_09.00.00.xlsx/inside", "x");
    StatisticsWidget screen(nullptr);
    screen.show();

    QStringList asked;
    QStringList told;
    bool workingCopyKept = false;
    AnswererGuard guard([&](QDialog* box) {
        if (auto* choose = qobject_cast<ChooseBox*>(box)) {
            asked << choose->text();
            if (asked.size() == 1)
                return 1;
            // No success was told, the disk was let go, the book waits in the working folder.
            workingCopyKept = told.isEmpty() && QFile::exists(wd.file("2024-01-05_09.00.00.xlsx")) &&
                              !wd.readText("sandbox/proc/mounts").contains(" /mnt ");
            return 0;
        }
        if (auto* warn = qobject_cast<WarnBox*>(box))
            told << warn->text();
        return 0;
    });
    screen.exportButton()->click();
    QCOMPARE(asked, (QStringList{LanStr(324), LanStr(320)}));
    QVERIFY(workingCopyKept);
    QVERIFY(told.isEmpty());
    QVERIFY(!screen.isVisible());

    // Yes at the question: once the disk takes it, the same working copy goes there.
    rig.set(At("2024-01-05 09:05:00"));
    wd.writeText("sandbox/mnt/2024-01-05_09.05.00.xlsx/inside", "x");
    asked.clear();
    AnswererGuard retry([&](QDialog* box) {
        if (auto* choose = qobject_cast<ChooseBox*>(box)) {
            asked << choose->text();
            if (asked.size() == 2)
                QDir(wd.file("sandbox/mnt/2024-01-05_09.05.00.xlsx")).removeRecursively();
            return 1;
        }
        if (auto* warn = qobject_cast<WarnBox*>(box))
            told << warn->text();
        return 0;
    });
    screen.show();
    screen.exportButton()->click();
    QCOMPARE(asked, (QStringList{LanStr(324), LanStr(320)}));
    QCOMPARE(told, QStringList{LanStr(147)});
    QVERIFY(screen.isVisible());
    QVERIFY(QFileInfo(wd.file("sandbox/mnt/2024-01-05_09.05.00.xlsx")).isFile());
    QVERIFY(!QFile::exists(wd.file("2024-01-05_09.05.00.xlsx")));
}

// ResStatistics.db held by another program from before the start, with 20 OK stored at
// 09:00 and 2 OK counted since: the results since the start are not given as the day's.
// The screen shows them under its line, the workbook's current day keeps its date with
// empty cells and the closing box says the counts wait for the file. Once the file is
// free, the export (or the screen's opening before it) reads the stored counts itself,
// without waiting for the retry: 22 on both, the line gone, the plain success.
void TestStatisticsExport::currentDayWaitsForItsStoredCounts_data()
{
    QTest::addColumn<LockHolder::Kind>("kind");
    QTest::addColumn<bool>("screenFirst");  // after the release the screen opens before the export
    QTest::newRow("exclusive lock") << LockHolder::Kind::Exclusive << false;
    QTest::newRow("exclusive lock, screen opened first") << LockHolder::Kind::Exclusive << true;
    QTest::newRow("write-ahead file in exclusive locking mode") << LockHolder::Kind::WalExclusive << false;
}

void TestStatisticsExport::currentDayWaitsForItsStoredCounts()
{
    QFETCH(LockHolder::Kind, kind);
    QFETCH(bool, screenFirst);
    WorkDir wd;
    QVERIFY(WriteArchivedDay("today", {{"C0_D0", {StoredHours({{9, 20}}), StoredHours({})}}}));
    QFile::remove("ResStatistics.db");
    QVERIFY(QFile::rename("ResStatistics/today.db", "ResStatistics.db"));
    QVERIFY(WriteArchivedDay("2024-01-04", {{"C0_D0", {StoredHours({{9, 4}}), StoredHours({})}}}));
    auto other = std::make_unique<LockHolder>("ResStatistics.db", true, kind);
    QVERIFY(other->isHolding());
    StatisticsRig rig(1, 2, At("2024-01-05 10:00:00"));
    WriterGuard writer;
    wd.writeText("sandbox/proc/mounts", "");
    wd.writeText("sandbox/host-answers/blkid", kBlkid);
    rig->Add(10, true, 0, 0);
    rig->Add(10, true, 0, 0);
    StatisticsWidget screen(nullptr);
    screen.show();
    QStringList told;
    AnswererGuard guard([&](QDialog* box) {
        if (auto* warn = qobject_cast<WarnBox*>(box))
            told << warn->text();
        return qobject_cast<ChooseBox*>(box) ? 1 : 0;
    });

    QCOMPARE(ScreenColumns(true, 0), Columns({{3, 2}}));
    QVERIFY(screen.dayLine()->isVisible());
    screen.exportButton()->click();
    QCOMPARE(told, QStringList{LanStr(1047).arg(LanStr(1040).arg("ResStatistics.db"))});
    QVERIFY(screen.isVisible());
    QVERIFY(screen.dayLine()->isVisible());
    QJsonObject book = ReadWorkbook(wd.file("sandbox/mnt/2024-01-05_10.00.00.xlsx"));
    QCOMPARE(DaysOf(book, "Camera0"), (QStringList{"2024-01-05", "2024-01-04"}));
    QVERIFY(CellsEmpty(book, "Camera0", 1));
    QCOMPARE(Numbers(book, "Camera0", 3), Columns({{2, 4}}));
    QVERIFY(writer.writer.FilesLeftEmpty().isEmpty());

    // Free again; the retry has not run.
    other.reset();
    QVERIFY(!rig->StoredCountsRead());
    if (screenFirst) {
        screen.hide();
        screen.show();
        QCOMPARE(ScreenColumns(true, 0), Columns({{2, 20}, {3, 2}}));
        QVERIFY(!screen.dayLine()->isVisible());
    }
    rig.set(At("2024-01-05 10:05:00"));
    told.clear();
    screen.exportButton()->click();
    QCOMPARE(told, QStringList{LanStr(147)});
    book = ReadWorkbook(wd.file("sandbox/mnt/2024-01-05_10.05.00.xlsx"));
    QCOMPARE(Numbers(book, "Camera0", 1), Columns({{2, 20}, {3, 2}}));
    QCOMPARE(Numbers(book, "Camera0", 2), Columns({}));
    QCOMPARE(ScreenColumns(true, 0), Columns({{2, 20}, {3, 2}}));
    QVERIFY(!screen.dayLine()->isVisible());
}

// ResStatistics.db held by another program from before a start at 07:59, with 5 OK stored
// at 09:00; 2 OK before 08:00 and 2 after, the export at 08:05. The ended day waits for
// its archive with its stored counts never read: it keeps its rows under its own date
// with empty cells (the 2 since the start are not the day's), beside the new day's 2, and
// the closing box names it, saying "exported" once with a file that does not read. Once
// the file is free the export archives the day and writes it once, whole: 7.
void TestStatisticsExport::endedDayHeldSinceTheStart()
{
    QVERIFY(SqliteWaits::Watch());
    WorkDir wd;
    QVERIFY(WriteArchivedDay("today", {{"C0_D0", {StoredHours({{9, 5}}), StoredHours({})}}}));
    QFile::remove("ResStatistics.db");
    QVERIFY(QFile::rename("ResStatistics/today.db", "ResStatistics.db"));
    wd.writeText("ResStatistics/2024-01-02.db", QByteArray(4096, 'z'));
    auto other = std::make_unique<LockHolder>("ResStatistics.db");
    QVERIFY(other->isHolding());
    StatisticsRig rig(1, 2, At("2024-01-05 07:59:00"));
    WriterGuard writer;
    wd.writeText("sandbox/proc/mounts", "");
    wd.writeText("sandbox/host-answers/blkid", kBlkid);
    rig->Add(7, true, 0, 0);
    rig->Add(7, true, 0, 0);
    rig.set(At("2024-01-05 08:01:00"));
    rig->Add(8, true, 0, 0);
    rig->Add(8, true, 0, 0);
    rig.set(At("2024-01-05 08:05:00"));
    StatisticsWidget screen(nullptr);
    screen.show();
    QStringList told;
    AnswererGuard guard([&](QDialog* box) {
        if (auto* warn = qobject_cast<WarnBox*>(box))
            told << warn->text();
        return qobject_cast<ChooseBox*>(box) ? 1 : 0;
    });

    const qint64 waits = SqliteWaits::OnThisThread();
    screen.exportButton()->click();
    QCOMPARE(SqliteWaits::OnThisThread() - waits, 0);
    const QString lines = LanStr(1041).arg("ResStatistics/2024-01-02.db") + "\n" +
                          LanStr(1049).arg("2024-01-04", "ResStatistics.db");
    QCOMPARE(told, QStringList{LanStr(1047).arg(lines)});
    QCOMPARE(told.first().count(LanStr(1047).arg(QString())), 1);
    QJsonObject book = ReadWorkbook(wd.file("sandbox/mnt/2024-01-05_08.05.00.xlsx"));
    QCOMPARE(DaysOf(book, "Camera0"), (QStringList{"2024-01-05", "2024-01-02", "2024-01-04"}));
    QCOMPARE(Numbers(book, "Camera0", 1), Columns({{1, 2}}));
    QVERIFY(CellsEmpty(book, "Camera0", 5));
    QCOMPARE(writer.writer.WaitingDaysLeftEmpty(), QStringList{"2024-01-04"});

    // Free again; the export archives the day before it writes it.
    other.reset();
    QVERIFY(QFile::remove("ResStatistics/2024-01-02.db"));
    rig.set(At("2024-01-05 08:06:00"));
    told.clear();
    screen.exportButton()->click();
    QCOMPARE(told, QStringList{LanStr(147)});
    book = ReadWorkbook(wd.file("sandbox/mnt/2024-01-05_08.06.00.xlsx"));
    QCOMPARE(DaysOf(book, "Camera0"), (QStringList{"2024-01-05", "2024-01-04"}));
    QCOMPARE(Numbers(book, "Camera0", 1), Columns({{1, 2}}));
    QCOMPARE(Numbers(book, "Camera0", 3), Columns({{2, 5}, {24, 2}}));
    QVERIFY(QFile::exists("ResStatistics/2024-01-04.db"));
    QVERIFY(rig->WaitingDays().isEmpty());
}

QTEST_MAIN(TestStatisticsExport)
#include "test_statisticsexport.moc"
