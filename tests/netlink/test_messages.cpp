// The bodies of the plant link's messages, byte for byte, as a client on the loopback
// interface receives them.

#include "buildpaths.h"

#include "support/linkrig.h"

#include "camera/cameraglobals.h"
#include "core/wizardpara.h"
#include "core/wizardparafields.h"
#include "core/cycleglobals.h"
#include "netlink/linkseams.h"
#include "netlink/parammessage.h"
#include "vision/cammersingleton.h"
#include "vision/paramroi.h"

#include <QFile>
#include <QTest>

#include <cstring>

namespace {

// Restores the globals the messages read.
struct GlobalsGuard {
    // Copies whole arrays, so the saved members must keep the same element types and dimensions as
    // the globals they mirror.
    GlobalsGuard()
    {
        std::memcpy(all, gAllNum, sizeof all);
        std::memcpy(fail, gFailNum, sizeof fail);
        std::memcpy(serial, gSerialNB, sizeof serial);
        cameras = numCamera;
        lan = gLan;
    }
    ~GlobalsGuard()
    {
        std::memcpy(gAllNum, all, sizeof all);
        std::memcpy(gFailNum, fail, sizeof fail);
        std::memcpy(gSerialNB, serial, sizeof serial);
        numCamera = cameras;
        gLan = lan;
        // Hooks are cleared, not put back to an earlier value. The tests' lambdas refer to their
        // own locals, which are gone once the test returns.
        LinkSeams::SetRunStateHook(nullptr);
        LinkSeams::SetFirstImageStateHook(nullptr);
        LinkSeams::SetRegionRecordHook(nullptr);
    }
    int all[8];
    int fail[8];
    char serial[8][100];
    int cameras;
    int lan;
};

// A link with an acknowledging client; next() is the body of the next message.
struct MessageRig {
    // client is initialised from rig, which works because rig is declared before it. On the way
    // out the order reverses: the client goes first, then the link, then the globals are restored.
    MessageRig() : client(rig.connect()) { client->setAutoAck(true); }

    // Hands out messages strictly in order of arrival. If none comes in time the result has type
    // -1 and an empty body, so the caller's comparison fails instead of reading past the list, and
    // seen does not move.
    LinkClient::Message next()
    {
        const int want = seen + 1;
        if (!WaitUntil([&] { return client->received().size() >= want; }))
            return {-1, QByteArray()};
        return client->received().at(seen++);
    }
    // Waits for the queue to empty first, then checks that the client holds no message the test
    // has not read with next().
    bool nothingMore()
    {
        return WaitUntil([&] { return rig.net->Queued() == 0; }) && client->received().size() == seen;
    }

    GlobalsGuard globals;
    LinkRig rig;
    std::unique_ptr<LinkClient> client;
    int seen = 0;
};

// Every integer word of the record holds its own word number, so each member of the
// parameter message shows which word it was read from.
void fillWithWordNumbers(WizardPara& para)
{
    for (const ParamField& f : WizardParaFields()) {
        // Global fields do not live in the record, so an offset from its start would mean nothing
        // for them. Text fields are left alone too.
        if (f.global || f.type != ParamType::Int)
            continue;
        for (int e = 0; e < f.count; ++e) {
            // The value is the byte offset divided by sizeof(int): with four-byte ints, an array
            // starting at byte 40 gets 10, 11, 12 and so on. A member read from the wrong place
            // then shows up as a wrong number.
            int* word = f.ints(para) + e;
            *word = int((reinterpret_cast<char*>(word) - reinterpret_cast<char*>(&para)) / int(sizeof(int)));
        }
    }
}

// Taking the array by reference keeps sizeof at 100. The field is zeroed and at most 99 bytes are
// copied, so it stays terminated and no rest of a longer old text remains.
void setText(char (&field)[100], const char* text)
{
    std::memset(field, 0, sizeof field);
    std::strncpy(field, text, sizeof field - 1);
}

QByteArray utc(const QDateTime& time)
{
    return QByteArray::number(time.toMSecsSinceEpoch());
}

}  // namespace

