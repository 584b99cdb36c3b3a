/*
 * Shows the rows of a database table in a Qt view, reading them a page at a time as the view asks
 * for more. The constructor reads the first page and fetchMore each later one, both through
 * readPage, which runs the statement pageStatement builds. The key of the last row read marks
 * where the next page begins, so rows already shown are not read again. A page is taken whole or
 * not at all, and a change in the read's fault state is signalled through faultChanged.
 */
#include "records/dayrowsmodel.h"

#include "core/busywait.h"

#include <QSqlError>
#include <QSqlQuery>

DayRowsModel::DayRowsModel(const QSqlDatabase& db, Layout layout, QObject* parent)
    : QAbstractTableModel(parent), db(db), layout(std::move(layout))
{
    readPage();
}

int DayRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows.size());
}

int DayRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(layout.columns.size());
}

QVariant DayRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    if (size_t(index.row()) >= rows.size())
        return {};
    return rows[size_t(index.row())].value(index.column());
}

QVariant DayRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::EditRole) &&
        section < layout.headers.size())
        return layout.headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DayRowsModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool DayRowsModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !atEnd;
}

void DayRowsModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        readPage();
}

// SELECT the columns and the keys, after the last key read, in the key's order.
QString DayRowsModel::pageStatement() const
{
    const QString direction = layout.descending ? QStringLiteral(" DESC") : QString();
    QStringList order;
    for (const QString& key : layout.keys)
        order << key + direction;
    // The keys come after the columns, where readPage finds them by offset. With keys d, id and
    // descending order, a later page asks for (d, id) < (?, ?) ORDER BY d DESC, id DESC. The keys
    // together must tell rows apart: a row equal to the last key but left beyond the LIMIT would
    // be skipped.
    QString statement = QStringLiteral("SELECT %1, %2 FROM %3")
                            .arg(layout.columns.join(QLatin1String(", ")), layout.keys.join(QLatin1String(", ")),
                                 layout.table);
    if (!lastKey.isEmpty()) {
        QStringList marks;
        for (qsizetype i = 0; i < layout.keys.size(); ++i)
            marks << QStringLiteral("?");
        statement += QStringLiteral(" WHERE (%1) %2 (%3)")
                         .arg(layout.keys.join(QLatin1String(", ")),
                              layout.descending ? QStringLiteral("<") : QStringLiteral(">"),
                              marks.join(QLatin1String(", ")));
    }
    return statement + QStringLiteral(" ORDER BY %1 LIMIT %2").arg(order.join(QLatin1String(", "))).arg(kPageRows);
}

void DayRowsModel::readPage()
{
    // Rows gather here first, so a failed read leaves the model's rows, lastKey and atEnd as they
    // were and the next fetchMore asks for the same page.
    std::vector<QVariantList> page;
    QVariantList pageKey;
    QSqlError error;
    if (!db.isOpen()) {
        error = db.lastError().isValid() ? db.lastError()
                                         : QSqlError(QString(), QStringLiteral("not open"), QSqlError::ConnectionError);
    } else {
        const NoWaitForHeld noWait(db);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        bool read = q.prepare(pageStatement());
        for (const QVariant& value : lastKey)
            q.addBindValue(value);
        read = read && q.exec();
        const qsizetype columns = layout.columns.size();
        while (read && q.next()) {
            QVariantList row;
            for (qsizetype c = 0; c < columns; ++c)
                row << q.value(int(c));
            // Overwritten for each row, so it ends as the key of the page's last one.
            pageKey.clear();
            for (qsizetype k = 0; k < layout.keys.size(); ++k)
                pageKey << q.value(int(columns + k));
            page.push_back(std::move(row));
        }
        // A step that failed half-way reads nothing of the page.
        if (q.lastError().isValid())
            error = q.lastError();
        // Done before the page is shown: the file's read lock goes with the statement.
        q.finish();
    }

    const StoreReadFault fault = StoreReadFaultOf(error);
    if (fault == StoreReadFault::None) {
        // A full page may be the last, in which case one more read finds nothing and ends it.
        atEnd = page.size() < size_t(kPageRows);
        if (!page.empty()) {
            // The last index is inclusive: 200 rows held and 50 read announce 200 to 249.
            beginInsertRows(QModelIndex(), int(rows.size()), int(rows.size() + page.size()) - 1);
            for (QVariantList& row : page)
                rows.push_back(std::move(row));
            lastKey = pageKey;
            endInsertRows();
        }
    }
    if (fault != lastFault) {
        lastFault = fault;
        emit faultChanged(fault);
    }
}
