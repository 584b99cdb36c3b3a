#pragma once

#include <QSqlDatabase>
#include <QString>

struct StoreWait;

// How the statements of a connection meet a file another program holds locked.

// Until WaitNormally, every statement of db that finds file held waits within wait
// (the start's shared bound, then its busy end) instead of failing: a held file is
// never taken for a missing table, an unreadable row or a damaged file. db must be
// open (opening sets the driver's own wait); wait must outlive the connection's use.
void WaitWithinStart(const QSqlDatabase& db, const QString& file, StoreWait* wait);

// Back to the driver's wait: its QSQLITE_BUSY_TIMEOUT, else kNormalWaitMs.
void WaitNormally(const QSqlDatabase& db);
inline constexpr int kNormalWaitMs = 5000;

// For the scope of the object, each statement of db that finds the file held waits at
// most ms for it (0: not at all) and then fails (HeldByAnother tells the failure apart).
class WaitForHeldAtMost {
public:
    WaitForHeldAtMost(const QSqlDatabase& db, int ms);
    ~WaitForHeldAtMost();
    WaitForHeldAtMost(const WaitForHeldAtMost&) = delete;
    WaitForHeldAtMost& operator=(const WaitForHeldAtMost&) = delete;

private:
    QSqlDatabase db;
};

// For the scope of the object, the statements of db never wait for a held file: they
// fail at once and the caller tries later.
class NoWaitForHeld : public WaitForHeldAtMost {
public:
    explicit NoWaitForHeld(const QSqlDatabase& db) : WaitForHeldAtMost(db, 0) {}
};
