#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// The link's own records, which the client receives whole: the manual-stop record
// (message type 10) and the production statistics record (message type 7). Texts are
// UTF-8.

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
};
