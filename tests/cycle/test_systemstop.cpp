// A stop the program did not order (the system's shut-down, a service stop, kill,
// Ctrl+C, a closed terminal) is an orderly end of the real program: the signal is
// delivered to it as a process. The rows waiting for a held store get their last try,
// what cannot go in is logged whole with the count lost, the exit code is 0 and no crash
// dump is written. A stop while the start waits for a held store ends it too, changing
// no file; one while the start asks a question answers it no.
#include <QtTest>

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSqlDatabase>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <signal.h>

#include "core/catalogue.h"
#include "core/sysparam.h"
#include "support/cycleinstall.h"
#include "support/lockholder.h"
#include "support/simboardprocess.h"
#include "support/simcameras.h"
#include "support/workdir.h"

namespace {

constexpr int kCameras = 2;
// Every wait ends on its event (a log line, a word on the board, the program's end); the
// limit only bounds a failing run, far above a machine busy on every core.
constexpr int kEventWaitMs = 120000;
// The end after a stop: what is left of the start (after a question the stop answered),
// the stores' last try (bounded by the program itself) and the log. A program that
// waits on instead fails here.
constexpr int kEndMs = kEventWaitMs;

QString nameOf(int signo)
{
    switch (signo) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    default:
        return QStringLiteral("SIGHUP");
    }
}

// glog's failure dump: "*** SIGTERM (@0x...) received by PID ...", "PC: @ ...".
QStringList crashDump(const QString& log)
{
    QStringList dump;
    for (const QString& line : log.split('\n'))
        if (line.startsWith(QLatin1String("*** ")) || line.startsWith(QLatin1String("PC: @")))
            dump << line;
    return dump;
}

// Waits until the program's log holds a line with piece; false when the program ended
// or the wait ran out first.
bool waitForLogLine(const WorkDir& wd, QProcess& program, const QString& piece)
{
    QElapsedTimer waited;
    waited.start();
    while (program.state() == QProcess::Running && waited.elapsed() < kEventWaitMs) {
        if (!LinesWith(GlogMessages(wd.file("cnt_net/cnt_log_app"), "IWE").join('\n'), piece).isEmpty())
            return true;
        program.waitForFinished(20);
    }
    return false;
}

// The installation of whole cycles: two simulated cameras judged 1 s after input 0.
bool installCycles(const WorkDir& wd, const GridMould& mould)
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    return CycleInstall::WriteSettings(wd.path(), 10) && CycleInstall::Write(wd.path(), mould, kCameras, screen) &&
           SimCameras::WriteConfig(wd.file("sandbox/camsim"), CycleInstall::Cameras(mould, kCameras), 10) &&
           SimCameras::LinkLibraries(wd.file("sandbox/lib"));
}

// The program's end after the signal: in time, by itself, with code 0 and no dump. The
// log of the run comes back in log.
void checkOrderlyEnd(QProcess& program, const WorkDir& wd, int signo, QString* log)
{
    const bool ended = program.waitForFinished(kEndMs);
    const QString output = QString::fromUtf8(program.readAll());
    *log = GlogMessages(wd.file("cnt_net/cnt_log_app"), "IWEF").join('\n');
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    QVERIFY2(ended, qPrintable(log->right(3000)));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(crashDump(*log).isEmpty(), qPrintable(crashDump(*log).join('\n')));
    QVERIFY2(!output.contains("*** "), qPrintable(output.right(3000)));
    QVERIFY2(!LinesWith(*log, nameOf(signo)).isEmpty(), qPrintable(log->right(3000)));
}

// One camera serial more than cameras are found: the start asks about the count.
constexpr int kStoredSerials = kCameras + 1;

QString serialOf(int slot)
{
    return QStringLiteral("SERIAL-0000%1").arg(slot);
}

// Runs work on the working directory's SN.db; false when it does not open or work fails.
bool onSerials(const WorkDir& wd, const std::function<bool(QSqlDatabase&)>& work)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("serials"));
        db.setDatabaseName(wd.file("SN.db"));
        ok = db.open() && work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("serials"));
    return ok;
}

}  // namespace

