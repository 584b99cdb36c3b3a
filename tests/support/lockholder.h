#pragma once

#include <QSqlDatabase>
#include <QString>

// Holds a database locked the way another program writing it does (BEGIN EXCLUSIVE on
// a connection of its own): nobody else reads it, or in write-ahead mode writes it,
// until the holder lets go. A write transaction (BEGIN IMMEDIATE) lets others read the
// file but not write it. A read transaction lets others read and write, but keeps a
// rollback-journal file from being committed. A write-ahead file in exclusive locking
// mode is kept from everyone, readers too. Each holder has its own connection, so
// several can hold several files.
class LockHolder {
public:
    enum class Kind { Exclusive, Write, Read, WalExclusive };
    explicit LockHolder(const QString& file, bool take = true, Kind kind = Kind::Exclusive);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // Takes the lock (again); true when held.
    bool take();
    void release();
    bool isHolding() const { return holding; }

private:
    QString connection;
    QSqlDatabase db;
    bool holding = false;
    Kind kind;
};
