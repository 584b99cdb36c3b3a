#include "core/databasecheck.h"

#include "core/systemstop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>

#include <glog/logging.h>

#include <algorithm>
#include <utility>

namespace {

const char* const kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

DatabaseCheck Failed(DatabaseState state, const QSqlError& error, const QString& what = QString())
{
    return {HeldByAnother(error) ? DatabaseState::Busy : state, what + error.text()};
}

DatabaseCheck checkOpen(QSqlDatabase& db, const QStringList& tables)
{
    if (!db.open())
        return Failed(DatabaseState::Unreadable, db.lastError(), QStringLiteral("does not open: "));
    QSqlQuery q(db);
    // Every page of every table and index, without the cost of a full integrity check.
    if (!q.exec(QStringLiteral("PRAGMA quick_check")))
        return Failed(DatabaseState::Damaged, q.lastError());
    QStringList problems;
    while (q.next())
        problems << q.value(0).toString();
    if (problems != QStringList{QStringLiteral("ok")})
        return {DatabaseState::Damaged, problems.mid(0, 3).join(QStringLiteral("; "))};
    for (const QString& table : tables) {
        // The name comes from the program, never from the file.
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)) || !q.next())
            return Failed(DatabaseState::NoTable, q.lastError(), QStringLiteral("table %1: ").arg(table));
    }
    return {};
}

DatabaseCheck checkOnce(const QFileInfo& info, const QStringList& tables, bool ownWait)
{
    const QString connection = QStringLiteral("databaseCheck");
    DatabaseCheck result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        // Read-write (a journal left by a killed program is rolled back as SQLite
        // always does) but never created.
        db.setConnectOptions(ownWait ? QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=0")
                                     : QStringLiteral("QSQLITE_OPEN_URI"));
        db.setDatabaseName(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?mode=rw"));
        result = checkOpen(db, tables);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return result;
}

}  // namespace

StoreWait::StoreWait(int bound) : boundMs(bound)
{
    nowMs = [] {
        static QElapsedTimer clock = [] {
            QElapsedTimer c;
            c.start();
            return c;
        }();
        return clock.elapsed();
    };
    pause = [](int ms) { QThread::msleep(static_cast<unsigned long>(std::max(ms, 0))); };
}

StoreWait& StoreWait::Startup()
{
    static StoreWait wait([] {
        bool ok = false;
        const int ms = qEnvironmentVariableIntValue("MOULD_STORE_WAIT_MS", &ok);
        return ok && ms >= 0 ? ms : kBoundMs;
    }());
    return wait;
}

bool StoreWait::WaitAgain(const QString& file, const QString& reason)
{
    // A stop from outside is not waited out. Every try of the start's wait, its busy end's
    // included, comes here first.
    SystemStop::EndIfRequested("waits for a held store");
    const qint64 left = boundMs - spentMs;
    if (left <= 0)
        return false;
    if (!told.contains(file)) {
        LOG(WARNING) << file.toStdString() << " is held by another program (" << reason.toStdString()
                     << "); waiting up to " << (left + 999) / 1000 << " s for it";
        told << file;
    }
    const qint64 before = nowMs();
    const int ms = static_cast<int>(std::min<qint64>(kRetryMs, left));
    // The panel names the file from the first try on: a start that waits in silence looks
    // like a dead panel, and nothing forbids clamping meanwhile.
    if (Announce(file))
        PauseShown(ms);
    else
        pause(ms);
    spentMs += std::max<qint64>(nowMs() - before, 0);
    return true;
}

bool StoreWait::WaitHeld(const QString& file)
{
    if (!Announce(file))
        return false;
    if (!waitedOn) {
        waitedOn = true;
        LOG(ERROR) << file.toStdString() << " is still held by another program after " << (spentMs + 500) / 1000
                   << " s; the start waits for it, trying again every " << kRetryMs
                   << " ms, and changes no file meanwhile (the mould is not monitored)";
        google::FlushLogFiles(google::GLOG_INFO);
    }
    PauseShown(kRetryMs);
    return true;
}

