// The plant link's protocol against a real client on the loopback interface: framing,
// replies, message switches, stop and wait, heartbeat, connections and client restart.

#include "support/linkrig.h"

#include "core/appclock.h"
#include "netlink/linkframe.h"
#include "netlink/linkseams.h"
#include "netlink/network.h"

#include <QFile>
#include <QProcess>
#include <QHostAddress>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

QByteArray types(const QList<LinkClient::Message>& messages)
{
    QByteArray out;
    for (const LinkClient::Message& m : messages)
        out += m.body + ' ';
    return out.trimmed();
}

// Restarts of the client, counted instead of started.
struct CountedStarts {
    CountedStarts()
    {
        saved = CNT_Net::SetClientStarter([this](QObject*) -> QProcess* {
            ++count;
            return nullptr;
        });
    }
    ~CountedStarts() { CNT_Net::SetClientStarter(saved); }
    int count = 0;
    CNT_Net::ClientStarter saved;
};

qint64 peakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

}  // namespace

class TestLink : public QObject {
    Q_OBJECT
private slots:
    void framing_data();
    void framing();
    void replies_data();
    void replies();
    void switches_data();
    void switches();
    void switchFileReadAtStart();
    void closedLinkBuildsNothing();

    void unacknowledgedIsWrittenTwiceThenDropped();
    void ackSendsTheNextAtOnce();
    void orderKeptWithTwoProducers();
    void lateAckAfterDropDeletesNothing();
    void queueSurvivesDisconnect();
    void secondConnectionReplacesFirst();
    void linkEndCutsReplacedConnectionStillClosing();
    void connectionsAcceptedForever();
    void readsStayBounded();
    void queueingNeverWaitsForTheClient();
    void answersGoToTheDialog();
    void memoryInfoOncePerConnection();

    void heartbeat_data();
    void heartbeat();
    void heartTimerRestartsSilentClient();
    void relineRestartsClient();
    void restartReplacesTheClient();
};

void TestLink::framing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("1234-byte body") << 7 << QString(1234, 'x') << QByteArray("7:1234:..!");
    QTest::newRow("empty body") << 14 << QString() << QByteArray("14:0:..!");
    QTest::newRow("non-ASCII counts bytes") << 18 << QString::fromUtf8("正在检测") << QByteArray("18:12:..!");
    QTest::newRow("mixed") << 1 << QString::fromUtf8("a=ü&b") << QByteArray("1:6:..!");
}

void TestLink::framing()
{
    QFETCH(int, type);
    QFETCH(QString, body);
    QFETCH(QByteArray, header);
    const QByteArray frame = FrameMessage(type, body.toUtf8());
    QCOMPARE(frame, header + body.toUtf8());

    // The client's reader gets the message back, also when it comes in pieces.
    LinkFrameReader reader;
    for (char c : frame + FrameMessage(2, "x"))
        reader.append(QByteArray(1, c));
    int t = 0;
    QByteArray b;
    QVERIFY(reader.next(&t, &b));
    QCOMPARE(t, type);
    QCOMPARE(b, body.toUtf8());
    QVERIFY(reader.next(&t, &b));
    QCOMPARE(t, 2);
    QVERIFY(!reader.next(&t, &b));
}

