#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// The cavity names of the 8 camera slots, 16 per slot, in "CavityDatabase.db": one row
// "Camera<slot>" per slot whose CavityName holds the 16 names joined by single blanks.
// CavityName_table holds the names in force, TempSave_table the names being edited.
// The names in force are also kept in memory, so the camera views read them while they
// paint without a query.
class CavityNames {
public:
    static constexpr int kCameras = 8;
    static constexpr int kCavities = 16;
    static const QString kCommitted;  // "CavityName_table"
    static const QString kEditing;    // "TempSave_table"

    // The default name of cavity idx (0..15): the simplified-Chinese catalogue text.
    static QString DefaultName(int idx);
    // The 16 names of a stored row; a short row gives empty names at its end.
    static QStringList SplitNames(const QString& row);

    // Opens the file and creates what is missing of both tables with default rows (a
    // table that is there keeps its rows); then reads the names in force. A file that
    // does not read whole is moved aside first (SetAside) and a fresh one made.
    void Databaseinit(const QString& file);
    // Where Databaseinit moved a broken file; empty when it did not.
    const QString& SetAside() const { return setAside; }

    // Copies the rows of all 8 slots from table from to table to (both one of the two
    // tables above); a slot without a row in from is left alone. copied hears the names
    // of each slot copied. False when a row could not be read or written.
    using CopiedRow = std::function<void(int camera, const QStringList& names)>;
    bool Initialize(const QString& from, const QString& to, const CopiedRow& copied = {});

    // The names of a slot's row in table; false when there is no row to read.
    bool ReadRow(const QString& table, int camera, QStringList* names) const;

    // Stores 16 names as the editing row of a slot. A name holding a blank cannot be told
    // apart in the row: nothing is stored and BlankInName comes back. An empty name is
    // stored as its cavity's default name.
    enum class Store { Stored, BlankInName, Failed };
    Store StoreEditing(int camera, const QStringList& names);

    // The name in force of cavity idx of camera slot camera. For a slot that is not an
    // opened camera, or has no row, the name of that place returned last time stands
    // (empty before any).
    QString getResult(int camera, int idx);

private:
    void ReadCommitted();

    QSqlDatabase db;
    QString setAside;
    QStringList committed[kCameras];  // empty: no row
    QString kept[kCavities];
};
