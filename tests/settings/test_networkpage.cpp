// The settings screen's network page: the rules for names and addresses, the
// connection test, the network files and their way into the sandbox's /etc, and the
// page itself over a link whose interfaces come from sandbox fixtures.
#include "core/catalogue.h"
#include "core/globals.h"
#include "core/wizardpara.h"
#include "netlink/network.h"
#include "netlink/othernetwidget.h"
#include "platform/host.h"
#include "settings/connectiontest.h"
#include "settings/networkcheck.h"
#include "settings/networkfiles.h"
#include "settings/settingstexts.h"
#include "settings/wizardparawidget.h"
#include "support/settingsrig.h"
#include "support/workdir.h"
#include "uikit/checkbox.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"
#include "uikit/edit.h"
#include "uikit/editip.h"

#include <QFile>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <memory>

namespace {

const QByteArray kDebianHosts =
    "127.0.0.1\tlocalhost\n127.0.1.1\tpanel-01\n\n"
    "# The following lines are desirable for IPv6 capable hosts\n"
    "::1     localhost ip6-localhost ip6-loopback\nff02::1 ip6-allnodes\nff02::2 ip6-allrouters\n";

// What the rename must produce from the file above: two lines for the new name, the kept localhost
// line, two blank lines, then the comment block with one blank line after it.
const QByteArray kDebianHostsForPress07 =
    "127.0.1.1\tpress-07\n127.0.0.1\tpress-07\n127.0.0.1\tlocalhost\n\n\n"
    "# The following lines are desirable for IPv6 capable hosts\n"
    "::1     localhost ip6-localhost ip6-loopback\nff02::1 ip6-allnodes\nff02::2 ip6-allrouters\n\n";

// The gateway is the word after "via" in the default line. The second line has no "via" and serves
// as noise the parser must pass over.
const QByteArray kRoutes = "default via 192.168.1.1 dev eth0 proto static\n"
                           "192.168.1.0/24 dev eth0 proto kernel scope link src 192.168.1.20\n";
// The reply counts because of its "time=" value. 0.045 is below one millisecond, so reading only
// the whole-number part would turn it into zero and lose the reply.
const QByteArray kPingReply = "PING 192.168.1.1 (192.168.1.1) 56(84) bytes of data.\n"
                              "64 bytes from 192.168.1.1: icmp_seq=1 ttl=64 time=0.045 ms\n\n"
                              "--- 192.168.1.1 ping statistics ---\n";
const QByteArray kPingSilent = "PING 192.168.1.1 (192.168.1.1) 56(84) bytes of data.\n\n"
                               "--- 192.168.1.1 ping statistics ---\n2 packets transmitted, 0 received\n";

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // The marker keeps an absent file apart from an empty one, so a comparison with empty contents
    // cannot pass by accident.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString Sandbox(const QString& systemPath)
{
    return Host::sandboxRoot() + systemPath;
}

// The panel the page tests run on, as the sandbox shows it: two wired interfaces
// (eth0 with an address and the default route, eth1 without one), a wireless one
// without a MAC file, host name panel-01 and Debian's hosts file.
void LayOutPanel(const WorkDir& dir)
{
    // The loopback interface is listed as on a real system, yet the page's card list must hold
    // only the other three.
    dir.writeText("sandbox/proc/net/dev",
                  "Inter-|   Receive                            |  Transmit\n"
                  " face |bytes    packets errs drop fifo frame compressed multicast|bytes\n"
                  "    lo:    1000      10    0    0    0     0          0         0     1000\n"
                  "  eth0: 2000      20    0    0    0     0          0         0     2000\n"
                  "  eth1:       0       0    0    0    0     0          0         0        0\n"
                  " wlan0:     500       5    0    0    0     0          0         0      500\n");
    dir.writeText("sandbox/sys/class/net/eth0/address", "00:11:22:33:44:55\n");
    dir.writeText("sandbox/sys/class/net/eth1/address", "00:11:22:33:44:66\n");
    // The line end matters to later tests: the program writes the name without one, so reading
    // back "panel-01\n" proves that the file was not rewritten.
    dir.writeText("sandbox/etc/hostname", "panel-01\n");
    dir.writeText("sandbox/etc/hosts", kDebianHosts);
    // The canned output stands in for the ip command, so the default route and with it the gateway
    // of eth0 come from here and not from the machine running the tests.
    dir.writeText("sandbox/host-answers/ip", kRoutes);
}

// The system's addresses as the fixture has them, put back afterwards.
class FixtureAddresses {
public:
    FixtureAddresses()
    {
        saved = SetAddressSource([](QList<InterfaceAddress>* out) {
            *out << InterfaceAddress{"lo", "127.0.0.1", "255.0.0.0"}
                 << InterfaceAddress{"eth0", "192.168.1.20", "255.255.255.0"}
                 << InterfaceAddress{"wlan0", "10.1.1.5", "255.255.0.0"};
            return true;
        });
    }
    ~FixtureAddresses() { SetAddressSource(saved); }

private:
    AddressSource saved;
};

// The settings screen over a link of its own, built on the fixture panel.
class NetworkRig {
public:
    NetworkRig()
    {
        // The fixture files must lie in the sandbox before the link object is made and the screen
        // is built, so that both find the panel and not an empty directory.
        LayOutPanel(rig.dir);
        LinkTiming timing;
        timing.port = 0;
        net = std::make_unique<CNT_Net>(timing);
        // The global pointer is borrowed for the life of the rig. The earlier value is kept so
        // that one test does not leave a dangling link to the next.
        saved = gpNet;
        gpNet = net.get();
        rig.inForce->cnt_net_enable = 1;
    }
    ~NetworkRig()
    {
        // The screen has to go first, while gpNet still points to a living link. Left to the
        // members, the order would be wrong: net is declared after rig and so is destroyed before
        // it.
        rig.screen.reset();
        gpNet = saved;
    }

