/*
 * Archives a finished day over a database connection that lives only for that one call. If the
 * archive file exists, it is opened as the main database, the day file is attached to it as "day",
 * and the rows are added up in one transaction over both. Otherwise the day file itself is opened
 * and handed to MoveDayFile. The outcome travels back as a DayFileStep, so the caller can tell a
 * held file from a failure. Two small helpers map between archived days and their file names.
 */
#include "records/resstatisticsarchive.h"

#include "core/busywait.h"
#include "core/databasecheck.h"
#include "records/rescounts.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <glog/logging.h>

namespace {

// One row's counts as numbers. The lists are empty until filled, so a row that is to be added to
// needs 24 zeros first.
struct HourRow {
    QList<int> ok;
    QList<int> ng;
};

// Every row of a statistics table; false when the table cannot be read.
bool readRows(QSqlQuery& q, const QString& schema, QMap<QString, HourRow>& rows)
{
    // A schema name cannot be bound as a value, so it is put into the text; the callers here pass
    // "main" and "day".
    if (!q.exec(QStringLiteral("SELECT name, value1, value2 FROM %1.resstatistics").arg(schema)))
        return false;
    while (q.next()) {
        const QString name = q.value(0).toString();
        if (rows.contains(name))
            continue;  // the first of two rows of one name is the one a select finds
        HourRow row;
        ReadHourCounts(q.value(1).toString(), row.ok);
        ReadHourCounts(q.value(2).toString(), row.ng);
        rows.insert(name, row);
    }
    return true;
}

void addInto(QList<int>& into, const QList<int>& from)
{
    for (int h = 0; h < kCountHours; ++h)
        into[h] += from[h];
}

// Adds the day's counts to the archive's and empties the day's rows, in the transaction
// that holds both files (see WithDayFileWhole): both are in rollback mode then, so SQLite
// commits them together, and a day file that outlives this step adds nothing a second time.
bool addDayInto(QSqlDatabase& db, const QString& dayFile)
{
    // The statement that failed says why, a failed prepare with its own error.
    QString why;
    // Returns false so that it can end an "or" chain: the chain stays false and the reason is kept
    // on the way.
    const auto failed = [&why](const QSqlQuery& statement) {
        why = statement.lastError().text();
        return false;
    };
    QSqlQuery q(db);
    QMap<QString, HourRow> archived, day;
    // The second read is skipped when the first fails, so q still carries the error of the select
    // that failed.
    bool ok = (readRows(q, QStringLiteral("main"), archived) && readRows(q, QStringLiteral("day"), day)) || failed(q);
    QSqlQuery update(db), insert(db), emptyDay(db);
    // All three statements are prepared before the first write, so a table or column that does not
    // fit ends the step with nothing changed.
    ok = ok &&
         (update.prepare(QStringLiteral("UPDATE main.resstatistics SET value1 = ?, value2 = ? WHERE name = ?")) ||
          failed(update)) &&
         (insert.prepare(QStringLiteral("INSERT INTO main.resstatistics(name, value1, value2) VALUES(?, ?, ?)")) ||
          failed(insert)) &&
         (emptyDay.prepare(QStringLiteral("UPDATE day.resstatistics SET value1 = ?, value2 = ?")) ||
          failed(emptyDay));
    // The day's counts are already in memory, so its rows can be emptied before they are added.
    // Without a WHERE clause this reaches every row, also a second one of the same name.
    if (ok) {
        const QString zeros = HourCountsText(QList<int>(kCountHours, 0));
        emptyDay.addBindValue(zeros);
        emptyDay.addBindValue(zeros);
        ok = emptyDay.exec() || failed(emptyDay);
    }
    if (ok)
        AtDayFilePoint(DayFilePoint::DayEmptied);
    for (auto it = day.cbegin(); ok && it != day.cend(); ++it) {
        // A name the archive lacks starts from 24 zeros, since addInto indexes every hour. With 5
        // OK archived at hour 9 and 3 in the day, the sum written for that hour is 8.
        HourRow sum = archived.value(it.key(), HourRow{QList<int>(kCountHours, 0), QList<int>(kCountHours, 0)});
        addInto(sum.ok, it->ok);
        addInto(sum.ng, it->ng);
        update.addBindValue(HourCountsText(sum.ok));
        update.addBindValue(HourCountsText(sum.ng));
        update.addBindValue(it.key());
        ok = update.exec() || failed(update);
        // SQLite counts a matched row as affected even when its values stay the same, so zero
        // means that the archive has no row of this name and one is inserted.
        if (ok && update.numRowsAffected() == 0) {
            insert.addBindValue(it.key());
            insert.addBindValue(HourCountsText(sum.ok));
            insert.addBindValue(HourCountsText(sum.ng));
            ok = insert.exec() || failed(insert);
        }
    }
    if (!ok)
        LOG(ERROR) << "statistics: cannot add " << dayFile.toStdString() << " to its archive: " << why.toStdString();
    return ok;
}

// Expects db to be open on the archive, which makes that file "main" in the statements of
// addDayInto.
DayFileStep mergeDayInto(QSqlDatabase& db, const QString& dayFile, QString* heldFile)
{
    QSqlQuery q(db);
    bool attached = q.prepare(QStringLiteral("ATTACH DATABASE ? AS day"));
    if (attached) {
        // Attaching reads the day file already: a hold met there is a hold, not a failure.
        const NoWaitForHeld noWait(db);
        // Bound as a value, the path needs no quoting of its own.
        q.addBindValue(dayFile);
        attached = q.exec();
    }
    if (!attached) {
        if (HeldByAnother(q.lastError())) {
            if (heldFile)
                *heldFile = dayFile;
            return DayFileStep::Held;
        }
        LOG(ERROR) << "statistics: cannot open " << dayFile.toStdString() << " beside its archive: "
                   << q.lastError().text().toStdString();
        return DayFileStep::Failed;
    }
    const DayFileStep merged = WithDayFileWhole(db, {QStringLiteral("main"), QStringLiteral("day")},
                                                [&] { return addDayInto(db, dayFile); }, heldFile);
    // Detaching follows whatever the merge returned, and its own result does not change the
    // outcome.
    q.finish();
    q.exec(QStringLiteral("DETACH DATABASE day"));
    return merged;
}

}  // namespace

