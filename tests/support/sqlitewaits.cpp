/*
 * Counts the sleeps of SQLite per thread by registering a copy of the default file system, with
 * its xSleep replaced, as the new default. Connections opened before Watch keep the old one.
 */
#include "support/sqlitewaits.h"

#include <sqlite3.h>

namespace {

sqlite3_vfs* original = nullptr;
sqlite3_vfs counted;
thread_local qint64 sleeps = 0;

int countedSleep(sqlite3_vfs*, int microseconds)
{
    ++sleeps;
    return original->xSleep(original, microseconds);
}

}  // namespace

bool SqliteWaits::Watch()
{
    // The default file system with its sleep counted; everything else is its own.
    static const bool watching = [] {
        // Runs once per process: a second pass would find the counted copy as the default, and
        // countedSleep would then call itself without end.
        original = sqlite3_vfs_find(nullptr);
        if (!original)
            return false;
        counted = *original;
        counted.zName = "mould-waits-counted";
        counted.pNext = nullptr;
        counted.xSleep = countedSleep;
        return sqlite3_vfs_register(&counted, 1) == SQLITE_OK;
    }();
    return watching;
}

qint64 SqliteWaits::OnThisThread()
{
    return sleeps;
}
