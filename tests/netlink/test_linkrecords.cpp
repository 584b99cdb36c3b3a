// The link's own records: loading the record files at start, counting region failures
// and alarm stops, and the statistics message (type 7) with its file.

#include "support/linkrig.h"

#include "camera/cameraglobals.h"
#include "core/windowlink.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "netlink/linkjson.h"
#include "netlink/linkrecords.h"
#include "netlink/linkseams.h"

#include <QFile>
#include <QTest>

#include <cstring>
#include <thread>

namespace {

// Puts back the counters and the camera count the statistics read.
struct CountersGuard {
    CountersGuard()
    {
        // sizeof gives the full eight ints because all and fail are arrays here, not pointers, so
        // gAllNum and gFailNum must hold at least eight entries.
        std::memcpy(all, gAllNum, sizeof all);
        std::memcpy(fail, gFailNum, sizeof fail);
        cameras = numCamera;
    }
    ~CountersGuard()
    {
        // Runs also when a failed check returns early from a test, so changed counts never reach
        // the next one. The run state hook is cleared rather than put back: a test may set it and
        // leave the removal to this guard.
        std::memcpy(gAllNum, all, sizeof all);
        std::memcpy(gFailNum, fail, sizeof fail);
        numCamera = cameras;
        LinkSeams::SetRunStateHook(nullptr);
    }
    int all[8];
    int fail[8];
    int cameras;
};

// Both paths are relative, so QFile resolves them against the current directory of the process.
const char* const kStatistics = "cnt_net/data/Statistics";
const char* const kManualStop = "cnt_net/data/ManualStop";

// A parsed body; members read by path ("camera.ng.0.ng_monitors.1.alarm.0.alarm_result").
struct Json {
    // The length is passed along, so parsing doesn't depend on a terminating zero. Text that
    // doesn't parse leaves doc null, which valid() reports and the readers below tolerate.
    explicit Json(const QByteArray& text) : doc(cJSON_ParseWithLength(text.constData(), size_t(text.size()))) {}
    // The returned item belongs to doc and must not be used after this Json is gone. number() and
    // text() hand out copies, so they also work on a temporary.
    const cJSON* at(const QByteArray& path) const
    {
        const cJSON* item = doc.get();
        // A step that reads as an integer is taken as a position, anything else as a member name:
        // "camera.ng.0.camera_id" goes through two members, the first array entry and then a
        // member. A step that finds nothing yields null, and cJSON passes null on through the
        // remaining steps.
        for (const QByteArray& step : path.split('.')) {
            bool index = false;
            const int n = step.toInt(&index);
            item = index ? cJSON_GetArrayItem(item, n) : cJSON_GetObjectItemCaseSensitive(item, step.constData());
        }
        return item;
    }
    double number(const QByteArray& path) const
    {
        const cJSON* item = at(path);
        // A missing member or one of another type must not look like a real count of 0, so it
        // gives a value that no test expects.
        return cJSON_IsNumber(item) ? item->valuedouble : -12345;
    }
    QByteArray text(const QByteArray& path) const
    {
        const cJSON* item = at(path);
        return cJSON_IsString(item) ? QByteArray(item->valuestring) : QByteArray("<none>");
    }
    // cJSON gives 0 for null, so a missing array and an empty one look the same here.
    int size(const QByteArray& path) const { return cJSON_GetArraySize(at(path)); }
    bool valid() const { return doc != nullptr; }
    CJsonDoc doc;
};

// Inputs of a statistics message with nothing counted yet.
StatisticsInputs inputs(int* all, int* fail, int cameras)
{
    // The two count arrays are handed on as pointers, so the caller's arrays must outlive the
    // result. Changing them before the body is built changes the message.
    StatisticsInputs in;
    in.deviceId = QStringLiteral("panel-07");
    in.nowMs = 1'700'000'000'000;
    in.cameras = cameras;
    in.allNum = all;
    in.failNum = fail;
    in.productNum = 500;
    return in;
}

// A record file as the program writes it: the body of a statistics message with the
// given failures (camera, step, region).
QByteArray statisticsFile(const QList<std::array<int, 3>>& failures, int cameras = 2)
{
    // The failures are zero-based while the file counts from one: {1, 1, 0} is written as
    // camera_id "2", time 2 and alarm_area_num 1. Tests that edit the text search for the written
    // form.
    CNT_Path_Statistics record;
    for (const auto& f : failures)
        AddStatisticsItem(record, f[0], f[1], f[2]);
    // Camera 1 has the highest counts of both kinds, so the totals in the file are 40 watched and
    // 4 NG.
    int all[8] = {40, 30, 0, 0, 0, 0, 0, 0};
    int fail[8] = {4, 3, 0, 0, 0, 0, 0, 0};
    StatisticsInputs in = inputs(all, fail, cameras);
    in.productName = "Cap 28mm";
    in.productSerial = 7;
    QByteArray body;
    BuildStatisticsBody(record, in, &body);
    return body;
}

// A link with an acknowledging client.
struct StatisticsRig {
    StatisticsRig() : rig(LinkRig::PatientTiming())
    {
        numCamera = 2;
        client = rig.connect();
        // An acknowledgement takes a message off the queue, and sent() waits for the queue to
        // become empty.
        client->setAutoAck(true);
    }
    // Statistics messages received so far.
    QList<QByteArray> statistics()
    {
        QList<QByteArray> out;
        for (const LinkClient::Message& m : client->received())
            if (m.type == 7)
                out << m.body;
        return out;
    }
    // True if exactly count statistics messages arrived. The order of the waits matters: a message
    // leaves the queue after the client has acknowledged it, so once the queue is empty a surplus
    // message has been received too and fails the last comparison. With 0 the first wait ends at
    // once and the empty queue shows that nothing is still on its way.
    bool sent(int count)
    {
        return WaitUntil([&] { return statistics().size() >= count; }) &&
               WaitUntil([&] { return rig.net->Queued() == 0; }) && statistics().size() == count;
    }

