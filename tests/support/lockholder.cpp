#include "support/lockholder.h"

#include <QSqlQuery>

#include <atomic>

LockHolder::LockHolder(const QString& file, bool takeNow, Kind kind) : kind(kind)
{
    static std::atomic<int> count{0};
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
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection);
}

bool LockHolder::take()
{
    if (!holding)
        holding = db.isOpen() && QSqlQuery(db).exec(kind == Kind::Write ? QStringLiteral("BEGIN IMMEDIATE")
                                                                                 : QStringLiteral("BEGIN EXCLUSIVE"));
    return holding;
}

void LockHolder::release()
{
    if (holding)
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    holding = false;
}
