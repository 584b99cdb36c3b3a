// GigE discovery and address repair end to end: the program's side runs in this test
// process, moved into a network namespace of its own; the simulated GigE camera runs
// in a second namespace of its own; a veth pair made here joins them. Nothing reaches
// the host's network: both namespaces end with their processes, and the veth pair is
// deleted after every test, whether its checks passed or not.

#include "buildpaths.h"

#include "camera/EnsureDeviceReach.h"
#include "camera/arping.h"
#include "camera/cameraip.h"
#include "gevframes.h"
#include "platform/host.h"
#include "support/lineprocess.h"
#include "support/workdir.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr uint32_t kNic = 0x0A000005u;  // 10.0.0.5/24
constexpr uint32_t kMask = 0xFFFFFF00u;
// The simulated camera answers within microseconds; the waits for discovery and ARP
// answers are long only so that a busy machine cannot make a round miss it.
constexpr uint32_t kAnswerWaitMs = 1000;
constexpr int kArpAnswerWaitMs = 2000;
const char* const kCameraMac = "02:00:00:00:07:09";
const char* const kOtherMac = "02:00:00:00:07:0a";

bool InterfaceFlags(const char* name, short* flags)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq req{};
    std::strncpy(req.ifr_name, name, IFNAMSIZ - 1);
    const bool ok = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &req) == 0;
    if (fd >= 0)
        close(fd);
    *flags = req.ifr_flags;
    return ok;
}

bool InterfaceMac(const char* name, unsigned char mac[6])
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq req{};
    std::strncpy(req.ifr_name, name, IFNAMSIZ - 1);
    const bool ok = fd >= 0 && ioctl(fd, SIOCGIFHWADDR, &req) == 0;
    if (fd >= 0)
        close(fd);
    std::memcpy(mac, req.ifr_hwaddr.sa_data, 6);
    return ok;
}

// Discovery and its answers are single UDP datagrams: one lost on a link just brought
// up, or on a loaded machine, loses that round, not the camera. A round that listed
// nothing at all is sent again, at most three times; what a round does list is checked
// exactly by the caller.
constexpr int kDiscoveryRounds = 3;

int ListCameras(CIpConfig& config)
{
    for (int round = 1; round <= kDiscoveryRounds; ++round) {
        const int listed = config.RefreshDevList();
        if (listed != 0)
            return listed;
        qWarning("discovery round %d of %d listed nothing", round, kDiscoveryRounds);
    }
    return 0;
}

// The repair does nothing else when its discovery round lists nothing, so a round lost
// the same way may be repeated.
int RepairCameras(const GevRepairOptions& options)
{
    for (int round = 1; round <= kDiscoveryRounds; ++round) {
        const int repaired = RepairAllCameraIP(options);
        if (repaired != 0)
            return repaired;
        qWarning("repair round %d of %d repaired nothing", round, kDiscoveryRounds);
    }
    return 0;
}

}  // namespace

class TestGigeNetns : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void repairReaddressesAroundAClaimedAddress();
    void activeClientFindsTheCameraByItself();
    void arpProbeTellsHeldFromSilent();
    void interfaceListsStayBounded();

private:
    // Runs ip with args in this process's namespace; the error text, or empty.
    QString Ip(const QStringList& args, const QByteArray& input = {});

    QString ipTool;
    LineProcess sim;
    WorkDir* workDir = nullptr;
};

void TestGigeNetns::initTestCase()
{
    if (geteuid() != 0)
        QSKIP("GigE end to end needs root to make network namespaces; not run");
    ipTool = QStandardPaths::findExecutable(QStringLiteral("ip"), {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    if (ipTool.isEmpty())
        QSKIP("GigE end to end needs the ip tool (iproute2); not run");
    if (unshare(CLONE_NEWNET) != 0)
        QSKIP(qPrintable(QStringLiteral("no network namespace could be made (%1); not run")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)))));
    // From here on every address, route and link this test makes lies in its own
    // namespace; the program may send there and nowhere else.
    QVERIFY(Host::allowNetworkInOwnNamespace());
    QVERIFY(Ip({"link", "set", "lo", "up"}).isEmpty());
    SetArpWait(kArpAnswerWaitMs);
}