    // The order of these members is needed: the counters are saved before the constructor body
    // sets numCamera, and destruction runs backwards, so the client goes first, then the link, and
    // the globals are put back last.
    CountersGuard counters;
    LinkRig rig;
    std::unique_ptr<LinkClient> client;
};

}  // namespace

// Slots ending in _data fill the table for the slot of the same name, which runs once per row. The
// tests up to regionFailuresBecomeAreas build a body directly from a record made by hand; later
// ones go through a link with its record files.
class TestLinkRecords : public QObject {
    Q_OBJECT
private slots:
    void countsAndRates_data();
    void countsAndRates();
    void stoppedTimeLowersWatchedTime();
    void regionFailuresBecomeAreas();
    void meanAlarmStopKeepsTheNewest100();
    void messageIsTheFileAndSurvivesARestart();
    void statisticsLoads_data();
    void statisticsLoads();
    void unparsableFileIsLeftUntilTheNextMessage();
    void indexOutsideTheCamerasRecovers_data();
    void indexOutsideTheCamerasRecovers();
    void manualStopLoads_data();
    void manualStopLoads();
    void countingAndSendingFromTwoThreads();
};

void TestLinkRecords::countsAndRates_data()
{
    // The totals are the largest count of each kind, not sums, and may come from different
    // cameras: in the first row 50 is from camera 2 and 5 from camera 1. Rates are parts of
    // 10,000, so 5 of 50 gives 1000, and camera 1 with 5 of 10 gives 5000 both ways.
    QTest::addColumn<QList<int>>("all");
    QTest::addColumn<QList<int>>("fail");
    QTest::addColumn<int>("watch");
    QTest::addColumn<int>("ng");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("okRate");  // of camera 1
    QTest::addColumn<int>("ngRate");
    QTest::newRow("three cameras") << QList<int>{10, 50, 20} << QList<int>{5, 1, 2} << 50 << 5 << 1000 << 5000 << 5000;
    // With nothing watched there is nothing to divide by, and the rates must come out as 0.
    QTest::newRow("nothing counted") << QList<int>{0, 0} << QList<int>{0, 0} << 0 << 0 << 0 << 0 << 0;
    // Counts times 10,000 outgrow 32 bits after a few months of cycles.
    QTest::newRow("long run") << QList<int>{300000} << QList<int>{1} << 300000 << 1 << 0 << 9999 << 0;
    // Here NG times 10,000 is 21,474,830,000, far beyond a 32-bit int. In the row above, 299,999
    // of 300,000 is 9999.97 and is cut to 9999, while 1 of 300,000 is cut to 0, so the two rates
    // need not add up to 10,000.
    QTest::newRow("all NG") << QList<int>{2147483} << QList<int>{2147483} << 2147483 << 2147483 << 10000 << 0 << 10000;
}

