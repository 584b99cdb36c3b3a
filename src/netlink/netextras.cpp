/*
 * Parses the client's JSON answers, reads and updates its server table in SQLite, and works out
 * the traffic of the network ports. The answer parsers and the table functions keep nothing
 * between calls; each table access opens and drops one named connection. PortTraffic does keep
 * state: Start sets the first counters, each Refresh compares new ones with them, and Rows
 * presents the result.
 */
#include "netlink/netextras.h"

#include "netlink/linkjson.h"
#include "netlink/netcard.h"

#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <glog/logging.h>

namespace {

// Text that is no JSON gives a null document. cJSON's lookup returns null for that too, so the
// callers' single test of "result" covers both bad JSON and a missing member. cJSON copies the
// strings it parses, so the document may outlive bytes.
CJsonDoc parseAnswer(const QString& answer)
{
    const QByteArray bytes = answer.toUtf8();
    return CJsonDoc(cJSON_ParseWithLength(bytes.constData(), size_t(bytes.size())));
}

QString localTime(double ms)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(ms)).toString(QStringLiteral("yy-MM-dd hh:mm:ss"));
}

// The dialog's own connection to the client's database, never Qt's default one: the
// stores of the program keep theirs by name, and a default connection would be theirs
// to take (cycles once went into the client's database that way).
const QString kServerConnection = QStringLiteral("dbOtherNet");

// Runs work on the server table; the connection is open only meanwhile.
template <class Work>
void withServerTable(const QString& dbPath, Work work)
{
    {
        // The inner block ends the handle before removeDatabase, because Qt warns about a
        // connection still in use when one is left. For the same reason work must not keep the
        // handle or a query beyond its call. The connection name is fixed, so calls must not be
        // nested.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kServerConnection);
        db.setDatabaseName(dbPath);
        if (!db.open())
            LOG(ERROR) << "Error: Failed to connect database." << db.lastError().text().toStdString();
        else
            work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(kServerConnection);
}

// Takes the first row of that name. False covers a failed statement as well as a missing row, and
// value is then left untouched.
bool selectRow(QSqlDatabase& db, const QString& name, QString* value)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("select 值 from info_sysconf where 信息名称=?")))
        return false;
    q.addBindValue(name);
    if (!q.exec() || !q.next())
        return false;
    *value = q.value(0).toString();
    return true;
}

}  // namespace

bool ParseProductNames(const QString& answer, QStringList* names)
{
    const CJsonDoc doc = parseAnswer(answer);
    const cJSON* result = cJSON_GetObjectItemCaseSensitive(doc.get(), "result");
    if (!result)
        return false;
    // Names are gathered apart and handed over only at the end, so a bad element halfway leaves
    // the caller's list as it was. An empty result array is a success with no names.
    QStringList collected;
    const cJSON* e = nullptr;
    cJSON_ArrayForEach(e, result)
    {
        const cJSON* name = cJSON_GetObjectItemCaseSensitive(e, "product_name");
        if (!cJSON_IsString(name))
            return false;
        collected << QString::fromUtf8(name->valuestring);
    }
    *names = collected;
    return true;
}

QStringList MergeProductNames(const QString& inUse, bool hadItems, QStringList names)
{
    QStringList items;
    if (hadItems) {
        // Taken out of its place in the answer because it goes first: B in use with the answer A,
        // B, C gives B, A, C. A product in use that the answer lacks is still kept at the front.
        names.removeOne(inUse);
        items << inUse;
    }
    return items + names;
}

ReminderAnswer ParseReminders(const QString& answer)
{
    ReminderAnswer out;
    const CJsonDoc doc = parseAnswer(answer);
    const cJSON* result = cJSON_GetObjectItemCaseSensitive(doc.get(), "result");
    if (!result)
        return out;
    out.parsed = true;
    const cJSON* e = nullptr;
    cJSON_ArrayForEach(e, result)
    {
        QStringList row;
        auto text = [&](const char* name) {
            const cJSON* item = cJSON_GetObjectItemCaseSensitive(e, name);
            if (!cJSON_IsString(item))
                return false;
            row << QString::fromUtf8(item->valuestring);
            return true;
        };
        auto time = [&](const char* name) {
            const cJSON* item = cJSON_GetObjectItemCaseSensitive(e, name);
            if (!cJSON_IsNumber(item))
                return false;
            row << localTime(item->valuedouble);
            return true;
        };
        auto minutes = [&](const char* name) {
            const cJSON* item = cJSON_GetObjectItemCaseSensitive(e, name);
            if (!cJSON_IsNumber(item))
                return false;
            row << QString::number(item->valueint);
            return true;
        };
        // The order of the calls is the order of the cells, and && stops at the first member that
        // is missing or of the wrong type. Without notify_utc the row holds just the operator and
        // the creation time.
        const bool whole =
            text("operator") && time("create_utc") && time("notify_utc") && minutes("duration") && text("reminder_name");
        // Appended before the test, so the row cut short is shown as well; the reminders after it
        // are not read.
        out.rows << row;
        if (!whole)
            break;
    }
    return out;
}

