#include "vision/regiontable.h"

#include "vision/cammersingleton.h"
#include "vision/imaging/checkinrange.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVector>

#include <glog/logging.h>

static_assert(CammerSingleton::kMaxRoi == 50, "the mask table of the camera slot has 50 regions a stage");

namespace RegionTable {
namespace {

using Record = CammerSingleton;

// Reads the integers of a row one after another. A number missing at the end of the
// row reads as 0; so does everything after a word that is not a number, because the
// rest of such a row cannot be trusted to line up with the fields.
class RowNumbers {
public:
    explicit RowNumbers(const QString& text)
        : words(text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
    {
    }

    int next()
    {
        if (broken || at >= words.size())
            return 0;
        bool ok = false;
        const int v = words.at(at++).toInt(&ok);
        if (!ok) {
            broken = true;
            return 0;
        }
        return v;
    }

private:
    QStringList words;
    qsizetype at = 0;
    bool broken = false;
};

bool OutOfRange(int value, unsigned limit)
{
    // Compared unsigned, so that a negative value is out of range as well.
    return static_cast<unsigned>(value) > limit;
}

int NextX(RowNumbers& row)
{
    int x = row.next();
    CheckInRange(&x, 1);
    return x;
}

int NextY(RowNumbers& row)
{
    int y = row.next();
    CheckInRange(&y, 0);
    return y;
}

void StoreMask(cv::Mat (*roiMask)[50], int stage, int roi, const cv::Mat& mask)
{
    if (roiMask)
        roiMask[stage][roi] = mask;
}

// A region whose row is missing or whose polygon cannot be: the default rectangle.
void ResetRegion(Record& r, int s, int i, cv::Mat (*roiMask)[50])
{
    r.min_size[s][i] = 3;
    r.sensibility[s][i] = 45;
    r.max_area[s][i] = 100;
    r.algorithm[s][i] = 0;
    r.roi_type[s][i] = Record::kRect;
    r.output_point[i] = 0;
    ClustomRect& rect = r.rect_shape[s][i];
    rect.rect.setCoords(50, 50, 100, 100);
    rect.setImageRect();
    StoreMask(roiMask, s, i, rect.UpdateMask());
}

void LoadRegion(Record& r, int s, int i, const QString& value, cv::Mat (*roiMask)[50])
{
    RowNumbers row(value);
    r.min_size[s][i] = row.next();
    r.sensibility[s][i] = row.next();
    r.max_area[s][i] = row.next();
    r.algorithm[s][i] = row.next();
    const int type = row.next();
    r.roi_type[s][i] = type;
    const int output = row.next();
    r.output_point[i] = OutOfRange(output, 3) ? 0 : output;
    const int n = row.next();

    switch (type) {
    case Record::kPolygon: {
        if (n < 1 || n > RePolygon::kMaxPoints) {
            ResetRegion(r, s, i, roiMask);
            return;
        }
        QVector<QPoint> points;
        points.reserve(n);
        for (int k = 0; k < n; ++k) {
            const int x = NextX(row);
            const int y = NextY(row);
            points.append(QPoint(x, y));
        }
        RePolygon& polygon = r.polygon_shape[s][i];
        polygon.points = points;
        polygon.setImageRect();
        StoreMask(roiMask, s, i, polygon.UpdateMask());
        return;
    }
    case Record::kCircle: {
        Circle& circle = r.circle_shape[s][i];
        circle.centre_x = NextX(row);
        circle.centre_y = NextY(row);
        const unsigned radii = static_cast<unsigned>(row.next());
        circle.radius = static_cast<int>(radii & 0xFFFFu);
        circle.inner_radius = static_cast<int>(radii >> 16);
        circle.UpdateRect();
        circle.setImageRect();
        StoreMask(roiMask, s, i, circle.UpdateMask());
        return;
    }
    case Record::kRect: {
        const int x1 = NextX(row);
        const int y1 = NextY(row);
        const int x2 = NextX(row);
        const int y2 = NextY(row);
        ClustomRect& rect = r.rect_shape[s][i];
        rect.rect.setCoords(x1, y1, x2, y2);
        rect.setImageRect();
        StoreMask(roiMask, s, i, rect.UpdateMask());
        return;
    }
    default:
        // No shape of its own: the region keeps whatever shapes and mask it had.
        return;
    }
}

QString Describe(const QSqlQuery& q, const QString& what)
{
    return QStringLiteral("%1: %2").arg(what, q.lastError().text());
}

// Runs q when its prepare went through. A statement that could not be prepared (the
// file held by another program before the connection read its schema, a missing table)
// reports the prepare's own error: run unprepared, it would only fail with the driver's
// "Parameter count mismatch".
bool Exec(QSqlQuery& q, bool prepared, const QString& what, QString* error)
{
    if (prepared && q.exec())
        return true;
    if (error && error->isEmpty())
        *error = Describe(q, what);
    return false;
}

// Whether the table is there, asked so that a file the answer cannot be read from (held
// by another program, damaged) is an error and never a missing table.
bool HasTable(const QSqlDatabase& db, const QString& table, bool* has, QString* error)
{
    QSqlQuery q(db);
    const bool prepared =
        q.prepare(QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ? collate nocase"));
    q.addBindValue(table);
    if (!Exec(q, prepared, QStringLiteral("looking for table %1").arg(table), error) || !q.next()) {
        if (error && error->isEmpty())
            *error = QStringLiteral("looking for table %1: no answer").arg(table);
        return false;
    }
    *has = q.value(0).toInt() > 0;
    return true;
}

// Table names cannot be bound; the camera index is checked by the callers, so the
// name is always "cammer" and one digit.
bool EnsureTable(QSqlDatabase& db, const QString& table, bool* created, QString* error)
{
    if (created)
        *created = false;
    bool has = false;
    if (!HasTable(db, table, &has, error))
        return false;
    if (has)
        return true;
    QSqlQuery q(db);
    const bool prepared = q.prepare(QStringLiteral("create table if not exists %1(name TEXT, value TEXT)").arg(table));
    if (!Exec(q, prepared, QStringLiteral("creating table %1").arg(table), error))
        return false;
    if (created)
        *created = true;
    return true;
}

bool Upsert(QSqlDatabase& db, const QString& table, const QString& name, const QString& value, QString* error)
{
    QSqlQuery update(db);
    const bool updatePrepared = update.prepare(QStringLiteral("update %1 set value=? where name=?").arg(table));
    update.addBindValue(value);
    update.addBindValue(name);
    if (!Exec(update, updatePrepared, QStringLiteral("updating %1 of %2").arg(name, table), error))
        return false;
    if (update.numRowsAffected() > 0)
        return true;
    QSqlQuery insert(db);
    const bool insertPrepared = insert.prepare(QStringLiteral("insert into %1(name, value) values(?, ?)").arg(table));
    insert.addBindValue(name);
    insert.addBindValue(value);
    return Exec(insert, insertPrepared, QStringLiteral("adding %1 to %2").arg(name, table), error);
}

bool Insert(QSqlDatabase& db, const QString& table, const QString& name, const QString& value, QString* error)
{
    QSqlQuery insert(db);
    const bool prepared = insert.prepare(QStringLiteral("insert into %1(name, value) values(?, ?)").arg(table));
    insert.addBindValue(name);
    insert.addBindValue(value);
    return Exec(insert, prepared, QStringLiteral("adding %1 to %2").arg(name, table), error);
}

bool Delete(QSqlDatabase& db, const QString& table, const QString& name, QString* error)
{
    QSqlQuery del(db);
    const bool prepared = del.prepare(QStringLiteral("delete from %1 where name=?").arg(table));
    del.addBindValue(name);
    return Exec(del, prepared, QStringLiteral("removing %1 from %2").arg(name, table), error);
}

// A savepoint starts a transaction when the caller holds none and nests in the
// caller's otherwise, so a record is written whole or not at all either way.
class Savepoint {
public:
    explicit Savepoint(QSqlDatabase& db) : db(db) {}

    bool begin(QString* error)
    {
        QSqlQuery q(db);
        open = q.exec(QStringLiteral("savepoint cammer_rows"));
        if (!open && error && error->isEmpty())
            *error = Describe(q, QStringLiteral("starting the save"));
        return open;
    }

    bool release(QString* error)
    {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("release cammer_rows"))) {
            open = false;
            return true;
        }
        if (error && error->isEmpty())
            *error = Describe(q, QStringLiteral("committing the save"));
        rollback();
        return false;
    }

