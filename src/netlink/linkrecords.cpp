/*
 * Turns the link's two records into files and back and keeps the production counts. The loaders
 * take a file's content through parse() and the take helpers into a record in memory.
 * AddStatisticsItem then counts failures into its nested maps, and BuildStatisticsBody refreshes
 * the derived numbers and prints a message that LoadStatistics can read again after a restart. Map
 * keys are 0-based while the numbers in the JSON start at 1, so loading subtracts one. Nothing
 * here locks: a caller that shares a record or the list of stop times between threads must hold
 * its own mutex.
 */
#include "netlink/linkrecords.h"

#include "core/appclock.h"
#include "netlink/linkjson.h"

#include <QFile>

#include <glog/logging.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

// Relative paths, resolved against the process's working directory. writeRecordFile does not
// create the folder, so it must exist already.
const char* const CNT_Path_ManualStop::kFile = "./cnt_net/data/ManualStop";
const char* const CNT_Path_Statistics::kFile = "./cnt_net/data/Statistics";

namespace {

// The client reads this folder: it sees the old record or the new one, never half. The
// file is written beside and renamed over the record; no sync, since the statistics
// message is written on the GUI thread at every cycle (the file system's rename
// ordering keeps a replaced file whole).
bool writeRecordFile(const char* path, const char* data, int len)
{
    // The new file sits in the record's own folder because rename can replace a file in one step
    // only within one file system.
    const QByteArray next = QByteArray(path) + ".new";
    QFile file(QString::fromLatin1(next));
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data, len) == len &&
                         file.flush();
    // Taken before close(), which resets the device's error text.
    const QString error = file.errorString();
    file.close();
    // A failed write skips the rename, so the old record stays as it was. Either failure removes
    // the leftover and reports false.
    if (!written || std::rename(next.constData(), path) != 0) {
        LOG(ERROR) << "open " << path << ": " << (written ? std::strerror(errno) : error.toStdString());
        QFile::remove(QString::fromLatin1(next));
        return false;
    }
    return true;
}

// Members as the loaders take them: one of another JSON type counts as missing.
bool takeText(const cJSON* object, const char* name, QByteArray* out)
{
    // The bytes are copied because valuestring dies with the document. On false *out keeps its old
    // value, which is how defaults survive a missing member.
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, name);
    if (!cJSON_IsString(item) || !item->valuestring)
        return false;
    *out = QByteArray(item->valuestring);
    return true;
}

// cJSON keeps a number as a double, exact for whole numbers up to 2^53 (about 9.0e15), which is
// ample for UTC milliseconds. A fraction is cut toward zero: 12.9 gives 12.
bool takeInt64(const cJSON* object, const char* name, qint64* out)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, name);
    if (!cJSON_IsNumber(item))
        return false;
    // Saturated: a double beyond the range has no int64 value.
    constexpr double kMax = 9.2e18;
    // kMax lies just under 2^63 (about 9.223e18), so the cast is reached only with values qint64
    // can hold. 1e19 gives the largest qint64, -1e19 the smallest.
    const double v = item->valuedouble;
    *out = v >= kMax ? std::numeric_limits<qint64>::max() : v <= -kMax ? std::numeric_limits<qint64>::min() : qint64(v);
    return true;
}

bool takeInt(const cJSON* object, const char* name, int* out)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, name);
    if (!cJSON_IsNumber(item))
        return false;
    *out = item->valueint;  // cJSON saturates it to the int range
    return true;
}

// The length is passed along, so content needs no terminator. Empty or malformed content gives a
// null document, which the loaders' cJSON_IsObject test turns into Ignored.
CJsonDoc parse(const QByteArray& content)
{
    return CJsonDoc(cJSON_ParseWithLength(content.constData(), size_t(content.size())));
}

// Members are read left to right and the first failure stops the rest, so area may be half filled
// on false. loadStep then drops it.
bool loadArea(const cJSON* element, CNT_Path_Statistics_Alarm* area)
{
    return takeInt(element, "alarm_area_num", &area->alarm_area_num) &&
           takeText(element, "alarm_algorithm_type", &area->alarm_algorithm_type) &&
           takeInt(element, "alarm_result", &area->alarm_result);
}