void TestLinkRecords::countsAndRates()
{
    QFETCH(QList<int>, all);
    QFETCH(QList<int>, fail);
    int allNum[8] = {};
    int failNum[8] = {};
    for (int c = 0; c < all.size(); ++c) {
        allNum[c] = all[c];
        failNum[c] = fail[c];
    }
    CNT_Path_Statistics record;
    // Two steps of the same camera, so that the loop at the end can show both carrying the
    // camera's counts. Without a failure the camera would have no entry to look at.
    AddStatisticsItem(record, 0, 0, 0);
    AddStatisticsItem(record, 0, 1, 0);
    StatisticsInputs in = inputs(allNum, failNum, int(all.size()));
    in.moldCavity = 4;
    QByteArray body;
    QVERIFY(BuildStatisticsBody(record, in, &body));
    const Json j(body);
    QTEST(int(j.number("watch_count_total")), "watch");
    QTEST(int(j.number("ng_count_total")), "ng");
    QTEST(int(j.number("ng_notification_rate")), "rate");
    // Building also leaves the totals in the record, which is why they can be read from it here.
    // In the first row (50 - 5) * 4 gives 180.
    QCOMPARE(qint64(j.number("real_produce")), qint64(record.watch_count_total - record.ng_count_total) * 4);
    // Every step of a camera carries that camera's counts.
    for (const QByteArray step : {"0", "1"}) {
        const QByteArray s = "camera.ng.0.ng_monitors." + step + ".";
        QCOMPARE(int(j.number(s + "monitor_times")), allNum[0]);
        QCOMPARE(int(j.number(s + "ng_sum")), failNum[0]);
        QCOMPARE(int(j.number(s + "ok_num")), allNum[0] - failNum[0]);
        QTEST(int(j.number(s + "ok_rate")), "okRate");
        QTEST(int(j.number(s + "not_ok_rate")), "ngRate");
        QCOMPARE(int(j.number(s + "produce")), 500);
    }
}

void TestLinkRecords::stoppedTimeLowersWatchedTime()
{
    int all[8] = {};
    int fail[8] = {};
    CNT_Path_Statistics record;
    // Watched time runs from start_utc to nowMs: 10,000,000 - 1,000,000 = 9,000,000 ms. The second
    // build uses the same record, so the total has to be worked out anew from the start and not
    // added to the previous one; 30 minutes take off 1,800,000 ms and leave 7,200,000.
    record.start_utc = 1'000'000;
    StatisticsInputs in = inputs(all, fail, 1);
    in.nowMs = 10'000'000;
    QByteArray body;
    QVERIFY(BuildStatisticsBody(record, in, &body));
    QCOMPARE(qint64(Json(body).number("utc_watch_total")), qint64(9'000'000));
    in.stopMinutes = 30;
    QVERIFY(BuildStatisticsBody(record, in, &body));
    QCOMPARE(qint64(Json(body).number("utc_watch_total")), qint64(9'000'000 - 1'800'000));
}

void TestLinkRecords::regionFailuresBecomeAreas()
{
    int all[8] = {9, 9, 9};
    int fail[8] = {1, 1, 1};
    CNT_Path_Statistics record;
    // Just one failure, at camera 2, step 1, region 7. The lists hold only what has failed, so it
    // is found at position 0 of each, and the ids inside tell which one it is: "3", 2 and 8, each
    // one higher than the index.
    AddStatisticsItem(record, 2, 1, 7);
    QByteArray body;
    QVERIFY(BuildStatisticsBody(record, inputs(all, fail, 3), &body));
    const QByteArray area = "camera.ng.0.ng_monitors.0.alarm.0.";
    QCOMPARE(Json(body).text("camera.ng.0.camera_id"), QByteArray("3"));
    QCOMPARE(int(Json(body).number("camera.ng.0.ng_monitors.0.time")), 2);
    QCOMPARE(int(Json(body).number(area + "alarm_area_num")), 8);
    QCOMPARE(int(Json(body).number(area + "alarm_result")), 1);
    QCOMPARE(Json(body).text(area + "alarm_algorithm_type"), QByteArray("----"));

    // The same place again raises alarm_result to 2 instead of adding a second area.
    AddStatisticsItem(record, 2, 1, 7);
    AddStatisticsItem(record, 2, 1, 2);  // a lower region lands before it
    QVERIFY(BuildStatisticsBody(record, inputs(all, fail, 3), &body));
    const Json j(body);
    QCOMPARE(j.size("camera.ng.0.ng_monitors.0.alarm"), 2);
    QCOMPARE(int(j.number("camera.ng.0.ng_monitors.0.alarm.0.alarm_area_num")), 3);
    QCOMPARE(int(j.number("camera.ng.0.ng_monitors.0.alarm.0.alarm_result")), 1);
    QCOMPARE(int(j.number("camera.ng.0.ng_monitors.0.alarm.1.alarm_area_num")), 8);
    QCOMPARE(int(j.number("camera.ng.0.ng_monitors.0.alarm.1.alarm_result")), 2);
}

