// Network-card information: the interface table, the MAC table and the host name, read
// from fixture texts in the sandbox (/proc, /sys, the answer of "ip route show") and a
// replaced address list.

#include "support/linkrig.h"

#include "netlink/netcard.h"
#include "netlink/network.h"

#include <QDir>
#include <QTest>

namespace {

// As the kernel prints it: the counter follows the colon without a blank once it has
// eight digits.
const QByteArray kNetDev =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls carrier compressed\n"
    "    lo: 1296380   14652    0    0    0     0          0         0  1296380   14652    0    0    0     0       0          0\n"
    "  eth0: 3000       20    0    0    0     0          0         0     1200      10    0    0    0     0       0          0\n"
    "  wlo1:       0       0    0    0    0     0          0         0        0       0    0    0    0     0       0          0\n"
    "enp3s0:123456789  98765    0    0    0     0          0         0     1200      10    0    0    0     0       0          0\n";

// Swaps the address source for a fixed list while it lives. SetAddressSource hands back the source
// it replaces, and the destructor puts that one back, so a test can't leave its list to the next.
struct AddressGuard {
    explicit AddressGuard(QList<InterfaceAddress> list, bool ok = true)
    {
        // The lambda captures the list and flag by copy, because the constructor's parameters are
        // gone by the time the source is called.
        saved = SetAddressSource([list, ok](QList<InterfaceAddress>* out) {
            *out = list;
            return ok;
        });
    }
    ~AddressGuard() { SetAddressSource(saved); }
    AddressSource saved;
};

// The row of a device without an IPv4 address: address, mask and gateway, in that order.
QStringList none()
{
    return {"0.0.0.0", "0.0.0.0", "0.0.0.0"};
}

}  // namespace

// QtTest finds the tests through the private slots and pairs a slot with the one of the same name
// plus _data, so both must be renamed together.
class TestNetCard : public QObject {
    Q_OBJECT
private slots:
    void netDevCounters();
    void defaultRoute_data();
    void defaultRoute();
    void interfaceTable_data();
    void interfaceTable();
    void macTableAndHostName();
};

void TestNetCard::netDevCounters()
{
    const QList<QPair<QString, qint64>> devices = ParseNetDev(QString::fromLatin1(kNetDev));
    // Four devices are listed but three come back, in file order: lo is left out.
    QCOMPARE(devices.size(), 3);
    QCOMPARE(devices.at(0), qMakePair(QString("eth0"), qint64(3000)));
    QCOMPARE(devices.at(1), qMakePair(QString("wlo1"), qint64(0)));
    // Splitting at blanks alone would give "enp3s0:123456789" as one word, so this entry holds the
    // parser to the colon.
    QCOMPARE(devices.at(2), qMakePair(QString("enp3s0"), qint64(123456789)));
    QVERIFY(ParseNetDev(QString()).isEmpty());
}

void TestNetCard::defaultRoute_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<QString>("device");
    QTest::newRow("static") << "default via 192.0.2.1 dev eth0 proto static\n" << "192.0.2.1" << "eth0";
    QTest::newRow("device ends its line") << "default via 192.0.2.1 dev eth0\n192.0.2.0/24 dev eth0 scope link\n"
                                          << "192.0.2.1" << "eth0\n192.0.2.0/24";
    // The first default route wins; the metric plays no part, so 600 on wlo1 beats 100 on eth0.
    QTest::newRow("two default routes") << "default via 10.0.0.1 dev wlo1 proto dhcp metric 600\n"
                                           "default via 192.0.2.1 dev eth0 proto static metric 100\n"
                                        << "10.0.0.1" << "wlo1";
    QTest::newRow("no default route") << "192.0.2.0/24 dev eth0 proto kernel scope link src 192.0.2.9\n"
                                      << "" << "";
    // The gateway is there but no device follows. The parser then gives neither half, not a
    // gateway alone.
    QTest::newRow("too short") << "default via 192.0.2.1" << "" << "";
}

void TestNetCard::defaultRoute()
{
    QFETCH(QString, output);
    const QPair<QString, QString> route = ParseDefaultRoute(output);
    QTEST(route.first, "gateway");
    QTEST(route.second, "device");
}