    // The main window's opening, then the network page.
    WizardParaWidget* OpenNetworkPage()
    {
        WizardParaWidget* w = rig.Build();
        // The page edits netCardEdit, so it starts as an equal copy of the data in force. Any
        // difference found at confirm then comes from the test's own edits.
        net->netCardEdit = net->netCard;
        rig.Open();
        static_cast<ColorButton*>(w->Control("btnToNetwork"))->click();
        return w;
    }
    void Confirm() { static_cast<ColorButton*>(rig.screen->Control("btnConfirm"))->click(); }
    void ChooseCard(const QString& name)
    {
        auto* combo = rig.screen->ControlAs<ComboBox>("card");
        combo->setCurrentIndex(combo->findText(name));
    }
    void SetOctet(const char* editor, int octet, const QString& text)
    {
        rig.screen->ControlAs<EditIP>(editor)->octet(octet)->setText(text);
    }

    FixtureAddresses addresses;
    SettingsRig rig;
    std::unique_ptr<CNT_Net> net;

private:
    // Not owned, only remembered for the destructor.
    CNT_Net* saved;
};

// Commands a fake runner was given, and the answers it gives.
struct FakeCommands {
    QStringList given;
    QMap<QString, QByteArray> answers;  // by "program first-argument"; missing: not run

    ConnectionCommand runner()
    {
        // The returned function writes into this object, so the FakeCommands must outlive every
        // use of it.
        return [this](const QString& program, const QStringList& args, int waitMs) {
            given << (QStringList{program} + args).join(' ') + QStringLiteral(" /%1").arg(waitMs);
            Host::Captured c;
            // Two words are enough to tell the commands apart: "ip route" for the routes, and
            // "ping" with its target for each ping.
            const QString key = program + ' ' + args.value(0);
            if (answers.contains(key)) {
                c.ran = true;
                c.exitCode = 0;
                c.output = answers.value(key);
            }
            return c;
        };
    }
};

}  // namespace

// Works from the inside out: first the pure rules on names, card texts, hosts file and MAC
// register, then SaveNetworkFiles on plain data, and last the page itself through NetworkRig. The
// page tests follow one path: open the page, change controls, confirm with scripted dialog
// answers, then compare the files in cnt_net, the sandbox's /etc and the link's own data.
class TestNetworkPage : public QObject {
    Q_OBJECT

private slots:
    void hostNames_data();
    void hostNames();
    void cardTexts_data();
    void cardTexts();
    void connectionTest_data();
    void connectionTest();
    void hostsFile_data();
    void hostsFile();
    void registerMac();
    void netplanSkipsIncompleteCards();
    void hostsFileReadWhole();
    void saveBits_data();
    void saveBits();
    void cardListAndUseCard();
    void confirmPutsTheNetworkInForce();
    void linkOffKeepsTheNameOutOfEtc();
    void refusedEdits_data();
    void refusedEdits();
    void noPutsTheCardsBack();
    void connectionTestRunsBesideTheScreen();
    void extrasDialogEditsTheCopy();
};

// Letters, digits, inner dashes and dots pass. The refused rows matter because the name ends up in
// system files.
void TestNetworkPage::hostNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "press-07" << true;
    QTest::newRow("dotted") << "press07.plant.local" << true;
    QTest::newRow("digits only") << "1207" << true;
    // The pair marks the limit exactly: 63 characters are accepted, one more is refused.
    QTest::newRow("63 characters") << QString(63, 'a') << true;
    QTest::newRow("64 characters") << QString(64, 'a') << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << "a b" << false;
    QTest::newRow("underscore") << "press_07" << false;
    QTest::newRow("shell characters") << "x;reboot" << false;
    // Such a name would add a line of its own to the hosts file.
    QTest::newRow("line end") << "press\n127.0.0.1" << false;
    QTest::newRow("Chinese") << QString::fromUtf8("注塑机") << false;
    QTest::newRow("leading dash (an option)") << "-f" << false;
    QTest::newRow("leading dot") << ".press" << false;
}

void TestNetworkPage::hostNames()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(ValidHostName(name), valid);
}

