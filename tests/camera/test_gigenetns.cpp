// GigE discovery and address repair end to end: the program's side runs in this test
// process, moved into a network namespace of its own; the simulated GigE cameras run
// in a second namespace of their own; a veth pair made here joins them. Nothing reaches
// the host's network: both namespaces end with their processes, and the veth pair is
// deleted after every test, whether its checks passed or not.
//
// A camera may answer the asking address or, where the command allows it, broadcast:
// one camera of each kind stands outside the interface's subnet and one of each inside
// it, beside another maker's camera that is never listed.

#include "buildpaths.h"

#include "camera/EnsureDeviceReach.h"
#include "camera/arping.h"
#include "camera/cameraip.h"
#include "gevframes.h"
#include "platform/host.h"
#include "support/lineprocess.h"
#include "support/workdir.h"

#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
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
struct SimGige {
    const char* mac;
    const char* ip;
    const char* answer;  // how it answers: "sender" or "broadcast"
};
// The repair's candidates have host bytes of 10 and more, so the cameras inside the
// subnet are never offered as a free address.
const SimGige kCameras[] = {
    {"02:00:00:00:07:09", "192.168.7.9", "sender"},
    {"02:00:00:00:07:0b", "192.168.7.11", "broadcast"},
    {"02:00:00:00:00:02", "10.0.0.2", "sender"},
    {"02:00:00:00:00:03", "10.0.0.3", "broadcast"},
};
constexpr int kCameraCount = int(sizeof kCameras / sizeof kCameras[0]);
const char* const kOtherMac = "02:00:00:00:07:0a";

uint32_t IpOf(const char* text)
{
    uint32_t ip = 0;
    ParseIp(text, &ip);
    return ip;
}

bool InSubnet(uint32_t ip)
{
    return (ip & kMask) == (kNic & kMask);
}

QStringList SimArgs()
{
    QStringList args;
    for (const SimGige& c : kCameras)
        args << "--answer" << c.answer << "--camera" << QString("%1/%2/255.255.255.0/F622 sim camera").arg(c.mac, c.ip);
    args << "--camera" << QString(kOtherMac) + "/192.168.7.10/255.255.255.0/XYZ other maker";
    return args;
}

// The listed cameras' addresses, in list order.
QList<uint32_t> ListedIps(const CIpConfig& config)
{
    QList<uint32_t> ips;
    for (int i = 0; i < config.deviceCount(); ++i)
        ips << Gvcp::AckIp(config.device(i));
    return ips;
}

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
// fewer cameras than are there is sent again, at most three times; what the last round
// lists is checked exactly by the caller.
constexpr int kDiscoveryRounds = 3;

int ListCameras(CIpConfig& config, int expected)
{
    int listed = 0;
    for (int round = 1; round <= kDiscoveryRounds; ++round) {
        listed = config.RefreshDevList();
        if (listed >= expected)
            return listed;
        qWarning("discovery round %d of %d listed %d of %d", round, kDiscoveryRounds, listed, expected);
    }
    return listed;
}

// A repair round re-addresses only the cameras it listed; one that missed a camera that
// way is followed by another, which finds the ones already repaired valid. Returns the
// cameras repaired in all.
int RepairCameras(const GevRepairOptions& options, int expected)
{
    int repaired = 0;
    for (int round = 1; round <= kDiscoveryRounds && repaired < expected; ++round) {
        repaired += std::max(RepairAllCameraIP(options), 0);
        if (repaired < expected)
            qWarning("repair round %d of %d: %d of %d repaired", round, kDiscoveryRounds, repaired, expected);
    }
    return repaired;
}

}  // namespace

class TestGigeNetns : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyKindOfAnswerIsHeard();
    void repairReaddressesAroundAClaimedAddress();
    void activeClientFindsTheCamerasByItself();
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
    QVERIFY(sim.Start(QStringLiteral(MOULD_TOOLS_DIR "/gigesim"), SimArgs()));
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

void TestGigeNetns::everyKindOfAnswerIsHeard()
{
    CIpConfig found;
    found.SetAnswerWait(kAnswerWaitMs);
    QCOMPARE(found.DeviceEnumeInit(), 1);  // veth-pc; 127.0.0.1 is not kept
    QCOMPARE(QString(found.nic(0).name), QStringLiteral("veth-pc"));
    // Every camera of the maker, however it answered; the other maker's is not listed.
    QCOMPARE(ListCameras(found, kCameraCount), kCameraCount);
    QList<uint32_t> listed = ListedIps(found);
    std::sort(listed.begin(), listed.end());
    QList<uint32_t> expected;
    for (const SimGige& c : kCameras)
        expected << IpOf(c.ip);
    std::sort(expected.begin(), expected.end());
    QCOMPARE(listed, expected);
    for (int i = 0; i < found.deviceCount(); ++i)
        QCOMPARE(found.IsDevIPValid(i), InSubnet(Gvcp::AckIp(found.device(i))));

    // The twin answered as each camera does: the discovery command allows a broadcast.
    QMap<QString, QString> answered;
    for (int i = 0; i < kCameraCount + 1; ++i) {
        const QStringList words = sim.WaitForLine(QStringLiteral("answer "), 2000).split(' ');
        QCOMPARE(words.size(), 3);
        answered[words[1]] = words[2];
    }
    for (const SimGige& c : kCameras)
        QCOMPARE(answered.value(c.mac), QString(c.answer));
}

