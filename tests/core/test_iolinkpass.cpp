#include "core/globals.h"
#include "core/iolinkglobals.h"
#include "core/iolinkpass.h"
#include "support/fakeioport.h"

#include <QMutex>
#include <QThread>
#include <memory>
#include <QtTest>

namespace {

QByteArray Reply(int inputs, int echo)
{
    const IOReplyFrame f = BuildInputReply(inputs, echo);
    return QByteArray(reinterpret_cast<const char*>(f.data()), kReplyLen);
}

QByteArray Measurement(int type, unsigned int value)
{
    const IOReplyFrame f = BuildReply(type, value);
    return QByteArray(reinterpret_cast<const char*>(f.data()), kReplyLen);
}

QByteArray Request(int cmd, int value)
{
    const IORequestFrame f = BuildRequest(cmd, value);
    return QByteArray(reinterpret_cast<const char*>(f.data()), kRequestLen);
}

// Bytes that never contain the start byte, so no reply can hide in them.
QByteArray Garbage(int n)
{
    QByteArray g(n, '\0');
    for (int i = 0; i < n; ++i)
        g[i] = char(i % 0x5F);
    return g;
}

// A pass over a fake port with the records it wrote.
struct LinkFixture {
    FakeIOPort port;
    QStringList records;
    IOLinkPass pass{port, [this](const QString& text) { records << text; }};

    // Runs one pass; returns the frames it wrote.
    QList<QByteArray> Pass()
    {
        pass.RunPass();
        return port.TakeWritten();
    }
    void Silent(int passes)
    {
        for (int i = 0; i < passes; ++i)
            Pass();
    }
};

int InputWord()
{
    QMutexLocker lock(pMutexIO);
    return gDataIn;
}

void SetWanted(int word)
{
    QMutexLocker lock(pMutexIO);
    gDataOut = word;
}

}  // namespace

class TestIOLinkPass : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void repliesOverPasses_data();
    void repliesOverPasses();
    void floodNeverOverrunsTheBuffer_data();
    void floodNeverOverrunsTheBuffer();
    void scheduleOfRequests();
    void lossCountsEveryPassWithoutReply_data();
    void lossCountsEveryPassWithoutReply();
    void lostLinkReopensItsPort();
    void firstReplyClearsLossWithOneRecord();
    void measurementsStayInsideTheirTable();
    void reconnectRecordIsQueuedToTheOwnerThread();
};

void TestIOLinkPass::initTestCase()
{
    pMutexIO = new QMutex;
}

void TestIOLinkPass::init()
{
    gDataIn = 0;
    gDataOut = 0;
    gisLostCom = 0;
    std::fill(std::begin(gFTemp), std::end(gFTemp), 0);
}

// Each row: the bytes arriving before each pass, the output word wanted, and per pass
// the input word afterwards and whether an output frame went out.
void TestIOLinkPass::repliesOverPasses_data()
{
    QTest::addColumn<QByteArrayList>("arrivals");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<QList<int>>("inputAfter");
    QTest::addColumn<QList<int>>("outputFrames");

    const QByteArray r = Reply(0x234, 0x105);
    QByteArray badLrc = r;
    badLrc[6] = char(badLrc[6] + 1);
    QByteArray badEnd = r;
    badEnd[7] = char(0xF4);

    QTest::newRow("reply split across two passes")
        << QByteArrayList{r.left(5), r.mid(5)} << 0x105 << QList<int>{0, 0x234} << QList<int>{0, 0};
    QTest::newRow("garbage before a reply") << QByteArrayList{QByteArray::fromHex("015f02f5995f") + r} << 0x105
                                            << QList<int>{0x234} << QList<int>{0};
    QTest::newRow("bad checksum") << QByteArrayList{badLrc} << 0x105 << QList<int>{0} << QList<int>{0};
    QTest::newRow("bad end byte") << QByteArrayList{badEnd} << 0x105 << QList<int>{0} << QList<int>{0};
    QTest::newRow("bad frame then a good one")
        << QByteArrayList{badLrc + r} << 0x105 << QList<int>{0x234} << QList<int>{0};
    QTest::newRow("two replies in one pass: last wins, one output frame")
        << QByteArrayList{Reply(0x001, 0) + Reply(0x002, 0)} << 0x105 << QList<int>{0x002} << QList<int>{1};
    QTest::newRow("echo equal to the wanted word") << QByteArrayList{r} << 0x105 << QList<int>{0x234}
                                                   << QList<int>{0};
    QTest::newRow("differing echo resends on every reply pass")
        << QByteArrayList{Reply(1, 0), QByteArray(), Reply(1, 0), Reply(1, 0x105)} << 0x105
        << QList<int>{1, 1, 1, 1} << QList<int>{1, 0, 1, 0};
    QTest::newRow("other reply types are taken and ignored")
        << QByteArrayList{Measurement(7, 0x12345678) + r} << 0x105 << QList<int>{0x234} << QList<int>{0};
}