// The expected number says which field is reported, in the order address, netmask, gateway. Each
// bad row has a single fault, so the result does not depend on which check runs first.
void TestNetworkPage::cardTexts_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("problem");  // -1 none, 0 address, 1 netmask, 2 gateway
    QTest::newRow("static address") << QStringList{"192.168.1.20", "255.255.255.0", "192.168.1.1"} << -1;
    QTest::newRow("no gateway") << QStringList{"192.168.1.20", "255.255.255.0", "0.0.0.0"} << -1;
    // An interface without an address is valid as long as all three texts are zero. The confirm
    // test relies on it, since eth1 is saved in that state.
    QTest::newRow("no address at all") << QStringList{"0.0.0.0", "0.0.0.0", "0.0.0.0"} << -1;
    QTest::newRow("/30") << QStringList{"10.0.0.1", "255.255.255.252", "10.0.0.2"} << -1;
    // With a full mask the address equals both its network and its broadcast address, so those two
    // refusals must not be applied here.
    QTest::newRow("/32 point to point") << QStringList{"10.0.0.1", "255.255.255.255", "0.0.0.0"} << -1;
    QTest::newRow("address 0.x") << QStringList{"0.0.0.5", "255.255.255.0", "0.0.0.0"} << 0;
    QTest::newRow("loopback") << QStringList{"127.0.0.2", "255.0.0.0", "0.0.0.0"} << 0;
    QTest::newRow("multicast") << QStringList{"224.0.0.9", "255.255.255.0", "0.0.0.0"} << 0;
    QTest::newRow("network address") << QStringList{"192.168.1.0", "255.255.255.0", "192.168.1.1"} << 0;
    QTest::newRow("broadcast address") << QStringList{"192.168.1.255", "255.255.255.0", "192.168.1.1"} << 0;
    QTest::newRow("octet above 255") << QStringList{"192.168.1.256", "255.255.255.0", "0.0.0.0"} << 0;
    QTest::newRow("three octets") << QStringList{"192.168.1", "255.255.255.0", "0.0.0.0"} << 0;
    QTest::newRow("holes in the mask") << QStringList{"192.168.1.20", "255.0.255.0", "0.0.0.0"} << 1;
    // A zero mask is a fault only beside a real address; together with a zero address it passes,
    // as in the row without any address.
    QTest::newRow("empty mask") << QStringList{"192.168.1.20", "0.0.0.0", "0.0.0.0"} << 1;
    QTest::newRow("gateway of another subnet") << QStringList{"192.168.1.20", "255.255.255.0", "10.0.0.1"} << 2;
    QTest::newRow("gateway is the address") << QStringList{"192.168.1.20", "255.255.255.0", "192.168.1.20"} << 2;
    QTest::newRow("gateway broadcast") << QStringList{"192.168.1.20", "255.255.255.0", "192.168.1.255"} << 2;
    QTest::newRow("gateway text") << QStringList{"192.168.1.20", "255.255.255.0", "router"} << 2;
}

void TestNetworkPage::cardTexts()
{
    QFETCH(QStringList, texts);
    QFETCH(int, problem);
    QCOMPARE(CardTextProblem(texts), problem);
}

// Each row fixes the commands as well as the text, because the test must stop after the route
// query when no gateway is found and must run both pings when there is one.
void TestNetworkPage::connectionTest_data()
{
    QTest::addColumn<QByteArray>("routes");       // "<not run>": ip did not run
    QTest::addColumn<QByteArray>("gatewayPing");  // "<not run>": ping did not run
    QTest::addColumn<QByteArray>("publicPing");
    QTest::addColumn<bool>("server");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("text");
    const QString routeCommand = QStringLiteral("ip route show /30000");
    const QString gatewayPing = QStringLiteral("ping 192.168.1.1 -w 2 /30000");
    const QString publicPing = QStringLiteral("ping %1 -w 3 /30000").arg(kPublicPingHost);
    const QString allOk = QStringLiteral("LAN OK,Internet OK,Server OK");
    const QString noGateway = QStringLiteral("Access to gateway information error");
    QTest::newRow("both answer, client alive")
        << kRoutes << kPingReply << kPingReply << true << QStringList{routeCommand, gatewayPing, publicPing} << allOk;
    QTest::newRow("plant only (a decimal time is a reply)")
        << QByteArray("default via 192.168.1.1 dev eth0") << kPingReply << kPingSilent << false
        << QStringList{routeCommand, gatewayPing, publicPing} << "LAN OK,Internet NG,Server NG";
    // The public ping is still tried after a silent gateway, and a ping that did not run counts
    // like one without a reply.
    QTest::newRow("no reply") << kRoutes << kPingSilent << QByteArray("<not run>") << false
                              << QStringList{routeCommand, gatewayPing, publicPing}
                              << "LAN NG,Internet NG,Server NG";
    // A time of exactly zero is taken as no reply. The row also shows that the two results are
    // independent: the public host may answer while the gateway does not.
    QTest::newRow("time=0 ms is no reply")
        << kRoutes << QByteArray("64 bytes from 192.168.1.1: icmp_seq=1 ttl=64 time=0 ms\n") << kPingReply << false
        << QStringList{routeCommand, gatewayPing, publicPing} << "LAN NG,Internet OK,Server NG";
    // Without a gateway the text is the error line alone. The server flag is true in this row and
    // still does not appear.
    QTest::newRow("no default route: no ping")
        << QByteArray("192.168.1.0/24 dev eth0 proto kernel scope link\n") << kPingReply << kPingReply << true
        << QStringList{routeCommand} << noGateway;
    // "via" is the last word, so there is nothing after it to take. The parser must not read past
    // the end of the list.
    QTest::newRow("via last: no gateway") << QByteArray("default via") << kPingReply << kPingReply << true
                                          << QStringList{routeCommand} << noGateway;
    QTest::newRow("route command did not run") << QByteArray("<not run>") << kPingReply << kPingReply << true
                                               << QStringList{routeCommand} << noGateway;
}

void TestNetworkPage::connectionTest()
{
    QFETCH(QByteArray, routes);
    QFETCH(QByteArray, gatewayPing);
    QFETCH(QByteArray, publicPing);
    QFETCH(bool, server);
    QFETCH(QStringList, commands);
    QFETCH(QString, text);
    // The result texts depend on the language, and the expected ones are English, so the rig has
    // to exist before ConnectionTestText is called.
    KitRig english(1920, 1080, 1);
    FakeCommands fake;
    const QByteArray notRun = "<not run>";
    // A command marked as not run gets no entry in the fake at all, which is different from an
    // entry with empty output.
    if (routes != notRun)
        fake.answers.insert("ip route", routes);
    if (gatewayPing != notRun)
        fake.answers.insert("ping 192.168.1.1", gatewayPing);
    if (publicPing != notRun)
        fake.answers.insert(QStringLiteral("ping %1").arg(kPublicPingHost), publicPing);
    const ConnectionTestResult result = RunConnectionTest(fake.runner());
    QCOMPARE(fake.given, commands);
    QCOMPARE(ConnectionTestText(result, server), text);
}

