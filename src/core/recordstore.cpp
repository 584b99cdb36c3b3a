#include "core/recordstore.h"

#include "core/busywait.h"
#include "core/catalogue.h"
#include "core/databasecheck.h"
#include "core/wholefile.h"

#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <glog/logging.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kDateFormat[] = "yyyy-MM-dd";
// user_version of a pending day file that already holds the day file's rows too.
constexpr int kMergedMark = 0x52434d31;

std::function<bool(RecordDayStep)>& faultHook()
{
    static std::function<bool(RecordDayStep)> hook;
    return hook;
}

// False when a test stops the day change at this step.
bool reached(RecordDayStep step)
{
    const auto& hook = faultHook();
    return !hook || hook(step);
}

QString freshCopyOf(const QString& recordFile)
{
    return recordFile + QStringLiteral(".new");
}

// rename(2): replaces the target in one step, which QFile::rename refuses to do.
bool replaceFile(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    LOG(ERROR) << "record: cannot rename " << from.toStdString() << " to " << to.toStdString() << ": "
               << std::strerror(errno);
    return false;
}

bool prepareEmptyCopy(const QDir& home, const QString& target)
{
    QFile empty(home.filePath(QStringLiteral("RECORDNULL.db")));
    if (!empty.open(QIODevice::ReadOnly)) {
        LOG(ERROR) << "record: no empty copy " << empty.fileName().toStdString() << ": "
                   << empty.errorString().toStdString();
        return false;
    }
    const QByteArray bytes = empty.readAll();
    if (bytes.isEmpty() || !WriteFileWhole(target, bytes)) {
        LOG(ERROR) << "record: cannot prepare " << target.toStdString() << " (disk full?)";
        return false;
    }
    return true;
}

// Runs job on a connection of its own to file.
template <class Job>
bool withDatabase(const QString& file, Job job)
{
    const QString connection = QStringLiteral("dbRecordDay");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (db.open())
            ok = job(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

int recordCount(QSqlDatabase& db, const QString& schema)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1.RECORD").arg(schema)) || !q.next())
        return -1;
    return q.value(0).toInt();
}

bool isMerged(const QString& pending)
{
    int version = 0;
    withDatabase(pending, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
            version = q.value(0).toInt();
        return true;
    });
    return version == kMergedMark;
}

// Builds "<day>.db.merging": the day file's rows, then the pending file's, marked.
bool buildMerge(const QString& dayFile, const QString& pending, const QString& merging)
{
    QFile::remove(merging);  // a merge a kill cut short; the program's own file
    if (!QFile::copy(dayFile, merging)) {
        LOG(ERROR) << "record: cannot copy " << dayFile.toStdString() << " to " << merging.toStdString();
        return false;
    }
    const bool ok = withDatabase(merging, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        bool attached = q.prepare(QStringLiteral("ATTACH DATABASE ? AS day"));
        if (attached) {
            q.addBindValue(pending);
            attached = q.exec();
        }
        if (!attached) {
            LOG(ERROR) << "record: cannot open " << pending.toStdString() << " beside " << dayFile.toStdString()
                       << ": " << q.lastError().text().toStdString();
            return false;
        }
        const int before = recordCount(db, QStringLiteral("main"));
        const int added = recordCount(db, QStringLiteral("day"));
        bool done = before >= 0 && added >= 0 && db.transaction() &&
                    q.exec(QStringLiteral("INSERT INTO main.RECORD(recordtime, recordpassword, remarks) "
                                          "SELECT recordtime, recordpassword, remarks FROM day.RECORD")) &&
                    q.exec(QStringLiteral("PRAGMA main.user_version = %1").arg(kMergedMark)) && db.commit() &&
                    recordCount(db, QStringLiteral("main")) == before + added;
        if (!done) {
            LOG(ERROR) << "record: cannot add " << pending.toStdString() << " to " << dayFile.toStdString() << ": "
                       << q.lastError().text().toStdString();
            db.rollback();
        }
        q.finish();
        q.exec(QStringLiteral("DETACH DATABASE day"));
        return done;
    });
    if (!ok)
        QFile::remove(merging);
    return ok;
}

