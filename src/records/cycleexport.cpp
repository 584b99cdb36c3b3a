#include "records/cycleexport.h"

#include "records/detectcyclesql.h"
#include "records/xlsxbook.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVector>

#include <algorithm>
#include <deque>
#include <cstring>
#include <limits>

#include <sqlite3.h>

namespace {

constexpr char kStamp[] = "yyyy-MM-dd hh:mm:ss.zzz";
constexpr qint64 kQueryFileLimit = 4 << 20;
constexpr int kSheetRowLimit = 1048575;  // the format's last row, below the header

// One recorded cycle, kept small: a year of cycles is held at once. Its start text
// "yyyy-MM-dd hh:mm:ss.zzz" is its digits as one number, which orders as the text does
// and gives the same text back.
struct Cycle {
    qint64 start;
    double seconds;
};

// A row of another shape (a start of another form, a length that is no number): kept as
// it is stored, and placed among the others by its text.
struct OddCycle {
    QString start;
    QString length;
};

constexpr int kStampDigitsAt[17] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 22};

bool StampKey(QByteArrayView text, qint64* key)
{
    if (text.size() != 23 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':' || text[19] != '.')
        return false;
    qint64 k = 0;
    for (const int at : kStampDigitsAt) {
        const int digit = text[at] - '0';
        if (digit < 0 || digit > 9)
            return false;
        k = k * 10 + digit;
    }
    *key = k;
    return true;
}

// The text of a start key into text (24 bytes, NUL-ended).
void StampText(qint64 key, char* text)
{
    std::memcpy(text, "0000-00-00 00:00:00.000", 24);
    for (int i = 16; i >= 0; --i) {
        text[kStampDigitsAt[i]] = char('0' + key % 10);
        key /= 10;
    }
}

QString StampText(qint64 key)
{
    char text[24];
    StampText(key, text);
    return QString::fromLatin1(text, 23);
}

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

// One line of the query file: the cycles it asks for go to its own sheet.
struct Range {
    QString from;
    QString to;
    qint64 fromKey = 0;
    qint64 toKey = 0;
    int sheet = -1;
};

// Which ranges a start lies in, for ranges in order of their beginning: the ones that
// begin at or before it and whose end, or that of one before them, reaches it.
class RangeIndex {
public:
    explicit RangeIndex(QVector<Range> ranges) : ordered(std::move(ranges))
    {
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const Range& a, const Range& b) { return a.fromKey < b.fromKey; });
        qint64 reach = std::numeric_limits<qint64>::min();
        for (const Range& r : ordered)
            reachUpTo.append(reach = std::max(reach, r.toKey));
    }
    bool holds(qint64 start) const
    {
        auto after = std::upper_bound(ordered.cbegin(), ordered.cend(), start,
                                      [](qint64 s, const Range& r) { return s < r.fromKey; });
        return after != ordered.cbegin() && reachUpTo.at(int(after - ordered.cbegin()) - 1) >= start;
    }
    bool holdsText(const QString& start) const
    {
        return std::any_of(ordered.cbegin(), ordered.cend(),
                           [&](const Range& r) { return r.from <= start && start <= r.to; });
    }
    qint64 first() const { return ordered.isEmpty() ? 0 : ordered.first().fromKey; }
    qint64 last() const { return reachUpTo.isEmpty() ? 0 : reachUpTo.last(); }

private:
    QVector<Range> ordered;
    QVector<qint64> reachUpTo;
};

// The rows of one open day file between first and last (texts compared as stored),
// read through SQLite itself: a year is some 1.5 million rows, and the driver's own
// fetch would turn every value into a UTF-16 text first.
void ReadRows(const QSqlDatabase& db, const QByteArray& first, const QByteArray& last, const RangeIndex& ranges,
              std::deque<Cycle>* cycles, QVector<OddCycle>* odd)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection,
                           "SELECT roundstart, roundtime FROM detect_cycle WHERE roundstart >= ?1 AND roundstart <= ?2",
                           -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return;
    }
    sqlite3_bind_text(statement, 1, first.constData(), int(first.size()), SQLITE_STATIC);
    sqlite3_bind_text(statement, 2, last.constData(), int(last.size()), SQLITE_STATIC);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const QByteArrayView start(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                   sqlite3_column_bytes(statement, 0));
        const QByteArray length = QByteArray::fromRawData(
            reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)), sqlite3_column_bytes(statement, 1));
        qint64 key = 0;
        bool number = false;
        const double seconds = length.toDouble(&number);
        if (number && StampKey(start, &key)) {
            if (ranges.holds(key))
                cycles->push_back({key, seconds});
        } else {
            const QString text = QString::fromUtf8(start);
            if (ranges.holdsText(text))
                odd->append({text, QString::fromUtf8(length)});
        }
    }
    sqlite3_finalize(statement);
}