void TestNetworkPage::hostsFile_data()
{
    QTest::addColumn<QByteArray>("system");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("Debian's default: localhost kept") << kDebianHosts << kDebianHostsForPress07;
    // Writing must be repeatable: the old name lines are replaced and not stacked, and the blank
    // lines do not grow with each save.
    QTest::newRow("written before: same layout again") << kDebianHostsForPress07 << kDebianHostsForPress07;
    // Without a line that starts with '#' there is no boundary between the head and the rest, so
    // the whole old text is kept below the new lines, even its own localhost line.
    QTest::newRow("without a comment every line stays")
        << QByteArray("127.0.0.1 localhost\n10.0.0.9\tserver\n")
        << QByteArray("127.0.1.1\tpress-07\n127.0.0.1\tpress-07\n\n\n127.0.0.1 localhost\n10.0.0.9\tserver\n\n");
    QTest::newRow("a commented line is no comment start")
        << QByteArray("127.0.0.1 localhost # loopback\n127.0.1.1 old\n#\n::1 ip6-localhost\n")
        << QByteArray("127.0.1.1\tpress-07\n127.0.0.1\tpress-07\n127.0.0.1 localhost # loopback\n\n\n#\n"
                      "::1 ip6-localhost\n\n");
}

void TestNetworkPage::hostsFile()
{
    QFETCH(QByteArray, system);
    QFETCH(QByteArray, expected);
    QCOMPARE(HostsFileFor(system, QStringLiteral("press-07")), expected);
}

void TestNetworkPage::registerMac()
{
    WorkDir dir(false);
    dir.writeText("sandbox/sys/class/net/eth0/address", "00:11:22:33:44:55\n");
    NetCard cards;
    cards.cards.insert("eth0", {"192.168.1.30", "255.255.255.0", "192.168.1.1"});
    cards.cards.insert("eth1", {"10.0.0.2", "255.0.0.0", "0.0.0.0"});  // no MAC file: no line
    cards.cards.insert("../eth0", {"10.0.0.3", "255.0.0.0", "0.0.0.0"});  // never a path
    // Two entries, a line that is no entry, a broken "a=b=c" and a last line without a
    // line end that must not swallow the entry written after it.
    const QByteArray current = "00:aa:bb:cc:dd:ee=10.9.9.9;255.255.255.0;10.9.9.1\n"
                               "no entry\na=b=c\n00:11:22:33:44:55=1.1.1.1;255.0.0.0;0.0.0.0\nff:ff=last";
    // The entry of eth0 replaces the old one with the same MAC, entries of other devices stay, and
    // lines that are not a single key=value pair are dropped. The result is sorted by MAC, and
    // each line gets a line end, including the last.
    QCOMPARE(RegisterMacFor(current, cards, SystemMacOf),
             QByteArray("00:11:22:33:44:55=192.168.1.30;255.255.255.0;192.168.1.1\n"
                        "00:aa:bb:cc:dd:ee=10.9.9.9;255.255.255.0;10.9.9.1\n"
                        "ff:ff=last\n"));
    QCOMPARE(RegisterMacFor("", NetCard{}, SystemMacOf), QByteArray());
}

void TestNetworkPage::netplanSkipsIncompleteCards()
{
    NetCard cards;
    cards.cards.insert("eth0", {"192.168.1.20", "255.255.255.0", "192.168.1.1"});
    // Only two of the three texts are present. The card must be left out whole, since an object
    // without a gateway would be incomplete.
    cards.cards.insert("eth9", {"10.0.0.2", "255.0.0.0"});
    // No MAC was laid out for eth0. The field stays in the object with an empty text and is not
    // omitted.
    QCOMPARE(NetplanJson(cards), QByteArray("{\n\t\"netcard_info\":\t[{\n"
                                            "\t\t\t\"name\":\t\"eth0\",\n\t\t\t\"mac\":\t\"\",\n"
                                            "\t\t\t\"address\":\t\"192.168.1.20\",\n"
                                            "\t\t\t\"netmask\":\t\"255.255.255.0\",\n"
                                            "\t\t\t\"gateway\":\t\"192.168.1.1\"\n\t\t}]\n}"));
}

