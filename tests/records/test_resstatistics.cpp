// The hourly result statistics: counting, the 08:00 roll-over and its archive, the day
// start file, what a save writes, and the totals the statistics screen reads; all in
// real SQLite files of a fresh working directory with the clock stepped by the test.

#include "buildpaths.h"

#include "records/rescounts.h"
#include "records/resstatisticsarchive.h"
#include "records/resstatisticsparam.h"
#include "records/storerig.h"
#include "support/fileid.h"
#include "support/filesizelimit.h"
#include "support/glogcapture.h"
#include "support/killedchild.h"
#include "support/lockholder.h"
#include "support/sqlitewaits.h"
#include "support/logshown.h"
#include "support/workdir.h"
#include "support/zoneguard.h"

#include <QtTest>

#include <QSqlQuery>

#include <glog/logging.h>

#include <algorithm>
#include <memory>

#include <unistd.h>

namespace {

struct Hours {
    QList<int> ok;
    QList<int> ng;
};

// The rows of a statistics file as stored (name -> value1, value2).
QMap<QString, QStringList> rawRows(const QString& file)
{
    QMap<QString, QStringList> rows;
    const QString connection = QStringLiteral("check");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (QFile::exists(file) && db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT name, value1, value2 FROM resstatistics"));
            while (q.next())
                rows.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toString()});
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

Hours hoursOf(const QString& file, const QString& row)
{
    const QStringList values = rawRows(file).value(row);
    Hours h;
    ReadHourCounts(values.value(0), h.ok);
    ReadHourCounts(values.value(1), h.ng);
    return h;
}

// Every count of the cameras' own stage rows in a file (the all rows are not counts).
int countsIn(const QString& file)
{
    int sum = 0;
    const QMap<QString, QStringList> rows = rawRows(file);
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("C8")) || it.key().endsWith(QLatin1String("D8")))
            continue;
        QList<int> ok, ng;
        ReadHourCounts(it->value(0), ok);
        ReadHourCounts(it->value(1), ng);
        for (int h = 0; h < kCountHours; ++h)
            sum += ok[h] + ng[h];
    }
    return sum;
}

void execOn(const QString& file, const QStringList& statements)
{
    const QString connection = QStringLiteral("edit");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QVERIFY(db.transaction());
        QSqlQuery q(db);
        for (const QString& s : statements)
            QVERIFY2(q.exec(s), qPrintable(s));
        QVERIFY(db.commit());
    }
    QSqlDatabase::removeDatabase(connection);
}

// A file's bytes as they lie; empty when there is none.
QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString journalModeOf(const QString& file)
{
    QString mode;
    const QString connection = QStringLiteral("mode");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        QSqlQuery q(db);
        if (db.open() && q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next())
            mode = q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(connection);
    return mode;
}

QByteArray secondsOf(const char* time)
{
    return QByteArray::number(At(time).toSecsSinceEpoch());
}

// Dates a file's last change, as a clock showing that time would have.
bool setChanged(const QString& path, const QDateTime& time)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

QList<int> hoursWith(std::initializer_list<std::pair<int, int>> counts)
{
    QList<int> hours(kCountHours, 0);
    for (auto [hour, n] : counts)
        hours[hour] = n;
    return hours;
}

}  // namespace

class TestResStatistics : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> work;

    std::unique_ptr<ResStatisticsParam> makeStore()
    {
        return std::make_unique<ResStatisticsParam>();
    }

