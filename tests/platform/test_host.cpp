#include "platform/host.h"
#include "support/workdir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

class TestHost : public QObject {
    Q_OBJECT
private slots:
    void hostCommandsAreLoggedNotRun_data();
    void hostCommandsAreLoggedNotRun();
    void systemPathsAreRerooted_data();
    void systemPathsAreRerooted();
    void vendorLibrariesComeFromTheSandbox();
    void argumentsStayWhole();
    void ownFileWorkRunsForReal();
    void fileWorkOutsideTheWorkingDirectoryIsNotRun();
    void commandOutputIsReadOnlyWhenTheCommandRan();
    void networkFramesAreRefusedOutsideThePanel();
};

void TestHost::hostCommandsAreLoggedNotRun_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("reboot") << "reboot" << QStringList();
    QTest::newRow("init 0") << "init" << QStringList{"0"};
    QTest::newRow("date") << "date" << QStringList{"-s", "2020-01-01 00:00:00"};
    QTest::newRow("hwclock") << "hwclock" << QStringList{"-w"};
    QTest::newRow("mount") << "mount" << QStringList{"/dev/sda1", "/mnt"};
    QTest::newRow("ifconfig") << "ifconfig" << QStringList{"eth0", "10.0.0.2"};
    QTest::newRow("ip") << "ip" << QStringList{"addr", "flush", "dev", "eth0"};
    QTest::newRow("touch calibration") << "./tsc" << QStringList{"9"};
    QTest::newRow("cp to /etc") << "cp" << QStringList{"-f", "hosts", "/etc/hosts"};
}

void TestHost::hostCommandsAreLoggedNotRun()
{
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    qunsetenv("MOULD_PANEL");
    WorkDir wd(false);
    QVERIFY(wd.isValid());
    QVERIFY(!Host::isPanel());
    QCOMPARE(Host::run(program, args), 0);
    const QString log = wd.readText("sandbox/host-commands.log");
    QVERIFY2(log.contains("not-run " + program), qPrintable(log));
}

void TestHost::systemPathsAreRerooted_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");  // relative to the working directory, or "" for unchanged
    QTest::newRow("led") << "/dev/led" << "sandbox/dev/led";
    QTest::newRow("serial") << "/dev/ttyS0" << "sandbox/dev/ttyS0";
    QTest::newRow("hostname") << "/etc/hostname" << "sandbox/etc/hostname";
    QTest::newRow("mounts") << "/proc/mounts" << "sandbox/proc/mounts";
    QTest::newRow("net") << "/sys/class/net/eth0/address" << "sandbox/sys/class/net/eth0/address";
    QTest::newRow("disk") << "/mnt/image" << "sandbox/mnt/image";
    QTest::newRow("relative") << "./PARAM.db" << "";
    QTest::newRow("lookalike") << "/devices" << "";
}

void TestHost::systemPathsAreRerooted()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    qunsetenv("MOULD_PANEL");
    WorkDir wd(false);
    const QString mapped = Host::systemPath(path);
    if (expected.isEmpty())
        QCOMPARE(mapped, path);
    else
        QCOMPARE(mapped, QDir(wd.path()).absoluteFilePath(expected));

    qputenv("MOULD_PANEL", "1");
    QCOMPARE(Host::systemPath(path), path);
    qunsetenv("MOULD_PANEL");
}

void TestHost::vendorLibrariesComeFromTheSandbox()
{
    qunsetenv("MOULD_PANEL");
    WorkDir wd(false);
    QCOMPARE(Host::libraryPath("libgxiapi.so"), QDir(wd.path()).absoluteFilePath("sandbox/lib/libgxiapi.so"));
    QVERIFY(Host::libraryPath("../../usr/lib/libgxiapi.so").isEmpty());
    QVERIFY(Host::libraryPath("/usr/lib/libgxiapi.so").isEmpty());

    qputenv("MOULD_PANEL", "1");
    QCOMPARE(Host::libraryPath("libgxiapi.so"), QString("libgxiapi.so"));
    qunsetenv("MOULD_PANEL");
}

void TestHost::argumentsStayWhole()
{
    qunsetenv("MOULD_PANEL");
    WorkDir wd(false);
    const QString tricky = QStringLiteral("a b; rm -rf x \"q\" 'r'");
    QDir().mkpath(QStringLiteral("src dir"));
    wd.writeText(QStringLiteral("src dir/") + tricky, "payload");
    QCOMPARE(Host::run("cp", {"-f", QStringLiteral("src dir/") + tricky, tricky}), 0);
    QCOMPARE(wd.readText(tricky), QStringLiteral("payload"));
    QVERIFY(QFile::exists(QStringLiteral("src dir/") + tricky));
    // The logged line keeps the argument as one quoted word.
    QVERIFY(wd.readText("sandbox/host-commands.log").contains("\"a b; rm -rf x \\\"q\\\" 'r'\""));
}