void TestNetCard::interfaceTable_data()
{
    QTest::addColumn<QByteArray>("routes");  // the sandbox's answer of "ip"; "-" none
    QTest::addColumn<bool>("listed");        // the address list could be read
    QTest::addColumn<QStringList>("eth0");
    QTest::addColumn<QStringList>("wlo1");
    QTest::addColumn<int>("count");
    const QStringList eth0 = {"192.0.2.9", "255.255.255.0", "0.0.0.0"};
    // The count of 4 is eth0, wlo1 and enp3s0 from the device list plus eth0:1, which is known
    // from the address list alone. lo is in both and counts in neither.
    QTest::newRow("gateway of eth0") << QByteArray("default via 192.0.2.1 dev eth0 proto static\n") << true
                                     << QStringList{"192.0.2.9", "255.255.255.0", "192.0.2.1"} << none() << 4;
    QTest::newRow("device ends its line") << QByteArray("default via 192.0.2.1 dev eth0\n192.0.2.0/24 dev eth0\n")
                                          << true << eth0 << none() << 4;
    // A gateway whose device has no entry makes no entry of its own and isn't given to another
    // card.
    QTest::newRow("route to an unknown device") << QByteArray("default via 192.0.2.1 dev ppp0 proto static\n")
                                                << true << eth0 << none() << 4;
    QTest::newRow("no route answer") << QByteArray("-") << true << eth0 << none() << 4;
    // Without the address list the table is empty although /proc/net/dev is readable. The expected
    // lists are empty because value() yields an empty list for a missing key.
    QTest::newRow("no address list") << QByteArray("default via 192.0.2.1 dev eth0 proto static\n") << false
                                     << QStringList() << QStringList() << 0;
}

void TestNetCard::interfaceTable()
{
    QFETCH(QByteArray, routes);
    QFETCH(bool, listed);
    WorkDir wd;
    // The fixtures and the address source are in place before CNT_Net is made, since its
    // constructor already reads them.
    wd.writeText("sandbox/proc/net/dev", kNetDev);
    if (routes != "-")
        wd.writeText("sandbox/host-answers/ip", routes);
    // eth0 has two addresses (the last listed wins), an alias its own entry, lo none.
    AddressGuard addresses({{"lo", "127.0.0.1", "255.0.0.0"},
                            {"eth0", "192.0.2.8", "255.255.0.0"},
                            {"eth0", "192.0.2.9", "255.255.255.0"},
                            {"eth0:1", "198.51.100.4", "255.255.255.0"}},
                           listed);
    CNT_Net net(LinkRig::ShortTiming());
    const QMap<QString, QStringList> cards = net.getNewNetCardInfo();
    QTEST(int(cards.size()), "count");
    QTEST(cards.value("eth0"), "eth0");
    QTEST(cards.value("wlo1"), "wlo1");  // no IPv4 address
    QVERIFY(!cards.contains("lo"));
    if (listed) {
        QCOMPARE(cards.value("eth0:1"), (QStringList{"198.51.100.4", "255.255.255.0", "0.0.0.0"}));
        QCOMPARE(cards.value("enp3s0"), none());
        // The call also stores what it returns, so later readers of netCard see the same table.
        QCOMPARE(net.netCard.cards, cards);
    }
}

void TestNetCard::macTableAndHostName()
{
    WorkDir wd;
    wd.writeText("sandbox/proc/net/dev", kNetDev);
    wd.writeText("sandbox/sys/class/net/eth0/address", "00:11:22:33:44:55\n");
    wd.writeText("sandbox/sys/class/net/wlo1/address", "66:77:88:99:aa:bb\n");
    wd.writeText("sandbox/etc/hostname", "press-12\n");
    AddressGuard addresses({{"wlo1", "10.0.0.7", "255.255.255.0"}});
    // No getter is called before the checks on netCard below: construction alone fills the MAC
    // table, the cards and the host name.
    CNT_Net net(LinkRig::ShortTiming());
    // wlo1 holds "lo" in its name: an address entry, but no MAC entry. enp3s0 has no
    // address file.
    QCOMPARE(net.netCard.macs, (QMap<QString, QString>{{"eth0", "00:11:22:33:44:55"}}));
    QCOMPARE(net.netCard.cards.value("wlo1").value(0), QString("10.0.0.7"));
    // The line break that ends the file isn't part of the name.
    QCOMPARE(net.netCard.hostName, QString("press-12"));
    QCOMPARE(net.getNetHostName(), QString("press-12"));
    QCOMPARE(net.DeviceId(), QString("press-12"));

    // The MAC table is built by walking the device list, so it is empty once that is gone, though
    // eth0's address file still exists. The card table also draws on the address list and keeps
    // wlo1.
    QVERIFY(QFile::remove("sandbox/proc/net/dev"));
    QVERIFY(net.getNetMac().isEmpty());
    QCOMPARE(net.getNewNetCardInfo().keys(), QStringList{"wlo1"});
}

// Nothing here draws, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestNetCard)
#include "test_netcard.moc"
