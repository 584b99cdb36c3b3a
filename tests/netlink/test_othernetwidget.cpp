// The network extras dialog: the client's product and reminder answers, the Wi-Fi
// file, the client's server table, the statistics reset, the port-state page and the
// settings it edits; pages rendered offscreen.

#include "support/kitrig.h"
#include "support/linkrig.h"
#include "support/zoneguard.h"

#include "camera/cameraglobals.h"
#include "core/catalogue.h"
#include "core/globals.h"
#include "core/wizardpara.h"
#include "netlink/netextras.h"
#include "netlink/othernetwidget.h"
#include "netlink/wififile.h"
#include "records/detectcyclesql.h"
#include "uikit/checkbox.h"
#include "uikit/combobox.h"
#include "uikit/edit.h"
#include "uikit/editip.h"

#include <QFile>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

QStringList items(const ComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// Cells without an item are skipped, so a row's list may be shorter than the column count. An
// index matches its column as long as the gaps are at the row's end, which reminderAnswers relies
// on.
QList<QStringList> rows(const QStandardItemModel* model)
{
    QList<QStringList> out;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model->columnCount(); ++c)
            if (const QStandardItem* item = model->item(r, c))
                row << item->text();
        out << row;
    }
    return out;
}

// One element of the reminder answer. Times are in milliseconds and the reminder falls one minute
// (60000) after its creation. A null minutes leaves the duration key out altogether, which makes
// the incomplete element; otherwise it goes in unquoted, as a JSON number.
QString reminder(const char* op, qint64 created, const char* minutes, const char* name)
{
    return QStringLiteral("{\"operator\":\"%1\",\"create_utc\":%2,\"notify_utc\":%3%4,\"reminder_name\":\"%5\"}")
        .arg(op)
        .arg(created)
        .arg(created + 60000)
        .arg(minutes ? QStringLiteral(",\"duration\":%1").arg(minutes) : QString())
        .arg(name);
}

// The client's server table as a fixture.
void serverTable(const QStringList& rowNames)
{
    {
        // A named connection keeps the default one free for the code under test. The inner block
        // ends the database handle and the query before removeDatabase, which otherwise warns that
        // the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(QStringLiteral("cnt_net/sysconf.db"));
        // SQLite creates the file but not its folder, so cnt_net must exist by now. A failing
        // QVERIFY leaves this helper, not the test that called it.
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("create table info_sysconf (信息名称 text, 值 text)")));
        for (const QString& name : rowNames)
            QVERIFY(q.exec(QStringLiteral("insert into info_sysconf values ('%1', 'old')").arg(name)));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

// Reads the table back as name and value through a connection of its own, so a test sees what
// reached the file and not what the dialog holds. If a name occurred twice, the later row would
// win.
QMap<QString, QString> serverRows()
{
    QMap<QString, QString> out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(QStringLiteral("cnt_net/sysconf.db"));
        db.open();
        QSqlQuery q(QStringLiteral("select 信息名称, 值 from info_sysconf"), db);
        while (q.next())
            out.insert(q.value(0).toString(), q.value(1).toString());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    return out;
}

// A template: %1 and %2 stand where the kernel prints the received bytes of eth0 and eth1. The
// other counters stay the same between samples.
const QByteArray kNetDev =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls carrier compressed\n"
    "    lo: 1000 10 0 0 0 0 0 0 1000 10 0 0 0 0 0 0\n"
    "  eth0: %1 20 0 0 0 0 0 0 1200 10 0 0 0 0 0 0\n"
    "  eth1: %2 20 0 0 0 0 0 0 1200 10 0 0 0 0 0 0\n";

// QByteArray has no arg(), hence the way through QString; the text is plain ASCII, so Latin-1
// loses nothing.
QByteArray netDev(qint64 eth0, qint64 eth1)
{
    return QString::fromLatin1(kNetDev).arg(eth0).arg(eth1).toLatin1();
}