void TestLink::replies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("session");
    QTest::addColumn<QString>("body");
    QTest::newRow("ack") << QByteArray("/back/\r\n\r\n") << int(LinkReply::Back) << 0 << "";
    QTest::newRow("ack in a longer line") << QByteArray("POST /back/ HTTP/1.1\r\nHost: x\r\n\r\n") << int(LinkReply::Back) << 0 << "";
    QTest::newRow("heart") << QByteArray("/heart/\r\n\r\n") << int(LinkReply::Heart) << 0 << "";
    QTest::newRow("reline") << QByteArray("/reline/\r\n\r\n") << int(LinkReply::Reline) << 0 << "";
    QTest::newRow("ack not on the first line") << QByteArray("hello\r\n/back/\r\n\r\n") << int(LinkReply::None) << 0 << "";
    QTest::newRow("no separator") << QByteArray("/back/\r\n") << int(LinkReply::None) << 0 << "";
    QTest::newRow("two replies in one read") << QByteArray("/back/\r\n\r\n/heart/\r\n\r\n") << int(LinkReply::None) << 0 << "";
    QTest::newRow("case matters") << QByteArray("/BACK/\r\n\r\n") << int(LinkReply::None) << 0 << "";
    QTest::newRow("products") << QByteArray("/answer/\r\nSessionId:14\r\n\r\nA,B") << int(LinkReply::Answer) << 14 << "A,B";
    QTest::newRow("reminders, first line") << QByteArray("SessionId:17\r\n\r\n[1]") << int(LinkReply::Answer) << 17 << "[1]";
    QTest::newRow("last SessionId decides") << QByteArray("SessionId:14\r\nSessionId:17\r\n\r\nx") << int(LinkReply::Answer) << 17 << "x";
    QTest::newRow("three parts do not count") << QByteArray("SessionId:14\r\nSessionId:17:x\r\n\r\ny") << int(LinkReply::Answer) << 14 << "y";
    QTest::newRow("other session") << QByteArray("SessionId:15\r\n\r\nx") << int(LinkReply::None) << 0 << "";
    QTest::newRow("not a number") << QByteArray("SessionId:abc\r\n\r\nx") << int(LinkReply::None) << 0 << "";
    QTest::newRow("text after a zero byte") << QByteArray("/heart/\r\n\r\n\0/back/\r\n\r\n", 22) << int(LinkReply::Heart) << 0 << "";
    QTest::newRow("UTF-8 answer") << QByteArray("SessionId:14\r\n\r\n产品A") << int(LinkReply::Answer) << 14 << QString::fromUtf8("产品A");
}

void TestLink::replies()
{
    QFETCH(QByteArray, reply);
    const LinkReply r = ParseReply(ReplyText(reply.constData(), reply.size()));
    QTEST(int(r.kind), "kind");
    QTEST(r.session, "session");
    QTEST(r.body, "body");
}

void TestLink::switches_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<int>>("off");
    QTest::newRow("empty") << QByteArray() << QList<int>{};
    QTest::newRow("7 false") << QByteArray(R"({"7":false})") << QList<int>{7};
    QTest::newRow("7 zero") << QByteArray(R"({"7":0})") << QList<int>{};
    QTest::newRow("7 null, 8 string") << QByteArray(R"({"7":null,"8":"false"})") << QList<int>{};
    QTest::newRow("several") << QByteArray(R"({"0":false,"2":true,"18":false,"20":false,"21":false})") << QList<int>{0, 18, 20};
    QTest::newRow("garbage") << QByteArray("7=false") << QList<int>{};
    QTest::newRow("array") << QByteArray("[false,false]") << QList<int>{};
    QTest::newRow("cut at a zero byte") << QByteArray(R"({"7":false})" "\0" "junk", 16) << QList<int>{7};
}

void TestLink::switches()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<int>, off);
    const QMap<int, bool> switches = ParseSendSwitches(content);
    QCOMPARE(switches.size(), 21);
    for (int type = 0; type <= 20; ++type)
        QVERIFY2(switches.value(type) == !off.contains(type), qPrintable(QString::number(type)));
}

void TestLink::switchFileReadAtStart()
{
    WorkDir wd;
    QVERIFY(SetParamRow("CntNet", "1 1 3 0 0 6 1 10000"));
    {
        CNT_Net net(LinkRig::ShortTiming());  // no file: everything on
        QVERIFY(net.linkOpen);
        QCOMPARE(net.sendSwitch.values(), QList<bool>(21, true));
    }
    wd.writeText("cnt_net/whichsend.config", R"({"7":false, "1":false})");
    CNT_Net net(LinkRig::ShortTiming());
    QVERIFY(!net.sendSwitch.value(7));
    QVERIFY(!net.sendSwitch.value(1));
    QVERIFY(net.sendSwitch.value(2));
    // A switched-off type is never built.
    net.CNT_SendRecord(QDateTime::currentDateTime(), "Primary", "x");
    QCOMPARE(net.Queued(), size_t(0));
}

