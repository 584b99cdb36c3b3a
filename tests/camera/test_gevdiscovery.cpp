/*
 * Checks the GigE discovery code byte by byte: the commands it builds, the table that collects the
 * cameras' answers, and the socket that receives them. Simulated cameras are turned into
 * acknowledge datagrams by MakeDiscoveryAck and go into a GevAckTable directly or, in the last
 * test, over loopback to a CGevDiscovery client. Where the age of an entry matters, the table gets
 * a clock that reads a local variable, so time moves only when the test changes it.
 */
#include "camera/GevDiscovery.h"
#include "camera/GevForceIp.h"
#include "camera/arping.h"
#include "gevframes.h"
#include "support/workdir.h"

#include <QtTest>

#include <arpa/inet.h>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QByteArray Hex(const unsigned char* p, int n)
{
    return QByteArray(reinterpret_cast<const char*>(p), n).toHex(' ');
}

// The MAC differs only in its last byte, and the address is a number in host order: 0xC0A80709 is
// 192.168.7.9. The info text begins with the prefix that the tables here filter on, unless a test
// passes another.
SimCamera Camera(uint8_t last, uint32_t ip, const char* info = "F622 sim")
{
    SimCamera c;
    const unsigned char mac[6] = {0x02, 0, 0, 0, 0, last};
    std::memcpy(c.mac, mac, 6);
    c.ip = ip;
    c.mask = 0xFFFFFF00u;
    c.info = info;
    return c;
}

bool AddAck(GevAckTable& table, const SimCamera& cam)
{
    const Bytes ack = MakeDiscoveryAck(cam, 1);
    return table.Add(ack.data(), int(ack.size()));
}

// Returns the addresses in list order, so a comparison checks the order of the entries too. List
// is given no buffer size, which is why the buffer has room for kMaxDevices.
QList<uint32_t> ListedIps(const GevAckTable& table)
{
    std::vector<gvcp_discovery_ack_s> out(GevAckTable::kMaxDevices);
    const int n = table.List(out.data());
    QList<uint32_t> ips;
    for (int i = 0; i < n; ++i)
        ips << Gvcp::AckIp(out[size_t(i)]);
    return ips;
}

}  // namespace

class TestGevDiscovery : public QObject {
    Q_OBJECT
private slots:
    void discoveryCommandCountsItsRequestIds();
    void requestIdsWrapPastZero();
    void forceIpCommandLayout();
    void arpRequestLayout();
    void ackTableKeepsOneEntryPerMacAndIp();
    void ackTableRefusesWhatItCannotUse_data();
    void ackTableRefusesWhatItCannotUse();
    void ackTableHoldsAtMost250();
    void ageingMarksSilentDevicesAndAnswerAgainIsNewEntry();
    void answersToTheAskingAddressAreHeard();
};

void TestGevDiscovery::discoveryCommandCountsItsRequestIds()
{
    WorkDir wd(false);
    CGevDiscovery client("F622", 0x7F000001u, false);
    unsigned char cmd[8];
    client.MakeDiscoveryCmd(cmd);
    // The last two bytes hold the request id, high byte first. It starts at 1 and grows by one
    // with each command, while the other six bytes stay the same.
    QCOMPARE(Hex(cmd, 8), QByteArray("42 11 00 02 00 00 00 01"));
    client.MakeDiscoveryCmd(cmd);
    QCOMPARE(Hex(cmd, 8), QByteArray("42 11 00 02 00 00 00 02"));
    client.MakeDiscoveryCmd(cmd);
    QCOMPARE(Hex(cmd, 8), QByteArray("42 11 00 02 00 00 00 03"));
    // A second client counts on its own.
    CGevDiscovery other("F622", 0x7F000001u, false);
    other.MakeDiscoveryCmd(cmd);
    QCOMPARE(Hex(cmd + 6, 2), QByteArray("00 01"));
}

void TestGevDiscovery::requestIdsWrapPastZero()
{
    // The counter is advanced in place, so the calls follow on from each other: 65534 gives 65535,
    // and the next step passes over 0 to 1, because GigE Vision does not allow a request id of
    // zero.
    uint16_t counter = 65534;
    QCOMPARE(Gvcp::NextRequestId(counter), uint16_t(65535));
    QCOMPARE(Gvcp::NextRequestId(counter), uint16_t(1));
    QCOMPARE(Gvcp::NextRequestId(counter), uint16_t(2));
}

