#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

// The link's own records, which the client receives whole: the manual-stop record
// (message type 10) and the production statistics record (message type 7). Texts are
// UTF-8. Each record file holds exactly the body of the last message of its type; the
// client reads the folder, so a file is always replaced whole.

struct CNT_Path_ManualStop {
    CNT_Path_ManualStop();

    bool valid = true;
    qint64 utc = 0;                      // start of the last manual stop, UTC ms
    QByteArray stop_check_timeslot;      // "hh:mm---:--" while a stop lasts, then "hh:mm-hh:mm"
    int stop_check_timelen = 0;          // total stopped time, whole minutes
    int timeout_time = 0;
    QByteArray operator_id = "--";
    QByteArray disalarm_operator_id = "--";
    QByteArray stop_check_reason = "--";

    // Replaces the record file with data. False when it could not be written.
    bool SaveToFile(const char* data, int len);
    static const char* const kFile;
};

struct CNT_Path_Statistics_Alarm {
    int alarm_area_num = 0;
    QByteArray alarm_algorithm_type = "----";
    int alarm_result = 0;
};

struct CNT_Path_Statistics_Detect {
    int time = 0;
    int ng_sum = 0;
    int produce = 0;
    int monitor_times = 0;
    int ok_num = 0;
    int ok_rate = 0;
    int not_ok_num = 0;
    int not_ok_rate = 0;
    QMap<int, CNT_Path_Statistics_Alarm> alarm;
};

struct CNT_Path_Statistics_Camera {
    QByteArray camera_id = "1";
    int disalarm_timeout_time = 0;
    int last_monitor_period = 0;
    int now_monitor_period = 0;
    int average_monitor_period = 0;
    QMap<int, CNT_Path_Statistics_Detect> ng_monitors;
};

struct CNT_Path_Statistics {
    CNT_Path_Statistics();

    bool valid = true;
    QByteArray product_name = "no set";
    QByteArray product_serial = "1";
    int products_num = 10000;
    qint64 start_utc = 0;
    qint64 real_produce = 0;
    qint64 utc_watch_total = 0;
    qint64 total_stop_alarm_timelen = 0;
    int watch_count_total = 0;
    int ng_count_total = 0;
    int ng_notification_rate = 0;
    qint64 watch_circle = 0;
    QMap<int, CNT_Path_Statistics_Camera> cameras;

    // Replaces the record file with data. False when it could not be written.
    bool SaveToFile(const char* data, int len);
    static const char* const kFile;
};

// The largest record file read back. A statistics file grows with every region that
// ever failed (8 cameras x 8 steps x 50 regions stay well below this); anything larger
// is no file of ours.
constexpr qint64 kRecordFileLimit = 1 << 20;

// How a record file was taken in.
enum class RecordLoad {
    Ignored,   // missing, too large or not JSON: the record is unchanged, the file stays
    Partial,   // a top-level member missing or of another type: what came before it is kept
    Complete,
};

// Reads a record file whole. False when it is missing, unreadable or too large.
bool ReadRecordFile(const char* path, QByteArray* content);

// The loaders of the two record files. A member of another JSON type than expected
// counts as missing.
RecordLoad LoadManualStop(CNT_Path_ManualStop& record, const QByteArray& content);
// Camera, step and area entries are loaded as far as they are complete; each replaces an
// entry of the same index whole.
RecordLoad LoadStatistics(CNT_Path_Statistics& record, const QByteArray& content);

// The single fields back to their start values, start_utc = nowMs; the per-camera
// entries stay.
void ResetStatisticsFields(CNT_Path_Statistics& record, qint64 nowMs);

// One more failure of a region (indexes 0-based).
void AddStatisticsItem(CNT_Path_Statistics& record, int camera, int step, int region);

// The mean of the alarm-stop durations in ms, after dropping the oldest one when more
// than 100 are kept (one per call); 0 when there is none.
int MeanNgTime(QVector<int>& ngTimes);

// What the statistics message reads besides its record.
struct StatisticsInputs {
    QString deviceId;
    int runState = 1;          // 1 detecting, 2 resampling, 3 stopped
    qint64 nowMs = 0;
    int stopMinutes = 0;       // stop_check_timelen of the manual-stop record
    int cameras = 0;           // numCamera
    const int* allNum = nullptr;   // detections per camera
    const int* failNum = nullptr;  // NG results per camera
    int moldCavity = 0;
    int productSerial = 0;
    int productNum = 0;
    QByteArray productName;
    qint64 cycleTenths = 0;
    int lastPeriod = 0;        // newest alarm-stop duration
    int meanPeriod = 0;
    QString ngImage;
};

// Brings the record up to date and prints the statistics message into body. False when
// the record holds a camera or step index outside 0..7: no message, the caller recovers.
bool BuildStatisticsBody(CNT_Path_Statistics& record, const StatisticsInputs& in, QByteArray* body);
