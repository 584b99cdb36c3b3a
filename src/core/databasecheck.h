#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class QSqlError;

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

// How long the start waits for a file that another program holds locked. The checks
// and reads of the program's start share one wait, so that together they wait at most
// boundMs. Past the bound, a file the start cannot go without is waited for on end
// (the busy end), and the file is tried again as before. `held` is told from the first
// try on, so that the panel names the file for as long as the wait lasts. A try every
// kRetryMs finds the file even when its holder lets go only for a moment between holds.
// A stop from outside (SystemStop) is never waited out: the next try ends the process.
struct StoreWait {
    static constexpr int kBoundMs = 30000;
    static constexpr int kRetryMs = 20;

    explicit StoreWait(int boundMs = kBoundMs);

    int boundMs;
    qint64 spentMs = 0;  // waited so far
    // A monotonic clock in milliseconds and the pause between two tries; tests put a
    // clock of their own in both.
    std::function<qint64()> nowMs;
    std::function<void(int ms)> pause;
    // What `held` is told of a file: the start waits for it (from the first try on), it
    // is free again, or the start goes on without it (its user gave up at the bound).
    enum class Spell { Waiting, Free, GivenUp };
    // Told of each spell of a wait, so that the panel names the file for as long as the
    // wait lasts. It is also the busy end: without it a wait ends at the bound.
    std::function<void(const QString& file, Spell spell)> held;
    // The pause between two tries once `held` was told (it keeps the panel drawn);
    // pause when not set.
    std::function<void(int ms)> heldPause;

    // One more try at file, which reason says is held: tells `held` at the first try,
    // pauses and returns true while the bound is not spent, false once it is. Logs the
    // first wait for each file.
    bool WaitAgain(const QString& file, const QString& reason);
    // The busy end for file: tells `held` (once while the file stays held), logs that
    // the bound is spent (once while it stays held), pauses kRetryMs and returns true.
    // False without a busy end, or within one already waiting (a second wait is never
    // nested in the first).
    bool WaitHeld(const QString& file);
    // The file `held` was told of is free again: `held` is told so.
    void Free();
    // The start goes on without the file it waited for: `held` is told so.
    void GiveUp();
    // The file the wait names; empty when none.
    QString HeldFile() const { return heldFile; }

    // The wait of the program's start, made on first use; its bound is
    // MOULD_STORE_WAIT_MS when that is set (tests), else kBoundMs.
    static StoreWait& Startup();

private:
    // Tells `held` of file unless it named it already; false without `held`, or within
    // a pause of a wait already named.
    bool Announce(const QString& file);
    // The pause of a wait named on the panel; false (no pause) within one already.
    bool PauseShown(int ms);
    void End(Spell spell);

    QStringList told;  // files whose wait was logged
    QString heldFile;
    bool waitedOn = false;  // the busy end for heldFile was logged
    bool inHeldPause = false;
};

// SQLITE_BUSY or SQLITE_LOCKED: another program holds the file, which says nothing about
// what it holds.
bool HeldByAnother(const QSqlError& error);

// Checks file without creating or changing it. A file that another program holds
// locked is tried again until it is free or the bound of wait is spent (Busy then);
// without a wait it is tried once, SQLite waiting a few seconds for it.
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
