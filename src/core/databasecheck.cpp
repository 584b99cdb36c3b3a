#include "core/databasecheck.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {

const char* const kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

DatabaseCheck checkOpen(QSqlDatabase& db, const QStringList& tables)
{
    if (!db.open())
        return {DatabaseState::Unreadable, QStringLiteral("does not open: ") + db.lastError().text()};
    QSqlQuery q(db);
    // Every page of every table and index, without the cost of a full integrity check.
    if (!q.exec(QStringLiteral("PRAGMA quick_check")))
        return {DatabaseState::Damaged, q.lastError().text()};
    QStringList problems;
    while (q.next())
        problems << q.value(0).toString();
    if (problems != QStringList{QStringLiteral("ok")})
        return {DatabaseState::Damaged, problems.mid(0, 3).join(QStringLiteral("; "))};
    for (const QString& table : tables) {
        // The name comes from the program, never from the file.
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)) || !q.next())
            return {DatabaseState::NoTable, QStringLiteral("table %1: %2").arg(table, q.lastError().text())};
    }
    return {};
}

}  // namespace

DatabaseCheck CheckDatabaseFile(const QString& file, const QStringList& tables)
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

    const QString connection = QStringLiteral("databaseCheck");
    DatabaseCheck result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        // Read-write (a journal left by a killed program is rolled back as SQLite
        // always does) but never created.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        db.setDatabaseName(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?mode=rw"));
        result = checkOpen(db, tables);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return result;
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