void TestLink::closedLinkBuildsNothing()
{
    WorkDir wd;
    QVERIFY(SetParamRow("CntNet", "0 1 3 0 0 6 1 10000"));
    CNT_Net net(LinkRig::ShortTiming());
    QVERIFY(!net.linkOpen);
    QVERIFY(!net.isListening());
    QVERIFY(net.sendSwitch.isEmpty());
    net.CNT_SendRecord(QDateTime::currentDateTime(), "Primary", "text");
    net.QueueMessage(1, "x");
    QCOMPARE(net.Queued(), size_t(0));
}

void TestLink::unacknowledgedIsWrittenTwiceThenDropped()
{
    LinkRig rig;
    auto client = rig.connect();
    rig.net->QueueMessage(1, "A");
    rig.net->QueueMessage(1, "B");
    // Silent client: A goes out, again after the wait, then it is dropped and B follows.
    QTRY_VERIFY(client->received().size() >= 3);
    QCOMPARE(types(client->received().mid(0, 3)), QByteArray("A A B"));
    QTRY_COMPARE(rig.net->Queued(), size_t(0));
    QCOMPARE(types(client->received()), QByteArray("A A B B"));
}

void TestLink::ackSendsTheNextAtOnce()
{
    LinkTiming t = LinkRig::ShortTiming();
    t.ackWaitMs = 60 * 60 * 1000;  // a resend would never come within the test
    LinkRig rig(t);
    auto client = rig.connect();
    for (const char* body : {"A", "B", "C"})
        rig.net->QueueMessage(7, body);
    QTRY_COMPARE(client->received().size(), 1);
    client->ack();
    QTRY_COMPARE(client->received().size(), 2);
    client->ack();
    QTRY_COMPARE(client->received().size(), 3);
    QCOMPARE(types(client->received()), QByteArray("A B C"));
    QCOMPARE(rig.net->Queued(), size_t(1));
    client->ack();
    QTRY_COMPARE(rig.net->Queued(), size_t(0));
}

void TestLink::orderKeptWithTwoProducers()
{
    LinkTiming t = LinkRig::ShortTiming();
    t.ackWaitMs = 60 * 60 * 1000;
    LinkRig rig(t);
    auto client = rig.connect();
    constexpr int kEach = 200;
    auto produce = [&rig](char who) {
        for (int i = 0; i < kEach; ++i)
            rig.net->QueueMessage(1, QStringLiteral("%1%2").arg(who).arg(i));
    };
    std::thread a(produce, 'a');
    std::thread b(produce, 'b');
    client->setAutoAck(true);
    QVERIFY(WaitUntil([&] { return client->received().size() == 2 * kEach; }, 60000));
    a.join();
    b.join();
    int next[2] = {0, 0};
    for (const LinkClient::Message& m : client->received()) {
        const int who = m.body.at(0) == 'a' ? 0 : 1;
        QCOMPARE(m.body.mid(1).toInt(), next[who]);
        ++next[who];
    }
    QCOMPARE(next[0], kEach);
    QCOMPARE(next[1], kEach);
}

void TestLink::lateAckAfterDropDeletesNothing()
{
    CountedStarts starts;
    LinkRig rig;
    int answers = 0;
    auto saved = LinkSeams::SetAnswerHook([&](int, const QString&) { ++answers; });
    auto client = rig.connect();
    rig.net->QueueMessage(1, "A");
    QTRY_COMPARE(client->received().size(), 2);  // A twice, never acknowledged
    QTRY_COMPARE(rig.net->Queued(), size_t(0));  // and given up
    client->send("/reline/\r\n\r\n");
    QTRY_VERIFY(!rig.net->clientAlive);
    rig.net->QueueMessage(1, "B");  // waits: the client is not alive
    // The acknowledgement of A comes late, read on its own (the answer after it is
    // only recognised once the acknowledgement was read apart from it).
    client->ack();
    QTRY_VERIFY(([&] {
        client->send("SessionId:14\r\n\r\nsync");
        return answers > 0;
    }()));
    LinkSeams::SetAnswerHook(saved);
    QCOMPARE(rig.net->Queued(), size_t(1));
    QTRY_VERIFY(([&] {
        client->heart();
        return client->received().size() >= 3;
    }()));
    QCOMPARE(client->received().at(2).body, QByteArray("B"));
}

