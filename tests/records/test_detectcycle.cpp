// The cycle-time store: rows as stored, the date file, the archive made at a start on a
// later date, the day list, and its connections kept apart from every other.

#include "records/detectcyclesql.h"
#include "records/storerig.h"
#include "support/fileid.h"
#include "support/filesizelimit.h"
#include "support/glogcapture.h"
#include "support/killedchild.h"
#include "support/lockholder.h"
#include "support/lineprocess.h"
#include "support/logshown.h"
#include "support/sqlitewaits.h"
#include "support/workdir.h"

#include <QtTest>

#include <QSqlQuery>
#include <QStandardPaths>

#include <memory>

namespace {

using Row = QStringList;  // idx, roundstart, roundtime, type of roundtime

QList<Row> cyclesIn(const QString& file)
{
    QList<Row> rows;
    const QString connection = QStringLiteral("check");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (QFile::exists(file) && db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT idx, roundstart, roundtime, typeof(roundtime) FROM detect_cycle ORDER BY idx"));
            while (q.next())
                rows << Row{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

detectCycleInfo cycle(const char* start, double seconds)
{
    return detectCycleInfo{QString::fromLatin1(start), seconds};
}

void setJournalMode(const QString& file, const QString& mode)
{
    const QString connection = QStringLiteral("mode");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        QSqlQuery q(db);
        QVERIFY(db.open() && q.exec(QStringLiteral("PRAGMA journal_mode=%1").arg(mode)) && q.next());
        QCOMPARE(q.value(0).toString(), mode);
    }
    QSqlDatabase::removeDatabase(connection);
}

// What a start leaves beside the store's files that none of them needs: a journal, an
// empty copy, a log of an archive. The open day file's own log is its own.
QStringList leftBeside()
{
    QStringList left = QDir().entryList({QStringLiteral("DetectCycle.db-journal"), QStringLiteral("DetectCycle.db.*")},
                                        QDir::Files);
    left << QDir(QStringLiteral("DetectCycle")).entryList({QStringLiteral("*.db-*"), QStringLiteral("*.new")},
                                                          QDir::Files);
    return left;
}

}  // namespace

class TestDetectCycle : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> work;

private slots:
    void initTestCase()
    {
        // Whether a path waited for a held file is told by SQLite's sleeps, not by time.
        QVERIFY(SqliteWaits::Watch());
    }

    void init()
    {
        work = std::make_unique<WorkDir>(false);
        QVERIFY(work->isValid());
    }

    void cleanup()
    {
        delete DetectCycleSQL::instance;
        QVERIFY(!DetectCycleSQL::instance);
        work.reset();
    }

    // The length is stored as its shortest text, the start as given; rows numbered from 1.
    void cycleRows_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("stored");
        QTest::newRow("12.3 s") << 12.3 << "12.3";
        QTest::newRow("7.0 s") << 7.0 << "7";
        QTest::newRow("0.1 s") << 0.1 << "0.1";
        QTest::newRow("123.4 s") << 123.4 << "123.4";
        QTest::newRow("86399.9 s") << 86399.9 << "86399.9";
        QTest::newRow("1234567.8 s") << 1234567.8 << "1.23457e+06";
    }

    void cycleRows()
    {
        QFETCH(double, seconds);
        QFETCH(QString, stored);
        StoreRig rig(1, 2, At("2024-01-05 10:00:00"));
        DetectCycleSQL* store = DetectCycleSQL::Instance();
        QCOMPARE(DetectCycleSQL::Instance(), store);
        QVERIFY(store->insertDate(cycle("2024-01-05 10:00:00.000", seconds)));
        // A start whose text could end a quoted statement is stored as it is.
        QVERIFY(store->insertDate(cycle("2024-01-05 10:00:12.300\", 1); DROP TABLE detect_cycle; --", 12.3)));
        QCOMPARE(cyclesIn("DetectCycle.db"),
                 QList<Row>({{"1", "2024-01-05 10:00:00.000", stored, "text"},
                             {"2", "2024-01-05 10:00:12.300\", 1); DROP TABLE detect_cycle; --", "12.3", "text"}}));
    }

