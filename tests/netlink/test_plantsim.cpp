// The simulated plant client against a real link: what the demo relies on.

#include "support/linkrig.h"

#include <QProcess>
#include <QTest>

namespace {

struct Sim {
    Sim(quint16 port, const QStringList& args)
    {
        process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&process, &QProcess::readyRead, [this] { output += process.readAll(); });
        process.start(QStringLiteral(MOULD_TOOLS_DIR "/plantsim"),
                      QStringList{"--port", QString::number(port), "--heart-ms", "50"} + args);
        process.waitForStarted();
    }
    ~Sim()
    {
        process.kill();
        process.waitForFinished();
    }
    int count(const QByteArray& line) const { return output.count("\n" + line + "\n") + (output.startsWith(line + "\n") ? 1 : 0); }

    QProcess process;
    QByteArray output;
};

}  // namespace

class TestPlantSim : public QObject {
    Q_OBJECT
private slots:
    void acknowledgesAndKeepsAlive();
    void silentClientGetsEachMessageTwice();
};

void TestPlantSim::acknowledgesAndKeepsAlive()
{
    // No resend while the client answers, however busy the machine is. The link takes
    // one read of the socket for one reply, so two replies that meet in one read count
    // as none: here the client sends heartbeats only when told, and with one message in
    // flight its acknowledgements never meet.
    LinkTiming t = LinkRig::ShortTiming();
    t.ackWaitMs = 60 * 60 * 1000;
    LinkRig rig(t);
    Sim sim(rig.net->serverPort(), {"--heart-ms", "0"});
    QVERIFY(WaitUntil([&] { return rig.net->clientAlive.load(); }));
    rig.net->QueueMessage(1, "first");
    rig.net->QueueMessage(18, QString::fromUtf8("{\n\t\"state\":\t\"正在检测\"\n}"));
    rig.net->QueueMessage(14, QString());
    QVERIFY(WaitUntil([&] { return rig.net->Queued() == 0; }));
    QVERIFY(WaitUntil([&] { return sim.count("recv 14 0") == 1; }));
    QCOMPARE(sim.count("recv 1 5"), 1);
    QCOMPARE(sim.count("recv 18 28"), 1);
    QVERIFY(sim.output.contains("正在检测"));
    // Its heartbeats reach the link.
    rig.setNow(rig.now().addSecs(30));
    sim.process.write("send /heart/\n");
    QVERIFY(WaitUntil([&] { return rig.net->lastHeartTime == rig.now(); }));
}

void TestPlantSim::silentClientGetsEachMessageTwice()
{
    LinkRig rig;
    Sim sim(rig.net->serverPort(), {"--mode", "silent"});
    QVERIFY(WaitUntil([&] { return rig.net->clientAlive.load(); }));
    rig.net->QueueMessage(7, "A");
    rig.net->QueueMessage(7, "BB");
    QVERIFY(WaitUntil([&] { return rig.net->Queued() == 0; }));
    QVERIFY(WaitUntil([&] { return sim.count("recv 7 2") == 2; }));
    QCOMPARE(sim.count("recv 7 1"), 2);
}

QTEST_GUILESS_MAIN(TestPlantSim)
#include "test_plantsim.moc"
