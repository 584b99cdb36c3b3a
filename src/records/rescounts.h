#pragma once

#include <QList>
#include <QString>

// The hourly OK/NG counts of one production day, per camera and stage. Index 8 means
// "all" in both directions: camera 8 is the all-camera record, stage 8 a camera's
// all-stage record, camera 8 stage 8 the grand total. Every record is built with 8
// cameras, 8 stages and 24 hours, whatever the number of cameras or stages in use.
// Plain values: a copy never shares counts with its source (the lists detach on write).

enum ShiftType {
    DayShift = 0,    // hours 8..19
    NightShift = 1,  // hours 20..23, then 0..7
    WholeDay = 2,    // all 24 hours of the production day
};

struct sCount {
    int ng = 0;
    int ok = 0;
};

struct CountDetect {
    QList<int> ok;  // 24 counts, index = hour of day
    QList<int> ng;
    sCount day;
    sCount night;
    sCount all;
};

struct CountCamera {
    CountDetect all;             // stage 8
    QList<CountDetect> detect;   // stages 0..7
};

struct CountAllCamera {
    CountCamera all;             // camera 8
    QList<CountCamera> camera;   // cameras 0..7
};

constexpr int kCountHours = 24;
constexpr int kCountSlots = 8;  // cameras, and stages per camera
constexpr int kCountAll = 8;    // the index of "all cameras" or "all stages"

void initStuCountDetect(CountDetect& count);
void initStuCountCamera(CountCamera& count);
void initStuCountAllCamera(CountAllCamera& count);

// The record of a camera and stage, 8 meaning all; null outside 0..8.
CountDetect* CountOf(CountAllCamera& count, int camera, int stage);
const CountDetect* CountOf(const CountAllCamera& count, int camera, int stage);

// The row of a camera's and stage's counts in a day file.
QString CountRowName(int camera, int stage);

// Shift totals of one record from its hours.
void clcCount(CountDetect& count);
// Each stage's shift totals, the all-stage hours as the stages' sums, its shift totals.
void clcCount(CountCamera& count);
// The all-stage record's hours as the sums of the 8 stage records.
void updateCountAllDetect(CountCamera& count);
// The all-camera record's stage record as the sums of that stage over the 8 cameras.
void updateCountAllCamera(CountAllCamera& count, int stage);
// Every total of the whole record, derived from the per-camera, per-stage hours.
void clcCount(CountAllCamera& count);

// The stored text of 24 hourly counts: each as the decimal number and one blank.
QString HourCountsText(const QList<int>& hours);
// Up to 24 blank-separated integers into hours 0, 1, ...; hours beyond the numbers
// present, and a word that is not a number with everything after it, stay zero.
void ReadHourCounts(const QString& text, QList<int>& hours);
