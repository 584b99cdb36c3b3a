#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class QSqlError;

// Rows on their way into a database file, written without ever waiting for it: the
// cycle's own writes (operation-record lines, cycle times) must not hold up an input
// or an output. While another program holds the file, rows wait here in order and go
// in ahead of the next row or at the next Flush. Beyond the limit a new row is
// dropped; every row dropped, or refused by the file, is logged and counted as lost.
class HeldWriteQueue {
public:
    enum class Write { Stored, Held, Refused };
    // Writes one row over db; *why says what went wrong.
    using Writer = std::function<Write(QSqlDatabase& db, QString* why)>;

    // what names the rows in the log ("record", "cycle time").
    HeldWriteQueue(const char* what, int limit);

    // Writes the row after those waiting; false when it is lost. row names it in the log.
    bool Add(QSqlDatabase& db, const QString& row, Writer write);
    // Writes the waiting rows, all in one transaction; true when none waits any more.
    bool Flush(QSqlDatabase& db);

    int Waiting() const { return int(waiting.size()); }
    // Rows lost since the queue was made.
    int Lost() const { return lost; }

    // The outcome of a statement that failed: held by another program or refused.
    static Write Failed(const QSqlError& error);

private:
    struct Row {
        QString name;
        Writer write;
    };
    void Lose(const QString& row, const QString& why, const QString& file);

    const char* what;
    int limit;
    QList<Row> waiting;
    int lost = 0;
    bool held = false;  // the last try found the file held
};