// The eight numbers are required, the areas are not: a missing or incomplete one still leaves a
// valid step, with the areas read before it.
bool loadStep(const cJSON* element, CNT_Path_Statistics_Detect* step)
{
    if (!(takeInt(element, "time", &step->time) && takeInt(element, "ng_sum", &step->ng_sum) &&
          takeInt(element, "produce", &step->produce) && takeInt(element, "monitor_times", &step->monitor_times) &&
          takeInt(element, "ok_num", &step->ok_num) && takeInt(element, "ok_rate", &step->ok_rate) &&
          takeInt(element, "not_ok_num", &step->not_ok_num) && takeInt(element, "not_ok_rate", &step->not_ok_rate)))
        return false;
    const cJSON* areas = cJSON_GetObjectItemCaseSensitive(element, "alarm");
    const cJSON* a = nullptr;
    cJSON_ArrayForEach(a, (cJSON_IsArray(areas) ? areas : nullptr))
    {
        CNT_Path_Statistics_Alarm area;
        if (!loadArea(a, &area))
            break;
        // Area number 5 goes under key 4, the 0-based region AddStatisticsItem looks up, so later
        // failures add to the loaded count. Of two entries with the same number the later one
        // wins.
        step->alarm.insert(area.alarm_area_num - 1, area);
    }
    return true;
}

// Works like loadStep one level up: the five single members are required, and the first incomplete
// step ends the list without rejecting the camera.
bool loadCamera(const cJSON* element, CNT_Path_Statistics_Camera* camera)
{
    if (!(takeText(element, "camera_id", &camera->camera_id) &&
          takeInt(element, "disalarm_timeout_time", &camera->disalarm_timeout_time) &&
          takeInt(element, "last_monitor_period", &camera->last_monitor_period) &&
          takeInt(element, "now_monitor_period", &camera->now_monitor_period) &&
          takeInt(element, "average_monitor_period", &camera->average_monitor_period)))
        return false;
    const cJSON* steps = cJSON_GetObjectItemCaseSensitive(element, "ng_monitors");
    const cJSON* s = nullptr;
    cJSON_ArrayForEach(s, (cJSON_IsArray(steps) ? steps : nullptr))
    {
        CNT_Path_Statistics_Detect step;
        if (!loadStep(s, &step))
            break;
        camera->ng_monitors.insert(step.time - 1, step);
    }
    return true;
}

long asLong(qint64 v)
{
    return long(v);
}

// A rate in units of 0.01 %, in 64 bits: counts of a long run times 10,000 outgrow 32.
int rate(qint64 part, qint64 whole)
{
    // Integer division cuts the rest: 3 of 7 gives 30000 / 7 = 4285, that is 42.85 %. The matching
    // 4 of 7 gives 5714, so two complementary rates can add up to 9999 instead of 10000. A whole
    // of 0 gives 0 rather than a division by zero.
    return whole == 0 ? 0 : int(part * 10000 / whole);
}

}  // namespace

// A fixed start value, read as local time, so the milliseconds differ with the machine's time
// zone. It stands until a record is loaded or utc is set.
CNT_Path_ManualStop::CNT_Path_ManualStop()
    : utc(QDateTime::fromString(QStringLiteral("1970-11-12 13:14:15"), QStringLiteral("yyyy-MM-dd hh:mm:ss"))
              .toMSecsSinceEpoch())
{
}

bool CNT_Path_ManualStop::SaveToFile(const char* data, int len)
{
    return writeRecordFile(kFile, data, len);
}

CNT_Path_Statistics::CNT_Path_Statistics() : start_utc(AppNow().toMSecsSinceEpoch())
{
}

bool CNT_Path_Statistics::SaveToFile(const char* data, int len)
{
    return writeRecordFile(kFile, data, len);
}

bool ReadRecordFile(const char* path, QByteArray* content)
{
    QFile file(QString::fromLatin1(path));
    // The size is checked before opening, so an oversized file is never read into memory.
    if (!file.exists() || file.size() > kRecordFileLimit || !file.open(QIODevice::ReadOnly))
        return false;
    *content = file.read(kRecordFileLimit + 1);
    // The read asked for one byte more than the limit, so a file that grew after the size check is
    // still noticed here. content is already overwritten by then and counts only when the result
    // is true.
    return content->size() <= kRecordFileLimit;
}

