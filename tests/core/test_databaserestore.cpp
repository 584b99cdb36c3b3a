// A start that finds one of its databases broken: the file is moved aside under a
// dated name, never deleted; its default copy is put in place and the reboot is asked
// for; nothing else of the start-up runs. A database another program holds locked is
// waited for and never taken for a broken one, however long it is held. The stores the program makes itself
// (cycle times, cavity names, accounts) are begun afresh when broken. The program
// itself, in its sandbox.

#include "camera/cavitynames.h"
#include "core/databasecheck.h"
#include "records/detectcyclesql.h"
#include "support/lockholder.h"
#include "support/workdir.h"
#include "uikit/usermanager.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {

constexpr int kBrokenDatabaseExit = 3;
// Every wait for the program ends on its event (a log line, its end); the limit only
// bounds a failing run, far above a machine busy on every core.
constexpr int kEventWaitMs = 120000;

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool run(const QString& file, const QString& sql)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "damage");
        db.setDatabaseName(file);
        ok = db.open() && QSqlQuery(db).exec(sql);
        db.close();
    }
    QSqlDatabase::removeDatabase("damage");
    return ok;
}

// Breaks file in the named way; false when that could not be done.
bool damage(const QString& file, const QString& how, const QString& table)
{
    const QByteArray whole = bytesOf(file);
    auto write = [&](const QByteArray& bytes) {
        QFile f(file);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    };
    if (how == "missing")
        return QFile::remove(file);
    if (how == "0 bytes")
        return write(QByteArray());
    if (how == "random bytes") {
        QByteArray noise(whole.size(), Qt::Uninitialized);
        QRandomGenerator rng(7);
        for (char& c : noise)
            c = char(rng.bounded(256));
        return write(noise);
    }
    if (how == "half a file")
        return write(whole.left(whole.size() / 2));
    if (how == "no tables")
        return run(file, "DROP TABLE " + table);
    if (how == "unreadable")  // a folder where the file should be: no open succeeds
        return QFile::remove(file) && QDir().mkpath(file + "/inside");
    return false;
}

// The index of the first of lines that contains piece; -1 when none does.
int firstWith(const QStringList& lines, const QString& piece)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(piece))
            return i;
    return -1;
}

// The rows of a table that hold text.
int rowsHolding(const QString& file, const QString& table, const QString& column, const QString& text)
{
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "count");
        db.setDatabaseName(file);
        QSqlQuery q(db);
        if (db.open() && q.exec(QString("SELECT COUNT(*) FROM %1 WHERE %2 LIKE '%%3%'").arg(table, column, text)) &&
            q.next())
            n = q.value(0).toInt();
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase("count");
    return n;
}

// Stores the next cycle time, cavity name or account in a store file of the working
// directory through the program's own classes; true when it reads back.
bool storesAgain(const QString& file)
{
    if (file == "DetectCycle.db") {
        DetectCycleSQL store;
        return store.insertDate({"2026-01-05 10:00:00.000", 12.3}) &&
               rowsHolding(file, "detect_cycle", "roundtime", "12.3") == 1;
    }
    if (file == "CavityDatabase.db") {
        CavityNames names;
        names.Databaseinit(file);
        QStringList row;
        for (int k = 0; k < CavityNames::kCavities; ++k)
            row << QString("cavity%1").arg(k + 1);
        return names.StoreEditing(2, row) == CavityNames::Store::Stored &&
               names.Initialize(CavityNames::kEditing, CavityNames::kCommitted) &&
               rowsHolding(file, CavityNames::kCommitted, "CavityName", "cavity16") == 1;
    }
    if (file == "UserDataBase.db") {
        UserManager users;
        QString message;
        return users.changeUser("admin", "2716", message) && users.addUser(Operator, "shift2", "42", message) &&
               rowsHolding(file, "user_table", "name", "shift2") == 1;
    }
    return false;
}

}  // namespace

class TestDatabaseRestore : public QObject {
    Q_OBJECT
private slots:
    void brokenDatabaseIsMovedAsideAndRestored_data();
    void brokenDatabaseIsMovedAsideAndRestored();
    void theStartAfterTheRestoreRuns();
    void busyFileIsWaitedFor_data();
    void busyFileIsWaitedFor();
    void storesAtStart_data();
    void storesAtStart();
    void writeHeldAtAFirstStart();
};