void TestLinkRecords::meanAlarmStopKeepsTheNewest100()
{
    // MeanNgTime trims the list it is given as well as averaging it, so the calls below build on
    // each other. An empty list gives 0.
    QVector<int> times;
    QCOMPARE(MeanNgTime(times), 0);
    for (int i = 1; i <= 101; ++i)
        times << i * 10;
    // 101 kept: the oldest (10) goes, the mean of 20..1010 is 515.
    QCOMPARE(MeanNgTime(times), 515);
    QCOMPARE(times.size(), 100);
    times << 2000 << 3000 << 4000;  // 103: one call drops one only
    // The drop comes before the mean, and the mean covers whatever is left, even beyond 100
    // entries: 51,500 - 20 + 9,000 = 60,480 over 102 is cut to 592.
    QCOMPARE(MeanNgTime(times), int((515LL * 100 - 20 + 9000) / 102));
    QCOMPARE(times.size(), 102);

    // Through the link: the newest stop and the mean go into every camera entry, the sum
    // into the total.
    StatisticsRig s;
    // The order counts: 2000 is the newest stop, while the mean is 3000 and the sum 6000.
    s.rig.net->CNT_AddNgTimes(4000);
    s.rig.net->CNT_AddNgTimes(2000);
    // A camera gets its entry with its first counted failure; without this line the camera.ng.0
    // members read below would not exist.
    s.rig.net->ChkandAddStaticticsItem(0, 0, 0);
    s.rig.net->CNT_SendStatistics("null");
    QVERIFY(s.sent(1));
    const Json j(s.statistics().at(0));
    QCOMPARE(int(j.number("total_stop_alarm_timelen")), 6000);
    QCOMPARE(int(j.number("camera.ng.0.now_monitor_period")), 2000);
    QCOMPARE(int(j.number("camera.ng.0.average_monitor_period")), 3000);
    QCOMPARE(int(j.number("camera.ng.0.last_monitor_period")), 6000);
    QCOMPARE(int(j.number("camera.ng.0.disalarm_timeout_time")), 1);
}

