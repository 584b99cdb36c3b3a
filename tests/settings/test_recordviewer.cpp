// The settings screen's operation-record page over real record files: today's file
// through the main window's connection, the day files of ./RECORD through the screen's
// own, read-only. The page never waits for a file another program holds, and says what
// it cannot read.
#include "core/catalogue.h"
#include "core/recordstore.h"
#include "records/dayrowsmodel.h"
#include "records/readfaultline.h"
#include "records/storeread.h"
#include "settings/wizardparawidget.h"
#include "support/lockholder.h"
#include "support/scriptedseam.h"
#include "support/settingsrig.h"
#include "support/sqlitewaits.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QStyle>
#include <QTest>

namespace {

const QDateTime kNow(QDate(2026, 12, 12), QTime(10, 0));

// A record file with one row per (time, text), written in the order given.
void MakeRecordFile(const QString& path, const QList<QPair<QString, QString>>& rows, const QStringList& users = {})
{
    QDir().mkpath(QFileInfo(path).path());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("recordFixture"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE RECORD(recordtime TEXT, recordpassword TEXT, remarks TEXT)"));
        for (int i = 0; i < rows.size(); ++i) {
            const auto& row = rows[i];
            q.prepare("INSERT INTO RECORD VALUES(?, ?, ?)");
            q.addBindValue(row.first);
            q.addBindValue(i < users.size() ? users[i] : QStringLiteral("user"));
            q.addBindValue(row.second);
            QVERIFY(q.exec());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("recordFixture"));
}

// The texts of a column of the table shown, top to bottom.
QStringList Column(QTableView* table, int column)
{
    QStringList out;
    QAbstractItemModel* model = table->model();
    if (!model)
        return out;
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, column).data().toString();
    return out;
}

// Runs statement on a connection of its own to file.
bool Exec(const QString& file, const QString& statement)
{
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("recordChange"));
        db.setDatabaseName(file);
        done = db.open() && QSqlQuery(db).exec(statement);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("recordChange"));
    return done;
}

QStringList Items(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

}  // namespace

class TestRecordViewer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        FillLanStr();
        // Whether the page waited for a held file is told by SQLite's sleeps, not by time.
        QVERIFY(SqliteWaits::Watch());
    }
    void init()
    {
        rig = std::make_unique<SettingsRig>();
        MakeRecordFile("RECORD.db", {{"08:00:00", "today first"}, {"09:30:00", "today latest"}});
        today = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbRecord"));
        today.setDatabaseName(QDir::current().absoluteFilePath("RECORD.db"));
        QVERIFY(today.open());
        screen = rig->Build();
        rig->Open();
        screen->WizardParaInit();
    }
    void cleanup()
    {
        rig.reset();
        today.close();
        today = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("dbRecord"));
    }

    void todayAloneNewestFirst();
    void archivesFollowTodayNewestFirst();
    void columnsShowTheirTextsWhole_data();
    void columnsShowTheirTextsWhole();
    void firstEntryIsTheRecordFilesDay_data();
    void firstEntryIsTheRecordFilesDay();
    void heldAcrossMidnightListsTheEndedDay();
    void dayThatDoesNotReadIsSaid_data();
    void dayThatDoesNotReadIsSaid();
    void lineFitsThePanel_data();
    void lineFitsThePanel();
    void laterPagesNeitherWaitNorHoldTheFile();

private:
    QListWidget* Days() { return screen->ControlAs<QListWidget>("recordDates"); }
    QTableView* Table() { return screen->ControlAs<QTableView>("recordTable"); }
    void Click(int row)
    {
        QListWidget* days = Days();
        const QRect place = days->visualItemRect(days->item(row));
        QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, place.center());
    }

    std::unique_ptr<SettingsRig> rig;
    QSqlDatabase today;
    WizardParaWidget* screen = nullptr;
};

void TestRecordViewer::todayAloneNewestFirst()
{
    ScopedAppClock clock(kNow);
    screen->SlotToRecord();
    QCOMPARE(screen->curPage, 5);
    QCOMPARE(Items(Days()), QStringList({"2026-12-12"}));
    QCOMPARE(Column(Table(), 2), QStringList({"today latest", "today first"}));
    QAbstractItemModel* model = Table()->model();
    for (int column = 0; column < 3; ++column)
        QCOMPARE(model->headerData(column, Qt::Horizontal).toString(), LanStr(288 + column));
    QVERIFY(Table()->verticalHeader()->isHidden());
}