    void rollback()
    {
        if (!open)
            return;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("rollback to cammer_rows")))
            LOG(ERROR) << "region table: rollback failed: " << q.lastError().text().toStdString();
        if (!q.exec(QStringLiteral("release cammer_rows")))
            LOG(ERROR) << "region table: ending the rolled back save failed: " << q.lastError().text().toStdString();
        open = false;
    }

    ~Savepoint() { rollback(); }

private:
    QSqlDatabase& db;
    bool open = false;
};

bool ValidCamera(int camera)
{
    return camera >= 0 && camera < 8;
}

}  // namespace

QString TableName(int camera)
{
    return QStringLiteral("cammer%1").arg(camera);
}

QString DetectRowName(int stage)
{
    return QStringLiteral("detect%1").arg(stage);
}

QString NgCountRowName(int stage)
{
    return QStringLiteral("detect%1NGCount").arg(stage);
}

QString RoiRowName(int stage, int roi)
{
    return QStringLiteral("ROI%1-%2").arg(stage).arg(roi);
}

QString DetectRowValue(const CammerSingleton& record, int stage)
{
    QString v = QString::number(record.roi_count[stage]);
    for (int k = 0; k < Record::kCavities; ++k)
        v += QLatin1Char(' ') + QString::number(record.cavity_check[stage][k]);
    return v;
}

