#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

struct CountAllCamera;
class XlsxBook;

// The statistics workbook: one sheet per camera in use ("Camera0", ...), a header row of
// the hours from 8:00 round to 7:00, then per production day an "-ok" and an "-ng" row
// with the sums of stages 0 and 1 of that camera: the current day first, then the
// ended days oldest first. The current day comes from the store's memory, and so does an
// ended day that waits for its archive; the archived days straight from their files, each
// file once and read-only. A day whose counts cannot be read keeps its rows, labelled,
// with empty cells: a day while its stored counts wait for a day file another program
// holds, any file that does not read as a statistics file. A row missing from a file
// that reads counts zero.
// One instance, gpMyxls, made by the main window; GUI thread only.
class Myxls {
public:
    Myxls();
    ~Myxls();
    Myxls(const Myxls&) = delete;
    Myxls& operator=(const Myxls&) = delete;

    // Builds the whole workbook and writes it to fileName; false, and no file left, when
    // it could not be written.
    bool ImportRes(const std::string& fileName);
    // What the last workbook left empty: whether the current day's cells wait for its
    // stored counts (the day file held by another program), and the day files that could
    // not be read, relative to the working directory.
    bool CurrentDayLeftEmpty() const { return currentDayEmpty; }
    QStringList FilesLeftEmpty() const { return unreadFiles; }
    // The ended days that waited for their archive: written from the store's counts, or
    // left empty since their stored counts were never read (the day file held since the
    // start).
    QStringList WaitingDaysFromMemory() const { return waitingFromMemory; }
    QStringList WaitingDaysLeftEmpty() const { return waitingLeftEmpty; }

    // One sheet per camera in use (the argument is not used).
    void setSheet(const std::string& name);
    // Row 0 of every sheet.
    void insertHead();
    // One row of a day file: {NG hours, OK hours}, 24 each, zeros for what cannot be read.
    std::vector<QList<int>> laodRecord(const std::string& path, int camera, int stage);
    // The day's "-ok" row at row and "-ng" row at row + 1 of the camera's sheet, from the
    // given stage-1 lists and the held stage-0 lists.
    void insertRes(int row, const std::string& label, const std::vector<QList<int>>& stage1, int camera);
    // Writes the book begun for fileName.
    bool save(const std::string& fileName);

private:
    struct DayRow {
        QList<int> ok;
        QList<int> ng;
    };
    // The day's rows to write: read from a day file (false when it could not be read),
    // or taken from the store's counts.
    bool readDay(const QString& path);
    void takeDay(const CountAllCamera& counts);
    std::vector<QList<int>> heldRow(int camera, int stage) const;
    // The day held, as the camera sheets' rows row and row + 1; without counts only the
    // labels, the cells left empty.
    void writeDay(int row, const QString& label, bool withCounts = true);

    std::unique_ptr<XlsxBook> book;
    int sheet[8] = {};
    QList<int> ngStage0;
    QList<int> okStage0;
    QSqlDatabase db;  // "dbXls"
    // The rows of the day file read last, by row name, and whether it could be read.
    QString readPath;
    bool readWhole = true;
    QHash<QString, DayRow> readRows;
    bool currentDayEmpty = false;
    QStringList unreadFiles;
    QStringList waitingFromMemory;
    QStringList waitingLeftEmpty;
};

extern Myxls* gpMyxls;