void TestNetworkPage::hostsFileReadWhole()
{
    WorkDir dir(false);
    WizardPara para;
    para.ApplyLoadRules();
    // The link is on, so an edited host name is kept and not put back to the old one.
    para.cnt_net_enable = 1;
    NetCard netCard;
    netCard.hostName = "panel-01";
    NetCard netCardEdit = netCard;
    netCardEdit.hostName = "press-07";

    // A hosts file beyond 8 KiB keeps its last line.
    QByteArray big = kDebianHosts;
    for (int i = 0; big.size() < 9 * 1024; ++i)
        big += QStringLiteral("10.0.%1.%2\tstation-%3\n").arg(i / 200).arg(i % 200 + 1).arg(i).toLatin1();
    big += "10.9.9.9\tlast-station\n";
    dir.writeText("sandbox/etc/hosts", big);
    // The same parameters are passed as old and new, so the host name is the only difference the
    // save can find.
    NetworkSave save = SaveNetworkFiles(para, para, netCard, netCardEdit);
    QVERIFY(save.hostFilesWritten);
    // The last station line is the proof that nothing was cut off. The extra blank line after it
    // belongs to the layout of the written file.
    QVERIFY(ReadFile(dir.file("cnt_net/ls_hosts")).endsWith("10.9.9.9\tlast-station\n\n"));

    // One too big to read whole is not cut: the host files are left as they were.
    QByteArray huge(5 << 20, '#');
    dir.writeText("sandbox/etc/hosts", huge);
    // A third name makes a rewrite visible: had the files been written again, ls_hostname would
    // hold press-08 and not press-07 from the first save.
    netCardEdit.hostName = "press-08";
    save = SaveNetworkFiles(para, para, netCard, netCardEdit);
    // The change is still reported although no host file was written, so the bits alone do not
    // tell whether the name can be taken over. That is what hostFilesWritten is for.
    QCOMPARE(save.bits, kHostNameChanged);
    QVERIFY(!save.hostFilesWritten);
    QCOMPARE(ReadFile(dir.file("cnt_net/ls_hostname")), QByteArray("press-07"));
}

// The bits add up by kind of change: 1 for card data, 2 for the link switch, 4 for the host name,
// 8 for the video type or the link's interface.
void TestNetworkPage::saveBits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("link");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QStringList>("files");  // cnt_net files written
    QTest::addColumn<QString>("hostName");   // the edited name afterwards
    QTest::newRow("nothing") << "" << true << 0 << QStringList{} << "panel-01";
    QTest::newRow("an address") << "address" << true << 1 << QStringList{"netplan_prejson.txt"} << "panel-01";
    QTest::newRow("link switched on") << "link" << true << 2 << QStringList{} << "panel-01";
    QTest::newRow("host name") << "name" << true << 4 << QStringList{"ls_hostname", "ls_hosts"} << "press-07";
    // With the link off the files and the bit appear as usual, but the edited name itself is set
    // back to the one in force.
    QTest::newRow("host name, link off: files stay, name does not")
        << "name" << false << 4 << QStringList{"ls_hostname", "ls_hosts"} << "panel-01";
    QTest::newRow("a name the system refuses, link off: nothing")
        << "bad name" << false << 0 << QStringList{} << "panel-01";
    QTest::newRow("video type") << "video" << true << 8 << QStringList{} << "panel-01";
    // Compared with the row before, only the link differs: with it off, a changed video type is
    // not counted as a change.
    QTest::newRow("video type, link off") << "video" << false << 0 << QStringList{} << "panel-01";
    QTest::newRow("link interface") << "use name" << true << 8 << QStringList{} << "panel-01";
}

void TestNetworkPage::saveBits()
{
    QFETCH(QString, edit);
    QFETCH(bool, link);
    QFETCH(int, bits);
    QFETCH(QStringList, files);
    QFETCH(QString, hostName);
    WorkDir dir(false);
    dir.writeText("sandbox/etc/hosts", kDebianHosts);
    WizardPara inForce;
    inForce.ApplyLoadRules();
    inForce.cnt_net_enable = link ? 1 : 0;
    std::strcpy(inForce.CntNet_UseName, "eth0");
    // The copy is taken before the single edit below, so each row differs from the state in force
    // in exactly one thing.
    WizardPara edited = inForce;
    NetCard netCard;
    netCard.cards.insert("eth0", {"192.168.1.20", "255.255.255.0", "192.168.1.1"});
    netCard.hostName = "panel-01";
    NetCard netCardEdit = netCard;
    if (edit == "address")
        netCardEdit.cards["eth0"][0] = "192.168.1.30";
    // Here the old side is changed and not the edited one: in force 0 against edited 1 is the link
    // being switched on.
    if (edit == "link")
        inForce.cnt_net_enable = 0;
    if (edit == "name")
        netCardEdit.hostName = "press-07";
    if (edit == "bad name")
        netCardEdit.hostName = "a b";
    if (edit == "video")
        edited.video_type = inForce.video_type + 1;
    if (edit == "use name")
        std::strcpy(edited.CntNet_UseName, "eth1");

    const NetworkSave save = SaveNetworkFiles(inForce, edited, netCard, netCardEdit);
    QCOMPARE(save.bits, bits);
    // A directory that was never created lists as empty, so rows without files pass whether or not
    // cnt_net exists. Sorting by name puts ls_hostname before ls_hosts.
    QCOMPARE(QDir(dir.file("cnt_net")).entryList(QDir::Files, QDir::Name), files);
    QCOMPARE(save.hostFilesWritten, files.contains("ls_hostname"));
    // The save may change the edited cards it is given, so the name is read back from there.
    QCOMPARE(netCardEdit.hostName, hostName);
    if (files.contains("ls_hostname")) {
        QCOMPARE(ReadFile(dir.file("cnt_net/ls_hostname")), QByteArray("press-07"));
        QCOMPARE(ReadFile(dir.file("cnt_net/ls_hosts")), kDebianHostsForPress07);
    }
    // Saving writes nothing into the system's files.
    QCOMPARE(ReadFile(dir.file("sandbox/etc/hosts")), kDebianHosts);
    // No hostname file was laid out for this test; if one exists now, the save has written it.
    QVERIFY(!QFile::exists(dir.file("sandbox/etc/hostname")));
}