class TestSystemStop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { FillLanStr(); }
    void stopWithRowsWaiting_data();
    void stopWithRowsWaiting();
    void stopWhileTheStartWaitsForAHeldStore_data();
    void stopWhileTheStartWaitsForAHeldStore();
    void stopWhileTheStartAsks_data();
    void stopWhileTheStartAsks();
    void stopWhileTheStartReportsABrokenStore_data();
    void stopWhileTheStartReportsABrokenStore();
};

void TestSystemStop::stopWithRowsWaiting_data()
{
    QTest::addColumn<int>("signo");
    QTest::addColumn<bool>("freed");
    QTest::newRow("SIGTERM, files held") << int(SIGTERM) << false;
    QTest::newRow("SIGINT, files held") << int(SIGINT) << false;
    QTest::newRow("SIGTERM, files freed before") << int(SIGTERM) << true;
}

void TestSystemStop::stopWithRowsWaiting()
{
    // The program without a run timer: two OK cycles and an NG cycle (its alarm line) while
    // another program holds DetectCycle.db and RECORD.db, then the signal.
    QFETCH(int, signo);
    QFETCH(bool, freed);
    WorkDir wd;
    QVERIFY(wd.isValid());
    const GridMould mould(cv::Size(1280, 1024), true);
    QVERIFY(installCycles(wd, mould));
    SimBoardProcess simBoard;
    QVERIFY(simBoard.Start(QStringLiteral("/dev/ttyS0")));
    BoardWords board{simBoard};
    QProcess program;
    wd.startProgram(program, 0);
    QVERIFY(program.waitForStarted(kEventWaitMs));
    QVERIFY2(board.Reaches(0x1) && board.Reaches(0x0), qPrintable(QString::fromUtf8(program.readAll())));

    auto cycles = std::make_unique<LockHolder>(wd.file("DetectCycle.db"));
    auto records = std::make_unique<LockHolder>(wd.file("RECORD.db"));
    QVERIFY(cycles->isHolding() && records->isHolding());
    const auto show = [&](int image) {
        QFile commands(wd.file("sandbox/camsim/commands"));
        return commands.open(QIODevice::Append) &&
               commands.write(QByteArray("show all ") + QByteArray::number(image) + '\n') == 11;
    };
    QVERIFY(show(1));
    for (const bool ng : {false, false, true}) {
        if (ng)
            QVERIFY(show(2));
        simBoard.Send(QStringLiteral("in 0x001"));
        QVERIFY(board.Reaches(0x1));
        QVERIFY2(board.Reaches(ng ? 0x5 : 0x0), qPrintable(QStringLiteral("the board holds %1").arg(board.held)));
        simBoard.Send(QStringLiteral("in 0x000"));
        QVERIFY(board.Hold(40));
    }
    if (freed) {
        cycles.reset();
        records.reset();
    }
    QVERIFY(::kill(pid_t(program.processId()), signo) == 0);
    QString log;
    checkOrderlyEnd(program, wd, signo, &log);
    if (QTest::currentTestFailed())
        return;
    cycles.reset();
    records.reset();

    const QStringList cycleRows = LinesWith(log, "cycle time not stored in DetectCycle.db at the end: roundstart ");
    const QStringList recordRows = LinesWith(log, "record not stored in RECORD.db at the end: recordtime ");
    const QString alarmLines = QStringLiteral("select count(*) from RECORD where remarks like '%%1' or remarks like "
                                              "'%%2' or remarks like '%%3'")
                                   .arg(LanStr(152, 0), LanStr(152, 1), LanStr(152, 2));
    if (freed) {
        // Every waiting row went in, none was called lost.
        QVERIFY2(cycleRows.isEmpty() && recordRows.isEmpty(), qPrintable(log.right(3000)));
        QCOMPARE(CountOf(wd.file("DetectCycle.db"), "select count(*) from detect_cycle"), 3);
        QCOMPARE(CountOf(wd.file("RECORD.db"), alarmLines), 1);
        return;
    }
    // Every waiting row is in the log whole, with the count lost; none is in its file.
    QCOMPARE(cycleRows.size(), 3);
    QCOMPARE(LinesWith(log, "3 cycle time(s) still waiting for DetectCycle.db at the end are lost").size(), 1);
    QVERIFY(!recordRows.isEmpty());
    // The NG cycle's alarm line is among them, in whichever language the record took.
    const auto isAlarmLine = [](const QString& line) {
        for (int lan = 0; lan < 3; ++lan)
            if (line.endsWith(LanStr(152, lan)))
                return true;
        return false;
    };
    QVERIFY2(std::any_of(recordRows.cbegin(), recordRows.cend(), isAlarmLine), qPrintable(recordRows.join('\n')));
    QCOMPARE(LinesWith(log, QStringLiteral("%1 record(s) still waiting for RECORD.db at the end are lost")
                                .arg(recordRows.size()))
                 .size(),
             1);
    QCOMPARE(CountOf(wd.file("DetectCycle.db"), "select count(*) from detect_cycle"), 0);
    QCOMPARE(CountOf(wd.file("RECORD.db"), alarmLines), 0);
}

