#include "records/detectcyclesql.h"

#include "core/appclock.h"
#include "core/databasecheck.h"
#include "records/dayfilejournal.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <glog/logging.h>

DetectCycleSQL* DetectCycleSQL::instance = nullptr;

namespace {

const QString kCycleConnection = QStringLiteral("dbDetectCycle");
const QString kViewConnection = QStringLiteral("dbDetectCycleView");
const QString kCycleTimeFile = QStringLiteral("./DetectCycle/time.txt");

const QString kCreateTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS detect_cycle("
    "idx                INTEGER PRIMARY KEY,"
    "roundstart         VARCHAR(32) NOT NULL,"
    "roundtime          VARCHAR(32) NOT NULL)");

}  // namespace

DetectCycleSQL* DetectCycleSQL::Instance()
{
    if (!instance)
        instance = new DetectCycleSQL;
    return instance;
}

DetectCycleSQL::DetectCycleSQL()
{
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kCycleConnection);
    // Recording is done on the cycle's path: it never waits for a file another
    // program holds.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    db.setDatabaseName(kDayFile);
    retry = new QTimer(this);
    retry->setSingleShot(true);
    connect(retry, &QTimer::timeout, this, [this] { storeWaiting(); });
    viewDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kViewConnection);
    // The viewer only reads: a day that is not there is not made by looking at it.
    viewDb.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    viewDb.setDatabaseName(kDayFile);
    // A file that does not read whole would take no cycle and say so nowhere; it is kept
    // aside and a fresh one is begun.
    setAside = SetAsideBrokenStore(kDayFile, &StoreWait::Startup(), AppNow());
    readTime();
    checkDate();
}

DetectCycleSQL::~DetectCycleSQL()
{
    if (instance == this)
        instance = nullptr;
    LastTry(0);
    CloseWhole(db);
    viewDb.close();
    db = viewDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(kCycleConnection);
    QSqlDatabase::removeDatabase(kViewConnection);
}

void DetectCycleSQL::readTime()
{
    QDir().mkpath(kArchiveDir);
    QFile file(kCycleTimeFile);
    if (file.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> words = file.read(64).simplified().split(' ');
        date = QDate::fromString(QString::fromLatin1(words.value(0)), QLatin1String(kDateFormat));
    }
    // Only a real date names an archive: an empty or garbled file (a full disk leaves
    // it empty) is taken as missing rather than archiving today's cycles as ".db".
    if (!date.isValid()) {
        date = AppNow().date();
        writeTime();
    }
}

void DetectCycleSQL::writeTime()
{
    QSaveFile file(kCycleTimeFile);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(date.toString(QLatin1String(kDateFormat)).toLatin1());
        file.commit();
    }
}

void DetectCycleSQL::checkDate()
{
    const QDate today = AppNow().date();
    if (today == date) {
        createTable();
        return;
    }
    // A file that stays where it is keeps the date on which it was begun, so that the
    // start that archives it names it by that date.
    if (!createSQL())
        return;
    date = today;
    writeTime();
}

bool DetectCycleSQL::createSQL()
{
    const QString archive = QStringLiteral("%1/%2.db").arg(kArchiveDir, date.toString(QLatin1String(kDateFormat)));
    const QString fresh = kDayFile + QStringLiteral(".new");
    bool begun = true;
    if (!QFile::exists(kDayFile) && QFile::exists(fresh) && !QFile::exists(fresh + QStringLiteral("-journal"))) {
        // A start that a kill cut short between the two renames: the empty copy follows.
        QFile::rename(fresh, kDayFile);
    } else if (QFile::exists(kDayFile) && !QFile::exists(archive)) {
        // A rename never replaces a file: with that date archived already the current file
        // simply goes on collecting. The move itself waits for nobody: it is made while
        // the file is whole and the store alone has it (cycles a killed program left in
        // its log are folded in first), or not at all.
        DayFileStep moved = DayFileStep::Failed;
        if (makeEmptyCopy(fresh)) {
            db.close();
            db.setDatabaseName(kDayFile);
            moved = MoveDayFile(db, archive, fresh);
            QFile::remove(fresh);  // still there when the file stayed
        }
        if (moved == DayFileStep::Held)
            LOG(WARNING) << "cycle time: " << kDayFile.toStdString() << " is held by another program; it keeps "
                         << date.toString(QLatin1String(kDateFormat)).toStdString() << " and is archived at a later start";
        else if (moved == DayFileStep::Failed)
            LOG(ERROR) << "cycle time: " << kDayFile.toStdString() << " cannot be archived as "
                       << archive.toStdString() << "; it keeps its date and is tried again at the next start";
        begun = moved == DayFileStep::Done;
    }
    createTable();
    return begun;
}

