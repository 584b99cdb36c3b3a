#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// The cycle-time export: the viewer writes one query line per calendar day of the
// chosen range into "sql.txt"; the export tool reads those lines back, takes the two
// date-times out of each and writes the day's cycles to one sheet each of a workbook.

// One line of "sql.txt" for the cycles from `from` to `to`, without its "\n".
QString CycleQueryLine(const QDateTime& from, const QDateTime& to);
// The lines of a range, one per calendar day; none when end lies before start.
QStringList CycleQueryLines(QDateTime start, const QDateTime& end);
// Writes the lines of a range into file, each ended by "\n"; false when end lies before
// start (nothing is written then) or the file cannot be written.
bool WriteCycleQueries(const QString& file, const QDateTime& start, const QDateTime& end);

// Takes the two date-times ("yyyy-MM-dd hh:mm:ss.zzz") out of a line made by
// CycleQueryLine; false for any other text.
bool ParseCycleQueryLine(const QString& line, QString* from, QString* to);

// Told the name of each day file an export opens.
using CycleFileOpened = std::function<void(const QString& file)>;

// Reads the query file, takes the cycles of each range from "DetectCycle.db" and every
// archive of "DetectCycle/" that can hold them (each opened once, read only) and writes
// one sheet per line to workbook, the cycles in order of their start. Lines that are not
// queries are skipped. False when the workbook could not be written.
bool ExportCycleTimes(const QString& queryFile, const QString& workbook, const CycleFileOpened& opened = {});