void TestLink::queueSurvivesDisconnect()
{
    LinkTiming t = LinkRig::ShortTiming();
    t.ackWaitMs = 60 * 60 * 1000;
    LinkRig rig(t);
    // Queued while no client is there.
    rig.net->QueueMessage(1, "A");
    rig.net->QueueMessage(1, "B");
    auto first = rig.connect();
    QTRY_COMPARE(first->received().size(), 1);
    first->socket.disconnectFromHost();
    QTRY_VERIFY(!rig.net->clientAlive);
    rig.net->QueueMessage(1, "C");
    QCOMPARE(rig.net->Queued(), size_t(3));
    // A was never acknowledged: it goes again on the new connection, then the rest.
    auto second = rig.connect();
    for (int n = 1; n <= 3; ++n) {
        QTRY_COMPARE(second->received().size(), n);
        second->ack();
    }
    QCOMPARE(types(second->received()), QByteArray("A B C"));
    QTRY_COMPARE(rig.net->Queued(), size_t(0));
}

void TestLink::memoryInfoOncePerConnection()
{
    LinkTiming t = LinkRig::ShortTiming();
    t.ackWaitMs = 60 * 60 * 1000;
    LinkRig rig(t);
    auto first = rig.connect();
    rig.net->CNT_SendMemoryInfo();  // no shared frames yet: nothing to announce
    QCOMPARE(rig.net->Queued(), size_t(0));
    rig.net->shareMemoryReady = true;
    rig.net->CNT_SendMemoryInfo();
    rig.net->CNT_SendMemoryInfo();
    QTRY_COMPARE(first->received().size(), 1);
    QCOMPARE(first->received().at(0).type, 9);
    first->ack();
    QTRY_COMPARE(rig.net->Queued(), size_t(0));
    // A new connection is told again.
    first->socket.disconnectFromHost();
    QTRY_VERIFY(!rig.net->clientAlive);
    auto second = rig.connect();
    rig.net->CNT_SendMemoryInfo();
    QTRY_COMPARE(second->received().size(), 1);
    QCOMPARE(second->received().at(0).type, 9);
}

void TestLink::secondConnectionReplacesFirst()
{
    LinkTiming t = LinkRig::ShortTiming();
    t.ackWaitMs = 60 * 60 * 1000;
    LinkRig rig(t);
    auto first = rig.connect();
    auto second = std::make_unique<LinkClient>(rig.net->serverPort());
    // The first is closed by the link, and its end does not count against the second.
    QTRY_COMPARE(first->socket.state(), QAbstractSocket::UnconnectedState);
    rig.net->QueueMessage(1, "A");
    rig.net->QueueMessage(1, "B");
    QTRY_COMPARE(second->received().size(), 1);
    second->ack();
    QTRY_COMPARE(second->received().size(), 2);
    QVERIFY(rig.net->clientAlive);
    QCOMPARE(first->received().size(), 0);
    second->ack();
    QTRY_COMPARE(rig.net->Queued(), size_t(0));
}

void TestLink::linkEndCutsReplacedConnectionStillClosing()
{
    // A client that reads nothing leaves the link's socket with unsent bytes, so when a
    // newer client replaces it, that socket is still closing as the link ends.
    QTcpSocket deaf;
    {
        LinkTiming t = LinkRig::ShortTiming();
        t.ackWaitMs = 20;
        t.closeWaitMs = 60 * 60 * 1000;  // only the link's end can cut it within the test
        LinkRig rig(t);
        deaf.setReadBufferSize(1);
        deaf.connectToHost(QHostAddress::LocalHost, rig.net->serverPort());
        QVERIFY(WaitUntil([&] { return rig.net->clientAlive.load(); }));
        // Far more than the loopback buffers take from a client that does not read:
        // every message given up was written twice or found 1 MiB still unsent.
        const QString big(1 << 20, 'x');
        for (int i = 0; i < 16; ++i)
            rig.net->QueueMessage(7, big);
        // Waits for events only: a loaded machine gets a generous limit.
        QVERIFY(WaitUntil([&] { return rig.net->Queued() <= 4; }, 60000));
        // The link has taken the newer client once it counts it alive at the new time;
        // what was queued may all be given up by then, so one more message follows.
        rig.setNow(rig.now().addSecs(1));
        LinkClient second(rig.net->serverPort());
        QVERIFY(WaitUntil([&] { return rig.net->lastHeartTime == rig.now(); }, 60000));
        rig.net->QueueMessage(1, "second");
        QVERIFY(WaitUntil([&] { return !second.received().isEmpty(); }, 60000));
    }
    // Once it reads, the replaced client comes to the end of its connection.
    deaf.setReadBufferSize(0);
    QVERIFY(WaitUntil([&] {
        deaf.readAll();
        return deaf.state() == QAbstractSocket::UnconnectedState;
    }, 60000));
}

