/*
 * Keeps the cavity names of the camera slots in two SQLite tables and answers look-ups of the
 * names in force from memory. Databaseinit has to come first: it opens the connection, makes
 * missing tables and fills the memory copy. Edits go into the editing table through StoreEditing
 * and come into force when Initialize copies that table over the committed one, which also reads
 * the memory copy anew. getResult runs no query itself.
 */
#include "camera/cavitynames.h"

#include "camera/cameraglobals.h"
#include "core/appclock.h"
#include "core/catalogue.h"
#include "core/databasecheck.h"

#include <QSqlQuery>
#include <QVariant>

const QString CavityNames::kCommitted = QStringLiteral("CavityName_table");
const QString CavityNames::kEditing = QStringLiteral("TempSave_table");

namespace {

const QString kConnection = QStringLiteral("sql_CavityDatabase_connection");

QString CameraKey(int camera)
{
    return QStringLiteral("Camera%1").arg(camera);
}

// A table name cannot be a bound value, so it is put into the SQL text; this check limits it to
// the two constants.
bool KnownTable(const QString& table)
{
    return table == CavityNames::kCommitted || table == CavityNames::kEditing;
}

}  // namespace

QString CavityNames::DefaultName(int idx)
{
    if (idx < 0 || idx >= kCavities)
        return QString();
    // The texts lie in two runs of the catalogue: 0..7 give 460..467 and 8..15 give 596..603, so
    // idx 9 reads entry 597.
    return LanStr(idx < 8 ? 460 + idx : 596 + idx - 8, 0);
}

QStringList CavityNames::SplitNames(const QString& row)
{
    QStringList names = row.split(QLatin1Char(' '));
    // Pads a short row and cuts a long one, because getResult indexes all 16 places without
    // checking the length.
    names.resize(kCavities);
    return names;
}

void CavityNames::Databaseinit(const QString& file)
{
    // The named connection is reused if it exists; false keeps it from being opened with its
    // former file name.
    db = QSqlDatabase::contains(kConnection) ? QSqlDatabase::database(kConnection, false)
                                             : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.close();
    db.setDatabaseName(file);
    // A file that does not read whole would take no name and keep none.
    setAside = SetAsideBrokenStore(file, &StoreWait::Startup(), AppNow());
    db.open();
    const QStringList tables = db.tables();
    if (!tables.contains(kCommitted) || !tables.contains(kEditing)) {
        QStringList defaults;
        for (int k = 0; k < kCavities; ++k)
            defaults << DefaultName(k);
        const QString row = defaults.join(QLatin1Char(' '));
        // Both tables are visited even if one is missing: on the existing one create fails and the
        // primary key rejects the inserts, so its rows stay.
        for (const QString& table : {kCommitted, kEditing}) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("create table %1(Camera varchar(32) primary key,CavityName varchar(32))")
                           .arg(table));
            for (int i = 0; i < kCameras; ++i) {
                // A slot that has its row already keeps it.
                query.prepare(QStringLiteral("insert into %1 values(?,?)").arg(table));
                query.addBindValue(CameraKey(i));
                query.addBindValue(row);
                query.exec();
            }
        }
    }
    ReadCommitted();
}

void CavityNames::ReadCommitted()
{
    for (int i = 0; i < kCameras; ++i) {
        QStringList names;
        // An empty list marks a slot without a row; a row that was read has 16 entries, even if
        // all are empty.
        committed[i] = ReadRow(kCommitted, i, &names) ? names : QStringList();
    }
}

bool CavityNames::ReadRow(const QString& table, int camera, QStringList* names) const
{
    if (!KnownTable(table) || camera < 0 || camera >= kCameras || !db.isOpen())
        return false;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select CavityName from %1 where Camera=?").arg(table));
    query.addBindValue(CameraKey(camera));
    if (!query.exec() || !query.next())
        return false;
    *names = SplitNames(query.value(0).toString());
    return true;
}

bool CavityNames::Initialize(const QString& from, const QString& to, const CopiedRow& copied)
{
    if (!KnownTable(from) || !KnownTable(to) || !db.isOpen())
        return false;
    bool ok = true;
    for (int i = 0; i < kCameras; ++i) {
        QSqlQuery select(db);
        select.prepare(QStringLiteral("select CavityName from %1 where Camera=?").arg(from));
        select.addBindValue(CameraKey(i));
        if (!select.exec()) {
            ok = false;
            continue;
        }
        if (!select.next())
            continue;
        QSqlQuery update(db);
        update.prepare(QStringLiteral("update %1 set CavityName=? where Camera=?").arg(to));
        update.addBindValue(select.value(0).toString());
        update.addBindValue(CameraKey(i));
        // Run before it is joined to ok, so an earlier failure does not keep later slots from
        // being copied.
        const bool updated = update.exec();
        ok = ok && updated;
        // The captions show the names in force: names that did not reach the committed
        // table are not in force.
        if (copied && (updated || to != kCommitted))
            copied(i, SplitNames(select.value(0).toString()));
    }
    // Read again even after a partial failure, so memory follows what the table really holds.
    if (to == kCommitted)
        ReadCommitted();
    return ok;
}

CavityNames::Store CavityNames::StoreEditing(int camera, const QStringList& names)
{
    if (camera < 0 || camera >= kCameras || !db.isOpen())
        return Store::Failed;
    QStringList row;
    for (int k = 0; k < kCavities; ++k) {
        const QString name = k < names.size() ? names[k] : QString();
        // The blank separates names in the row: "A B" would come back as two names and shift the
        // later ones.
        for (const QChar c : name)
            if (c.isSpace())
                return Store::BlankInName;
        row << (name.isEmpty() ? DefaultName(k) : name);
    }
    QSqlQuery query(db);
    query.prepare(QStringLiteral("update %1 set CavityName=? where Camera=?").arg(kEditing));
    query.addBindValue(row.join(QLatin1Char(' ')));
    query.addBindValue(CameraKey(camera));
    // An update that matches no row still executes without error, so the row count tells whether
    // the slot was stored.
    return query.exec() && query.numRowsAffected() == 1 ? Store::Stored : Store::Failed;
}

QString CavityNames::getResult(int camera, int idx)
{
    if (idx < 0 || idx >= kCavities)
        return QString();
    // All 16 names are kept at once and shared by the slots: with numCamera 2, asking for camera 5
    // after camera 1 gives camera 1's names.
    if (camera >= 0 && camera < kCameras && camera < numCamera && !committed[camera].isEmpty())
        for (int k = 0; k < kCavities; ++k)
            kept[k] = committed[camera][k];
    return kept[idx];
}
