// The operation record in RECORD.db, its daily files and the detection counters,
// checked in real SQLite files of a fresh working directory.

#include "core/catalogue.h"
#include "core/detectioncounts.h"
#include "core/ownerthread.h"
#include "core/recordstore.h"
#include "core/wizardpara.h"
#include "support/fileid.h"
#include "support/filesizelimit.h"
#include "support/glogcapture.h"
#include "support/lineprocess.h"
#include "support/lockholder.h"
#include "support/logshown.h"
#include "support/sqlitewaits.h"
#include "support/workdir.h"

#include <QtTest>

#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>

#include <glog/logging.h>

#include <memory>

namespace {

using Row = QStringList;  // recordtime, recordpassword, remarks

QList<Row> rowsOf(const QString& file)
{
    QList<Row> rows;
    const QString connection = QStringLiteral("check");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (QFile::exists(file) && db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT recordtime, recordpassword, remarks FROM RECORD ORDER BY rowid"));
            while (q.next())
                rows << Row{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

// A day file as the RECORD folder holds one: the empty copy with rows.
void fileWithRows(const QString& file, const QList<Row>& rows)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QVERIFY(QFile::copy(QStringLiteral("RECORDNULL.db"), file));
    const QString connection = QStringLiteral("fill");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        for (const Row& row : rows)
            QVERIFY(InsertOperationRecord(db, QTime::fromString(row[0], "hh.mm.ss"), row[1], row[2]));
    }
    QSqlDatabase::removeDatabase(connection);
}

}  // namespace

class TestOperationRecord : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        FLAGS_minloglevel = google::GLOG_FATAL;
        QVERIFY(SqliteWaits::Watch());
        // The three login-level texts, in two languages.
        gaLanStr[154][0] = QStringLiteral("高级用户");
        gaLanStr[155][0] = QStringLiteral("初级用户");
        gaLanStr[156][0] = QStringLiteral("未登录");
        gaLanStr[154][1] = QStringLiteral("Advanced");
        gaLanStr[155][1] = QStringLiteral("Primary");
        gaLanStr[156][1] = QStringLiteral("Unlogged");
    }

    void init()
    {
        work = std::make_unique<WorkDir>();
        QVERIFY(work->isValid());
        gLan = 1;
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbRecord"));
        db.setDatabaseName(QStringLiteral("RECORD.db"));
    }

    void cleanup()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("dbRecord"));
        work.reset();
    }

    void levelText_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("text");
        QTest::newRow("advanced") << 1 << 2 << "Advanced";
        QTest::newRow("primary") << 1 << 1 << "Primary";
        QTest::newRow("nobody") << 1 << 0 << "Unlogged";
        QTest::newRow("unknown level") << 1 << 7 << "Unlogged";
        QTest::newRow("nobody, Chinese") << 0 << 0 << QStringLiteral("未登录");
        QTest::newRow("advanced, Chinese") << 0 << 2 << QStringLiteral("高级用户");
    }

    void levelText()
    {
        QFETCH(int, language);
        QFETCH(int, level);
        QFETCH(QString, text);
        gLan = language;
        QCOMPARE(RecordLevelText(level), text);
        QVERIFY(InsertOperationRecord(db, QTime(7, 8, 9), RecordLevelText(level), QStringLiteral("x")));
        QCOMPARE(rowsOf("RECORD.db"), QList<Row>({{"07.08.09", text, "x"}}));
    }

    // Every text is recorded as itself: nothing in it can alter the statement.
    void textKeptAsItIs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "Start detection";
        QTest::newRow("quote") << "O'Brien's mould";
        QTest::newRow("statement in the text") << "x'); DELETE FROM RECORD; --";
        QTest::newRow("double quotes and percent") << "\"%1\" 100%";
        QTest::newRow("Chinese") << QStringLiteral("IO通讯异常");
        QTest::newRow("line break") << "line 1\nline 2";
        QTest::newRow("empty") << "";
    }

    void textKeptAsItIs()
    {
        QFETCH(QString, text);
        QVERIFY(InsertOperationRecord(db, QTime(23, 59, 59), "Unlogged", "earlier"));
        QVERIFY(InsertOperationRecord(db, QTime(23, 59, 59), "Unlogged", text));
        // Two records of the same second both stay.
        QCOMPARE(rowsOf("RECORD.db"),
                 QList<Row>({{"23.59.59", "Unlogged", "earlier"}, {"23.59.59", "Unlogged", text}}));
    }

    void clearAndReopen()
    {
        QVERIFY(InsertOperationRecord(db, QTime(1, 2, 3), "Primary", "a"));
        db.close();
        QVERIFY(ClearOperationRecord(db));
        QVERIFY(rowsOf("RECORD.db").isEmpty());
        db.close();
        QVERIFY(InsertOperationRecord(db, QTime(1, 2, 4), "Primary", "b"));
        QCOMPARE(rowsOf("RECORD.db").size(), 1);
    }

    void lostWhenFileDoesNotOpen()
    {
        db.setDatabaseName(work->file("missing/folder/RECORD.db"));
        QVERIFY(!InsertOperationRecord(db, QTime(1, 2, 3), "Primary", "lost"));
        QVERIFY(!ClearOperationRecord(db));
    }

    // Another program holds RECORD.db before the connection has read the file: the
    // record's first statement (its prepare) meets the hold. The line waits, the hold is
    // named once, and it goes in at the release; nothing is lost.
    void heldFileRecordWaitsOnAColdConnection_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::newRow("fresh connection") << "fresh";
        QTest::newRow("closed by the day change") << "day change";
        QTest::newRow("warm connection") << "warm";
    }

    void heldFileRecordWaitsOnAColdConnection()
    {
        QFETCH(QString, connection);
        const LogShown logged;
        GlogCapture log;
        HeldWriteQueue queue("record", 100);
        if (connection == "day change") {
            QString date = QStringLiteral("2024-05-06");
            QVERIFY(queue.Add(db, "before", OperationRecordLine(QTime(23, 59, 0), "Primary", "before")));
            QCOMPARE(CheckRecordDay(db, QDate(2024, 5, 7), date, QDir(QStringLiteral("./RECORD"))),
                     RecordDayCheck::Rotated);
            QVERIFY(!db.isOpen());
        } else if (connection == "warm") {
            QVERIFY(db.open());
            QSqlQuery(db).exec(QStringLiteral("SELECT COUNT(*) FROM RECORD"));
        }
        {
            LockHolder other(work->file("RECORD.db"));
            QVERIFY(other.isHolding());
            QVERIFY(queue.Add(db, "first", OperationRecordLine(QTime(8, 0, 1), "Primary", "first")));
            QVERIFY(queue.Add(db, "second", OperationRecordLine(QTime(8, 0, 2), "Primary", "second")));
            QCOMPARE(queue.Waiting(), 2);
            QCOMPARE(queue.Lost(), 0);
        }
        QVERIFY(queue.Flush(db));
        QCOMPARE(queue.Lost(), 0);
        QCOMPARE(rowsOf("RECORD.db"), QList<Row>({{"08.00.01", "Primary", "first"}, {"08.00.02", "Primary", "second"}}));
        QCOMPARE(log.Matching({"W ", "RECORD.db is held by another program"}).size(), 1);
        QCOMPARE(log.Matching({"E "}), QStringList());
    }

    // A real refusal is never a hold: each line is lost at once, logged whole, with the
    // file's own reason named once; nothing waits.
    void refusedRecordIsLostAndNeverHeld_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no RECORD table") << "no table" << "no such table";
        QTest::newRow("read-only file") << "read-only" << "readonly";
        QTest::newRow("full disk") << "full" << "disk I/O error";
    }

    void refusedRecordIsLostAndNeverHeld()
    {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        const LogShown logged;
        if (how == "no table") {
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("DROP TABLE RECORD")));
            db.close();
        } else if (how == "read-only") {
            // Root writes files whatever their mode says: the file is read-only to this
            // connection from its opening on.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        }
        GlogCapture log;
        HeldWriteQueue queue("record", 100);
        std::unique_ptr<FileSizeLimit> full;
        if (how == "full") {
            // Room for nothing more than the empty file holds already.
            full = std::make_unique<FileSizeLimit>(QFileInfo(work->file("RECORD.db")).size());
            QVERIFY(full->isValid());
            for (int i = 0; i < 200 && queue.Lost() == 0; ++i)
                queue.Add(db, QStringLiteral("filler %1").arg(i),
                          OperationRecordLine(QTime(7, 0, 0), "Primary", QString(400, QLatin1Char('x'))));
            QCOMPARE(queue.Lost(), 1);
        }
        const int lostBefore = queue.Lost();
        QVERIFY(!queue.Add(db, "recordtime 08.00.01, first", OperationRecordLine(QTime(8, 0, 1), "Primary", "first")));
        QVERIFY(!queue.Add(db, "recordtime 08.00.02, second", OperationRecordLine(QTime(8, 0, 2), "Primary", "second")));
        full.reset();
        QCOMPARE(queue.Waiting(), 0);
        QCOMPARE(queue.Lost(), lostBefore + 2);
        const QStringList reasons = log.Matching({"E ", "RECORD.db refuses the records: "});
        QCOMPARE(reasons.size(), 1);
        QVERIFY2(reasons.first().contains(reason, Qt::CaseInsensitive), qPrintable(reasons.first()));
        QVERIFY2(!reasons.first().contains("Parameter count mismatch"), qPrintable(reasons.first()));
        for (const char* row : {"recordtime 08.00.01, first", "recordtime 08.00.02, second"})
            QCOMPARE(log.Matching({"E ", "record not stored in RECORD.db", row}).size(), 1);
        QCOMPARE(log.Matching({"held by another program"}), QStringList());
    }

    // Across midnight: yesterday's file goes to the RECORD folder with its rows, an
    // empty file takes its place and the next record lands there.
    void dayChange()
    {
        work->writeText("time.txt", "2024-05-06");
        QString date = QStringLiteral("2024-05-06");
        const QDir recordDir(QStringLiteral("./RECORD"));
        QVERIFY(InsertOperationRecord(db, QTime(23, 59, 10), "Advanced", "one"));
        QVERIFY(InsertOperationRecord(db, QTime(23, 59, 50), "Advanced", "two"));

        QCOMPARE(CheckRecordDay(db, QDate(2024, 5, 6), date, recordDir), RecordDayCheck::SameDay);
        QVERIFY(db.isOpen());
        QCOMPARE(rowsOf("RECORD.db").size(), 2);

        QCOMPARE(CheckRecordDay(db, QDate(2024, 5, 7), date, recordDir), RecordDayCheck::Rotated);
        QVERIFY(!db.isOpen());
        QCOMPARE(date, QStringLiteral("2024-05-07"));
        QCOMPARE(work->readText("time.txt"), QStringLiteral("2024-05-07"));
        QCOMPARE(rowsOf("RECORD/2024-05-06.db"),
                 QList<Row>({{"23.59.10", "Advanced", "one"}, {"23.59.50", "Advanced", "two"}}));
        QVERIFY(QFile::exists("RECORD.db"));
        QVERIFY(rowsOf("RECORD.db").isEmpty());

        QVERIFY(InsertOperationRecord(db, QTime(0, 0, 30), "Unlogged", "three"));
        QCOMPARE(rowsOf("RECORD.db"), QList<Row>({{"00.00.30", "Unlogged", "three"}}));

        // A start after days off moves the last file under its own date only.
        QCOMPARE(CheckRecordDay(db, QDate(2024, 5, 10), date, recordDir), RecordDayCheck::Rotated);
        QCOMPARE(QDir("RECORD").entryList(QDir::Files), QStringList({"2024-05-06.db", "2024-05-07.db"}));
        QCOMPARE(rowsOf("RECORD/2024-05-07.db").size(), 1);
    }

    // A move that fails keeps the file and its records where they are; the next
    // check tries again and loses nothing.
    void failedMoveKeepsRecords()
    {
        work->writeText("time.txt", "2024-05-06");
        QString date = QStringLiteral("2024-05-06");
        QVERIFY(QDir("RECORD").removeRecursively());
        work->writeText("RECORD", "a file where the folder should be");
        const QDir recordDir(QStringLiteral("./RECORD"));
        QVERIFY(InsertOperationRecord(db, QTime(23, 59, 10), "Advanced", "before"));

        QCOMPARE(CheckRecordDay(db, QDate(2024, 5, 7), date, recordDir), RecordDayCheck::MoveFailed);
        QCOMPARE(date, QStringLiteral("2024-05-06"));
        QCOMPARE(work->readText("time.txt"), QStringLiteral("2024-05-06"));
        QCOMPARE(rowsOf("RECORD.db").size(), 1);

        QVERIFY(InsertOperationRecord(db, QTime(0, 0, 10), "Advanced", "after"));
        QCOMPARE(rowsOf("RECORD.db").size(), 2);

        QVERIFY(QFile::remove("RECORD"));
        QCOMPARE(CheckRecordDay(db, QDate(2024, 5, 7), date, recordDir), RecordDayCheck::Rotated);
        QCOMPARE(rowsOf("RECORD/2024-05-06.db"),
                 QList<Row>({{"23.59.10", "Advanced", "before"}, {"00.00.10", "Advanced", "after"}}));
        QVERIFY(rowsOf("RECORD.db").isEmpty());
        QCOMPARE(date, QStringLiteral("2024-05-07"));
    }

    // The clock went back over a day that already has its file: both sets of
    // records are kept in it.
    void dayFileAlreadyThere()
    {
        QString date = QStringLiteral("2024-05-06");
        const QDir recordDir(QStringLiteral("./RECORD"));
        QVERIFY(InsertOperationRecord(db, QTime(10, 0, 0), "Primary", "first visit"));
        QCOMPARE(CheckRecordDay(db, QDate(2024, 5, 7), date, recordDir), RecordDayCheck::Rotated);
        date = QStringLiteral("2024-05-06");  // the date set back
        QVERIFY(InsertOperationRecord(db, QTime(11, 0, 0), "Primary", "second visit"));
        QCOMPARE(CheckRecordDay(db, QDate(2024, 5, 7), date, recordDir), RecordDayCheck::Rotated);
        QCOMPARE(rowsOf("RECORD/2024-05-06.db"),
                 QList<Row>({{"10.00.00", "Primary", "first visit"}, {"11.00.00", "Primary", "second visit"}}));
        QVERIFY(rowsOf("RECORD.db").isEmpty());
    }

    // A kill at any step of the day change, then a start: every record of the day is
    // in its day file exactly once, and the new day's file takes records.
    void killAtEachStepOfTheDayChange_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("dayFileThere");
        const QList<QPair<const char*, RecordDayStep>> steps = {
            {"day copy ready", RecordDayStep::DayCopyReady}, {"records copied", RecordDayStep::RecordsCopied},
            {"committed", RecordDayStep::Committed}, {"day file in place", RecordDayStep::DayFileInPlace},
            {"date written", RecordDayStep::DateWritten}};
        for (const auto& [name, step] : steps) {
            QTest::addRow("%s, new day file", name) << int(step) << false;
            QTest::addRow("%s, day file already there", name) << int(step) << true;
        }
    }

    void killAtEachStepOfTheDayChange()
    {
        QFETCH(int, step);
        QFETCH(bool, dayFileThere);
        const QDir recordDir(QStringLiteral("./RECORD"));
        QList<Row> expected;
        QString date = QStringLiteral("2024-05-06");
        work->writeText("time.txt", date.toUtf8());
        if (dayFileThere) {
            // The clock went back over a day that has its file already.
            QVERIFY(InsertOperationRecord(db, QTime(9, 0, 0), "Primary", "earlier visit"));
            QCOMPARE(CheckRecordDay(db, QDate(2024, 5, 7), date, recordDir), RecordDayCheck::Rotated);
            date = QStringLiteral("2024-05-06");
            QVERIFY(WriteRecordDate(QDir::current(), date));
            expected << Row{"09.00.00", "Primary", "earlier visit"};
        }
        QVERIFY(InsertOperationRecord(db, QTime(23, 59, 0), "Primary", "one"));
        QVERIFY(InsertOperationRecord(db, QTime(23, 59, 30), "Primary", "two"));
        expected << Row{"23.59.00", "Primary", "one"} << Row{"23.59.30", "Primary", "two"};

        SetRecordDayFault([step](RecordDayStep at) { return int(at) != step; });
        CheckRecordDay(db, QDate(2024, 5, 7), date, recordDir);
        SetRecordDayFault({});

        // The next start, as the main window makes it.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("dbRecord"));
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbRecord"));
        db.setDatabaseName(QStringLiteral("RECORD.db"));
        RecoverRecordFiles(QStringLiteral("RECORD.db"), recordDir);
        QVERIFY(QFileInfo(QStringLiteral("RECORD.db")).size() > 0);
        QString restarted = ReadRecordDate(QDir::current(), QDate(2024, 5, 7));
        CheckRecordDay(db, QDate(2024, 5, 7), restarted, recordDir);

        QCOMPARE(rowsOf("RECORD/2024-05-06.db"), expected);
        QCOMPARE(restarted, QStringLiteral("2024-05-07"));
        QCOMPARE(work->readText("time.txt"), QStringLiteral("2024-05-07"));
        QVERIFY(rowsOf("RECORD.db").isEmpty());
        QVERIFY(InsertOperationRecord(db, QTime(0, 1, 0), "Primary", "next day"));
        QCOMPARE(rowsOf("RECORD.db").size(), 1);
        QCOMPARE(recordDir.entryList(QDir::Files), QStringList{"2024-05-06.db"});
        QVERIFY(!QFile::exists("RECORD.db.new"));
    }

    // RECORD.db removed while the program runs: the day change puts an empty copy in its
    // place, made whole beside it. Killed before the rename, the copy is left beside: the
    // next start puts it in place, never a file opened bare under the name.
    void killBeforeTheEmptyCopyTakesARemovedFilesPlace()
    {
        const QDir recordDir(QStringLiteral("./RECORD"));
        QString date = QStringLiteral("2024-05-06");
        work->writeText("time.txt", date.toUtf8());
        QVERIFY(InsertOperationRecord(db, QTime(23, 0, 0), "Primary", "gone with the file"));
        db.close();
        QVERIFY(QFile::remove("RECORD.db"));
        {
            SetRecordDayFault([](RecordDayStep at) { return at != RecordDayStep::EmptyCopyReady; });
            const auto noFault = qScopeGuard([] { SetRecordDayFault({}); });
            QCOMPARE(CheckRecordDay(db, QDate(2024, 5, 7), date, recordDir), RecordDayCheck::MoveFailed);
        }
        QVERIFY(!QFile::exists("RECORD.db"));
        const quint64 copy = FileId("RECORD.db.new");
        QVERIFY(copy != 0);

        // The next start, as the main window makes it.
        RecoverRecordFiles(QStringLiteral("RECORD.db"), recordDir);
        QCOMPARE(FileId("RECORD.db"), copy);
        QVERIFY(!QFile::exists("RECORD.db.new"));
        QString restarted = ReadRecordDate(QDir::current(), QDate(2024, 5, 7));
        QCOMPARE(CheckRecordDay(db, QDate(2024, 5, 7), restarted, recordDir), RecordDayCheck::Rotated);
        QVERIFY(InsertOperationRecord(db, QTime(0, 1, 0), "Primary", "next day"));
        QCOMPARE(rowsOf("RECORD.db"), QList<Row>({{"00.01.00", "Primary", "next day"}}));
        QVERIFY(rowsOf("RECORD/2024-05-06.db").isEmpty());
    }

    // What a kill left in the RECORD folder in the versions that moved RECORD.db: a
    // day's rows pending beside its day file. The start merges them once, also when a
    // kill cuts the merge short.
    void pendingDayFileOfAnEarlierVersion_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("no kill") << -1;
        QTest::newRow("kill, merge built") << int(RecordDayStep::MergeBuilt);
        QTest::newRow("kill, merge marked") << int(RecordDayStep::MergeMarked);
    }

    void pendingDayFileOfAnEarlierVersion()
    {
        QFETCH(int, step);
        const QDir recordDir(QStringLiteral("./RECORD"));
        QVERIFY(recordDir.mkpath("."));
        fileWithRows("RECORD/2024-05-06.db", {{"09.00.00", "Primary", "earlier visit"}});
        fileWithRows("RECORD/2024-05-06.db.pending", {{"23.59.00", "Primary", "one"}});
        if (step >= 0) {
            SetRecordDayFault([step](RecordDayStep at) { return int(at) != step; });
            RecoverRecordFiles(QStringLiteral("RECORD.db"), recordDir);
            SetRecordDayFault({});
        }
        RecoverRecordFiles(QStringLiteral("RECORD.db"), recordDir);
        QCOMPARE(rowsOf("RECORD/2024-05-06.db"),
                 QList<Row>({{"09.00.00", "Primary", "earlier visit"}, {"23.59.00", "Primary", "one"}}));
        QCOMPARE(recordDir.entryList(QDir::Files), QStringList{"2024-05-06.db"});
    }

    // Another program holds RECORD.db across midnight: the file is never moved or
    // emptied under it, and every line goes into the file of the day that was current
    // when it was made. Lines made before the day change (also after midnight) belong
    // to the ended day; the day changes at the first check that finds the file free.
    void heldAcrossTheDayChange_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("dayFileThere");
        QTest::newRow("written (BEGIN EXCLUSIVE)") << int(LockHolder::Kind::Exclusive) << false;
        QTest::newRow("written (BEGIN IMMEDIATE)") << int(LockHolder::Kind::Write) << false;
        QTest::newRow("read") << int(LockHolder::Kind::Read) << false;
        QTest::newRow("written, day file already there") << int(LockHolder::Kind::Exclusive) << true;
    }

    void heldAcrossTheDayChange()
    {
        QFETCH(int, kind);
        QFETCH(bool, dayFileThere);
        const LogShown logged;
        GlogCapture log;
        const QDir recordDir(QStringLiteral("./RECORD"));
        QList<Row> ended;
        if (dayFileThere) {
            fileWithRows("RECORD/2024-05-06.db", {{"09.00.00", "Primary", "earlier visit"}});
            ended << Row{"09.00.00", "Primary", "earlier visit"};
        }
        QString date = QStringLiteral("2024-05-06");
        work->writeText("time.txt", date.toUtf8());
        HeldWriteQueue queue("record", 100);
        const auto line = [&](const QTime& at, const QString& text) {
            return queue.Add(db, text, OperationRecordLine(at, "Primary", text));
        };
        QVERIFY(line(QTime(23, 50, 0), "stored"));
        {
            LockHolder other(work->file("RECORD.db"), true, LockHolder::Kind(kind));
            QVERIFY(other.isHolding());
            QVERIFY(line(QTime(23, 59, 30), "waited"));
            QCOMPARE(queue.Waiting(), 1);
            // The day change meets the hold at once: it never waits for the file, neither
            // in the flush of the waiting line nor in the move that reaches the file.
            const qint64 waitsBefore = SqliteWaits::OnThisThread();
            QCOMPARE(CheckRecordDay(db, queue, QDate(2024, 5, 7), date, recordDir), RecordDayCheck::Held);
            QCOMPARE(SqliteWaits::OnThisThread(), waitsBefore);
            // A line made after midnight but before the day change: still the ended day's.
            QVERIFY(line(QTime(0, 0, 30), "after midnight, before the change"));
            // With no line waiting in the call, the held file alone keeps the day.
            QCOMPARE(CheckRecordDay(db, QDate(2024, 5, 7), date, recordDir), RecordDayCheck::Held);
            QCOMPARE(SqliteWaits::OnThisThread(), waitsBefore);
            QCOMPARE(date, QStringLiteral("2024-05-06"));
            QCOMPARE(work->readText("time.txt"), QStringLiteral("2024-05-06"));
            QCOMPARE(recordDir.entryList(QDir::Files), dayFileThere ? QStringList{"2024-05-06.db"} : QStringList());
        }
        QCOMPARE(queue.Lost(), 0);
        QVERIFY(queue.Flush(db));
        QCOMPARE(CheckRecordDay(db, queue, QDate(2024, 5, 7), date, recordDir), RecordDayCheck::Rotated);
        QVERIFY(line(QTime(0, 1, 42), "after the change"));
        ended << Row{"23.50.00", "Primary", "stored"} << Row{"23.59.30", "Primary", "waited"}
              << Row{"00.00.30", "Primary", "after midnight, before the change"};
        QCOMPARE(rowsOf("RECORD/2024-05-06.db"), ended);
        QCOMPARE(rowsOf("RECORD.db"), QList<Row>({{"00.01.42", "Primary", "after the change"}}));
        QCOMPARE(date, QStringLiteral("2024-05-07"));
        QCOMPARE(work->readText("time.txt"), QStringLiteral("2024-05-07"));
        QCOMPARE(recordDir.entryList(QDir::Files), QStringList{"2024-05-06.db"});
        QCOMPARE(queue.Lost(), 0);
        QCOMPARE(log.Matching({"E "}), QStringList());
    }

    // The other program lets go between the flush of the waiting line and the day
    // change: the line still waits, so the day stays until it is in its file.
    void lineStillWaitingKeepsTheDay()
    {
        QString date = QStringLiteral("2024-05-06");
        const QDir recordDir(QStringLiteral("./RECORD"));
        HeldWriteQueue queue("record", 100);
        int heldTries = 2;  // the line's first write and the day check's flush meet the hold
        const HeldWriteQueue::Writer line = OperationRecordLine(QTime(23, 59, 30), "Primary", "waited");
        queue.Add(db, "waited", [&heldTries, line](QSqlDatabase& to, QString* why) {
            return heldTries-- > 0 ? HeldWriteQueue::Write::Held : line(to, why);
        });
        QCOMPARE(queue.Waiting(), 1);
        QCOMPARE(CheckRecordDay(db, queue, QDate(2024, 5, 7), date, recordDir), RecordDayCheck::Held);
        QCOMPARE(date, QStringLiteral("2024-05-06"));
        QVERIFY(queue.Flush(db));
        QCOMPARE(CheckRecordDay(db, queue, QDate(2024, 5, 7), date, recordDir), RecordDayCheck::Rotated);
        QCOMPARE(rowsOf("RECORD/2024-05-06.db"), QList<Row>({{"23.59.30", "Primary", "waited"}}));
        QVERIFY(rowsOf("RECORD.db").isEmpty());
    }

    // The ended day's file held by another program (a viewer of the day the clock went
    // back over): nothing changes until it is free.
    void heldDayFileKeepsTheDay()
    {
        fileWithRows("RECORD/2024-05-06.db", {{"09.00.00", "Primary", "earlier visit"}});
        QString date = QStringLiteral("2024-05-06");
        QVERIFY(InsertOperationRecord(db, QTime(23, 59, 0), "Primary", "kept"));
        {
            LockHolder viewer(work->file("RECORD/2024-05-06.db"), true, LockHolder::Kind::Read);
            QVERIFY(viewer.isHolding());
            const qint64 waitsBefore = SqliteWaits::OnThisThread();
            QCOMPARE(CheckRecordDay(db, QDate(2024, 5, 7), date, QDir("./RECORD")), RecordDayCheck::Held);
            QCOMPARE(SqliteWaits::OnThisThread(), waitsBefore);
            QCOMPARE(date, QStringLiteral("2024-05-06"));
            QCOMPARE(rowsOf("RECORD.db").size(), 1);
        }
        QCOMPARE(CheckRecordDay(db, QDate(2024, 5, 7), date, QDir("./RECORD")), RecordDayCheck::Rotated);
        QCOMPARE(rowsOf("RECORD/2024-05-06.db"),
                 QList<Row>({{"09.00.00", "Primary", "earlier visit"}, {"23.59.00", "Primary", "kept"}}));
    }

    // Another program (the sqlite3 shell, a process of its own) writes RECORD.db in a
    // transaction open across the check: its COMMIT succeeds, its row is in the ended
    // day's file, and no journal of it is left beside the file or played into it.
    void scriptWritingAcrossTheCheck()
    {
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (shell.isEmpty())
            QSKIP("the sqlite3 shell is not installed (tools/setup.sh installs it)");
        QString date = QStringLiteral("2024-05-06");
        const QDir recordDir(QStringLiteral("./RECORD"));
        QVERIFY(InsertOperationRecord(db, QTime(23, 59, 42), "Primary", "start"));
        db.close();
        LineProcess script;
        QVERIFY(script.Start(shell, {QStringLiteral("-bail"), work->file("RECORD.db")}));
        script.Send(QStringLiteral("BEGIN IMMEDIATE;"));
        script.Send(QStringLiteral("INSERT INTO RECORD VALUES('23.59.50', 'script', 'its own line');"));
        script.Send(QStringLiteral(".print holding"));
        QCOMPARE(script.WaitForLine(QStringLiteral("holding"), LineProcess::kEventWaitMs), QStringLiteral("holding"));
        QVERIFY(QFile::exists("RECORD.db-journal"));

        const qint64 waitsBefore = SqliteWaits::OnThisThread();
        QCOMPARE(CheckRecordDay(db, QDate(2024, 5, 7), date, recordDir), RecordDayCheck::Held);
        QCOMPARE(SqliteWaits::OnThisThread(), waitsBefore);
        QVERIFY(!QFile::exists("RECORD/2024-05-06.db"));
        QCOMPARE(date, QStringLiteral("2024-05-06"));

        script.Send(QStringLiteral("COMMIT;"));
        script.Send(QStringLiteral(".print committed"));
        // -bail: an error in the COMMIT ends the shell before it prints.
        QCOMPARE(script.WaitForLine(QStringLiteral("committed"), LineProcess::kEventWaitMs),
                 QStringLiteral("committed"));
        script.Send(QStringLiteral(".quit"));
        QVERIFY(script.Stop());
        QVERIFY(!QFile::exists("RECORD.db-journal"));

        QCOMPARE(CheckRecordDay(db, QDate(2024, 5, 7), date, recordDir), RecordDayCheck::Rotated);
        QCOMPARE(rowsOf("RECORD/2024-05-06.db"),
                 QList<Row>({{"23.59.42", "Primary", "start"}, {"23.59.50", "script", "its own line"}}));
        QVERIFY(rowsOf("RECORD.db").isEmpty());
        QCOMPARE(CountOf(work->file("RECORD.db"), "select count(*) from pragma_integrity_check where "
                                                  "integrity_check = 'ok'"),
                 1);
        QVERIFY(!QFile::exists("RECORD.db-journal"));
    }

    // Without its empty copy (missing RECORDNULL.db, or no room to write it) the day's
    // file stays in place with its records and its date.
    void noEmptyCopyKeepsTheDay()
    {
        work->writeText("time.txt", "2024-05-06");
        QString date = QStringLiteral("2024-05-06");
        QVERIFY(InsertOperationRecord(db, QTime(23, 59, 0), "Primary", "kept"));
        QVERIFY(QFile::rename("RECORDNULL.db", "RECORDNULL.away"));
        QCOMPARE(CheckRecordDay(db, QDate(2024, 5, 7), date, QDir("./RECORD")), RecordDayCheck::MoveFailed);
        QCOMPARE(date, QStringLiteral("2024-05-06"));
        QCOMPARE(work->readText("time.txt"), QStringLiteral("2024-05-06"));
        QCOMPARE(rowsOf("RECORD.db").size(), 1);
        QVERIFY(QDir("RECORD").entryList(QDir::Files).isEmpty());

        QVERIFY(QFile::rename("RECORDNULL.away", "RECORDNULL.db"));
        QCOMPARE(CheckRecordDay(db, QDate(2024, 5, 7), date, QDir("./RECORD")), RecordDayCheck::Rotated);
        QCOMPARE(rowsOf("RECORD/2024-05-06.db").size(), 1);
    }

    // Only a whole date is taken from time.txt; anything else counts as no file.
    void recordDateFile_data()
    {
        QTest::addColumn<QByteArray>("content");  // "-": no file
        QTest::addColumn<QString>("date");
        QTest::newRow("date") << QByteArray("2024-05-06") << "2024-05-06";
        QTest::newRow("date and line end") << QByteArray("2024-05-06\n") << "2024-05-06";
        QTest::newRow("no file") << QByteArray("-") << "2024-06-01";
        QTest::newRow("0 bytes (full disk)") << QByteArray() << "2024-06-01";
        QTest::newRow("blanks") << QByteArray("   \n") << "2024-06-01";
        QTest::newRow("garbled") << QByteArray("\x01\xff" "20") << "2024-06-01";
        QTest::newRow("half a date") << QByteArray("2024-0") << "2024-06-01";
        QTest::newRow("no such day") << QByteArray("2024-02-30") << "2024-06-01";
        QTest::newRow("a path") << QByteArray("../../etc") << "2024-06-01";
    }

    void recordDateFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, date);
        QFile::remove("time.txt");
        if (content != "-")
            work->writeText("time.txt", content);
        QCOMPARE(ReadRecordDate(QDir::current(), QDate(2024, 6, 1)), date);
        if (date == QLatin1String("2024-06-01"))
            QCOMPARE(work->readText("time.txt"), date);
    }

    // A record made on another thread is written on the thread that owns the
    // connection, with the time of the call.
    void recordFromAnotherThread()
    {
        QObject owner;
        QThread* ranOn = nullptr;
        QVERIFY(InsertOperationRecord(db, QTime(8, 0, 0), "Unlogged", "opened here"));
        std::unique_ptr<QThread> io(QThread::create([&] {
            const QTime at(8, 0, 1);
            RunOnOwnerThread(&owner, [&, at] {
                ranOn = QThread::currentThread();
                InsertOperationRecord(db, at, "Unlogged", QStringLiteral("IO link back"));
            });
        }));
        io->start();
        QVERIFY(io->wait(10000));
        QVERIFY(!ranOn);  // not written from the I/O thread
        QTRY_VERIFY(ranOn);
        QCOMPARE(ranOn, QThread::currentThread());
        QCOMPARE(rowsOf("RECORD.db").last(), Row({"08.00.01", "Unlogged", "IO link back"}));
    }

    void readCounts_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<int>>("expected");  // all0, fail0, all1, fail1, ...
        const QList<int> zeros(16, 0);
        QList<int> four = zeros;
        four[0] = 5, four[1] = 1, four[2] = 7, four[3] = 0;
        QList<int> limits = zeros;
        limits[0] = 100000000;
        limits[3] = 12;
        QList<int> full;
        QByteArray fullText;
        for (int i = 0; i < 16; ++i) {
            full << i * 1000 + 3;
            fullText += QByteArray::number(i * 1000 + 3) + ' ';
        }
        QList<int> garbage = zeros;
        garbage[0] = 12;
        QTest::newRow("missing file") << QByteArray() << zeros;
        QTest::newRow("empty file") << QByteArray("") << zeros;
        QTest::newRow("four numbers") << QByteArray("5 1 7 0") << four;
        QTest::newRow("limit kept, above and negative read as 0")
            << QByteArray("100000000 100000001 -1 12 99999999999") << limits;
        QTest::newRow("sixteen numbers") << fullText << full;
        QTest::newRow("garbage ends the numbers") << QByteArray("12 abc 7") << garbage;
        QTest::newRow("line breaks between numbers") << QByteArray("5\n1\r\n7 0\n") << four;
    }

    void readCounts()
    {
        QFETCH(QByteArray, content);
        QFETCH(QList<int>, expected);
        if (!content.isNull())
            work->writeText("count.txt", content);
        int all[8];
        int fail[8];
        std::fill(all, all + 8, -5);
        std::fill(fail, fail + 8, -5);
        ReadDetectionCounts("count.txt", all, fail);
        QList<int> got;
        for (int i = 0; i < 8; ++i)
            got << all[i] << fail[i];
        QCOMPARE(got, expected);
    }

    void writeCounts()
    {
        work->writeText("count.txt", QByteArray(400, '9'));
        int all[8];
        int fail[8];
        for (int i = 0; i < 8; ++i) {
            all[i] = i * 10 + 1;
            fail[i] = i;
        }
        all[7] = 100000000;
        QVERIFY(WriteDetectionCounts("count.txt", all, fail));
        QCOMPARE(work->readText("count.txt"),
                 QStringLiteral("1 0 11 1 21 2 31 3 41 4 51 5 61 6 100000000 7 "));
        int all2[8];
        int fail2[8];
        ReadDetectionCounts("count.txt", all2, fail2);
        QVERIFY(std::equal(all, all + 8, all2));
        QVERIFY(std::equal(fail, fail + 8, fail2));
        QVERIFY(!WriteDetectionCounts(work->file("missing/count.txt"), all, fail));
    }

private:
    std::unique_ptr<WorkDir> work;
    QSqlDatabase db;
};

QTEST_GUILESS_MAIN(TestOperationRecord)
#include "test_operationrecord.moc"