bool StoreWait::Announce(const QString& file)
{
    // A wait within one already waiting (a timer of the pause's event loop) is never
    // named over the first: the box keeps naming the file the start waits for.
    if (!held || inHeldPause)
        return false;
    if (heldFile != file) {
        heldFile = file;
        waitedOn = false;
        held(file, Spell::Waiting);
    }
    return true;
}

bool StoreWait::PauseShown(int ms)
{
    if (inHeldPause)
        return false;
    inHeldPause = true;
    (heldPause ? heldPause : pause)(ms);
    inHeldPause = false;
    return true;
}

void StoreWait::Free()
{
    End(Spell::Free);
}

void StoreWait::GiveUp()
{
    End(Spell::GivenUp);
}

void StoreWait::End(Spell spell)
{
    if (heldFile.isEmpty())
        return;
    const QString file = std::exchange(heldFile, QString());
    waitedOn = false;
    if (held)
        held(file, spell);
}

// SQLITE_BUSY and SQLITE_LOCKED, with or without their extended codes. The driver
// reports a failed COMMIT without the code, with SQLite's own text only: a commit that
// found the file held is told by that text.
bool HeldByAnother(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    if (ok)
        return code == 5 || code == 6;
    const QString text = error.databaseText();
    return text == QLatin1String("database is locked") || text == QLatin1String("database table is locked");
}

DatabaseCheck CheckDatabaseFile(const QString& file, const QStringList& tables, StoreWait* wait)
{
    const QFileInfo info(file);
    if (!info.exists() && !info.isSymLink())
        return {DatabaseState::Missing, QStringLiteral("missing")};
    if (!info.isFile())
        return {DatabaseState::Unreadable, QStringLiteral("not a file")};
    if (info.size() == 0)
        return {DatabaseState::Empty, QStringLiteral("0 bytes")};
    if (!info.isReadable())
        return {DatabaseState::Unreadable, QStringLiteral("not readable")};

    for (;;) {
        DatabaseCheck result = checkOnce(info, tables, wait != nullptr);
        if (!wait || result.state != DatabaseState::Busy)
            return result;
        if (!wait->WaitAgain(file, result.reason)) {
            result.reason = QStringLiteral("still held by another program after %1 s (%2)")
                                .arg((wait->spentMs + 500) / 1000)
                                .arg(result.reason);
            return result;
        }
    }
}

QString SetAsideBrokenStore(const QString& file, StoreWait* wait, const QDateTime& when)
{
    // The tables are the store's own business: it makes what is missing of them.
    const DatabaseCheck check = CheckDatabaseFile(file, {}, wait);
    // Reached or still held past the bound: this wait is over either way, and the box
    // that named the file goes.
    if (wait && wait->HeldFile() == file) {
        if (check.state == DatabaseState::Busy)
            wait->GiveUp();
        else
            wait->Free();
    }
    switch (check.state) {
    case DatabaseState::Good:
    case DatabaseState::Missing:
    case DatabaseState::Empty:  // SQLite takes an empty file as an empty database
        return QString();
    case DatabaseState::Busy:
        LOG(ERROR) << file.toStdString() << " is " << check.reason.toStdString() << "; it is used as it is";
        return QString();
    default:
        break;
    }
    const QString aside = MoveBrokenAside(file, when);
    if (aside.isEmpty())
        LOG(ERROR) << file.toStdString() << " is broken (" << check.reason.toStdString()
                   << ") and cannot be moved aside";
    else
        LOG(ERROR) << file.toStdString() << " is broken (" << check.reason.toStdString() << "); kept as "
                   << aside.toStdString() << " and a fresh one is made";
    return aside;
}

QString MoveBrokenAside(const QString& file, const QDateTime& when)
{
    const QString base = file + QStringLiteral(".broken-") + when.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = base + QStringLiteral("-%1").arg(n);
    // QDir renames a directory standing in the file's place as well.
    if (!QDir().rename(file, target))
        return QString();
    for (const char* suffix : kJournalSuffixes) {
        const QString journal = file + QLatin1String(suffix);
        if (QFileInfo::exists(journal))
            QDir().rename(journal, target + QLatin1String(suffix));
    }
    return target;
}