// valid is false from the first member read until the last one succeeded, so a Partial load leaves
// it false. If timeout_time is missing, for example, utc and the two stop_check members before it
// are already replaced, while operator_id and the texts after it keep their old values.
RecordLoad LoadManualStop(CNT_Path_ManualStop& m, const QByteArray& content)
{
    const CJsonDoc doc = parse(content);
    if (!cJSON_IsObject(doc.get()))
        return RecordLoad::Ignored;
    const cJSON* o = doc.get();
    m.valid = false;
    if (!(takeInt64(o, "utc", &m.utc) && takeText(o, "stop_check_timeslot", &m.stop_check_timeslot) &&
          takeInt(o, "stop_check_timelen", &m.stop_check_timelen) && takeInt(o, "timeout_time", &m.timeout_time) &&
          takeText(o, "operator_id", &m.operator_id) &&
          takeText(o, "disalarm_operator_id", &m.disalarm_operator_id) &&
          takeText(o, "stop_check_reason", &m.stop_check_reason)))
        return RecordLoad::Partial;
    m.valid = true;
    return RecordLoad::Complete;
}

// Follows LoadManualStop for the single members, and a Partial result returns before any camera is
// touched. Entries are inserted into the map as it stands, so cameras absent from the file stay.
// The message's device_id, state, utc and ng_image are not read back, as BuildStatisticsBody takes
// them from its inputs.
RecordLoad LoadStatistics(CNT_Path_Statistics& s, const QByteArray& content)
{
    const CJsonDoc doc = parse(content);
    if (!cJSON_IsObject(doc.get()))
        return RecordLoad::Ignored;
    const cJSON* o = doc.get();
    s.valid = false;
    if (!(takeText(o, "product_name", &s.product_name) && takeText(o, "product_serial", &s.product_serial) &&
          takeInt(o, "products_num", &s.products_num) && takeInt64(o, "start_utc", &s.start_utc) &&
          takeInt64(o, "real_produce", &s.real_produce) && takeInt64(o, "utc_watch_total", &s.utc_watch_total) &&
          takeInt64(o, "total_stop_alarm_timelen", &s.total_stop_alarm_timelen) &&
          takeInt(o, "watch_count_total", &s.watch_count_total) && takeInt(o, "ng_count_total", &s.ng_count_total) &&
          takeInt(o, "ng_notification_rate", &s.ng_notification_rate) &&
          takeInt64(o, "watch_circle", &s.watch_circle)))
        return RecordLoad::Partial;
    // A file without the camera object or its array simply has no camera entries.
    const cJSON* camera = cJSON_GetObjectItemCaseSensitive(o, "camera");
    const cJSON* ng = cJSON_IsObject(camera) ? cJSON_GetObjectItemCaseSensitive(camera, "ng") : nullptr;
    const cJSON* c = nullptr;
    cJSON_ArrayForEach(c, (cJSON_IsArray(ng) ? ng : nullptr))
    {
        CNT_Path_Statistics_Camera entry;
        // An incomplete camera ends the list, but the load still counts as Complete with the
        // cameras before it.
        if (!loadCamera(c, &entry))
            break;
        // A number that is none, or "0", gives an index outside 0..7: the next message
        // recovers from it instead of sending it.
        s.cameras.insert(entry.camera_id.toInt() - 1, entry);
    }
    s.valid = true;
    return RecordLoad::Complete;
}

void ResetStatisticsFields(CNT_Path_Statistics& s, qint64 nowMs)
{
    s.product_name = "no set";
    s.product_serial = "1";
    s.products_num = 10000;
    s.start_utc = nowMs;
    s.total_stop_alarm_timelen = 0;
    // Gives 0, because start_utc was set to nowMs just above; the order matters. real_produce and
    // watch_circle are left alone, since BuildStatisticsBody works them out anew for each message.
    s.utc_watch_total = nowMs - s.start_utc;
    s.watch_count_total = 0;
    s.ng_count_total = 0;
    s.ng_notification_rate = 0;
}