// Brings a pending day file into its day file. The pending file is replaced by the
// marked merge before it replaces the day file, so whichever step a kill ends, the
// next run neither adds its rows twice nor loses them.
bool mergePending(const QString& pending)
{
    const QString dayFile = pending.chopped(int(qstrlen(".pending")));
    if (!QFile::exists(dayFile))
        return replaceFile(pending, dayFile);
    if (!isMerged(pending)) {
        const QString merging = dayFile + QStringLiteral(".merging");
        if (!buildMerge(dayFile, pending, merging) || !reached(RecordDayStep::MergeBuilt))
            return false;
        if (!replaceFile(merging, pending) || !reached(RecordDayStep::MergeMarked))
            return false;
    }
    return replaceFile(pending, dayFile);
}

bool mergeAllPending(const QDir& recordDir)
{
    bool ok = true;
    for (const QString& name : recordDir.entryList({QStringLiteral("*.db.pending")}, QDir::Files)) {
        const QString pending = recordDir.absoluteFilePath(name);
        if (mergePending(pending))
            LOG(INFO) << "record: " << name.toStdString() << " added to its day file";
        else
            ok = false;
    }
    return ok;
}

bool validDate(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return shape.match(text).hasMatch() && QDate::fromString(text, QLatin1String(kDateFormat)).isValid();
}

}  // namespace

QString RecordLevelText(int loginLevel)
{
    return LanStr(loginLevel == 2 ? 154 : loginLevel == 1 ? 155 : 156);
}

namespace {

HeldWriteQueue::Write writeLine(QSqlDatabase& db, const QTime& time, const QString& level, const QString& text,
                                QString* why)
{
    if (!db.isOpen() && !db.open()) {
        *why = QStringLiteral("the file does not open: ") + db.lastError().text();
        return HeldWriteQueue::Failed(db.lastError());
    }
    // The statement that meets the file first decides: a connection that has not read
    // the file's schema yet meets a hold in the prepare already, and an unprepared
    // statement run anyway would only fail with the driver's own text.
    QSqlQuery q(db);
    if (q.prepare(QStringLiteral("INSERT INTO RECORD(recordtime, recordpassword, remarks) VALUES(?, ?, ?)"))) {
        q.addBindValue(time.toString(QStringLiteral("hh.mm.ss")));
        q.addBindValue(level);
        q.addBindValue(text);
        if (q.exec())
            return HeldWriteQueue::Write::Stored;
    }
    *why = q.lastError().text();
    return HeldWriteQueue::Failed(q.lastError());
}

}  // namespace

bool InsertOperationRecord(QSqlDatabase& db, const QTime& time, const QString& level, const QString& text)
{
    QString why;
    if (writeLine(db, time, level, text, &why) == HeldWriteQueue::Write::Stored)
        return true;
    LOG(ERROR) << "record lost: " << why.toStdString() << ": " << text.toStdString();
    return false;
}

HeldWriteQueue::Writer OperationRecordLine(const QTime& time, const QString& level, const QString& text)
{
    return [time, level, text](QSqlDatabase& db, QString* why) { return writeLine(db, time, level, text, why); };
}

bool ClearOperationRecord(QSqlDatabase& db)
{
    if (!db.isOpen() && !db.open())
        return false;
    QSqlQuery q(db);
    return q.exec(QStringLiteral("DELETE FROM RECORD"));
}