void TestLink::connectionsAcceptedForever()
{
    LinkTiming t = LinkRig::ShortTiming();
    t.ackWaitMs = 60 * 60 * 1000;
    LinkRig rig(t);
    // Clients that come and go, half of them leaving on their own, half replaced by
    // the next; each one is served.
    std::unique_ptr<LinkClient> previous;
    for (int i = 0; i < 160; ++i) {
        rig.net->QueueMessage(1, QString::number(i));
        auto c = std::make_unique<LinkClient>(rig.net->serverPort());
        QVERIFY(c->connected());
        c->setAutoAck(true);
        QVERIFY(WaitUntil([&] { return rig.net->Queued() == 0; }));
        QCOMPARE(c->received().size(), 1);
        QCOMPARE(c->received().at(0).body, QByteArray::number(i));
        if (i % 2) {
            c->socket.disconnectFromHost();
            QVERIFY(WaitUntil([&] { return !rig.net->clientAlive; }));
        }
        previous = std::move(c);
    }
}

void TestLink::readsStayBounded()
{
    LinkTiming t = LinkRig::ShortTiming();
    t.ackWaitMs = 60 * 60 * 1000;
    LinkRig rig(t);
    rig.net->QueueMessage(1, "A");
    rig.net->QueueMessage(1, "B");
    const qint64 before = peakMemoryKb();

    // A client that floods 256 MiB of replies without a break, from its own thread.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(rig.net->serverPort());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    std::atomic<bool> done{false};
    std::thread flood([fd, &done] {
        QByteArray chunk(1 << 20, 'x');
        chunk.replace(0, 12, "/heart/\r\n\r\n\r");
        for (int i = 0; i < 256; ++i) {
            qint64 sent = 0;
            while (sent < chunk.size()) {
                const ssize_t n = ::send(fd, chunk.constData() + sent, size_t(chunk.size() - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += n;
            }
        }
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 120000);
    flood.join();
    const qint64 growth = peakMemoryKb() - before;
    QVERIFY2(growth < 64 * 1024, qPrintable(QStringLiteral("peak grew by %1 KiB").arg(growth)));

    ::close(fd);

    // The link goes on serving: the next client gets the queue as it was.
    auto client = rig.connect();
    QTRY_COMPARE(client->received().size(), 1);
    QCOMPARE(client->received().at(0).body, QByteArray("A"));
    client->ack();
    QTRY_COMPARE(client->received().size(), 2);
}

void TestLink::queueingNeverWaitsForTheClient()
{
    LinkTiming t = LinkRig::ShortTiming();
    t.ackWaitMs = 20;  // the sender writes, gives up and writes the next all the time
    LinkRig rig(t);
    // A client that reads nothing: its socket is full after the first big message, so
    // a sender that held the queue while writing would hold it for good.
    QTcpSocket deaf;
    deaf.setReadBufferSize(1);
    deaf.connectToHost(QHostAddress::LocalHost, rig.net->serverPort());
    QVERIFY(WaitUntil([&] { return rig.net->clientAlive.load(); }));
    const QString big(1 << 20, 'x');
    std::atomic<int> queued{0};
    std::thread producer([&] {
        for (int i = 0; i < 60; ++i) {
            rig.net->QueueMessage(7, big);
            ++queued;
        }
    });
    const bool done = WaitUntil([&] { return queued == 60; });
    producer.join();
    QVERIFY(done);
    // Meanwhile the sender went on giving up messages; none was lost before its turn.
    QVERIFY(rig.net->Queued() <= 60);
    QVERIFY(WaitUntil([&] { return rig.net->Queued() < 50; }));
}

void TestLink::answersGoToTheDialog()
{
    LinkRig rig;
    QList<QPair<int, QString>> answers;
    auto saved = LinkSeams::SetAnswerHook([&](int session, const QString& body) { answers << qMakePair(session, body); });
    auto client = rig.connect();
    client->send("x\r\nSessionId:14\r\n\r\nP1,P2");
    QTRY_COMPARE(answers.size(), 1);
    client->send("SessionId:17\r\n\r\n提醒");
    QTRY_COMPARE(answers.size(), 2);
    LinkSeams::SetAnswerHook(saved);
    QCOMPARE(answers.at(0), qMakePair(14, QStringLiteral("P1,P2")));
    QCOMPARE(answers.at(1), qMakePair(17, QString::fromUtf8("提醒")));
}

void TestLink::heartbeat_data()
{
    QTest::addColumn<int>("silentMs");
    QTest::addColumn<bool>("alive");
    QTest::newRow("59,000 ms") << 59000 << true;
    QTest::newRow("59,001 ms") << 59001 << false;
    QTest::newRow("a day") << 86400000 << false;
}

void TestLink::heartbeat()
{
    QFETCH(int, silentMs);
    QFETCH(bool, alive);
    CountedStarts starts;
    LinkRig rig;
    rig.wd.writeText("cnt_net/runNetClient.py", "");
    auto client = rig.connect();
    client->heart();
    QTRY_COMPARE(rig.net->lastHeartTime, rig.now());
    rig.setNow(rig.now().addMSecs(silentMs));
    rig.net->CheckHeart();
    QCOMPARE(rig.net->clientAlive.load(), alive);
    QCOMPARE(starts.count, alive ? 0 : 1);
    QCOMPARE(rig.net->lastHeartTime, rig.now());
}

void TestLink::heartTimerRestartsSilentClient()
{
    CountedStarts starts;
    LinkTiming t = LinkRig::ShortTiming();
    t.heartMs = 20;
    LinkRig rig(t);
    rig.wd.writeText("cnt_net/runNetClient.py", "");
    auto client = rig.connect();
    rig.setNow(rig.now().addSecs(61));
    QTRY_COMPARE(starts.count, 1);
}

void TestLink::relineRestartsClient()
{
    CountedStarts starts;
    LinkRig rig;
    auto client = rig.connect();
    client->send("/reline/\r\n\r\n");
    QTRY_VERIFY(!rig.net->clientAlive);
    QCOMPARE(starts.count, 0);  // no client script: nothing to start
    rig.wd.writeText("cnt_net/runNetClient.py", "");
    client->send("/reline/\r\n\r\n");
    QTRY_COMPARE(starts.count, 1);
}

void TestLink::restartReplacesTheClient()
{
    LinkRig rig;
    rig.wd.writeText("cnt_net/runNetClient.py", "");
    QList<QPointer<QProcess>> started;
    QList<qint64> pids;
    int running = 0;
    int mostRunning = 0;
    auto saved = CNT_Net::SetClientStarter([&](QObject* parent) {
        auto* p = new QProcess(parent);
        // Every other client ignores the request to stop and must be killed.
        const QString script = started.size() % 2 ? QStringLiteral("trap '' TERM; sleep 60 & wait")
                                                  : QStringLiteral("exec sleep 60");
        QObject::connect(p, &QProcess::finished, [&] { --running; });
        p->start(QStringLiteral("sh"), {QStringLiteral("-c"), script});
        p->waitForStarted();
        ++running;
        mostRunning = qMax(mostRunning, running);
        started << p;
        pids << p->processId();
        return p;
    });
    for (int n = 1; n <= 4; ++n) {
        CNT_Net::CNT_ReStart();
        QTRY_COMPARE(int(started.size()), n);
        // A second request while the first is under way starts no extra client.
        CNT_Net::CNT_ReStart();
    }
    QTRY_COMPARE(running, 1);
    QCOMPARE(mostRunning, 1);
    for (int i = 0; i + 1 < pids.size(); ++i)
        QVERIFY(::kill(pid_t(pids.at(i)), 0) != 0);
    // Leave nothing running: the last client is stopped the same way.
    CNT_Net::SetClientStarter([](QObject*) -> QProcess* { return nullptr; });
    CNT_Net::CNT_ReStart();
    QTRY_COMPARE(running, 0);
    CNT_Net::SetClientStarter(saved);
}

QTEST_GUILESS_MAIN(TestLink)
#include "test_link.moc"
