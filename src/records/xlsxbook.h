#pragma once

#include <QString>
#include <QVector>

struct lxw_workbook;
struct lxw_worksheet;

// A spreadsheet file (Office Open XML) written in one go: sheets, then cells of text or
// numbers, then save. Any write that fails makes save report failure, so a half-written
// book is never taken for a good one.
class XlsxBook {
public:
    explicit XlsxBook(const QString& path);
    ~XlsxBook();
    XlsxBook(const XlsxBook&) = delete;
    XlsxBook& operator=(const XlsxBook&) = delete;

    // Adds a sheet and returns its index; -1 when the name is not a valid sheet name
    // (at most 31 characters, none of []:*?/\) or already used.
    int addSheet(const QString& name);
    void writeText(int sheet, int row, int column, const QString& text);
    void writeNumber(int sheet, int row, int column, double value);
    void setColumnWidth(int sheet, int column, double width);

    // Writes the file and closes the book; false when the file could not be written or
    // any earlier step failed.
    bool save();

private:
    lxw_worksheet* sheetAt(int sheet);

    lxw_workbook* book = nullptr;
    QVector<lxw_worksheet*> sheets;
    bool failed = false;
};