namespace {

// A new day file is made whole beside its name and renamed once it holds the rows.
QString dayCopyOf(const QString& dayFile)
{
    return dayFile + QStringLiteral(".new");
}

int recordsIn(const QString& file)
{
    int n = -1;
    withDatabase(file, [&](QSqlDatabase& db) {
        n = recordCount(db, QStringLiteral("main"));
        return true;
    });
    return n;
}

// A day copy that a kill or a failed rename left: with rows it is the day's file, empty
// it is dropped (it is the program's own, made from RECORDNULL.db).
void settleDayCopy(const QString& dayFile)
{
    const QString copy = dayCopyOf(dayFile);
    if (!QFileInfo::exists(copy))
        return;
    const int rows = recordsIn(copy);
    if (rows == 0) {
        QFile::remove(copy);
    } else if (!QFileInfo::exists(dayFile)) {
        if (replaceFile(copy, dayFile))
            LOG(WARNING) << "record: the day change was cut short; " << dayFile.toStdString() << " put in place";
    } else {
        LOG(ERROR) << "record: " << copy.toStdString() << " and " << dayFile.toStdString()
                   << " both hold records; both are kept";
    }
}

RecordDayCheck failedBy(const QSqlError& error)
{
    return HeldByAnother(error) ? RecordDayCheck::Held : RecordDayCheck::MoveFailed;
}

// Copies the records of db's file into dayFile and empties the file, in one
// transaction that takes both files' write locks at once or not at all: while another
// program reads or writes either, nothing is done.
RecordDayCheck moveRecords(QSqlDatabase& db, const QString& dayFile)
{
    if (!db.isOpen() && !db.open()) {
        LOG(ERROR) << "record: " << db.databaseName().toStdString()
                   << " does not open for the day change: " << db.lastError().text().toStdString();
        return RecordDayCheck::MoveFailed;
    }
    const NoWaitForHeld noWait(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("ATTACH DATABASE ? AS day"));
    q.addBindValue(dayFile);
    RecordDayCheck outcome = RecordDayCheck::Rotated;
    QSqlError error;
    if (!q.exec()) {
        error = q.lastError();
        outcome = failedBy(error);
    } else if (!q.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
        error = q.lastError();
        outcome = failedBy(error);
    } else {
        const bool copied =
            q.exec(QStringLiteral("INSERT INTO day.RECORD(recordtime, recordpassword, remarks) "
                                  "SELECT recordtime, recordpassword, remarks FROM main.RECORD ORDER BY rowid")) &&
            q.exec(QStringLiteral("DELETE FROM main.RECORD"));
        if (!copied)
            error = q.lastError();
        if (!copied || !reached(RecordDayStep::RecordsCopied) || !q.exec(QStringLiteral("COMMIT"))) {
            if (copied && error.type() == QSqlError::NoError)
                error = q.lastError();
            q.exec(QStringLiteral("ROLLBACK"));
            outcome = error.type() == QSqlError::NoError ? RecordDayCheck::MoveFailed : failedBy(error);
        }
    }
    q.finish();
    q.exec(QStringLiteral("DETACH DATABASE day"));  // nothing to detach when the attach failed
    if (outcome == RecordDayCheck::Held)
        LOG(WARNING) << "record: " << db.databaseName().toStdString() << " or " << dayFile.toStdString()
                     << " is held by another program (" << error.text().toStdString()
                     << "); the day change waits for the next check";
    else if (outcome == RecordDayCheck::MoveFailed && error.type() != QSqlError::NoError)
        LOG(ERROR) << "record: cannot copy " << db.databaseName().toStdString() << " to " << dayFile.toStdString()
                   << ": " << error.text().toStdString();
    return outcome;
}

}  // namespace

RecordDayCheck CheckRecordDay(QSqlDatabase& db, const QDate& today, QString& recordDate, const QDir& recordDir)
{
    const QString day = today.toString(QLatin1String(kDateFormat));
    if (day == recordDate)
        return RecordDayCheck::SameDay;

    const QString source = QFileInfo(db.databaseName()).absoluteFilePath();
    const QDir home = QFileInfo(source).absoluteDir();
    // A file someone removed is the empty copy, never a file opening creates bare.
    if (!QFileInfo::exists(source)) {
        db.close();
        const QString fresh = freshCopyOf(source);
        if (!prepareEmptyCopy(home, fresh) || !reached(RecordDayStep::EmptyCopyReady) || !replaceFile(fresh, source))
            return RecordDayCheck::MoveFailed;
    }
    const QString dayFile = recordDir.absoluteFilePath(recordDate + QStringLiteral(".db"));
    if (!QDir().mkpath(recordDir.absolutePath())) {
        LOG(ERROR) << "record: no folder " << recordDir.absolutePath().toStdString() << "; "
                   << source.toStdString() << " keeps its records until the next check";
        return RecordDayCheck::MoveFailed;
    }
    settleDayCopy(dayFile);
    QString into = dayFile;
    if (!QFileInfo::exists(dayFile)) {
        into = dayCopyOf(dayFile);
        // Without a whole empty copy the day's records stay where they are.
        if (!prepareEmptyCopy(home, into)) {
            LOG(ERROR) << "record: " << source.toStdString() << " keeps its records until the next check";
            return RecordDayCheck::MoveFailed;
        }
        if (!reached(RecordDayStep::DayCopyReady))
            return RecordDayCheck::MoveFailed;
    }
    const RecordDayCheck moved = moveRecords(db, into);
    db.close();
    if (moved != RecordDayCheck::Rotated) {
        if (into != dayFile)
            QFile::remove(into);
        return moved;
    }
    if (!reached(RecordDayStep::Committed))
        return RecordDayCheck::Rotated;
    // The records are in the copy already: a rename that fails is finished by the next
    // check of that day or the next start, and the day has changed all the same.
    if (into != dayFile && !replaceFile(into, dayFile))
        LOG(ERROR) << "record: " << into.toStdString() << " is put in place at the next start";
    if (!reached(RecordDayStep::DayFileInPlace))
        return RecordDayCheck::Rotated;

    recordDate = day;
    WriteRecordDate(home, day);
    reached(RecordDayStep::DateWritten);
    return RecordDayCheck::Rotated;
}