void TestLinkRecords::messageIsTheFileAndSurvivesARestart()
{
    StatisticsRig s;
    // The message does not carry this number as it is: a run state of 3 is expected as state 1
    // below. The guard in StatisticsRig removes the hook.
    LinkSeams::SetRunStateHook([] { return 3; });
    qint64 tenths = 123;
    qint64* savedTenths = MainWindowLink().cycleTenths;
    // The link now reads a local variable through a global pointer. No check may stand between
    // here and the line that puts the pointer back, because a failed one would return and leave it
    // pointing at a dead variable. 123 tenths become a watch_circle of 12,300.
    MainWindowLink().cycleTenths = &tenths;
    std::strcpy(s.rig.para->CntNet_ProName, "杯盖 28mm");
    s.rig.para->product_serial = 42;
    s.rig.para->product_num = 9000;
    gAllNum[0] = 70;
    gFailNum[0] = 3;
    // Enough failures for a file well beyond what a fixed 8 KiB read held.
    for (int stage = 0; stage < 2; ++stage)
        for (int region = 0; region < 50; ++region)
            for (int camera = 0; camera < 2; ++camera)
                s.rig.net->ChkandAddStaticticsItem(camera, stage, region);
    // Camera 1, step 1, region 49 was already counted in the loops, so this makes its alarm_result
    // 2. After the restart that shows the count itself was loaded and not just the area.
    s.rig.net->ChkandAddStaticticsItem(1, 1, 49);
    s.rig.net->CNT_SendStatistics("/work/alarmimage/NG-1.jpg");
    MainWindowLink().cycleTenths = savedTenths;
    QVERIFY(s.sent(1));
    const QByteArray body = s.statistics().at(0);
    QFile file(kStatistics);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file and the message must agree byte for byte, so what the client was told is also what
    // the next start loads.
    QCOMPARE(file.readAll(), body);
    QVERIFY2(body.size() > 20 * 1024, QByteArray::number(body.size()));
    const Json j(body);
    QCOMPARE(j.text("device_id"), QByteArray("panel-07"));
    QCOMPARE(int(j.number("state")), 1);
    QCOMPARE(j.text("product_name"), QByteArray("杯盖 28mm"));
    QCOMPARE(j.text("product_serial"), QByteArray("42"));
    QCOMPARE(int(j.number("products_num")), 9000);
    QCOMPARE(int(j.number("watch_circle")), 12300);
    QCOMPARE(qint64(j.number("utc")), s.rig.now().toMSecsSinceEpoch());
    QCOMPARE(j.text("ng_image"), QByteArray("/work/alarmimage/NG-1.jpg"));

    // A restart loads it whole: the counts go on where they were.
    s.client.reset();
    s.rig.restart();
    // Taken after the restart, so it reads the record that the start filled from the file.
    const CNT_Path_Statistics& loaded = s.rig.net->statistics;
    QCOMPARE(loaded.product_name, QByteArray("杯盖 28mm"));
    QCOMPARE(loaded.watch_circle, qint64(12300));
    QCOMPARE(loaded.cameras.size(), 2);
    QCOMPARE(loaded.cameras[1].ng_monitors.size(), 2);
    QCOMPARE(loaded.cameras[1].ng_monitors[1].alarm.size(), 50);
    QCOMPARE(loaded.cameras[1].ng_monitors[1].alarm[49].alarm_result, 2);
    QCOMPARE(loaded.cameras[0].ng_monitors[0].monitor_times, 70);
    QVERIFY(QFile::exists(kStatistics));
}

void TestLinkRecords::statisticsLoads_data()
{
    QTest::addColumn<QByteArray>("content");
    // Whether the file stays depends on where the damage is. A bad member at the top level removes
    // the file and stops the loading there, so members read before it keep their values. Damage
    // inside the camera object costs only the area or camera concerned.
    QTest::addColumn<bool>("kept");       // the file stays
    QTest::addColumn<QByteArray>("name"); // product_name afterwards
    QTest::addColumn<int>("watch");       // watch_count_total afterwards
    QTest::addColumn<int>("ngCount");     // ng_count_total afterwards (members after a gap stay reset)
    QTest::addColumn<QList<int>>("areas"); // area count per camera 0, 1

    // Camera 0 has two areas and camera 1 has one, so the areas column tells which of them was
    // lost.
    const QByteArray whole = statisticsFile({{0, 0, 1}, {0, 0, 2}, {1, 1, 0}});
    QTest::newRow("complete") << whole << true << QByteArray("Cap 28mm") << 40 << 4 << QList<int>{2, 1};
    QByteArray gap = whole;
    // The name and the 40 watched come before the renamed member and are loaded; ng_count_total
    // and the cameras are not.
    gap.replace("\"ng_count_total\"", "\"ng_count_lost\"");
    QTest::newRow("a member missing") << gap << false << QByteArray("Cap 28mm") << 40 << 0 << QList<int>{0, 0};
    QByteArray wrongType = whole;
    // The search text has to match the way cJSON prints, with a tab after the colon. Otherwise
    // nothing would be replaced and the row would load as a complete file.
    wrongType.replace("\"ng_count_total\":\t4", "\"ng_count_total\":\t\"4\"");
    QTest::newRow("a member of another type") << wrongType << false << QByteArray("Cap 28mm") << 40 << 0
                                              << QList<int>{0, 0};
    QByteArray area = whole;
    // Number 3 is region 2 of camera 0, so that camera keeps one area of its two.
    area.replace("\"alarm_area_num\":\t3", "\"alarm_area\":\t3");          // second area of camera 1 broken
    QTest::newRow("an incomplete area") << area << true << QByteArray("Cap 28mm") << 40 << 4 << QList<int>{1, 1};
    QByteArray camera = whole;
    camera.replace("\"camera_id\":\t\"2\"", "\"camera_id\":\t2");
    QTest::newRow("a camera id of another type") << camera << true << QByteArray("Cap 28mm") << 40 << 4
                                                 << QList<int>{2, 0};
    // Cuts everything from the camera object on and closes the outer object again. The comma, line
    // break and single tab pick out the member at the top level.
    QByteArray noCameras = whole.left(whole.indexOf(",\n\t\"camera\"")) + "\n}";
    QTest::newRow("no camera object") << noCameras << true << QByteArray("Cap 28mm") << 40 << 4 << QList<int>{0, 0};
    // This parses, but it holds no members to read: the record keeps its defaults and the file is
    // left alone.
    QTest::newRow("not an object") << QByteArray("[1, 2]") << true << QByteArray("no set") << 0 << 0
                                   << QList<int>{0, 0};
}

