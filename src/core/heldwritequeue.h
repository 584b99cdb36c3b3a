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

    // Writes the row after those waiting; false when it is lost. row is the whole row as
    // the log shows it, so that a lost one can be put back by hand.
    bool Add(QSqlDatabase& db, const QString& row, Writer write);
    // Writes the waiting rows, all in one transaction; true when none waits any more.
    // Only a file held by another program keeps rows waiting: when the batch fails for
    // any other reason its rows are tried one by one. A held file is waited for at most
    // waitMs (0: not at all).
    bool Flush(QSqlDatabase& db, int waitMs = 0);
    // The last try of an orderly end: the waiting rows get at most waitMs for the file;
    // every row that still cannot go in is logged whole and counted lost, and the queue
    // is left empty. Returns the rows lost here.
    int LastTry(QSqlDatabase& db, int waitMs);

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
    // Tries the waiting rows in one transaction; true when it settled them (stored, or
    // kept because the file is held: *heldNow), false when they must go one by one.
    bool FlushTogether(QSqlDatabase& db, bool* heldNow);

    const char* what;
    int limit;
    QList<Row> waiting;
    int lost = 0;
    bool held = false;  // the last try found the file held
    QString refusal;    // the file's reason for the rows it refuses now; logged once
};