void TestGevDiscovery::forceIpCommandLayout()
{
    const unsigned char mac[6] = {0x00, 0x11, 0x1c, 0xf5, 0x3a, 0x7b};
    unsigned char cmd[64];
    CGevForceIp::MakeForceIpCustomCmd(cmd, mac, 0x0A000040u, 0xFFFFFF00u, 0x0A0000FEu, 0, 1, true, 0x1234);
    // The length field 00 38 is 56, the 64 bytes of the command less its header of 8. The id
    // 0x1234 follows, then the MAC, address, mask and gateway, with the numbers high byte first.
    QCOMPARE(Hex(cmd, 28), QByteArray("42 11 f0 08 00 38 12 34 00 11 1c f5 3a 7b 0a 00 00 40 ff ff ff 00 "
                                      "0a 00 00 fe 00 01"));
    // The buffer starts out uninitialized, so the builder has to write the unused tail as well.
    for (int i = 28; i < 64; ++i)
        QCOMPARE(int(cmd[i]), 0);
    CGevForceIp::MakeForceIpCustomCmd(cmd, mac, 0x0A000040u, 0xFFFFFF00u, 0, 0, 1, false, 7);
    // The bool argument sets the lowest bit of the flag byte: 0x11 above with true, 0x10 here with
    // false. It tells the camera whether it may broadcast its answer.
    QCOMPARE(int(cmd[1]), 0x10);
}

void TestGevDiscovery::arpRequestLayout()
{
    const unsigned char mac[6] = {0x02, 0xaa, 0xbb, 0xcc, 0xdd, 0xee};
    unsigned char frame[60];
    // Filling the frame with 0x5A first makes a byte that the builder leaves untouched show up, in
    // the 42 bytes of Ethernet header and ARP request or in the padding up to 60.
    std::memset(frame, 0x5A, sizeof frame);
    // The wanted address comes first and the asker's own second, both in network order. In the
    // frame they stand the other way round, with six zero bytes for the unknown MAC between them.
    MakeArpRequest(frame, htonl(0x0A000040u), htonl(0x0A000005u), mac);
    QCOMPARE(Hex(frame, 42), QByteArray("ff ff ff ff ff ff 02 aa bb cc dd ee 08 06 00 01 08 00 06 04 00 01 "
                                        "02 aa bb cc dd ee 0a 00 00 05 00 00 00 00 00 00 0a 00 00 40"));
    for (int i = 42; i < 60; ++i)
        QCOMPARE(int(frame[i]), 0);
}

void TestGevDiscovery::ackTableKeepsOneEntryPerMacAndIp()
{
    uint32_t now = 1000;
    GevAckTable table("F622", [&] { return now; });
    const SimCamera a = Camera(1, 0xC0A80709u);
    QVERIFY(AddAck(table, a));
    now = 1500;
    QVERIFY(AddAck(table, a));  // answers again: still one entry, seen at 1500
    QCOMPARE(ListedIps(table), QList<uint32_t>{0xC0A80709u});
    // Counted from the first answer the silence would be 3400 ms and the entry would be gone, so
    // its survival shows that the second answer renewed the time.
    now = 4400;  // 2900 ms after the second answer: still there
    table.Age();
    QCOMPARE(table.count(), 1);

    SimCamera moved = a;
    moved.ip = 0x0A000040u;  // same MAC, new address: a second entry after the first
    QVERIFY(AddAck(table, moved));
    QCOMPARE(ListedIps(table), (QList<uint32_t>{0xC0A80709u, 0x0A000040u}));

    table.Clear();
    QCOMPARE(table.count(), 0);
}

void TestGevDiscovery::ackTableRefusesWhatItCannotUse_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("taken");

    const Bytes full = MakeDiscoveryAck(Camera(1, 0xC0A80709u), 1);
    const QByteArray ack(reinterpret_cast<const char*>(full.data()), int(full.size()));
    QTest::newRow("whole acknowledge") << ack << "F622" << true;
    // These two rows fix the shortest datagram the table takes: 224 bytes pass and 223 do not.
    QTest::newRow("fields end exactly") << ack.left(224) << "F622" << true;
    QTest::newRow("one byte short of the prefix") << ack.left(223) << "F622" << false;
    QTest::newRow("header only") << ack.left(8) << "F622" << false;
    QByteArray otherCode = ack;
    // Only the low byte of the answer code changes, so the refusal can come from nothing but the
    // code.
    otherCode[3] = char(0x05);
    QTest::newRow("force-ip acknowledge") << otherCode << "F622" << false;
    const Bytes foreign = MakeDiscoveryAck(Camera(2, 0xC0A8070Au, "F623 other"), 1);
    QTest::newRow("foreign prefix")
        << QByteArray(reinterpret_cast<const char*>(foreign.data()), int(foreign.size())) << "F622" << false;
    QTest::newRow("no filter takes any") << QByteArray(reinterpret_cast<const char*>(foreign.data()), 256) << ""
                                         << true;
}