void TestLinkRecords::statisticsLoads()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<int>, areas);
    CountersGuard counters;
    LinkRig rig;
    rig.wd.writeText(kStatistics, content);
    // The rig's link has already started without this file, so a restart is needed to load it.
    rig.restart();
    const CNT_Path_Statistics& s = rig.net->statistics;
    QTEST(QFile::exists(kStatistics), "kept");
    QTEST(s.product_name, "name");
    QTEST(s.watch_count_total, "watch");
    QTEST(s.ng_count_total, "ngCount");
    for (int c = 0; c < 2; ++c) {
        int n = 0;
        // value() gives an empty entry for a camera the record doesn't have, so a record without
        // cameras counts as 0 areas instead of reading past the list.
        for (const CNT_Path_Statistics_Detect& d : s.cameras.value(c).ng_monitors)
            n += int(d.alarm.size());
        QCOMPARE(n, areas[c]);
    }
}

void TestLinkRecords::unparsableFileIsLeftUntilTheNextMessage()
{
    CountersGuard counters;
    LinkRig rig(LinkRig::PatientTiming());
    // The text breaks off inside a string, as a partly written file would.
    rig.wd.writeText(kStatistics, "{\"product_name\": \"Cap");
    rig.restart();
    QCOMPARE(rig.net->statistics.product_name, QByteArray("no set"));
    QCOMPARE(rig.wd.readText(kStatistics), QString("{\"product_name\": \"Cap"));
    numCamera = 1;
    auto client = rig.connect();
    client->setAutoAck(true);
    rig.net->CNT_SendStatistics("null");
    QVERIFY(WaitUntil([&] { return client->received().size() == 1; }));
    // The message overwrites the damaged file, so a later start finds a complete one.
    QCOMPARE(rig.wd.readText(kStatistics).toUtf8(), client->received().at(0).body);
}

void TestLinkRecords::indexOutsideTheCamerasRecovers_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    // The rig has two cameras, and ids count from one, so "9" lies above the range and "0" would
    // be index -1.
    QTest::newRow("camera 9") << QByteArray("\"camera_id\":\t\"2\"") << QByteArray("\"camera_id\":\t\"9\"");
    QTest::newRow("camera 0") << QByteArray("\"camera_id\":\t\"2\"") << QByteArray("\"camera_id\":\t\"0\"");
    QTest::newRow("camera of no number") << QByteArray("\"camera_id\":\t\"2\"") << QByteArray("\"camera_id\":\t\"B\"");
    QTest::newRow("step 9") << QByteArray("\"time\":\t2") << QByteArray("\"time\":\t9");
}

void TestLinkRecords::indexOutsideTheCamerasRecovers()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QByteArray content = statisticsFile({{0, 0, 1}, {1, 1, 0}});
    // If the printed form ever changed, replace() would do nothing and the failure would show up
    // further down in a misleading place.
    QVERIFY(content.contains(from));
    content.replace(from, to);
    StatisticsRig s;
    s.rig.wd.writeText(kStatistics, content);
    s.client.reset();
    s.rig.restart();
    // The new client starts with no messages received, so sent() counts from zero again, and it
    // needs its own automatic acknowledgement.
    s.client = s.rig.connect();
    s.client->setAutoAck(true);
    // Loading accepts the bad index, since camera and step are checked only when a message is
    // built. Without this line the test could pass with a record that had never been loaded.
    QCOMPARE(s.rig.net->statistics.product_name, QByteArray("Cap 28mm"));

    // The failed build sends nothing, removes the file and resets the record, so the same index
    // cannot block the next message or come back at the next start.
    s.rig.net->CNT_SendStatistics("null");
    QVERIFY(s.sent(0));
    QVERIFY(!QFile::exists(kStatistics));
    QCOMPARE(s.rig.net->statistics.product_name, QByteArray("no set"));
    // The entries went with the file: the next message goes out, without them.
    s.rig.net->CNT_SendStatistics("null");
    QVERIFY(s.sent(1));
    QCOMPARE(Json(s.statistics().at(0)).size("camera.ng"), 0);
    QVERIFY(QFile::exists(kStatistics));
}

