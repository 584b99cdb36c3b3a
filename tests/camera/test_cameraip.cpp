/*
 * Checks how a camera address is judged, drawn and chosen for a network interface, and that none
 * of it reaches the network in a sandbox. Addresses are plain integers in host byte order, and 0
 * stands for no address found. Drawing and choosing take the random generator from the caller, so
 * a fixed seed lets a test replay the exact candidates. Choosing also takes the probe as a
 * function, which lets scripted answers replace real ARP traffic; the sandbox test alone calls the
 * real probe and repair.
 */
#include "camera/arping.h"
#include "camera/cameraip.h"
#include "platform/host.h"
#include "support/workdir.h"

#include <QtTest>

#include <arpa/inet.h>

namespace {

// The first octet lands in the highest byte: Ip(10, 0, 0, 5) is 0x0A000005. Masks can be applied
// directly, but network-order callees need htonl.
constexpr uint32_t Ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | d;
}

}  // namespace

class TestCameraIp : public QObject {
    Q_OBJECT
private slots:
    void addressValidity_data();
    void addressValidity();
    void candidatesStayInTheSubnet_data();
    void candidatesStayInTheSubnet();
    void choosingProbesAtMostFivePasses();
    void repairInterfaces_data();
    void repairInterfaces();
    void sandboxSendsNothing();
};

void TestCameraIp::addressValidity_data()
{
    QTest::addColumn<uint32_t>("camera");
    QTest::addColumn<uint32_t>("nic");
    QTest::addColumn<uint32_t>("nicMask");
    QTest::addColumn<bool>("valid");
    QTest::newRow("inside") << Ip(10, 0, 0, 64) << Ip(10, 0, 0, 5) << Ip(255, 255, 255, 0) << true;
    QTest::newRow("other subnet") << Ip(192, 168, 1, 64) << Ip(10, 0, 0, 5) << Ip(255, 255, 255, 0) << false;
    QTest::newRow("interface's own address") << Ip(10, 0, 0, 5) << Ip(10, 0, 0, 5) << Ip(255, 255, 255, 0) << false;
    // With all mask bits set, the one address in the subnet is the interface's own, which is
    // refused too, so no camera address can be valid.
    QTest::newRow("/32 interface") << Ip(10, 0, 0, 64) << Ip(10, 0, 0, 5) << Ip(255, 255, 255, 255) << false;
    // The camera's own mask 255.0.0.0 would make (d AND dm) = (n AND nm) for
    // 10.0.0.0/8 cameras anywhere: only the interface's mask counts.
    QTest::newRow("wider camera mask") << Ip(10, 7, 3, 64) << Ip(10, 0, 0, 5) << Ip(255, 255, 255, 0) << false;
    QTest::newRow("wider interface mask") << Ip(10, 0, 9, 64) << Ip(10, 0, 0, 5) << Ip(255, 255, 0, 0) << true;
}

void TestCameraIp::addressValidity()
{
    QFETCH(uint32_t, camera);
    QFETCH(uint32_t, nic);
    QFETCH(uint32_t, nicMask);
    QFETCH(bool, valid);
    QCOMPARE(IsGevAddressValid(camera, nic, nicMask), valid);
}

void TestCameraIp::candidatesStayInTheSubnet_data()
{
    QTest::addColumn<uint32_t>("nic");
    QTest::addColumn<uint32_t>("mask");
    QTest::addColumn<QList<uint32_t>>("only");  // empty: any host 10..254 per byte
    QTest::newRow("/24") << Ip(10, 0, 0, 5) << Ip(255, 255, 255, 0) << QList<uint32_t>{};
    QTest::newRow("/16") << Ip(172, 16, 3, 7) << Ip(255, 255, 0, 0) << QList<uint32_t>{};
    // Host bits 01 and 10 only: never the network (.4), broadcast (.7) or own address.
    QTest::newRow("/30") << Ip(10, 0, 0, 5) << Ip(255, 255, 255, 252) << QList<uint32_t>{Ip(10, 0, 0, 6)};
    // One host bit leaves no address besides network and broadcast, so 0 is expected. The list
    // holds that 0 because an empty list would select the general checks instead.
    QTest::newRow("/31") << Ip(10, 0, 0, 5) << Ip(255, 255, 255, 254) << QList<uint32_t>{0};
    QTest::newRow("/32") << Ip(10, 0, 0, 5) << Ip(255, 255, 255, 255) << QList<uint32_t>{0};
}

void TestCameraIp::candidatesStayInTheSubnet()
{
    QFETCH(uint32_t, nic);
    QFETCH(uint32_t, mask);
    QFETCH(QList<uint32_t>, only);
    // Seeds start at 1 because minstd_rand turns seed 0 into 1, which would just repeat a run.
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        std::minstd_rand random(seed);
        const uint32_t c = DrawIpCandidate(nic, mask, random);
        if (!only.isEmpty()) {
            QVERIFY2(only.contains(c), qPrintable(QString::number(c, 16)));
            continue;
        }
        QCOMPARE(c & mask, nic & mask);
        QVERIFY(c != nic);
        for (uint32_t b = 0; b < 4; ++b) {
            if ((~mask >> (8 * b)) & 0xFF) {
                const uint32_t byte = (c >> (8 * b)) & 0xFF;
                QVERIFY2(byte >= 10 && byte <= 254, qPrintable(QString::number(c, 16)));
            }
        }
    }
    // The same seed draws the same candidates.
    std::minstd_rand a(77), b(77);
    QCOMPARE(DrawIpCandidate(nic, mask, a), DrawIpCandidate(nic, mask, b));
}

