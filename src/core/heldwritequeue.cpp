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
    qsizetype tried = 0;  // rows before the first one the file was held for
    QList<qsizetype> refused;
    bool heldNow = false;
    for (; tried < waiting.size(); ++tried) {
        QString why;
        const Write outcome = waiting[tried].write(db, &why);
        if (outcome == Write::Held) {
            heldNow = true;
            break;
        }
        if (outcome == Write::Refused) {
            Lose(waiting[tried].name, why, db.databaseName());
            refused << tried;
        }
    }
    if (together && (heldNow || !db.commit())) {
        // Nothing of the batch went in: only the rows the file refused leave.
        db.rollback();
        heldNow = true;
        for (auto it = refused.crbegin(); it != refused.crend(); ++it)
            waiting.removeAt(*it);
    } else {
        waiting.remove(0, tried);
    }
    if (heldNow && !held)
        LOG(WARNING) << db.databaseName().toStdString() << " is held by another program; each " << what
                     << " waits and goes in once it is free";
    else if (!heldNow && held)
        LOG(WARNING) << db.databaseName().toStdString() << " is free again; the waiting " << what
                     << "s went in (" << lost << " lost)";
    held = heldNow;
    return waiting.isEmpty();
}