void TestSystemStop::stopWhileTheStartWaitsForAHeldStore_data()
{
    QTest::addColumn<int>("signo");
    QTest::addColumn<QString>("boundMs");  // the start's shared wait before its busy end
    QTest::addColumn<QString>("waiting");  // the line that says the start waits
    const QString busyEnd = QStringLiteral("is still held by another program after");
    const QString bound = QStringLiteral("is held by another program (");
    QTest::newRow("SIGTERM, busy end with its box") << int(SIGTERM) << "0" << busyEnd;
    QTest::newRow("SIGINT, busy end with its box") << int(SIGINT) << "0" << busyEnd;
    QTest::newRow("SIGHUP, busy end with its box") << int(SIGHUP) << "0" << busyEnd;
    QTest::newRow("SIGTERM, within the bound") << int(SIGTERM) << "600000" << bound;
}

void TestSystemStop::stopWhileTheStartWaitsForAHeldStore()
{
    // Another program holds PARAM.db from before the start and on past its end.
    QFETCH(int, signo);
    QFETCH(QString, boundMs);
    QFETCH(QString, waiting);
    WorkDir wd;
    QVERIFY(wd.isValid());
    QFile param(wd.file("PARAM.db"));
    QVERIFY(param.open(QIODevice::ReadOnly));
    const QByteArray before = QCryptographicHash::hash(param.readAll(), QCryptographicHash::Sha256);
    param.close();
    LockHolder holder(wd.file("PARAM.db"));
    QVERIFY(holder.isHolding());
    QProcess program;
    QProcessEnvironment env;
    env.insert(QStringLiteral("MOULD_STORE_WAIT_MS"), boundMs);
    wd.startProgram(program, 0, env);
    QVERIFY(program.waitForStarted(kEventWaitMs));
    QVERIFY2(waitForLogLine(wd, program, waiting), qPrintable(QString::fromUtf8(program.readAll())));

    QVERIFY(::kill(pid_t(program.processId()), signo) == 0);
    QString log;
    checkOrderlyEnd(program, wd, signo, &log);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(LinesWith(log, "while the start waits for a held store: the start goes no further and changes no file")
                 .size(),
             1);
    // The held file is neither changed, nor moved aside, nor replaced.
    holder.release();
    QVERIFY(param.open(QIODevice::ReadOnly));
    QCOMPARE(QCryptographicHash::hash(param.readAll(), QCryptographicHash::Sha256), before);
    QVERIFY(QDir(wd.path()).entryList({"PARAM.db.broken-*"}).isEmpty());
}

