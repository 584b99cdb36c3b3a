// The Wi-Fi file: every name and password it takes reads back as typed, in the form the
// supplicant reads (a quoted value is what lies between the first and the last quotation
// mark of its line, with no escapes; an unquoted name is hex), and a typed line break
// never makes a line of its own. Where Debian's supplicant is installed and the test runs
// as root, each file is also read by the supplicant itself, in a network namespace of
// the test's own so that it never reaches the host's network.

#include "netlink/wififile.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>
#include <unistd.h>

namespace {

using Refusal = WifiFile::Refusal;

// What the supplicant made of a file: whether it read it, and the bytes of the name and
// passphrase it parsed (none for a file without a network).
struct SupplicantReading {
    bool read = false;
    std::optional<QByteArray> ssid;
    std::optional<QByteArray> passphrase;
    QString output;
};

// The bytes of the debug dump "<label> - hexdump_ascii(len=N):": N bytes in rows of up
// to 16, each row its hex bytes and then their text.
std::optional<QByteArray> DumpedBytes(const QStringList& lines, const QString& label)
{
    const QString head = label + QStringLiteral(" - hexdump_ascii(len=");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(head))
            continue;
        const int length = lines[i].mid(head.size()).section(u')', 0, 0).toInt();
        QByteArray bytes;
        for (qsizetype row = i + 1; row < lines.size() && bytes.size() < length; ++row) {
            const QStringList cells = lines[row].split(u' ', Qt::SkipEmptyParts);
            for (qsizetype c = 0; c < cells.size() && c < 16 && bytes.size() < length; ++c)
                bytes += QByteArray::fromHex(cells[c].toLatin1());
        }
        return bytes;
    }
    return std::nullopt;
}

QString Supplicant()
{
    return QStandardPaths::findExecutable(QStringLiteral("wpa_supplicant"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

// Why the real supplicant cannot be asked here; empty when it can.
QString SupplicantMissing()
{
    if (geteuid() != 0)
        return QStringLiteral("the supplicant needs a network namespace, which needs root");
    if (Supplicant().isEmpty())
        return QStringLiteral("wpa_supplicant is not installed (Debian package wpasupplicant)");
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("true")});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return QStringLiteral("no network namespace can be made here");
    return {};
}

// Runs the supplicant on the file with the wired driver on the loopback interface of a
// fresh network namespace, until it has read its configuration (or refused it).
SupplicantReading ReadWithSupplicant(const QString& path)
{
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("unshare"), {QStringLiteral("-n"), Supplicant(), QStringLiteral("-c"), path,
                                          QStringLiteral("-i"), QStringLiteral("lo"), QStringLiteral("-D"),
                                          QStringLiteral("wired"), QStringLiteral("-dd"), QStringLiteral("-K")});
    SupplicantReading reading;
    QByteArray output;
    // The driver comes up only after the whole file was read; a refused file ends the run.
    QDeadlineTimer limit(20000);
    while (!output.contains("driver_wired_init_common") && !output.contains("Failed to read or parse configuration") &&
           run.state() != QProcess::NotRunning && !limit.hasExpired()) {
        run.waitForReadyRead(100);
        output += run.readAll();
    }
    run.kill();
    run.waitForFinished(5000);
    output += run.readAll();
    reading.output = QString::fromUtf8(output);
    reading.read = output.contains("driver_wired_init_common") && !output.contains("Failed to read or parse");
    const QStringList lines = reading.output.split(u'\n');
    reading.ssid = DumpedBytes(lines, QStringLiteral("ssid"));
    reading.passphrase = DumpedBytes(lines, QStringLiteral("PSK (ASCII passphrase)"));
    return reading;
}

}  // namespace

class TestWifiFile : public QObject {
    Q_OBJECT
private slots:
    void supplicantRules_data();
    void supplicantRules();
    void blockReadsBackAsTyped_data();
    void blockReadsBackAsTyped();
    void passwordsTheFileCannotHold_data();
    void passwordsTheFileCannotHold();
    void filesWrittenElsewhere_data();
    void filesWrittenElsewhere();
};

