/*
 * Reads and writes single rows of table sysparam and converts their values between bytes, text and
 * number lists. Row reads end in getRaw: get adds the text decoding, ensure only asks whether the
 * row exists. Row statements pass through the prepare and exec helpers, which log a failure, so
 * the callers just return it. Nothing is kept between calls, and the connection must already be
 * open.
 */
#include "core/sysparam.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QStringList>

#include <glog/logging.h>

namespace SysParam {

namespace {

void logFailure(const QSqlDatabase& db, const QSqlQuery& q, const char* what, const QString& name)
{
    LOG(ERROR) << "sysparam " << what << " '" << name.toStdString() << "' in " << db.databaseName().toStdString()
               << ": " << q.lastError().text().toStdString();
}

bool exec(QSqlQuery& q, const QSqlDatabase& db, const char* what, const QString& name)
{
    if (q.exec())
        return true;
    logFailure(db, q, what, name);
    return false;
}

// A statement that cannot even be prepared (no table, a broken file) says why here;
// executing it anyway would only report a parameter count mismatch.
bool prepare(QSqlQuery& q, const QSqlDatabase& db, const QString& sql, const char* what, const QString& name)
{
    if (q.prepare(sql))
        return true;
    logFailure(db, q, what, name);
    return false;
}

}  // namespace

Read getRaw(const QSqlDatabase& db, const QString& name, QByteArray* value)
{
    // As a blob the value comes back byte for byte; the driver's text path would
    // already have replaced bytes that are not UTF-8.
    QSqlQuery q(db);
    if (!prepare(q, db, QStringLiteral("select cast(value as blob) from sysparam where name=?"), "read", name))
        return Read::Failed;
    q.addBindValue(name);
    if (!exec(q, db, "read", name))
        return Read::Failed;
    // The statement ran but gave no row: that is Missing, an answer and not an error, so nothing
    // is logged.
    if (!q.next())
        return Read::Missing;
    if (value)
        *value = q.value(0).toByteArray();
    return Read::Found;
}

Read get(const QSqlDatabase& db, const QString& name, QString* value)
{
    QByteArray raw;
    const Read r = getRaw(db, name, &raw);
    // Unless the row was found, *value stays untouched, so a default the caller put there
    // survives.
    if (r == Read::Found && value)
        *value = QString::fromUtf8(TextBytes(raw));
    return r;
}

bool set(const QSqlDatabase& db, const QString& name, const QString& value)
{
    QSqlQuery q(db);
    if (!prepare(q, db, QStringLiteral("update sysparam set value=? where name=?"), "update", name))
        return false;
    q.addBindValue(value);
    q.addBindValue(name);
    if (!exec(q, db, "update", name))
        return false;
    // SQLite counts the rows the update matched, even when the value was already the same, so 0
    // means no row has this name.
    if (q.numRowsAffected() > 0)
        return true;
    if (!prepare(q, db, QStringLiteral("insert into sysparam values(?, ?)"), "insert", name))
        return false;
    // The insert names no columns: the bindings rely on a table of exactly two, name first.
    q.addBindValue(name);
    q.addBindValue(value);
    return exec(q, db, "insert", name);
}

bool ensure(const QSqlDatabase& db, const QString& name, const QString& value, bool* inserted)
{
    if (inserted)
        *inserted = false;
    const Read r = getRaw(db, name, nullptr);
    // A failed read must not pass for a missing row, or the insert could add a second row of the
    // same name.
    if (r == Read::Failed)
        return false;
    if (r == Read::Found)
        return true;
    QSqlQuery q(db);
    if (!prepare(q, db, QStringLiteral("insert into sysparam values(?, ?)"), "insert", name))
        return false;
    q.addBindValue(name);
    q.addBindValue(value);
    if (!exec(q, db, "insert", name))
        return false;
    if (inserted)
        *inserted = true;
    return true;
}

QByteArray TextBytes(const QByteArray& raw)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(raw);
    if (!utf8.hasError())
        return raw;
    // Latin-1 maps each byte to one character: a lone E9 fails as UTF-8 and comes back as C3 A9.
    return QString::fromLatin1(raw).toUtf8();
}

QString JoinNumbers(const QVector<int>& values)
{
    QStringList parts;
    parts.reserve(values.size());
    for (int v : values)
        parts << QString::number(v);
    return parts.join(QLatin1Char(' '));
}

QVector<int> ParseNumbers(const QString& text, int count, int* badPosition, int* read)
{
    if (badPosition)
        *badPosition = -1;
    QVector<int> values(count, 0);
    // Tabs, line breaks and runs of blanks all become one blank first, so they separate numbers
    // too.
    const QStringList tokens = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int i = 0;
    for (; i < count && i < tokens.size(); ++i) {
        bool ok = false;
        const int v = tokens[i].toInt(&ok, 10);
        if (!ok) {
            if (badPosition)
                *badPosition = i;
            // Later positions keep their initial 0: "7 x 9" with count 4 gives 7 0 0 0,
            // *badPosition 1 and *read 1.
            break;
        }
        values[i] = v;
    }
    if (read)
        *read = i;
    return values;
}

bool TableReadable(const QSqlDatabase& db, QString* error)
{
    QSqlQuery q(db);
    // An empty table still yields one row, holding 0, so it counts as readable.
    if (q.exec(QStringLiteral("select count(*) from sysparam")) && q.next())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

}  // namespace SysParam
