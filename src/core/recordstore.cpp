#include "core/recordstore.h"

#include "core/catalogue.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <glog/logging.h>

namespace {

constexpr char kDateFormat[] = "yyyy-MM-dd";

std::string str(const QString& s)
{
    return s.toStdString();
}

int recordCount(QSqlDatabase& db, const QString& schema)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1.RECORD").arg(schema)) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// A file of that date is there already (the clock went back and forth over the date):
// its records and the day's are kept together.
bool appendDayInto(const QString& target, const QString& source)
{
    const QString connection = QStringLiteral("dbRecordDay");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(target);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("ATTACH DATABASE ? AS day"));
            q.addBindValue(source);
            if (q.exec()) {
                const int before = recordCount(db, QStringLiteral("main"));
                const int added = recordCount(db, QStringLiteral("day"));
                ok = before >= 0 && added >= 0 && db.transaction() &&
                     q.exec(QStringLiteral("INSERT INTO main.RECORD(recordtime, recordpassword, remarks) "
                                           "SELECT recordtime, recordpassword, remarks FROM day.RECORD")) &&
                     db.commit() && recordCount(db, QStringLiteral("main")) == before + added;
                if (!ok) {
                    LOG(ERROR) << "record: cannot add " << str(source) << " to " << str(target) << ": "
                               << str(q.lastError().text());
                    db.rollback();
                }
                q.finish();
                q.exec(QStringLiteral("DETACH DATABASE day"));
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok && QFile::remove(source);
}

// Moves the day's file. Across file systems QFile copies it and removes the original
// only once the copy is whole; a failed copy is removed again.
bool moveDay(const QString& source, const QString& target)
{
    if (QFile::exists(target))
        return appendDayInto(target, source);
    return QFile::rename(source, target);
}

}  // namespace

QString RecordLevelText(int loginLevel)
{
    return LanStr(loginLevel == 2 ? 154 : loginLevel == 1 ? 155 : 156);
}

bool InsertOperationRecord(QSqlDatabase& db, const QTime& time, const QString& level, const QString& text)
{
    if (!db.isOpen() && !db.open()) {
        LOG(ERROR) << "record lost, " << str(db.databaseName()) << " does not open: " << str(text);
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO RECORD(recordtime, recordpassword, remarks) VALUES(?, ?, ?)"));
    q.addBindValue(time.toString(QStringLiteral("hh.mm.ss")));
    q.addBindValue(level);
    q.addBindValue(text);
    if (!q.exec()) {
        LOG(ERROR) << "record lost: " << str(q.lastError().text()) << ": " << str(text);
        return false;
    }
    return true;
}

bool ClearOperationRecord(QSqlDatabase& db)
{
    if (!db.isOpen() && !db.open())
        return false;
    QSqlQuery q(db);
    return q.exec(QStringLiteral("DELETE FROM RECORD"));
}

RecordDayCheck CheckRecordDay(QSqlDatabase& db, const QDate& today, QString& recordDate, const QDir& recordDir)
{
    const QString day = today.toString(QLatin1String(kDateFormat));
    if (day == recordDate)
        return RecordDayCheck::SameDay;

    db.close();
    const QString source = db.databaseName();
    const QDir home = QFileInfo(source).absoluteDir();
    if (QFile::exists(source)) {
        const QString target = recordDir.absoluteFilePath(recordDate + QStringLiteral(".db"));
        if (!QDir().mkpath(recordDir.absolutePath()) || !moveDay(source, target)) {
            LOG(ERROR) << "record: cannot move " << str(source) << " to " << str(target)
                       << "; it stays in place until the next check";
            return RecordDayCheck::MoveFailed;
        }
    }
    if (!QFile::copy(home.filePath(QStringLiteral("RECORDNULL.db")), source))
        LOG(ERROR) << "record: no empty copy for " << str(source);

    recordDate = day;
    QFile dateFile(home.filePath(QStringLiteral("time.txt")));
    if (dateFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        dateFile.write(day.toUtf8());
    return RecordDayCheck::Rotated;
}
