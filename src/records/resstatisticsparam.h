#pragma once

#include "records/rescounts.h"

#include <QSqlDatabase>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <utility>

class QDate;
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
// holds it, the counts stay in memory and a retry (every kRetryMs) takes them there. Nor
// does the start wait: when the file is held then, the day's stored counts are read by
// the retry (or by the screen's opening or the export, whichever comes first), and the
// results counted meanwhile are added to them; until then no reader gives those results
// as the day's. No row is ever written whose stored counts were not read.
//
// From 08:00 on, results count in the new day even while the ending day cannot be
// archived yet (its file held, no empty file to follow it): each ended day waits in
// memory with its own counts, the retry archives them in order, and the day in progress
// goes into the day file once the last of them is out. "restime.txt" always names the
// day the file holds, so that a start after a kill archives that one under its date.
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
    // Results counted that no file holds yet, of every day.
    int WaitingResults() const;
    // The ended days not archived yet, oldest first; the first of them holds the day file.
    QStringList WaitingDays() const;
    // At most this many ended days wait for their archive (a day is 9 x 9 x 48 counts,
    // some 20 kB): a file held for a month. Past that, the oldest day without a file is
    // logged whole, row by row, with the number of its results lost, and dropped.
    static constexpr int kMostWaitingDays = 31;
    // The last try of an orderly end: the ended days go into the archive and the counts
    // not yet in a file into the day file, within at most waitMs in all; what still cannot
    // go in is logged whole, row by row under its day, with the number of results lost,
    // and the lost results are dropped: each day goes back to what its file holds, so
    // that no later save writes them.
    void LastTry(int waitMs);
    // Whether the day's stored counts have been read (a file held at the start is read
    // by the retry).
    bool StoredCountsRead() const { return storedRead; }
    // Whether the current day's counts in memory are all of the day's: its stored counts
    // are read, or the day began after the start (an ended day holds the file). Until
    // then they are only the results since the start, and no reader gives them as the
    // day's.
    bool CurrentDayWhole() const { return storedRead || !ended.empty(); }
    // Tries the read of the day's stored counts now, without waiting for a held file
    // (the screen's opening and the export do not wait for the retry); the screen is told
    // when they come in. CurrentDayWhole() afterwards.
    bool ReadStoredCounts();

    // Brings the file to the live record (the rows of the cameras and stages in use and
    // their all rows) in one transaction; false, and the file unchanged, when it could
    // not be written.
    bool save();

    // From the shown record: the OK or NG count of a shift, and its hourly series (day
    // shift hours 8..19, night shift 20..23 then 0..7, whole day 0..23).
    int getCount(ShiftType shift, bool ok, int camera, int stage) const;
    QList<int> getRes(ShiftType shift, bool ok, int camera, int stage) const;

    // Shows the day stored in the database the query runs on, with its totals derived.
    // False, with *error set, nothing of it shown and m_countShowRead false, when the day
    // does not read: a day that does not read is not a day without results.
    bool setFindCount(QSqlQuery query, QSqlError* error = nullptr);
    // Derives every total of the shown record.
    void clcCount();
    void updateCountAllCamera(int stage);

    // Rolls the day over when the clock has left the production day (also backwards),
    // and tries to archive the ended days that wait. The retry, the start, the screen's
    // opening and the export run it; a result runs the lighter check of Add.
    void checkDate();
    // The ended days the statistics screen lists and the export writes, oldest first:
    // those of the archive other than the current day (its counts are in memory; a clock
    // set back over 08:00 can bring an archived date round again), and the days that wait
    // for their archive (their counts are in memory, WaitingDayCounts). Every day is shown
    // once and under its own date.
    QStringList ArchivedDaysShown() const;
    // The counts of an ended day that waits for its archive, all of the day's; null when
    // the day does not wait, or when its stored counts were never read (its file held
    // since the start): the results counted since then are not the day's.
    const CountAllCamera* WaitingDayCounts(const QString& date) const;
    // Archive attempts made so far (each try to move the day file into the archive).
    int ArchiveAttempts() const { return archiveAttempts; }

    CountAllCamera m_countAll;   // the current day's counts; totals as loaded, never derived
    CountAllCamera m_countShow;  // what the statistics screen shows, totals derived
    bool m_countShowRead = true; // false: the shown day did not read and nothing of it is shown
    QSqlDatabase db;             // "dbResStatistics" on ResStatistics.db
    QSqlQuery query;
    quint32 m_dayStart = 0;      // 08:00 of the current production date, seconds since 1970 UTC
    QString m_date;              // the current production date, yyyy-MM-dd

    // The statistics screen's side: told after every counted result, and after a roll-over
    // so that it rebuilds its day list.
    std::function<void()> resultAdded;
    std::function<void()> dayChanged;

private:
    // A production day that has ended and waits for its archive.
    struct EndedDay {
        QString date;
        quint32 dayStart = 0;
        CountAllCamera counts;  // all of the day's results, those in its file too
        int unsaved = 0;        // results no file holds yet
    };

    // The day whose counts the day file holds: the oldest ended day while one waits,
    // else the current day.
    CountAllCamera& fileCounts() { return ended.empty() ? m_countAll : ended.front().counts; }
    int& fileUnsaved() { return ended.empty() ? unsaved : ended.front().unsaved; }
    // Ends the day when the clock has left it; archives the waiting days when
    // archiveNow, or when the day has just ended. True when the day ended.
    bool rollOver(bool archiveNow);
    // The current day ends; the next one begins, on the production date given.
    void endDay(const QDate& production);
    // Archives the ended days in order while that goes; the number archived.
    int archiveWaitingDays();
    // Logs the rows of a day that no file will hold, whole, under its date.
    static void logRowsLost(const char* where, const QString& date, const CountAllCamera& counts,
                            const QList<std::pair<int, int>>& rows, const char* note = "");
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
    // The rows of the cameras and stages in use whose counts differ from those stored.
    static QList<std::pair<int, int>> changedRowsInUse(const CountAllCamera& counts, const CountAllCamera& stored);
    // Closes the day file whole (see CloseWhole); false when it must not be moved yet.
    bool closeDay();
    void readTime();
    void writeTime(quint32 dayStart);
    // Archives the oldest ended day and puts an empty file in its place, which then takes
    // the next day's counts; false, with the day left waiting, when that cannot be done yet.
    bool NextDay();
    bool saveCount(const CountAllCamera& count, QSqlQuery& q);
    bool saveDirtyRows(QSqlQuery& q);
    bool saveCountCamera(const CountCamera& count, int camera, QSqlQuery& q);
    bool saveCountDetect(const CountDetect& count, const QString& name, QSqlQuery& q);
    // False, with *error set, when the file could not be read.
    bool loadCount(CountAllCamera& count, QSqlQuery& q, QSqlError* error = nullptr);

    bool saveFailing = false;
    bool heldSpell = false;        // the failing saves found the file held
    bool rollOverFailing = false;  // the ended day could not be archived yet (logged)
    int archiveAttempts = 0;
    int unsaved = 0;               // results of the current day that no file holds yet
    std::deque<EndedDay> ended;    // ended days waiting for their archive, oldest first
    // What the file holds of its day's rows, as far as it has been read or written;
    // storedRead is false until the start's read went through.
    CountAllCamera m_stored;
    bool storedRead = false;
    std::unique_ptr<QTimer> retry;
    // Rows (camera, stage) counted since the last save that reached the file; all of
    // them after a load or a new day.
    QSet<std::pair<int, int>> dirtyRows;
    bool allRowsDirty = true;
};

extern ResStatisticsParam* gpResStatisticsParam;
