#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// The journal of the records' day files. While a day is written the file runs in
// write-ahead mode: a commit appends to the log beside the file and waits for no disk
// sync (the log is synced at its checkpoints), so recording never holds up the GUI
// thread; a power cut can take the last few writes with it, but never leaves one half
// done or the file broken. Before a day file is moved or archived it is taken back to
// one whole file.

void UseWriteAhead(QSqlDatabase& db);

// Folds the log back into the file and closes the connection. False, with the
// connection closed all the same, when another connection still holds the file and
// part of it may still be in the log: the file must not be moved then. In rollback
// mode it is true whoever holds the file: that it is free is told by WithDayFileWhole alone.
bool CloseWhole(QSqlDatabase& db);

enum class DayFileStep { Done, Held, Failed };

// Runs step while db has its files (those of the schemas given: the day file and any
// other it attached) whole and to itself: each back from write-ahead mode to a
// rollback journal, then the exclusive lock of every one (BEGIN EXCLUSIVE). No
// statement waits. Held, and step not run, when another program has one of them open
// in a transaction (in write-ahead mode: open at all, which keeps the mode); *heldFile
// (when given) then names the file met held. Whatever step writes is committed with
// the locks' release, in one transaction that is atomic across the files; false from
// step rolls it back (Failed). The locks are held until step has returned, so a file
// may be renamed within it: nobody reads or writes it then, and no journal of another
// program lies beside it.
DayFileStep WithDayFileWhole(QSqlDatabase& db, const QStringList& schemas, const std::function<bool()>& step,
                             QString* heldFile = nullptr);

// Which of the files of db's schemas another program holds, tried without waiting and
// named from the working directory: the first one found held, or all of them ("a or b")
// when none is any more.
QString HeldDayFile(QSqlDatabase& db, const QStringList& schemas);

// Moves the day file of db (open on it) to archive and renames emptyCopy (a whole empty
// file made beside it) into its place, within WithDayFileWhole, then closes db: the one
// place where a day file's successor takes its name, never a file opened bare under it.
// Never over a file of the archive's name (Failed). When the day file went but the empty
// copy could not follow, the move is Done all the same and the log says so.
DayFileStep MoveDayFile(QSqlDatabase& db, const QString& archive, const QString& emptyCopy,
                        QString* heldFile = nullptr);

// Points of a day file's archiving where a test looks at the files, or ends the program
// there as a kill would: the day file moved into the archive, its empty copy not yet in
// its place; a day's counts emptied from the day file, not yet added to its archive.
enum class DayFilePoint { MovedAway, DayEmptied };
void SetDayFilePointHook(std::function<void(DayFilePoint)> hook);
void AtDayFilePoint(DayFilePoint point);
