#pragma once

#include <QDate>
#include <QDir>
#include <QSqlDatabase>
#include <QString>
#include <QTime>

#include <functional>

#include "core/heldwritequeue.h"

// The operation record in RECORD.db (table RECORD: recordtime, recordpassword,
// remarks) and its day files in the RECORD folder. Plain functions over the main
// window's connection, so they run and are tested without a window. The file's
// siblings RECORDNULL.db (the empty copy) and time.txt (the file's date) lie in the
// folder of the connection's file.

// The login level's text in the language in force: advanced, primary or not logged in.
QString RecordLevelText(int loginLevel);

// Appends one record; opens the connection when it is closed. The texts are bound,
// never pasted into the statement. False when the record could not be stored.
bool InsertOperationRecord(QSqlDatabase& db, const QTime& time, const QString& level, const QString& text);

// One line for a HeldWriteQueue over the record connection (the main window's records
// never wait for RECORD.db).
HeldWriteQueue::Writer OperationRecordLine(const QTime& time, const QString& level, const QString& text);

// Deletes every record of the current file.
bool ClearOperationRecord(QSqlDatabase& db);

enum class RecordDayCheck {
    SameDay,     // the file belongs to today: nothing done
    Rotated,     // the day's records went to the RECORD folder under its date; the file is empty for today
    Held,        // another program holds the file (or the day file), or lines of the day still wait for it:
                 // nothing changed, the next check tries again
    MoveFailed,  // the file keeps its records and its date; the next check tries again
};

// The day change: when today differs from recordDate, the day's records go into
// recordDir as "<recordDate>.db" (made from RECORDNULL.db, or added to the day file
// already there when the clock went back over the date), RECORD.db is emptied, and
// recordDate and time.txt become today.
//
// RECORD.db never moves: another program may have it open, and a file renamed under
// an open transaction loses that program's commit and leaves its journal beside the
// new file. The copy and the emptying are one transaction that takes the file's
// write lock without waiting; a file held by another program is left as it is.
// A new day file is made whole as "<date>.db.new" and renamed once it holds the
// rows; RecoverRecordFiles finishes that when a kill cut it short. The connection is
// closed afterwards, as after any day change.
RecordDayCheck CheckRecordDay(QSqlDatabase& db, const QDate& today, QString& recordDate, const QDir& recordDir);

// The same with the lines that wait for RECORD.db: they were made on recordDate's day
// and belong in its file, so they go in first, and while any still waits the day
// stays and the lines made meanwhile belong to it too.
RecordDayCheck CheckRecordDay(QSqlDatabase& db, HeldWriteQueue& waiting, const QDate& today, QString& recordDate,
                              const QDir& recordDir);

// Run at start before the record file is opened: finishes an interrupted day change
// (renames a day file that holds its rows into place, drops an empty one; and, for
// what earlier versions left, puts a prepared RECORD.db in place of a missing one and
// merges pending day files).
void RecoverRecordFiles(const QString& recordFile, const QDir& recordDir);

// The date of the record file from "time.txt" in folder home. Only a valid
// "yyyy-MM-dd" is taken; a missing, empty or garbled file is replaced by today.
QString ReadRecordDate(const QDir& home, const QDate& today);

// The same date for a reader: today's when time.txt holds none, and nothing is written.
QString RecordFileDate(const QDir& home, const QDate& today);

// Writes "time.txt" whole or not at all.
bool WriteRecordDate(const QDir& home, const QString& date);

// Steps of the day change, for tests that stop it there as a kill would.
enum class RecordDayStep {
    DayCopyReady,
    RecordsCopied,
    Committed,
    DayFileInPlace,
    DateWritten,
    MergeBuilt,
    MergeMarked,
    EmptyCopyReady  // the empty copy beside a RECORD.db someone removed, not yet in its place
};
// The hook is called as each step is done; returning false ends the day change right
// there, leaving the files as a kill would (a transaction not committed is rolled
// back, as its journal would be at the next opening). An empty function removes it.
void SetRecordDayFault(std::function<bool(RecordDayStep)> hook);