class TestMessages : public QObject {
    Q_OBJECT
private slots:
    void keyValueBodies_data();
    void keyValueBodies();
    void parameterMessage();
    void parameterMembersReadTheFieldTable();
    void regionMessage();
    void cycleResultMessage();
    void alarmClearedMessage();
    void manualStop();
    void switchedOffTypesBuildNothing();
};

// kind picks the call made in keyValueBodies(), type is the message number expected on the wire,
// and @ stands for a time that is only known when the test runs.
void TestMessages::keyValueBodies_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("record") << 1 << 1 << QByteArray("device_id=panel-07&operater=Primary&utc=@&description=Camera 1 template added");
    // The text must arrive exactly as given: & is not escaped even though it also separates the
    // pairs, and %1 and %2 are not taken as places to fill in.
    QTest::newRow("record, & and %1 in the text") << 2 << 1 << QByteArray("device_id=panel-07&operater=高级&utc=@&description=a&b=c %1 %2");
    QTest::newRow("alarm picture") << 3 << 5 << QByteArray("/work/alarmimage/cammer1/1/NG-1.jpg");
    QTest::newRow("template picture") << 4 << 6 << QByteArray("/work/cammer11/template3.bmp");
    // Camera 2 and stage 1 are sent as passed here, whereas the alarm text below turns stage 1
    // into check_id 2. The two messages count differently.
    QTest::newRow("template deleted") << 5 << 11 << QByteArray("deviceId=panel-07&cameraId=2&detectId=1&template=template3.bmp&utc=@&operator=--");
    // An empty body is right for this one and for the reminders: the message type alone is the
    // request.
    QTest::newRow("product names") << 6 << 14 << QByteArray();
    QTest::newRow("NG video") << 7 << 15 << QByteArray("device_id=panel-07&camera_id=1&product=no set&isng=1");
    QTest::newRow("alarm text, stage 1") << 8 << 16 << QByteArray("device_id=panel-07&check_id=2&product_count=3&worker_name=王工&mobile=13800000000");
    QTest::newRow("reminders") << 9 << 17 << QByteArray();
}

void TestMessages::keyValueBodies()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, body);
    MessageRig m;
    CNT_Net& net = *m.rig.net;
    setText(m.rig.para->CntNet_MsgTechName, "王工");
    setText(m.rig.para->CntNet_MsgTechNum, "13800000000");
    // Thirty seconds before the rig's clock, so a record that carried the sending time instead of
    // the time it was given would fail.
    const QDateTime when = m.rig.now().addSecs(-30);
    switch (kind) {
    case 1: net.CNT_SendRecord(when, "Primary", "Camera 1 template added"); break;
    case 2: net.CNT_SendRecord(when, QString::fromUtf8("高级"), "a&b=c %1 %2"); break;
    case 3: net.CNT_SendAlarmPic("/work/alarmimage/cammer1/1/NG-1.jpg"); break;
    case 4: net.CNT_SendTempPic("/work/cammer11/template3.bmp"); break;
    case 5: net.CNT_SendDelTempPic(2, 1, "template3.bmp"); break;
    case 6: net.CNT_SendGetProduct(); break;
    case 7: net.CNT_SendSaveNgVideo(1, 1); break;
    case 8: net.CNT_SendTelInfo(1, 3); break;
    case 9: net.CNT_SendGetRemindList(); break;
    }
    // Kinds 1 and 2 carry the time passed to the call, the others the rig's current time. Bodies
    // without @ are unchanged.
    body.replace("@", utc(kind <= 2 ? when : m.rig.now()));
    const LinkClient::Message got = m.next();
    QTEST(got.type, "type");
    QCOMPARE(got.body, body);
    QVERIFY(m.nothingMore());
}