void TestSystemStop::stopWhileTheStartAsks_data()
{
    QTest::addColumn<int>("signo");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestSystemStop::stopWhileTheStartAsks()
{
    // Three camera serials stored, two cameras found: the start asks whether the serials
    // are to be cleared and the panel restarted, with clamping forbidden. The stop answers
    // no, as the run timer's end does, and the program ends.
    QFETCH(int, signo);
    WorkDir wd;
    QVERIFY(wd.isValid());
    const GridMould mould(cv::Size(1280, 1024), true);
    QVERIFY(installCycles(wd, mould));
    QVERIFY(onSerials(wd, [](QSqlDatabase& db) {
        bool ok = true;
        for (int k = 0; k < kStoredSerials; ++k)
            ok = SysParam::set(db, QStringLiteral("serialNB%1").arg(k), serialOf(k)) && ok;
        return ok;
    }));
    SimBoardProcess simBoard;
    QVERIFY(simBoard.Start(QStringLiteral("/dev/ttyS0")));
    BoardWords board{simBoard};
    QProcess program;
    wd.startProgram(program, 0);
    QVERIFY(program.waitForStarted(kEventWaitMs));
    QVERIFY2(board.Reaches(0x1), qPrintable(QString::fromUtf8(program.readAll())));

    QVERIFY(::kill(pid_t(program.processId()), signo) == 0);
    QString log;
    checkOrderlyEnd(program, wd, signo, &log);
    if (QTest::currentTestFailed())
        return;
    // Answered no: the serials are kept and no restart is asked for.
    QVERIFY(LinesWith(log, "camera count changed").isEmpty());
    QVERIFY(LinesWith(log, "reboot").isEmpty());
    QVERIFY(onSerials(wd, [](QSqlDatabase& db) {
        for (int k = 0; k < kStoredSerials; ++k) {
            QString serial;
            if (SysParam::get(db, QStringLiteral("serialNB%1").arg(k), &serial) != SysParam::Read::Found ||
                serial != serialOf(k))
                return false;
        }
        return true;
    }));
}

void TestSystemStop::stopWhileTheStartReportsABrokenStore_data()
{
    QTest::addColumn<int>("signo");
    QTest::addColumn<QString>("file");
    for (const char* file : {"RECORD.db", "PARAM.db"}) {
        for (int signo : {SIGTERM, SIGINT, SIGHUP})
            QTest::addRow("%s, %s", file, qPrintable(nameOf(signo))) << signo << file;
    }
}

void TestSystemStop::stopWhileTheStartReportsABrokenStore()
{
    // A settings or record file overwritten with junk: the start shows "Database failed to
    // open" and waits for the operator. A stop from outside then (a technician about to
    // copy a good file in) ends the program in order: the broken file stays as it is, no
    // default copy is put in its place, no reboot is asked for, and the next start meets
    // the same box.
    QFETCH(int, signo);
    QFETCH(QString, file);
    WorkDir wd;
    QVERIFY(wd.isValid());
    {
        QFile junk(wd.file(file));
        QVERIFY(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray bytes(32768, Qt::Uninitialized);
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919 + 13) % 251);
        QVERIFY(junk.write(bytes) == bytes.size());
    }
    QFile broken(wd.file(file));
    QVERIFY(broken.open(QIODevice::ReadOnly));
    const QByteArray before = QCryptographicHash::hash(broken.readAll(), QCryptographicHash::Sha256);
    broken.close();
    const QString reported = file + " is broken";

    for (int start = 1; start <= 2; ++start) {
        QProcess program;
        wd.startProgram(program, 0);
        QVERIFY(program.waitForStarted(kEventWaitMs));
        // The line the box comes with, once for each start so far.
        const auto reports = [&] {
            return LinesWith(GlogMessages(wd.file("cnt_net/cnt_log_app"), "E").join('\n'), reported).size();
        };
        QElapsedTimer waited;
        waited.start();
        while (reports() < start && program.state() == QProcess::Running && waited.elapsed() < kEventWaitMs)
            program.waitForFinished(20);
        QVERIFY2(reports() == start, qPrintable(QString::fromUtf8(program.readAll())));

        QVERIFY(::kill(pid_t(program.processId()), signo) == 0);
        QString log;
        checkOrderlyEnd(program, wd, signo, &log);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(LinesWith(log, "while the start shows a box: the start goes no further and changes no file").size(),
                 start);
        QVERIFY2(LinesWith(log, "moved aside").isEmpty() && LinesWith(log, "restored from").isEmpty(),
                 qPrintable(log.right(3000)));
        // Nothing done on the host, nothing done to the file.
        const QString commands = wd.readText("sandbox/host-commands.log");
        QVERIFY2(!commands.contains("cp ") && !commands.contains("reboot"), qPrintable(commands));
        QVERIFY(broken.open(QIODevice::ReadOnly));
        QCOMPARE(QCryptographicHash::hash(broken.readAll(), QCryptographicHash::Sha256), before);
        broken.close();
        QVERIFY(QDir(wd.path()).entryList({file + ".broken-*"}, QDir::AllEntries | QDir::System).isEmpty());
    }
}

QTEST_MAIN(TestSystemStop)
#include "test_systemstop.moc"