void TestLinkRecords::manualStopLoads_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QByteArray>("reason");
    // The order of the members matters: loading stops at the first bad one, and those before it
    // keep what was read.
    const QByteArray whole = "{\"device_id\":\"x\",\"state\":1,\"utc\":1772400000000,\"stop_check_timeslot\":\"07:05-07:50\","
                             "\"stop_check_timelen\":45,\"timeout_time\":3,\"operator_id\":\"李四\","
                             "\"disalarm_operator_id\":\"王五\",\"stop_check_reason\":\"换模\"}";
    QTest::newRow("complete") << whole << true << QByteArray("07:05-07:50") << 45 << QByteArray("换模");
    // The time slot and the 45 minutes stand before timeout_time and are kept; the reason comes
    // after it and stays at its default "--".
    QByteArray gap = whole;
    gap.replace("\"timeout_time\"", "\"timeout\"");
    QTest::newRow("a member missing") << gap << false << QByteArray("07:05-07:50") << 45 << QByteArray("--");
    QByteArray type = whole;
    // Here the minutes themselves have the wrong type, so they stay 0 and only the time slot
    // before them is loaded.
    type.replace("\"stop_check_timelen\":45", "\"stop_check_timelen\":\"45\"");
    QTest::newRow("a member of another type") << type << false << QByteArray("07:05-07:50") << 0 << QByteArray("--");
    QTest::newRow("not JSON") << QByteArray("07:05") << true << QByteArray() << 0 << QByteArray("--");
}

void TestLinkRecords::manualStopLoads()
{
    QFETCH(QByteArray, content);
    CountersGuard counters;
    LinkRig rig;
    rig.wd.writeText(kManualStop, content);
    rig.restart();
    const CNT_Path_ManualStop& m = rig.net->manualStop;
    QTEST(QFile::exists(kManualStop), "kept");
    QTEST(m.stop_check_timeslot, "slot");
    QTEST(m.stop_check_timelen, "minutes");
    QTEST(m.stop_check_reason, "reason");
}

// The saver thread sends while the cycle counts: the records are shared and locked.
void TestLinkRecords::countingAndSendingFromTwoThreads()
{
    StatisticsRig s;
    s.client->setAutoAck(false);  // the queue only grows; nothing waits on the client
    constexpr int kTimes = 10000;
    constexpr int kSends = 2000;  // each writes the record file: the disk sets the pace
    std::thread saver([&] {
        for (int i = 0; i < kSends; ++i)
            s.rig.net->CNT_SendStatistics(QStringLiteral("/work/alarmimage/NG-%1.jpg").arg(i % 10));
    });
    for (int i = 0; i < kTimes; ++i) {
        // The indices run through 2 cameras, 2 steps and 5 regions, 20 places with 500 failures
        // each. Camera and step must stay within the two cameras of the rig: an index outside
        // would make a send throw the record away, and the sum below would fall short.
        s.rig.net->ChkandAddStaticticsItem(i % 2, (i / 2) % 2, i % 5);
        s.rig.net->CNT_AddNgTimes(i % 7);
    }
    // The record is read directly below, without a lock, so the saver must have ended first.
    saver.join();
    int failures = 0;
    for (const CNT_Path_Statistics_Camera& c : s.rig.net->statistics.cameras)
        for (const CNT_Path_Statistics_Detect& d : c.ng_monitors)
            for (const CNT_Path_Statistics_Alarm& a : d.alarm)
                failures += a.alarm_result;
    // An update lost between the threads would leave the sum below 10,000.
    QCOMPARE(failures, kTimes);
    QVERIFY(Json(s.rig.wd.readText(kStatistics).toUtf8()).valid());
}

// Gives the tests a QCoreApplication, whose event loop the sockets need, without requiring a
// display.
QTEST_GUILESS_MAIN(TestLinkRecords)
#include "test_linkrecords.moc"