QString NgCountRowValue(const CammerSingleton& record, int stage)
{
    QString v;
    for (int i = 0; i < Record::kMaxRoi; ++i)
        v += QString::number(record.roi_ng_count[stage][i]) + QLatin1Char(' ');
    return v;
}

QString RoiRowValue(const CammerSingleton& r, int s, int i)
{
    QString v = QStringLiteral("%1 %2 %3 %4 %5 %6 ")
                    .arg(r.min_size[s][i])
                    .arg(r.sensibility[s][i])
                    .arg(r.max_area[s][i])
                    .arg(r.algorithm[s][i])
                    .arg(r.roi_type[s][i])
                    .arg(r.output_point[i]);
    switch (r.roi_type[s][i]) {
    case Record::kRect: {
        const QRect& c = r.rect_shape[s][i].rect;
        v += QStringLiteral("0 %1 %2 %3 %4").arg(c.left()).arg(c.top()).arg(c.right()).arg(c.bottom());
        break;
    }
    case Record::kCircle: {
        const Circle& c = r.circle_shape[s][i];
        // Inner radius in the high half, outer in the low half, as one 32-bit word.
        const quint32 packed = (static_cast<quint32>(c.inner_radius) << 16) + static_cast<quint32>(c.radius);
        v += QStringLiteral("0 %1 %2 %3").arg(c.centre_x).arg(c.centre_y).arg(static_cast<qint32>(packed));
        break;
    }
    case Record::kPolygon: {
        const QVector<QPoint>& points = r.polygon_shape[s][i].points;
        v += QString::number(points.size()) + QLatin1Char(' ');
        for (const QPoint& p : points)
            v += QStringLiteral("%1 %2 ").arg(p.x()).arg(p.y());
        break;
    }
    default:
        break;
    }
    return v;
}

namespace {

// The rows of a table by name, in one pass; of rows sharing a name the first one counts.
bool ReadRows(QSqlDatabase db, const QString& table, QHash<QString, QString>* rows, QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select name, value from %1").arg(table))) {
        *error = Describe(q, QStringLiteral("reading %1").arg(table));
        return false;
    }
    while (q.next()) {
        const QString name = q.value(0).toString();
        if (!rows->contains(name))
            rows->insert(name, q.value(1).toString());
    }
    return true;
}