void TestIOLinkPass::repliesOverPasses()
{
    QFETCH(QByteArrayList, arrivals);
    QFETCH(int, wanted);
    QFETCH(QList<int>, inputAfter);
    QFETCH(QList<int>, outputFrames);

    LinkFixture link;
    SetWanted(wanted);
    for (int i = 0; i < arrivals.size(); ++i) {
        link.port.Arrive(arrivals[i]);
        const QList<QByteArray> written = link.Pass();
        QCOMPARE(InputWord(), inputAfter[i]);
        // Exactly one request of the schedule per pass, preceded by the outputs when due.
        QCOMPARE(written.size(), 1 + outputFrames[i]);
        if (outputFrames[i])
            QCOMPARE(written.first().toHex(' '), Request(CmdSetOutputs, wanted).toHex(' '));
        QCOMPARE(written.last().toHex(' '), Request(CmdPollInputs, 0).toHex(' '));
    }
    QCOMPARE(gisLostCom.load(), 0);
}

void TestIOLinkPass::floodNeverOverrunsTheBuffer_data()
{
    QTest::addColumn<QByteArray>("flood");
    QTest::addColumn<int>("inputs");
    QTest::newRow("3000 garbage bytes then a reply") << Garbage(3000) + Reply(0x155, 0) << 0x155;
    QTest::newRow("300 replies at once") << [] {
        QByteArray b;
        for (int i = 0; i < 300; ++i)
            b += Reply(i & 0x3ff, 0);
        return b;
    }() << 299;
    QTest::newRow("1023 garbage bytes, then a reply across the edge") << Garbage(1023) + Reply(0x2aa, 0) << 0x2aa;
}

void TestIOLinkPass::floodNeverOverrunsTheBuffer()
{
    QFETCH(QByteArray, flood);
    QFETCH(int, inputs);
    LinkFixture link;
    link.port.Arrive(flood);
    int passes = 0;
    while (!link.port.incoming.isEmpty() && passes < 20) {
        const int room = link.pass.Reader().Room();
        link.port.largest_read = 0;
        link.Pass();
        ++passes;
        QVERIFY2(link.port.largest_read <= room,
                 qPrintable(QString("read asked for %1 bytes with room for %2").arg(link.port.largest_read).arg(room)));
        QVERIFY(link.pass.Reader().Pending() < kReplyLen);
    }
    QVERIFY(link.port.incoming.isEmpty());
    QVERIFY(passes > 1);  // what did not fit waited in the port, nothing was lost
    QCOMPARE(InputWord(), inputs);
}

void TestIOLinkPass::scheduleOfRequests()
{
    LinkFixture link;
    QList<int> sent;
    for (int pass = 1; pass <= 3 * 210; ++pass) {
        const QList<QByteArray> written = link.Pass();
        QCOMPARE(written.size(), 1);
        sent << int(uchar(written[0][1]));
    }
    for (int cycle = 0; cycle < 3; ++cycle) {
        const QList<int> one = sent.mid(cycle * 210, 210);
        QCOMPARE(one.count(CmdPollInputs), 208);
        QCOMPARE(one.indexOf(CmdMeasure1), 199);  // pass 200
        QCOMPARE(one.indexOf(CmdMeasure2), 209);  // pass 210
    }
}

// Only a valid reply confirms the board: silent passes and passes of garbage count
// towards the loss alike.
void TestIOLinkPass::lossCountsEveryPassWithoutReply_data()
{
    QTest::addColumn<QByteArray>("perPass");  // what arrives in each pass
    QTest::newRow("silence") << QByteArray();
    QTest::newRow("garbage only") << Garbage(8);
    QTest::newRow("half a reply each pass") << Reply(0x001, 0).left(4);
}

void TestIOLinkPass::lossCountsEveryPassWithoutReply()
{
    QFETCH(QByteArray, perPass);
    LinkFixture link;
    auto passes = [&](int n) {
        for (int i = 0; i < n; ++i) {
            link.port.Arrive(perPass);
            link.Pass();
        }
    };
    passes(1000);
    QCOMPARE(gisLostCom.load(), 0);
    passes(1);  // the 1001st
    QCOMPARE(gisLostCom.load(), 1);
    QCOMPARE(InputWord(), 0);
    // Nothing but a reply brings the link back, and the link keeps asking every pass.
    link.port.Arrive(perPass);
    QCOMPARE(link.Pass().size(), 1);
    QCOMPARE(gisLostCom.load(), 1);
    QVERIFY(link.records.isEmpty());

    // A valid reply starts the count afresh.
    gisLostCom = 0;
    LinkFixture other;
    other.Silent(999);
    other.port.Arrive(Reply(0, 0));
    other.Pass();
    other.Silent(1000);
    QCOMPARE(gisLostCom.load(), 0);
    other.Silent(1);
    QCOMPARE(gisLostCom.load(), 1);
}