void TestMessages::parameterMessage()
{
    MessageRig m;
    WizardPara& para = *m.rig.para;
    // Has to run before the values below are set, since it writes every non-global integer field
    // of the record.
    fillWithWordNumbers(para);
    // The quotation mark checks that text is escaped for JSON, and the & that it passes through
    // this message unharmed.
    setText(para.password, "p&ss\"word");
    gLan = 2;
    std::memset(gSerialNB, 0, sizeof gSerialNB);
    for (int i = 0; i < 8; ++i) {
        std::strcpy(gSerialNB[i], "0");
        // The two counters get separate ranges, 100 to 107 and 10 to 17, so a swapped array or a
        // shifted index shows in the body.
        gAllNum[i] = 100 + i;
        gFailNum[i] = 10 + i;
    }
    std::strcpy(gSerialNB[0], "KE0123");
    para.local_addr_1[0] = 192;
    para.local_addr_1[1] = 168;
    para.local_addr_1[2] = 1;
    para.local_addr_1[3] = 10;
    m.rig.net->CNT_SendParam();
    const LinkClient::Message got = m.next();
    QCOMPARE(got.type, 2);
    QFile golden(QStringLiteral(MOULD_TEST_SOURCE_DIR "/netlink/fixtures/param_message.json"));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    QCOMPARE(got.body, golden.readAll());
}

// Guards the table itself, without a link: a member that is read from the record must find its
// field. Other kinds have no such source and are let through.
void TestMessages::parameterMembersReadTheFieldTable()
{
    for (const ParamMessageMember& member : ParamMessageMembers()) {
        const bool readsField = member.kind == ParamMessageMember::Kind::Word ||
                                member.kind == ParamMessageMember::Kind::Text ||
                                member.kind == ParamMessageMember::Kind::Address;
        // The member's name is the failure text, so a broken entry can be found without stepping
        // through the loop.
        QVERIFY2(!readsField || member.source(), member.member);
    }
}

void TestMessages::regionMessage()
{
    MessageRig m;
    CammerSingleton record(1);
    record.roi_count[2] = 4;
    // Each region gets its own value in every list: region 2 has 12, 22 and 32. Mixed-up lists or
    // regions therefore cannot give the expected body.
    for (int i = 0; i < 4; ++i) {
        record.min_size[2][i] = 10 + i;
        record.sensibility[2][i] = 20 + i;
        record.max_area[2][i] = 30 + i;
        record.algorithm[2][i] = i;
        // Runs backwards, 3 to 0, so that it cannot be mistaken for the region's own index. Unlike
        // the lists above, it is indexed by region only.
        record.output_point[i] = 3 - i;
    }
    record.roi_type[2][0] = CammerSingleton::kRect;
    // setCoords takes two corners, not a corner and a size: the region runs from (45, 100) to
    // (150, 180).
    record.rect_shape[2][0].rect.setCoords(45, 100, 150, 180);
    record.roi_type[2][1] = CammerSingleton::kCircle;
    record.circle_shape[2][1].centre_x = 200;
    record.circle_shape[2][1].centre_y = 150;
    record.circle_shape[2][1].radius = 30;
    record.circle_shape[2][1].inner_radius = 5;
    record.roi_type[2][2] = CammerSingleton::kPolygon;
    record.polygon_shape[2][2].points = {{1, 2}, {30, 2}, {40, 20}, {15, 35}, {0, 18}};
    // The last region has a type number but no shape filled in, so the message is also checked for
    // a region without coordinates.
    record.roi_type[2][3] = 3;
    LinkSeams::SetRegionRecordHook([&](int camera) { return camera == 1 ? &record : nullptr; });

    // Three calls but only two messages: stage index 2 has four regions, stage index 5 has none
    // and still reports an empty list, and camera slot 0 has no record.
    m.rig.net->CNT_SendROIParam(1, 2);
    m.rig.net->CNT_SendROIParam(1, 5);
    m.rig.net->CNT_SendROIParam(0, 2);  // a slot without a record reports nothing
    const LinkClient::Message regions = m.next();
    QCOMPARE(regions.type, 8);
    QFile golden(QStringLiteral(MOULD_TEST_SOURCE_DIR "/netlink/fixtures/region_message.json"));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    QCOMPARE(regions.body, golden.readAll());
    const LinkClient::Message empty = m.next();
    // The indices 1 and 5 go out counted from one, the camera as the string "2" and the stage as
    // the number 6.
    QCOMPARE(empty.body, QByteArray("{\n\t\"device_id\":\t\"panel-07\",\n\t\"camera_id\":\t\"2\",\n\t\"detect\":\t6,\n"
                                    "\t\"count\":\t0,\n\t\"roi\":\t[]\n}"));
    QVERIFY(m.nothingMore());
}

