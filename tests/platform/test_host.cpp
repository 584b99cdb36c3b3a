/*
 * Exercises the Host layer, which decides whether a command, a system path, a library name or
 * network traffic reaches the real machine. The environment variable MOULD_PANEL selects between
 * two behaviours: with it unset, commands are logged or confined to the working directory and
 * paths lead into its sandbox folder; with it set to 1, they go through as given. The tests start
 * from the unset state in a fresh WorkDir, call Host, then judge the result by return values, by
 * the files left behind and by sandbox/host-commands.log. Relative paths in them are meant against
 * that working directory, so the WorkDir has to exist before Host is called.
 */
#include "platform/host.h"
#include "support/workdir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

// Qt Test runs the private slots in declaration order and calls a slot ending in _data first, to
// fill the table for the slot of the same name; that slot then runs once per row.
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
    void sandboxAnswersAndMountsFromItsFiles();
    void networkFramesAreRefusedOutsideThePanel();
};

// The last row is the borderline one: cp is carried out for real inside the working directory, so
// here it is the destination /etc/hosts that keeps it from running.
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
    // A failed check returns from the test at once and skips any unset at its end, so the variable
    // is cleared at the start rather than trusted to be clear.
    qunsetenv("MOULD_PANEL");
    WorkDir wd(false);
    QVERIFY(wd.isValid());
    QVERIFY(!Host::isPanel());
    // A command held back still returns 0, the same as success, so only the log line tells the two
    // apart.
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
    // Shares the letters "/dev" with a system folder but is a different directory; matching on the
    // bare prefix instead of a whole path component would wrongly reroute it.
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

    // With the variable set, the same path must come back untouched, whichever row is running.
    qputenv("MOULD_PANEL", "1");
    QCOMPARE(Host::systemPath(path), path);
    qunsetenv("MOULD_PANEL");
}

void TestHost::vendorLibrariesComeFromTheSandbox()
{
    qunsetenv("MOULD_PANEL");
    WorkDir wd(false);
    QCOMPARE(Host::libraryPath("libgxiapi.so"), QDir(wd.path()).absoluteFilePath("sandbox/lib/libgxiapi.so"));
    // Only a bare file name is mapped into sandbox/lib. A name that climbs out with ".." or is
    // absolute yields an empty string instead of a path.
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
    // Blanks, a semicolon and both kinds of quotation mark in one file name: if the arguments were
    // joined and handed to a shell, they would be split or read as a second command, and the copy
    // below would not arrive under this name.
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
    // Since 0 is also what a held-back command returns, each step is followed by a look at the
    // files themselves.
    QCOMPARE(Host::run("mkdir", {"-p", "./cnt_net/data/"}), 0);
    QVERIFY(QDir("cnt_net/data").exists());
    wd.writeText("cnt_net/chknettimes", "1");
    QCOMPARE(Host::run("rm", {"-f", "./cnt_net/chknettimes"}), 0);
    QVERIFY(!QFile::exists("cnt_net/chknettimes"));
    // Removing a file that is already gone still counts as success, as rm -f has it.
    QCOMPARE(Host::run("rm", {"-f", "./cnt_net/chknettimes"}), 0);
    wd.writeText("a.db", "A");
    // The target is a directory, so the copy lands in it under its own name, cnt_net/a.db.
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
    // The parent of the working directory is out of bounds too, and a relative path does not get
    // round that.
    QCOMPARE(Host::run("rm", {"-rf", "../"}), 0);
    QVERIFY(QDir(wd.path()).exists());
    QVERIFY(wd.readText("sandbox/host-commands.log").contains("not-run rm"));
}