// Finds or creates the entry at each of the three levels, then counts. With camera 0, step 2 and
// region 4 the first call creates camera_id "1", time 3 and area 5 with alarm_result 1; a second
// call only raises that to 2. Indexes are not checked here: a camera or step outside 0..7 is
// stored and makes BuildStatisticsBody return false.
void AddStatisticsItem(CNT_Path_Statistics& s, int camera, int step, int region)
{
    auto c = s.cameras.find(camera);
    if (c == s.cameras.end()) {
        CNT_Path_Statistics_Camera entry;
        entry.camera_id = QByteArray::number(camera + 1);
        c = s.cameras.insert(camera, entry);
    }
    auto d = c->ng_monitors.find(step);
    if (d == c->ng_monitors.end()) {
        CNT_Path_Statistics_Detect entry;
        entry.time = step + 1;
        d = c->ng_monitors.insert(step, entry);
    }
    auto a = d->alarm.find(region);
    if (a != d->alarm.end()) {
        ++a->alarm_result;
        return;
    }
    CNT_Path_Statistics_Alarm area;
    area.alarm_area_num = region + 1;
    area.alarm_result = 1;
    d->alarm.insert(region, area);
}

// Shortens the caller's list itself, so 101 entries become 100 for later calls too. The mean is
// cut to whole milliseconds: 1000, 2000 and 4000 give 2333.
int MeanNgTime(QVector<int>& ngTimes)
{
    if (ngTimes.size() > 100)
        ngTimes.removeFirst();
    if (ngTimes.isEmpty())
        return 0;
    // 64 bits, because up to 100 or more int durations can add up beyond 32.
    qint64 sum = 0;
    for (int t : ngTimes)
        sum += t;
    return int(sum / ngTimes.size());
}