// Every cycle of the day files that some range asks for. Each file is opened once, read
// only, and read in one query over the span of all ranges: an archive holds the cycles
// from its date up to the next start-up, which may be days later.
void ReadCycles(const QStringList& files, const RangeIndex& ranges, const CycleFileOpened& opened,
                std::deque<Cycle>* cycles, QVector<OddCycle>* odd)
{
    const QString connection = QStringLiteral("cycleExport");
    const QByteArray first = StampText(ranges.first()).toLatin1();
    const QByteArray last = StampText(ranges.last()).toLatin1();
    for (const QString& file : files) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            db.setDatabaseName(file);
            if (opened)
                opened(file);
            if (db.open())
                ReadRows(db, first, last, ranges, cycles, odd);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
}

void WriteHeader(XlsxBook& book, int sheet)
{
    book.writeText(sheet, 0, 0, QStringLiteral("检测时间"));
    book.writeText(sheet, 0, 1, QStringLiteral("周期(s)"));
    book.setColumnWidth(sheet, 0, 26);
    book.setColumnWidth(sheet, 1, 10);
}

// The cycles of one range into its sheet, in order of their start, below the header.
void WriteRange(XlsxBook& book, const Range& range, const std::deque<Cycle>& cycles, const QVector<OddCycle>& odd)
{
    auto c = std::lower_bound(cycles.cbegin(), cycles.cend(), range.fromKey,
                              [](const Cycle& x, qint64 k) { return x.start < k; });
    const auto cEnd = std::upper_bound(c, cycles.cend(), range.toKey,
                                       [](qint64 k, const Cycle& x) { return k < x.start; });
    auto o = std::lower_bound(odd.cbegin(), odd.cend(), range.from,
                              [](const OddCycle& x, const QString& t) { return x.start < t; });
    const auto oEnd = std::upper_bound(o, odd.cend(), range.to,
                                       [](const QString& t, const OddCycle& x) { return t < x.start; });
    char text[24];
    for (int row = 1; row <= kSheetRowLimit && (c != cEnd || o != oEnd); ++row) {
        if (c != cEnd)
            StampText(c->start, text);
        if (c != cEnd && (o == oEnd || QLatin1String(text, 23) <= o->start)) {
            book.writeText(range.sheet, row, 0, text);
            book.writeNumber(range.sheet, row, 1, c->seconds);
            ++c;
        } else {
            book.writeText(range.sheet, row, 0, o->start);
            bool number = false;
            const double seconds = o->length.toDouble(&number);
            if (number)
                book.writeNumber(range.sheet, row, 1, seconds);
            else
                book.writeText(range.sheet, row, 1, o->length);
            ++o;
        }
    }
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

bool ExportCycleTimes(const QString& queryFile, const QString& workbook, const CycleFileOpened& opened)
{
    QFile in(queryFile);
    QStringList lines;
    if (in.open(QIODevice::ReadOnly))
        lines = QString::fromUtf8(in.read(kQueryFileLimit)).split('\n');

    // Each sheet is written whole, top to bottom, so the book holds one row at a time.
    XlsxBook book(workbook, XlsxBook::Rows::InOrder);
    QVector<Range> ranges;
    for (const QString& line : lines) {
        Range range;
        if (!ParseCycleQueryLine(line.trimmed(), &range.from, &range.to) ||
            !StampKey(range.from.toLatin1(), &range.fromKey) || !StampKey(range.to.toLatin1(), &range.toKey))
            continue;
        const QString date = range.from.left(10);
        range.sheet = book.addSheet(date);
        for (int k = 2; range.sheet < 0 && k < 100; ++k)
            range.sheet = book.addSheet(QStringLiteral("%1 (%2)").arg(date).arg(k));
        if (range.sheet >= 0)
            ranges.append(range);
    }
    // A book without a sheet is no book to a spreadsheet program.
    if (ranges.isEmpty()) {
        WriteHeader(book, book.addSheet(QStringLiteral("Sheet1")));
        return book.save();
    }

    // The pattern is split so that no "??-" reads as a trigraph.
    const QStringList archives =
        QDir(DetectCycleSQL::kArchiveDir).entryList({QStringLiteral("????" "-??" "-??.db")}, QDir::Files, QDir::Name);
    const RangeIndex index(ranges);
    // In blocks, never moved as it grows: a year of cycles takes its 25 MB once.
    std::deque<Cycle> cycles;
    QVector<OddCycle> odd;
    ReadCycles(DayFilesFor(StampText(index.last()), archives), index, opened, &cycles, &odd);
    // Files overlap in time only where the clock was set back; the order of the sheets is
    // that of the starts, whichever file holds them.
    const auto earlier = [](const Cycle& a, const Cycle& b) { return a.start < b.start; };
    if (!std::is_sorted(cycles.cbegin(), cycles.cend(), earlier))
        std::stable_sort(cycles.begin(), cycles.end(), earlier);
    std::stable_sort(odd.begin(), odd.end(), [](const OddCycle& a, const OddCycle& b) { return a.start < b.start; });

    for (const Range& range : std::as_const(ranges)) {
        WriteHeader(book, range.sheet);
        WriteRange(book, range, cycles, odd);
    }
    return book.save();
}