void TestHost::commandOutputIsReadOnlyWhenTheCommandRan()
{
    qunsetenv("MOULD_PANEL");
    WorkDir wd(false);
    // Unlike run, capture lets the caller see that nothing ran: ran is false, the output is empty
    // and the exit code is -1 rather than 0.
    Host::Captured got = Host::capture("ping", {"10.0.0.64", "-w", "1"}, 3000);
    QVERIFY(!got.ran);
    QVERIFY(got.output.isEmpty());
    QCOMPARE(got.exitCode, -1);
    QVERIFY(wd.readText("sandbox/host-commands.log").contains("not-run ping 10.0.0.64 -w 1"));

    // On the panel the command runs: its merged output and exit code come back; one that
    // overruns is ended and counts as not run, as does one that cannot start; output
    // beyond the bound is dropped, not kept in memory.
    qputenv("MOULD_PANEL", "1");
    got = Host::capture("sh", {"-c", "echo ttl; echo err >&2; exit 3"}, 5000);
    QVERIFY(got.ran);
    QCOMPARE(got.output, QByteArray("ttl\nerr\n"));
    QCOMPARE(got.exitCode, 3);
    QElapsedTimer t;
    t.start();
    // The shell prints a word before the 300 ms limit strikes, which shows that partial output is
    // discarded. With exec, sleep replaces the shell, so ending the process ends the sleep and
    // leaves no child holding the output open. The 10 s allowance stays well under the 30 s sleep
    // even on a slow machine.
    got = Host::capture("sh", {"-c", "echo started; exec sleep 30"}, 300);
    QVERIFY(t.elapsed() < 10000);
    QVERIFY(!got.ran);
    QVERIFY(got.output.isEmpty());
    QVERIFY(!Host::capture("./no-such-program", {}, 1000).ran);
    // The last argument is the bound in bytes: of 300000 produced, 1000 are kept and truncated is
    // set, yet the command still counts as run.
    got = Host::capture("head", {"-c", "300000", "/dev/zero"}, 10000, 1000);
    QVERIFY(got.ran);
    QCOMPARE(got.output.size(), 1000);
    QVERIFY(got.truncated);
    qunsetenv("MOULD_PANEL");
}

// One answer file inserts or pulls a disk: mount and umount act on the sandbox's
// /proc/mounts only, and only for a device the blkid answer lists.
void TestHost::sandboxAnswersAndMountsFromItsFiles()
{
    qunsetenv("MOULD_PANEL");
    WorkDir wd(false);
    // Without an answer file the command is simply not run; once the file named after the program
    // exists, its content comes back verbatim with exit code 0.
    QVERIFY(!Host::capture("blkid", {}, 500).ran);
    const QByteArray blkid = "/dev/sda2: UUID=\"1-2\" TYPE=\"ext4\"\n/dev/sdb1: UUID=\"AB-CD\" TYPE=\"vfat\"\n";
    wd.writeText("sandbox/host-answers/blkid", blkid);
    const Host::Captured answer = Host::capture("blkid", {}, 500);
    QVERIFY(answer.ran);
    QCOMPARE(answer.exitCode, 0);
    QCOMPARE(answer.output, blkid);

    // Two separate refusals, both with 32, the code mount uses for a failed mount: /dev/sdc1 is
    // not in the blkid answer, while /dev/sdb1 is listed but /etc is not accepted as the mount
    // point.
    QCOMPARE(Host::capture("mount", {"/dev/sdc1", "/mnt"}, 1000).exitCode, 32);
    QCOMPARE(Host::capture("mount", {"/dev/sdb1", "/etc"}, 1000).exitCode, 32);
    QCOMPARE(Host::capture("mount", {"/dev/sdb1", "/mnt"}, 1000).exitCode, 0);
    // Mounting again stacks a second entry instead of failing. Each umount then takes one away, so
    // the count goes 2, 1, 0 and a third umount has nothing left and returns 32.
    QCOMPARE(Host::capture("mount", {"/dev/sdb1", "/mnt"}, 1000).exitCode, 0);
    QCOMPARE(wd.readText("sandbox/proc/mounts").count("/dev/sdb1 /mnt "), 2);
    QVERIFY(QFileInfo(wd.file("sandbox/mnt")).isDir());
    QCOMPARE(Host::capture("umount", {"/mnt"}, 1000).exitCode, 0);
    QCOMPARE(wd.readText("sandbox/proc/mounts").count("/dev/sdb1 /mnt "), 1);
    QCOMPARE(Host::capture("umount", {"/mnt"}, 1000).exitCode, 0);
    QCOMPARE(Host::capture("umount", {"/mnt"}, 1000).exitCode, 32);
    QVERIFY(!wd.readText("sandbox/proc/mounts").contains("/mnt"));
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
    // Of the refusals above only the named one leaves a line; an empty name is refused silently,
    // before and after the attempt to open the test route.
    QCOMPARE(log.count("not-run"), 1);
    QVERIFY(log.contains("not-run gige-ip-repair"));
    qputenv("MOULD_PANEL", "1");
    QVERIFY(Host::networkAllowed(QString()));
    qunsetenv("MOULD_PANEL");
}

// Supplies a main with a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestHost)
#include "test_host.moc"
