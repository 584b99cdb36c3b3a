/*
 * Checks how cameras found on the network are brought into the subnet of the interface they were
 * found through, and how a free address is searched for by ping. ReachRig swaps the camera
 * library's function table, the ping runner and the clock for fakes that work on its own fields: a
 * test fills the fields, calls ReachDevices(), bChooseNoUseIp() or IsFreeIp(), then reads what was
 * pinged and forced. The constructor installs the fakes and the destructor withdraws them. The
 * library fakes find the rig through the global gRig, so only one rig may exist at a time. The
 * last test does without a rig and covers the behaviour with no fakes in place.
 */
#include "camera/EnsureDeviceReach.h"
#include "camera/sdk/hiksdk.h"
#include "gevframes.h"
#include "support/workdir.h"

#include <QSet>
#include <QtTest>

#include <cstring>

namespace {

uint32_t Ip(const char* text)
{
    uint32_t ip = 0;
    ParseIp(text, &ip);
    return ip;
}

QString Text(uint32_t ip)
{
    return QString::fromStdString(IpText(ip));
}

struct ReachRig;
// The lambdas put in the library table capture nothing, so this pointer is their only way to the
// rig.
ReachRig* gRig = nullptr;

// Stands in for the camera library and for ping, and puts both back afterwards.
struct ReachRig {
    std::vector<HikDeviceInfo> cameras;
    QList<uint32_t> enumTypes;
    QSet<QString> busy;         // addresses that answer a ping
    QStringList pinged;
    QStringList forced;         // "ip mask gateway"
    bool accessible = true;
    // 0 means success; any other value is returned by the matching fake as its error.
    int createResult = 0, forceResult = 0, destroyResult = 0;
    int handles = 0;            // handles made and not destroyed
    // Fake time in milliseconds. Only a ping moves it, by pingCostMs, so the time limit can be
    // tested without waiting.
    uint32_t now = 0;
    uint32_t pingCostMs = 0;
    HikSdk table{};

    ReachRig()
    {
        gRig = this;
        table.MV_CC_EnumDevices = [](uint32_t types, HikDeviceList* list) {
            gRig->enumTypes << types;
            *list = HikDeviceList{};
            // The list receives pointers into cameras, so that vector must not change while
            // ReachDevices() is using the list.
            for (HikDeviceInfo& d : gRig->cameras)
                list->devices[list->count++] = &d;
            return 0;
        };
        table.MV_CC_IsDeviceAccessible = [](HikDeviceInfo*, uint32_t mode) { return mode == 1 && gRig->accessible; };
        // A failed create returns before the count goes up, so handles balances to 0 only if
        // nothing is destroyed that was never made. The handle value itself is just a non-null
        // pointer that the other fakes ignore.
        table.MV_CC_CreateHandle = [](void** h, const HikDeviceInfo*) {
            if (gRig->createResult != 0)
                return int32_t(gRig->createResult);
            *h = gRig;
            ++gRig->handles;
            return 0;
        };
        table.MV_GIGE_ForceIpEx = [](void*, uint32_t ip, uint32_t mask, uint32_t gateway) {
            // Only a successful call is noted, so forced lists the addresses that took effect.
            if (gRig->forceResult == 0)
                gRig->forced << Text(ip) + ' ' + Text(mask) + ' ' + Text(gateway);
            return int32_t(gRig->forceResult);
        };
        table.MV_CC_DestroyHandle = [](void*) {
            // Counted down even when an error is returned, because the tests ask whether the
            // destroy was attempted.
            --gRig->handles;
            return int32_t(gRig->destroyResult);
        };
        OverrideHik(&table);
        SetPingRunner([this](const QString& address, QByteArray* output, int* exitCode) {
            pinged << address;
            // Time passes whether or not the address answers, so free and taken addresses cost the
            // search the same.
            now += pingCostMs;
            const bool answers = busy.contains(address);
            *output = answers ? "64 bytes from " + address.toLatin1() + ": icmp_seq=1 ttl=64 time=0.2 ms\n"
                              : "1 packets transmitted, 0 received, 100% packet loss\n";
            *exitCode = answers ? 0 : 1;
            // True says that ping ran; whether the address answered is in the exit code and the
            // text.
            return true;
        });
        SetReachClock([this] { return now; });
    }
    ~ReachRig()
    {
        OverrideHik(nullptr);
        SetPingRunner({});
        SetReachClock({});
        // Cleared last, after the table with the fakes that use it has been withdrawn.
        gRig = nullptr;
    }
};

// Builds the interface list from address and mask pairs. Each record is named eth0, so a test can
// tell interfaces apart by address only.
_ALL_NET_INFO Nets(const QList<QPair<const char*, const char*>>& records)
{
    _ALL_NET_INFO nets;
    nets.count = 0;
    for (const auto& r : records) {
        auto& rec = nets.info[nets.count++];
        std::memset(rec.name, 0, sizeof rec.name);
        std::strcpy(rec.name, "eth0");
        rec.ip = Ip(r.first);
        rec.mask = Ip(r.second);
    }
    return nets;
}

HikDeviceInfo Camera(const char* ip, const char* mask, const char* nic)
{
    HikDeviceInfo d{};
    d.transportLayer = HikConst::kGigE;
    d.currentIp = Ip(ip);
    d.currentSubnetMask = Ip(mask);
    // The address of the interface the camera was found through; it need not lie in the camera's
    // own subnet.
    d.netExport = Ip(nic);
    return d;
}

}  // namespace