// These names are both the keys of values and the texts looked up in the table, so the reader and
// the writer must share this one list.
const QStringList& ServerSettings::RowNames()
{
    static const QStringList names = {QStringLiteral("serverip_info"), QStringLiteral("serverip_file"),
                                      QStringLiteral("serverport_info"), QStringLiteral("serverport_file")};
    return names;
}

bool ReadServerSettings(const QString& dbPath, ServerSettings* out)
{
    // SQLite creates a missing file when it opens it, so without this test a wrong path would
    // leave an empty database behind.
    if (!QFile::exists(dbPath))
        return false;
    withServerTable(dbPath, [&](QSqlDatabase& db) {
        for (const QString& name : ServerSettings::RowNames()) {
            QString value;
            if (selectRow(db, name, &value))
                out->values.insert(name, value);
        }
    });
    // True says only that the file was there; which rows were read shows in out->values.
    return true;
}

bool UpdateServerSettings(const QString& dbPath, const ServerSettings& settings)
{
    if (!QFile::exists(dbPath))
        return false;
    withServerTable(dbPath, [&](QSqlDatabase& db) {
        for (const QString& name : ServerSettings::RowNames()) {
            QString old;
            // An update that matches no row succeeds silently, so selectRow serves as the test
            // that the row exists; the old value itself is not used.
            if (!settings.values.contains(name) || !selectRow(db, name, &old))
                continue;
            QSqlQuery q(db);
            bool updated = q.prepare(QStringLiteral("update info_sysconf set 值=? where 信息名称=?"));
            if (updated) {
                q.addBindValue(settings.values.value(name));
                q.addBindValue(name);
                updated = q.exec();
            }
            // Reached by a failed prepare as well as a failed execution. The loop goes on, so one
            // bad row does not keep the others from being updated.
            if (!updated)
                LOG(ERROR) << "server settings: " << name.toStdString() << " not updated: "
                           << q.lastError().text().toStdString();
        }
    });
    return true;
}

QMap<QString, bool> ParseIfconfigRunning(const QString& output)
{
    QMap<QString, bool> running;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.contains(QLatin1String("mtu")))
            continue;
        // The line "eth0: flags=4163<UP,RUNNING> mtu 1500" splits into the name and the flags. An
        // alias such as "eth0:1: flags=..." gives three parts and is left out.
        const QStringList parts = line.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (parts.size() == 2 && parts.at(0) != QLatin1String("lo"))
            running.insert(parts.at(0), parts.at(1).contains(QLatin1String("RUNNING")));
    }
    return running;
}

void PortTraffic::Start(const QString& netDev)
{
    rxBytes.clear();
    linkRunning.clear();
    rxDelta.clear();
    for (const auto& device : ParseNetDev(netDev))
        rxBytes.insert(device.first, device.second);
}

// Needs the counters of Start or of an earlier Refresh to compare with. An interface seen for the
// first time gets no rate yet, only its starting counter.
void PortTraffic::Refresh(const QString& ifconfig, const QString& netDev)
{
    linkRunning = ParseIfconfigRunning(ifconfig);
    rxDelta.clear();
    for (const auto& [name, counter] : ParseNetDev(netDev)) {
        const auto last = rxBytes.constFind(name);
        if (last != rxBytes.constEnd() && counter >= *last)
            rxDelta.insert(name, counter - *last);
        // Stored after the comparison, since it overwrites the value last points to. It is stored
        // even when the counter went back, so the next refresh has a valid base again.
        rxBytes.insert(name, counter);
    }
}

QList<PortTraffic::Row> PortTraffic::Rows() const
{
    QList<Row> rows;
    // rxBytes decides which rows exist. Refresh removes nothing from it, so an interface that
    // disappears keeps its row, without a rate, until the next Start.
    for (auto it = rxBytes.constBegin(); it != rxBytes.constEnd(); ++it) {
        Row row;
        row.name = it.key();
        row.running = linkRunning.value(it.key(), false);
        row.hasRate = rxDelta.contains(it.key());
        // The division by 3 holds only if Refresh is called every 3 seconds: 9000 then 15000 bytes
        // gives 6000 / 3 = 2000. Without a difference the value is 0, and hasRate tells that apart
        // from a port that received nothing.
        row.bytesPerSecond = rxDelta.value(it.key()) / 3;
        rows << row;
    }
    return rows;
}