// Works in two stages: first the record's own totals, then the document, filling in each camera
// and step entry just before it is printed. On false body is untouched, but the record already
// holds the new totals.
bool BuildStatisticsBody(CNT_Path_Statistics& s, const StatisticsInputs& in, QByteArray* body)
{
    s.watch_count_total = 0;
    s.ng_count_total = 0;
    // Running time without the manual stops: 3 hours since start_utc with 15 stopped minutes give
    // 10,800,000 - 900,000 = 9,900,000 ms.
    s.utc_watch_total = in.nowMs - s.start_utc - qint64(in.stopMinutes) * 60000;
    // The totals are the largest count of a single camera, not a sum. With allNum 100 and 98 and
    // failNum 2 and 5 they become 100 and 5, and the rate 500. The two maxima may come from
    // different cameras.
    for (int c = 0; c < qBound(0, in.cameras, 8); ++c) {
        s.watch_count_total = qMax(s.watch_count_total, in.allNum[c]);
        s.ng_count_total = qMax(s.ng_count_total, in.failNum[c]);
        s.ng_notification_rate = rate(s.ng_count_total, s.watch_count_total);
    }
    // Good cycles times cavities: with 100 watched, 5 failed and 2 cavities this is 95 * 2 = 190.
    s.real_produce = qint64(s.watch_count_total - s.ng_count_total) * in.moldCavity;
    s.watch_circle = in.cycleTenths * 100;
    s.product_name = in.productName;
    s.product_serial = QByteArray::number(in.productSerial);
    s.products_num = in.productNum;

    CJsonDoc doc(cJSON_CreateObject());
    cJSON* o = doc.get();
    ccJSON_AddItemToObject(o, "device_id", in.deviceId);
    // Run state 1 is sent as 0, 3 as 1, and anything else, such as 2, as 2.
    ccJSON_AddItemToObject(o, "state", long(in.runState == 1 ? 0 : in.runState == 3 ? 1 : 2));
    AddUtf8Text(o, "product_name", s.product_name);
    AddUtf8Text(o, "product_serial", s.product_serial);
    ccJSON_AddItemToObject(o, "products_num", long(s.products_num));
    ccJSON_AddItemToObject(o, "start_utc", asLong(s.start_utc));
    ccJSON_AddItemToObject(o, "real_produce", asLong(s.real_produce));
    ccJSON_AddItemToObject(o, "utc_watch_total", asLong(s.utc_watch_total));
    ccJSON_AddItemToObject(o, "total_stop_alarm_timelen", asLong(s.total_stop_alarm_timelen));
    ccJSON_AddItemToObject(o, "watch_count_total", long(s.watch_count_total));
    ccJSON_AddItemToObject(o, "ng_count_total", long(s.ng_count_total));
    ccJSON_AddItemToObject(o, "ng_notification_rate", long(s.ng_notification_rate));
    ccJSON_AddItemToObject(o, "watch_circle", asLong(s.watch_circle));
    ccJSON_AddItemToObject(o, "utc", asLong(in.nowMs));
    AddUtf8Text(o, "ng_image", in.ngImage.toUtf8());
    cJSON* camera = cJSON_CreateObject();
    cJSON_AddItemToObject(o, "camera", camera);
    cJSON* ng = cJSON_CreateArray();
    cJSON_AddItemToObject(camera, "ng", ng);

    for (auto c = s.cameras.begin(); c != s.cameras.end(); ++c) {
        const int index = c.key();
        // Returning in mid-build leaks nothing, because each new node is attached to its parent
        // before it is filled and doc frees the whole tree.
        if (index < 0 || index > 7)
            return false;
        c->disalarm_timeout_time = 1;
        c->last_monitor_period = qint32(s.total_stop_alarm_timelen);
        c->now_monitor_period = in.lastPeriod;
        c->average_monitor_period = in.meanPeriod;
        cJSON* co = cJSON_CreateObject();
        cJSON_AddItemToArray(ng, co);
        // Written from the map key, not from the stored text, so a camera loaded as "01" goes out
        // as "1".
        AddUtf8Text(co, "camera_id", QByteArray::number(index + 1));
        ccJSON_AddItemToObject(co, "disalarm_timeout_time", long(c->disalarm_timeout_time));
        ccJSON_AddItemToObject(co, "last_monitor_period", long(c->last_monitor_period));
        ccJSON_AddItemToObject(co, "now_monitor_period", long(c->now_monitor_period));
        ccJSON_AddItemToObject(co, "average_monitor_period", long(c->average_monitor_period));
        cJSON* steps = cJSON_CreateArray();
        cJSON_AddItemToObject(co, "ng_monitors", steps);
        // Read for each stored camera, even one beyond in.cameras, so both arrays need elements up
        // to index 7 once the record has entries.
        const qint64 all = in.allNum[index];
        const qint64 fail = in.failNum[index];
        for (auto d = c->ng_monitors.begin(); d != c->ng_monitors.end(); ++d) {
            if (d.key() < 0 || d.key() > 7)
                return false;
            // Counts exist per camera only, so all steps of a camera carry the same numbers. With
            // 200 detections and 3 failures ok_num is 197, ok_rate 9850 and not_ok_rate 150. Only
            // the alarm areas differ from step to step.
            d->ng_sum = int(fail);
            d->produce = in.productNum;
            d->monitor_times = int(all);
            d->ok_num = int(all - fail);
            d->ok_rate = rate(all - fail, all);
            d->not_ok_num = int(fail);
            d->not_ok_rate = rate(fail, all);
            cJSON* so = cJSON_CreateObject();
            cJSON_AddItemToArray(steps, so);
            ccJSON_AddItemToObject(so, "time", long(d->time));
            ccJSON_AddItemToObject(so, "ng_sum", long(d->ng_sum));
            ccJSON_AddItemToObject(so, "produce", long(d->produce));
            ccJSON_AddItemToObject(so, "monitor_times", long(d->monitor_times));
            ccJSON_AddItemToObject(so, "ok_num", long(d->ok_num));
            ccJSON_AddItemToObject(so, "ok_rate", long(d->ok_rate));
            ccJSON_AddItemToObject(so, "not_ok_num", long(d->not_ok_num));
            ccJSON_AddItemToObject(so, "not_ok_rate", long(d->not_ok_rate));
            cJSON* areas = cJSON_CreateArray();
            cJSON_AddItemToObject(so, "alarm", areas);
            for (const CNT_Path_Statistics_Alarm& a : d->alarm) {
                cJSON* ao = cJSON_CreateObject();
                cJSON_AddItemToArray(areas, ao);
                ccJSON_AddItemToObject(ao, "alarm_area_num", long(a.alarm_area_num));
                AddUtf8Text(ao, "alarm_algorithm_type", a.alarm_algorithm_type);
                ccJSON_AddItemToObject(ao, "alarm_result", long(a.alarm_result));
            }
        }
    }
    *body = PrintBody(o);
    return true;
}
