// The start-up sequence, run as the real program in a temporary working directory.

#include "core/sysparam.h"
#include "netlink/videoshare.h"
#include "support/workdir.h"

#include <QDir>
#include <QHostAddress>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QtTest>

namespace {

// Sets (or adds) one sysparam row of the working directory's PARAM.db.
void setParamRow(const QString& name, const QString& value)
{
    {
        // The relative name resolves against the current directory, so the test must have made its
        // WorkDir before calling this. The connection has its own name and leaves the default one
        // alone.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "startup-test");
        db.setDatabaseName("PARAM.db");
        QVERIFY(db.open());
        QVERIFY(SysParam::set(db, name, value));
        db.close();
    }
    // The inner block has ended by now, so no QSqlDatabase handle refers to the connection any
    // more. Qt warns about a connection still in use if it is removed while such a handle lives.
    QSqlDatabase::removeDatabase("startup-test");
}

// Builds the stored form of the row: 20 numbers separated by spaces, all 0 except position 6
// (days) and position 8 (the start switch). system13(12, 0) gives "0 0 0 0 0 0 12 0 0 ...".
QString system13(int days, int useDisk)
{
    QStringList v(20, "0");
    v[6] = QString::number(days);
    v[8] = QString::number(useDisk);
    return v.join(' ');
}

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void versionLineFirstAndLogFolderMadeOnlyWhenMissing();
    void plantLinkRestart_data();
    void plantLinkRestart();
    void diskCopier_data();
    void diskCopier();
    void oneProgramPerWorkingDirectory();
};

void TestStartup::versionLineFirstAndLogFolderMadeOnlyWhenMissing()
{
    {
        WorkDir wd;
        QVERIFY(wd.isValid());
        // The log is read only after the run has ended, with exit code 0.
        QCOMPARE(wd.runProgram(300), 0);
        const QStringList lines = GlogMessages(wd.file("cnt_net/cnt_log_app"));
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.first(), QString("2.5.0 release"));
        // filter() matches part of a line, so this counts the lines holding the text and wants
        // exactly one.
        QCOMPARE(lines.filter("start-up done: the main window opens").size(), 1);
        QVERIFY(wd.readText("sandbox/host-commands.log").contains("mkdir -p ./cnt_net/cnt_log_app/"));
    }
    {
        WorkDir wd;
        // Made before the run and by a relative path, so the program finds the folder already in
        // its working directory.
        QVERIFY(QDir().mkpath("cnt_net/cnt_log_app"));
        QCOMPARE(wd.runProgram(300), 0);
        QVERIFY(!wd.readText("sandbox/host-commands.log").contains("cnt_log_app"));
        // value(0) yields an empty string for an empty list, so a missing log fails the comparison
        // instead of indexing out of range.
        QCOMPARE(GlogMessages(wd.file("cnt_net/cnt_log_app")).value(0), QString("2.5.0 release"));
    }
}

// A restart is expected only when the link is enabled and its port is free; the other three
// combinations expect none.
void TestStartup::plantLinkRestart_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("portFree");
    QTest::addColumn<bool>("restarts");
    QTest::newRow("off, port free") << false << true << false;
    QTest::newRow("off, port taken") << false << false << false;
    QTest::newRow("on, server up") << true << true << true;
    QTest::newRow("on, port taken") << true << false << false;
}

void TestStartup::plantLinkRestart()
{
    QFETCH(bool, enabled);
    QFETCH(bool, portFree);
    QFETCH(bool, restarts);
    WorkDir wd;
    // The first of the row's eight numbers is the switch: enabled gives "1 1 3 0 0 6 1 10000".
    setParamRow("CntNet", QString("%1 1 3 0 0 6 1 10000").arg(enabled ? 1 : 0));
    wd.writeText("cnt_net/runNetClient.py", "print('client')\n");

    // The link is given a port the test holds, or any free one.
    QTcpServer blocker;
    QProcessEnvironment env;
    if (!portFree) {
        // Port 0 lets the system pick a free port. The blocker lives to the end of the function,
        // so the port stays taken for the whole run.
        QVERIFY(blocker.listen(QHostAddress::LocalHost, 0));
        env.insert("MOULD_CNT_PORT", QString::number(blocker.serverPort()));
    }

    // The exit code is kept and compared only after the segments are removed, because a failing
    // QCOMPARE returns at once and would skip that step.
    const int exitCode = wd.runProgram(500, nullptr, env);
    // The program shares the screen with the client in segments that outlive it; the
    // test's are removed (keys of its own sandbox folder).
    RemoveVideoShares(wd.file("sandbox"));
    QCOMPARE(exitCode, 0);
    const QStringList lines = GlogMessages(wd.file("cnt_net/cnt_log_app"));
    const QString commands = wd.readText("sandbox/host-commands.log");
    // On a list, contains() wants a whole line equal to the text, spelling included; on the
    // command log, a single string, it finds a part.
    QCOMPARE(lines.contains("(start init) 'NetClinet' will restart..."), restarts);
    QCOMPARE(commands.contains("python3 ./cnt_net/runNetClient.py"), restarts);
    // The server is reported open only when it really listens.
    QCOMPARE(lines.contains("CNT: server is alread open..."), enabled && portFree);
}

void TestStartup::diskCopier_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("useDisk");
    QTest::newRow("kept days, not started") << 12 << 0;
    QTest::newRow("kept days, started") << 45 << 1;
}

void TestStartup::diskCopier()
{
    QFETCH(int, days);
    QFETCH(int, useDisk);
    WorkDir wd;
    setParamRow("system13", system13(days, useDisk));
    QCOMPARE(wd.runProgram(300), 0);
    const QStringList lines = GlogMessages(wd.file("cnt_net/cnt_log_app"));
    // The line is expected whether or not the copier starts; the two rows use different day
    // counts, so a fixed number could not pass both.
    QVERIFY2(lines.contains(QString("Copy2MoveDisk: keep %1 days").arg(days)), qPrintable(lines.join('\n')));
    QCOMPARE(lines.contains("Copy2MoveDisk: started"), useDisk != 0);
}

// A second program in the same folder refuses to start; a killed one leaves no lock
// that would keep the next start out.
void TestStartup::oneProgramPerWorkingDirectory()
{
    WorkDir wd;
    QProcess first;
    wd.startProgram(first, 120000);
    QVERIFY(first.waitForStarted());
    // The second program may start only once the first holds the lock file, otherwise it could get
    // there first and run normally.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(wd.file("mould.lock")), 60000);

    QString output;
    // Exit code 4 is the refusal; the output is collected for the check of its message.
    QCOMPARE(wd.runProgram(300, &output), 4);
    QVERIFY2(output.contains("another program"), qPrintable(output));
    QCOMPARE(GlogMessages(wd.file("cnt_net/cnt_log_app"), "E")
                 .filter(QString("another program (pid %1) runs in this working directory").arg(first.processId()))
                 .size(),
             1);

    // A killed process gets no chance to tidy up, so its lock file stays behind.
    first.kill();
    QVERIFY(first.waitForFinished());
    // Proves that the last start really meets a leftover file and not an empty folder.
    QVERIFY(QFile::exists(wd.file("mould.lock")));
    QCOMPARE(wd.runProgram(300), 0);
}

QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