// All three interfaces are UP, but eth1 lacks RUNNING, so a check that took UP for a working link
// would fail portState.
const QByteArray kIfconfig = "eth0: flags=4163<UP,BROADCAST,RUNNING,MULTICAST>  mtu 1500\n"
                             "        inet 192.0.2.9  netmask 255.255.255.0\n\n"
                             "eth1: flags=4099<UP,BROADCAST,MULTICAST>  mtu 1500\n\n"
                             "lo: flags=73<UP,LOOPBACK,RUNNING>  mtu 65536\n";

// The dialog with the kit, a link with its client and the settings in force; gpNet and
// gpWPara point at them while it lives.
struct DialogRig {
    // gpNet is set before the dialog is made, so the dialog finds this rig's link from its
    // constructor on. The product name must be copied before LoadSettings, which puts it into the
    // product list; that is the "P2" the tests start from.
    DialogRig() : link(LinkRig::PatientTiming()), kit(1920, 1080)
    {
        savedNet = gpNet;
        gpNet = link.net.get();
        std::strcpy(link.para->CntNet_ProName, "P2");
        dialog = std::make_unique<OtherNetWidget>(nullptr);
        dialog->LoadSettings(*link.para);
    }
    // The dialog goes first, while gpNet still points at a live link. Members die in reverse
    // order, so the link would outlast the dialog even without the reset, but gpNet would already
    // be changed.
    ~DialogRig()
    {
        dialog.reset();
        gpNet = savedNet;
    }
    LinkRig link;
    KitRig kit;
    CNT_Net* savedNet;
    std::unique_ptr<OtherNetWidget> dialog;
};

}  // namespace

// Each test builds its own rig, so no dialog, link or settings carry over from one to the next.
class TestOtherNetWidget : public QObject {
    Q_OBJECT
private slots:
    void productAnswers();
    void productPageWithoutAClient();
    void reminderAnswers();
    void reminderTimesAreLocal();
    void wifiFile();
    void wifiReadBack_data();
    void wifiReadBack();
    void wifiNameReadsBackAsTyped_data();
    void wifiNameReadsBackAsTyped();
    void wifiFieldsTheSupplicantRefuses_data();
    void wifiFieldsTheSupplicantRefuses();
    void serverTableRowsThatExist();
    void serverTableMissing();
    void statisticsReset();
    void portState();
    void settingsTable();
};

void TestOtherNetWidget::productAnswers()
{
    DialogRig r;
    OtherNetWidget& d = *r.dialog;
    QCOMPARE(items(d.productCombo), QStringList{"P2"});
    // The product in force stays first and isn't repeated where the answer names it: P1, P3, P2,
    // P4 becomes P2, P1, P3, P4. The selection therefore stays at index 0.
    d.cnt_reset_product(R"({"result":[{"product_name":"P1"},{"product_name":"P3"},{"product_name":"P2"},{"product_name":"P4"}]})");
    QCOMPARE(items(d.productCombo), (QStringList{"P2", "P1", "P3", "P4"}));
    QCOMPARE(d.productCombo->currentIndex(), 0);
    // One element without its name: the whole answer is ignored. So is one that is no JSON.
    d.cnt_reset_product(R"({"result":[{"product_name":"P7"},{"name":"P8"}]})");
    d.cnt_reset_product("P7,P8");
    d.cnt_reset_product(R"({"products":[]})");
    QCOMPARE(items(d.productCombo), (QStringList{"P2", "P1", "P3", "P4"}));
    // Through the link's reply routing, from a client.
    auto client = r.link.connect();
    // The header names the session, a blank line ends it and the JSON body follows. The reply
    // comes over a connection, so the test has to wait for it. P1, P3 and P4 disappear: an answer
    // replaces the earlier names and keeps just the product in force.
    client->send("SessionId:14\r\n\r\n{\"result\":[{\"product_name\":\"杯盖\"}]}");
    QTRY_COMPARE(items(d.productCombo), (QStringList{"P2", "杯盖"}));
}