QString TestGigeNetns::Ip(const QStringList& args, const QByteArray& input)
{
    QProcess p;
    p.start(ipTool, args);
    if (!input.isEmpty()) {
        p.write(input);
        p.closeWriteChannel();
    }
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "ip " + args.join(' ') + ": " + QString::fromLocal8Bit(p.readAllStandardError());
    return QString();
}

void TestGigeNetns::init()
{
    workDir = new WorkDir(false);
    QVERIFY(sim.Start(QStringLiteral(MOULD_TOOLS_DIR "/gigesim"),
                      {"--camera", QString(kCameraMac) + "/192.168.7.9/255.255.255.0/F622 sim camera",
                       "--camera", QString(kOtherMac) + "/192.168.7.10/255.255.255.0/XYZ other maker"}));
    const QString netns = sim.WaitForLine(QStringLiteral("netns "), 5000);
    QVERIFY2(!netns.isEmpty(), "the simulated camera has no namespace");
    QString error = Ip({"link", "add", "veth-pc", "type", "veth", "peer", "name", "veth-cam", "netns", netns.mid(6)});
    if (!error.isEmpty())
        QSKIP(qPrintable("no veth pair could be made between the namespaces; not run: " + error));
    for (const QStringList& args : {QStringList{"addr", "add", "10.0.0.5/24", "dev", "veth-pc"},
                                    QStringList{"link", "set", "veth-pc", "up"},
                                    // Answers come from foreign subnets: a route back keeps
                                    // reverse-path filtering from dropping them.
                                    QStringList{"route", "add", "default", "dev", "veth-pc"}}) {
        error = Ip(args);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    // The simulator answers "ready" only once its end runs, which takes this end up.
    sim.Send(QStringLiteral("attach veth-cam"));
    QCOMPARE(sim.WaitForLine(QStringLiteral("ready"), 8000), QStringLiteral("ready veth-cam"));
    short flags = 0;
    QTRY_VERIFY_WITH_TIMEOUT(InterfaceFlags("veth-pc", &flags) && (flags & IFF_RUNNING), 5000);
    // A link just brought up can still drop a frame or two on either side: the tests
    // begin once one ARP question has gone over and its answer come back.
    unsigned char own[6];
    QVERIFY(InterfaceMac("veth-pc", own));
    bool contact = false;
    for (int attempt = 0; attempt < 5 && !contact; ++attempt) {
        const bool answered = arpping(htonl(0xC0A80709u), htonl(kNic), own, "veth-pc") == kArpAnswered;
        const bool heard = sim.WaitForLine(QStringLiteral("arp "), 2000) == QStringLiteral("arp 192.168.7.9 answered");
        contact = answered && heard;
    }
    QVERIFY2(contact, "no ARP round trip over the new link");
}

void TestGigeNetns::cleanup()
{
    short flags = 0;
    if (InterfaceFlags("veth-pc", &flags))
        Ip({"link", "del", "veth-pc"});
    if (!sim.Stop())
        qWarning("the simulated camera did not end by itself");
    delete workDir;
    workDir = nullptr;
}

void TestGigeNetns::repairReaddressesAroundAClaimedAddress()
{
    {
        CIpConfig found;
        found.SetAnswerWait(kAnswerWaitMs);
        QCOMPARE(found.DeviceEnumeInit(), 1);  // veth-pc; 127.0.0.1 is not kept
        QCOMPARE(QString(found.nic(0).name), QStringLiteral("veth-pc"));
        QCOMPARE(ListCameras(found), 1);  // the other maker's camera is not listed
        QCOMPARE(Gvcp::AckIp(found.device(0)), 0xC0A80709u);
        QVERIFY(!found.IsDevIPValid(0));
    }
    // The repair's first candidate is taken by another device on the wire: the camera
    // must get the next one.
    const uint32_t seed = 20240611;
    std::minstd_rand random(seed);
    const uint32_t taken = DrawIpCandidate(kNic, kMask, random);
    const uint32_t next = DrawIpCandidate(kNic, kMask, random);
    sim.Send("claim " + QString::fromStdString(IpText(taken)));
    QVERIFY(!sim.WaitForLine("claimed", 2000).isEmpty());

    GevRepairOptions options;
    options.seed = seed;
    options.answerWaitMs = kAnswerWaitMs;
    QCOMPARE(RepairCameras(options), 1);
    QCOMPARE(sim.WaitForLine("arp ", 2000), "arp " + QString::fromStdString(IpText(taken)) + " answered");
    QCOMPARE(sim.WaitForLine("arp ", 2000), "arp " + QString::fromStdString(IpText(next)) + " silent");
    QCOMPARE(sim.WaitForLine("forceip ", 2000),
             QString("forceip %1 %2 255.255.255.0 0.0.0.0").arg(kCameraMac, QString::fromStdString(IpText(next))));
    sim.Send(QStringLiteral("status"));
    QCOMPARE(sim.WaitForLine("camera ", 2000),
             QString("camera %1 %2 255.255.255.0 0.0.0.0 F622 sim camera")
                 .arg(kCameraMac, QString::fromStdString(IpText(next))));
    QVERIFY(sim.WaitForLine("camera ", 2000).startsWith(QString("camera %1 192.168.7.10 ").arg(kOtherMac)));

    // Found again at its new address, now valid; a second repair has nothing to do.
    {
        CIpConfig again;
        again.SetAnswerWait(kAnswerWaitMs);
        QCOMPARE(again.DeviceEnumeInit(), 1);
        QCOMPARE(ListCameras(again), 1);
        QCOMPARE(Gvcp::AckIp(again.device(0)), next);
        QVERIFY(again.IsDevIPValid(0));
    }
    GevRepairOptions quick;
    quick.answerWaitMs = kAnswerWaitMs;
    QCOMPARE(RepairAllCameraIP(quick), 0);
}

void TestGigeNetns::activeClientFindsTheCameraByItself()
{
    CGevDiscovery client("F622", kNic, true);
    QVERIFY(client.isOpen());
    gvcp_discovery_ack_s list[GevAckTable::kMaxDevices];
    // The first command goes out one second after start.
    QTRY_COMPARE_WITH_TIMEOUT(client.GetDiscoveryList(list), 1, 5000);
    QCOMPARE(Gvcp::AckIp(list[0]), 0xC0A80709u);
    unsigned char mac[6];
    QVERIFY(ParseMac(kCameraMac, mac));
    QCOMPARE(std::memcmp(Gvcp::AckMac(list[0]), mac, 6), 0);
}

void TestGigeNetns::arpProbeTellsHeldFromSilent()
{
    unsigned char own[6];
    QVERIFY(InterfaceMac("veth-pc", own));
    sim.Send(QStringLiteral("claim 10.0.0.99"));
    QVERIFY(!sim.WaitForLine("claimed", 2000).isEmpty());
    QCOMPARE(arpping(htonl(0xC0A80709u), htonl(kNic), own, "veth-pc"), int(kArpAnswered));  // a camera's
    QCOMPARE(arpping(htonl(0x0A000063u), htonl(kNic), own, "veth-pc"), int(kArpAnswered));  // claimed
    QCOMPARE(arpping(htonl(0x0A00004Du), htonl(kNic), own, "veth-pc"), int(kArpSilent));    // nobody's
    QCOMPARE(arpping(htonl(0x0A00004Du), htonl(kNic), own, "no-such-if"), int(kArpAnswered));
}

void TestGigeNetns::interfaceListsStayBounded()
{
    QByteArray batch;
    for (int i = 1; i <= 70; ++i)
        batch += "addr add 10.9.0." + QByteArray::number(i) + "/32 dev veth-pc\n";
    const QString error = Ip({"-batch", "-"}, batch);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    struct {
        _ALL_NET_INFO info;
        unsigned char after[64];
    } guarded;
    std::memset(guarded.after, 0xAB, sizeof guarded.after);
    QCOMPARE(GetNetInfo(&guarded.info), 0);
    QCOMPARE(guarded.info.count, 64);  // lo, 10.0.0.5 and 62 of the 70
    for (unsigned char b : guarded.after)
        QCOMPARE(int(b), 0xAB);
    QCOMPARE(GetNetInfo(nullptr), -1);

    CIpConfig config;
    QCOMPARE(config.DeviceEnumeInit(), CIpConfig::kMaxNics);
}

QTEST_MAIN(TestGigeNetns)
#include "test_gigenetns.moc"
