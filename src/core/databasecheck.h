#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The start-up check of the program's SQLite files. SQLite itself creates a missing
// file and opens a damaged one lazily, so an open that succeeds proves nothing: the
// check looks at the file, reads every page of it and each table it must hold.

enum class DatabaseState {
    Good,
    Missing,     // no file
    Empty,       // 0 bytes
    Unreadable,  // not a regular file, or it does not open
    Damaged,     // not a database, or its pages do not read back whole
    NoTable,     // a table it must hold is not there or cannot be read
};

struct DatabaseCheck {
    DatabaseState state = DatabaseState::Good;
    QString reason;  // for the log; empty when good
    bool good() const { return state == DatabaseState::Good; }
};

// Checks file without creating or changing it.
DatabaseCheck CheckDatabaseFile(const QString& file, const QStringList& tables);

// Moves a broken file aside as "<file>.broken-yyyyMMdd-hhmmss" (with "-2", "-3"...
// when that name is taken), together with SQLite's journal files beside it, which
// belong to it and must never be applied to the file that replaces it. Returns the
// new name, or an empty text when the file could not be moved (nothing is deleted).
QString MoveBrokenAside(const QString& file, const QDateTime& when);
