// What kept a screen's read of a store file from reading, told from SQLite's own
// failures on real files, and the line the screens show for it in three languages.

#include "core/catalogue.h"
#include "support/lockholder.h"
#include "records/storeread.h"
#include "support/sqlitewaits.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A read-only read of table in file on a connection of its own, failing at once on a
// held file, as the screens read; the error it met.
QSqlError ReadOnce(const QString& file, const QString& table)
{
    // One fixed name is enough because each call removes the connection before it returns, so two
    // calls in a row never share one.
    const QString name = QStringLiteral("storeread-probe");
    QSqlError error;
    {
        // The inner block ends the lifetime of db and the query before removeDatabase, which would
        // otherwise warn that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // Options count only when set before open. Read-only keeps SQLite from creating a missing
        // file, and the timeout of 0 replaces the driver's default wait on a lock.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
        db.setDatabaseName(file);
        if (!db.open()) {
            error = db.lastError();
        } else {
            QSqlQuery q(db);
            // SQLite opens a file lazily, so a lock, foreign content or an absent table shows up
            // at this statement, while a missing file already fails in open.
            if (!q.exec(QStringLiteral("SELECT * FROM %1").arg(table)))
                error = q.lastError();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

// The connection is closed again before the caller takes a lock or reads, so the only lock on the
// file is the holder's.
void MakeDatabase(const QString& file, const QString& statement)
{
    const QString name = QStringLiteral("storeread-maker");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

}  // namespace

class TestStoreRead : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        FillLanStr();
        QVERIFY(SqliteWaits::Watch());
    }

    void faultOfEachFile_data()
    {
        QTest::addColumn<QString>("kind");
        // Carried as int, and the result is cast the same way, so a mismatch prints both numbers.
        QTest::addColumn<int>("fault");
        QTest::newRow("a day that reads") << "good" << int(StoreReadFault::None);
        QTest::newRow("held exclusively") << "exclusive" << int(StoreReadFault::Held);
        QTest::newRow("held by a write: readers still read") << "write" << int(StoreReadFault::None);
        QTest::newRow("a text file") << "text" << int(StoreReadFault::NotDatabase);
        QTest::newRow("a database without the table") << "notable" << int(StoreReadFault::NoTable);
        QTest::newRow("missing") << "missing" << int(StoreReadFault::Unreadable);
    }

    void faultOfEachFile()
    {
        QFETCH(QString, kind);
        QFETCH(int, fault);
        // Declared before the holder and so destroyed after it: the lock is let go before the
        // directory is deleted.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("day.db"));
        if (kind == QLatin1String("text")) {
            QFile text(file);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write(QByteArray(4096, 'x'));
        } else if (kind == QLatin1String("notable")) {
            MakeDatabase(file, QStringLiteral("CREATE TABLE other (a)"));
        } else if (kind != QLatin1String("missing")) {
            // "good", "exclusive" and "write" share this same file, so only the lock can make
            // their results differ.
            MakeDatabase(file, QStringLiteral("CREATE TABLE counts (a)"));
        }
        std::unique_ptr<LockHolder> holder;
        if (kind == QLatin1String("exclusive"))
            holder = std::make_unique<LockHolder>(file, true, LockHolder::Kind::Exclusive);
        if (kind == QLatin1String("write"))
            holder = std::make_unique<LockHolder>(file, true, LockHolder::Kind::Write);
        // A null holder means the kind needs no lock. Without this check a failed write lock would
        // go unnoticed, as that row expects None anyway.
        QVERIFY(!holder || holder->isHolding());

        const qint64 waitsBefore = SqliteWaits::OnThisThread();
        QCOMPARE(int(StoreReadFaultOf(ReadOnce(file, QStringLiteral("counts")))), fault);
        // An unchanged count shows the read failed at once instead of waiting for the lock.
        QCOMPARE(SqliteWaits::OnThisThread(), waitsBefore);
        QVERIFY(kind == QLatin1String("missing") || QFile::exists(file));
    }

    // Every language names the file and says why; the table is named where it lacks.
    void linesNameTheFile()
    {
        const QList<StoreReadFault> faults{StoreReadFault::Held, StoreReadFault::NotDatabase,
                                           StoreReadFault::NoTable, StoreReadFault::Unreadable};
        for (int lan = 0; lan < 3; ++lan) {
            // Starts afresh for each language: two faults must differ within one language, but
            // lines are not compared across languages.
            QStringList seen;
            for (StoreReadFault fault : faults) {
                const QString line = StoreReadLine(QStringLiteral("2026-12-13.db"), QStringLiteral("resstatistics"),
                                                   fault, lan);
                QVERIFY2(line.contains(QLatin1String("2026-12-13.db")), qPrintable(line));
                // A percent sign left over would be a placeholder such as %1 that was never
                // filled.
                QVERIFY(!line.contains(QLatin1Char('%')));
                // Compares two booleans, so the table name must appear for NoTable and must be
                // absent for the other three faults.
                QCOMPARE(line.contains(QLatin1String("resstatistics")), fault == StoreReadFault::NoTable);
                QVERIFY2(!seen.contains(line), qPrintable(line));
                seen << line;
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestStoreRead)
#include "test_storeread.moc"
