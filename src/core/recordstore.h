#pragma once

#include <QDate>
#include <QDir>
#include <QSqlDatabase>
#include <QString>
#include <QTime>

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

// Deletes every record of the current file.
bool ClearOperationRecord(QSqlDatabase& db);

enum class RecordDayCheck {
    SameDay,     // the file belongs to today: nothing done
    Rotated,     // the file went to the RECORD folder under its date, an empty one replaced it
    MoveFailed,  // the file stays in place with its records; the next check tries again
};

// The day change: when today differs from recordDate, closes the connection, moves
// the file into recordDir as "<recordDate>.db" (adding its rows to a file of that
// date already there), puts the empty copy in its place and sets recordDate and
// time.txt to today. The file is replaced only once its records are safe.
RecordDayCheck CheckRecordDay(QSqlDatabase& db, const QDate& today, QString& recordDate, const QDir& recordDir);