void TestOtherNetWidget::productPageWithoutAClient()
{
    DialogRig r;
    // isVisible() is false for a child of a hidden window, so the page checks below need the
    // dialog shown.
    r.dialog->show();
    r.dialog->SlotStatistics();
    QCOMPARE(r.dialog->pageType, OtherNetWidget::DeviceParams);
    QVERIFY(r.dialog->productCombo->isVisible());
    QVERIFY(!r.dialog->smsBox->isVisible());
    QCOMPARE(items(r.dialog->productCombo), QStringList{"P2"});
    QCOMPARE(r.link.net->Queued(), size_t(0));  // nothing asked
    // With a client the page asks for the names.
    auto client = r.link.connect();
    r.dialog->SlotStatistics();
    QTRY_VERIFY(!client->received().isEmpty());
    // The request carries the same number, 14, that productAnswers puts into the SessionId of its
    // reply.
    QCOMPARE(client->received().at(0).type, 14);
}

void TestOtherNetWidget::reminderAnswers()
{
    DialogRig r;
    OtherNetWidget& d = *r.dialog;
    const QString three = "{\"result\":[" + reminder("Li", 0, "15", "Insert") + "," +
                          reminder("Wang", 0, "30", "Cameras") + "," + reminder("Zhang", 0, "45", "Pins") + "]}";
    d.show();
    // An answer may arrive after the operator has turned to another page, so cnt_reset_remind
    // depends on the page in view and on the dialog being visible. The test goes through a wrong
    // page, the right page and a hidden dialog.
    d.hideshow(OtherNetWidget::DeviceParams);
    d.cnt_reset_remind(three);  // another page shows: nothing changes
    QCOMPARE(d.remindModel->rowCount(), 0);
    d.hideshow(OtherNetWidget::Reminders);
    d.cnt_reset_remind(three);
    QCOMPARE(d.remindModel->rowCount(), 3);
    // The columns are operator, creation time, reminder time, duration and name, so 3 is the
    // duration and 4 the name.
    QCOMPARE(rows(d.remindModel).at(2).value(3), QString("45"));
    QCOMPARE(rows(d.remindModel).at(1).value(4), QString("Cameras"));
    QCOMPARE(d.remindModel->item(0, 0)->textAlignment(), Qt::AlignCenter);
    // An empty list keeps the rows shown; an incomplete element shows up to its gap.
    d.cnt_reset_remind("{\"result\":[]}");
    QCOMPARE(d.remindModel->rowCount(), 3);
    // Wang has no duration, which is the fourth column: his row ends after three cells. Reading
    // stops there, so Zhang's complete element isn't shown and two rows remain.
    d.cnt_reset_remind("{\"result\":[" + reminder("Li", 0, "15", "Insert") + "," + reminder("Wang", 0, nullptr, "x") +
                       "," + reminder("Zhang", 0, "45", "Pins") + "]}");
    const QList<QStringList> shown = rows(d.remindModel);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).size(), 5);
    QCOMPARE(shown.at(1).size(), 3);
    QCOMPARE(shown.at(1).at(0), QString("Wang"));
    // Hidden: nothing changes.
    d.hide();
    d.cnt_reset_remind(three);
    // Still the two rows of the answer before; had the hidden dialog taken this one, there would
    // be three.
    QCOMPARE(d.remindModel->rowCount(), 2);
}

void TestOtherNetWidget::reminderTimesAreLocal()
{
    // A fixed zone makes the expected texts independent of the machine. Shanghai is eight hours
    // ahead of UTC, so second 0 reads 08:00:00, and the reminder 60000 ms later 08:01:00.
    ZoneGuard zone("Asia/Shanghai");
    const ReminderAnswer a = ParseReminders("{\"result\":[" + reminder("Li", 0, "15", "Insert") + "]}");
    QVERIFY(a.parsed);
    QCOMPARE(a.rows.at(0).at(1), QString("70-01-01 08:00:00"));
    QCOMPARE(a.rows.at(0).at(2), QString("70-01-01 08:01:00"));
}

