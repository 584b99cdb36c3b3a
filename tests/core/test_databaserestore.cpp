// A start that finds one of its databases broken: the file is moved aside under a
// dated name, never deleted; its default copy is put in place and the reboot is asked
// for; nothing else of the start-up runs. The program itself, in its sandbox.

#include "support/workdir.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {

constexpr int kBrokenDatabaseExit = 3;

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

}  // namespace

class TestDatabaseRestore : public QObject {
    Q_OBJECT
private slots:
    void brokenDatabaseIsMovedAsideAndRestored_data();
    void brokenDatabaseIsMovedAsideAndRestored();
    void theStartAfterTheRestoreRuns();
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

QTEST_GUILESS_MAIN(TestDatabaseRestore)
#include "test_databaserestore.moc"