void TestMessages::cycleResultMessage()
{
    MessageRig m;
    WizardPara& para = *m.rig.para;
    setText(para.CntNet_ProName, "外壳 A-7");
    setText(para.CntNet_Operator, "张三");
    para.product_serial = 42;
    para.product_num = 5000;
    para.product_moldcavity = 4;
    // Only camera indices 0 and 1 are open, which is what makes the last result row one for a
    // camera that is not there.
    numCamera = 2;
    gAllNum[0] = 120;
    gFailNum[0] = 3;
    gAllNum[1] = 118;
    gFailNum[1] = 1;
    LinkSeams::SetRunStateHook([] { return 1; });
    // The first number of a row is the camera and the second the stage, both counted from zero.
    // The rows of camera 0 are deliberately split by one of camera 1.
    const QList<param_roi> results = {
        {0, 1, 0, 2, 35, 0, 30, 0},
        {1, 1, 4, 5, 96, 80, -1, 1},
        {0, 1, 2, 1, 12, 10, 200, 1},
        {1, 5, 0, 2, 7, 0, 30, 1},    // stage 6: its camera is there, the stage is not
        {2, 1, 0, 2, 7, 0, 30, 1},    // camera 3 is not opened
    };
    m.rig.net->CNT_SendStatistics_Once(results, true, 2);
    const LinkClient::Message got = m.next();
    QCOMPARE(got.type, 18);
    QFile golden(QStringLiteral(MOULD_TEST_SOURCE_DIR "/netlink/fixtures/cycle_result_message.json"));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    // The fixture is fixed text, so its time marker is replaced with the rig's clock before
    // comparing.
    QCOMPARE(got.body, golden.readAll().replace("@utc", utc(m.rig.now())));
    // The link keeps the time of the cycle result. A later alarm-cleared message sends it as
    // bind_utc, which ties the two together.
    QCOMPARE(m.rig.net->bindUtc, m.rig.now().toMSecsSinceEpoch());

    // Manual snapshots of the mould stage, and a code that means nothing.
    for (const auto& [code, text] : {std::pair{-2, "模腔手动抓拍"}, {-1, "成品手动抓拍"}, {1, "开模到位"}, {3, "顶针"}, {7, ""}}) {
        m.rig.net->CNT_SendStatistics_Once({}, false, code);
        // Matching up to the closing quote and comma makes the text exact. For code 7 it shows
        // that the value is empty, not merely that the key is present.
        QVERIFY(m.next().body.contains(QByteArray("\"detect_method\":\t\"") + text + "\",\n"));
    }
}

void TestMessages::alarmClearedMessage()
{
    MessageRig m;
    setText(m.rig.para->CntNet_Operator, "张三");
    int imageState = 4;
    // Captures by reference, so changing imageState below changes what the next message sees.
    LinkSeams::SetFirstImageStateHook([&] { return imageState; });
    // Sent before any cycle result, so there is no time to refer to and bind_utc must be 0.
    m.rig.net->CNT_SendCancle();  // no cycle result yet
    const QDateTime resultTime = m.rig.now();
    m.rig.net->CNT_SendStatistics_Once({}, true, 1);
    // Moves the clock on by 90 seconds so that bind_utc and utc differ in the second message and
    // cannot be swapped unnoticed.
    m.rig.setNow(m.rig.now().addSecs(90));
    imageState = 0;
    m.rig.net->CNT_SendCancle();

    const QByteArray head = "{\n\t\"device_id\":\t\"panel-07\",\n\t\"bind_utc\":\t";
    QCOMPARE(m.next().body, head + "0,\n\t\"utc\":\t" + utc(resultTime) +
                                ",\n\t\"method\":\t\"不检测此模解除\",\n\t\"product_operator\":\t\"张三\"\n}");
    // The cycle result lies between the two cleared messages and has to be read off to reach the
    // second.
    QCOMPARE(m.next().type, 18);
    QCOMPARE(m.next().body, head + utc(resultTime) + ",\n\t\"utc\":\t" + utc(m.rig.now()) +
                                ",\n\t\"method\":\t\"\",\n\t\"product_operator\":\t\"张三\"\n}");
}

