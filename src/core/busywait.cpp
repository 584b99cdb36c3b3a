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
    // The running statement waited for the file / gave up waiting.
    bool waited = false;
    bool gaveUp = false;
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
    StartWait& start = *static_cast<StartWait*>(context);
    StoreWait& wait = *start.wait;
    if (wait.WaitAgain(start.file, QStringLiteral("database is locked"))) {
        start.waited = true;
        return 1;
    }
    if (!wait.WaitHeld(start.file)) {
        start.gaveUp = true;
        return 0;
    }
    // Whether the file is free is told by the statement going through, not by a look
    // at the file: another program writing it still lets it be read, while the start's
    // step may have to write.
    start.waited = true;
    return 1;
}

// SQLite's report of a statement that ended: one that waited and went through ends the
// spell, and the box that named the file goes.
int statementEnded(unsigned type, void* context, void*, void*)
{
    if (type != SQLITE_TRACE_PROFILE)
        return 0;
    StartWait& start = *static_cast<StartWait*>(context);
    const bool through = start.waited && !start.gaveUp;
    start.waited = start.gaveUp = false;
    if (through && start.wait->HeldFile() == start.file)
        start.wait->Free();
    return 0;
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
    if (it != startWaits().end()) {
        sqlite3_busy_handler(handle, waitWithinStart, &it->second);
        sqlite3_trace_v2(handle, SQLITE_TRACE_PROFILE, statementEnded, &it->second);
    } else {
        sqlite3_busy_timeout(handle, driverWaitMs(db));
        sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    }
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