RecordDayCheck CheckRecordDay(QSqlDatabase& db, HeldWriteQueue& waiting, const QDate& today, QString& recordDate,
                              const QDir& recordDir)
{
    if (!waiting.Flush(db) && today.toString(QLatin1String(kDateFormat)) != recordDate) {
        LOG(WARNING) << "record: " << waiting.Waiting() << " line(s) of " << recordDate.toStdString()
                     << " wait for " << db.databaseName().toStdString() << "; the day change waits for them";
        return RecordDayCheck::Held;
    }
    return CheckRecordDay(db, today, recordDate, recordDir);
}

void RecoverRecordFiles(const QString& recordFile, const QDir& recordDir)
{
    const QString fresh = freshCopyOf(recordFile);
    if (!QFileInfo::exists(recordFile) && QFileInfo::exists(fresh) && replaceFile(fresh, recordFile))
        LOG(WARNING) << "record: the day change was cut short; " << recordFile.toStdString() << " put in place";
    if (!recordDir.exists())
        return;
    for (const QString& name : recordDir.entryList({QStringLiteral("*.db.new")}, QDir::Files))
        settleDayCopy(recordDir.absoluteFilePath(name.chopped(int(qstrlen(".new")))));
    mergeAllPending(recordDir);
}

namespace {

// The date time.txt holds; empty when the file cannot be read, *text (optional) what it
// holds instead of a date.
QString storedRecordDate(const QDir& home, bool* readable, QString* text)
{
    QFile file(home.filePath(QStringLiteral("time.txt")));
    *readable = file.open(QIODevice::ReadOnly);
    if (!*readable)
        return QString();
    // The first word, as always; at most a line of it is looked at.
    const QString first = QString::fromUtf8(file.read(64)).section(QRegularExpression(QStringLiteral("\\s+")), 0, 0,
                                                                   QString::SectionSkipEmpty);
    if (text)
        *text = first;
    return validDate(first) ? first : QString();
}

}  // namespace

QString ReadRecordDate(const QDir& home, const QDate& today)
{
    bool readable = false;
    QString text;
    const QString stored = storedRecordDate(home, &readable, &text);
    if (!stored.isEmpty())
        return stored;
    if (readable)
        LOG(ERROR) << "record: time.txt holds no date ('" << text.left(20).toStdString() << "'); today is taken";
    const QString date = today.toString(QLatin1String(kDateFormat));
    WriteRecordDate(home, date);
    return date;
}

QString RecordFileDate(const QDir& home, const QDate& today)
{
    bool readable = false;
    const QString stored = storedRecordDate(home, &readable, nullptr);
    return stored.isEmpty() ? today.toString(QLatin1String(kDateFormat)) : stored;
}

bool WriteRecordDate(const QDir& home, const QString& date)
{
    if (WriteFileWhole(home.filePath(QStringLiteral("time.txt")), date.toUtf8()))
        return true;
    LOG(ERROR) << "record: cannot write time.txt; it keeps its date";
    return false;
}

void SetRecordDayFault(std::function<bool(RecordDayStep)> hook)
{
    faultHook() = std::move(hook);
}