// The next day's file is made whole beside the day file and renamed in, never made bare
// by an opening under the name: SQLite would take the journal of another program's
// transaction beside it for one a crash left, and play it back.
bool DetectCycleSQL::makeEmptyCopy(const QString& fresh)
{
    for (const char* left : {"", "-journal", "-wal", "-shm"})
        QFile::remove(fresh + QLatin1String(left));  // the program's own, of a start a kill cut short
    const QString connection = QStringLiteral("dbDetectCycleNew");
    bool made = false;
    {
        QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        copy.setDatabaseName(fresh);
        QSqlError error;
        if (copy.open()) {
            QSqlQuery q(copy);
            made = q.exec(kCreateTable);
            error = q.lastError();
        } else {
            error = copy.lastError();
        }
        if (!made)
            LOG(ERROR) << "cycle time: no empty day file " << fresh.toStdString() << ": " << error.text().toStdString();
        copy.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!made)
        QFile::remove(fresh);
    return made;
}

void DetectCycleSQL::createTable()
{
    db.close();
    db.setDatabaseName(kDayFile);
    tableMade = false;
    openForRecording();
}

// The recording connection stays open: a cycle is then one append to the file's log,
// and the cycle start that records it is not held up by the disk.
bool DetectCycleSQL::openForRecording()
{
    if (!db.open())
        return false;
    UseWriteAhead(db);
    QSqlError unused;
    makeTable(&unused);
    return true;
}

// The table as the file must hold it, made when it went. Until that went through once,
// each cycle's write makes it first, and its outcome is the write's: a table another
// program dropped and then a hold met by the making is a hold, not a missing table.
bool DetectCycleSQL::makeTable(QSqlError* error)
{
    if (tableMade)
        return true;
    QSqlQuery q(db);
    tableMade = q.exec(kCreateTable);
    if (!tableMade)
        *error = q.lastError();
    return tableMade;
}

// A write that did not go in may have been rolled back with the table it made, or have
// met a table dropped since: the next write makes the table again first.
void DetectCycleSQL::afterWrite(bool kept)
{
    if (!kept || waiting.Waiting() > 0)
        tableMade = false;
}

bool DetectCycleSQL::insertDate(detectCycleInfo info)
{
    if (!db.isOpen())
        openForRecording();
    const QString length = QString::number(info.duration, 'g', 6);
    // The row as the log names it: whole, so that a lost one can be put back.
    const QString row = QStringLiteral("roundstart %1, roundtime %2").arg(info.start, length);
    const bool kept = waiting.Add(db, row, [this, info, length](QSqlDatabase& db, QString* why) {
        QSqlError made;
        if (db.isOpen() && !makeTable(&made)) {
            *why = made.text();
            return HeldWriteQueue::Failed(made);
        }
        // A hold met by the prepare (a connection that has not read the schema yet) is a
        // hold like one met by the insert.
        QSqlQuery q(db);
        if (q.prepare(QStringLiteral("INSERT INTO detect_cycle (roundstart, roundtime) VALUES (?, ?)"))) {
            q.addBindValue(info.start);
            q.addBindValue(length);
            if (q.exec())
                return HeldWriteQueue::Write::Stored;
        }
        *why = db.isOpen() ? q.lastError().text() : QStringLiteral("the file does not open: ") + db.lastError().text();
        return HeldWriteQueue::Failed(q.lastError());
    });
    afterWrite(kept);
    if (!kept && waiting.Waiting() == 0) {
        // Opened afresh for the next cycle, with its table made again if it went.
        db.close();
    }
    if (waiting.Waiting() > 0 && !retry->isActive())
        retry->start(kRetryMs);
    return kept;
}

bool DetectCycleSQL::storeWaiting()
{
    if (waiting.Waiting() == 0)
        return true;
    if (!db.isOpen())
        openForRecording();
    const int lostBefore = waiting.Lost();
    const bool done = waiting.Flush(db);
    afterWrite(waiting.Lost() == lostBefore);
    if (!done && retry && !retry->isActive())
        retry->start(kRetryMs);
    return done;
}

void DetectCycleSQL::LastTry(int waitMs)
{
    if (waiting.Waiting() == 0)
        return;
    if (!db.isOpen())
        openForRecording();
    waiting.LastTry(db, waitMs);
    if (retry)
        retry->stop();
}

QSqlDatabase DetectCycleSQL::readDB(QString name)
{
    viewDb.close();
    viewDb.setDatabaseName(name);
    if (viewDb.open())
        return viewDb;
    qDebug() << "database open fail!";
    return QSqlDatabase();
}

void DetectCycleSQL::closeDB()
{
    viewDb.close();
}

void DetectCycleSQL::setDefaultDB()
{
    viewDb.setDatabaseName(kDayFile);
}

QStringList DetectCycleSQL::getDBName()
{
    // DetectCycle.db's own day (time.txt), not the clock's: a start that found the file
    // held left it collecting under the day it began.
    QStringList names{date.toString(QLatin1String(kDateFormat))};
    const QStringList files = QDir(kArchiveDir).entryList({QStringLiteral("*.db")}, QDir::Files,
                                                           QDir::Name | QDir::Reversed);
    for (const QString& file : files) {
        // An archive of the same day (the clock went back over it) is not listed twice:
        // the entry of the day is DetectCycle.db's.
        const QString name = file.chopped(3);
        if (!names.contains(name))
            names << name;
    }
    return names;
}