void TestNetworkPage::cardListAndUseCard()
{
    NetworkRig n;
    // The link uses eth1 while the page opens on eth0, so the "use this card" box must start
    // cleared.
    std::strcpy(n.rig.inForce->CntNet_UseName, "eth1");
    WizardParaWidget* w = n.OpenNetworkPage();
    QCOMPARE(w->curPage, 2);
    auto* combo = w->ControlAs<ComboBox>("card");
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(0), "eth0");
    QCOMPARE(combo->itemText(2), "wlan0");
    QCOMPARE(w->ControlAs<EditIP>("address")->getTextIP(), "192.168.1.20");
    // The address comes from the address source, the gateway from the default route in the canned
    // ip output.
    QCOMPARE(w->ControlAs<EditIP>("gateway")->getTextIP(), "192.168.1.1");
    QCOMPARE(w->cardMacText, "00:11:22:33:44:55");
    auto* useCard = w->ControlAs<CheckBox>("useThisCard");
    QVERIFY(!useCard->isChecked());
    QVERIFY(useCard->isVisible());

    // Showing the link's interface ticks the box without choosing it again.
    n.ChooseCard("eth1");
    QVERIFY(useCard->isChecked());
    QCOMPARE(w->ControlAs<EditIP>("address")->getTextIP(), "0.0.0.0");
    QCOMPARE(w->cardMacText, "00:11:22:33:44:66");
    n.ChooseCard("eth0");
    QVERIFY(!useCard->isChecked());
    // Switching cards changes the tick through the program. If that ran the same path as a press,
    // passing over eth1 and back would have overwritten the chosen interface.
    QCOMPARE(QByteArray(n.rig.edit->CntNet_UseName), QByteArray("eth1"));
    // The operator's press chooses; clearing by hand gives "null".
    useCard->click();
    QCOMPARE(QByteArray(n.rig.edit->CntNet_UseName), QByteArray("eth0"));
    useCard->click();
    QCOMPARE(QByteArray(n.rig.edit->CntNet_UseName), QByteArray("null"));

    // An address edit goes into the working copy; a wireless interface is not edited here.
    n.SetOctet("address", 3, "30");
    QCOMPARE(n.net->netCardEdit.cards.value("eth0").value(0), "192.168.1.30");
    n.ChooseCard("wlan0");
    QCOMPARE(w->ControlAs<EditIP>("address")->getTextIP(), "10.1.1.5");
    QCOMPARE(w->cardMacText, "");
    // The octet can be set in the editor, but the copy of wlan0 must keep 10.1.1.5.
    n.SetOctet("address", 3, "9");
    QCOMPARE(n.net->netCardEdit.cards.value("wlan0"), (QStringList{"10.1.1.5", "255.255.0.0", "0.0.0.0"}));
    // Showing another card leaves the edit of the first as it was.
    QCOMPARE(n.net->netCardEdit.cards.value("eth0").value(0), "192.168.1.30");

    // The link box hides the link's controls.
    w->ControlAs<CheckBox>("linkEnable")->setChecked(false);
    QVERIFY(!useCard->isVisible());
    QVERIFY(!w->Control("hostName")->isVisible());
    QVERIFY(!w->Control("btnTestConnection")->isVisible());
}

void TestNetworkPage::confirmPutsTheNetworkInForce()
{
    NetworkRig n;
    // An entry of another device, without a line end. It must survive the confirm and must not run
    // into the entries added to it.
    n.rig.dir.writeText("cnt_net/registermac.txt", "00:aa:bb:cc:dd:ee=10.9.9.9;255.255.255.0;10.9.9.1");
    WizardParaWidget* w = n.OpenNetworkPage();
    n.SetOctet("address", 3, "30");
    w->ControlAs<Edit>("hostName")->setText("press-07");
    // Two answers for two dialogs, the question and then the message after it. 1 accepts each of
    // them.
    DialogScript script({[](QDialog*) { return 1; }, [](QDialog*) { return 1; }});
    n.Confirm();

    QCOMPARE(script.texts, (QStringList{LanStr(234), LanStr(418)}));
    QVERIFY(!w->isVisible());
    // Only network data changed: the bare record line.
    QCOMPARE(n.rig.host.records, QStringList{LanStr(235)});
    // All three cards are written, not just the edited one. eth1 appears with zeros and wlan0 with
    // an empty MAC.
    QCOMPARE(ReadFile(n.rig.dir.file("cnt_net/netplan_prejson.txt")),
             QByteArray("{\n\t\"netcard_info\":\t[{\n"
                        "\t\t\t\"name\":\t\"eth0\",\n\t\t\t\"mac\":\t\"00:11:22:33:44:55\",\n"
                        "\t\t\t\"address\":\t\"192.168.1.30\",\n\t\t\t\"netmask\":\t\"255.255.255.0\",\n"
                        "\t\t\t\"gateway\":\t\"192.168.1.1\"\n\t\t}, {\n"
                        "\t\t\t\"name\":\t\"eth1\",\n\t\t\t\"mac\":\t\"00:11:22:33:44:66\",\n"
                        "\t\t\t\"address\":\t\"0.0.0.0\",\n\t\t\t\"netmask\":\t\"0.0.0.0\",\n"
                        "\t\t\t\"gateway\":\t\"0.0.0.0\"\n\t\t}, {\n"
                        "\t\t\t\"name\":\t\"wlan0\",\n\t\t\t\"mac\":\t\"\",\n"
                        "\t\t\t\"address\":\t\"10.1.1.5\",\n\t\t\t\"netmask\":\t\"255.255.0.0\",\n"
                        "\t\t\t\"gateway\":\t\"0.0.0.0\"\n\t\t}]\n}"));
    QCOMPARE(ReadFile(n.rig.dir.file("cnt_net/ls_hostname")), QByteArray("press-07"));
    QCOMPARE(ReadFile(n.rig.dir.file("cnt_net/ls_hosts")), kDebianHostsForPress07);
    // wlan0 is missing here although it is in the netplan file: the register is keyed by MAC, and
    // this card has none.
    QCOMPARE(ReadFile(n.rig.dir.file("cnt_net/registermac.txt")),
             QByteArray("00:11:22:33:44:55=192.168.1.30;255.255.255.0;192.168.1.1\n"
                        "00:11:22:33:44:66=0.0.0.0;0.0.0.0;0.0.0.0\n"
                        "00:aa:bb:cc:dd:ee=10.9.9.9;255.255.255.0;10.9.9.1\n"));
    // The new name reached the sandbox's /etc, and the program calls itself by it.
    QCOMPARE(ReadFile(Sandbox("/etc/hostname")), QByteArray("press-07"));
    QCOMPARE(ReadFile(Sandbox("/etc/hosts")), kDebianHostsForPress07);
    QCOMPARE(Host::hostName(), "press-07");
    QCOMPARE(n.net->netCard.hostName, "press-07");
    QCOMPARE(n.net->DeviceId(), "press-07");
    QCOMPARE(n.net->netCard.cards.value("eth0").value(0), "192.168.1.30");
    // The running link client knows the old data, so a change of the network has to restart it.
    QVERIFY(n.rig.host.fx.calls.contains("RestartLinkClient"));
    // Nothing was run on the host for it.
    const QByteArray log = ReadFile(Host::commandLogPath());
    // The spaces around cp keep the check from matching those letters inside other words. The log
    // is passed on so that a failure prints it.
    QVERIFY2(!log.contains(" cp ") && !log.contains("hostname"), log.constData());
}

