#include "core/heldwritequeue.h"

#include "core/busywait.h"
#include "core/databasecheck.h"

#include <QSqlError>

#include <glog/logging.h>

HeldWriteQueue::HeldWriteQueue(const char* what, int limit) : what(what), limit(limit) {}

HeldWriteQueue::Write HeldWriteQueue::Failed(const QSqlError& error)
{
    return HeldByAnother(error) ? Write::Held : Write::Refused;
}

void HeldWriteQueue::Lose(const QString& row, const QString& why, const QString& file)
{
    ++lost;
    // A file that refuses every row (a full disk, a read-only file) says why once; each
    // row it refuses is still logged whole.
    if (why != refusal) {
        refusal = why;
        LOG(ERROR) << file.toStdString() << " refuses the " << what << "s: " << why.toStdString();
    }
    LOG(ERROR) << what << " not stored in " << file.toStdString() << " (" << lost << " lost): " << row.toStdString();
}

bool HeldWriteQueue::Add(QSqlDatabase& db, const QString& row, Writer write)
{
    if (waiting.size() >= limit) {
        Lose(row, QStringLiteral("%1 rows wait for the file already").arg(waiting.size()), db.databaseName());
        return false;
    }
    const int lostBefore = lost;
    waiting.append({row, std::move(write)});
    Flush(db);
    return lost == lostBefore;
}

bool HeldWriteQueue::FlushTogether(QSqlDatabase& db, bool* heldNow)
{
    if (!db.transaction())
        return false;
    bool rowHeld = false;
    bool rowRefused = false;
    for (const Row& row : std::as_const(waiting)) {
        QString why;
        const Write outcome = row.write(db, &why);
        rowHeld = outcome == Write::Held;
        rowRefused = outcome == Write::Refused;
        if (outcome != Write::Stored)
            break;
    }
    if (!rowHeld && !rowRefused && db.commit()) {
        waiting.clear();
        refusal.clear();
        return true;
    }
    const QSqlError commitError = db.lastError();
    db.rollback();
    // Only a file another program holds keeps the batch waiting. A full disk, an I/O
    // error or a row the file refuses is no reason to keep the others: each row goes
    // on its own and gets its own outcome.
    *heldNow = rowHeld || (!rowRefused && HeldByAnother(commitError));
    return *heldNow;
}

bool HeldWriteQueue::Flush(QSqlDatabase& db, int waitMs)
{
    if (waiting.isEmpty())
        return true;
    if (!db.isOpen())
        db.open();
    WaitForHeldAtMost wait(db, waitMs);
    const int before = int(waiting.size());
    const int lostBefore = lost;
    bool heldNow = false;
    // Rows that waited go in together: one write of the file for all of them.
    if (waiting.size() < 2 || !FlushTogether(db, &heldNow)) {
        while (!waiting.isEmpty()) {
            QString why;
            const Write outcome = waiting.first().write(db, &why);
            if (outcome == Write::Held) {
                heldNow = true;
                break;
            }
            const Row row = waiting.takeFirst();
            if (outcome == Write::Refused)
                Lose(row.name, why, db.databaseName());
            else
                refusal.clear();
        }
    }
    if (heldNow && !held)
        LOG(WARNING) << db.databaseName().toStdString() << " is held by another program; each " << what
                     << " waits and goes in once it is free";
    else if (!heldNow && held) {
        // Say what became of the rows that waited: a file no longer held may still
        // refuse them (a full disk), and those are lost, not written.
        const int refused = lost - lostBefore;
        const QString rows =
            refused == 0 ? QStringLiteral("the %1 waiting %2(s) were written").arg(before).arg(QLatin1String(what))
                         : QStringLiteral("of the %1 waiting %2(s) %3 were written and %4 refused and lost")
                               .arg(before)
                               .arg(QLatin1String(what))
                               .arg(before - refused)
                               .arg(refused);
        LOG(WARNING) << db.databaseName().toStdString() << " is free again; " << rows.toStdString() << " (" << lost
                     << " lost in all)";
    }
    held = heldNow;
    return waiting.isEmpty();
}

int HeldWriteQueue::LastTry(QSqlDatabase& db, int waitMs)
{
    if (Flush(db, waitMs))
        return 0;
    const int n = int(waiting.size());
    const std::string file = db.databaseName().toStdString();
    for (const Row& row : std::as_const(waiting))
        LOG(ERROR) << what << " not stored in " << file << " at the end: " << row.name.toStdString();
    lost += n;
    LOG(ERROR) << n << " " << what << "(s) still waiting for " << file << " at the end are lost (" << lost
               << " lost in all)";
    waiting.clear();
    held = false;
    return n;
}
