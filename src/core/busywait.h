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

// For the scope of the object, the statements of db never wait for a held file: they
// fail at once (HeldByAnother tells the failure apart) and the caller tries later.
class NoWaitForHeld {
public:
    explicit NoWaitForHeld(const QSqlDatabase& db);
    ~NoWaitForHeld();
    NoWaitForHeld(const NoWaitForHeld&) = delete;
    NoWaitForHeld& operator=(const NoWaitForHeld&) = delete;

private:
    QSqlDatabase db;
};
