/*
 * Keeps one SQLite lock on a connection of its own. The constructor opens the file and may call
 * take, which runs the statements for the chosen kind; exec and commit then work inside that
 * transaction, and release gives the lock up. The holding flag steers them all, so a call out of
 * turn does nothing.
 */
#include "support/lockholder.h"

#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

LockHolder::LockHolder(const QString& file, bool takeNow, Kind kind) : kind(kind)
{
    static std::atomic<int> count{0};
    // Qt replaces a connection when its name is added again, so the counter keeps holders apart:
    // lockHolder0, lockHolder1.
    connection = QStringLiteral("lockHolder%1").arg(count++);
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(file);
    db.open();
    if (takeNow)
        take();
}

LockHolder::~LockHolder()
{
    release();
    db.close();
    // Qt counts a connection as in use while a handle to it lives, so the handle goes before
    // removeDatabase.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection);
}

namespace {

bool execAll(QSqlDatabase& db, std::initializer_list<const char*> statements)
{
    QSqlQuery q(db);
    for (const char* statement : statements) {
        if (!q.exec(QString::fromLatin1(statement)))
            return false;
        while (q.next()) {
        }
    }
    return true;
}

}  // namespace

bool LockHolder::take()
{
    if (holding || !db.isOpen())
        return holding;
    switch (kind) {
    case Kind::Exclusive: holding = execAll(db, {"BEGIN EXCLUSIVE"}); break;
    case Kind::Write: holding = execAll(db, {"BEGIN IMMEDIATE"}); break;
    // BEGIN alone locks nothing in SQLite; the SELECT takes the shared lock.
    case Kind::Read: holding = execAll(db, {"BEGIN", "SELECT COUNT(*) FROM sqlite_master"}); break;
    // The exclusive lock comes with the first write and stays until the mode is normal
    // again and the file is read once more.
    case Kind::WalExclusive:
        holding = execAll(db, {"PRAGMA locking_mode=EXCLUSIVE", "PRAGMA journal_mode=WAL", "BEGIN IMMEDIATE",
                               "CREATE TABLE IF NOT EXISTS lockholder(x)", "COMMIT"});
        break;
    }
    return holding;
}

void LockHolder::release()
{
    if (!holding)
        return;
    // take has already committed for this kind, so there is no transaction to roll back.
    if (kind == Kind::WalExclusive)
        execAll(db, {"PRAGMA locking_mode=NORMAL", "SELECT COUNT(*) FROM sqlite_master"});
    else
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    holding = false;
}

bool LockHolder::exec(const QString& statement)
{
    return holding && QSqlQuery(db).exec(statement);
}

bool LockHolder::commit(QString* error)
{
    if (!holding)
        return false;
    QSqlQuery q(db);
    const bool committed = q.exec(QStringLiteral("COMMIT"));
    if (!committed && error)
        *error = q.lastError().text();
    // A commit refused as busy leaves the transaction open, so the lock is still held and can be
    // released.
    if (committed)
        holding = false;
    return committed;
}
