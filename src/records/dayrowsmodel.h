#pragma once

#include "records/storeread.h"

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <vector>

// The rows of one table of a day file as a screen lists them, read a page at a time as
// the operator scrolls. The screens read on the GUI thread, which also drives the
// machine's outputs, so:
// - every page is a statement of its own that never waits for a file another program
//   holds (it fails at once) and is done before the page is shown: no statement stays
//   open between pages, keeping the file's read lock and fetching later with the
//   connection's own wait;
// - a page that does not read keeps the rows read so far, fault() tells why and the
//   next fetch tries again;
// - a page begins after the last row shown by the order's key, not by a count of rows,
//   so rows added meanwhile neither come twice nor push one out.
// The wait of the connection is changed only for the page's statement: the connection
// may be one another part of the program writes through.
class DayRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Layout {
        QString table;
        QStringList columns;  // read and shown in this order
        QStringList headers;  // one for each column
        // The order: key expressions, the last one unique in the table (the row id).
        QStringList keys;
        bool descending = false;
    };
    static constexpr int kPageRows = 256;

    // Reads the first page at once.
    DayRowsModel(const QSqlDatabase& db, Layout layout, QObject* parent);

    // The connection the pages are read through.
    QSqlDatabase database() const { return db; }
    // What kept the last page from reading; None when it read.
    StoreReadFault fault() const { return lastFault; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // A page did not read (fault), or read again after one that did not (None).
    void faultChanged(StoreReadFault fault);

private:
    void readPage();
    QString pageStatement() const;

    QSqlDatabase db;
    Layout layout;
    std::vector<QVariantList> rows;
    QVariantList lastKey;  // the key of the last row read; empty before the first page
    bool atEnd = false;
    StoreReadFault lastFault = StoreReadFault::None;
};