// The supplicant refuses the whole file for a name over 32 bytes, a password under 8 or
// over 63 bytes or one holding a control character; the rule refuses each before it is
// written, counting the UTF-8 bytes. Every row is also run through the real parser:
// "reads" is what it makes of the file the block would be.
void TestWifiFile::supplicantRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<bool>("reads");
    const QString chinese = QStringLiteral("车");  // 3 bytes
    QTest::newRow("plain") << "plant" << "secret12" << Refusal::None << true;
    QTest::newRow("tab in the password") << "plant" << "secr\tet12" << Refusal::PasswordCharacter << false;
    QTest::newRow("0x7f in the password") << "plant" << "secret\x7f" "12" << Refusal::PasswordCharacter << false;
    QTest::newRow("password of 7 bytes") << "plant" << "secret1" << Refusal::PasswordLength << false;
    QTest::newRow("password of 8 bytes") << "plant" << "secret12" << Refusal::None << true;
    QTest::newRow("password of 63 bytes") << "plant" << QString(63, u'p') << Refusal::None << true;
    QTest::newRow("password of 64 bytes") << "plant" << QString(64, u'p') << Refusal::PasswordLength << false;
    QTest::newRow("name of 32 bytes") << QString(32, u'n') << "secret12" << Refusal::None << true;
    QTest::newRow("name of 33 bytes") << QString(33, u'n') << "secret12" << Refusal::NameTooLong << false;
    QTest::newRow("hex name of 32 bytes") << "a\"" + QString(30, u'b') << "secret12" << Refusal::None << true;
    QTest::newRow("hex name of 33 bytes") << "a\"" + QString(31, u'b') << "secret12" << Refusal::NameTooLong << false;
    QTest::newRow("no password") << "plant" << "" << Refusal::OneFieldEmpty << false;
    // The supplicant takes a network without a name, which no access point answers.
    QTest::newRow("no name") << "" << "secret12" << Refusal::OneFieldEmpty << true;
    QTest::newRow("both empty: no network") << "" << "" << Refusal::None << true;
    QTest::newRow("10 chinese and 2 letters: name of 32 bytes")
        << chinese.repeated(10) + "ab" << "secret12" << Refusal::None << true;
    QTest::newRow("11 chinese: name of 33 bytes") << chinese.repeated(11) << "secret12" << Refusal::NameTooLong << false;
    QTest::newRow("2 chinese and 2 letters: password of 8 bytes") << "plant" << chinese.repeated(2) + "ab" << Refusal::None
                                                                  << true;
    QTest::newRow("2 chinese and a letter: password of 7 bytes")
        << "plant" << chinese.repeated(2) + "a" << Refusal::PasswordLength << false;
    QTest::newRow("21 chinese: password of 63 bytes") << "plant" << chinese.repeated(21) << Refusal::None << true;
    QTest::newRow("21 chinese and a letter: password of 64 bytes")
        << "plant" << chinese.repeated(21) + "a" << Refusal::PasswordLength << false;
    QTest::newRow("30 chinese: password of 90 bytes") << "plant" << chinese.repeated(30) << Refusal::PasswordLength
                                                      << false;
}

void TestWifiFile::supplicantRules()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, reads);
    QTEST(WifiFile::Check(name, password), "refusal");
    const QByteArray file = WifiFile::Block(name, password);
    const bool written = WifiFile::Check(name, password) == Refusal::None;
    if (written) {
        const QPair<QString, QString> back = WifiFile::Parse(QString::fromUtf8(file));
        QCOMPARE(back.first, name);
        QCOMPARE(back.second, password);
    }
    QVERIFY(!file.contains("\n\n"));

    const QString missing = SupplicantMissing();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    QTemporaryDir dir;
    QFile conf(dir.filePath(QStringLiteral("wlanpwd.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write(file);
    conf.close();
    const SupplicantReading reading = ReadWithSupplicant(conf.fileName());
    QVERIFY2(reading.read == reads, qPrintable(reading.output));
    if (!written || !reads)
        return;
    if (name.isEmpty() && password.isEmpty()) {
        QVERIFY2(!reading.ssid && !reading.passphrase, qPrintable(reading.output));
        return;
    }
    QVERIFY2(reading.ssid && reading.passphrase, qPrintable(reading.output));
    QCOMPARE(*reading.ssid, name.toUtf8());
    QCOMPARE(*reading.passphrase, password.toUtf8());
}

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
}

void TestWifiFile::blockReadsBackAsTyped()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QByteArray, ssid);
    QCOMPARE(WifiFile::Check(name, password), Refusal::None);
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
    QTest::newRow("tab") << "abcd\t1234" << false;
    QTest::newRow("DEL") << "abcd\x7f" "1234" << false;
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
