#include "core/busywait.h"

#include "core/databasecheck.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <map>

namespace {

struct StartWait {
    QString file;
    StoreWait* wait = nullptr;
};

// The connections that wait within the start, by their SQLite handle (a map keeps
// each entry where SQLite was given it). GUI thread only, like the start itself.
std::map<sqlite3*, StartWait>& startWaits()
{
    static std::map<sqlite3*, StartWait> waits;
    return waits;
}

sqlite3* handleOf(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// SQLite's busy handler: non-zero tries the statement's lock again.
int waitWithinStart(void* context, int)
{
    const StartWait& start = *static_cast<const StartWait*>(context);
    StoreWait& wait = *start.wait;
    if (wait.WaitAgain(start.file, QStringLiteral("database is locked")))
        return 1;
    if (!wait.WaitHeld(start.file))
        return 0;
    if (!HeldByAnotherNow(start.file))
        wait.Free();
    return 1;
}

// The driver's own wait: its connect option, else its default.
int driverWaitMs(const QSqlDatabase& db)
{
    static const QRegularExpression option(QStringLiteral("QSQLITE_BUSY_TIMEOUT=(\\d+)"));
    const QRegularExpressionMatch m = option.match(db.connectOptions());
    return m.hasMatch() ? m.captured(1).toInt() : kNormalWaitMs;
}

void install(sqlite3* handle, const QSqlDatabase& db)
{
    auto it = startWaits().find(handle);
    if (it != startWaits().end())
        sqlite3_busy_handler(handle, waitWithinStart, &it->second);
    else
        sqlite3_busy_timeout(handle, driverWaitMs(db));
}

}  // namespace

void WaitWithinStart(const QSqlDatabase& db, const QString& file, StoreWait* wait)
{
    sqlite3* handle = handleOf(db);
    if (!handle || !wait)
        return;
    // A handle SQLite has freed may come back for a new connection: the entry is
    // replaced, never reused.
    startWaits()[handle] = {file, wait};
    install(handle, db);
}

void WaitNormally(const QSqlDatabase& db)
{
    sqlite3* handle = handleOf(db);
    if (!handle)
        return;
    startWaits().erase(handle);
    install(handle, db);
}

WaitForHeldAtMost::WaitForHeldAtMost(const QSqlDatabase& db, int ms) : db(db)
{
    sqlite3* handle = handleOf(db);
    if (!handle)
        return;
    if (ms > 0)
        sqlite3_busy_timeout(handle, ms);
    else
        sqlite3_busy_handler(handle, nullptr, nullptr);
}

WaitForHeldAtMost::~WaitForHeldAtMost()
{
    if (sqlite3* handle = handleOf(db))
        install(handle, db);
}