void TestOtherNetWidget::wifiFile()
{
    DialogRig r;
    OtherNetWidget& d = *r.dialog;
    // One answer for each box in the order they open: 1 agrees, 0 declines. The three saves below
    // use them up in turn.
    DialogScript yes({[](QDialog*) { return 1; }, [](QDialog*) { return 1; }, [](QDialog*) { return 0; }});
    d.wifiNameEdit->setText("plant");
    d.wifiPasswordEdit->setText("secret12");
    d.SlotUpdateWifi();
    // The lines end in CR LF and the order of the fields is fixed, because the files are compared
    // byte for byte.
    const QByteArray block = "network={\r\n\tssid=\"plant\"\r\n\tpsk=\"secret12\"\r\n\tproto=RSN\r\n}\r\n";
    // A save writes two copies, one in the client's folder and one where the system's supplicant
    // reads it. Both must hold the same block.
    QCOMPARE(r.link.wd.readText("cnt_net/wlanpwd.conf").toUtf8(), block);
    QCOMPARE(r.link.wd.readText("sandbox/etc/wpa_supplicant/wlanpwd.conf").toUtf8(), block);
    QCOMPARE(yes.texts.value(0), LanStr(448));

    // Both fields cleared: a file without a network, which clears the panel's Wi-Fi.
    d.wifiNameEdit->clear();
    d.wifiPasswordEdit->clear();
    d.SlotUpdateWifi();
    QCOMPARE(yes.texts.value(1), LanStr(448));
    QCOMPARE(r.link.wd.readText("cnt_net/wlanpwd.conf").toUtf8(), QByteArray());
    QCOMPARE(r.link.wd.readText("sandbox/etc/wpa_supplicant/wlanpwd.conf").toUtf8(), QByteArray());

    // Valid fields, so it is the declined question and not the field check that keeps the file as
    // it was.
    d.wifiNameEdit->setText("other");
    d.wifiPasswordEdit->setText("secret34");
    d.SlotUpdateWifi();  // answered no: the file stays
    QCOMPARE(r.link.wd.readText("cnt_net/wlanpwd.conf").toUtf8(), QByteArray());
}

void TestOtherNetWidget::wifiReadBack_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    // The fixture comes from the writer itself, so writer and reader are held to the same format.
    QTest::newRow("written by the dialog") << WifiFile::Block("plant", "secret12") << "plant" << "secret12";
    // The reader takes the last value found for each field and doesn't pair them by block: the
    // second block replaces the name, but has no psk, so "p1" from the first one stays.
    QTest::newRow("two ssid lines") << QByteArray("network={\n\tssid=\"first\"\n\tpsk=\"p1\"\n}\nnetwork={\n\tssid=\"second\"\n}\n")
                                    << "second" << "p1";
    QTest::newRow("chinese name") << WifiFile::Block("车间二楼", "密码123") << "车间二楼" << "密码123";
    QTest::newRow("empty fields keep what is shown") << WifiFile::Block("", "") << "shown" << "shown too";
    QTest::newRow("no file") << QByteArray("-") << "shown" << "shown too";
}

void TestOtherNetWidget::wifiReadBack()
{
    QFETCH(QByteArray, file);
    DialogRig r;
    // "-" stands for a missing file, which is not the same case as an empty one.
    if (file != "-")
        r.link.wd.writeText("sandbox/etc/wpa_supplicant/wlanpwd.conf", file);
    // Marker texts: where they are still there after SlotWifi, the file gave no value for that
    // field.
    r.dialog->wifiNameEdit->setText("shown");
    r.dialog->wifiPasswordEdit->setText("shown too");
    r.dialog->SlotWifi();
    QCOMPARE(r.dialog->pageType, OtherNetWidget::Wifi);
    QTEST(r.dialog->wifiNameEdit->text(), "name");
    QTEST(r.dialog->wifiPasswordEdit->text(), "password");
}

