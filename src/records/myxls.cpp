#include "records/myxls.h"

#include "camera/cameraglobals.h"
#include "core/appclock.h"
#include "core/busywait.h"
#include "records/rescounts.h"
#include "records/resstatisticsarchive.h"
#include "records/resstatisticsparam.h"
#include "records/statisticstexts.h"
#include "records/xlsxbook.h"

#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <glog/logging.h>

#include <algorithm>

Myxls* gpMyxls = nullptr;

namespace {

const QString kXlsConnection = QStringLiteral("dbXls");
const QString kStatisticsDayFile = QStringLiteral("ResStatistics.db");
constexpr int kSheets = 8;
// Stages summed into a day's rows: the product and the mould stage.
constexpr int kSummedStages = 2;

int camerasInUse()
{
    return std::clamp(numCamera, 0, kSheets);
}


// Column k shows hour (k - 1 + 8) mod 24: the production day from 8:00 round to 7:00.
int hourOfColumn(int column)
{
    return (column - 1 + 8) % kCountHours;
}

// The production date of the day the day file holds, by "restime.txt" (08:00 of that
// date); by the clock when it cannot be read.
QString dayOfDayFile()
{
    QFile file(QStringLiteral("restime.txt"));
    bool read = false;
    const qint64 start = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong(&read) : 0;
    const QDateTime now = AppNow();
    const QDate day = read ? QDateTime::fromSecsSinceEpoch(start).date()
                           : (now.time().hour() < 8 ? now.date().addDays(-1) : now.date());
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

Myxls::Myxls()
{
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kXlsConnection);
}

Myxls::~Myxls()
{
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(kXlsConnection);
}

bool Myxls::ImportRes(const std::string& fileName)
{
    const QString file = QString::fromStdString(fileName);
    QFile::remove(file);
    book = std::make_unique<XlsxBook>(file);
    setSheet(fileName);
    insertHead();

    // Every row carries the date of the counts it holds. The store's day check comes
    // first: an ended day whose file is free goes into the archive under its own date
    // and the new day gets its own row, also before its first result. The current day's
    // counts are those the screen shows, from the store: the day file may still hold an
    // ended day that waits for its archive, or lack results that wait for the file. An
    // ended day that waits for its archive comes under its own date among the archived,
    // with the store's counts of it. The results since the start are not the day's while
    // its stored counts are unread: its cells are left empty, not 0.
    currentDayEmpty = false;
    unreadFiles.clear();
    waitingFromMemory.clear();
    waitingLeftEmpty.clear();
    QStringList days;
    if (ResStatisticsParam* store = gpResStatisticsParam) {
        store->checkDate();
        currentDayEmpty = !store->ReadStoredCounts();
        if (currentDayEmpty)
            LOG(WARNING) << "statistics export: the stored counts of " << store->m_date.toStdString()
                         << " wait for " << kStatisticsDayFile.toStdString() << "; its cells are left empty";
        takeDay(store->m_countAll);
        writeDay(1, store->m_date, !currentDayEmpty);
        days = store->ArchivedDaysShown();
    } else {
        // Statistics off: the day file is nobody's, and holds the day "restime.txt" names.
        const bool read = readDay(kStatisticsDayFile);
        if (!read)
            unreadFiles << kStatisticsDayFile;
        writeDay(1, dayOfDayFile(), read);
        days = ArchivedStatisticsDays();
    }
    // Day by day, each file read once for all cameras.
    const ResStatisticsParam* store = gpResStatisticsParam;
    const QStringList waiting = store ? store->WaitingDays() : QStringList();
    for (int j = 0; j < days.size(); ++j) {
        const QString& day = days.at(j);
        bool read = false;
        if (waiting.contains(day)) {
            const CountAllCamera* counts = store->WaitingDayCounts(day);
            if ((read = counts != nullptr))
                takeDay(*counts);
            (read ? waitingFromMemory : waitingLeftEmpty) << day;
            LOG(WARNING) << "statistics export: " << day.toStdString() << " waits for its archive; "
                         << (read ? "its counts are taken from memory"
                                  : "its stored counts were never read, its cells are left empty");
        } else if (!(read = readDay(ArchivedStatisticsFile(day)))) {
            unreadFiles << QStringLiteral("ResStatistics/%1.db").arg(day);
        }
        writeDay(2 * j + 3, day, read);
    }
    readPath.clear();
    readRows.clear();

    const bool saved = save(fileName);
    if (!saved) {
        LOG(ERROR) << "statistics export: the workbook " << fileName << " could not be written";
        QFile::remove(file);
    }
    return saved;
}

void Myxls::writeDay(int row, const QString& label, bool withCounts)
{
    for (int c = 0; c < camerasInUse(); ++c) {
        if (!withCounts) {
            book->writeText(sheet[c], row, 0, label + QString::fromUtf8(StatisticsText::kOkRowTail));
            book->writeText(sheet[c], row + 1, 0, label + QString::fromUtf8(StatisticsText::kNgRowTail));
            continue;
        }
        const std::vector<QList<int>> stage0 = heldRow(c, 0);
        ngStage0 = stage0[0];
        okStage0 = stage0[1];
        insertRes(row, label.toStdString(), heldRow(c, 1), c);
    }
}

void Myxls::takeDay(const CountAllCamera& counts)
{
    readPath.clear();
    readRows.clear();
    for (int c = 0; c < camerasInUse(); ++c)
        for (int s = 0; s < kSummedStages; ++s) {
            const CountDetect* count = CountOf(counts, c, s);
            readRows.insert(CountRowName(c, s), DayRow{count->ok, count->ng});
        }
}

void Myxls::setSheet(const std::string&)
{
    for (int c = 0; c < camerasInUse(); ++c)
        sheet[c] = book->addSheet(QString::fromUtf8(StatisticsText::kSheetName).arg(c));
}

void Myxls::insertHead()
{
    for (int c = 0; c < camerasInUse(); ++c) {
        book->writeText(sheet[c], 0, 0, QString::fromUtf8(StatisticsText::kDateHead));
        for (int k = 1; k <= kCountHours; ++k)
            book->writeText(sheet[c], 0, k, QStringLiteral("%1:00").arg(hourOfColumn(k)));
    }
}

bool Myxls::readDay(const QString& path)
{
    if (path == readPath)
        return readWhole;
    readPath = path;
    readRows.clear();
    readWhole = false;
    // Only the rows the workbook uses are kept, whatever the file holds.
    QSet<QString> wanted;
    for (int c = 0; c < camerasInUse(); ++c)
        for (int s = 0; s < kSummedStages; ++s)
            wanted.insert(CountRowName(c, s));

    // Read-only: a day deleted since the listing is not created empty.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    db.setDatabaseName(path);
    if (!db.open()) {
        LOG(WARNING) << "statistics export: " << path.toStdString() << " does not open ("
                     << db.lastError().text().toStdString() << "); its cells are left empty";
        return false;
    }
    {
        // The export runs on the screen's thread: a day file another program holds is
        // left empty and named in the closing box, not waited for.
        const NoWaitForHeld noWait(db);
        QSqlQuery q(db);
        bool read = q.exec(QStringLiteral("SELECT name, value1, value2 FROM resstatistics"));
        while (read && q.next()) {
            const QString name = q.value(0).toString();
            if (!wanted.remove(name))
                continue;  // not used, or a second row of a name: a select finds the first
            DayRow row;
            ReadHourCounts(q.value(1).toString(), row.ok);
            ReadHourCounts(q.value(2).toString(), row.ng);
            readRows.insert(name, row);
        }
        // A step that fails half-way (the file taken between two pages) reads nothing whole.
        read = read && !q.lastError().isValid();
        if (!read) {
            LOG(WARNING) << "statistics export: " << path.toStdString() << " holds no counts that read ("
                         << q.lastError().text().toStdString() << "); its cells are left empty";
            readRows.clear();
        }
        readWhole = read;
    }
    db.close();
    return readWhole;
}

std::vector<QList<int>> Myxls::laodRecord(const std::string& path, int camera, int stage)
{
    readDay(QString::fromStdString(path));
    return heldRow(camera, stage);
}

std::vector<QList<int>> Myxls::heldRow(int camera, int stage) const
{
    const auto found = readRows.constFind(CountRowName(camera, stage));
    if (found == readRows.constEnd())
        return {QList<int>(kCountHours, 0), QList<int>(kCountHours, 0)};
    return {found->ng, found->ok};
}

void Myxls::insertRes(int row, const std::string& label, const std::vector<QList<int>>& stage1, int camera)
{
    if (camera < 0 || camera >= camerasInUse() || stage1.size() < 2)
        return;
    const int s = sheet[camera];
    const QString name = QString::fromStdString(label);
    book->writeText(s, row, 0, name + QString::fromUtf8(StatisticsText::kOkRowTail));
    book->writeText(s, row + 1, 0, name + QString::fromUtf8(StatisticsText::kNgRowTail));
    auto at = [](const QList<int>& hours, int h) { return h < hours.size() ? qint64(hours.at(h)) : 0; };
    for (int k = 1; k <= kCountHours; ++k) {
        const int h = hourOfColumn(k);
        book->writeNumber(s, row, k, double(at(okStage0, h) + at(stage1[1], h)));
        book->writeNumber(s, row + 1, k, double(at(ngStage0, h) + at(stage1[0], h)));
    }
}

bool Myxls::save(const std::string&)
{
    if (!book)
        return false;
    const bool saved = book->save();
    book.reset();
    return saved;
}