// A lost link reopens its port about once a second, never while the board answers.
void TestIOLinkPass::lostLinkReopensItsPort()
{
    LinkFixture link;
    link.Silent(1000 + IOLinkSchedule::kReopenEvery - 1);
    QCOMPARE(link.port.reopens, 0);
    link.Silent(1);
    QCOMPARE(link.port.reopens, 1);
    link.Silent(3 * IOLinkSchedule::kReopenEvery);
    QCOMPARE(link.port.reopens, 4);

    // Back: one record, and no more reopening.
    link.port.Arrive(Reply(0x002, 0));
    link.Pass();
    QCOMPARE(gisLostCom.load(), 0);
    QCOMPARE(link.records, QStringList{QStringLiteral("IO通讯重新连接")});
    link.Silent(1000);
    QCOMPARE(link.port.reopens, 4);
}

void TestIOLinkPass::firstReplyClearsLossWithOneRecord()
{
    LinkFixture link;
    for (int round = 1; round <= 2; ++round) {
        link.Silent(1001);
        QCOMPARE(gisLostCom.load(), 1);
        link.port.Arrive(Reply(0x003, 0) + Reply(0x007, 0));
        link.Pass();
        link.port.Arrive(Reply(0x007, 0));
        link.Pass();
        QCOMPARE(gisLostCom.load(), 0);
        QCOMPARE(InputWord(), 0x007);
        QCOMPARE(link.records.size(), round);
        QCOMPARE(link.records.last(), QStringLiteral("IO通讯重新连接"));
    }
}

void TestIOLinkPass::measurementsStayInsideTheirTable()
{
    LinkFixture link;
    link.Silent(199);
    QCOMPARE(int(uchar(link.Pass().last()[1])), int(CmdMeasure1));
    // More values than block 1 and block 2 together: the ones past the table are dropped.
    for (unsigned int i = 0; i < 20; ++i)
        link.port.Arrive(Measurement(3, 100 + i));
    link.Pass();
    for (int i = 0; i < 16; ++i)
        QCOMPARE(gFTemp[i], 100 + i);
    QCOMPARE(link.pass.Schedule().PassInCycle(), 201);

    link.Silent(8);
    QCOMPARE(int(uchar(link.Pass().last()[1])), int(CmdMeasure2));
    for (unsigned int i = 0; i < 12; ++i)
        link.port.Arrive(Measurement(4, 500 + i));
    link.Pass();
    for (int i = 0; i < 8; ++i)
        QCOMPARE(gFTemp[i], 100 + i);
    for (int i = 8; i < 16; ++i)
        QCOMPARE(gFTemp[i], 500 + i - 8);
}

// The record store belongs to the GUI thread: the I/O thread only queues the line.
void TestIOLinkPass::reconnectRecordIsQueuedToTheOwnerThread()
{
    QObject owner;  // stands for the main window, living on this thread
    QStringList got;
    QThread* ranOn = nullptr;
    FakeIOPort port;
    IOLinkPass pass(port, [&](const QString& text) {
        QueueOnOwnerThread(&owner, [&, text] {
            got << text;
            ranOn = QThread::currentThread();
        });
    });
    std::unique_ptr<QThread> io(QThread::create([&] {
        for (int i = 0; i < 1001; ++i)
            pass.RunPass();
        port.Arrive(Reply(0, 0));
        pass.RunPass();
    }));
    io->start();
    QVERIFY(io->wait(10000));
    QCOMPARE(gisLostCom.load(), 0);
    QVERIFY(got.isEmpty());  // nothing ran on the I/O thread
    QTRY_COMPARE(got.size(), 1);
    QCOMPARE(ranOn, QThread::currentThread());
    QCOMPARE(got.first(), QString::fromUtf8(kIOReconnectRecord));

    // Queued to an owner that is gone by then: dropped, not run.
    auto* gone = new QObject;
    bool ran = false;
    QueueOnOwnerThread(gone, [&] { ran = true; });
    delete gone;
    QCoreApplication::processEvents();
    QVERIFY(!ran);
}

QTEST_GUILESS_MAIN(TestIOLinkPass)
#include "test_iolinkpass.moc"