void TestDatabaseRestore::brokenDatabaseIsMovedAsideAndRestored_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("defaultCopy");
    QTest::addColumn<QString>("how");
    const struct {
        const char* file;
        const char* table;
        const char* defaultCopy;
    } databases[] = {{"PARAM.db", "sysparam", "paraGroup/default/PARAM.db"},
                     {"RECORD.db", "RECORD", "RECORDNULL.db"},
                     {"SN.db", "sysparam", "paraGroup/default/SN.db"}};
    for (const auto& d : databases) {
        for (const char* how : {"missing", "0 bytes", "random bytes", "half a file", "no tables", "unreadable"})
            QTest::addRow("%s %s", d.file, how) << d.file << d.table << d.defaultCopy << how;
    }
}

void TestDatabaseRestore::brokenDatabaseIsMovedAsideAndRestored()
{
    QFETCH(QString, file);
    QFETCH(QString, table);
    QFETCH(QString, defaultCopy);
    QFETCH(QString, how);

    WorkDir wd;
    QVERIFY(wd.isValid());
    // A day's records, so that a restored RECORD.db differs from the damaged one.
    QVERIFY(run(wd.file("RECORD.db"), "INSERT INTO RECORD VALUES('08.00.00', 'x', 'a record')"));
    QVERIFY(damage(wd.file(file), how, table));
    const QByteArray damaged = bytesOf(wd.file(file));
    QMap<QString, QByteArray> others;
    for (const QString other : {"PARAM.db", "RECORD.db", "SN.db"}) {
        if (other != file)
            others[other] = bytesOf(wd.file(other));
    }

    // The box that names the broken file waits for the operator; the run's end closes it.
    QString output;
    QCOMPARE(wd.runProgram(300, &output), kBrokenDatabaseExit);

    // The default copy in place, the reboot asked for.
    QCOMPARE(bytesOf(wd.file(file)), bytesOf(wd.file(defaultCopy)));
    const QString commands = wd.readText("sandbox/host-commands.log");
    QCOMPARE(commands.count(QRegularExpression("\\breboot\\b")), 1);
    const QStringList errors = GlogMessages(wd.file("cnt_net/cnt_log_app"), "E");
    QVERIFY2(!errors.filter(file + " is broken").isEmpty(), qPrintable(errors.join('\n') + output));
    QVERIFY2(!errors.filter("rebooting").isEmpty(), qPrintable(errors.join('\n')));

    // The broken file kept under a dated name, exactly as it was.
    const QStringList aside = QDir(wd.path()).entryList({file + ".broken-*"}, QDir::AllEntries | QDir::System);
    if (how == "missing") {
        QVERIFY(aside.isEmpty());
    } else {
        QCOMPARE(aside.size(), 1);
        QVERIFY(QRegularExpression("\\.broken-\\d{8}-\\d{6}$").match(aside.first()).hasMatch());
        if (how == "unreadable")
            QVERIFY(QFileInfo(wd.file(aside.first() + "/inside")).isDir());
        else
            QCOMPARE(bytesOf(wd.file(aside.first())), damaged);
    }

    // Nothing else of the start-up ran: the other files are as they were, no record
    // of the start was written.
    for (auto it = others.cbegin(); it != others.cend(); ++it)
        QVERIFY2(bytesOf(wd.file(it.key())) == it.value(), qPrintable(it.key()));
    QVERIFY(!wd.readText("sandbox/host-commands.log").contains("ttyS"));
}

void TestDatabaseRestore::theStartAfterTheRestoreRuns()
{
    WorkDir wd;
    QVERIFY(damage(wd.file("SN.db"), "random bytes", "sysparam"));
    QCOMPARE(wd.runProgram(300), kBrokenDatabaseExit);
    QVERIFY(QFile::remove(wd.file("sandbox/host-commands.log")));
    QCOMPARE(wd.runProgram(300), 0);
    QVERIFY(!wd.readText("sandbox/host-commands.log").contains("reboot"));
    QCOMPARE(QDir(wd.path()).entryList({"*.broken-*"}, QDir::AllEntries).size(), 1);
}

void TestDatabaseRestore::busyFileIsWaitedFor_data()
{
    QTest::addColumn<int>("heldMs");      // how long the other program holds the file
    QTest::addColumn<int>("spentMs");     // what the start waited for earlier files
    QTest::addColumn<bool>("good");
    QTest::addColumn<int>("waitedMs");    // what this file was waited for
    QTest::newRow("held 12 s: waited for, good") << 12000 << 0 << true << 12000;
    QTest::newRow("held 40 s: busy after 30 s") << 40000 << 0 << false << 30000;
    QTest::newRow("held 12 s after 25 s spent: busy after 5 s") << 12000 << 25000 << false << 5000;
    QTest::newRow("not held: no wait") << 0 << 0 << true << 0;
}

