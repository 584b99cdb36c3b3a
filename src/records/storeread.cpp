/*
 * Turns what SQLite reported into a StoreReadFault, and that fault into the translated line a
 * screen shows. StoreReadFaultOf tests from the particular to the general, so what fits no known
 * case ends as Unreadable; StoreReadLine picks the catalogue entry and fills in the names.
 */
#include "records/storeread.h"

#include "core/catalogue.h"
#include "core/databasecheck.h"

#include <QSqlError>

namespace {

// Catalogue entries of the lines: %1 the file, %2 the table.
constexpr int kHeldEntry = 1043;
constexpr int kNotDatabaseEntry = 1044;
constexpr int kNoTableEntry = 1045;
constexpr int kUnreadableEntry = 1046;

constexpr int kSqliteError = 1;    // SQLITE_ERROR: "no such table" among others
constexpr int kSqliteNotADb = 26;  // SQLITE_NOTADB

}  // namespace

StoreReadFault StoreReadFaultOf(const QSqlError& error)
{
    if (!error.isValid())
        return StoreReadFault::None;
    if (HeldByAnother(error))
        return StoreReadFault::Held;
    bool ok = false;
    // The low byte is the primary code: an extended 266 gives 10. Text that is no number leaves ok
    // false, and the message alone then decides.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    const QString text = error.databaseText();
    if ((ok && code == kSqliteNotADb) || text.contains(QLatin1String("not a database")))
        return StoreReadFault::NotDatabase;
    if ((!ok || code == kSqliteError) && text.startsWith(QLatin1String("no such table")))
        return StoreReadFault::NoTable;
    return StoreReadFault::Unreadable;
}

QString StoreReadLine(const QString& file, const QString& table, StoreReadFault fault, int lan)
{
    int entry = kUnreadableEntry;
    switch (fault) {
    case StoreReadFault::Held: entry = kHeldEntry; break;
    case StoreReadFault::NotDatabase: entry = kNotDatabaseEntry; break;
    case StoreReadFault::NoTable: entry = kNoTableEntry; break;
    case StoreReadFault::Unreadable:
    case StoreReadFault::None: break;
    }
    const QString& text = lan >= 0 ? LanStr(entry, lan) : LanStr(entry);
    // Only the missing-table line names the table; the others take the file alone.
    return entry == kNoTableEntry ? text.arg(file, table) : text.arg(file);
}
