/*
 * Checks the byte layout of the I/O board's frames in both directions, without a device. Table
 * rows supply frames as hex, which are compared with what BuildRequest, BuildReply and
 * BuildInputReply produce or passed to ParseRequest. Replies also go through a fake port into an
 * IOReplyReader, whose Scan hands decoded ones to a callback. In these samples a frame runs from
 * 5f over a command or type byte and little-endian data to a checksum and f5; requests carry two
 * data bytes, replies four.
 */
#include "core/ioframes.h"
#include "support/fakeioport.h"

#include <QtTest>

namespace {

// Copies by explicit length because frames contain zero bytes, at which a length taken from the
// text would stop.
QByteArray Bytes(const unsigned char* data, int len)
{
    return QByteArray(reinterpret_cast<const char*>(data), len);
}

}  // namespace

class TestIOFrames : public QObject {
    Q_OBJECT
private slots:
    void lrcIsTheLowByteOfThePlainSum_data();
    void lrcIsTheLowByteOfThePlainSum();
    void requestBytes_data();
    void requestBytes();
    void repliesDecode();
    void builtRepliesDecodeToWhatWasPut_data();
    void builtRepliesDecodeToWhatWasPut();
    void requestParsing_data();
    void requestParsing();
};

void TestIOFrames::lrcIsTheLowByteOfThePlainSum_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("lrc");
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("poll") << QByteArray::fromHex("5f020000") << 0x61;
    // ff + ff = 1fe, and only fe is kept.
    QTest::newRow("carry dropped") << QByteArray::fromHex("ffff") << 0xfe;
    // 80 + 80 + 7f + 81 = 200, so a non-empty frame can also have checksum 0.
    QTest::newRow("wraps to zero") << QByteArray::fromHex("80807f81") << 0x00;
}

void TestIOFrames::lrcIsTheLowByteOfThePlainSum()
{
    QFETCH(QByteArray, data);
    QFETCH(int, lrc);
    QCOMPARE(int(calcLRC(reinterpret_cast<const unsigned char*>(data.constData()), data.size())), lrc);
}

void TestIOFrames::requestBytes_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("poll") << 2 << 0 << QByteArray::fromHex("5f02000061f5");
    QTest::newRow("measurement block 1") << 3 << 0 << QByteArray::fromHex("5f03000062f5");
    QTest::newRow("measurement block 2") << 4 << 0 << QByteArray::fromHex("5f04000063f5");
    QTest::newRow("outputs 0x005") << 1 << 0x005 << QByteArray::fromHex("5f01050065f5");
    QTest::newRow("outputs 0x1ff") << 1 << 0x1ff << QByteArray::fromHex("5f01ff0160f5");
    // 0x12345 loses its top digit and travels as 45 23; the checksum is 5f + 01 + 45 + 23 = c8.
    QTest::newRow("only the low 16 bits") << 1 << 0x12345 << QByteArray::fromHex("5f014523c8f5");
}

void TestIOFrames::requestBytes()
{
    QFETCH(int, cmd);
    QFETCH(int, value);
    QFETCH(QByteArray, bytes);
    const IORequestFrame f = BuildRequest(cmd, value);
    QCOMPARE(Bytes(f.data(), kRequestLen).toHex(' '), bytes.toHex(' '));
}

void TestIOFrames::repliesDecode()
{
    IOReplyReader reader;
    FakeIOPort port;
    port.Arrive(QByteArray::fromHex("5f02340205019df5"));
    // ReadFrom only buffers the bytes and returns their count; decoding waits for Scan.
    QCOMPARE(reader.ReadFrom(port, port.bytesAvailable()), 8);
    QList<IOReply> got;
    reader.Scan([&](const IOReply& r) { got.append(r); });
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].type, 2);
    // The data bytes 34 02 05 01 are two little-endian words: inputs 0x234, then output echo
    // 0x105.
    QCOMPARE(got[0].inputWord(), 0x234);
    QCOMPARE(got[0].outputEcho(), 0x105);
    // A decoded frame must leave the buffer, or the next Scan would deliver it again.
    QCOMPARE(reader.Pending(), 0);

    // Measurement values travel little-endian.
    const IOReplyFrame m = BuildReply(3, 0x89abcdefu);
    QCOMPARE(Bytes(m.data(), kReplyLen).toHex(), QByteArray("5f03efcdab8952f5"));
    port.Arrive(m);
    reader.ReadFrom(port, port.bytesAvailable());
    got.clear();
    reader.Scan([&](const IOReply& r) { got.append(r); });
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].value(), 0x89abcdefu);
}

void TestIOFrames::builtRepliesDecodeToWhatWasPut_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<int>("echo");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("issue example") << 0x234 << 0x105;
    QTest::newRow("all ten") << 0x3ff << 0x3ff;
    // Each word has ten usable bits, so 0xfff and 0x7ff both come back as 0x3ff.
    QTest::newRow("bits above ten are not carried") << 0xfff << 0x7ff;
}

void TestIOFrames::builtRepliesDecodeToWhatWasPut()
{
    QFETCH(int, inputs);
    QFETCH(int, echo);
    const IOReplyFrame f = BuildInputReply(inputs, echo);
    // The checksum at index 6 covers the six bytes before it, start byte included.
    QCOMPARE(int(f[6]), int(calcLRC(f.data(), 6)));
    IOReply r;
    r.type = f[1];
    // Fills the reply by hand, skipping start and type byte, so the builder is tested without the
    // reader.
    memcpy(r.d, f.data() + 2, 4);
    QCOMPARE(r.type, 2);
    QCOMPARE(r.inputWord(), inputs & 0x3ff);
    QCOMPARE(r.outputEcho(), echo & 0x3ff);
}

void TestIOFrames::requestParsing_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("value");
    QTest::newRow("outputs") << QByteArray::fromHex("5f01050065f5") << true << 1 << 5;
    QTest::newRow("bad lrc") << QByteArray::fromHex("5f01050066f5") << false << 0 << 0;
    QTest::newRow("bad end") << QByteArray::fromHex("5f01050065f4") << false << 0 << 0;
    // The checksum 64 matches the altered start byte, so the start byte alone must cause the
    // rejection.
    QTest::newRow("bad start") << QByteArray::fromHex("5e01050064f5") << false << 0 << 0;
}

void TestIOFrames::requestParsing()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, valid);
    QFETCH(int, cmd);
    QFETCH(int, value);
    int c = 0;
    int v = 0;
    QCOMPARE(ParseRequest(reinterpret_cast<const unsigned char*>(frame.constData()), &c, &v), valid);
    // For a rejected frame only the return value is tested; the contents of c and v are left open.
    if (valid) {
        QCOMPARE(c, cmd);
        QCOMPARE(v, value);
    }
}

QTEST_GUILESS_MAIN(TestIOFrames)
#include "test_ioframes.moc"
