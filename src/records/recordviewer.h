#pragma once

#include <QDate>
#include <QDir>
#include <QSqlDatabase>
#include <QStringList>

class DayRowsModel;
class QObject;

// The operation-record viewer's data: the current day's records in the main window's
// RECORD.db (connection "dbRecord"), earlier days in the daily files "<yyyy-MM-dd>.db" of the
// RECORD folder. The viewer only reads: an archive is opened read-only, so a day that
// went missing is never created again as an empty file.

// The day list: the day RECORD.db holds ("yyyy-MM-dd"), then the archives' names
// without ".db", newest first; no day twice. The file's day, not the clock's: across
// midnight the day change may wait, and until it has run RECORD.db still holds the
// ended day.
QStringList RecordDays(const QString& recordDay, const QDir& recordDir);

// Points connection at the archive of day in recordDir and opens it read-only; false
// when it does not open.
bool OpenRecordArchive(QSqlDatabase& connection, const QDir& recordDir, const QString& day);

// The table RECORD of db, latest entry first, with the headers "Time", "User" and
// "Operation content", read a page at a time without ever waiting for a file another
// program holds; its fault() tells what kept it from reading.
DayRowsModel* RecordDayModel(const QSqlDatabase& db, QObject* parent);
