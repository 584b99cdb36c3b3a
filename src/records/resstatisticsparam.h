#pragma once

#include "records/rescounts.h"

#include <QSqlDatabase>
#include <QSet>
#include <QSqlQuery>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class QSqlError;
class QTimer;

// The hourly result statistics of the production day, which runs from 08:00 to 08:00
// and is named by the date on which it starts. Today's counts live in
// "ResStatistics.db" of the working directory (table resstatistics, rows C<camera>_D<stage>,
// only ever updated: every new day's file is a copy of "ResStatisticsNULL.db"); the day
// start (08:00 of the production date, seconds since 1970 UTC) is kept in "restime.txt".
// At the roll-over the ending day's file goes into "./ResStatistics" as <date>.db; when
// a file of that date is there already (the clock was set back over 08:00) the day's
// counts are added to it, never written over it.
//
// Counting runs on the cycle's path and never waits for the file: while another program
// holds it, the counts stay in memory and a retry (every kRetryMs) takes them there, and
// the roll-over with them. Nor does the start wait: when the file is held then, the
// day's stored counts are read by the retry, and the results counted meanwhile are added
// to them. No row is ever written whose stored counts were not read.
//
// One instance, gpResStatisticsParam, made by the main window when statistics are on;
// everything runs on the GUI thread.
class ResStatisticsParam {
public:
    ResStatisticsParam();
    ~ResStatisticsParam();
    ResStatisticsParam(const ResStatisticsParam&) = delete;
    ResStatisticsParam& operator=(const ResStatisticsParam&) = delete;

    // Counts one judged result in the hour of the day (0..23) for the camera and stage
    // (8 = the all record). Rolls the day over first when it has ended. False when the
    // count could not be written yet; it stays in memory and goes with the next save or
    // the retry.
    bool Add(int hour, bool ok, int camera, int stage);
    static constexpr int kRetryMs = 1000;
    // The retry: rolls the day over when that is due and writes the counts not yet in
    // the file; true when none waits any more.
    bool storeWaiting();
    // Results counted that the file does not hold yet.
    int WaitingResults() const { return unsaved; }
    // The last try of an orderly end: the counts not yet in the file get at most waitMs
    // for it; when they still cannot go in, each row is logged whole with the number of
    // results lost, and the lost results are dropped: the live record goes back to what
    // the file holds, so that no later save writes them.
    void LastTry(int waitMs);
    // Whether the day's stored counts have been read (a file held at the start is read
    // by the retry).
    bool StoredCountsRead() const { return storedRead; }

    // Brings the file to the live record (the rows of the cameras and stages in use and
    // their all rows) in one transaction; false, and the file unchanged, when it could
    // not be written.
    bool save();

    // From the shown record: the OK or NG count of a shift, and its hourly series (day
    // shift hours 8..19, night shift 20..23 then 0..7, whole day 0..23).
    int getCount(ShiftType shift, bool ok, int camera, int stage) const;
    QList<int> getRes(ShiftType shift, bool ok, int camera, int stage) const;

    // Shows the day stored in the database the query runs on, with its totals derived.
    void setFindCount(QSqlQuery query);
    // Derives every total of the shown record.
    void clcCount();
    void updateCountAllCamera(int stage);

    // Rolls the day over when the clock has left the production day (also backwards).
    void checkDate();

    CountAllCamera m_countAll;   // today's counts; totals as loaded, never derived
    CountAllCamera m_countShow;  // what the statistics screen shows, totals derived
    QSqlDatabase db;             // "dbResStatistics" on ResStatistics.db
    QSqlQuery query;
    quint32 m_dayStart = 0;      // 08:00 of the production date, seconds since 1970 UTC
    QString m_date;              // the production date, yyyy-MM-dd

    // The statistics screen's side: told after every counted result, and after a roll-over
    // so that it rebuilds its day list.
    std::function<void()> resultAdded;
    std::function<void()> dayChanged;

private:
    // Opens the day file; a held file is waited for at most waitMs.
    bool openDay(int waitMs);
    bool saveWithin(int waitMs);
    // Reads the day's stored counts once the file lets it, and adds the results counted
    // before that to them; false while it cannot.
    bool readStored(int waitMs);
    // A day file that reads as no statistics file is moved aside for an empty one.
    void replaceBrokenDayFile(const QString& reason);
    void noteSaveFailure(const QSqlError& error);
    void startRetry();
    // The rows counted since the last save that reached the file, of the cameras and
    // stages in use, as (camera, stage).
    QList<std::pair<int, int>> dirtyRowsInUse() const;
    // Closes the day file whole (see CloseWhole); false when it must not be moved yet.
    bool closeDay();
    void readTime();
    void writeTime();
    bool NextDay(const QString& date);
    bool saveCount(const CountAllCamera& count, QSqlQuery& q);
    bool saveDirtyRows(QSqlQuery& q);
    bool saveCountCamera(const CountCamera& count, int camera, QSqlQuery& q);
    bool saveCountDetect(const CountDetect& count, const QString& name, QSqlQuery& q);
    // False, with *error set, when the file could not be read.
    bool loadCount(CountAllCamera& count, QSqlQuery& q, QSqlError* error = nullptr);

    bool saveFailing = false;
    bool heldSpell = false;        // the failing saves found the file held
    bool rollOverFailing = false;  // the ending day could not be archived yet
    int unsaved = 0;
    // What the file holds of the live record's rows, as far as it has been read or
    // written; storedRead is false until the start's read went through.
    CountAllCamera m_stored;
    bool storedRead = false;
    std::unique_ptr<QTimer> retry;
    // Rows (camera, stage) counted since the last save that reached the file; all of
    // them after a load or a new day.
    QSet<std::pair<int, int>> dirtyRows;
    bool allRowsDirty = true;
};

extern ResStatisticsParam* gpResStatisticsParam;