void TestRecordViewer::columnsShowTheirTextsWhole_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("width");
    for (int lan = 0; lan < 3; ++lan) {
        QTest::addRow("language %d, wide", lan) << lan << 1920;
        QTest::addRow("language %d, compact", lan) << lan << 1024;
    }
}

// Time and user whole in the language in force, on both panels; the content takes the
// rest of the table's width.
void TestRecordViewer::columnsShowTheirTextsWhole()
{
    QFETCH(int, language);
    QFETCH(int, width);
    cleanup();
    rig = std::make_unique<SettingsRig>(width, width > 1024 ? 1080 : 768, language);
    // Lines as the program writes them: every user level, texts of the catalogue.
    MakeRecordFile("RECORD.db",
                   {{"08:00:00", LanStr(150).arg(2)}, {"09:30:00", LanStr(235)}, {"23:59:59", LanStr(589)}},
                   {RecordLevelText(2), RecordLevelText(1), RecordLevelText(0)});
    today = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbRecord"));
    today.setDatabaseName(QDir::current().absoluteFilePath("RECORD.db"));
    QVERIFY(today.open());
    screen = rig->Build();
    rig->Open();
    ScopedAppClock clock(kNow);
    screen->SlotToRecord();
    QTableView* table = Table();
    QVERIFY(table->isVisible());
    QCOMPARE(table->model()->rowCount(), 3);

    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    const QFontMetrics metrics(table->font());
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QModelIndex index = table->model()->index(row, column);
            const QString text = index.data().toString();
            const int room = table->visualRect(index).width() - 2 * margin;
            QVERIFY2(metrics.elidedText(text, table->textElideMode(), room) == text,
                     qPrintable(QStringLiteral("%1 in %2 px").arg(text).arg(room)));
        }
    }
    const int columns = table->columnWidth(0) + table->columnWidth(1) + table->columnWidth(2);
    QCOMPARE(columns, table->viewport()->width());
    QVERIFY(table->columnWidth(2) > 2 * (table->columnWidth(0) + table->columnWidth(1)));
}

void TestRecordViewer::archivesFollowTodayNewestFirst()
{
    ScopedAppClock clock(kNow);
    MakeRecordFile("RECORD/2026-12-10.db", {{"07:00:00", "tenth early"}, {"18:00:00", "tenth late"}});
    MakeRecordFile("RECORD/2026-12-11.db", {{"12:00:00", "eleventh"}});
    Write("RECORD/2026-12-09.db", "not a database");
    Write("RECORD/2026-12-08.db.pending", "half a day change");  // not a day file
    MakeRecordFile("RECORD/2026-12-07.db", {{"12:00:00", "seventh"}});
    const QByteArray garbage = Read("RECORD/2026-12-09.db");

    screen->SlotToRecord();
    QCOMPARE(Items(Days()), QStringList({"2026-12-12", "2026-12-11", "2026-12-10", "2026-12-09", "2026-12-07"}));
    QCOMPARE(Column(Table(), 2), QStringList({"today latest", "today first"}));

    Click(2);
    QCOMPARE(Column(Table(), 2), QStringList({"tenth late", "tenth early"}));
    const QString shownArchive = QSqlDatabase::database("dbList", false).databaseName();
    QVERIFY2(shownArchive.endsWith("2026-12-10.db"), qPrintable(shownArchive));

    // Back to today: the main window's connection; the screen's stays on the archive.
    Click(0);
    QCOMPARE(Column(Table(), 2), QStringList({"today latest", "today first"}));
    auto* model = qobject_cast<DayRowsModel*>(Table()->model());
    QVERIFY(model);
    QCOMPARE(model->database().connectionName(), QString("dbRecord"));
    QCOMPARE(QSqlDatabase::database("dbList", false).databaseName(), shownArchive);

    // An unreadable day shows nothing and stays as it is.
    Click(3);
    QCOMPARE(Column(Table(), 2), QStringList());
    QCOMPARE(Read("RECORD/2026-12-09.db"), garbage);

    // A day that went away after the list was made is not made again.
    QVERIFY(QFile::remove("RECORD/2026-12-07.db"));
    Click(4);
    QCOMPARE(Column(Table(), 2), QStringList());
    QVERIFY(!QFile::exists("RECORD/2026-12-07.db"));

    // The page is entered again only from another page; then the list is made anew.
    screen->SlotToRecord();
    QCOMPARE(Days()->count(), 5);
    screen->SlotToAdvance();
    screen->SlotToRecord();
    QCOMPARE(Items(Days()), QStringList({"2026-12-12", "2026-12-11", "2026-12-10", "2026-12-09"}));
}