void TestMessages::manualStop()
{
    MessageRig m;
    setText(m.rig.para->CntNet_Operator, "李四");
    int runState = 3;
    LinkSeams::SetRunStateHook([&] { return runState; });
    const QDateTime stop = m.rig.now();  // 07:05
    // Run state 3 makes this call report a stop, and run state 1 makes the later calls report a
    // start.
    m.rig.net->CNT_SendManualStop();
    runState = 1;
    // 2730 seconds are 45.5 minutes. The expected length is 45, so part minutes are dropped rather
    // than rounded up.
    m.rig.setNow(stop.addSecs(45 * 60 + 30));  // 07:50:30
    m.rig.net->CNT_SendManualStop();
    m.rig.setNow(stop.addSecs(3600));
    m.rig.net->CNT_SendManualStop();  // a start with no open stop: slot and length stay

    // All three bodies carry the time of the stop as utc, also those sent at the start. Only the
    // state, the slot and the length vary.
    auto body = [&](int state, const char* slot, int minutes) {
        return "{\n\t\"device_id\":\t\"panel-07\",\n\t\"state\":\t" + QByteArray::number(state) + ",\n\t\"utc\":\t" +
               utc(stop) + ",\n\t\"stop_check_timeslot\":\t\"" + slot + "\",\n\t\"stop_check_timelen\":\t" +
               QByteArray::number(minutes) +
               ",\n\t\"timeout_time\":\t0,\n\t\"operator_id\":\t\"李四\",\n\t\"disalarm_operator_id\":\t\"李四\","
               "\n\t\"stop_check_reason\":\t\"--\"\n}";
    };
    const LinkClient::Message stopped = m.next();
    QCOMPARE(stopped.type, 10);
    // While the stop is open its end is written as --:--, which after the separating dash gives
    // 07:05---:-- and a length of 0.
    QCOMPARE(stopped.body, body(1, "07:05---:--", 0));
    QCOMPARE(m.next().body, body(0, "07:05-07:50", 45));
    QCOMPARE(m.next().body, body(0, "07:05-07:50", 45));
    // The file holds the same text as the last message sent.
    QCOMPARE(m.rig.wd.readText("cnt_net/data/ManualStop").toUtf8(), body(0, "07:05-07:50", 45));
}

void TestMessages::switchedOffTypesBuildNothing()
{
    // There is no MessageRig here, so the guard is needed by itself. Declared first, it clears the
    // hook only after the link is destroyed.
    GlobalsGuard globals;
    WorkDir wd;
    QVERIFY(SetParamRow("CntNet", "1 1 3 0 0 6 1 10000"));
    // The keys are message types: 10 is the manual stop, 18 the cycle result and 1 the record. The
    // file is written before the link is constructed.
    wd.writeText("cnt_net/whichsend.config", R"({"10":false,"18":false,"1":false})");
    CNT_Net net(LinkRig::ShortTiming());
    // Without this check an empty queue could simply mean that the link is closed.
    QVERIFY(net.linkOpen);
    LinkSeams::SetRunStateHook([] { return 3; });
    net.CNT_SendManualStop();
    net.CNT_SendStatistics_Once({{0, 0, 0, 0, 0, 0, 0, 0}}, true, 1);
    net.CNT_SendRecord(QDateTime::currentDateTime(), "Primary", "x");
    QCOMPARE(net.Queued(), size_t(0));
    // A switched-off type leaves no side effects either: no bind time, no stop slot and no file on
    // disk.
    QCOMPARE(net.bindUtc, 0);
    QCOMPARE(net.manualStop.stop_check_timeslot, QByteArray());
    QVERIFY(!QFile::exists("cnt_net/data/ManualStop"));
    net.CNT_SendGetProduct();  // others still go
    // Type 14 is not listed in the config and is still queued. No client is connected, so the
    // message stays there to be counted.
    QCOMPARE(net.Queued(), size_t(1));
}

QTEST_GUILESS_MAIN(TestMessages)
#include "test_messages.moc"
