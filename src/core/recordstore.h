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
    Rotated,     // the file went to the RECORD folder under its date, an empty one replaced it
    MoveFailed,  // the file stays in place with its records; the next check tries again
};

// The day change: when today differs from recordDate, closes the connection and moves
// the file into recordDir as "<recordDate>.db", with an empty copy of RECORDNULL.db in
// its place, and sets recordDate and time.txt to today.
//
// Every step leaves the files so that a kill there loses no record and doubles none:
// the empty copy is made whole beside the file ("RECORD.db.new") before anything
// moves; the file is renamed away; the copy is renamed in; then the date is written.
// A day file already there (the clock went back over the date) gets the day's rows
// through "<date>.db.pending", which is marked once it holds both sets and only then
// replaces the day file. RecoverRecordFiles finishes whatever a kill cut short.
RecordDayCheck CheckRecordDay(QSqlDatabase& db, const QDate& today, QString& recordDate, const QDir& recordDir);

// Run at start before the record file is opened: finishes an interrupted day change
// (puts a prepared empty copy in place of a missing file, merges pending day files).
void RecoverRecordFiles(const QString& recordFile, const QDir& recordDir);

// The date of the record file from "time.txt" in folder home. Only a valid
// "yyyy-MM-dd" is taken; a missing, empty or garbled file is replaced by today.
QString ReadRecordDate(const QDir& home, const QDate& today);

// Writes "time.txt" whole or not at all.
bool WriteRecordDate(const QDir& home, const QString& date);

// Steps of the day change, for tests that stop it there as a kill would.
enum class RecordDayStep { EmptyCopyReady, FileMoved, EmptyCopyInPlace, DateWritten, MergeBuilt, MergeMarked };
// The hook is called as each step is done; returning false ends the day change right
// there, leaving the files as they are. An empty function removes it.
void SetRecordDayFault(std::function<bool(RecordDayStep)> hook);
