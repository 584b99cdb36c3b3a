#include "records/dayfilejournal.h"

#include "core/busywait.h"
#include "core/databasecheck.h"

#include <QDir>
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

DayFileStep WithDayFileWhole(QSqlDatabase& db, const QStringList& schemas, const std::function<bool()>& step,
                             QString* heldFile)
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
            if (mode == DayFileStep::Held && heldFile)
                *heldFile = HeldDayFile(db, {schema});
            return mode;
        }
    }
    // A rollback journal's exclusive lock keeps readers out too, and is only had while no
    // other program has a transaction open on the file.
    if (!q.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
        const DayFileStep taken = failedBy(q.lastError());
        LOG_IF(ERROR, taken == DayFileStep::Failed) << "day file: " << db.databaseName().toStdString()
                                                    << " cannot be locked: " << q.lastError().text().toStdString();
        q.finish();
        // SQLite does not say which of the files it met held.
        if (taken == DayFileStep::Held && heldFile)
            *heldFile = HeldDayFile(db, schemas);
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

namespace {

// Whether another program has file open in a transaction: its exclusive lock, tried
// once without waiting on a connection of its own and let go at once.
bool heldByAnother(const QString& file)
{
    const QString connection = QStringLiteral("dbDayFileProbe");
    bool held = false;
    {
        QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        probe.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        probe.setDatabaseName(file);
        // A file that is not there is nobody's; opening would make it.
        if (QFile::exists(file) && probe.open()) {
            QSqlQuery q(probe);
            held = !q.exec(QStringLiteral("BEGIN EXCLUSIVE")) && HeldByAnother(q.lastError());
            if (!held)
                q.exec(QStringLiteral("ROLLBACK"));
        }
        probe.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return held;
}

}  // namespace

QString HeldDayFile(QSqlDatabase& db, const QStringList& schemas)
{
    QStringList files;
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA database_list"));
        while (q.next())
            if (schemas.contains(q.value(1).toString()))
                files << q.value(2).toString();
    }
    // Named as the program names its files, from its working directory.
    for (QString& file : files)
        file = QDir::current().relativeFilePath(file);
    for (const QString& file : std::as_const(files))
        if (heldByAnother(file))
            return file;
    return files.join(QStringLiteral(" or "));
}

namespace {

std::function<void(DayFilePoint)>& pointHook()
{
    static std::function<void(DayFilePoint)> hook;
    return hook;
}

}  // namespace

void SetDayFilePointHook(std::function<void(DayFilePoint)> hook)
{
    pointHook() = std::move(hook);
}

void AtDayFilePoint(DayFilePoint point)
{
    if (const auto& hook = pointHook())
        hook(point);
}

DayFileStep MoveDayFile(QSqlDatabase& db, const QString& archive, const QString& emptyCopy, QString* heldFile)
{
    const QString dayFile = db.databaseName();
    bool movedAway = false;
    bool copyInPlace = false;
    const DayFileStep taken = WithDayFileWhole(
        db, {QStringLiteral("main")},
        [&] {
            // Nothing was written: the file is whole as it lies, without a journal.
            if (QFile::exists(archive) || !QFile::rename(dayFile, archive)) {
                LOG(ERROR) << "day file: " << dayFile.toStdString() << " cannot be moved to "
                           << archive.toStdString();
                return false;
            }
            movedAway = true;
            AtDayFilePoint(DayFilePoint::MovedAway);
            copyInPlace = QFile::rename(emptyCopy, dayFile);
            return true;
        },
        heldFile);
    db.close();
    // Once the file is in the archive, a failure to let go of its lock changes nothing.
    const DayFileStep moved = movedAway ? DayFileStep::Done : taken;
    if (moved == DayFileStep::Done && !copyInPlace)
        LOG(ERROR) << "day file: " << dayFile.toStdString() << " moved to " << archive.toStdString() << ", but "
                   << emptyCopy.toStdString() << " cannot take its place";
    return moved;
}
