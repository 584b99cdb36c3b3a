// The whole link against the simulated board on a pseudo-terminal: the port found
// through the sandbox's device path, the I/O thread, and the machine I/O words.

#include "core/controlport.h"
#include "core/globals.h"
#include "core/iolinkglobals.h"
#include "core/ioport.h"
#include "core/iothread.h"
#include "core/wizardpara.h"
#include "cycle/cycleglobals.h"
#include "support/simboardprocess.h"
#include "support/workdir.h"

#include <QFileInfo>
#include <QMutex>
#include <QtTest>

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

    SimBoardProcess board;
    QVERIFY(board.Start(QStringLiteral("/dev/ttyS3")));
    QCOMPARE(board.linkPath(), wd.file("sandbox/dev/ttyS3"));

    gisCOM = 3;
    TtyPort* port = ComInit();
    QVERIFY2(port->isOpen(), qPrintable(port->device()));

    QMutex recordLock;
    QStringList records;
    // A 1 ms pass instead of 5 ms, so that the loss (1001 silent passes) comes in about a second.
    auto* thread = new IOThread(*port, 1, [&](const QString& text) {
        QMutexLocker lock(&recordLock);
        records << text;
    });
    {
        ControlPort io(thread);

        // All off is what the board holds first: the inverted alarm bit set.
        QCOMPARE(board.WaitForLine("out ", 3000), QStringLiteral("out 0x004"));

        // Inputs in.
        // The QTRY macros evaluate once more after success: an edge is latched.
        bool edge = false;
        board.Send("in 0x002");
        QTRY_VERIFY_WITH_TIMEOUT(edge || (edge = io.IOInTrigger(1)), 3000);
        QVERIFY(!io.IOInTrigger(1));
        QVERIFY(io.IOState(0, 1));

        // Outputs out: clamp on, alarm on.
        io.IOSetOut(0, 1);
        io.IOSetOut(2, 1);
        io.IOFlashOut();
        QCOMPARE(board.WaitForLine("out ", 3000), QStringLiteral("out 0x001"));

        // The door opens: the alarm goes off at the board.
        auto doorOn = [&io] {
            for (int i = 0; i < 8; ++i)
                io.IOInTrigger(i);
            return io.IOState(0, 1);
        };
        board.Send("in 0x000");
        QTRY_VERIFY_WITH_TIMEOUT(!doorOn(), 3000);
        QVERIFY(gisSafeDoorOpen);
        QCOMPARE(board.WaitForLine("out ", 3000), QStringLiteral("out 0x005"));

        // Garbage is neither an answer nor silence: nothing of it reaches the inputs.
        board.Send("garbage");
        QVERIFY(!board.WaitForLine("mode garbage", 3000).isEmpty());
        board.Send("in 0x3ff");
        QTest::qWait(200);
        QVERIFY(!doorOn());
        QCOMPARE(gisLostCom.load(), 0);

        // Silence is a loss; the first reply afterwards brings the link back, once.
        board.Send("silent");
        QTRY_COMPARE_WITH_TIMEOUT(gisLostCom.load(), 1, 10000);
        board.Send("in 0x001");
        board.Send("answer");
        QTRY_COMPARE_WITH_TIMEOUT(gisLostCom.load(), 0, 3000);
        edge = false;
        QTRY_VERIFY_WITH_TIMEOUT(edge || (edge = io.IOInTrigger(0)), 3000);
        QTest::qWait(50);
        QMutexLocker lock(&recordLock);
        QCOMPARE(records, QStringList{QStringLiteral("IO通讯重新连接")});
    }

    QVERIFY(board.Stop());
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
    QString output;
    QCOMPARE(wd.runProgram(1000, &output), 0);
    int held = 0;
    for (QString line; !(line = board.WaitForLine("out ", 300)).isEmpty();)
        held = line.mid(4).toInt(nullptr, 16);
    QCOMPARE(held & 0x007, 0x005);
    QVERIFY(board.Stop());
}

QTEST_GUILESS_MAIN(TestIOLinkBoard)
#include "test_iolinkboard.moc"