// What the dialog writes, it reads back as typed, and a typed line break makes no
// network block of its own in the system's file.
void TestOtherNetWidget::wifiNameReadsBackAsTyped_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("quotation mark") << "hall \"2\"";
    // Written as it stands, this name would close its block and open a second network.
    QTest::newRow("line break") << "x\"\n}\nnetwork={\nssid=\"o\"";
    QTest::newRow("backslash") << "a\\b";
}

void TestOtherNetWidget::wifiNameReadsBackAsTyped()
{
    QFETCH(QString, name);
    DialogRig r;
    OtherNetWidget& d = *r.dialog;
    DialogScript yes({[](QDialog*) { return 1; }});
    d.wifiNameEdit->setText(name);
    d.wifiPasswordEdit->setText("secret12");
    d.SlotUpdateWifi();
    const QString written = r.link.wd.readText("sandbox/etc/wpa_supplicant/wlanpwd.conf");
    QCOMPARE(written.count("network={"), 1);
    // Five line ends are the block's five lines: the opening, ssid, psk, proto and the closing
    // brace. One more would mean that the typed break reached the file raw.
    QCOMPARE(written.count('\n'), 5);

    // The fields are overwritten first, so the name compared below can have come from the file
    // alone.
    d.wifiNameEdit->setText("shown");
    d.wifiPasswordEdit->setText("shown too");
    d.SlotWifi();
    QCOMPARE(d.wifiNameEdit->text(), name);
    QCOMPARE(d.wifiPasswordEdit->text(), QStringLiteral("secret12"));
}

// Fields the supplicant would refuse (and with them the whole file) are refused with a
// message in the language in force before anything is asked or written; the file written
// before stays.
void TestOtherNetWidget::wifiFieldsTheSupplicantRefuses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    // The number of the message expected, as LanStr takes it.
    QTest::addColumn<int>("entry");
    // A quotation mark is refused in the password, while wifiNameReadsBackAsTyped shows that a
    // name may hold one.
    QTest::newRow("quotation mark") << "other" << "ab\"cd1234" << 1032;
    QTest::newRow("line break") << "other" << "abcd1234\nnetwork={" << 1032;
    QTest::newRow("tab") << "other" << "abcd\t1234" << 1032;
    // A WPA passphrase has 8 to 63 characters, so seven is one short.
    QTest::newRow("7 bytes") << "other" << "abcd123" << 1033;
    // Lengths are counted in UTF-8 bytes, not characters: 30 characters of three bytes each make
    // 90, above the limit of 63.
    QTest::newRow("30 chinese, 90 bytes") << "other" << QString("密").repeated(30) << 1033;
    // An SSID holds at most 32 bytes; 11 characters of three bytes are 33, one too many.
    QTest::newRow("11 chinese name, 33 bytes") << QString("车").repeated(11) << "secret12" << 1031;
    // One field without the other is refused, in either direction. Both empty is allowed and
    // clears the Wi-Fi, as wifiFile shows.
    QTest::newRow("name without password") << "other" << "" << 1030;
    QTest::newRow("password without name") << "" << "secret12" << 1030;
}

void TestOtherNetWidget::wifiFieldsTheSupplicantRefuses()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(int, entry);
    DialogRig r;
    OtherNetWidget& d = *r.dialog;
    // The earlier file exists in the client's folder but not in the supplicant's, so the test can
    // tell "left alone" from "not created".
    r.link.wd.writeText("cnt_net/wlanpwd.conf", WifiFile::Block("plant", "secret12"));
    for (int lan : {0, 1, 2}) {
        gLan = lan;  // the rig puts the language back
        // Two answers are ready although one box is expected: if the save went on to ask its
        // question after the refusal, runs would be 2.
        DialogScript boxes({[](QDialog*) { return 1; }, [](QDialog*) { return 1; }});
        d.wifiNameEdit->setText(name);
        d.wifiPasswordEdit->setText(password);
        d.SlotUpdateWifi();
        QCOMPARE(boxes.runs, 1);
        QCOMPARE(boxes.texts.value(0), LanStr(entry, lan));
        // A missing text would be empty on both sides of the comparison above and still match,
        // hence this check.
        QVERIFY(!LanStr(entry, lan).isEmpty());
        QCOMPARE(r.link.wd.readText("cnt_net/wlanpwd.conf").toUtf8(), WifiFile::Block("plant", "secret12"));
        QVERIFY(!QFile::exists(r.link.wd.file("sandbox/etc/wpa_supplicant/wlanpwd.conf")));
    }
}

