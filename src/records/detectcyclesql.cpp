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
    db.setDatabaseName(kDayFile);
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
    createSQL();
    date = today;
    writeTime();
}

void DetectCycleSQL::createSQL()
{
    // A rename never replaces a file: with that date archived already, or with no day
    // file, the current file simply goes on collecting. Nor is a file moved that may
    // still have part of it in its log.
    // Opened first, so that cycles a killed program left in the log are folded in.
    if (QFile::exists(kDayFile) && (db.isOpen() || db.open()) && CloseWhole(db))
        QFile::rename(kDayFile,
                      QStringLiteral("%1/%2.db").arg(kArchiveDir, date.toString(QLatin1String(kDateFormat))));
    createTable();
}

void DetectCycleSQL::createTable()
{
    db.close();
    db.setDatabaseName(kDayFile);
    openForRecording();
}

// The recording connection stays open: a cycle is then one append to the file's log,
// and the cycle start that records it is not held up by the disk.
bool DetectCycleSQL::openForRecording()
{
    if (!db.open())
        return false;
    UseWriteAhead(db);
    QSqlQuery q(db);
    q.exec(kCreateTable);
    return true;
}

bool DetectCycleSQL::insertDate(detectCycleInfo info)
{
    // Every lost cycle is logged, whatever the message log's switch says.
    const auto failed = [this, &info](const QString& why) {
        ++failedInserts;
        LOG(ERROR) << "cycle time " << info.start.toStdString() << " not stored in " << kDayFile.toStdString()
                   << ": " << why.toStdString();
        return false;
    };
    if (!db.isOpen() && !openForRecording())
        return failed(QStringLiteral("the file does not open: ") + db.lastError().text());
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO detect_cycle (roundstart, roundtime) VALUES (?, ?)"));
    q.addBindValue(info.start);
    q.addBindValue(QString::number(info.duration, 'g', 6));
    if (!q.exec()) {
        const QString why = q.lastError().text();
        // Opened afresh for the next cycle, with its table made again if it went.
        q = QSqlQuery();
        db.close();
        return failed(why);
    }
    if (failedInserts > 0)
        LOG(WARNING) << "cycle times are stored again in " << kDayFile.toStdString() << "; " << failedInserts
                     << " cycle(s) were lost";
    failedInserts = 0;
    return true;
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
    QStringList names{AppNow().date().toString(QLatin1String(kDateFormat))};
    const QStringList files = QDir(kArchiveDir).entryList({QStringLiteral("*.db")}, QDir::Files,
                                                           QDir::Name | QDir::Reversed);
    for (const QString& file : files)
        names << file.chopped(3);
    return names;
}
