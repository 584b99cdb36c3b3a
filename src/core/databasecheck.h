#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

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
    Busy,        // another program holds it locked: not known to be broken, never moved
};

struct DatabaseCheck {
    DatabaseState state = DatabaseState::Good;
    QString reason;  // for the log; empty when good
    bool good() const { return state == DatabaseState::Good; }
};

// How long checks wait for a file that another program holds locked. The checks of the
// program's start share one wait, so that together they wait at most boundMs.
struct StoreWait {
    static constexpr int kBoundMs = 30000;
    static constexpr int kRetryMs = 100;

    explicit StoreWait(int boundMs = kBoundMs);

    int boundMs;
    qint64 spentMs = 0;  // waited so far
    // A monotonic clock in milliseconds and the pause between two tries; tests put a
    // clock of their own in both.
    std::function<qint64()> nowMs;
    std::function<void(int ms)> pause;

    // The wait of the program's start, made on first use; its bound is
    // MOULD_STORE_WAIT_MS when that is set (tests), else kBoundMs.
    static StoreWait& Startup();
};

// Checks file without creating or changing it. A file that another program holds
// locked is tried again until it is free or wait runs out (Busy then); without a wait
// it is tried once, SQLite waiting a few seconds for it.
DatabaseCheck CheckDatabaseFile(const QString& file, const QStringList& tables, StoreWait* wait = nullptr);

// For a store the program makes itself when it is missing (cycle times, cavity names,
// accounts): a file that is there but does not read whole is moved aside (as below) so
// that a fresh one is made in its place. A missing, empty or busy file stays as it is.
// Returns the name the file was moved to, empty when it stayed; logs what it found.
QString SetAsideBrokenStore(const QString& file, StoreWait* wait, const QDateTime& when);

// Moves a broken file aside as "<file>.broken-yyyyMMdd-hhmmss" (with "-2", "-3"...
// when that name is taken), together with SQLite's journal files beside it, which
// belong to it and must never be applied to the file that replaces it. Returns the
// new name, or an empty text when the file could not be moved (nothing is deleted).
QString MoveBrokenAside(const QString& file, const QDateTime& when);