void TestGevDiscovery::ackTableRefusesWhatItCannotUse()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QString, filter);
    QFETCH(bool, taken);
    GevAckTable table(filter.toStdString());
    QCOMPARE(table.Add(reinterpret_cast<const unsigned char*>(datagram.constData()), int(datagram.size())), taken);
    QCOMPARE(table.count(), taken ? 1 : 0);
    if (taken) {
        // What came after the datagram's end is stored as zero.
        gvcp_discovery_ack_s out[1];
        // The one-element buffer is enough because the count was just checked to be 1. For the row
        // cut to 224 bytes, the loop then checks bytes 224 to 255.
        table.List(out);
        for (int i = int(datagram.size()); i < 256; ++i)
            QCOMPARE(int(out[0].data[i]), 0);
    }
}

void TestGevDiscovery::ackTableHoldsAtMost250()
{
    GevAckTable table("F622");
    for (int i = 0; i < 250; ++i)
        QVERIFY(AddAck(table, Camera(uint8_t(i), 0x0A010000u + uint32_t(i))));
    // The 251st camera is new in both MAC and address, so it would need an entry of its own, and
    // Add answers false instead of pushing an older one out.
    QVERIFY(!AddAck(table, Camera(250, 0x0A0100FAu)));
    QCOMPARE(table.count(), 250);
    // A full table still accepts an answer from a camera it holds, and the entry keeps its place,
    // as the unchanged first and last addresses show.
    QVERIFY(AddAck(table, Camera(7, 0x0A010007u)));  // a listed one still refreshes
    const QList<uint32_t> ips = ListedIps(table);
    QCOMPARE(ips.size(), 250);
    QCOMPARE(ips.first(), 0x0A010000u);
    QCOMPARE(ips.last(), 0x0A0100F9u);
}

void TestGevDiscovery::ageingMarksSilentDevicesAndAnswerAgainIsNewEntry()
{
    uint32_t now = 0xFFFFF000u;  // the tick count wraps during the test
    GevAckTable table("F622", [&] { return now; });
    const SimCamera a = Camera(1, 0xC0A80709u), b = Camera(2, 0xC0A8070Au);
    QVERIFY(AddAck(table, a));
    now += 1000;
    QVERIFY(AddAck(table, b));
    now += 2000;  // a: 3000 ms silent, not more
    table.Age();
    QCOMPARE(ListedIps(table), (QList<uint32_t>{a.ip, b.ip}));
    // The limit is exclusive: 3000 ms of silence keeps an entry and 3001 drops it. Camera b
    // answered 1000 ms later, so it stands at 2001 ms and stays.
    now += 1;  // a: 3001 ms
    table.Age();
    QCOMPARE(ListedIps(table), QList<uint32_t>{b.ip});
    QVERIFY(AddAck(table, a));  // back: a new entry after b
    QCOMPARE(ListedIps(table), (QList<uint32_t>{b.ip, a.ip}));
    // The clock began 4096 ticks before its wrap and has now moved 6002, so it reads 1906.
    // Unsigned subtraction still gives 3001 ms of silence for a and 5002 for b, and both go.
    now += 3001;
    table.Age();
    QCOMPARE(table.count(), 0);
}

void TestGevDiscovery::answersToTheAskingAddressAreHeard()
{
    // A camera may answer the address the command came from instead of broadcasting:
    // that answer reaches the socket bound to the interface address. Loopback only.
    WorkDir wd(false);
    CGevDiscovery client("F622", 0x7F000001u, false);
    QVERIFY(client.isOpen());
    const int camera = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    QVERIFY(camera >= 0);
    sockaddr_in asker{};
    asker.sin_family = AF_INET;
    asker.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The client's port is asked for rather than assumed, so the answers go to the port its socket
    // really has.
    asker.sin_port = htons(client.localPort());
    auto answer = [&](const SimCamera& cam) {
        const Bytes ack = MakeDiscoveryAck(cam, 1);
        return sendto(camera, ack.data(), ack.size(), 0, reinterpret_cast<const sockaddr*>(&asker), sizeof asker) ==
               ssize_t(ack.size());
    };
    // The maker's filter still holds for these answers.
    QVERIFY(answer(Camera(2, 0xC0A8070Au, "XYZ other maker")));
    QVERIFY(answer(Camera(1, 0xC0A80709u)));
    std::vector<gvcp_discovery_ack_s> out(GevAckTable::kMaxDevices);
    // The answers arrive in their own time, so the list is polled until it holds one entry. The
    // address check after it makes sure that this entry is the F622 camera and not the other
    // maker's, which was sent first.
    QTRY_COMPARE(client.GetDiscoveryList(out.data()), 1);
    QCOMPARE(Gvcp::AckIp(out[0]), 0xC0A80709u);
    close(camera);
}

QTEST_MAIN(TestGevDiscovery)
#include "test_gevdiscovery.moc"