void TestCameraIp::choosingProbesAtMostFivePasses()
{
    const uint32_t nic = Ip(10, 0, 0, 5), mask = Ip(255, 255, 255, 0);
    // Replays the draws from a fresh generator with the same seed. Comparing them with the probed
    // addresses requires exactly one draw per probe, in order, with no other use of the generator.
    auto expected = [&](uint32_t seed, int count) {
        std::minstd_rand random(seed);
        QList<uint32_t> out;
        for (int i = 0; i < count; ++i)
            out << DrawIpCandidate(nic, mask, random);
        return out;
    };
    struct Case {
        const char* name;
        QList<int> answers;  // per probe; missing answers are "silent"
        int probes;
        int chosenDraw;  // index of the draw taken, -1 none
    };
    const Case cases[] = {
        {"first is free", {kArpSilent}, 1, 0},
        {"first two answered", {kArpAnswered, kArpAnswered, kArpSilent}, 3, 2},
        {"all five answered", {kArpAnswered, kArpAnswered, kArpAnswered, kArpAnswered, kArpAnswered}, 5, -1},
        // A probe that could not look is no proof of a free address.
        {"probe cannot open its socket", {kArpUnknown}, 1, -1},
        {"unknown after an answer", {kArpAnswered, kArpUnknown}, 2, -1},
    };
    for (const Case& c : cases) {
        std::minstd_rand random(4242);
        QList<uint32_t> probed;
        const uint32_t chosen = ChooseFreeIp(nic, mask, random, [&](uint32_t candidate) {
            // The size before the append is this probe's index. Past the script the answer is
            // "silent", so wrongly going on after kArpUnknown would take a second address and fail
            // both checks below.
            const int answer = probed.size() < c.answers.size() ? c.answers[probed.size()] : int(kArpSilent);
            probed << candidate;
            return answer;
        });
        QCOMPARE(probed, expected(4242, c.probes));
        QVERIFY2(chosen == (c.chosenDraw < 0 ? 0 : probed[c.chosenDraw]), c.name);
    }
    // A /32 interface never gets as far as a probe.
    std::minstd_rand random(1);
    int probes = 0;
    // The probe would report a free address if called, so the result 0 has to come from the mask
    // alone.
    QCOMPARE(ChooseFreeIp(nic, 0xFFFFFFFFu, random, [&](uint32_t) { return ++probes, int(kArpSilent); }), 0u);
    QCOMPARE(probes, 0);
}

void TestCameraIp::repairInterfaces_data()
{
    QTest::addColumn<uint32_t>("ip");
    QTest::addColumn<bool>("kept");
    QTest::newRow("card") << Ip(192, 168, 1, 10) << true;
    QTest::newRow("loopback") << Ip(127, 0, 0, 1) << false;
    // Loopback is refused by exact address, not as the whole 127 range.
    QTest::newRow("other loopback") << Ip(127, 0, 1, 1) << true;
    QTest::newRow("all-hosts multicast") << Ip(224, 0, 0, 1) << false;
    QTest::newRow("first octet 0") << Ip(0, 1, 2, 3) << false;
    QTest::newRow("first octet 255") << Ip(255, 1, 2, 3) << false;
}

void TestCameraIp::repairInterfaces()
{
    QFETCH(uint32_t, ip);
    QFETCH(bool, kept);
    QCOMPARE(IsRepairInterface(ip), kept);
}

void TestCameraIp::sandboxSendsNothing()
{
    // Cleared first so that a setting inherited from the shell cannot change what the sandbox
    // checks below see.
    qunsetenv("MOULD_PANEL");
    WorkDir wd(false);
    QVERIFY(!Host::networkAllowed(QStringLiteral("probe")));
    QVERIFY(!Host::allowNetworkInOwnNamespace());  // this test runs in the host's namespace
    const unsigned char mac[6] = {};
    // kArpUnknown rather than kArpSilent matters here: silence would let ChooseFreeIp take an
    // address nobody had probed.
    QCOMPARE(arpping(htonl(Ip(10, 0, 0, 64)), htonl(Ip(10, 0, 0, 5)), mac, "lo"), int(kArpUnknown));
    // Must run before the log is read, since the refused repair leaves its "not-run" entry there.
    QCOMPARE(RepairAllCameraIP(), 0);
    const QString log = wd.readText("sandbox/host-commands.log");
    QVERIFY2(log.contains("not-run gige-ip-repair"), qPrintable(log));
}

QTEST_MAIN(TestCameraIp)
#include "test_cameraip.moc"
