#include "records/dayfilejournal.h"

#include "core/busywait.h"
#include "core/databasecheck.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <glog/logging.h>

void UseWriteAhead(QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
}

bool CloseWhole(QSqlDatabase& db)
{
    bool whole = true;
    if (db.isOpen()) {
        QSqlQuery q(db);
        whole = q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) && q.next() &&
                q.value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0;
    }
    db.close();
    return whole;
}

namespace {

DayFileStep failedBy(const QSqlError& error)
{
    return HeldByAnother(error) ? DayFileStep::Held : DayFileStep::Failed;
}

// Back to a rollback journal. SQLite keeps write-ahead mode, or fails, while another
// connection has the file open: the file is held then.
DayFileStep leaveWriteAhead(QSqlQuery& q, const QString& schema)
{
    if (!q.exec(QStringLiteral("PRAGMA \"%1\".journal_mode=DELETE").arg(schema)))
        return failedBy(q.lastError());
    const bool rollback =
        q.next() && q.value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0;
    q.finish();
    return rollback ? DayFileStep::Done : DayFileStep::Held;
}

}  // namespace

DayFileStep WithDayFileWhole(QSqlDatabase& db, const QStringList& schemas, const std::function<bool()>& step)
{
    if (!db.isOpen() && !db.open())
        return DayFileStep::Failed;
    const NoWaitForHeld noWait(db);
    QSqlQuery q(db);
    for (const QString& schema : schemas) {
        const DayFileStep mode = leaveWriteAhead(q, schema);
        if (mode != DayFileStep::Done) {
            LOG_IF(ERROR, mode == DayFileStep::Failed)
                << "day file: " << db.databaseName().toStdString() << " (" << schema.toStdString()
                << ") does not leave write-ahead mode: " << q.lastError().text().toStdString();
            return mode;
        }
    }
    // A rollback journal's exclusive lock keeps readers out too, and is only had while no
    // other program has a transaction open on the file.
    if (!q.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
        const DayFileStep taken = failedBy(q.lastError());
        LOG_IF(ERROR, taken == DayFileStep::Failed) << "day file: " << db.databaseName().toStdString()
                                                    << " cannot be locked: " << q.lastError().text().toStdString();
        return taken;
    }
    if (!step()) {
        q.exec(QStringLiteral("ROLLBACK"));
        return DayFileStep::Failed;
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        LOG(ERROR) << "day file: " << db.databaseName().toStdString()
                   << " does not commit: " << q.lastError().text().toStdString();
        q.exec(QStringLiteral("ROLLBACK"));
        return DayFileStep::Failed;
    }
    return DayFileStep::Done;
}

DayFileStep MoveDayFile(QSqlDatabase& db, const QString& archive, const QString& emptyCopy)
{
    const QString dayFile = db.databaseName();
    bool movedAway = false;
    bool copyInPlace = false;
    const DayFileStep taken = WithDayFileWhole(db, {QStringLiteral("main")}, [&] {
        // Nothing was written: the file is whole as it lies, without a journal.
        if (QFile::exists(archive) || !QFile::rename(dayFile, archive)) {
            LOG(ERROR) << "day file: " << dayFile.toStdString() << " cannot be moved to " << archive.toStdString();
            return false;
        }
        movedAway = true;
        copyInPlace = QFile::rename(emptyCopy, dayFile);
        return true;
    });
    db.close();
    // Once the file is in the archive, a failure to let go of its lock changes nothing.
    const DayFileStep moved = movedAway ? DayFileStep::Done : taken;
    if (moved == DayFileStep::Done && !copyInPlace)
        LOG(ERROR) << "day file: " << dayFile.toStdString() << " moved to " << archive.toStdString() << ", but "
                   << emptyCopy.toStdString() << " cannot take its place";
    return moved;
}