void TestDatabaseRestore::busyFileIsWaitedFor()
{
    QFETCH(int, heldMs);
    QFETCH(int, spentMs);
    QFETCH(bool, good);
    QFETCH(int, waitedMs);
    WorkDir wd;
    const QByteArray before = bytesOf(wd.file("PARAM.db"));
    LockHolder holder(wd.file("PARAM.db"));
    QVERIFY(holder.isHolding());
    if (heldMs == 0)
        holder.release();

    // The other program lets go heldMs into the wait; the clock moves only with the pauses.
    qint64 now = 0;
    StoreWait wait;
    wait.spentMs = spentMs;
    wait.nowMs = [&now] { return now; };
    wait.pause = [&](int ms) {
        QVERIFY(ms > 0 && ms <= StoreWait::kRetryMs);
        now += ms;
        if (now >= heldMs)
            holder.release();
    };
    const DatabaseCheck check = CheckDatabaseFile(wd.file("PARAM.db"), {"sysparam"}, &wait);
    QCOMPARE(check.good(), good);
    if (!good) {
        QCOMPARE(check.state, DatabaseState::Busy);
        QVERIFY2(check.reason.contains("still held by another program"), qPrintable(check.reason));
    }
    QCOMPARE(now, qint64(waitedMs));
    QCOMPARE(wait.spentMs, qint64(spentMs + waitedMs));
    holder.release();
    QCOMPARE(bytesOf(wd.file("PARAM.db")), before);
}

void TestDatabaseRestore::storesAtStart_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("how");
    const char* const held[] = {"held, let go while waited for", "held past the wait"};
    for (const char* file : {"PARAM.db", "SN.db", "RECORD.db"})
        for (const char* how : held)
            QTest::addRow("%s %s", file, how) << file << how;
    for (const char* file : {"DetectCycle.db", "CavityDatabase.db", "UserDataBase.db"})
        QTest::addRow("%s random bytes", file) << file << "random bytes";
}