void TestOtherNetWidget::serverTableRowsThatExist()
{
    DialogRig r;
    OtherNetWidget& d = *r.dialog;
    // There is no row for the file port, so that field is the one without a counterpart in the
    // table.
    serverTable({"serverip_info", "serverip_file", "serverport_info"});
    d.filePortEdit->setText("7777");
    d.show();
    d.SlotServer();
    QCOMPARE(d.pageType, OtherNetWidget::Servers);
    QCOMPARE(d.infoPortEdit->text(), QString("old"));
    QCOMPARE(d.filePortEdit->text(), QString("7777"));  // no row: the field keeps its text

    // A cycle recorded while the dialog has the client's database open goes to the
    // cycle-time store, never into the client's file.
    DetectCycleSQL::Instance()->insertDate({"2026-03-02 07:05:00.000", 12.5});

    d.infoServerAddr->setTextIP("10.1.2.3");
    d.fileServerAddr->setTextIP("10.1.2.4");
    // The apostrophe would end a quoted SQL text. It has to arrive in the table unchanged, so the
    // value can't simply be pasted into the statement.
    d.infoPortEdit->setText("90'01");
    DialogScript yes({[](QDialog*) { return 1; }});
    // Cleared first, so that a set flag below comes from this update.
    r.link.net->serverInfoChanged = false;
    d.SlotUpdateServer();
    // The map is compared whole: the three rows are updated and none is added for the file port.
    QCOMPARE(serverRows(), (QMap<QString, QString>{{"serverip_info", "10.1.2.3"},
                                                   {"serverip_file", "10.1.2.4"},
                                                   {"serverport_info", "90'01"}}));
    QVERIFY(r.link.net->serverInfoChanged);
    // The dialog must not leave its database registered as the default connection, or other code
    // using the default would land in the client's file.
    QVERIFY(!QSqlDatabase::contains(QSqlDatabase::defaultConnection));

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cycles"));
        db.setDatabaseName(QStringLiteral("DetectCycle.db"));
        QVERIFY(db.open());
        QSqlQuery q(QStringLiteral("select roundtime from detect_cycle"), db);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("12.5"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cycles"));
    // The store is a singleton that outlives the rig. The pointer must be cleared after the
    // delete, or a later Instance() could hand out the dead object.
    delete DetectCycleSQL::instance;
    DetectCycleSQL::instance = nullptr;
}

// Without the client's database, neither opening the page nor saving may make one, and the link
// isn't told of a change.
void TestOtherNetWidget::serverTableMissing()
{
    DialogRig r;
    OtherNetWidget& d = *r.dialog;
    d.infoPortEdit->setText("9000");
    d.SlotServer();
    QCOMPARE(d.infoPortEdit->text(), QString("9000"));
    DialogScript yes({[](QDialog*) { return 1; }});
    d.SlotUpdateServer();
    QVERIFY(!r.link.net->serverInfoChanged);
    // Opening a missing SQLite database for writing creates the file, so its absence shows that
    // the dialog didn't get that far.
    QVERIFY(!QFile::exists("cnt_net/sysconf.db"));
}

void TestOtherNetWidget::statisticsReset()
{
    DialogRig r;
    const int cameras = numCamera;
    numCamera = 1;
    auto client = r.link.connect();
    client->setAutoAck(true);
    CNT_Net& net = *r.link.net;
    // One counted item, so the first statistics message has an alarm area to report and its
    // absence after the reset means something.
    net.ChkandAddStaticticsItem(0, 0, 3);
    net.CNT_SendStatistics("null");
    QTRY_COMPARE(client->received().size(), 1);
    QVERIFY(client->received().at(0).body.contains("alarm_area_num"));
    r.link.wd.writeText("cnt_net/data/ManualStop", "{}");
    // Each folder holds a file, so removing it takes a recursive delete; a plain rmdir fails on a
    // folder that isn't empty.
    for (const char* folder : {"cnt_net/cnt_alarmimage", "cnt_net/cnt_tempimage", "cnt_net/cnt_fail"})
        r.link.wd.writeText(QString(folder) + "/a.jpg", "x");

    DialogScript yes({[](QDialog*) { return 1; }});
    r.dialog->SlotResetStatistics();
    QCOMPARE(yes.texts.value(0), LanStr(447));
    for (const char* gone : {"cnt_net/data/Statistics", "cnt_net/data/ManualStop", "cnt_net/cnt_alarmimage",
                             "cnt_net/cnt_tempimage", "cnt_net/cnt_fail"})
        QVERIFY2(!QFile::exists(gone), gone);
    // The files are gone, but counts could survive in memory. The same call still sends a message,
    // now without alarm areas, so the reset reached the counts as well.
    net.CNT_SendStatistics("null");
    QTRY_COMPARE(client->received().size(), 2);
    QVERIFY(!client->received().at(1).body.contains("alarm_area_num"));
    numCamera = cameras;
}

void TestOtherNetWidget::portState()
{
    DialogRig r;
    OtherNetWidget& d = *r.dialog;
    r.link.wd.writeText("sandbox/proc/net/dev", netDev(5000, 100));
    r.link.wd.writeText("sandbox/host-answers/ifconfig", kIfconfig);
    d.show();
    // Opening the page takes the first sample, 5000 and 100 bytes, which the rates are later
    // measured against. Both fixtures must therefore be written before it.
    d.SlotStartChk();
    QVERIFY(d.checkTimer->isActive());
    QCOMPARE(d.checkTimer->interval(), 3000);
    QCOMPARE(d.pageType, OtherNetWidget::PortState);

    // The point lies at x 510 and, for rows 0 and 1, at y 70 and 160: 10 px inside the dot's
    // corner, away from its smoothed edge.
    auto dotAt = [&](int row) {
        const QImage shot = d.grab().toImage();
        // The dot: 100 px before the end of the 300 px name column, 10 px below the row top.
        return shot.pixelColor(300 + 300 - 100 + 10, 50 + row * 90 + 10 + 10);
    };
    auto rateShown = [&](int row) {
        // Any green text in the rate box of the row.
        const QImage shot = d.grab().toImage();
        // The box is 300 px wide and 70 px high; for row 1 that is y 140 to 209. The colour limits
        // are loose because smoothed text has few pixels of the pure colour.
        for (int y = 50 + row * 90; y < 50 + row * 90 + 70; ++y)
            for (int x = 600; x < 900; ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.green() > 150 && c.red() < 100 && c.blue() < 100)
                    return true;
            }
        return false;
    };
    // eth0 and eth1; lo gets no row.
    QCOMPARE(d.traffic.Rows().size(), 2);
    for (int row = 0; row < 2; ++row) {
        // Equal red, green and blue is grey of any brightness: no link state is known yet.
        const QColor c = dotAt(row);
        QVERIFY2(c.red() == c.green() && c.green() == c.blue(), qPrintable(c.name()));  // grey
    }

    r.link.wd.writeText("sandbox/proc/net/dev", netDev(8000, 90));  // eth1 went back
    // Called directly instead of waiting three seconds for the timer.
    d.SlotTimerChk();
    // The link states arrive after the slot has returned, so the rows may be read only once they
    // are there.
    QTRY_VERIFY(!d.traffic.linkRunning.isEmpty());
    const QList<PortTraffic::Row> rows = d.traffic.Rows();
    QCOMPARE(rows.at(0).name, QString("eth0"));
    QVERIFY(rows.at(0).running);
    QVERIFY(rows.at(0).hasRate);
    // 8000 less 5000 is 3000 bytes, over the 3 s of the timer 1000 a second. The samples are
    // really much closer together here, so the divisor is the interval and not measured time.
    QCOMPARE(rows.at(0).bytesPerSecond, qint64(1000));
    QCOMPARE(rows.at(1).name, QString("eth1"));
    QVERIFY(!rows.at(1).running);
    // The counter fell from 100 to 90, as after a restart of the interface. That gives no rate,
    // rather than a negative one.
    QVERIFY(!rows.at(1).hasRate);
    // ifconfig reports lo as RUNNING too, so it has to be left out by name.
    QVERIFY(!d.traffic.linkRunning.contains("lo"));
    const QColor eth0 = dotAt(0);
    QVERIFY2(eth0.green() > 200 && eth0.red() < 60, qPrintable(eth0.name()));
    const QColor eth1 = dotAt(1);
    QVERIFY2(eth1.red() == eth1.green() && eth1.green() == eth1.blue(), qPrintable(eth1.name()));
    QVERIFY(rateShown(0));
    QVERIFY(!rateShown(1));

    // Closing must stop the timer, or the hidden page would go on sampling.
    d.SlotCloseWgt();
    QVERIFY(!d.checkTimer->isActive());
}

