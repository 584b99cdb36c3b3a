#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

struct lxw_workbook;
struct lxw_worksheet;

// A spreadsheet file (Office Open XML) written in one go: sheets, then cells of text or
// numbers, then save. Any write that fails makes save report failure, so a half-written
// book is never taken for a good one.
class XlsxBook {
public:
    // How the cells of a sheet come.
    enum class Rows {
        AnyOrder,  // any cell at any time; the whole book is held in memory until save
        InOrder,   // each sheet written top to bottom: a row is put out to a temporary
                   // file beside the book once a later row is begun, so memory stays small
                   // however long the sheets; a cell above the row being written is refused
    };
    explicit XlsxBook(const QString& path, Rows rows = Rows::AnyOrder);
    ~XlsxBook();
    XlsxBook(const XlsxBook&) = delete;
    XlsxBook& operator=(const XlsxBook&) = delete;

    // Adds a sheet and returns its index; -1 when the name is not a valid sheet name
    // (at most 31 characters, none of []:*?/\) or already used.
    int addSheet(const QString& name);
    void writeText(int sheet, int row, int column, const QString& text);
    void writeText(int sheet, int row, int column, const char* utf8);
    void writeNumber(int sheet, int row, int column, double value);
    void setColumnWidth(int sheet, int column, double width);

    // Writes the file and closes the book; false when the file could not be written or
    // any earlier step failed.
    bool save();

private:
    lxw_worksheet* sheetAt(int sheet);

    QByteArray tmpFolder;
    lxw_workbook* book = nullptr;
    QVector<lxw_worksheet*> sheets;
    bool failed = false;
};