void TestNetworkPage::linkOffKeepsTheNameOutOfEtc()
{
    NetworkRig n;
    n.rig.inForce->cnt_net_enable = 0;
    WizardParaWidget* w = n.OpenNetworkPage();
    QVERIFY(!w->Control("hostName")->isVisible());
    // The editor is hidden with the link off, but its text can still be set, and the confirm does
    // read it.
    w->ControlAs<Edit>("hostName")->setText("press-07");
    DialogScript script({[](QDialog*) { return 1; }, [](QDialog*) { return 1; }});
    n.Confirm();
    QCOMPARE(script.texts, (QStringList{LanStr(234), LanStr(418)}));
    // The name is thrown away: the files written for it stay, the system keeps its own.
    QCOMPARE(ReadFile(n.rig.dir.file("cnt_net/ls_hostname")), QByteArray("press-07"));
    QCOMPARE(n.net->netCard.hostName, "panel-01");
    QCOMPARE(ReadFile(Sandbox("/etc/hostname")), QByteArray("panel-01\n"));
    QCOMPARE(ReadFile(Sandbox("/etc/hosts")), kDebianHosts);

    // A later change of an address alone brings no old name into /etc either.
    n.rig.Open();
    static_cast<ColorButton*>(w->Control("btnToNetwork"))->click();
    n.SetOctet("address", 3, "31");
    DialogScript again({[](QDialog*) { return 1; }, [](QDialog*) { return 1; }});
    n.Confirm();
    QCOMPARE(again.texts, (QStringList{LanStr(234), LanStr(418)}));
    QCOMPARE(n.net->netCard.cards.value("eth0").value(0), "192.168.1.31");
    QCOMPARE(ReadFile(Sandbox("/etc/hostname")), QByteArray("panel-01\n"));
    QCOMPARE(ReadFile(Sandbox("/etc/hosts")), kDebianHosts);
}

void TestNetworkPage::refusedEdits_data()
{
    QTest::addColumn<QString>("hostName");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("octets");
    QTest::addColumn<QString>("message");
    // The data function runs before a rig exists, so the language is named explicitly. The texts
    // must match those of the rig's screen.
    const QString bad = SettingsTr(SettingsText::BadCardText, 1);
    QTest::newRow("blank in the name") << "a b" << "" << "" << SettingsTr(SettingsText::BadHostName, 1);
    QTest::newRow("empty name") << "" << "" << "" << SettingsTr(SettingsText::BadHostName, 1);
    // The message names both the field and the card, so the first argument changes with the editor
    // and the second stays eth0.
    QTest::newRow("holes in the mask") << "panel-01" << "mask" << "255.0.255.0" << bad.arg(LanStr(330, 1), "eth0");
    QTest::newRow("gateway elsewhere") << "panel-01" << "gateway" << "10.0.0.1" << bad.arg(LanStr(331, 1), "eth0");
    QTest::newRow("broadcast address") << "panel-01" << "address" << "192.168.1.255"
                                       << bad.arg(LanStr(329, 1), "eth0");
}

void TestNetworkPage::refusedEdits()
{
    QFETCH(QString, hostName);
    QFETCH(QString, editor);
    QFETCH(QString, octets);
    QFETCH(QString, message);
    NetworkRig n;
    WizardParaWidget* w = n.OpenNetworkPage();
    w->ControlAs<Edit>("hostName")->setText(hostName);
    // Rows about the host name leave the card alone. For the others all four octets are set, and
    // only the finished address is judged at confirm.
    if (!editor.isEmpty()) {
        const QStringList parts = octets.split('.');
        for (int i = 0; i < 4; ++i)
            n.SetOctet(editor.toLatin1().constData(), i, parts.at(i));
    }
    DialogScript script({[](QDialog*) { return 1; }});
    n.Confirm();
    // The refusal is the only dialog: the question about saving must not be reached with bad data.
    QCOMPARE(script.texts, QStringList{message});
    QVERIFY(w->isVisible());
    QVERIFY(n.rig.host.records.isEmpty());
    // Not even the directory is created, which shows that the check comes before any writing.
    QVERIFY(!QDir(n.rig.dir.file("cnt_net")).exists());
    QCOMPARE(n.net->netCard.hostName, "panel-01");
    QCOMPARE(ReadFile(Sandbox("/etc/hostname")), QByteArray("panel-01\n"));
}