// One stage: its count and cavity flags, NG counters, and its regions with their
// masks. Rows it lacks go to missing; a count outside 0..50 leaves the stage empty
// and is reported.
void LoadStage(CammerSingleton& r, int s, const QHash<QString, QString>& rows, const QString& table,
               cv::Mat (*roiMask)[50], QStringList* missing, LoadReport* rep)
{
    const auto detect = rows.constFind(DetectRowName(s));
    if (detect != rows.constEnd()) {
        RowNumbers row(*detect);
        r.roi_count[s] = row.next();
        for (int k = 0; k < Record::kCavities; ++k)
            r.cavity_check[s][k] = row.next();
    } else {
        r.roi_count[s] = 0;
        *missing << DetectRowName(s);
    }

    const auto ng = rows.constFind(NgCountRowName(s));
    if (ng != rows.constEnd()) {
        RowNumbers row(*ng);
        for (int i = 0; i < Record::kMaxRoi; ++i)
            r.roi_ng_count[s][i] = row.next();
    } else {
        *missing << NgCountRowName(s);
    }

    if (OutOfRange(r.roi_count[s], Record::kMaxRoi)) {
        LOG(WARNING) << "region table " << table.toStdString() << ": stage " << s << " holds " << r.roi_count[s]
                     << " regions; the stage is left empty";
        rep->bad_stages << s;
        r.roi_count[s] = 0;
        return;
    }
    for (int i = 0; i < r.roi_count[s]; ++i) {
        const auto value = rows.constFind(RoiRowName(s, i));
        if (value == rows.constEnd())
            ResetRegion(r, s, i, roiMask);
        else
            LoadRegion(r, s, i, *value, roiMask);
    }
}

// The stage rows a table lacks, written as '0' all together or not at all.
bool AddMissingRows(QSqlDatabase db, const QString& table, const QStringList& missing, QString* error)
{
    Savepoint save(db);
    bool ok = save.begin(error);
    for (const QString& name : missing) {
        if (!ok)
            break;
        ok = Insert(db, table, name, QStringLiteral("0"), error);
    }
    return ok && save.release(error);
}

}  // namespace

bool Load(CammerSingleton& r, QSqlDatabase db, cv::Mat (*roiMask)[50], LoadReport* report)
{
    LoadReport local;
    LoadReport& rep = report ? *report : local;
    rep = LoadReport();
    if (!ValidCamera(r.camera_index)) {
        rep.error = QStringLiteral("no region table for camera %1").arg(r.camera_index);
        return false;
    }
    if (!db.isOpen()) {
        rep.error = QStringLiteral("the settings database is not open");
        return false;
    }
    const QString table = TableName(r.camera_index);

    // A missing table would otherwise lose every region the operator draws from now
    // on: the save only updates the stage rows the load has put there.
    if (!EnsureTable(db, table, &rep.table_created, &rep.error))
        return false;
    QHash<QString, QString> rows;
    if (!ReadRows(db, table, &rows, &rep.error))
        return false;

    QStringList missing;
    for (int s = 0; s < Record::kStages; ++s)
        LoadStage(r, s, rows, table, roiMask, &missing, &rep);

    if (!missing.isEmpty()) {
        if (!AddMissingRows(db, table, missing, &rep.error))
            return false;
        rep.rows_added = int(missing.size());
    }
    return true;
}

bool Save(const CammerSingleton& r, QSqlDatabase db, QString* error)
{
    QString local;
    QString& err = error ? *error : local;
    err.clear();
    if (!ValidCamera(r.camera_index)) {
        err = QStringLiteral("no region table for camera %1").arg(r.camera_index);
        return false;
    }
    for (int s = 0; s < Record::kStages; ++s) {
        if (OutOfRange(r.roi_count[s], Record::kMaxRoi)) {
            err = QStringLiteral("stage %1 holds %2 regions").arg(s).arg(r.roi_count[s]);
            return false;
        }
    }
    if (!db.isOpen()) {
        err = QStringLiteral("the settings database is not open");
        return false;
    }
    const QString table = TableName(r.camera_index);

    Savepoint save(db);
    if (!save.begin(&err) || !EnsureTable(db, table, nullptr, &err))
        return false;
    for (int s = 0; s < Record::kStages; ++s) {
        if (!Upsert(db, table, DetectRowName(s), DetectRowValue(r, s), &err)
            || !Upsert(db, table, NgCountRowName(s), NgCountRowValue(r, s), &err))
            return false;
        for (int i = 0; i < r.roi_count[s]; ++i) {
            if (!Upsert(db, table, RoiRowName(s, i), RoiRowValue(r, s, i), &err))
                return false;
        }
        for (int i = r.roi_count[s]; i < Record::kMaxRoi; ++i) {
            if (!Delete(db, table, RoiRowName(s, i), &err))
                return false;
        }
    }
    return save.release(&err);
}

}  // namespace RegionTable
