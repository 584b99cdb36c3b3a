// The Wi-Fi file: every name and password it takes reads back as typed, in the form the
// supplicant reads (a quoted value is what lies between the first and the last quotation
// mark of its line, with no escapes; an unquoted name is hex), and a typed line break
// never makes a line of its own.

#include "netlink/wififile.h"

#include <QtTest>

class TestWifiFile : public QObject {
    Q_OBJECT
private slots:
    void blockReadsBackAsTyped_data();
    void blockReadsBackAsTyped();
    void passwordsTheFileCannotHold_data();
    void passwordsTheFileCannotHold();
    void filesWrittenElsewhere_data();
    void filesWrittenElsewhere();
};

void TestWifiFile::blockReadsBackAsTyped_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("ssid");  // the value written after "ssid="
    QTest::newRow("plain") << "plant" << "secret12" << QByteArray("\"plant\"");
    QTest::newRow("chinese stays quoted") << "车间二楼" << "密码123" << QByteArray("\"车间二楼\"");
    QTest::newRow("comment mark and blanks stay quoted") << " a#b " << "#pass word\\ " << QByteArray("\" a#b \"");
    QTest::newRow("quotation mark as hex") << "a\"b" << "secret12" << QByteArray("612262");
    QTest::newRow("backslash as hex") << "a\\b" << "secret12" << QByteArray("615c62");
    QTest::newRow("line break as hex") << "x\nnetwork={" << "secret12" << QByteArray("780a6e6574776f726b3d7b");
    QTest::newRow("carriage return and tab as hex") << "a\r\tb" << "secret12" << QByteArray("610d0962");
    QTest::newRow("chinese with a quotation mark") << "车\"间" << "secret12" << QByteArray("e8bda622e997b4");
    QTest::newRow("empty") << "" << "" << QByteArray("\"\"");
}

void TestWifiFile::blockReadsBackAsTyped()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QByteArray, ssid);
    QVERIFY(WifiFile::PasswordFits(password));
    const QByteArray block = WifiFile::Block(name, password);
    QCOMPARE(block, "network={\r\n\tssid=" + ssid + "\r\n\tpsk=\"" + password.toUtf8() + "\"\r\n\tproto=RSN\r\n}\r\n");
    const QPair<QString, QString> back = WifiFile::Parse(QString::fromUtf8(block));
    QCOMPARE(back.first, name);
    QCOMPARE(back.second, password);
}

void TestWifiFile::passwordsTheFileCannotHold_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("fits");
    QTest::newRow("plain") << "secret12" << true;
    QTest::newRow("backslash, comment mark, blanks") << " a\\b#c " << true;
    QTest::newRow("quotation mark") << "ab\"cd1234" << false;
    QTest::newRow("line feed") << "abcd1234\nnetwork={" << false;
    QTest::newRow("carriage return") << "abcd\r1234" << false;
    QTest::newRow("NUL") << QString::fromUtf8("abcd\0""1234", 9) << false;
}

void TestWifiFile::passwordsTheFileCannotHold()
{
    QFETCH(QString, password);
    QTEST(WifiFile::PasswordFits(password), "fits");
}

// Files of other making: the last line of each key counts; comments, other keys and
// values in no form the block writes are passed over.
void TestWifiFile::filesWrittenElsewhere_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::newRow("two blocks") << "network={\n\tssid=\"first\"\n\tpsk=\"p1\"\n}\nnetwork={\n\tssid=\"second\"\n}\n"
                                << "second" << "p1";
    QTest::newRow("comments after the value") << "  ssid=\"plant\"  # hall 2\r\n\tpsk=\"se#cret\" #x\r\n"
                                              << "plant" << "se#cret";
    QTest::newRow("upper-case hex") << "ssid=4142\n" << "AB" << "";
    QTest::newRow("commented out and other keys") << "#ssid=\"old\"\nbssid=00:11:22:33:44:55\n\tpsk=0123abcd\n"
                                                  << "" << "";
    QTest::newRow("odd hex, unclosed quote") << "ssid=abc\nssid=\"open\npsk=\"open\n" << "" << "";
}

void TestWifiFile::filesWrittenElsewhere()
{
    QFETCH(QString, file);
    const QPair<QString, QString> read = WifiFile::Parse(file);
    QTEST(read.first, "name");
    QTEST(read.second, "password");
}

QTEST_GUILESS_MAIN(TestWifiFile)
#include "test_wififile.moc"