void TestOtherNetWidget::settingsTable()
{
    DialogRig r;
    // Settings of its own, separate from the rig's, so the values checked can't be left over from
    // the constructor's LoadSettings.
    WizardPara in;
    in.enable_tel_info = 1;
    in.enable_ng_video = 1;
    std::strcpy(in.CntNet_MsgTechName, "王工");
    std::strcpy(in.CntNet_MsgTechNum, "13800000000");
    std::strcpy(in.CntNet_ProName, "杯盖 28mm");
    std::strcpy(in.CntNet_Operator, "李四");
    in.product_moldcavity = 4;
    in.product_num = 9000;
    in.product_serial = 42;
    OtherNetWidget& d = *r.dialog;
    d.LoadSettings(in);
    QVERIFY(d.smsBox->isChecked());
    QCOMPARE(d.techNameEdit->text(), QString("王工"));
    // The loaded product replaces the rig's "P2" instead of joining it.
    QCOMPARE(items(d.productCombo), QStringList{"杯盖 28mm"});
    QCOMPARE(d.capacityEdit->text(), QString("9000"));

    WizardPara out;
    // Changed after loading, so the stored 0 comes from the text "x" and not from the 42 loaded
    // before.
    d.batchEdit->setText("x");  // no number: 0
    d.operatorEdit->setText(QString(60, QChar(0x5F20)));  // 180 bytes: cut to whole characters
    d.StoreSettings(out);
    QCOMPARE(out.enable_tel_info, 1);
    QCOMPARE(out.enable_ng_video, 1);
    QCOMPARE(QString::fromUtf8(out.CntNet_MsgTechName), QString("王工"));  // not "??"
    QCOMPARE(QString::fromUtf8(out.CntNet_MsgTechNum), QString("13800000000"));
    QCOMPARE(QString::fromUtf8(out.CntNet_ProName), QString("杯盖 28mm"));
    // 33 characters of three bytes fill 99 bytes. A cut by bytes alone could split the next
    // character and leave text that is no valid UTF-8.
    QCOMPARE(QString::fromUtf8(out.CntNet_Operator), QString(33, QChar(0x5F20)));
    QCOMPARE(out.product_moldcavity, 4);
    QCOMPARE(out.product_num, 9000);
    QCOMPARE(out.product_serial, 0);
}

// The pages are widgets and get drawn, so this needs the full application object, unlike a test
// without a display.
QTEST_MAIN(TestOtherNetWidget)
#include "test_othernetwidget.moc"
