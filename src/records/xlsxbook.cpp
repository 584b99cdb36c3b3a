#include "records/xlsxbook.h"

#include <QFileInfo>

#include <xlsxwriter.h>

XlsxBook::XlsxBook(const QString& path, Rows rows)
{
    lxw_workbook_options options{};
    if (rows == Rows::InOrder) {
        options.constant_memory = LXW_TRUE;
        // The rows put out go beside the book, on the disk it is written to: the system's
        // temporary folder may be held in memory.
        tmpFolder = QFileInfo(path).absolutePath().toLocal8Bit();
        options.tmpdir = tmpFolder.data();
    }
    book = workbook_new_opt(path.toLocal8Bit().constData(), &options);
    failed = !book;
}

XlsxBook::~XlsxBook()
{
    // A book never saved still owns its memory; closing it writes the file, which is
    // then not reported as good by anyone.
    if (book)
        workbook_close(book);
}

lxw_worksheet* XlsxBook::sheetAt(int sheet)
{
    if (sheet < 0 || sheet >= sheets.size()) {
        failed = true;
        return nullptr;
    }
    return sheets.at(sheet);
}

int XlsxBook::addSheet(const QString& name)
{
    if (!book)
        return -1;
    const QByteArray utf8 = name.toUtf8();
    if (workbook_validate_sheet_name(book, utf8.constData()) != LXW_NO_ERROR)
        return -1;
    lxw_worksheet* sheet = workbook_add_worksheet(book, utf8.constData());
    if (!sheet)
        return -1;
    sheets.append(sheet);
    return int(sheets.size()) - 1;
}

void XlsxBook::writeText(int sheet, int row, int column, const QString& text)
{
    writeText(sheet, row, column, text.toUtf8().constData());
}

void XlsxBook::writeText(int sheet, int row, int column, const char* utf8)
{
    if (lxw_worksheet* ws = sheetAt(sheet)) {
        if (worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(column), utf8, nullptr) != LXW_NO_ERROR)
            failed = true;
    }
}

void XlsxBook::writeNumber(int sheet, int row, int column, double value)
{
    if (lxw_worksheet* ws = sheetAt(sheet)) {
        if (worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(column), value, nullptr) != LXW_NO_ERROR)
            failed = true;
    }
}

void XlsxBook::setColumnWidth(int sheet, int column, double width)
{
    if (lxw_worksheet* ws = sheetAt(sheet))
        worksheet_set_column(ws, lxw_col_t(column), lxw_col_t(column), width, nullptr);
}

bool XlsxBook::save()
{
    if (!book)
        return false;
    const lxw_error closed = workbook_close(book);
    book = nullptr;
    return closed == LXW_NO_ERROR && !failed;
}