void TestHost::ownFileWorkRunsForReal()
{
    qunsetenv("MOULD_PANEL");
    WorkDir wd(false);
    QCOMPARE(Host::run("mkdir", {"-p", "./cnt_net/data/"}), 0);
    QVERIFY(QDir("cnt_net/data").exists());
    wd.writeText("cnt_net/chknettimes", "1");
    QCOMPARE(Host::run("rm", {"-f", "./cnt_net/chknettimes"}), 0);
    QVERIFY(!QFile::exists("cnt_net/chknettimes"));
    QCOMPARE(Host::run("rm", {"-f", "./cnt_net/chknettimes"}), 0);
    wd.writeText("a.db", "A");
    QCOMPARE(Host::run("cp", {"-f", "a.db", "cnt_net/"}), 0);
    QCOMPARE(wd.readText("cnt_net/a.db"), QStringLiteral("A"));
    QCOMPARE(Host::run("mv", {"a.db", "b.db"}), 0);
    QVERIFY(!QFile::exists("a.db"));
    QCOMPARE(wd.readText("b.db"), QStringLiteral("A"));
    QCOMPARE(Host::run("rm", {"-rf", "cnt_net"}), 0);
    QVERIFY(!QDir("cnt_net").exists());
}

void TestHost::fileWorkOutsideTheWorkingDirectoryIsNotRun()
{
    qunsetenv("MOULD_PANEL");
    WorkDir wd(false);
    QTemporaryDir outside;
    const QString victim = outside.filePath("keep.txt");
    QFile f(victim);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    QCOMPARE(Host::run("rm", {"-f", victim}), 0);
    QVERIFY(QFile::exists(victim));
    QCOMPARE(Host::run("rm", {"-rf", "../"}), 0);
    QVERIFY(QDir(wd.path()).exists());
    QVERIFY(wd.readText("sandbox/host-commands.log").contains("not-run rm"));
}

void TestHost::commandOutputIsReadOnlyWhenTheCommandRan()
{
    qunsetenv("MOULD_PANEL");
    WorkDir wd(false);
    QByteArray out = "stale";
    int code = 5;
    QVERIFY(!Host::runForOutput("ping", {"10.0.0.64", "-w", "1"}, 3000, &out, &code));
    QVERIFY(out.isEmpty());
    QCOMPARE(code, -1);
    QVERIFY(wd.readText("sandbox/host-commands.log").contains("not-run ping 10.0.0.64 -w 1"));

    // On the panel the command runs: its output and exit code come back; one that
    // overruns is ended and counts as not run, as does one that cannot start.
    qputenv("MOULD_PANEL", "1");
    QVERIFY(Host::runForOutput("sh", {"-c", "echo ttl; exit 3"}, 5000, &out, &code));
    QCOMPARE(out, QByteArray("ttl\n"));
    QCOMPARE(code, 3);
    QElapsedTimer t;
    t.start();
    QVERIFY(!Host::runForOutput("sleep", {"30"}, 200, &out, &code));
    QVERIFY(t.elapsed() < 10000);
    QVERIFY(out.isEmpty());
    QVERIFY(!Host::runForOutput("./no-such-program", {}, 1000, &out, &code));
    qunsetenv("MOULD_PANEL");
}

void TestHost::networkFramesAreRefusedOutsideThePanel()
{
    qunsetenv("MOULD_PANEL");
    WorkDir wd(false);
    QVERIFY(!Host::networkAllowed(QStringLiteral("gige-ip-repair")));
    QVERIFY(!Host::networkAllowed(QString()));
    // This process is in the namespace it started in: the test route stays shut.
    QVERIFY(!Host::allowNetworkInOwnNamespace());
    QVERIFY(!Host::networkAllowed(QString()));
    const QString log = wd.readText("sandbox/host-commands.log");
    QCOMPARE(log.count("not-run"), 1);
    QVERIFY(log.contains("not-run gige-ip-repair"));
    qputenv("MOULD_PANEL", "1");
    QVERIFY(Host::networkAllowed(QString()));
    qunsetenv("MOULD_PANEL");
}

QTEST_GUILESS_MAIN(TestHost)
#include "test_host.moc"
