// The settings screen's operation-record page over real record files: today's file
// through the main window's connection, the day files of ./RECORD through the screen's
// own, read-only.
#include "core/catalogue.h"
#include "core/recordstore.h"
#include "settings/wizardparawidget.h"
#include "support/lockholder.h"
#include "support/scriptedseam.h"
#include "support/settingsrig.h"

#include <QDir>
#include <QHeaderView>
#include <QListWidget>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlTableModel>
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
    void initTestCase() { FillLanStr(); }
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
    auto* model = qobject_cast<QSqlTableModel*>(Table()->model());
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

QTEST_MAIN(TestRecordViewer)
#include "test_recordviewer.moc"
