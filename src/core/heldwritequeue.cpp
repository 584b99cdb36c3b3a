#include "core/heldwritequeue.h"

#include "core/busywait.h"
#include "core/databasecheck.h"

#include <QSqlError>

#include <algorithm>

#include <glog/logging.h>

HeldWriteQueue::HeldWriteQueue(const char* what, int limit) : what(what), limit(limit) {}

HeldWriteQueue::Write HeldWriteQueue::Failed(const QSqlError& error)
{
    return HeldByAnother(error) ? Write::Held : Write::Refused;
}

void HeldWriteQueue::Lose(const QString& row, const QString& why, const QString& file)
{
    ++lost;
    LOG(ERROR) << what << " " << row.toStdString() << " not stored in " << file.toStdString() << ": "
               << why.toStdString() << " (" << lost << " lost)";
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

bool HeldWriteQueue::Flush(QSqlDatabase& db)
{
    if (waiting.isEmpty())
        return true;
    if (!db.isOpen())
        db.open();
    NoWaitForHeld noWait(db);
    // Rows that waited go in together: one write of the file for all of them.
    const bool together = waiting.size() > 1 && db.transaction();
    QList<Write> outcome(waiting.size(), Write::Held);
    bool heldNow = false;
    for (qsizetype i = 0; i < waiting.size() && !heldNow; ++i) {
        QString why;
        outcome[i] = waiting[i].write(db, &why);
        if (outcome[i] == Write::Held)
            heldNow = true;
        else if (outcome[i] == Write::Refused)
            Lose(waiting[i].name, why, db.databaseName());
    }
    if (together && (heldNow || !db.commit())) {
        // Nothing of the batch went in: its stored rows wait again.
        db.rollback();
        heldNow = true;
        std::replace(outcome.begin(), outcome.end(), Write::Stored, Write::Held);
    }
    QList<Row> left;
    for (qsizetype i = 0; i < waiting.size(); ++i) {
        if (outcome[i] == Write::Held)
            left << waiting[i];
    }
    waiting = left;
    if (heldNow && !held)
        LOG(WARNING) << db.databaseName().toStdString() << " is held by another program; each " << what
                     << " waits and goes in once it is free";
    else if (!heldNow && held)
        LOG(WARNING) << db.databaseName().toStdString() << " is free again; the waiting " << what
                     << "s went in (" << lost << " lost)";
    held = heldNow;
    return waiting.isEmpty();
}