class TestEnsureDeviceReach : public QObject {
    Q_OBJECT
private slots:
    void searchOrder_data();
    void searchOrder();
    void freeOnlyWhenPingSaysSo_data();
    void freeOnlyWhenPingSaysSo();
    void reachCases_data();
    void reachCases();
    void forceIpFailuresAreNotCounted();
    void searchTimeIsBounded();
    void sandboxPingsNothing();
};

void TestEnsureDeviceReach::searchOrder_data()
{
    QTest::addColumn<uint>("start");
    QTest::addColumn<QList<uint>>("head");  // first host numbers tested
    QTest::addColumn<int>("turn");          // index of the first number below start, -1 none
    QTest::addColumn<uint>("last");
    // The search climbs from the start to 254, then goes down from the number below the start.
    // From 100 the climb takes 155 pings, index 0 to 154, so index 155 is host 99 and the last is
    // host 1.
    QTest::newRow("100") << 100u << QList<uint>{100, 101, 102} << 155 << 1u;
    QTest::newRow("1") << 1u << QList<uint>{1, 2, 3} << -1 << 254u;
    QTest::newRow("254") << 254u << QList<uint>{254, 253, 252} << 1 << 1u;
    QTest::newRow("0 starts at 1") << 0u << QList<uint>{1, 2, 3} << -1 << 254u;
    QTest::newRow("255 starts at 254") << 255u << QList<uint>{254, 253, 252} << 1 << 1u;
}

// Makes each address taken to record the complete search order, then frees one to see the search
// stop there.
void TestEnsureDeviceReach::searchOrder()
{
    QFETCH(uint, start);
    QFETCH(QList<uint>, head);
    QFETCH(int, turn);
    QFETCH(uint, last);
    ReachRig rig;
    // Hosts 0 and 255 are marked as taken too, but the count of 254 pings shows that they are
    // never asked.
    for (int h = 0; h <= 255; ++h)
        rig.busy << QStringLiteral("10.0.0.%1").arg(h);
    uint32_t out = 0;
    QVERIFY(!bChooseNoUseIp(Ip("10.0.0.0"), start, &out));
    QCOMPARE(rig.pinged.size(), 254);  // every host once, never .0 or .255
    QCOMPARE(QSet<QString>(rig.pinged.begin(), rig.pinged.end()).size(), 254);
    for (int i = 0; i < head.size(); ++i)
        QCOMPARE(rig.pinged[i], QStringLiteral("10.0.0.%1").arg(head[i]));
    // qBound() repeats the limits put on the start: 255 becomes 254, so the first number below it
    // is 253.
    if (turn >= 0)
        QCOMPARE(rig.pinged[turn], QStringLiteral("10.0.0.%1").arg(qBound(1u, start, 254u) - 1));
    QCOMPARE(rig.pinged.last(), QStringLiteral("10.0.0.%1").arg(last));
    // Even a failed search leaves the last address tried in out, so the return value has to be
    // checked.
    QCOMPARE(out, Ip("10.0.0.0") + last);

    rig.pinged.clear();
    // The second host of the order is freed. For a start of 100 that is 101: one ping finds 100
    // taken, the next finds 101 free, and no third is sent.
    rig.busy.remove(QStringLiteral("10.0.0.%1").arg(head[1]));
    QVERIFY(bChooseNoUseIp(Ip("10.0.0.0"), start, &out));
    QCOMPARE(out, Ip("10.0.0.0") + head[1]);
    QCOMPARE(rig.pinged.size(), 2);
}