void TestDatabaseRestore::storesAtStart()
{
    QFETCH(QString, file);
    QFETCH(QString, how);
    WorkDir wd;
    QVERIFY(wd.isValid());
    // Something of the operator's in each settings file, to be found again afterwards.
    QVERIFY(run(wd.file("PARAM.db"), "INSERT INTO sysparam VALUES('storeTest', 'operatorsOwn')"));
    QVERIFY(run(wd.file("SN.db"), "INSERT INTO sysparam VALUES('storeTest', 'operatorsOwn')"));
    QVERIFY(run(wd.file("RECORD.db"), "INSERT INTO RECORD VALUES('08.00.00', 'x', 'operatorsOwn')"));
    const QStringList settings{"PARAM.db", "SN.db", "RECORD.db"};
    QMap<QString, QByteArray> before;
    for (const QString& f : settings)
        before[f] = bytesOf(wd.file(f));
    const QString logDir = wd.file("cnt_net/cnt_log_app");

    if (how == "random bytes") {
        QByteArray noise(8192, Qt::Uninitialized);
        QRandomGenerator rng(11);
        for (char& c : noise)
            c = char(rng.bounded(256));
        wd.writeText(file, noise);
        QString output;
        QCOMPARE(wd.runProgram(300, &output), 0);
        // Kept aside as it was, a fresh store in its place, told in the log and the record.
        const QStringList aside = QDir(wd.path()).entryList({file + ".broken-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(bytesOf(wd.file(aside.first())), noise);
        QCOMPARE(CheckDatabaseFile(wd.file(file), {}).state, DatabaseState::Good);
        QVERIFY2(!GlogMessages(logDir, "E").filter(file + " is broken").isEmpty(), qPrintable(output));
        QCOMPARE(rowsHolding(wd.file("RECORD.db"), "RECORD", "remarks", aside.first()), 1);
        QVERIFY(!wd.readText("sandbox/host-commands.log").contains("reboot"));
        QVERIFY(storesAgain(file));
        return;
    }

    LockHolder holder(wd.file(file));
    QVERIFY(holder.isHolding());
    QProcess program;
    if (how == "held past the wait") {
        // Past the bound the program waits on, shows its box and changes nothing; the
        // board stays closed. Let go, it starts as usual.
        QProcessEnvironment env;
        env.insert("MOULD_STORE_WAIT_MS", "300");
        wd.startProgram(program, 300, env);
        const QRegularExpression busyEnd("^" + QRegularExpression::escape(file) +
                                         " is still held by another program after .*the start waits for it");
        QTRY_VERIFY_WITH_TIMEOUT(!GlogMessages(logDir, "E").filter(busyEnd).isEmpty(), kEventWaitMs);
        QCOMPARE(program.state(), QProcess::Running);
        for (const QString& f : settings)
            QVERIFY2(bytesOf(wd.file(f)) == before[f], qPrintable(f));
        holder.release();
        QVERIFY(program.waitForFinished(kEventWaitMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // It waited on until the file was free: the board was opened only after that.
        const QStringList lines = GlogMessages(logDir, "W");
        const int freeAgain = firstWith(lines, file + " is free again; the start goes on");
        QVERIFY2(freeAgain >= 0 && firstWith(lines, "I/O board port") > freeAgain, qPrintable(lines.join('\n')));
        QCOMPARE(rowsHolding(wd.file("PARAM.db"), "sysparam", "value", "operatorsOwn"), 1);
        QCOMPARE(rowsHolding(wd.file("SN.db"), "sysparam", "value", "operatorsOwn"), 1);
        QCOMPARE(rowsHolding(wd.file("RECORD.db"), "RECORD", "remarks", "operatorsOwn"), 1);
    } else {
        // The program waits for the file; the holder lets go only once it does.
        wd.startProgram(program, 300);
        QTRY_VERIFY_WITH_TIMEOUT(!GlogMessages(logDir, "W").filter(file + " is held by another program").isEmpty(),
                                 kEventWaitMs);
        holder.release();
        QVERIFY(program.waitForFinished(kEventWaitMs));
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(rowsHolding(wd.file("PARAM.db"), "sysparam", "value", "operatorsOwn"), 1);
        QCOMPARE(rowsHolding(wd.file("SN.db"), "sysparam", "value", "operatorsOwn"), 1);
        QCOMPARE(rowsHolding(wd.file("RECORD.db"), "RECORD", "remarks", "operatorsOwn"), 1);
    }
    QVERIFY(QDir(wd.path()).entryList({"*.broken-*"}, QDir::AllEntries).isEmpty());
    QVERIFY(!wd.readText("sandbox/host-commands.log").contains("reboot"));
}

// A first start (setting rows still to create) while another program keeps a write
// transaction open on PARAM.db past the start's bound: the file can be read all along,
// but the start's step writes. One spell: one "still held" line, one "free again" line
// once the rows are in, and the program goes on.
void TestDatabaseRestore::writeHeldAtAFirstStart()
{
    WorkDir wd;
    QVERIFY(wd.isValid());
    QVERIFY(run(wd.file("PARAM.db"), "DELETE FROM sysparam WHERE name IN ('system11', 'system12')"));
    LockHolder holder(wd.file("PARAM.db"), true, LockHolder::Kind::Write);
    QVERIFY(holder.isHolding());
    QProcessEnvironment env;
    env.insert("MOULD_STORE_WAIT_MS", "300");
    QProcess program;
    wd.startProgram(program, 300, env);
    const QString logDir = wd.file("cnt_net/cnt_log_app");
    const QString stillHeld = "PARAM.db is still held by another program";
    const QString freeAgain = "PARAM.db is free again; the start goes on";
    QTRY_VERIFY_WITH_TIMEOUT(!GlogMessages(logDir, "E").filter(stillHeld).isEmpty(), kEventWaitMs);
    // The other program writes on: the start keeps waiting until it lets go, and says so
    // once; the board is opened only after the file is free again.
    QCOMPARE(program.state(), QProcess::Running);
    QVERIFY(GlogMessages(logDir, "W").filter(freeAgain).isEmpty());
    holder.release();
    QVERIFY(program.waitForFinished(kEventWaitMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(GlogMessages(logDir, "E").filter(stillHeld).size(), 1);
    const QStringList lines = GlogMessages(logDir, "W");
    QCOMPARE(lines.filter(freeAgain).size(), 1);
    QVERIFY2(firstWith(lines, "I/O board port") > firstWith(lines, freeAgain), qPrintable(lines.join('\n')));
    QCOMPARE(rowsHolding(wd.file("PARAM.db"), "sysparam", "name", "system11"), 1);
}

QTEST_GUILESS_MAIN(TestDatabaseRestore)
#include "test_databaserestore.moc"
