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
    // Runs one statement in the transaction held, as the other program writing the file
    // does (a write within a write transaction leaves its journal beside a rollback file).
    bool exec(const QString& statement);
    // Ends the transaction held as the other program does once it is done: COMMIT. False,
    // with SQLite's text in *error, when the commit did not go through.
    bool commit(QString* error = nullptr);
    bool isHolding() const { return holding; }

private:
    QString connection;
    QSqlDatabase db;
    bool holding = false;
    Kind kind;
};