void TestEnsureDeviceReach::freeOnlyWhenPingSaysSo_data()
{
    QTest::addColumn<bool>("ran");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("free");
    // The only row that counts as free: ping ran, its exit code is 1 and no reply is in the text.
    QTest::newRow("no answer") << true << 1 << QByteArray("1 packets transmitted, 0 received\n") << true;
    QTest::newRow("answer") << true << 0 << QByteArray("64 bytes from 10.0.0.64: seq=0 ttl=64\n") << false;
    // The exit code is the one for no answer, but the text holds a reply, and that is enough to
    // call the address taken.
    QTest::newRow("answer in capitals") << true << 1 << QByteArray("Reply from 10.0.0.64: TTL=128\n") << false;
    // An error of ping's own says nothing about the address, so it must not be handed to a camera.
    QTest::newRow("network unreachable") << true << 2 << QByteArray("connect: Network is unreachable\n") << false;
    QTest::newRow("could not run") << false << -1 << QByteArray() << false;
}

void TestEnsureDeviceReach::freeOnlyWhenPingSaysSo()
{
    QFETCH(bool, ran);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);
    QFETCH(bool, free);
    ReachRig rig;
    QString asked;
    // Takes the place of the rig's own runner, so that the row decides the whole result; the rig's
    // destructor withdraws it.
    SetPingRunner([&](const QString& address, QByteArray* out, int* code) {
        asked = address;
        *out = output;
        *code = exitCode;
        return ran;
    });
    QCOMPARE(IsFreeIp("10.0.0.64"), free);
    QCOMPARE(asked, QStringLiteral("10.0.0.64"));
}