void TestRecordViewer::firstEntryIsTheRecordFilesDay_data()
{
    QTest::addColumn<QByteArray>("timeTxt");  // empty: no time.txt
    QTest::addColumn<QStringList>("archives");
    QTest::addColumn<QStringList>("days");

    const QStringList archives{"2026-12-10.db", "2026-12-11.db"};
    QTest::newRow("the day not changed yet") << QByteArray("2026-12-11\n") << QStringList{"2026-12-10.db"}
                                             << QStringList{"2026-12-11", "2026-12-10"};
    QTest::newRow("no time.txt: today") << QByteArray() << archives
                                        << QStringList{"2026-12-12", "2026-12-11", "2026-12-10"};
    QTest::newRow("no date in time.txt: today") << QByteArray("yesterday") << archives
                                                << QStringList{"2026-12-12", "2026-12-11", "2026-12-10"};
    QTest::newRow("clock gone back over an archived day")
        << QByteArray("2026-12-10") << archives << QStringList{"2026-12-10", "2026-12-11"};
    QTest::newRow("one day under two names") << QByteArray("2026-12-12")
                                             << QStringList{"2026-12-10.db", "2026-12-10.db.db", "2026-12-11.db"}
                                             << QStringList{"2026-12-12", "2026-12-11", "2026-12-10"};
}

// The first entry names RECORD.db by the day it holds (time.txt, which the page only
// reads), its lines under it; no day is listed twice.
void TestRecordViewer::firstEntryIsTheRecordFilesDay()
{
    QFETCH(QByteArray, timeTxt);
    QFETCH(QStringList, archives);
    QFETCH(QStringList, days);
    ScopedAppClock clock(kNow);
    if (!timeTxt.isEmpty())
        Write("time.txt", timeTxt);
    for (const QString& name : archives)
        MakeRecordFile("RECORD/" + name, {{"12:00:00", name}});

    screen->SlotToRecord();
    QCOMPARE(Items(Days()), days);
    QCOMPARE(Column(Table(), 2), QStringList({"today latest", "today first"}));
    QCOMPARE(QFile::exists("time.txt"), !timeTxt.isEmpty());
    if (!timeTxt.isEmpty())
        QCOMPARE(Read("time.txt"), timeTxt);
}

// RECORD.db held by another program from 23:59:32 until 00:01:18: the day change waits
// until its next check at 00:01:26. Meanwhile the page lists the ended day's lines under
// the ended day; after the change, the new day comes first and the ended one follows.
void TestRecordViewer::heldAcrossMidnightListsTheEndedDay()
{
    const QDate ended(2026, 12, 11), next(2026, 12, 12);
    const QDir home = QDir::current();
    const QDir recordDir(home.absoluteFilePath("RECORD"));
    MakeRecordFile("RECORDNULL.db", {});
    QVERIFY(WriteRecordDate(home, ended.toString("yyyy-MM-dd")));
    QString recordDate = ReadRecordDate(home, ended);
    MakeRecordFile("RECORD/2026-12-10.db", {{"12:00:00", "tenth"}});

    auto holder = std::make_unique<LockHolder>(home.absoluteFilePath("RECORD.db"), true, LockHolder::Kind::Write);
    QVERIFY(holder->isHolding());
    {
        ScopedAppClock clock(QDateTime(next, QTime(0, 0, 30)));
        QCOMPARE(CheckRecordDay(today, next, recordDate, recordDir), RecordDayCheck::Held);
        screen->SlotToRecord();
        QCOMPARE(Items(Days()), QStringList({"2026-12-11", "2026-12-10"}));
        QCOMPARE(Column(Table(), 2), QStringList({"today latest", "today first"}));
        screen->SlotToAdvance();
    }
    holder.reset();  // 00:01:18

    ScopedAppClock clock(QDateTime(next, QTime(0, 1, 26)));
    QCOMPARE(CheckRecordDay(today, next, recordDate, recordDir), RecordDayCheck::Rotated);
    screen->SlotToRecord();
    QCOMPARE(Items(Days()), QStringList({"2026-12-12", "2026-12-11", "2026-12-10"}));
    QCOMPARE(Column(Table(), 2), QStringList());
    Click(1);
    QCOMPARE(Column(Table(), 2), QStringList({"today latest", "today first"}));
}