void TestGigeNetns::repairReaddressesAroundAClaimedAddress()
{
    // The repair's first candidate is taken by another device on the wire: the first
    // camera re-addressed gets the next one, the second the one after (every camera's
    // draw starts from the same seed, and the first now holds the second candidate).
    const uint32_t seed = 20240611;
    std::minstd_rand random(seed);
    const uint32_t taken = DrawIpCandidate(kNic, kMask, random);
    const uint32_t next = DrawIpCandidate(kNic, kMask, random);
    const uint32_t third = DrawIpCandidate(kNic, kMask, random);
    sim.Send("claim " + QString::fromStdString(IpText(taken)));
    QVERIFY(!sim.WaitForLine("claimed", 2000).isEmpty());

    // Both cameras outside the subnet acknowledge their new address, the one that
    // answers the asker as well as the one that broadcasts.
    GevRepairOptions options;
    options.seed = seed;
    options.answerWaitMs = kAnswerWaitMs;
    QCOMPARE(RepairCameras(options, 2), 2);
    QCOMPARE(sim.WaitForLine("arp ", 2000), "arp " + QString::fromStdString(IpText(taken)) + " answered");
    QCOMPARE(sim.WaitForLine("arp ", 2000), "arp " + QString::fromStdString(IpText(next)) + " silent");
    QCOMPARE(sim.WaitForLine("forceip ", 2000).section(' ', 2, -1),
             QString("%1 255.255.255.0 0.0.0.0").arg(QString::fromStdString(IpText(next))));

    QMap<QString, QString> now;  // MAC -> "IP MASK GATEWAY INFO"
    sim.Send(QStringLiteral("status"));
    for (int i = 0; i < kCameraCount + 1; ++i) {
        const QString line = sim.WaitForLine("camera ", 2000);
        now[line.section(' ', 1, 1)] = line.section(' ', 2);
    }
    QStringList given;
    for (const SimGige& c : kCameras) {
        const QString state = now.value(c.mac);
        if (InSubnet(IpOf(c.ip))) {
            QCOMPARE(state, QString("%1 255.255.255.0 0.0.0.0 F622 sim camera").arg(c.ip));  // left alone
        } else {
            QVERIFY2(state.endsWith(" 255.255.255.0 0.0.0.0 F622 sim camera"), qPrintable(state));
            given << state.section(' ', 0, 0);
        }
    }
    given.sort();
    QStringList expectedGiven{QString::fromStdString(IpText(next)), QString::fromStdString(IpText(third))};
    expectedGiven.sort();
    QCOMPARE(given, expectedGiven);
    QVERIFY(now.value(kOtherMac).startsWith("192.168.7.10 "));

    // Found again at their new addresses, now valid; a second repair has nothing to do.
    {
        CIpConfig again;
        again.SetAnswerWait(kAnswerWaitMs);
        QCOMPARE(again.DeviceEnumeInit(), 1);
        QCOMPARE(ListCameras(again, kCameraCount), kCameraCount);
        for (int i = 0; i < again.deviceCount(); ++i)
            QVERIFY(again.IsDevIPValid(i));
    }
    GevRepairOptions quick;
    quick.answerWaitMs = kAnswerWaitMs;
    QCOMPARE(RepairAllCameraIP(quick), 0);
}

void TestGigeNetns::activeClientFindsTheCamerasByItself()
{
    CGevDiscovery client("F622", kNic, true);
    QVERIFY(client.isOpen());
    gvcp_discovery_ack_s list[GevAckTable::kMaxDevices];
    // The first command goes out one second after start; one lost answer is made up
    // by the next command a second later.
    QTRY_COMPARE_WITH_TIMEOUT(client.GetDiscoveryList(list), kCameraCount, 5000);
    unsigned char mac[6];
    QVERIFY(ParseMac(kCameras[0].mac, mac));
    bool seen = false;
    for (int i = 0; i < kCameraCount; ++i)
        seen = seen || (std::memcmp(Gvcp::AckMac(list[i]), mac, 6) == 0 && Gvcp::AckIp(list[i]) == 0xC0A80709u);
    QVERIFY(seen);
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