private slots:
    void initTestCase()
    {
        FLAGS_minloglevel = google::GLOG_FATAL;
        // Whether a path waited for a held file is told by SQLite's sleeps, not by time.
        QVERIFY(SqliteWaits::Watch());
    }

    void init()
    {
        work = std::make_unique<WorkDir>();
        QVERIFY(work->isValid());
        QVERIFY(QFile::exists("ResStatisticsNULL.db"));
        QCOMPARE(rawRows("ResStatisticsNULL.db").size(), 81);
    }

    void cleanup() { work.reset(); }

    // A day of results across 07:59 and 08:00: the result at 07:59 still belongs to the
    // day named by the previous date; the first one from 08:00 on archives that day
    // under its date and is counted alone in the new file.
    void scriptedDay()
    {
        StoreRig rig(2, 2, At("2024-01-04 10:00:00"));
        auto store = makeStore();
        int dayChanges = 0, results = 0;
        store->dayChanged = [&] { ++dayChanges; };
        store->resultAdded = [&] { ++results; };
        QCOMPARE(store->m_date, QStringLiteral("2024-01-04"));
        QCOMPARE(work->readText("restime.txt").toLatin1(), secondsOf("2024-01-04 08:00:00"));

        QVERIFY(store->Add(10, true, 0, 0));
        QVERIFY(store->Add(10, true, 0, 0));
        QVERIFY(store->Add(10, false, 1, 1));
        rig.set(At("2024-01-05 07:59:59"));
        QVERIFY(store->Add(7, true, 0, 1));
        QCOMPARE(dayChanges, 0);
        QVERIFY(!QFile::exists("ResStatistics/2024-01-04.db"));

        rig.set(At("2024-01-05 08:00:00"));
        QVERIFY(store->Add(8, false, 0, 0));
        QCOMPARE(dayChanges, 1);
        QCOMPARE(results, 5);
        QCOMPARE(store->m_date, QStringLiteral("2024-01-05"));
        QCOMPARE(work->readText("restime.txt").toLatin1(), secondsOf("2024-01-05 08:00:00"));
        QCOMPARE(QDir("ResStatistics").entryList(QDir::Files), QStringList{"2024-01-04.db"});

        const QString day = "ResStatistics/2024-01-04.db";
        QCOMPARE(hoursOf(day, "C0_D0").ok, hoursWith({{10, 2}}));
        QCOMPARE(hoursOf(day, "C0_D0").ng, hoursWith({}));
        QCOMPARE(hoursOf(day, "C1_D1").ng, hoursWith({{10, 1}}));
        QCOMPARE(hoursOf(day, "C0_D1").ok, hoursWith({{7, 1}}));
        QCOMPARE(rawRows(day).size(), 81);
        // The archive is one whole file, nothing of it left in a log beside it.
        QCOMPARE(journalModeOf(day), QStringLiteral("delete"));
        QCOMPARE(QDir("ResStatistics").entryList(QDir::Files | QDir::Hidden), QStringList{"2024-01-04.db"});
        QCOMPARE(hoursOf("ResStatistics.db", "C0_D0").ng, hoursWith({{8, 1}}));
        QCOMPARE(countsIn("ResStatistics.db"), 1);
        // The stored text of the counts.
        QCOMPARE(rawRows(day).value("C0_D0").value(0), QStringLiteral("0 0 0 0 0 0 0 0 0 0 2 0 0 0 0 0 0 0 0 0 0 0 0 0 "));

        // A restart goes on with the stored counts.
        store.reset();
        store = makeStore();
        QCOMPARE(store->m_date, QStringLiteral("2024-01-05"));
        QVERIFY(store->Add(9, false, 0, 0));
        QCOMPARE(hoursOf("ResStatistics.db", "C0_D0").ng, hoursWith({{8, 1}, {9, 1}}));
    }

    // Counts a killed program left in the file's log are there at the next start and go
    // into the archive with the rest.
    void countsAfterKill()
    {
        StoreRig rig(2, 2, At("2024-01-04 22:00:00"));
        {
            auto killed = makeStore();
            QVERIFY(killed->Add(22, true, 0, 0));
            QVERIFY(killed->Add(22, false, 1, 1));
            QVERIFY(KeepAsKilled("ResStatistics.db"));
        }
        QVERIFY(PutBackKilled("ResStatistics.db"));

        auto store = makeStore();
        QCOMPARE(store->m_countAll.camera[1].detect[1].ng[22], 1);
        rig.set(At("2024-01-05 08:00:00"));
        QVERIFY(store->Add(8, true, 0, 0));
        QCOMPARE(hoursOf("ResStatistics/2024-01-04.db", "C0_D0").ok, hoursWith({{22, 1}}));
        QCOMPARE(hoursOf("ResStatistics/2024-01-04.db", "C1_D1").ng, hoursWith({{22, 1}}));
        QCOMPARE(countsIn("ResStatistics.db"), 1);
    }

    // A start at 03:00 after a day off archives the stored day under its own date, names
    // the new day by the previous calendar date and rolls over again at 08:00 that morning.
    void startAfterDayOff()
    {
        StoreRig rig(2, 2, At("2024-01-02 12:00:00"));
        auto store = makeStore();
        QVERIFY(store->Add(12, true, 1, 0));
        store.reset();

        rig.set(At("2024-01-04 03:00:00"));
        store = makeStore();
        QCOMPARE(store->m_date, QStringLiteral("2024-01-03"));
        QCOMPARE(work->readText("restime.txt").toLatin1(), secondsOf("2024-01-03 08:00:00"));
        QCOMPARE(hoursOf("ResStatistics/2024-01-02.db", "C1_D0").ok, hoursWith({{12, 1}}));
        QCOMPARE(countsIn("ResStatistics.db"), 0);

        rig.set(At("2024-01-04 07:59:00"));
        QVERIFY(store->Add(7, false, 0, 1));
        QCOMPARE(QDir("ResStatistics").entryList(QDir::Files), QStringList{"2024-01-02.db"});
        rig.set(At("2024-01-04 08:00:00"));
        QVERIFY(store->Add(8, false, 0, 1));
        QCOMPARE(hoursOf("ResStatistics/2024-01-03.db", "C0_D1").ng, hoursWith({{7, 1}}));
        QCOMPARE(hoursOf("ResStatistics.db", "C0_D1").ng, hoursWith({{8, 1}}));
        QCOMPARE(store->m_date, QStringLiteral("2024-01-04"));
    }

    // The clock set back over 08:00 brings a production date round a second time. Its
    // archive is kept and the second run's counts are added to it: no count is lost.
    void clockSetBackKeepsArchive()
    {
        StoreRig rig(2, 2, At("2024-01-04 10:00:00"));
        auto store = makeStore();
        int added = 0;
        auto add = [&](int hour, bool ok, int camera, int stage) {
            QVERIFY(store->Add(hour, ok, camera, stage));
            ++added;
        };
        add(10, true, 0, 0);
        add(10, true, 0, 0);
        add(11, false, 1, 1);
        rig.set(At("2024-01-05 09:00:00"));
        add(9, true, 0, 0);  // archives 2024-01-04

        rig.set(At("2024-01-04 15:00:00"));  // set back: 2024-01-04 again
        add(15, false, 0, 0);                // archives 2024-01-05, begins 2024-01-04 anew
        QCOMPARE(store->m_date, QStringLiteral("2024-01-04"));
        add(10, true, 0, 0);
        QCOMPARE(hoursOf("ResStatistics/2024-01-04.db", "C0_D0").ok, hoursWith({{10, 2}}));

        rig.set(At("2024-01-05 09:30:00"));
        add(9, true, 1, 0);  // the second 2024-01-04 joins the first
        const QString first = "ResStatistics/2024-01-04.db";
        QCOMPARE(hoursOf(first, "C0_D0").ok, hoursWith({{10, 3}}));
        QCOMPARE(hoursOf(first, "C0_D0").ng, hoursWith({{15, 1}}));
        QCOMPARE(hoursOf(first, "C1_D1").ng, hoursWith({{11, 1}}));
        QCOMPARE(rawRows(first).size(), 81);

        rig.set(At("2024-01-06 08:00:00"));
        add(8, false, 0, 1);  // and the second 2024-01-05 joins its first
        QCOMPARE(hoursOf("ResStatistics/2024-01-05.db", "C0_D0").ok, hoursWith({{9, 1}}));
        QCOMPARE(hoursOf("ResStatistics/2024-01-05.db", "C1_D0").ok, hoursWith({{9, 1}}));

        int stored = countsIn("ResStatistics.db");
        for (const QString& f : QDir("ResStatistics").entryList(QDir::Files))
            stored += countsIn("ResStatistics/" + f);
        QCOMPARE(stored, added);
        QCOMPARE(QDir("ResStatistics").entryList(QDir::Files), QStringList({"2024-01-04.db", "2024-01-05.db"}));
    }

    // Without the empty file for the next day the ended day stays where it is with its
    // own counts; the results from 08:00 on count in the new day all the same and go into
    // its file once the retry has archived the ended day after the file is back (a result
    // makes no archive attempt while a day waits).
    void rollOverWaitsForEmptyFile()
    {
        StoreRig rig(2, 2, At("2024-01-04 10:00:00"));
        auto store = makeStore();
        QVERIFY(store->Add(10, true, 0, 0));
        QVERIFY(QFile::rename("ResStatisticsNULL.db", "kept.db"));
        rig.set(At("2024-01-05 08:10:00"));
        QVERIFY(!store->Add(8, true, 0, 0));
        QCOMPARE(store->m_date, QStringLiteral("2024-01-05"));
        QCOMPARE(store->WaitingDays(), QStringList{"2024-01-04"});
        QVERIFY(!QFile::exists("ResStatistics/2024-01-04.db"));
        QCOMPARE(hoursOf("ResStatistics.db", "C0_D0").ok, hoursWith({{10, 1}}));
        QCOMPARE(work->readText("restime.txt").toLatin1(), secondsOf("2024-01-04 08:00:00"));

        QVERIFY(QFile::rename("kept.db", "ResStatisticsNULL.db"));
        QVERIFY(!store->Add(8, false, 0, 0));
        QCOMPARE(store->WaitingDays(), QStringList{"2024-01-04"});
        QVERIFY(store->storeWaiting());
        QCOMPARE(store->m_date, QStringLiteral("2024-01-05"));
        QVERIFY(store->WaitingDays().isEmpty());
        QCOMPARE(hoursOf("ResStatistics/2024-01-04.db", "C0_D0").ok, hoursWith({{10, 1}}));
        QCOMPARE(countsIn("ResStatistics/2024-01-04.db"), 1);
        QCOMPARE(hoursOf("ResStatistics.db", "C0_D0").ok, hoursWith({{8, 1}}));
        QCOMPARE(hoursOf("ResStatistics.db", "C0_D0").ng, hoursWith({{8, 1}}));
        QCOMPARE(countsIn("ResStatistics.db"), 2);
        QCOMPARE(work->readText("restime.txt").toLatin1(), secondsOf("2024-01-05 08:00:00"));
        QVERIFY(!QFile::exists("ResStatistics.db.new"));
    }

    // Counting is on the cycle's path: while another program holds the file, Add does not
    // wait for it (the driver's wait would be 5 s per result); the counts stay in memory
    // and the retry writes every one of them once the file is free, the 08:00 roll-over
    // with them.
    void heldFileIsNeverWaitedFor()
    {
        StoreRig rig(2, 2, At("2024-01-04 10:00:00"));
        auto store = makeStore();
        QVERIFY(store->Add(10, true, 0, 0));
        constexpr int kResults = 11;
        const auto add = [&](int i) { store->Add(10 + i % 3, i % 2 == 0, i % 2, (i / 2) % 2); };
        for (int i = 0; i < kResults; ++i)
            add(i);
        {
            LockHolder other("ResStatistics.db");
            QVERIFY(other.isHolding());
            // A statement that waited for the file would have slept between its tries.
            const qint64 waitsBefore = SqliteWaits::OnThisThread();
            for (int i = 0; i < kResults; ++i)
                add(i);
            QCOMPARE(store->WaitingResults(), kResults);
            QVERIFY(!store->storeWaiting());
            // The day ends while the file is held: the roll-over does not wait either.
            rig.set(At("2024-01-05 08:10:00"));
            add(0);
            QCOMPARE(SqliteWaits::OnThisThread() - waitsBefore, 0);
            QVERIFY(!QFile::exists("ResStatistics/2024-01-04.db"));
            QCOMPARE(countsIn("ResStatistics.db"), 1 + kResults);
            QCOMPARE(store->WaitingResults(), kResults + 1);
        }

        // Free again: the retry archives the day with every count of its own, and the
        // result from 08:00 on goes into the new day's file.
        QVERIFY(store->storeWaiting());
        QCOMPARE(store->WaitingResults(), 0);
        QCOMPARE(store->m_date, QStringLiteral("2024-01-05"));
        QCOMPARE(countsIn("ResStatistics/2024-01-04.db"), 1 + 2 * kResults);
        QCOMPARE(hoursOf("ResStatistics/2024-01-04.db", "C0_D0").ok, hoursWith({{10, 3}, {11, 2}, {12, 2}}));
        QCOMPARE(countsIn("ResStatistics.db"), 1);
        QCOMPARE(hoursOf("ResStatistics.db", "C0_D0").ok, hoursWith({{10, 1}}));
    }

    // The last try of an orderly end: counts still waiting for a held file are logged row
    // by row as they would be stored, with the number of results lost; once the file is
    // free they go in instead.
    void lastTryAtTheEnd_data()
    {
        QTest::addColumn<bool>("freedBeforeTheEnd");
        QTest::newRow("held to the end") << false;
        QTest::newRow("freed before the end") << true;
    }

    void lastTryAtTheEnd()
    {
        QFETCH(bool, freedBeforeTheEnd);
        StoreRig rig(2, 2, At("2024-01-04 10:00:00"));
        auto store = makeStore();
        QVERIFY(store->Add(10, true, 0, 0));
        LogShown shown;
        GlogCapture log;
        auto other = std::make_unique<LockHolder>("ResStatistics.db");
        QVERIFY(other->isHolding());
        QVERIFY(!store->Add(14, false, 1, 1));
        QVERIFY(!store->Add(14, false, 1, 1));
        QVERIFY(!store->Add(15, true, 0, 1));
        if (freedBeforeTheEnd)
            other.reset();
        store->LastTry(0);
        other.reset();
        QCOMPARE(countsIn("ResStatistics.db"), freedBeforeTheEnd ? 4 : 1);
        const QStringList rows = log.Matching({"E ", "statistics not stored in ResStatistics.db at the end: day 2024-01-04"});
        if (freedBeforeTheEnd) {
            QVERIFY(rows.isEmpty());
            return;
        }
        // The rows counted since the last save, whole.
        QCOMPARE(rows.size(), 2);
        const QString ng14 = "0 0 0 0 0 0 0 0 0 0 0 0 0 0 2 0 0 0 0 0 0 0 0 0 ";
        QCOMPARE(log.Matching({"name C1_D1, value1 '", "value2 '" + ng14 + "'"}).size(), 1);
        QCOMPARE(log.Matching({"E ", "statistics: 3 counted result(s) not stored in ResStatistics.db at the end are lost"})
                     .size(),
                 1);
    }

    // A file another program holds from before the start: the start does not wait for
    // it (the driver's wait is 5 s per statement) and counts in memory; once the file
    // can be read it holds the day's earlier counts plus every result since the start,
    // and the screen is told at once. After a start past 08:00 the results count in the
    // new day: the ended day is archived with its stored counts alone and the new day's
    // file takes the results. One line when held, one when free again.
    void heldFromBeforeTheStart_data()
    {
        QTest::addColumn<LockHolder::Kind>("kind");
        QTest::addColumn<bool>("dayEnded");
        QTest::newRow("exclusive lock") << LockHolder::Kind::Exclusive << false;
        QTest::newRow("write-ahead file in exclusive locking mode") << LockHolder::Kind::WalExclusive << false;
        QTest::newRow("exclusive lock, start after 08:00") << LockHolder::Kind::Exclusive << true;
        QTest::newRow("write-ahead exclusive, start after 08:00") << LockHolder::Kind::WalExclusive << true;
    }

    void heldFromBeforeTheStart()
    {
        QFETCH(LockHolder::Kind, kind);
        QFETCH(bool, dayEnded);
        StoreRig rig(2, 1, At("2024-01-04 10:00:00"));
        {
            auto before = makeStore();
            for (int camera = 0; camera < 2; ++camera)
                for (int i = 0; i < 10; ++i)
                    QVERIFY(before->Add(9, i < 7, camera, 0));
        }
        if (dayEnded)
            rig.set(At("2024-01-05 08:10:00"));
        const int hour = dayEnded ? 8 : 10;
        LogShown shown;
        GlogCapture log;
        auto other = std::make_unique<LockHolder>("ResStatistics.db", true, kind);
        QVERIFY(other->isHolding());
        const qint64 waitsBefore = SqliteWaits::OnThisThread();
        auto store = makeStore();
        QCOMPARE(SqliteWaits::OnThisThread() - waitsBefore, 0);
        QVERIFY(!store->StoredCountsRead());
        // The results since the start are all of the day only when it began after the
        // start; the readers' own try does not wait for the file either.
        QCOMPARE(store->ReadStoredCounts(), dayEnded);
        QCOMPARE(store->CurrentDayWhole(), dayEnded);
        QCOMPARE(SqliteWaits::OnThisThread() - waitsBefore, 0);
        int told = 0;
        store->resultAdded = [&] { ++told; };
        QVERIFY(!store->Add(hour, true, 0, 0));
        QVERIFY(!store->Add(hour, false, 1, 0));
        QVERIFY(!store->storeWaiting());
        QCOMPARE(store->WaitingResults(), 2);

        other.reset();
        told = 0;
        QVERIFY(store->storeWaiting());
        QVERIFY(store->StoredCountsRead());
        QCOMPARE(store->WaitingResults(), 0);
        QVERIFY(told > 0);
        if (dayEnded) {
            const QString ended = "ResStatistics/2024-01-04.db";
            QCOMPARE(hoursOf(ended, "C0_D0").ok, hoursWith({{9, 7}}));
            QCOMPARE(hoursOf(ended, "C0_D0").ng, hoursWith({{9, 3}}));
            QCOMPARE(hoursOf(ended, "C1_D0").ok, hoursWith({{9, 7}}));
            QCOMPARE(hoursOf(ended, "C1_D0").ng, hoursWith({{9, 3}}));
            QCOMPARE(countsIn(ended), 20);
            QCOMPARE(store->m_date, QStringLiteral("2024-01-05"));
            QCOMPARE(hoursOf("ResStatistics.db", "C0_D0").ok, hoursWith({{hour, 1}}));
            QCOMPARE(hoursOf("ResStatistics.db", "C1_D0").ng, hoursWith({{hour, 1}}));
            QCOMPARE(countsIn("ResStatistics.db"), 2);
            QCOMPARE(log.Matching({"the 0 result(s) counted meanwhile went in; 2 result(s) of the days after "
                                   "2024-01-04 follow once it is archived"})
                         .size(),
                     1);
        } else {
            QCOMPARE(hoursOf("ResStatistics.db", "C0_D0").ok, hoursWith({{9, 7}, {hour, 1}}));
            QCOMPARE(hoursOf("ResStatistics.db", "C0_D0").ng, hoursWith({{9, 3}}));
            QCOMPARE(hoursOf("ResStatistics.db", "C1_D0").ok, hoursWith({{9, 7}}));
            QCOMPARE(hoursOf("ResStatistics.db", "C1_D0").ng, hoursWith({{9, 3}, {hour, 1}}));
            QCOMPARE(countsIn("ResStatistics.db"), 22);
            QCOMPARE(log.Matching({"the 2 result(s) counted meanwhile went in"}).size(), 1);
        }
        // What the screen copies when it shows the current day.
        QCOMPARE(CountOf(store->m_countAll, 0, 0)->ok, dayEnded ? hoursWith({{hour, 1}}) : hoursWith({{9, 7}, {hour, 1}}));
        QCOMPARE(log.Matching({"W ", "statistics: ResStatistics.db is held by another program"}).size(), 1);
        QCOMPARE(log.Matching({"W ", "statistics: ResStatistics.db is free again"}).size(), 1);
    }

    // The day file held across 08:00, while running and at a start after 08:00 (20
    // results at 09:30, one at 07:59 next morning, two at 08:10): the result at 07:59
    // belongs to the ending day, those from 08:00 on to the new day, which is the
    // screen's day from then on with its results so far. At the release the ending day
    // is archived with its own results alone and the new day's file takes the others.
    void heldAcrossTheDayEnd_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("held while running") << false;
        QTest::newRow("held from before a start after 08:00") << true;
    }

    void heldAcrossTheDayEnd()
    {
        QFETCH(bool, restart);
        StoreRig rig(2, 1, At("2024-01-04 09:30:00"));
        auto store = makeStore();
        for (int i = 0; i < 20; ++i)
            QVERIFY(store->Add(9, true, 0, 0));
        std::unique_ptr<LockHolder> other;
        rig.set(At("2024-01-05 07:59:00"));
        if (restart) {
            QVERIFY(store->Add(7, false, 1, 0));
            store.reset();
            other = std::make_unique<LockHolder>("ResStatistics.db");
            rig.set(At("2024-01-05 08:10:00"));
            store = makeStore();
        } else {
            other = std::make_unique<LockHolder>("ResStatistics.db");
            QVERIFY(!store->Add(7, false, 1, 0));
            rig.set(At("2024-01-05 08:10:00"));
        }
        QVERIFY(other->isHolding());
        QVERIFY(!store->Add(8, true, 0, 0));
        QVERIFY(!store->Add(8, true, 0, 0));
        QCOMPARE(store->m_date, QStringLiteral("2024-01-05"));
        QCOMPARE(CountOf(store->m_countAll, 0, 0)->ok, hoursWith({{8, 2}}));
        QCOMPARE(CountOf(store->m_countAll, 1, 0)->ng, hoursWith({}));
        QCOMPARE(store->WaitingDays(), QStringList{"2024-01-04"});
        QCOMPARE(store->WaitingResults(), restart ? 2 : 3);
        QVERIFY(!QFile::exists("ResStatistics/2024-01-04.db"));
        // Killed now, the next start would archive the file under the day it holds.
        QCOMPARE(work->readText("restime.txt").toLatin1(), secondsOf("2024-01-04 08:00:00"));

        other.reset();
        QVERIFY(store->storeWaiting());
        QCOMPARE(store->WaitingResults(), 0);
        QVERIFY(store->WaitingDays().isEmpty());
        const QString ended = "ResStatistics/2024-01-04.db";
        QCOMPARE(countsIn(ended), 21);
        QCOMPARE(hoursOf(ended, "C0_D0").ok, hoursWith({{9, 20}}));
        QCOMPARE(hoursOf(ended, "C1_D0").ng, hoursWith({{7, 1}}));
        const QMap<QString, QStringList> rows = rawRows(ended);
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            Hours h = hoursOf(ended, it.key());
            QVERIFY2(h.ok[8] == 0 && h.ng[8] == 0, qPrintable(it.key()));
        }
        QCOMPARE(countsIn("ResStatistics.db"), 2);
        QCOMPARE(hoursOf("ResStatistics.db", "C0_D0").ok, hoursWith({{8, 2}}));
        QCOMPARE(store->m_date, QStringLiteral("2024-01-05"));
        QCOMPARE(work->readText("restime.txt").toLatin1(), secondsOf("2024-01-05 08:00:00"));
    }

    // Another program has a transaction open at 08:00 on ResStatistics.db (or, for the
    // day that joins an archive of its date, on that archive): the day file is neither
    // moved nor removed nor written from under it, no step waits for it, and its COMMIT
    // goes through; the day is archived, the other program's change with it, by the
    // retry once the file is free. The file runs in rollback mode for the whole run when
    // another program read it at the start (the switch to write-ahead mode was refused).
    void transactionOpenAtTheDayEnd_data()
    {
        QTest::addColumn<bool>("rollback");
        QTest::addColumn<bool>("archiveThere");    // 2024-01-04 came round before
        QTest::addColumn<QString>("held");         // the file another program has open
        QTest::addColumn<LockHolder::Kind>("hold");
        const QString day = "ResStatistics.db";
        const QString archive = "ResStatistics/2024-01-04.db";
        QTest::newRow("rollback, written") << true << false << day << LockHolder::Kind::Write;
        QTest::newRow("rollback, read") << true << false << day << LockHolder::Kind::Read;
        QTest::newRow("write-ahead, written") << false << false << day << LockHolder::Kind::Write;
        QTest::newRow("write-ahead, read") << false << false << day << LockHolder::Kind::Read;
        QTest::newRow("archive there, written") << true << true << day << LockHolder::Kind::Write;
        QTest::newRow("archive there, read") << true << true << day << LockHolder::Kind::Read;
        QTest::newRow("archive there, write-ahead, written") << false << true << day << LockHolder::Kind::Write;
        QTest::newRow("archive there, the archive read") << true << true << archive << LockHolder::Kind::Read;
        QTest::newRow("archive there, the archive written") << true << true << archive << LockHolder::Kind::Write;
    }

    void transactionOpenAtTheDayEnd()
    {
        QFETCH(bool, rollback);
        QFETCH(bool, archiveThere);
        QFETCH(QString, held);
        QFETCH(LockHolder::Kind, hold);
        const QString archive = "ResStatistics/2024-01-04.db";
        const QString earlier = HourCountsText(hoursWith({{9, 2}}));
        if (archiveThere) {
            QVERIFY(QDir().mkpath("ResStatistics"));
            QVERIFY(QFile::copy("ResStatisticsNULL.db", archive));
            execOn(archive, {QStringLiteral("UPDATE resstatistics SET value1 = '%1' WHERE name = 'C0_D0'").arg(earlier)});
        }
        StoreRig rig(2, 1, At("2024-01-04 10:00:00"));
        std::unique_ptr<ResStatisticsParam> store;
        if (rollback) {
            LockHolder reader("ResStatistics.db", true, LockHolder::Kind::Read);
            QVERIFY(reader.isHolding());
            store = makeStore();
        } else {
            store = makeStore();
        }
        for (int i = 0; i < 3; ++i)
            QVERIFY(store->Add(10, true, 0, 0));
        QCOMPARE(journalModeOf("ResStatistics.db"), rollback ? QStringLiteral("delete") : QStringLiteral("wal"));
        const QByteArray archiveBefore = bytesOf(archive);

        LogShown shown;
        GlogCapture log;
        auto other = std::make_unique<LockHolder>(held, true, hold);
        QVERIFY(other->isHolding());
        const bool writes = hold == LockHolder::Kind::Write;
        const QString its = HourCountsText(hoursWith({{23, 1}}));
        if (writes)
            QVERIFY(other->exec(QStringLiteral("UPDATE resstatistics SET value2 = '%1' WHERE name = 'C5_D5'").arg(its)));

        rig.set(At("2024-01-05 08:10:00"));
        const qint64 waitsBefore = SqliteWaits::OnThisThread();
        QVERIFY(!store->Add(8, true, 0, 0));
        QVERIFY(!store->storeWaiting());
        QCOMPARE(SqliteWaits::OnThisThread() - waitsBefore, 0);
        QCOMPARE(store->WaitingDays(), QStringList{"2024-01-04"});
        QCOMPARE(hoursOf("ResStatistics.db", "C0_D0").ok, hoursWith({{10, 3}}));
        QCOMPARE(QFile::exists(archive), archiveThere);
        QCOMPARE(bytesOf(archive), archiveBefore);
        // The log names the file that is held, and no other.
        const QStringList holds = log.Matching({"is held by another program"});
        QVERIFY(!holds.isEmpty());
        for (const QString& line : holds)
            QVERIFY2(line.contains(held + " is held by another program"), qPrintable(line));
        QString refused;
        QVERIFY2(other->commit(&refused), qPrintable(refused));
        other.reset();

        QVERIFY(store->storeWaiting());
        QVERIFY(store->WaitingDays().isEmpty());
        QCOMPARE(hoursOf(archive, "C0_D0").ok, archiveThere ? hoursWith({{9, 2}, {10, 3}}) : hoursWith({{10, 3}}));
        QCOMPARE(hoursOf(archive, "C5_D5").ng, writes ? hoursWith({{23, 1}}) : hoursWith({}));
        QCOMPARE(hoursOf("ResStatistics.db", "C0_D0").ok, hoursWith({{8, 1}}));
        QCOMPARE(countsIn("ResStatistics.db"), 1);
        QCOMPARE(rawRows("ResStatistics.db").size(), 81);
        QCOMPARE(QDir().entryList({"ResStatistics.db-journal", "ResStatistics.db.new"}, QDir::Files), QStringList());
        QCOMPARE(QDir("ResStatistics").entryList(QDir::Files), QStringList{"2024-01-04.db"});
    }

    // Held across a second 08:00: each ended day waits with its own results, and a day
    // without a result leaves nothing to archive. At the release the days are archived
    // in order and the day in progress goes into the day file; the screen's list is
    // rebuilt at each day's end and once for the archived days.
    void heldAcrossSeveralDayEnds()
    {
        StoreRig rig(1, 1, At("2024-01-04 10:00:00"));
        auto store = makeStore();
        int dayChanges = 0;
        store->dayChanged = [&] { ++dayChanges; };
        for (int i = 0; i < 3; ++i)
            QVERIFY(store->Add(10, true, 0, 0));
        auto other = std::make_unique<LockHolder>("ResStatistics.db");
        QVERIFY(other->isHolding());
        const auto addAt = [&](const char* time, bool ok) {
            const QDateTime t = At(time);
            rig.set(t);
            QVERIFY(!store->Add(t.time().hour(), ok, 0, 0));
        };
        addAt("2024-01-05 07:00:00", false);  // the 4th
        addAt("2024-01-05 08:10:00", true);   // the 5th
        addAt("2024-01-05 08:10:00", true);
        addAt("2024-01-05 15:00:00", false);
        addAt("2024-01-06 07:30:00", true);
        rig.set(At("2024-01-06 08:05:00"));
        QVERIFY(!store->storeWaiting());  // the retry meets the day's end
        QCOMPARE(store->m_date, QStringLiteral("2024-01-06"));
        QCOMPARE(store->WaitingDays(), QStringList({"2024-01-04", "2024-01-05"}));
        addAt("2024-01-07 08:20:00", false);  // the 6th had no result
        addAt("2024-01-07 09:00:00", true);
        QCOMPARE(store->m_date, QStringLiteral("2024-01-07"));
        QCOMPARE(store->WaitingDays(), QStringList({"2024-01-04", "2024-01-05"}));
        QCOMPARE(store->WaitingResults(), 1 + 4 + 2);
        QCOMPARE(CountOf(store->m_countAll, 0, 0)->ng, hoursWith({{8, 1}}));
        QCOMPARE(countsIn("ResStatistics.db"), 3);
        QCOMPARE(work->readText("restime.txt").toLatin1(), secondsOf("2024-01-04 08:00:00"));
        QCOMPARE(dayChanges, 3);

        other.reset();
        QVERIFY(store->storeWaiting());
        QCOMPARE(dayChanges, 4);
        QCOMPARE(QDir("ResStatistics").entryList(QDir::Files), QStringList({"2024-01-04.db", "2024-01-05.db"}));
        QCOMPARE(hoursOf("ResStatistics/2024-01-04.db", "C0_D0").ok, hoursWith({{10, 3}}));
        QCOMPARE(hoursOf("ResStatistics/2024-01-04.db", "C0_D0").ng, hoursWith({{7, 1}}));
        QCOMPARE(countsIn("ResStatistics/2024-01-04.db"), 4);
        QCOMPARE(hoursOf("ResStatistics/2024-01-05.db", "C0_D0").ok, hoursWith({{7, 1}, {8, 2}}));
        QCOMPARE(hoursOf("ResStatistics/2024-01-05.db", "C0_D0").ng, hoursWith({{15, 1}}));
        QCOMPARE(countsIn("ResStatistics/2024-01-05.db"), 4);
        QCOMPARE(hoursOf("ResStatistics.db", "C0_D0").ok, hoursWith({{9, 1}}));
        QCOMPARE(hoursOf("ResStatistics.db", "C0_D0").ng, hoursWith({{8, 1}}));
        QCOMPARE(countsIn("ResStatistics.db"), 2);
        QCOMPARE(work->readText("restime.txt").toLatin1(), secondsOf("2024-01-07 08:00:00"));
        QVERIFY(store->WaitingDays().isEmpty());
        QCOMPARE(store->WaitingResults(), 0);
    }

    // While an ended day waits for its archive, results make no archive attempt (each
    // one saves the day, copies the empty file and closes the connection on the cycle's
    // path): only the result that ends a day may try once, and the retry timer tries on.
    // Before 08:00 nothing waits and nothing is tried. Counted, not timed.
    void archiveAttemptsWhileADayWaits_data()
    {
        QTest::addColumn<int>("hold");  // a LockHolder::Kind, or -1: no empty day file
        QTest::newRow("a reader holds the day file") << int(LockHolder::Kind::Read);
        QTest::newRow("a writer holds the day file") << int(LockHolder::Kind::Write);
        QTest::newRow("held exclusively") << int(LockHolder::Kind::Exclusive);
        QTest::newRow("ResStatisticsNULL.db missing") << -1;
    }

    void archiveAttemptsWhileADayWaits()
    {
        QFETCH(int, hold);
        StoreRig rig(2, 1, At("2024-01-04 09:00:00"));
        auto store = makeStore();
        for (int i = 0; i < 20; ++i)
            QVERIFY(store->Add(9, true, 0, 0));
        std::unique_ptr<LockHolder> other;
        if (hold >= 0) {
            other = std::make_unique<LockHolder>("ResStatistics.db", true, LockHolder::Kind(hold));
            QVERIFY(other->isHolding());
        } else {
            QVERIFY(QFile::rename("ResStatisticsNULL.db", "empty.keep"));
        }
        const int atStart = store->ArchiveAttempts();
        rig.set(At("2024-01-05 07:59:00"));
        store->Add(7, false, 1, 0);
        QCOMPARE(store->ArchiveAttempts(), atStart);

        rig.set(At("2024-01-05 08:10:00"));
        store->Add(8, true, 0, 0);
        QCOMPARE(store->WaitingDays(), QStringList{"2024-01-04"});
        const int atTheEnd = store->ArchiveAttempts();
        QVERIFY2(atTheEnd - atStart <= 1, qPrintable(QString::number(atTheEnd - atStart)));
        for (int i = 0; i < 50; ++i)
            store->Add(8, i % 3 != 0, i % 2, 0);
        QCOMPARE(store->ArchiveAttempts(), atTheEnd);
        // The retry tries, on its timer, with no result coming.
        QTRY_VERIFY_WITH_TIMEOUT(store->ArchiveAttempts() > atTheEnd, 30000);
        QCOMPARE(store->WaitingDays(), QStringList{"2024-01-04"});

        // A second 08:00 while the first day waits: its first result may try once.
        rig.set(At("2024-01-06 08:05:00"));
        const int beforeSecond = store->ArchiveAttempts();
        store->Add(8, false, 1, 0);
        QCOMPARE(store->WaitingDays(), QStringList({"2024-01-04", "2024-01-05"}));
        const int atSecond = store->ArchiveAttempts();
        QVERIFY(atSecond - beforeSecond <= 1);
        for (int i = 0; i < 10; ++i)
            store->Add(9, true, 0, 0);
        QCOMPARE(store->ArchiveAttempts(), atSecond);

        // Freed: the retry archives each day with its own results.
        other.reset();
        if (hold < 0)
            QVERIFY(QFile::rename("empty.keep", "ResStatisticsNULL.db"));
        QTRY_VERIFY_WITH_TIMEOUT(store->WaitingDays().isEmpty(), 30000);
        QCOMPARE(store->WaitingResults(), 0);
        QCOMPARE(countsIn("ResStatistics/2024-01-04.db"), 21);
        QCOMPARE(hoursOf("ResStatistics/2024-01-04.db", "C1_D0").ng, hoursWith({{7, 1}}));
        QCOMPARE(countsIn("ResStatistics/2024-01-05.db"), 51);
        QCOMPARE(countsIn("ResStatistics.db"), 11);
        QCOMPARE(hoursOf("ResStatistics.db", "C1_D0").ng, hoursWith({{8, 1}}));
    }

    // Memory keeps a bounded number of ended days: held for longer, the oldest day
    // without a file is logged whole with the number of its results lost, never dropped
    // without a word. The days kept are archived each with its own results.
    void waitingDaysBounded()
    {
        StoreRig rig(1, 1, At("2024-01-01 10:00:00"));
        auto store = makeStore();
        QVERIFY(store->Add(10, true, 0, 0));
        LogShown shown;
        GlogCapture log;
        auto other = std::make_unique<LockHolder>("ResStatistics.db");
        QVERIFY(other->isHolding());
        const int dayEnds = ResStatisticsParam::kMostWaitingDays + 2;
        const QDate first(2024, 1, 1);
        const auto resultsOn = [](int day) { return 1 + day % 3; };
        for (int day = 1; day <= dayEnds; ++day) {
            rig.set(QDateTime(first.addDays(day), QTime(9, 0)));
            for (int i = 0; i < resultsOn(day); ++i)
                QVERIFY(!store->Add(9, true, 0, 0));
        }
        const QStringList waiting = store->WaitingDays();
        QCOMPARE(waiting.size(), ResStatisticsParam::kMostWaitingDays);
        QCOMPARE(waiting.value(0), QStringLiteral("2024-01-01"));
        QCOMPARE(waiting.value(1), QStringLiteral("2024-01-04"));
        for (int day : {1, 2}) {
            const QString date = first.addDays(day).toString(Qt::ISODate);
            QCOMPARE(log.Matching({"E ", "statistics not kept: day " + date + ", name C0_D0, value1 '" +
                                             HourCountsText(hoursWith({{9, resultsOn(day)}})) + "'"})
                         .size(),
                     1);
            QCOMPARE(log.Matching({"E ", QStringLiteral("statistics: %1 counted result(s) of %2 not stored are lost")
                                             .arg(resultsOn(day))
                                             .arg(date)})
                         .size(),
                     1);
        }

        other.reset();
        QVERIFY(store->storeWaiting());
        QCOMPARE(countsIn("ResStatistics/2024-01-01.db"), 1);
        QVERIFY(!QFile::exists("ResStatistics/2024-01-02.db"));
        QVERIFY(!QFile::exists("ResStatistics/2024-01-03.db"));
        for (int day = 3; day < dayEnds; ++day)
            QCOMPARE(countsIn("ResStatistics/" + first.addDays(day).toString(Qt::ISODate) + ".db"), resultsOn(day));
        QCOMPARE(countsIn("ResStatistics.db"), resultsOn(dayEnds));
        QCOMPARE(QDir("ResStatistics").entryList(QDir::Files).size(), ResStatisticsParam::kMostWaitingDays);
    }

    // The last try of an orderly end with ended days waiting: each day goes into its
    // archive in order and the day in progress into the day file; held to the end, each
    // day's waiting rows are logged whole under its own date and dropped, so that a
    // program going on never writes them later.
    void lastTryWithEndedDays_data() { lastTryAtTheEnd_data(); }

    void lastTryWithEndedDays()
    {
        QFETCH(bool, freedBeforeTheEnd);
        StoreRig rig(2, 1, At("2024-01-04 10:00:00"));
        auto store = makeStore();
        QVERIFY(store->Add(10, true, 0, 0));
        LogShown shown;
        GlogCapture log;
        auto other = std::make_unique<LockHolder>("ResStatistics.db");
        QVERIFY(other->isHolding());
        QVERIFY(!store->Add(11, false, 1, 0));
        rig.set(At("2024-01-05 08:10:00"));
        QVERIFY(!store->Add(8, true, 0, 0));
        QVERIFY(!store->Add(8, true, 0, 0));
        rig.set(At("2024-01-06 09:00:00"));
        QVERIFY(!store->Add(9, false, 1, 0));
        QCOMPARE(store->WaitingDays(), QStringList({"2024-01-04", "2024-01-05"}));
        if (freedBeforeTheEnd)
            other.reset();
        store->LastTry(0);
        other.reset();
        QCOMPARE(store->WaitingResults(), 0);
        const QStringList rows = log.Matching({"E ", "statistics not stored in ResStatistics.db at the end: day "});
        if (freedBeforeTheEnd) {
            QVERIFY(rows.isEmpty());
            QVERIFY(store->WaitingDays().isEmpty());
            QCOMPARE(hoursOf("ResStatistics/2024-01-04.db", "C0_D0").ok, hoursWith({{10, 1}}));
            QCOMPARE(hoursOf("ResStatistics/2024-01-04.db", "C1_D0").ng, hoursWith({{11, 1}}));
            QCOMPARE(countsIn("ResStatistics/2024-01-04.db"), 2);
            QCOMPARE(hoursOf("ResStatistics/2024-01-05.db", "C0_D0").ok, hoursWith({{8, 2}}));
            QCOMPARE(countsIn("ResStatistics/2024-01-05.db"), 2);
            QCOMPARE(hoursOf("ResStatistics.db", "C1_D0").ng, hoursWith({{9, 1}}));
            QCOMPARE(countsIn("ResStatistics.db"), 1);
            QCOMPARE(work->readText("restime.txt").toLatin1(), secondsOf("2024-01-06 08:00:00"));
            return;
        }
        QCOMPARE(rows.size(), 3);
        const auto logged = [&](const char* day, const char* row, const QList<int>& ok, const QList<int>& ng) {
            return log.Matching({QStringLiteral("at the end: day %1, name %2, value1 '%3', value2 '%4'")
                                     .arg(day, row, HourCountsText(ok), HourCountsText(ng))})
                .size();
        };
        QCOMPARE(logged("2024-01-04", "C1_D0", hoursWith({}), hoursWith({{11, 1}})), 1);
        QCOMPARE(logged("2024-01-05", "C0_D0", hoursWith({{8, 2}}), hoursWith({})), 1);
        QCOMPARE(logged("2024-01-06", "C1_D0", hoursWith({}), hoursWith({{9, 1}})), 1);
        QCOMPARE(log.Matching({"E ", "statistics: 4 counted result(s) not stored in ResStatistics.db at the end are lost"})
                     .size(),
                 1);
        // The program goes on: the ended day still holding the file is archived with
        // what its file holds, and nothing logged lost is written anywhere.
        QCOMPARE(store->WaitingDays(), QStringList{"2024-01-04"});
        QVERIFY(store->storeWaiting());
        QCOMPARE(countsIn("ResStatistics/2024-01-04.db"), 1);
        QVERIFY(!QFile::exists("ResStatistics/2024-01-05.db"));
        QCOMPARE(countsIn("ResStatistics.db"), 0);
        QCOMPARE(store->m_date, QStringLiteral("2024-01-06"));
    }

    // Results logged lost at a last try are gone from memory too: a program that goes on
    // after it (a language change) never writes them later, whether the file was held
    // while running or from before the start.
    void lastTryDropsWhatItLogsLost_data()
    {
        QTest::addColumn<bool>("heldFromTheStart");
        QTest::newRow("held while running") << false;
        QTest::newRow("held from before the start") << true;
    }

    void lastTryDropsWhatItLogsLost()
    {
        QFETCH(bool, heldFromTheStart);
        StoreRig rig(2, 2, At("2024-01-04 10:00:00"));
        {
            auto before = makeStore();
            QVERIFY(before->Add(9, true, 0, 0));
        }
        std::unique_ptr<LockHolder> other;
        if (heldFromTheStart)
            other = std::make_unique<LockHolder>("ResStatistics.db");
        auto store = makeStore();
        if (!heldFromTheStart)
            other = std::make_unique<LockHolder>("ResStatistics.db");
        QVERIFY(other->isHolding());
        QVERIFY(!store->Add(10, true, 0, 0));
        QVERIFY(!store->Add(10, false, 1, 1));
        store->LastTry(0);
        QCOMPARE(store->WaitingResults(), 0);
        other.reset();

        QVERIFY(store->Add(11, true, 0, 1));
        QVERIFY(store->storeWaiting());
        QCOMPARE(hoursOf("ResStatistics.db", "C0_D0").ok, hoursWith({{9, 1}}));
        QCOMPARE(hoursOf("ResStatistics.db", "C0_D1").ok, hoursWith({{11, 1}}));
        QCOMPARE(hoursOf("ResStatistics.db", "C1_D1").ng, hoursWith({}));
        QCOMPARE(countsIn("ResStatistics.db"), 2);
    }

    // A failed save is named by the statement that failed. The connection keeps the last
    // error of a commit that found the file held after later successes; a full disk after
    // that is not a hold.
    void failureNamedByItsStatement()
    {
        StoreRig rig(1, 1, At("2024-01-04 10:00:00"));
        QFile::remove("ResStatistics.db");
        QVERIFY(QFile::copy("ResStatisticsNULL.db", "ResStatistics.db"));
        LogShown shown;
        GlogCapture log;
        // A reader in a transaction from before the start keeps the file in its rollback
        // journal, whose commit then waits for the reader.
        auto reader = std::make_unique<LockHolder>("ResStatistics.db", true, LockHolder::Kind::Read);
        QVERIFY(reader->isHolding());
        auto store = makeStore();
        QVERIFY(store->StoredCountsRead());
        QVERIFY(!store->Add(10, true, 0, 0));
        reader.reset();
        QVERIFY(store->Add(10, true, 0, 0));
        {
            FileSizeLimit full(1024);
            QVERIFY(full.isValid());
            QVERIFY(!store->Add(10, true, 0, 0));
        }
        QCOMPARE(log.Matching({"held by another program"}).size(), 1);
        QCOMPARE(log.Matching({"E ", "statistics: counts not written to ResStatistics.db"}).size(), 1);
        QVERIFY(store->Add(10, true, 0, 0));
        QCOMPARE(hoursOf("ResStatistics.db", "C0_D0").ok, hoursWith({{10, 4}}));
    }

    // The day's counts join the archive and leave the day file in one transaction: the
    // day file stays in place, empty, and neither it nor a second name for its contents
    // adds anything at a next try.
    void dayFileOutlivingItsMergeAddsNothing()
    {
        QVERIFY(QDir().mkpath("ResStatistics"));
        const QString archive = "ResStatistics/2024-01-04.db";
        QVERIFY(QFile::copy("ResStatisticsNULL.db", archive));
        QVERIFY(QFile::copy("ResStatisticsNULL.db", "day.db"));
        const QString hours = HourCountsText(hoursWith({{10, 2}}));
        execOn(archive, {QStringLiteral("UPDATE resstatistics SET value1 = '%1' WHERE name = 'C0_D0'").arg(hours)});
        execOn("day.db", {QStringLiteral("UPDATE resstatistics SET value1 = '%1' WHERE name = 'C0_D0'").arg(hours),
                          QStringLiteral("UPDATE resstatistics SET value2 = '%1' WHERE name = 'C3_D5'").arg(hours)});
        // A second name for the day file's contents, as if its removal never happened.
        QCOMPARE(::link("day.db", "survivor.db"), 0);

        QCOMPARE(ArchiveResStatisticsDay("day.db", archive), DayFileStep::Done);
        QCOMPARE(rawRows("day.db").size(), 81);
        QCOMPARE(countsIn("day.db"), 0);
        QCOMPARE(hoursOf(archive, "C0_D0").ok, hoursWith({{10, 4}}));
        QCOMPARE(hoursOf(archive, "C3_D5").ng, hoursWith({{10, 2}}));

        QCOMPARE(ArchiveResStatisticsDay("survivor.db", archive), DayFileStep::Done);
        QCOMPARE(ArchiveResStatisticsDay("day.db", archive), DayFileStep::Done);
        QCOMPARE(hoursOf(archive, "C0_D0").ok, hoursWith({{10, 4}}));
        QCOMPARE(hoursOf(archive, "C3_D5").ng, hoursWith({{10, 2}}));
        QCOMPARE(countsIn(archive), 6);
    }

    // A day that cannot join its archive is left where it was, and the log says why: the
    // error of the statement that failed, not an empty text. The sums and the emptying of
    // the day are one transaction: a failure between them, either way round, leaves both
    // files as they were, and nothing is lost or counted twice.
    void archiveFailureNamedByItsStatement_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("day file without its table") << "day" << "no such table: day.resstatistics";
        QTest::newRow("archive without its table") << "archive" << "no such table: main.resstatistics";
        QTest::newRow("archive refusing the sums") << "trigger" << "refused";
        QTest::newRow("day file refusing its emptying") << "day trigger" << "refused";
    }

    void archiveFailureNamedByItsStatement()
    {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        QVERIFY(QDir().mkpath("ResStatistics"));
        const QString archive = "ResStatistics/2024-01-04.db";
        QVERIFY(QFile::copy("ResStatisticsNULL.db", archive));
        QVERIFY(QFile::copy("ResStatisticsNULL.db", "day.db"));
        execOn("day.db", {QStringLiteral("UPDATE resstatistics SET value1 = '%1' WHERE name = 'C0_D0'")
                              .arg(HourCountsText(hoursWith({{10, 2}})))});
        const QString refuse = QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON resstatistics "
                                              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        if (how == "day")
            execOn("day.db", {QStringLiteral("DROP TABLE resstatistics")});
        else if (how == "archive")
            execOn(archive, {QStringLiteral("DROP TABLE resstatistics")});
        else if (how == "trigger")
            execOn(archive, {refuse});
        else
            execOn("day.db", {refuse});
        const QByteArray dayBefore = bytesOf("day.db");
        const QByteArray archiveBefore = bytesOf(archive);
        LogShown shown;
        GlogCapture log;
        QCOMPARE(ArchiveResStatisticsDay("day.db", archive), DayFileStep::Failed);
        QCOMPARE(bytesOf("day.db"), dayBefore);
        QCOMPARE(bytesOf(archive), archiveBefore);
        const QStringList lines = log.Matching({"E ", "statistics: cannot add day.db to its archive: "});
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(reason), qPrintable(lines.first()));
    }

    // The day file's successor is the empty copy made beside it, renamed into its place
    // while the move holds the file, never a file made under the name afterwards; no copy
    // is left beside.
    void emptyCopyTakesTheDayFilesPlace()
    {
        StoreRig rig(1, 1, At("2024-01-04 10:00:00"));
        auto store = makeStore();
        QVERIFY(store->Add(10, true, 0, 0));
        quint64 copy = 0;
        {
            const DayFilePointHook hook([&copy](DayFilePoint at) {
                if (at == DayFilePoint::MovedAway)
                    copy = KeptFileId("ResStatistics.db.new", "copy-made-beside");
            });
            rig.set(At("2024-01-05 08:10:00"));
            QVERIFY(store->Add(8, true, 0, 0));
        }
        QVERIFY(copy != 0);
        QCOMPARE(FileId("ResStatistics.db"), copy);
        QVERIFY(!QFile::exists("ResStatistics.db.new"));
        QCOMPARE(countsIn("ResStatistics/2024-01-04.db"), 1);
        QCOMPARE(countsIn("ResStatistics.db"), 1);
    }

    // A start after 08:00 killed in its roll-over: between the two renames (the day file
    // in the archive, its empty copy beside), or in an archive of that date between the
    // emptying of the day and the sums. The next start makes the day file from the
    // template where there is none, finishes the day, and every count of the day is in
    // its archive once.
    void killedAtTheRollOver_data()
    {
        QTest::addColumn<DayFilePoint>("point");
        QTest::addColumn<bool>("archiveThere");
        QTest::newRow("between the renames") << DayFilePoint::MovedAway << false;
        QTest::newRow("between the emptying and the sums") << DayFilePoint::DayEmptied << true;
    }

    void killedAtTheRollOver()
    {
        QFETCH(DayFilePoint, point);
        QFETCH(bool, archiveThere);
        const QString archive = "ResStatistics/2024-01-04.db";
        if (archiveThere) {
            // 2024-01-04 came round before.
            QVERIFY(QDir().mkpath("ResStatistics"));
            QVERIFY(QFile::copy("ResStatisticsNULL.db", archive));
            execOn(archive, {QStringLiteral("UPDATE resstatistics SET value1 = '%1' WHERE name = 'C0_D0'")
                                 .arg(HourCountsText(hoursWith({{9, 2}})))});
        }
        StoreRig rig(1, 1, At("2024-01-04 10:00:00"));
        {
            auto before = makeStore();
            for (int i = 0; i < 3; ++i)
                QVERIFY(before->Add(10, true, 0, 0));
        }
        rig.set(At("2024-01-05 08:10:00"));
        QVERIFY(RunUntilKilledAt(point, [this] { makeStore(); }));
        QCOMPARE(work->readText("restime.txt").toLatin1(), secondsOf("2024-01-04 08:00:00"));
        QCOMPARE(QFile::exists("ResStatistics.db"), archiveThere);

        auto store = makeStore();
        QCOMPARE(store->m_date, QStringLiteral("2024-01-05"));
        const QList<int> archived = archiveThere ? hoursWith({{9, 2}, {10, 3}}) : hoursWith({{10, 3}});
        QCOMPARE(hoursOf(archive, "C0_D0").ok, archived);
        QCOMPARE(countsIn(archive), archiveThere ? 5 : 3);
        QCOMPARE(rawRows("ResStatistics.db").size(), 81);
        QCOMPARE(countsIn("ResStatistics.db"), 0);
        QCOMPARE(work->readText("restime.txt").toLatin1(), secondsOf("2024-01-05 08:00:00"));
        // Nothing of the kill is left beside: no copy, no journal, no file set aside as broken.
        QCOMPARE(QDir().entryList({"ResStatistics.db.*", "ResStatistics.db-journal"}, QDir::Files), QStringList());
        QVERIFY(store->Add(8, false, 0, 0));
        QCOMPARE(countsIn("ResStatistics.db"), 1);
        QCOMPARE(hoursOf(archive, "C0_D0").ok, archived);
    }

    // A day file that cannot be read is kept aside, never deleted, and the day goes on
    // in an empty file instead of losing every count.
    void brokenDayFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QFile empty(QStringLiteral(MOULD_LAYOUT_DIR "/ResStatisticsNULL.db"));
        QVERIFY(empty.open(QIODevice::ReadOnly));
        const QByteArray whole = empty.readAll();
        QByteArray noise(3000, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + 13) % 251);
        QTest::newRow("0 bytes") << QByteArray();
        QTest::newRow("random bytes") << noise;
        QTest::newRow("cut short") << whole.left(whole.size() / 2);
        QTest::newRow("another table") << QByteArray("-");
    }

    void brokenDayFile()
    {
        QFETCH(QByteArray, content);
        QVERIFY(QFile::remove("ResStatistics.db"));
        if (content == "-")
            execOn("ResStatistics.db", {"CREATE TABLE sysparam(name TEXT, value TEXT)"});
        else
            work->writeText("ResStatistics.db", content);
        QFile original("ResStatistics.db");
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        original.close();

        StoreRig rig(2, 2, At("2024-01-04 10:00:00"));
        auto store = makeStore();
        QFile aside("ResStatistics.db.broken-20240104-100000");
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), before);
        QCOMPARE(rawRows("ResStatistics.db").size(), 81);
        QVERIFY(store->Add(10, false, 1, 0));
        QCOMPARE(hoursOf("ResStatistics.db", "C1_D0").ng, hoursWith({{10, 1}}));
    }

    // A file held at the start that turns out not to be a statistics file once it is
    // free is kept aside like any broken file; the results counted since the start go
    // into the empty day that takes its place.
    void brokenOnceTheHoldEnds()
    {
        StoreRig rig(2, 2, At("2024-01-04 10:00:00"));
        auto other = std::make_unique<LockHolder>("ResStatistics.db");
        QVERIFY(other->isHolding());
        auto store = makeStore();
        QVERIFY(!store->Add(10, false, 1, 0));
        other.reset();
        execOn("ResStatistics.db", {"DROP TABLE resstatistics", "CREATE TABLE sysparam(name TEXT, value TEXT)"});
        QVERIFY(store->storeWaiting());
        QVERIFY(QFile::exists("ResStatistics.db.broken-20240104-100000"));
        QCOMPARE(rawRows("ResStatistics.db").size(), 81);
        QCOMPARE(hoursOf("ResStatistics.db", "C1_D0").ng, hoursWith({{10, 1}}));
        QCOMPARE(countsIn("ResStatistics.db"), 1);
    }

    // A folder in the day file's place would never open, not after a reboot either: it is
    // moved aside like any broken file and the day goes on, with no reboot.
    void folderInPlaceOfDayFile()
    {
        qunsetenv("MOULD_PANEL");
        QVERIFY(QFile::remove("ResStatistics.db"));
        QVERIFY(QDir().mkpath("ResStatistics.db/inside"));
        StoreRig rig(2, 2, At("2024-01-04 10:00:00"));
        auto store = makeStore();
        QVERIFY(QFileInfo("ResStatistics.db.broken-20240104-100000/inside").isDir());
        QVERIFY(!work->readText("sandbox/host-commands.log").contains("reboot"));
        QVERIFY(store->Add(10, true, 0, 0));
        QCOMPARE(hoursOf("ResStatistics.db", "C0_D0").ok, hoursWith({{10, 1}}));
    }

    // A save writes the rows of the cameras and stages in use and their all rows, no others.
    void savesRowsInUse_data()
    {
        QTest::addColumn<int>("cameras");
        QTest::addColumn<int>("stages");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("2 cameras, 2 stages")
            << 2 << 2 << QStringList{"C0_D0", "C0_D1", "C0_D8", "C1_D0", "C1_D1", "C1_D8", "C8_D0", "C8_D1", "C8_D8"};
        QTest::newRow("1 camera, 4 stages") << 1 << 4
                                            << QStringList{"C0_D0", "C0_D1", "C0_D2", "C0_D3", "C0_D8",
                                                           "C8_D0", "C8_D1", "C8_D2", "C8_D3", "C8_D8"};
        QStringList all;
        for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 8})
            for (int s : {0, 1, 2, 3, 4, 5, 6, 7, 8})
                all << QStringLiteral("C%1_D%2").arg(c).arg(s);
        QTest::newRow("8 cameras, 8 stages") << 8 << 8 << all;
    }

    void savesRowsInUse()
    {
        QFETCH(int, cameras);
        QFETCH(int, stages);
        QFETCH(QStringList, rows);
        execOn("ResStatistics.db", {"UPDATE resstatistics SET value1 = 'untouched', value2 = 'untouched'"});
        StoreRig rig(cameras, stages, At("2024-01-04 10:00:00"));
        auto store = makeStore();
        QVERIFY(store->save());
        QStringList written;
        const QMap<QString, QStringList> after = rawRows("ResStatistics.db");
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (it->value(0) != QLatin1String("untouched"))
                written << it.key();
        QCOMPARE(written, rows);
        QCOMPARE(after.size(), 81);
    }

    // A save goes in one transaction: a refusal half-way leaves the file as it was, and
    // every count not yet in the file stays in memory and goes with the next save.
    void failedSaveLeavesFileWhole()
    {
        StoreRig rig(2, 2, At("2024-01-04 10:00:00"));
        auto store = makeStore();
        const QStringList refuse{"CREATE TRIGGER refuse BEFORE UPDATE ON resstatistics WHEN NEW.name = 'C1_D0' "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"};
        const QStringList allow{"DROP TRIGGER refuse"};

        // The first save writes every row in use: C0_D0 goes before C1_D0 is refused.
        execOn("ResStatistics.db", refuse);
        QVERIFY(!store->Add(10, true, 0, 0));
        QCOMPARE(hoursOf("ResStatistics.db", "C0_D0").ok, hoursWith({}));
        execOn("ResStatistics.db", allow);
        QVERIFY(store->Add(11, true, 0, 1));
        QCOMPARE(hoursOf("ResStatistics.db", "C0_D0").ok, hoursWith({{10, 1}}));
        QCOMPARE(hoursOf("ResStatistics.db", "C0_D1").ok, hoursWith({{11, 1}}));

        // Later saves write the rows counted since: refused ones wait for the next.
        execOn("ResStatistics.db", refuse);
        QVERIFY(!store->Add(12, false, 1, 0));
        QVERIFY(!store->Add(12, false, 0, 0));
        QCOMPARE(countsIn("ResStatistics.db"), 2);
        execOn("ResStatistics.db", allow);
        QVERIFY(store->Add(13, true, 1, 1));
        QCOMPARE(hoursOf("ResStatistics.db", "C1_D0").ng, hoursWith({{12, 1}}));
        QCOMPARE(hoursOf("ResStatistics.db", "C0_D0").ng, hoursWith({{12, 1}}));
        QCOMPARE(hoursOf("ResStatistics.db", "C1_D1").ok, hoursWith({{13, 1}}));
        QCOMPARE(countsIn("ResStatistics.db"), 5);
    }

    // Results the record has no place for are refused, not written anywhere.
    void outOfRangeResult_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("camera");
        QTest::addColumn<int>("stage");
        QTest::newRow("hour 24") << 24 << 0 << 0;
        QTest::newRow("hour -1") << -1 << 0 << 0;
        QTest::newRow("camera 9") << 10 << 9 << 0;
        QTest::newRow("camera -1") << 10 << -1 << 0;
        QTest::newRow("stage 9") << 10 << 0 << 9;
    }

    void outOfRangeResult()
    {
        QFETCH(int, hour);
        QFETCH(int, camera);
        QFETCH(int, stage);
        StoreRig rig(2, 2, At("2024-01-04 10:00:00"));
        auto store = makeStore();
        QVERIFY(!store->Add(hour, true, camera, stage));
        QCOMPARE(countsIn("ResStatistics.db"), 0);
    }

    // The day start file: only a whole number that is a local 08:00 and no later than the
    // file's own last change (the program writes a day start only at or before its clock)
    // is taken; anything else counts as missing (it is logged) and the day start is taken
    // from the clock (08:00 of the production date). A day start ahead of a clock set back,
    // by however much, ends the stored day at once under its own date, as any set-back does.
    void dayStartFile_data()
    {
        QTest::addColumn<QByteArray>("content");  // "-" = no file
        QTest::addColumn<QString>("changed");     // the file's last change; empty: the clock's time
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("archived");  // the stored counts archived under this date; empty: kept
        const QByteArray afternoon = secondsOf("2024-03-10 08:00:00");
        QTest::newRow("missing, afternoon") << QByteArray("-") << "" << "2024-03-10 14:00:00" << "2024-03-10"
                                            << afternoon << "";
        QTest::newRow("missing, before 08:00") << QByteArray("-") << "" << "2024-03-10 07:30:00" << "2024-03-09"
                                               << secondsOf("2024-03-09 08:00:00") << "";
        QTest::newRow("empty") << QByteArray("") << "" << "2024-03-10 14:00:00" << "2024-03-10" << afternoon << "";
        QTest::newRow("garbled") << QByteArray("17x9") << "" << "2024-03-10 14:00:00" << "2024-03-10" << afternoon
                                 << "";
        QTest::newRow("zero") << QByteArray("0") << "" << "2024-03-10 14:00:00" << "2024-03-10" << afternoon << "";
        QTest::newRow("largest stamp, a day of 2106") << QByteArray("4294967295") << ""
                                                      << "2024-03-10 14:00:00" << "2024-03-10" << afternoon << "";
        QTest::newRow("not 08:00") << secondsOf("2024-03-10 09:00:00") << "" << "2024-03-10 14:00:00"
                                   << "2024-03-10" << afternoon << "";
        QTest::newRow("later than the file's last change")
            << secondsOf("2024-03-12 08:00:00") << "2024-03-10 13:00:00" << "2024-03-10 14:00:00" << "2024-03-10"
            << afternoon << "";
        QTest::newRow("kept") << afternoon << "2024-03-10 08:00:00" << "2024-03-11 07:00:00" << "2024-03-10"
                              << afternoon << "";
        QTest::newRow("clock set back under a day") << secondsOf("2024-03-11 08:00:00") << "2024-03-11 08:00:00"
                                                    << "2024-03-10 14:00:00" << "2024-03-10" << afternoon
                                                    << "2024-03-11";
        QTest::newRow("clock set back more than a day")
            << secondsOf("2024-03-12 08:00:00") << "2024-03-12 10:00:00" << "2024-03-10 14:00:00" << "2024-03-10"
            << afternoon << "2024-03-12";
        // The clock's own day begins before 1970 and has no day start: the day is the first
        // whole production day (see dayStartAtTheEpoch).
        QTest::newRow("clock reset to 1970") << afternoon << "2024-03-10 14:00:00" << "1970-01-01 00:30:00"
                                             << "1970-01-01" << secondsOf("1970-01-01 08:00:00") << "2024-03-10";
    }

    void dayStartFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, changed);
        QFETCH(QString, clock);
        QFETCH(QString, date);
        QFETCH(QByteArray, stored);
        QFETCH(QString, archived);
        if (content != "-") {
            work->writeText("restime.txt", content);
            QVERIFY(setChanged("restime.txt", At(qPrintable(changed.isEmpty() ? clock : changed))));
        }
        execOn("ResStatistics.db", {"UPDATE resstatistics SET value1 = '0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 5 ' "
                                    "WHERE name = 'C0_D0'"});
        StoreRig rig(1, 1, At(clock.toLatin1().constData()));
        auto store = makeStore();
        QCOMPARE(store->m_date, date);
        QCOMPARE(work->readText("restime.txt").toLatin1(), stored);
        if (archived.isEmpty()) {
            // The stored counts stay the current day's; nothing is archived under a made-up date.
            QVERIFY(QDir("ResStatistics").entryList(QDir::Files).isEmpty());
            QCOMPARE(store->m_countAll.camera[0].detect[0].ok[15], 5);
        } else {
            QCOMPARE(QDir("ResStatistics").entryList(QDir::Files), QStringList{archived + ".db"});
            QCOMPARE(hoursOf("ResStatistics/" + archived + ".db", "C0_D0").ok, hoursWith({{15, 5}}));
            QCOMPARE(store->m_countAll.camera[0].detect[0].ok[15], 0);
        }
    }

    // A panel whose clock comes back at 1970-01-01 00:00 UTC after a power cut: the day
    // worked before is archived under its own date, and the day is the clock's first whole
    // production day, the first whose 08:00 is not before 1970 (restime.txt holds it
    // unsigned): 1970-01-01 where that 08:00 is at or after 00:00 UTC, 1970-01-02 east of
    // UTC+8. No count goes under a day of 2106, at this start, at a second start still in
    // 1970 or when the day ends.
    void dayStartAtTheEpoch_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("date");
        QTest::addColumn<qint64>("dayStart");
        QTest::newRow("UTC: 00:00, the day of 1969-12-31 not used") << QByteArray("UTC0") << "1970-01-01" << 28800LL;
        QTest::newRow("UTC-5: 19:00 of 1969-12-31") << QByteArray("<-05>5") << "1970-01-01" << 46800LL;
        QTest::newRow("UTC+8: 08:00, the day starts at 0") << QByteArray("<+08>-8") << "1970-01-01" << 0LL;
        QTest::newRow("UTC+9: 09:00, the day of 1970-01-01 not used") << QByteArray("<+09>-9") << "1970-01-02"
                                                                       << 82800LL;
    }

    void dayStartAtTheEpoch()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, date);
        QFETCH(qint64, dayStart);
        ZoneGuard local(zone.constData());
        LogShown shown;
        GlogCapture log;
        const QDateTime epoch = QDateTime::fromSecsSinceEpoch(0);
        StoreRig rig(1, 1, At("2024-03-10 14:00:00"));
        // Each start with restime.txt as the panel's clock dates it: written during the start
        // (a second in: a last change at 0 reads as none).
        const auto start = [&](const QDateTime& at) -> std::unique_ptr<ResStatisticsParam> {
            rig.set(at);
            auto store = makeStore();
            if (!setChanged("restime.txt", at.addSecs(1)))
                return nullptr;
            return store;
        };
        auto store = start(At("2024-03-10 14:00:00"));
        QVERIFY(store);
        for (int i = 0; i < 3; ++i)
            QVERIFY(store->Add(14, true, 0, 0));
        store.reset();

        store = start(epoch);
        QVERIFY(store);
        QCOMPARE(store->m_date, date);
        QCOMPARE(work->readText("restime.txt").toLatin1(), QByteArray::number(dayStart));
        QCOMPARE(QDir("ResStatistics").entryList(QDir::Files), QStringList{"2024-03-10.db"});
        QCOMPARE(countsIn("ResStatistics/2024-03-10.db"), 3);
        QVERIFY(store->Add(epoch.time().hour(), false, 0, 0));
        QCOMPARE(store->m_date, date);
        QCOMPARE(store->WaitingDays(), QStringList());
        store.reset();

        // A second start, still in 1970 and before the day's 08:00 where that is later.
        store = start(epoch.addSecs(1800));
        QVERIFY(store);
        QCOMPARE(store->m_date, date);
        QCOMPARE(work->readText("restime.txt").toLatin1(), QByteArray::number(dayStart));
        QCOMPARE(QDir("ResStatistics").entryList(QDir::Files), QStringList{"2024-03-10.db"});
        QCOMPARE(countsIn("ResStatistics.db"), 1);
        store.reset();

        // The start after the day's end archives it under its own date.
        const QDate day = QDate::fromString(date, Qt::ISODate);
        store = start(QDateTime(day.addDays(1), QTime(8, 30)));
        QVERIFY(store);
        QCOMPARE(QDir("ResStatistics").entryList(QDir::Files), (QStringList{date + ".db", "2024-03-10.db"}));
        QCOMPARE(hoursOf("ResStatistics/" + date + ".db", "C0_D0").ng, hoursWith({{epoch.time().hour(), 1}}));
        QCOMPARE(countsIn("ResStatistics.db"), 0);
        QCOMPARE(store->m_date, day.addDays(1).toString(Qt::ISODate));
        QCOMPARE(log.Matching({"not taken"}), QStringList());
    }

    // A panel whose clock fell back two days, started again later with the right clock:
    // each production day's counts are archived under the date on which they were counted,
    // none under a day that was not worked, and the day start is taken every time.
    void clockBackTwoDays()
    {
        StoreRig rig(1, 1, At("2026-12-14 08:30:00"));
        GlogCapture log;
        const auto start = [&](const char* at) -> std::unique_ptr<ResStatisticsParam> {
            rig.set(At(at));
            auto store = makeStore();
            // restime.txt as the panel's clock dates it: written at that clock's time.
            if (!setChanged("restime.txt", At(at)))
                return nullptr;
            return store;
        };
        auto store = start("2026-12-14 08:30:00");
        QVERIFY(store);
        for (int i = 0; i < 5; ++i)
            QVERIFY(store->Add(8, true, 0, 0));
        store.reset();

        store = start("2026-12-12 12:00:00");
        QVERIFY(store);
        QCOMPARE(store->m_date, QStringLiteral("2026-12-12"));
        QCOMPARE(QDir("ResStatistics").entryList(QDir::Files), QStringList{"2026-12-14.db"});
        QCOMPARE(hoursOf("ResStatistics/2026-12-14.db", "C0_D0").ok, hoursWith({{8, 5}}));
        QCOMPARE(countsIn("ResStatistics.db"), 0);
        QVERIFY(store->Add(12, false, 0, 0));
        QVERIFY(store->Add(12, false, 0, 0));
        store.reset();

        store = start("2026-12-15 09:00:00");
        QVERIFY(store);
        QCOMPARE(store->m_date, QStringLiteral("2026-12-15"));
        QCOMPARE(QDir("ResStatistics").entryList(QDir::Files), (QStringList{"2026-12-12.db", "2026-12-14.db"}));
        QCOMPARE(hoursOf("ResStatistics/2026-12-14.db", "C0_D0").ok, hoursWith({{8, 5}}));
        QCOMPARE(hoursOf("ResStatistics/2026-12-14.db", "C0_D0").ng, hoursWith({}));
        QCOMPARE(hoursOf("ResStatistics/2026-12-12.db", "C0_D0").ng, hoursWith({{12, 2}}));
        QCOMPARE(countsIn("ResStatistics/2026-12-12.db"), 2);
        QCOMPARE(countsIn("ResStatistics.db"), 0);
        QCOMPARE(store->ArchivedDaysShown(), (QStringList{"2026-12-12", "2026-12-14"}));
        QVERIFY(log.Matching({"not taken"}).isEmpty());
    }

    // Where the clocks change, the production day still ends at the local 08:00 of the
    // next date: 23 hours after its start in spring, 25 in autumn, one roll-over each.
    // A clock set back before the day start still ends the day.
    void dayOverClockChange_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<QString>("archive");  // the one archived day
        QTest::addColumn<int>("archivedCounts");
        QTest::addColumn<QString>("date");  // the day in progress afterwards
        QTest::addColumn<int>("currentCounts");
        // Central Europe, 2024: 02:00 becomes 03:00 on 31 March, 03:00 becomes 02:00 on 27 October.
        QTest::newRow("spring forward: the day ends at 08:00 summer time")
            << "2024-03-30 10:00:00" << QStringList{"2024-03-31 07:59:00", "2024-03-31 08:00:00", "2024-03-31 08:59:00"}
            << "2024-03-30" << 1 << "2024-03-31" << 2;
        QTest::newRow("fall back: 07:00 still belongs to the day before")
            << "2024-10-26 10:00:00"
            << QStringList{"2024-10-27 07:00:00", "2024-10-27 07:30:00", "2024-10-27 07:59:59", "2024-10-27 08:00:00",
                           "2024-10-27 09:00:00"}
            << "2024-10-26" << 3 << "2024-10-27" << 2;
        QTest::newRow("clock set back before the day start")
            << "2024-03-31 10:00:00" << QStringList{"2024-03-31 07:00:00", "2024-03-31 07:30:00"} << "2024-03-31" << 0
            << "2024-03-30" << 2;
    }

    void dayOverClockChange()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, results);
        QFETCH(QString, archive);
        QFETCH(int, archivedCounts);
        QFETCH(QString, date);
        QFETCH(int, currentCounts);
        ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
        StoreRig rig(1, 1, At(start.toLatin1().constData()));
        auto store = makeStore();
        int dayChanges = 0;
        store->dayChanged = [&] { ++dayChanges; };
        for (const QString& at : results) {
            const QDateTime t = At(at.toLatin1().constData());
            rig.set(t);
            QVERIFY(store->Add(t.time().hour(), true, 0, 0));
        }
        QCOMPARE(dayChanges, 1);
        QCOMPARE(QDir("ResStatistics").entryList(QDir::Files), QStringList{archive + ".db"});
        QCOMPARE(countsIn("ResStatistics/" + archive + ".db"), archivedCounts);
        QCOMPARE(store->m_date, date);
        QCOMPARE(countsIn("ResStatistics.db"), currentCounts);
        QCOMPARE(work->readText("restime.txt").toLatin1(), secondsOf(qPrintable(date + " 08:00:00")));
    }

    // The shown record: every total derived from the per-camera, per-stage hours.
    void shownTotals_data()
    {
        QTest::addColumn<int>("shift");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("camera");
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("series");
        // Camera 0 stage 0: OK 1 at 08:00, 2 at 20:00, 4 at 07:00, 8 at 00:00; NG 16 at 19:00.
        // Camera 1 stage 1: OK 32 at 08:00. Camera 7 stage 7: NG 64 at 23:00.
        const QList<int> none(12, 0);
        QTest::newRow("day OK, camera 0 stage 0") << 0 << true << 0 << 0 << 1 << QList<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("night OK, camera 0 stage 0: 20:00 first, 07:00 last")
            << 1 << true << 0 << 0 << 14 << QList<int>{2, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 4};
        QTest::newRow("day NG, camera 0 stage 0") << 0 << false << 0 << 0 << 16
                                                  << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16};
        QTest::newRow("whole day OK, camera 0 stage 0: 00:00 first")
            << 2 << true << 0 << 0 << 15 << hoursWith({{0, 8}, {7, 4}, {8, 1}, {20, 2}});
        QTest::newRow("camera 1, all stages") << 0 << true << 1 << 8 << 32
                                              << QList<int>{32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("all cameras, stage 0") << 2 << true << 8 << 0 << 15 << hoursWith({{0, 8}, {7, 4}, {8, 1}, {20, 2}});
        QTest::newRow("grand total OK") << 2 << true << 8 << 8 << 47 << hoursWith({{0, 8}, {7, 4}, {8, 33}, {20, 2}});
        QTest::newRow("grand total NG, night") << 1 << false << 8 << 8 << 64
                                               << QList<int>{0, 0, 0, 64, 0, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("unknown shift") << 3 << true << 8 << 8 << 0 << QList<int>{};
        QTest::newRow("camera 9") << 2 << true << 9 << 0 << 0 << QList<int>{};
        QTest::newRow("camera 2, nothing counted") << 0 << false << 2 << 8 << 0 << none;
    }

    void shownTotals()
    {
        QFETCH(int, shift);
        QFETCH(bool, ok);
        QFETCH(int, camera);
        QFETCH(int, stage);
        QFETCH(int, count);
        QFETCH(QList<int>, series);
        QVERIFY(QDir().mkpath("ResStatistics"));
        QVERIFY(QFile::copy("ResStatisticsNULL.db", "ResStatistics/day.db"));
        auto text = [](const QList<int>& hours) { return HourCountsText(hours); };
        execOn("ResStatistics/day.db",
               {QStringLiteral("UPDATE resstatistics SET value1 = '%1', value2 = '%2' WHERE name = 'C0_D0'")
                    .arg(text(hoursWith({{8, 1}, {20, 2}, {7, 4}, {0, 8}})), text(hoursWith({{19, 16}}))),
                QStringLiteral("UPDATE resstatistics SET value1 = '%1' WHERE name = 'C1_D1'").arg(text(hoursWith({{8, 32}}))),
                QStringLiteral("UPDATE resstatistics SET value2 = '%1' WHERE name = 'C7_D7'").arg(text(hoursWith({{23, 64}}))),
                // Stored all rows are never read as totals.
                QStringLiteral("UPDATE resstatistics SET value1 = '%1' WHERE name = 'C8_D8'").arg(text(hoursWith({{9, 999}})))});

        StoreRig rig(8, 8, At("2024-01-04 10:00:00"));
        auto store = makeStore();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbListRes"));
            db.setDatabaseName("ResStatistics/day.db");
            QVERIFY(db.open());
            store->setFindCount(QSqlQuery(db));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("dbListRes"));
        QCOMPARE(store->getCount(ShiftType(shift), ok, camera, stage), count);
        QCOMPARE(store->getRes(ShiftType(shift), ok, camera, stage), series);
    }

    void hourCountText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("hours");
        QTest::newRow("stored form") << HourCountsText(hoursWith({{0, 3}, {23, 12}})) << hoursWith({{0, 3}, {23, 12}});
        QTest::newRow("fewer than 24") << "1 2 3" << hoursWith({{0, 1}, {1, 2}, {2, 3}});
        QTest::newRow("more than 24") << QString("1 ").repeated(30) << QList<int>(24, 1);
        QTest::newRow("empty") << "" << QList<int>(24, 0);
        QTest::newRow("other blanks") << " 4\t5\n6  " << hoursWith({{0, 4}, {1, 5}, {2, 6}});
        QTest::newRow("word stops the list") << "7 x 9" << hoursWith({{0, 7}});
        QTest::newRow("negative") << "-2 5" << hoursWith({{0, -2}, {1, 5}});
    }

    void hourCountText()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, hours);
        QList<int> read;
        ReadHourCounts(text, read);
        QCOMPARE(read, hours);
    }
};

QTEST_GUILESS_MAIN(TestResStatistics)
#include "test_resstatistics.moc"