void TestRecordViewer::dayThatDoesNotReadIsSaid_data()
{
    QTest::addColumn<bool>("isToday");  // RECORD.db through "dbRecord", else a day of ./RECORD
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("fault");
    for (bool isToday : {true, false}) {
        const char* day = isToday ? "RECORD.db" : "archived day";
        QTest::addRow("%s held", day) << isToday << "held" << int(StoreReadFault::Held);
        QTest::addRow("%s not a database", day) << isToday << "text" << int(StoreReadFault::NotDatabase);
        QTest::addRow("%s without its table", day) << isToday << "notable" << int(StoreReadFault::NoTable);
        QTest::addRow("%s without lines", day) << isToday << "empty" << int(StoreReadFault::None);
    }
    QTest::addRow("archived day gone since the list") << false << "gone" << int(StoreReadFault::Unreadable);
}

// A day that does not read is said on the page, naming the file and why, at once: no
// read waits for another program's hold, and no empty table stands for the day. The
// next opening or tap reads it again. A day that reads without lines is empty and says
// nothing.
void TestRecordViewer::dayThatDoesNotReadIsSaid()
{
    QFETCH(bool, isToday);
    QFETCH(QString, kind);
    QFETCH(int, fault);
    ScopedAppClock clock(kNow);
    // The main window's connection with a short wait of its own, which the page's read
    // must leave as it is.
    today.close();
    today.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=50"));
    QVERIFY(today.open());
    MakeRecordFile("RECORD/2026-12-11.db", {{"07:00:00", "eleventh early"}, {"18:00:00", "eleventh late"}});
    const QString file = isToday ? QStringLiteral("RECORD.db") : QStringLiteral("RECORD/2026-12-11.db");
    const QString path = QDir::current().absoluteFilePath(file);
    const QStringList lines = isToday ? QStringList{"today latest", "today first"}
                                      : QStringList{"eleventh late", "eleventh early"};
    const QByteArray whole = Read(path);
    screen->SlotToRecord();
    QCOMPARE(Items(Days()), QStringList({"2026-12-12", "2026-12-11"}));
    const int row = isToday ? 0 : 1;

    std::unique_ptr<LockHolder> holder;
    if (kind == "held")
        holder = std::make_unique<LockHolder>(path, true, LockHolder::Kind::Exclusive);
    else if (kind == "text")
        Write(path, QByteArray(4096, 'x'));
    else if (kind == "notable")
        QVERIFY(Exec(path, "DROP TABLE RECORD"));
    else if (kind == "empty")
        QVERIFY(Exec(path, "DELETE FROM RECORD"));
    else if (kind == "gone")
        QVERIFY(QFile::remove(path));
    QVERIFY(!holder || holder->isHolding());

    // Today's file as the page opens; an archived day tapped in the list made before.
    const qint64 waitsBefore = SqliteWaits::OnThisThread();
    if (isToday) {
        screen->SlotToAdvance();
        screen->SlotToRecord();
    } else {
        Click(row);
    }
    QCOMPARE(SqliteWaits::OnThisThread(), waitsBefore);
    QLabel* line = ReadFaultShown(Table());
    if (fault == int(StoreReadFault::None)) {
        QVERIFY(!line);
        QCOMPARE(Table()->model()->rowCount(), 0);
        return;
    }
    QVERIFY(line);
    QVERIFY(line->isVisible());
    QCOMPARE(line->text(), StoreReadLine(file, "RECORD", StoreReadFault(fault)));
    QVERIFY(!Table()->model() || Table()->model()->rowCount() == 0);
    if (kind != "gone")
        QVERIFY(QFile::exists(path));
    if (isToday && kind == "held") {
        // The record store's own writes through the connection still wait as they did.
        QVERIFY(!QSqlQuery(today).exec("INSERT INTO RECORD VALUES('10:00:00', 'user', 'waits')"));
        QVERIFY(SqliteWaits::OnThisThread() > waitsBefore);
    }

    // Put right: the next tap on the day shows its lines and the line goes.
    holder.reset();
    Write(path, whole);
    Click(row);
    QCOMPARE(Column(Table(), 2), lines);
    QVERIFY(!ReadFaultShown(Table()));
}

void TestRecordViewer::lineFitsThePanel_data()
{
    columnsShowTheirTextsWhole_data();
}