DayFileStep ArchiveResStatisticsDay(const QString& dayFile, const QString& archiveFile, const QString& emptyCopy,
                                    QString* heldFile)
{
    // Decides which file is opened below: the archive when there is one to add to, else the day
    // file that is to be moved.
    const bool merge = QFile::exists(archiveFile);
    const QString connection = QStringLiteral("dbResStatisticsDay");
    // Stays the answer when the database does not open.
    DayFileStep archived = DayFileStep::Failed;
    {
        // The handle must be gone before removeDatabase, as Qt warns about a connection still in
        // use; the inner block ends its life in time.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(merge ? archiveFile : dayFile);
        if (!db.open())
            LOG(ERROR) << "statistics: " << db.databaseName().toStdString()
                       << " does not open: " << db.lastError().text().toStdString();
        else
            archived = merge ? mergeDayInto(db, dayFile, heldFile) : MoveDayFile(db, archiveFile, emptyCopy, heldFile);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return archived;
}

QStringList ArchivedStatisticsDays()
{
    // Sorting by name puts dates written as yyyy-MM-dd in time order. A folder that does not exist
    // gives an empty list.
    QStringList days = QDir(QStringLiteral("./ResStatistics"))
                           .entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    for (QString& day : days)
        day.chop(3);
    return days;
}

QString ArchivedStatisticsFile(const QString& day)
{
    // Only builds the path and does not ask whether the file exists, so it also serves for a day
    // that is yet to be archived.
    return QDir(QStringLiteral("./ResStatistics")).absoluteFilePath(day + QStringLiteral(".db"));
}