void TestEnsureDeviceReach::reachCases_data()
{
    QTest::addColumn<QString>("nicIp");
    QTest::addColumn<QString>("nicMask");
    QTest::addColumn<QString>("cameraIp");
    QTest::addColumn<QString>("cameraMask");
    QTest::addColumn<QString>("foundThrough");
    QTest::addColumn<QStringList>("busy");
    QTest::addColumn<bool>("accessible");
    QTest::addColumn<QStringList>("forced");
    QTest::addColumn<QString>("firstPing");  // empty: none
    QTest::addColumn<int>("unreachable");

    // The camera keeps its host number 64 but moves to 10.0.0.x, with the interface's mask and
    // gateway 10.0.0.254.
    QTest::newRow("foreign camera") << "10.0.0.5" << "255.255.255.0" << "192.168.1.64" << "255.255.255.0"
                                    << "10.0.0.5" << QStringList{} << true
                                    << QStringList{"10.0.0.64 255.255.255.0 10.0.0.254"} << "10.0.0.64" << 0;
    QTest::newRow("first address taken") << "10.0.0.5" << "255.255.255.0" << "192.168.1.64" << "255.255.255.0"
                                         << "10.0.0.5" << QStringList{"10.0.0.64"} << true
                                         << QStringList{"10.0.0.65 255.255.255.0 10.0.0.254"} << "10.0.0.64" << 0;
    QTest::newRow("in subnet, accessible") << "10.0.0.5" << "255.255.255.0" << "10.0.0.64" << "255.255.255.0"
                                           << "10.0.0.5" << QStringList{} << true << QStringList{} << "" << 0;
    // The address already fits the subnet, so no new one is searched for and the camera just
    // counts as unreachable.
    QTest::newRow("in subnet, not accessible") << "10.0.0.5" << "255.255.255.0" << "10.0.0.64" << "255.255.255.0"
                                               << "10.0.0.5" << QStringList{} << false << QStringList{} << "" << 1;
    // The camera is given the interface's mask, not its own, while the address still comes from
    // 10.0.0.x.
    QTest::newRow("wider interface mask") << "10.0.0.5" << "255.255.0.0" << "192.168.1.64" << "255.255.255.0"
                                          << "10.0.0.5" << QStringList{} << true
                                          << QStringList{"10.0.0.64 255.255.0.0 10.0.0.254"} << "10.0.0.64" << 0;
    // Only hosts 1..126 lie in 10.0.0.0/25: 200..254 and 127 are never tried.
    QTest::newRow("narrower interface mask") << "10.0.0.5" << "255.255.255.128" << "192.168.1.200" << "255.255.255.0"
                                             << "10.0.0.5" << QStringList{} << true
                                             << QStringList{"10.0.0.126 255.255.255.128 10.0.0.254"} << "10.0.0.126"
                                             << 0;
    QStringList everyHost;
    for (int h = 1; h <= 254; ++h)
        everyHost << QStringLiteral("10.0.0.%1").arg(h);
    // The search starts at 64 and finds no free address, so nothing is forced and the one camera
    // counts as unreachable.
    QTest::newRow("whole /24 answers") << "10.0.0.5" << "255.255.255.0" << "192.168.1.64" << "255.255.255.0"
                                       << "10.0.0.5" << everyHost << true << QStringList{} << "10.0.0.64" << 1;
    // The interface it was found through is not listed: its own mask decides.
    QTest::newRow("unknown interface") << "10.0.0.6" << "255.255.255.0" << "10.0.1.64" << "255.255.0.0"
                                       << "10.0.0.5" << QStringList{} << true << QStringList{} << "" << 0;
    // Host 0 cannot be tried, so the search starts at 1; in the next row 255 becomes 254 in the
    // same way.
    QTest::newRow("camera at .0") << "10.0.0.5" << "255.255.255.0" << "192.168.1.0" << "255.255.255.0"
                                  << "10.0.0.5" << QStringList{} << true
                                  << QStringList{"10.0.0.1 255.255.255.0 10.0.0.254"} << "10.0.0.1" << 0;
    QTest::newRow("camera at .255") << "10.0.0.5" << "255.255.255.0" << "192.168.1.255" << "255.255.255.0"
                                    << "10.0.0.5" << QStringList{} << true
                                    << QStringList{"10.0.0.254 255.255.255.0 10.0.0.254"} << "10.0.0.254" << 0;
}

// Runs ReachDevices() for one camera per row and checks the return value, the address forced, the
// first ping and that no handle is left over.
void TestEnsureDeviceReach::reachCases()
{
    QFETCH(QString, nicIp);
    QFETCH(QString, nicMask);
    QFETCH(QString, cameraIp);
    QFETCH(QString, cameraMask);
    QFETCH(QString, foundThrough);
    QFETCH(QStringList, busy);
    QFETCH(bool, accessible);
    QFETCH(QStringList, forced);
    QFETCH(QString, firstPing);
    QFETCH(int, unreachable);
    ReachRig rig;
    rig.busy = QSet<QString>(busy.begin(), busy.end());
    rig.accessible = accessible;
    const QByteArray ni = nicIp.toLatin1(), nm = nicMask.toLatin1(), ci = cameraIp.toLatin1(),
                     cm = cameraMask.toLatin1(), ft = foundThrough.toLatin1();
    // Loopback comes first in the list, so a lookup that simply took the first record would use
    // the wrong subnet.
    const _ALL_NET_INFO nets = Nets({{"127.0.0.1", "255.0.0.0"}, {ni.constData(), nm.constData()}});
    rig.cameras = {Camera(ci.constData(), cm.constData(), ft.constData())};
    QCOMPARE(ReachDevices(nets), unreachable);
    QCOMPARE(rig.enumTypes, QList<uint32_t>{HikConst::kGigE});
    QCOMPARE(rig.forced, forced);
    // value(0) gives an empty string for an empty list, which matches the rows that expect no
    // ping.
    QCOMPARE(rig.pinged.value(0), firstPing);
    QCOMPARE(rig.handles, 0);
    if (nicMask == QLatin1String("255.255.255.128")) {
        for (const QString& a : rig.pinged) {
            const int host = a.section('.', 3).toInt();
            QVERIFY2(host >= 1 && host <= 126, qPrintable(a));
        }
    }
}