// The page's line for every fault, in the language in force, lies whole within the
// record table on both panels.
void TestRecordViewer::lineFitsThePanel()
{
    QFETCH(int, language);
    QFETCH(int, width);
    cleanup();
    rig = std::make_unique<SettingsRig>(width, width > 1024 ? 1080 : 768, language);
    MakeRecordFile("RECORD.db", {{"08:00:00", "today"}});
    MakeRecordFile("RECORD/2026-12-11.db", {{"08:00:00", "eleventh"}});
    today = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbRecord"));
    today.setDatabaseName(QDir::current().absoluteFilePath("RECORD.db"));
    QVERIFY(today.open());
    screen = rig->Build();
    rig->Open();
    ScopedAppClock clock(kNow);
    screen->SlotToRecord();
    const QString archive = QDir::current().absoluteFilePath("RECORD/2026-12-11.db");
    const QByteArray whole = Read(archive);
    // The faults as they come, the longest name of a day file.
    for (const QString kind : {"held", "text", "notable", "gone"}) {
        std::unique_ptr<LockHolder> holder;
        if (kind == "held")
            holder = std::make_unique<LockHolder>(archive, true, LockHolder::Kind::Exclusive);
        else if (kind == "text")
            Write(archive, QByteArray(4096, 'x'));
        else if (kind == "notable")
            QVERIFY(Exec(archive, "DROP TABLE RECORD"));
        else
            QVERIFY(QFile::remove(archive));
        Click(1);
        QLabel* line = ReadFaultShown(Table());
        QVERIFY2(line && line->isVisible(), qPrintable(kind));
        const QRect rows = Table()->viewport()->geometry();
        QVERIFY2(rows.contains(line->geometry()), qPrintable(kind));
        QVERIFY2(line->heightForWidth(line->width()) <= line->height(), qPrintable(line->text()));
        holder.reset();
        Write(archive, whole);
    }
}

// A day longer than a page: the rows the operator scrolls to are read a page at a time,
// each page without waiting for a hold and without keeping the file locked between
// pages (another program can take it whole). A page that meets the hold keeps the rows
// shown and says so; the next scroll goes on right after the last row shown, whatever
// was written meanwhile.
void TestRecordViewer::laterPagesNeitherWaitNorHoldTheFile()
{
    ScopedAppClock clock(kNow);
    constexpr int kLines = 600;
    QList<QPair<QString, QString>> rows;
    QStringList newestFirst;
    for (int i = 0; i < kLines; ++i) {
        const QString time = QTime(0, 0).addSecs(i * 120).toString("hh:mm:ss");
        rows << qMakePair(time, QStringLiteral("line %1").arg(i));
        newestFirst.prepend(time);
    }
    cleanup();
    rig = std::make_unique<SettingsRig>();
    MakeRecordFile("RECORD.db", rows);
    today = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbRecord"));
    today.setDatabaseName(QDir::current().absoluteFilePath("RECORD.db"));
    QVERIFY(today.open());
    screen = rig->Build();
    rig->Open();
    screen->SlotToRecord();
    QTableView* table = Table();
    const int firstPage = table->model()->rowCount();
    QVERIFY(firstPage > 0 && firstPage < kLines);

    const QString path = QDir::current().absoluteFilePath("RECORD.db");
    auto holder = std::make_unique<LockHolder>(path, true, LockHolder::Kind::Exclusive);
    QVERIFY2(holder->isHolding(), "the page keeps the file locked between its pages");
    QScrollBar* bar = table->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    const qint64 waitsBefore = SqliteWaits::OnThisThread();
    bar->setValue(bar->maximum());
    QCOMPARE(SqliteWaits::OnThisThread(), waitsBefore);
    QCOMPARE(table->model()->rowCount(), firstPage);
    QLabel* line = ReadFaultShown(table);
    QVERIFY(line);
    QCOMPARE(line->text(), StoreReadLine("RECORD.db", "RECORD", StoreReadFault::Held));
    QVERIFY(table->viewport()->geometry().contains(line->geometry()));
    holder.reset();

    // A line written meanwhile is the newest: it does not shift the pages that follow.
    QSqlQuery write(today);
    QVERIFY(write.exec("INSERT INTO RECORD VALUES('23:59:00', 'user', 'written meanwhile')"));
    for (int tries = 0; table->model()->rowCount() < kLines && tries < kLines; ++tries) {
        bar->setValue(bar->maximum() - 1);
        bar->setValue(bar->maximum());
    }
    QVERIFY(!ReadFaultShown(table));
    QCOMPARE(Column(table, 0), newestFirst);
}

QTEST_MAIN(TestRecordViewer)
#include "test_recordviewer.moc"