    // Two cycle starts 12.3 s apart as the cycle measures them in tenths.
    void cycleFromStarts()
    {
        StoreRig rig(1, 2, At("2024-01-05 10:00:00"));
        const QDateTime first = At("2024-01-05 10:00:00").addMSecs(400);
        const QDateTime second = first.addMSecs(12300);
        const qint64 tenths = second.toMSecsSinceEpoch() / 100 - first.toMSecsSinceEpoch() / 100;
        QVERIFY(DetectCycleSQL::Instance()->insertDate(
            {first.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")), tenths / 10.0}));
        QCOMPARE(cyclesIn("DetectCycle.db"), QList<Row>({{"1", "2024-01-05 10:00:00.400", "12.3", "text"}}));
    }

    // What a start finds and what it leaves: the date file, the day file, the archive.
    void startUp_data()
    {
        QTest::addColumn<QByteArray>("timeFile");  // "-" = none
        QTest::addColumn<bool>("archivedBefore");  // DetectCycle/2024-01-04.db there already
        QTest::addColumn<QStringList>("archives");
        QTest::addColumn<int>("cyclesInDayFile");  // after one more cycle
        QTest::newRow("first start") << QByteArray("-") << false << QStringList{} << 2;
        QTest::newRow("same date") << QByteArray("2024-01-05") << false << QStringList{} << 2;
        QTest::newRow("later date") << QByteArray("2024-01-04") << false << QStringList{"2024-01-04.db"} << 1;
        QTest::newRow("later date, archive there") << QByteArray("2024-01-04") << true << QStringList{"2024-01-04.db"} << 2;
        QTest::newRow("empty date file") << QByteArray("") << false << QStringList{} << 2;
        QTest::newRow("garbled date file") << QByteArray("2024-13-45") << false << QStringList{} << 2;
    }

    void startUp()
    {
        QFETCH(QByteArray, timeFile);
        QFETCH(bool, archivedBefore);
        QFETCH(QStringList, archives);
        QFETCH(int, cyclesInDayFile);

        StoreRig rig(1, 2, At("2024-01-04 23:00:00"));
        {
            // Yesterday's store with one cycle in its day file.
            DetectCycleSQL yesterday;
            QVERIFY(yesterday.insertDate(cycle("2024-01-04 23:59:58.000", 9.5)));
        }
        QCOMPARE(work->readText("DetectCycle/time.txt"), QStringLiteral("2024-01-04"));
        if (timeFile == "-")
            QVERIFY(QFile::remove("DetectCycle/time.txt"));
        else
            work->writeText("DetectCycle/time.txt", timeFile);
        if (archivedBefore)
            QVERIFY(QFile::copy("DetectCycle.db", "DetectCycle/2024-01-04.db"));

        rig.set(At("2024-01-05 08:00:00"));
        DetectCycleSQL* store = DetectCycleSQL::Instance();
        QCOMPARE(store->date, QDate(2024, 1, 5));
        QCOMPARE(work->readText("DetectCycle/time.txt"), QStringLiteral("2024-01-05"));
        QCOMPARE(QDir("DetectCycle").entryList({"*.db"}, QDir::Files), archives);
        QVERIFY(store->insertDate(cycle("2024-01-05 08:00:01.000", 11.0)));
        QCOMPARE(cyclesIn("DetectCycle.db").size(), cyclesInDayFile);
        QCOMPARE(cyclesIn("DetectCycle.db").last().value(1), QStringLiteral("2024-01-05 08:00:01.000"));
        if (!archives.isEmpty())
            QCOMPARE(cyclesIn("DetectCycle/2024-01-04.db").first().value(1), QStringLiteral("2024-01-04 23:59:58.000"));
    }

    // Cycles a killed program left in the file's log go into the archive with the rest,
    // and nothing of the old log reaches the new day file.
    void archiveAfterKill()
    {
        StoreRig rig(1, 2, At("2024-01-04 22:00:00"));
        {
            DetectCycleSQL killed;
            QVERIFY(killed.insertDate(cycle("2024-01-04 22:00:00.000", 8.0)));
            QVERIFY(killed.insertDate(cycle("2024-01-04 22:00:08.000", 8.1)));
            QVERIFY(KeepAsKilled("DetectCycle.db"));
        }
        QVERIFY(PutBackKilled("DetectCycle.db"));

        rig.set(At("2024-01-05 06:00:00"));
        DetectCycleSQL* store = DetectCycleSQL::Instance();
        QVERIFY(store->insertDate(cycle("2024-01-05 06:00:00.000", 9.0)));
        QCOMPARE(cyclesIn("DetectCycle/2024-01-04.db").size(), 2);
        QCOMPARE(cyclesIn("DetectCycle.db"), QList<Row>({{"1", "2024-01-05 06:00:00.000", "9", "text"}}));
        QCOMPARE(QDir("DetectCycle").entryList(QDir::Files), QStringList({"2024-01-04.db", "time.txt"}));
    }

    // The day file's successor is the empty copy made beside it and renamed into its place
    // while the move holds the file, never a file opened bare under the name. A start
    // killed between the two renames leaves the copy beside: the next start puts it in
    // place, and the archive holds the day's cycles.
    void emptyCopyTakesTheDayFilesPlace_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("renamed in") << false;
        QTest::newRow("killed between the renames") << true;
    }

    void emptyCopyTakesTheDayFilesPlace()
    {
        QFETCH(bool, killed);
        StoreRig rig(1, 2, At("2024-01-04 22:00:00"));
        {
            DetectCycleSQL yesterday;
            QVERIFY(yesterday.insertDate(cycle("2024-01-04 22:00:00.000", 8.0)));
            QVERIFY(yesterday.insertDate(cycle("2024-01-04 22:00:08.000", 8.1)));
        }
        rig.set(At("2024-01-05 08:00:00"));
        quint64 copy = 0;
        if (killed) {
            QVERIFY(RunUntilKilledAt(DayFilePoint::MovedAway, [] { DetectCycleSQL start; }));
            QVERIFY(!QFile::exists("DetectCycle.db"));
            copy = FileId("DetectCycle.db.new");
            QCOMPARE(work->readText("DetectCycle/time.txt"), QStringLiteral("2024-01-04"));
            rig.set(At("2024-01-05 08:30:00"));
        }
        {
            const DayFilePointHook hook([&copy](DayFilePoint at) {
                if (at == DayFilePoint::MovedAway)
                    copy = KeptFileId("DetectCycle.db.new", "copy-made-beside");
            });
            DetectCycleSQL::Instance();
        }
        QVERIFY(copy != 0);
        QCOMPARE(FileId("DetectCycle.db"), copy);
        QCOMPARE(cyclesIn("DetectCycle/2024-01-04.db").size(), 2);
        QCOMPARE(work->readText("DetectCycle/time.txt"), QStringLiteral("2024-01-05"));
        QVERIFY(DetectCycleSQL::instance->insertDate(cycle("2024-01-05 08:30:00.000", 9.0)));
        QCOMPARE(cyclesIn("DetectCycle.db"), QList<Row>({{"1", "2024-01-05 08:30:00.000", "9", "text"}}));
        QCOMPARE(leftBeside(), QStringList());
    }

    // Another program has DetectCycle.db open in a transaction when a start on a new date
    // comes: the file is not moved from under it, and no step of the start waits for it.
    // The file goes on collecting and keeps its date, so that the start that finds it free
    // archives it under the day it began, the other program's row with it.
    void heldAtAStartOnANewDate_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<LockHolder::Kind>("hold");
        QTest::newRow("rollback journal, written") << "delete" << LockHolder::Kind::Write;
        QTest::newRow("rollback journal, read") << "delete" << LockHolder::Kind::Read;
        QTest::newRow("write-ahead, written") << "wal" << LockHolder::Kind::Write;
        QTest::newRow("write-ahead, read") << "wal" << LockHolder::Kind::Read;
    }

    void heldAtAStartOnANewDate()
    {
        QFETCH(QString, mode);
        QFETCH(LockHolder::Kind, hold);
        StoreRig rig(1, 2, At("2024-01-04 22:00:00"));
        {
            DetectCycleSQL yesterday;
            QVERIFY(yesterday.insertDate(cycle("2024-01-04 22:00:00.000", 8.0)));
        }
        setJournalMode("DetectCycle.db", mode);
        auto other = std::make_unique<LockHolder>(work->file("DetectCycle.db"), true, hold);
        QVERIFY(other->isHolding());
        const bool writes = hold == LockHolder::Kind::Write;
        if (writes)
            QVERIFY(other->exec("INSERT INTO detect_cycle (roundstart, roundtime) "
                                "VALUES ('2024-01-04 23:59:59.000', '1')"));

        rig.set(At("2024-01-05 08:00:00"));
        const qint64 waitsBefore = SqliteWaits::OnThisThread();
        {
            DetectCycleSQL held;
            QCOMPARE(SqliteWaits::OnThisThread(), waitsBefore);
            QCOMPARE(held.date, QDate(2024, 1, 4));
            QCOMPARE(work->readText("DetectCycle/time.txt"), QStringLiteral("2024-01-04"));
            QVERIFY(QDir("DetectCycle").entryList({"*.db"}, QDir::Files).isEmpty());
            QString refused;
            QVERIFY2(other->commit(&refused), qPrintable(refused));
            other.reset();
            // The day goes on in the file it began.
            QVERIFY(held.insertDate(cycle("2024-01-05 08:00:01.000", 9.0)));
        }
        QCOMPARE(cyclesIn("DetectCycle.db").size(), writes ? 3 : 2);

        rig.set(At("2024-01-05 09:00:00"));
        DetectCycleSQL* store = DetectCycleSQL::Instance();
        QCOMPARE(store->date, QDate(2024, 1, 5));
        QCOMPARE(work->readText("DetectCycle/time.txt"), QStringLiteral("2024-01-05"));
        QStringList archived{"2024-01-04 22:00:00.000", "2024-01-05 08:00:01.000"};
        if (writes)
            archived.insert(1, "2024-01-04 23:59:59.000");
        QStringList starts;
        for (const Row& row : cyclesIn("DetectCycle/2024-01-04.db"))
            starts << row.value(1);
        QCOMPARE(starts, archived);
        QVERIFY(cyclesIn("DetectCycle.db").isEmpty());
        QVERIFY(store->insertDate(cycle("2024-01-05 09:00:00.000", 7.0)));
        QCOMPARE(cyclesIn("DetectCycle.db"), QList<Row>({{"1", "2024-01-05 09:00:00.000", "7", "text"}}));
        QCOMPARE(leftBeside(), QStringList());
    }

    // The same with another process, the sqlite3 shell: its COMMIT goes through after the
    // start (the moved file used to fail it with "disk I/O error"), and its row ends up in
    // the archive the next start makes.
    void scriptWritingAcrossTheStart()
    {
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (shell.isEmpty())
            QSKIP("the sqlite3 shell is not installed (tools/setup.sh installs it)");
        StoreRig rig(1, 2, At("2024-01-04 22:00:00"));
        {
            DetectCycleSQL yesterday;
            QVERIFY(yesterday.insertDate(cycle("2024-01-04 22:00:00.000", 8.0)));
        }
        LineProcess script;
        QVERIFY(script.Start(shell, {QStringLiteral("-bail"), work->file("DetectCycle.db")}));
        script.Send(QStringLiteral("BEGIN IMMEDIATE;"));
        script.Send(QStringLiteral("INSERT INTO detect_cycle (roundstart, roundtime) "
                                   "VALUES ('2024-01-04 23:59:59.000', '1');"));
        script.Send(QStringLiteral(".print holding"));
        QCOMPARE(script.WaitForLine(QStringLiteral("holding"), LineProcess::kEventWaitMs), QStringLiteral("holding"));
        QVERIFY(QFile::exists("DetectCycle.db-journal"));

        rig.set(At("2024-01-05 08:00:00"));
        const qint64 waitsBefore = SqliteWaits::OnThisThread();
        {
            DetectCycleSQL held;
            QCOMPARE(SqliteWaits::OnThisThread(), waitsBefore);
            QCOMPARE(held.date, QDate(2024, 1, 4));
            QVERIFY(!QFile::exists("DetectCycle/2024-01-04.db"));
            script.Send(QStringLiteral("COMMIT;"));
            script.Send(QStringLiteral(".print committed"));
            // -bail: an error in the COMMIT ends the shell before it prints.
            QCOMPARE(script.WaitForLine(QStringLiteral("committed"), LineProcess::kEventWaitMs),
                     QStringLiteral("committed"));
            script.Send(QStringLiteral(".quit"));
            QVERIFY(script.Stop());
        }

        rig.set(At("2024-01-05 09:00:00"));
        DetectCycleSQL::Instance();
        QCOMPARE(cyclesIn("DetectCycle/2024-01-04.db").size(), 2);
        QCOMPARE(cyclesIn("DetectCycle/2024-01-04.db").last().value(1), QStringLiteral("2024-01-04 23:59:59.000"));
        QVERIFY(cyclesIn("DetectCycle.db").isEmpty());
        QCOMPARE(work->readText("DetectCycle/time.txt"), QStringLiteral("2024-01-05"));
        QCOMPARE(leftBeside(), QStringList());
    }

    // The day DetectCycle.db holds first (time.txt), then the archived days, newest
    // first; no day twice.
    void dayList_data()
    {
        QTest::addColumn<QString>("begun");  // the day the store's file was begun
        QTest::addColumn<bool>("heldAtStart");
        QTest::addColumn<QStringList>("days");
        QTest::newRow("begun today") << "2024-01-05" << false << QStringList{"2024-01-05", "2024-01-03", "2024-01-02"};
        QTest::newRow("held at the start of a new date")
            << "2024-01-04" << true << QStringList{"2024-01-04", "2024-01-03", "2024-01-02"};
        QTest::newRow("clock gone back over an archived day")
            << "2024-01-03" << false << QStringList{"2024-01-03", "2024-01-02"};
    }

    void dayList()
    {
        QFETCH(QString, begun);
        QFETCH(bool, heldAtStart);
        QFETCH(QStringList, days);
        StoreRig rig(1, 2, QDateTime(QDate::fromString(begun, Qt::ISODate), QTime(10, 0)));
        {
            DetectCycleSQL first;
            QVERIFY(first.insertDate(cycle("2024-01-01 10:00:00.000", 8.0)));
        }
        for (const char* day : {"2024-01-02", "2024-01-03"})
            QVERIFY(QFile::copy("DetectCycle.db", QStringLiteral("DetectCycle/%1.db").arg(QLatin1String(day))));
        work->writeText("DetectCycle/notes.txt", "not a day");
        std::unique_ptr<LockHolder> other;
        if (heldAtStart) {
            other = std::make_unique<LockHolder>(work->file("DetectCycle.db"), true, LockHolder::Kind::Write);
            QVERIFY(other->isHolding());
            rig.set(At("2024-01-05 08:00:00"));
        }
        DetectCycleSQL* store = DetectCycleSQL::Instance();
        QCOMPARE(store->getDBName(), days);
        // The clock's date alone does not change the file's day.
        rig.set(At("2024-01-06 10:00:00"));
        QCOMPARE(store->getDBName(), days);
    }

    // Recording never goes through Qt's default connection, nor through the viewer's:
    // while the viewer shows an archived day, cycles still go into DetectCycle.db and
    // the day shown stays as it is.
    // Another program holds the file: cycles wait, up to kWaiting, and go in once it is
    // free; a cycle beyond them, or one the file refuses, is lost and counted.
    void heldFileCyclesWaitAndLostOnesAreCounted()
    {
        StoreRig rig(1, 2, At("2024-01-05 10:00:00"));
        DetectCycleSQL* store = DetectCycleSQL::Instance();
        QVERIFY(store->insertDate(cycle("2024-01-05 10:00:00.000", 10.0)));
        {
            LockHolder other(work->file("DetectCycle.db"));
            QVERIFY(other.isHolding());
            for (int i = 0; i < DetectCycleSQL::kWaiting; ++i)
                QVERIFY(store->insertDate(cycle("2024-01-05 10:00:10.000", 10.0)));
            QVERIFY(!store->insertDate(cycle("2024-01-05 11:00:00.000", 12.0)));
            QCOMPARE(store->WaitingCycles(), DetectCycleSQL::kWaiting);
            QCOMPARE(store->LostCycles(), 1);
            QVERIFY(!store->storeWaiting());
        }
        QVERIFY(store->storeWaiting());
        QCOMPARE(store->WaitingCycles(), 0);
        const QList<Row> rows = cyclesIn("DetectCycle.db");
        QCOMPARE(rows.size(), 1 + DetectCycleSQL::kWaiting);
        QCOMPARE(rows.last().value(1), QString("2024-01-05 10:00:10.000"));

        // A file that refuses the row (its table went) loses that cycle; the next one
        // makes the table again.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("drop"));
            db.setDatabaseName(work->file("DetectCycle.db"));
            QVERIFY(db.open() && QSqlQuery(db).exec("DROP TABLE detect_cycle"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("drop"));
        QVERIFY(!store->insertDate(cycle("2024-01-05 12:00:00.000", 9.0)));
        QCOMPARE(store->LostCycles(), 2);
        QVERIFY(store->insertDate(cycle("2024-01-05 12:00:09.000", 9.0)));
        QCOMPARE(cyclesIn("DetectCycle.db").size(), 1);
        QCOMPARE(store->LostCycles(), 2);
    }

    // A refused cycle closes the recording connection; the next cycle meets the file
    // cold. Held then by another program, that cycle waits and goes in at the release: a
    // hold met by the first statement is a hold, the table's making included. A file in
    // write-ahead mode held for writing still reads: a table left dropped is then missing
    // to the insert, but the making met the hold first.
    void heldAfterARefusalWaits_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<LockHolder::Kind>("hold");
        QTest::newRow("table dropped and made again by another program") << "drop" << LockHolder::Kind::WalExclusive;
        QTest::newRow("table dropped, held whole") << "drop left" << LockHolder::Kind::WalExclusive;
        QTest::newRow("table dropped, held for writing") << "drop left" << LockHolder::Kind::Exclusive;
        QTest::newRow("aborting trigger") << "trigger" << LockHolder::Kind::WalExclusive;
        QTest::newRow("full disk") << "full" << LockHolder::Kind::WalExclusive;
    }

    void heldAfterARefusalWaits()
    {
        QFETCH(QString, refusal);
        QFETCH(LockHolder::Kind, hold);
        StoreRig rig(1, 2, At("2024-01-05 10:00:00"));
        const LogShown logged;
        GlogCapture log;
        DetectCycleSQL* store = DetectCycleSQL::Instance();
        QVERIFY(store->insertDate(cycle("2024-01-05 10:00:00.000", 10.0)));
        auto other = [&](const char* sql) {
            bool ok = false;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
                db.setDatabaseName(work->file("DetectCycle.db"));
                ok = db.open() && QSqlQuery(db).exec(QString::fromLatin1(sql));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
            return ok;
        };
        if (refusal.startsWith("drop")) {
            QVERIFY(other("DROP TABLE detect_cycle"));
        } else if (refusal == "trigger") {
            QVERIFY(other("CREATE TRIGGER refuse BEFORE INSERT ON detect_cycle BEGIN SELECT RAISE(ABORT, 'refused'); "
                          "END"));
        }
        {
            std::unique_ptr<FileSizeLimit> full;
            if (refusal == "full")
                full = std::make_unique<FileSizeLimit>(1024);
            QVERIFY(!store->insertDate(cycle("2024-01-05 10:00:10.000", 10.0)));
        }
        QCOMPARE(store->LostCycles(), 1);
        QCOMPARE(store->WaitingCycles(), 0);
        // The table back as it was, then the file held.
        if (refusal == "drop") {
            QVERIFY(other("CREATE TABLE detect_cycle(idx INTEGER PRIMARY KEY, roundstart VARCHAR(32) NOT NULL, "
                          "roundtime VARCHAR(32) NOT NULL)"));
        } else if (refusal == "trigger") {
            QVERIFY(other("DROP TRIGGER refuse"));
        }
        {
            LockHolder holder(work->file("DetectCycle.db"), true, hold);
            QVERIFY(holder.isHolding());
            QVERIFY(store->insertDate(cycle("2024-01-05 10:00:20.000", 10.0)));
            QVERIFY(store->insertDate(cycle("2024-01-05 10:00:30.000", 10.0)));
            QCOMPARE(store->WaitingCycles(), 2);
            QCOMPARE(store->LostCycles(), 1);
        }
        QVERIFY(store->storeWaiting());
        QCOMPARE(store->LostCycles(), 1);
        QStringList starts;
        for (const Row& row : cyclesIn(work->file("DetectCycle.db")))
            starts << row.value(1).mid(11);
        const QStringList expected = refusal.startsWith("drop") ? QStringList{"10:00:20.000", "10:00:30.000"}
                                                       : QStringList{"10:00:00.000", "10:00:20.000", "10:00:30.000"};
        QCOMPARE(starts, expected);
        QCOMPARE(log.Matching({"held by another program"}).size(), 1);
        QCOMPARE(log.Matching({"Parameter count mismatch"}), QStringList());
    }

    // Cycles that waited for a held file meet a full disk once it is free: that is no
    // hold. They are tried one by one, each lost with the file's own reason, which the
    // log names once for the whole spell; the next cycle after it goes in again.
    void failedWriteWithCyclesWaitingIsNamed()
    {
        StoreRig rig(1, 2, At("2024-01-05 10:00:00"));
        GlogCapture log;
        DetectCycleSQL* store = DetectCycleSQL::Instance();
        QVERIFY(store->insertDate(cycle("2024-01-05 10:00:00.000", 10.0)));
        {
            LockHolder other(work->file("DetectCycle.db"));
            QVERIFY(other.isHolding());
            for (const char* start : {"2024-01-05 10:00:10.000", "2024-01-05 10:00:20.000", "2024-01-05 10:00:30.000"})
                QVERIFY(store->insertDate(cycle(start, 10.0)));
            QCOMPARE(store->WaitingCycles(), 3);
        }
        {
            FileSizeLimit full(1024);
            QVERIFY(full.isValid());
            store->storeWaiting();
            QCOMPARE(store->WaitingCycles(), 0);
            QCOMPARE(store->LostCycles(), 3);
            // A spell of refusals: the reason is not logged again.
            QVERIFY(!store->insertDate(cycle("2024-01-05 10:00:40.000", 10.0)));
            QCOMPARE(store->LostCycles(), 4);
        }
        const QStringList reasons = log.Matching({"E ", "DetectCycle.db refuses the cycle times: "});
        QCOMPARE(reasons.size(), 1);
        QVERIFY2(!reasons.first().contains("held") && !reasons.first().contains("locked"), qPrintable(reasons.first()));
        for (const char* start : {"10:00:10.000", "10:00:20.000", "10:00:30.000", "10:00:40.000"})
            QCOMPARE(log.Matching({"E ", "cycle time not stored in DetectCycle.db", start, "roundtime 10"}).size(), 1);
        QCOMPARE(log.Matching({"held by another program"}).size(), 1);  // the hold before, named once
        // The end of the hold says what became of the rows: none was written.
        QCOMPARE(log.Matching({"W ", "DetectCycle.db is free again; of the 3 waiting cycle time(s) 0 were written and 3 "
                                     "refused and lost (3 lost in all)"})
                     .size(),
                 1);
        QCOMPARE(log.Matching({"cycle times were written"}).size(), 0);

        QVERIFY(store->insertDate(cycle("2024-01-05 10:00:50.000", 10.0)));
        QCOMPARE(cyclesIn("DetectCycle.db").size(), 2);
        QCOMPARE(store->LostCycles(), 4);
    }

    // The last try of an orderly end: cycles still waiting for a held file are logged
    // whole with the count lost; a file freed before the end takes every one of them.
    void lastTryAtTheEnd_data()
    {
        QTest::addColumn<bool>("freedBeforeTheEnd");
        QTest::newRow("held to the end") << false;
        QTest::newRow("freed before the end") << true;
    }

    void lastTryAtTheEnd()
    {
        QFETCH(bool, freedBeforeTheEnd);
        StoreRig rig(1, 2, At("2024-01-05 10:00:00"));
        GlogCapture log;
        DetectCycleSQL* store = DetectCycleSQL::Instance();
        auto other = std::make_unique<LockHolder>(work->file("DetectCycle.db"));
        QVERIFY(other->isHolding());
        for (const char* start : {"2024-01-05 10:00:10.000", "2024-01-05 10:00:22.500", "2024-01-05 10:00:31.000"})
            QVERIFY(store->insertDate(cycle(start, 12.5)));
        if (freedBeforeTheEnd)
            other.reset();
        store->LastTry(0);
        QCOMPARE(store->WaitingCycles(), 0);
        QCOMPARE(cyclesIn("DetectCycle.db").size(), freedBeforeTheEnd ? 3 : 0);
        QCOMPARE(store->LostCycles(), freedBeforeTheEnd ? 0 : 3);
        const QStringList atTheEnd = log.Matching({"E ", "cycle time not stored in DetectCycle.db at the end: "});
        QCOMPARE(atTheEnd.size(), freedBeforeTheEnd ? 0 : 3);
        for (const QString& line : atTheEnd)
            QVERIFY2(line.contains("roundstart 2024-01-05 10:00:") && line.contains("roundtime 12.5"), qPrintable(line));
        QCOMPARE(log.Matching({"E ", "3 cycle time(s) still waiting for DetectCycle.db at the end are lost"}).size(),
                 freedBeforeTheEnd ? 0 : 1);
    }

    void connectionsApart()
    {
        StoreRig rig(1, 2, At("2024-01-05 10:00:00"));
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
            other.setDatabaseName(work->file("other.db"));
            QVERIFY(other.open());
        }
        {
            // An archived day with one cycle.
            DetectCycleSQL yesterday;
            QVERIFY(yesterday.insertDate(cycle("2024-01-04 10:00:00.000", 10.0)));
        }
        QVERIFY(QFile::rename("DetectCycle.db", "DetectCycle/2024-01-04.db"));
        DetectCycleSQL* store = DetectCycleSQL::Instance();
        QVERIFY(store->insertDate(cycle("2024-01-05 10:00:00.000", 10.0)));

        QSqlDatabase shown = store->readDB("DetectCycle/2024-01-04.db");
        QVERIFY(shown.isOpen());
        QVERIFY(store->insertDate(cycle("2024-01-05 10:00:10.000", 10.5)));
        QSqlQuery q(shown);
        QVERIFY(q.exec("SELECT COUNT(*) FROM detect_cycle") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(cyclesIn("DetectCycle.db").size(), 2);
        QCOMPARE(cyclesIn("DetectCycle/2024-01-04.db").size(), 1);
        QCOMPARE(QSqlDatabase::database().databaseName(), work->file("other.db"));
        QVERIFY(QSqlDatabase::database().isOpen());

        // A day that is not there is not made by looking at it.
        store->closeDB();
        QVERIFY(!store->readDB("DetectCycle/2023-12-31.db").isValid());
        QVERIFY(!QFile::exists("DetectCycle/2023-12-31.db"));
        store->setDefaultDB();
        QSqlDatabase today = store->readDB("DetectCycle.db");
        QSqlQuery t(today);
        QVERIFY(t.exec("SELECT COUNT(*) FROM detect_cycle") && t.next());
        QCOMPARE(t.value(0).toInt(), 2);
        t = QSqlQuery();
        store->closeDB();
        QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    }
};

QTEST_GUILESS_MAIN(TestDetectCycle)
#include "test_detectcycle.moc"