// Lets one library call fail per case. The return value is 2 each time, one for each camera, even
// in the third case, where the address was already forced when the destroy failed.
void TestEnsureDeviceReach::forceIpFailuresAreNotCounted()
{
    const _ALL_NET_INFO nets = Nets({{"10.0.0.5", "255.255.255.0"}});
    const std::vector<HikDeviceInfo> cameras{Camera("192.168.1.64", "255.255.255.0", "10.0.0.5"),
                                             Camera("192.168.1.65", "255.255.255.0", "10.0.0.5")};
    struct Case {
        int create, force, destroy;
    };
    for (const Case& c : {Case{int(0x80000001), 0, 0}, Case{0, int(0x80000003), 0}, Case{0, 0, int(0x80000004)}}) {
        // Made anew for each case, so pings and handles start from zero.
        ReachRig rig;
        rig.createResult = c.create;
        rig.forceResult = c.force;
        rig.destroyResult = c.destroy;
        rig.cameras = cameras;
        QCOMPARE(ReachDevices(nets), 2);  // both handled, neither counted
        QCOMPARE(rig.handles, 0);                   // a handle made is always destroyed
        // The second camera is tried after the first one failed, and its search starts at its own
        // host number, 65.
        QCOMPARE(rig.pinged, (QStringList{"10.0.0.64", "10.0.0.65"}));
    }
}

// Each ping costs one second and finds the address taken, so the time budget ends the search. The
// number of pings covers both foreign cameras together, so they share one budget.
void TestEnsureDeviceReach::searchTimeIsBounded()
{
    ReachRig rig;
    rig.pingCostMs = 1000;
    for (int h = 1; h <= 254; ++h)
        rig.busy << QStringLiteral("10.0.0.%1").arg(h);
    const _ALL_NET_INFO nets = Nets({{"10.0.0.5", "255.255.255.0"}});
    rig.cameras = {Camera("192.168.1.64", "255.255.255.0", "10.0.0.5"),
                   Camera("192.168.1.65", "255.255.255.0", "10.0.0.5"), Camera("10.0.0.9", "255.255.255.0", "10.0.0.5")};
    // The first two cameras get no address and count as unreachable. The third already fits the
    // subnet, needs no ping and is accessible, so it does not count.
    QCOMPARE(ReachDevices(nets), 2);  // the camera in the subnet is still checked
    QCOMPARE(rig.pinged.size(), int(kReachSearchBudgetMs / 1000));
    QVERIFY(rig.forced.isEmpty());
}

// Uses the default ping runner with MOULD_PANEL unset: the command is written to a log, marked as
// not run.
void TestEnsureDeviceReach::sandboxPingsNothing()
{
    qunsetenv("MOULD_PANEL");
    WorkDir wd(false);
    // A ping that did not run proves nothing, so the address is not free, as in the "could not
    // run" row above.
    QVERIFY(!IsFreeIp("10.0.0.64"));
    const QString log = wd.readText("sandbox/host-commands.log");
    QVERIFY2(log.contains("not-run ping 10.0.0.64 -w 1"), qPrintable(log));
    // Without a camera library nothing is listed.
    OverrideHik(nullptr);
    ResetCameraSdks();
    QCOMPARE(ReachDevices(_ALL_NET_INFO{}), 0);
}

QTEST_MAIN(TestEnsureDeviceReach)
#include "test_ensuredevicereach.moc"
