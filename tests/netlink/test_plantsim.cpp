// The simulated plant client against a real link: what the demo relies on.

#include "buildpaths.h"

#include "support/linkrig.h"

#include "core/wizardpara.h"
#include "netlink/linkseams.h"

#include <QImage>
#include <QProcess>
#include <QTest>

#include <cstring>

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
    void sharedFrameIsSavedAsPicture();
    void listRequestsAreAnswered();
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

void TestPlantSim::sharedFrameIsSavedAsPicture()
{
    LinkRig rig;
    rig.para->video_type = 2;
    // A view of four colour bands.
    QImage view(96, 64, QImage::Format_RGB32);
    const QRgb bands[] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200), qRgb(240, 240, 240)};
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x)
            view.setPixel(x, y, bands[x / 24]);
    rig.net->CNT_AddUseMemory(0, 96, 64, view.bits());
    Sim sim(rig.net->serverPort(), {"--frames", rig.wd.path(), "--frame-ms", "600000"});
    QVERIFY(WaitUntil([&] { return sim.output.contains("attached camera 0 segment"); }));
    QVERIFY(rig.net->CNT_UpdateMemory(0));
    sim.process.write("frame\n");
    QVERIFY(WaitUntil([&] { return sim.output.contains("frame 0 saved"); }));
    const QImage saved(rig.wd.file("frame-0.png"));
    QCOMPARE(saved.size(), view.size());
    for (int band = 0; band < 4; ++band) {
        // Inside a band, away from the colour subsampling at its edges.
        const QColor got = saved.pixelColor(band * 24 + 12, 32);
        const QColor want = QColor(bands[band]);
        QVERIFY2(qAbs(got.red() - want.red()) <= 6 && qAbs(got.green() - want.green()) <= 6 &&
                     qAbs(got.blue() - want.blue()) <= 6,
                 qPrintable(QString("band %1: %2").arg(band).arg(got.name())));
    }
}

void TestPlantSim::listRequestsAreAnswered()
{
    LinkTiming t = LinkRig::ShortTiming();
    t.ackWaitMs = 1500;
    LinkRig rig(t);
    QMap<int, QString> answers;
    LinkSeams::SetAnswerHook([&](int session, const QString& body) { answers.insert(session, body); });
    Sim sim(rig.net->serverPort(), {"--heart-ms", "600000"});
    QVERIFY(WaitUntil([&] { return rig.net->clientAlive.load(); }));
    // The link takes one reply per read: on a busy machine an answer can reach it
    // together with the next reply and is lost, so each request goes again until
    // answered.
    for (int round = 0; round < 10 && answers.size() < 2; ++round) {
        if (!answers.contains(14))
            rig.net->CNT_SendGetProduct();
        if (!answers.contains(17))
            rig.net->CNT_SendGetRemindList();
        WaitUntil([&] { return answers.size() == 2 || rig.net->Queued() == 0; }, 8000);
        WaitUntil([&] { return answers.size() == 2; }, 500);
    }
    LinkSeams::SetAnswerHook(nullptr);
    QVERIFY2(answers.size() == 2, sim.output.constData());
    QCOMPARE(answers.value(14).count("\"product_name\""), 3);
    QCOMPARE(answers.value(17).count("\"reminder_name\""), 3);
}

QTEST_GUILESS_MAIN(TestPlantSim)
#include "test_plantsim.moc"