void TestNetworkPage::noPutsTheCardsBack()
{
    NetworkRig n;
    WizardParaWidget* w = n.OpenNetworkPage();
    n.SetOctet("address", 3, "30");
    w->ControlAs<Edit>("hostName")->setText("press-07");
    // 0 answers the question with no.
    DialogScript script({[](QDialog*) { return 0; }});
    n.Confirm();
    QCOMPARE(script.texts, QStringList{LanStr(234)});
    // A refusal drops the edits: both the cards and the name are again those in force, so the next
    // opening does not show them.
    QCOMPARE(n.net->netCardEdit.cards, n.net->netCard.cards);
    QCOMPARE(n.net->netCardEdit.hostName, "panel-01");
    QVERIFY(!QDir(n.rig.dir.file("cnt_net")).exists());
    QVERIFY(!n.rig.host.fx.calls.contains("RestartLinkClient"));
}

void TestNetworkPage::connectionTestRunsBesideTheScreen()
{
    NetworkRig n;
    // One canned reply serves both pings, because the answer file is chosen by the program's name
    // alone. The route comes from the panel's ip fixture.
    n.rig.dir.writeText("sandbox/host-answers/ping", kPingReply);
    WizardParaWidget* w = n.OpenNetworkPage();
    // A known text is set first, so the star after the press can be compared exactly.
    w->testResultText = LanStr(419);
    static_cast<ColorButton*>(w->Control("btnTestConnection"))->click();
    // The press returns at once with the mark; the result comes later.
    QCOMPARE(w->testResultText, LanStr(419) + '*');
    // The wait keeps the event loop running, which the result needs in order to arrive. The server
    // part reads NG because no link client is alive in this test.
    QTRY_COMPARE_WITH_TIMEOUT(w->testResultText, QStringLiteral("LAN OK,Internet OK,Server NG"), 20000);
    const QByteArray log = ReadFile(Host::commandLogPath());
    // The log shows that the pings were answered from the fixture and not sent to the network.
    QVERIFY2(log.contains("answered ping 192.168.1.1 -w 2\n"), log.constData());
    QVERIFY2(log.contains(QStringLiteral("answered ping %1 -w 3\n").arg(kPublicPingHost).toLatin1()), log.constData());
}

void TestNetworkPage::extrasDialogEditsTheCopy()
{
    NetworkRig n;
    // Two values the dialog must show when it opens, the batch number as text.
    n.rig.inForce->product_serial = 77;
    std::strcpy(n.rig.inForce->CntNet_MsgTechName, "Li");
    WizardParaWidget* w = n.OpenNetworkPage();
    OtherNetWidget extras(nullptr);
    // The dialog lives on the test's stack and is only lent to the screen.
    w->netExtras = &extras;
    // The character U+6A21 takes three bytes in UTF-8, so the text is longer than the operator
    // field can hold and has to be cut.
    const QString longName = QString(40, QChar(0x6A21));  // 120 bytes in UTF-8

    // Cancel changes nothing.
    DialogScript cancel({[&](QDialog*) {
        extras.operatorEdit->setText("x");
        return 0;
    }});
    static_cast<ColorButton*>(w->Control("btnNetOthers"))->click();
    QCOMPARE(cancel.runs, 1);
    QCOMPARE(QByteArray(n.rig.edit->CntNet_Operator), QByteArray(n.rig.inForce->CntNet_Operator));

    // The controls can only be examined while the dialog runs. The result is carried out in a flag
    // because QVERIFY returns without a value and so cannot be used in a function that returns an
    // int.
    bool pageShown = false;
    DialogScript confirm({[&](QDialog*) {
        // isHidden reads the widget's own setting and does not depend on whether its parent is on
        // screen, so it tells which boxes this page type switches off.
        pageShown = extras.pageType == OtherNetWidget::AlarmNotice && extras.ngVideoBox->isHidden() &&
                    !extras.smsBox->isHidden() && extras.techNameEdit->text() == "Li" &&
                    extras.batchEdit->text() == "77";
        extras.operatorEdit->setText(longName);
        extras.cavityEdit->setText("abc");
        return 1;
    }});
    static_cast<ColorButton*>(w->Control("btnNetOthers"))->click();
    QVERIFY(pageShown);
    // UTF-8 cut at a character: 33 characters in 99 bytes, the batch number untouched.
    QCOMPARE(QString::fromUtf8(n.rig.edit->CntNet_Operator), longName.left(33));
    // "abc" is not a number and is stored as 0.
    QCOMPARE(n.rig.edit->product_moldcavity, 0);
    QCOMPARE(n.rig.edit->product_serial, 77);
    // The timer belongs to the open dialog; left running, it would go on firing after the close.
    QVERIFY(!extras.checkTimer->isActive());
}

// The test class is defined in a source file, so its generated meta-object code has to be included
// below the class. Without that include the program does not link.
QTEST_MAIN(TestNetworkPage)
#include "test_networkpage.moc"
