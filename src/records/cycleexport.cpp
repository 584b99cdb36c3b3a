#include "records/cycleexport.h"

#include "records/detectcyclesql.h"
#include "records/xlsxbook.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVector>

#include <algorithm>

namespace {

constexpr char kStamp[] = "yyyy-MM-dd hh:mm:ss.zzz";
constexpr qint64 kQueryFileLimit = 4 << 20;
constexpr int kSheetRowLimit = 1048575;  // the format's last row, below the header

struct CycleRow {
    QString start;
    QString length;
};

// The day files a range can lie in: the current file and the archives, each begun on
// the date it is named by; an archive begun after the range's end cannot hold it.
QStringList DayFilesFor(const QString& rangeEnd, const QStringList& archives)
{
    QStringList files;
    if (QFile::exists(DetectCycleSQL::kDayFile))
        files << DetectCycleSQL::kDayFile;
    const QString endDate = rangeEnd.left(10);
    for (const QString& archive : archives) {
        if (archive.left(10) <= endDate)
            files << DetectCycleSQL::kArchiveDir + '/' + archive;
    }
    return files;
}

QVector<CycleRow> CyclesIn(const QStringList& files, const QString& from, const QString& to)
{
    QVector<CycleRow> rows;
    int n = 0;
    for (const QString& file : files) {
        const QString connection = QStringLiteral("cycleExport%1").arg(n++);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            db.setDatabaseName(file);
            if (db.open()) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("SELECT roundstart, roundtime FROM detect_cycle "
                                         "WHERE roundstart >= ? AND roundstart <= ? ORDER BY roundstart"));
                q.addBindValue(from);
                q.addBindValue(to);
                if (q.exec()) {
                    while (q.next() && rows.size() < kSheetRowLimit)
                        rows.append({q.value(0).toString(), q.value(1).toString()});
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const CycleRow& a, const CycleRow& b) { return a.start < b.start; });
    return rows;
}

}  // namespace

QString CycleQueryLine(const QDateTime& from, const QDateTime& to)
{
    return QStringLiteral("SELECT roundstart,roundtime FROM detect_cycle WHERE roundstart BETWEEN datetime(\"%1\") "
                          "AND datetime(\"%2\")")
        .arg(from.toString(QLatin1String(kStamp)), to.toString(QLatin1String(kStamp)));
}

QStringList CycleQueryLines(QDateTime start, const QDateTime& end)
{
    QStringList lines;
    if (!start.isValid() || !end.isValid() || end < start)
        return lines;
    while (start.date() != end.date()) {
        lines << CycleQueryLine(start, QDateTime(start.date(), QTime(23, 59, 59, 999)));
        start = QDateTime(start.date().addDays(1), QTime(0, 0));
    }
    lines << CycleQueryLine(start, end);
    return lines;
}

bool WriteCycleQueries(const QString& file, const QDateTime& start, const QDateTime& end)
{
    const QStringList lines = CycleQueryLines(start, end);
    if (lines.isEmpty())
        return false;
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bool ok = true;
    for (const QString& line : lines)
        ok = out.write((line + '\n').toUtf8()) >= 0 && ok;
    return ok;
}

bool ParseCycleQueryLine(const QString& line, QString* from, QString* to)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^SELECT roundstart,roundtime FROM detect_cycle WHERE roundstart BETWEEN "
        "datetime\\(\"(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3})\"\\) AND "
        "datetime\\(\"(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3})\"\\)$"));
    const QRegularExpressionMatch m = pattern.match(line);
    if (!m.hasMatch())
        return false;
    const QString a = m.captured(1);
    const QString b = m.captured(2);
    if (!QDateTime::fromString(a, QLatin1String(kStamp)).isValid() ||
        !QDateTime::fromString(b, QLatin1String(kStamp)).isValid() || b < a)
        return false;
    *from = a;
    *to = b;
    return true;
}

bool ExportCycleTimes(const QString& queryFile, const QString& workbook)
{
    QFile in(queryFile);
    QStringList lines;
    if (in.open(QIODevice::ReadOnly))
        lines = QString::fromUtf8(in.read(kQueryFileLimit)).split('\n');
    // The pattern is split so that no "??-" reads as a trigraph.
    QStringList archives =
        QDir(DetectCycleSQL::kArchiveDir).entryList({QStringLiteral("????" "-??" "-??.db")}, QDir::Files, QDir::Name);

    XlsxBook book(workbook);
    int sheets = 0;
    for (const QString& line : lines) {
        QString from;
        QString to;
        if (!ParseCycleQueryLine(line.trimmed(), &from, &to))
            continue;
        QString name = from.left(10);
        int sheet = book.addSheet(name);
        for (int k = 2; sheet < 0 && k < 100; ++k)
            sheet = book.addSheet(QStringLiteral("%1 (%2)").arg(from.left(10)).arg(k));
        if (sheet < 0)
            continue;
        ++sheets;
        book.writeText(sheet, 0, 0, QStringLiteral("检测时间"));
        book.writeText(sheet, 0, 1, QStringLiteral("周期(s)"));
        book.setColumnWidth(sheet, 0, 26);
        book.setColumnWidth(sheet, 1, 10);
        const QVector<CycleRow> rows = CyclesIn(DayFilesFor(to, archives), from, to);
        for (int r = 0; r < rows.size(); ++r) {
            book.writeText(sheet, r + 1, 0, rows.at(r).start);
            bool number = false;
            const double seconds = rows.at(r).length.toDouble(&number);
            if (number)
                book.writeNumber(sheet, r + 1, 1, seconds);
            else
                book.writeText(sheet, r + 1, 1, rows.at(r).length);
        }
    }
    // A book without a sheet is no book to a spreadsheet program.
    if (sheets == 0) {
        const int sheet = book.addSheet(QStringLiteral("Sheet1"));
        book.writeText(sheet, 0, 0, QStringLiteral("检测时间"));
        book.writeText(sheet, 0, 1, QStringLiteral("周期(s)"));
    }
    return book.save();
}
