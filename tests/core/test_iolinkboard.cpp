// The whole link against the simulated board on a pseudo-terminal: the port found
// through the sandbox's device path, the I/O thread, and the machine I/O words.

#include "core/controlport.h"
#include "core/globals.h"
#include "core/iolinkglobals.h"
#include "core/ioport.h"
#include "core/iothread.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "support/simboardprocess.h"
#include "support/workdir.h"

#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QtTest>

#include <memory>

namespace {

// How long a wait for an event may take before the test gives up. Only a stalled
// machine reaches it: every wait ends as soon as its event happens.
constexpr int kEventTimeout = 60000;

// The board's count of requests it answered with garbage ("status ... garbage N").
long GarbageAnswers(SimBoardProcess& board)
{
    board.Send(QStringLiteral("status"));
    const QString status = board.WaitForLine(QStringLiteral("status "), kEventTimeout);
    return status.section(QLatin1Char(' '), -1).toLong();
}

}  // namespace

class TestIOLinkBoard : public QObject {
    Q_OBJECT
private slots:
    void linkAgainstTheSimulatedBoard();
    void applicationFindsTheBoardInItsSandbox();
};

void TestIOLinkBoard::linkAgainstTheSimulatedBoard()
{
    qunsetenv("MOULD_PANEL");
    WorkDir wd(false);
    QVERIFY(wd.isValid());
    pMutexIO = new QMutex;
    gpWPara = new WizardPara;
    gpWPara->output_initial_state[2] = 1;  // the alarm output is inverted, as shipped

    auto board = std::make_unique<SimBoardProcess>();
    QVERIFY(board->Start(QStringLiteral("/dev/ttyS3")));
    QCOMPARE(board->linkPath(), wd.file("sandbox/dev/ttyS3"));

    gisCOM = 3;
    TtyPort* port = ComInit();
    QVERIFY2(port->isOpen(), qPrintable(port->device()));

    QMutex recordLock;
    QStringList records;
    auto recordsNow = [&] {
        QMutexLocker lock(&recordLock);
        return records;
    };
    // A 1 ms pass instead of 5 ms, so that a loss (1001 passes without a reply) comes sooner.
    auto* thread = new IOThread(*port, 1, [&](const QString& text) {
        QMutexLocker lock(&recordLock);
        records << text;
    });
    // Waits until the thread has run n more passes.
    auto morePasses = [thread](long n) {
        const long until = thread->Passes() + n;
        QTRY_VERIFY_WITH_TIMEOUT(thread->Passes() >= until, kEventTimeout);
    };
    const QString back = QStringLiteral("IO通讯重新连接");
    {
        ControlPort io(thread);

        // All off is what the board holds first: the inverted alarm bit set.
        QCOMPARE(board->WaitForLine("out ", kEventTimeout), QStringLiteral("out 0x004"));

        // Inputs in.
        // The QTRY macros evaluate once more after success: an edge is latched.
        bool edge = false;
        board->Send("in 0x002");
        QTRY_VERIFY_WITH_TIMEOUT(edge || (edge = io.IOInTrigger(1)), kEventTimeout);
        QVERIFY(!io.IOInTrigger(1));
        QVERIFY(io.IOState(0, 1));

        // Outputs out: clamp on, alarm on.
        io.IOSetOut(0, 1);
        io.IOSetOut(2, 1);
        io.IOFlashOut();
        QCOMPARE(board->WaitForLine("out ", kEventTimeout), QStringLiteral("out 0x001"));

        // The door opens: the alarm goes off at the board.
        auto doorOn = [&io] {
            for (int i = 0; i < 8; ++i)
                io.IOInTrigger(i);
            return io.IOState(0, 1);
        };
        board->Send("in 0x000");
        QTRY_VERIFY_WITH_TIMEOUT(!doorOn(), kEventTimeout);
        QVERIFY(gisSafeDoorOpen);
        QCOMPARE(board->WaitForLine("out ", kEventTimeout), QStringLiteral("out 0x005"));

        // A board that answers only garbage confirms nothing: the link is lost after
        // 1001 garbage passes, and nothing of the garbage reached the inputs.
        board->Send("garbage");
        QVERIFY(!board->WaitForLine("mode garbage", kEventTimeout).isEmpty());
        board->Send("in 0x3ff");
        QTRY_COMPARE_WITH_TIMEOUT(gisLostCom.load(), 1, kEventTimeout);
        QVERIFY(GarbageAnswers(*board) > IOLinkSchedule::kLostAfter);
        QVERIFY(!doorOn());
        QVERIFY(recordsNow().isEmpty());

        // The first reply afterwards brings the link back, with one record.
        board->Send("in 0x001");
        board->Send("answer");
        QTRY_COMPARE_WITH_TIMEOUT(gisLostCom.load(), 0, kEventTimeout);
        edge = false;
        QTRY_VERIFY_WITH_TIMEOUT(edge || (edge = io.IOInTrigger(0)), kEventTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(recordsNow(), QStringList{back}, kEventTimeout);

        // The adapter is unplugged (the board and its device go away) and plugged back
        // (a new device under the same name): the lost link reopens the port and comes
        // back by itself, with one more record.
        QVERIFY(board->Stop());
        QTRY_COMPARE_WITH_TIMEOUT(gisLostCom.load(), 1, kEventTimeout);
        board = std::make_unique<SimBoardProcess>();
        QVERIFY(board->Start(QStringLiteral("/dev/ttyS3")));
        board->Send("in 0x003");
        QTRY_COMPARE_WITH_TIMEOUT(gisLostCom.load(), 0, kEventTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(doorOn(), kEventTimeout);
        // The outputs the system wants reach the new board too.
        QCOMPARE(board->WaitForLine("out ", kEventTimeout).left(4), QStringLiteral("out "));

        // Exactly one record per return, however many passes follow.
        morePasses(100);
        QCOMPARE(recordsNow(), QStringList({back, back}));
    }

    QVERIFY(board->Stop());
    QVERIFY(!QFileInfo(wd.file("sandbox/dev/ttyS3")).isSymLink());
}

// The program itself, as in the demo: it opens sandbox/dev/ttyS0, publishes all outputs
// off and then switches output 0 on. The shipped settings invert the alarm output (2),
// so its bit is set while it is off.
void TestIOLinkBoard::applicationFindsTheBoardInItsSandbox()
{
    WorkDir wd;
    QVERIFY(wd.isValid());
    SimBoardProcess board;
    QVERIFY(board.Start(QStringLiteral("/dev/ttyS0")));
    QProcess program;
    wd.startProgram(program, kEventTimeout);
    QVERIFY(program.waitForStarted(kEventTimeout));
    int held = 0;
    for (QString line; (held & 0x007) != 0x005;) {
        line = board.WaitForLine("out ", kEventTimeout);
        QVERIFY2(!line.isEmpty(), qPrintable(QString::fromUtf8(program.readAll())));
        held = line.mid(4).toInt(nullptr, 16);
    }
    program.terminate();
    QVERIFY(program.waitForFinished(kEventTimeout));
    QVERIFY(board.Stop());
}

QTEST_GUILESS_MAIN(TestIOLinkBoard)
#include "test_iolinkboard.moc"
