#include "records/resstatisticsarchive.h"

#include "records/rescounts.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <glog/logging.h>

namespace {

struct HourRow {
    QList<int> ok;
    QList<int> ng;
};

// Every row of a statistics table; false when the table cannot be read.
bool readRows(QSqlQuery& q, const QString& schema, QMap<QString, HourRow>& rows)
{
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

bool addDayInto(QSqlDatabase& db, const QString& dayFile)
{
    // The statement that failed says why, a failed prepare with its own error.
    QString why;
    const auto failed = [&why](const QSqlQuery& statement) {
        why = statement.lastError().text();
        return false;
    };
    QSqlQuery q(db);
    bool attached = q.prepare(QStringLiteral("ATTACH DATABASE ? AS day")) || failed(q);
    if (attached) {
        q.addBindValue(dayFile);
        attached = q.exec() || failed(q);
    }
    if (!attached) {
        LOG(ERROR) << "statistics: cannot open " << dayFile.toStdString() << " beside its archive: "
                   << why.toStdString();
        return false;
    }

    QMap<QString, HourRow> archived, day;
    bool ok = (readRows(q, QStringLiteral("main"), archived) && readRows(q, QStringLiteral("day"), day)) || failed(q);
    ok = ok && (db.transaction() || (why = db.lastError().text(), false));
    if (ok) {
        QSqlQuery update(db), insert(db), emptyDay(db);
        ok = (update.prepare(QStringLiteral("UPDATE main.resstatistics SET value1 = ?, value2 = ? WHERE name = ?")) ||
              failed(update)) &&
             (insert.prepare(QStringLiteral("INSERT INTO main.resstatistics(name, value1, value2) VALUES(?, ?, ?)")) ||
              failed(insert)) &&
             (emptyDay.prepare(QStringLiteral("UPDATE day.resstatistics SET value1 = ?, value2 = ?")) ||
              failed(emptyDay));
        // The day's counts leave the day file in the same transaction (both files are in
        // rollback mode, so SQLite commits them together): a day file that outlives this
        // step, the program killed before it is removed, adds nothing a second time.
        if (ok) {
            const QString zeros = HourCountsText(QList<int>(kCountHours, 0));
            emptyDay.addBindValue(zeros);
            emptyDay.addBindValue(zeros);
            ok = emptyDay.exec() || failed(emptyDay);
        }
        for (auto it = day.cbegin(); ok && it != day.cend(); ++it) {
            HourRow sum = archived.value(it.key(), HourRow{QList<int>(kCountHours, 0), QList<int>(kCountHours, 0)});
            addInto(sum.ok, it->ok);
            addInto(sum.ng, it->ng);
            update.addBindValue(HourCountsText(sum.ok));
            update.addBindValue(HourCountsText(sum.ng));
            update.addBindValue(it.key());
            ok = update.exec() || failed(update);
            if (ok && update.numRowsAffected() == 0) {
                insert.addBindValue(it.key());
                insert.addBindValue(HourCountsText(sum.ok));
                insert.addBindValue(HourCountsText(sum.ng));
                ok = insert.exec() || failed(insert);
            }
        }
        ok = ok && (db.commit() || (why = db.lastError().text(), false));
        if (!ok)
            db.rollback();
    }
    if (!ok)
        LOG(ERROR) << "statistics: cannot add " << dayFile.toStdString() << " to its archive: " << why.toStdString();
    q.finish();
    q.exec(QStringLiteral("DETACH DATABASE day"));
    return ok;
}

}  // namespace

bool ArchiveResStatisticsDay(const QString& dayFile, const QString& archiveFile)
{
    if (!QFile::exists(archiveFile))
        return QFile::rename(dayFile, archiveFile);

    const QString connection = QStringLiteral("dbResStatisticsDay");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(archiveFile);
        ok = db.open() && addDayInto(db, dayFile);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok && QFile::remove(dayFile);
}

QStringList ArchivedStatisticsDays()
{
    QStringList days = QDir(QStringLiteral("./ResStatistics"))
                           .entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    for (QString& day : days)
        day.chop(3);
    return days;
}

QString ArchivedStatisticsFile(const QString& day)
{
    return QDir(QStringLiteral("./ResStatistics")).absoluteFilePath(day + QStringLiteral(".db"));
}
