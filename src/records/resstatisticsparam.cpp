#include "records/resstatisticsparam.h"

#include "camera/cameraglobals.h"
#include "core/appclock.h"
#include "core/busywait.h"
#include "core/catalogue.h"
#include "core/databasecheck.h"
#include "core/wizardpara.h"
#include "platform/host.h"
#include "records/dayfilejournal.h"
#include "records/resstatisticsarchive.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSqlError>
#include <QTimer>

#include <glog/logging.h>

#include <algorithm>

ResStatisticsParam* gpResStatisticsParam = nullptr;

namespace {

const QString kConnection = QStringLiteral("dbResStatistics");
const QString kDayFile = QStringLiteral("ResStatistics.db");
const QString kEmptyFile = QStringLiteral("ResStatisticsNULL.db");
const QString kTimeFile = QStringLiteral("restime.txt");
const QString kArchiveDir = QStringLiteral("./ResStatistics");
constexpr char kDateFormat[] = "yyyy-MM-dd";

qint64 eightOClockOf(const QDate& date)
{
    return QDateTime(date, QTime(8, 0)).toSecsSinceEpoch();
}

// The first production day whose 08:00 is at or after 1970-01-01 00:00 UTC, the first
// that "restime.txt" can hold (unsigned seconds since then): 1970-01-01 in the zones
// from UTC+8 westwards, 1970-01-02 east of it.
QDate firstWholeDay()
{
    QDate date = QDateTime::fromSecsSinceEpoch(0).date().addDays(-1);
    while (eightOClockOf(date) < 0)
        date = date.addDays(1);
    return date;
}

// A time before 08:00 belongs to the production day of the previous date. A clock that
// comes back at 1970 after a power cut counts in the first whole production day: a day
// begun before 1970 has no day start, and taken as unsigned its start would name a day
// of 2106.
QDate productionDate(const QDateTime& now)
{
    const QDate date = now.time().hour() < 8 ? now.date().addDays(-1) : now.date();
    return std::max(date, firstWholeDay());
}

quint32 dayStartOf(const QDate& date)
{
    return quint32(eightOClockOf(std::max(date, firstWholeDay())));
}

// Why a stored day start cannot be the start of the production day the day file holds;
// empty when it can. A day starts at a local 08:00 (0 is one at UTC+8), and the program
// writes a day start only at or before its clock, or that of the first whole production
// day before it began: one later than that, at the file's own last change, was not
// written by it. One ahead of the clock is the day's all the same, however far: the
// clock was set back since, and the day rolls over under its own date.
QString implausibleDayStart(quint32 stamp, const QDateTime& changed)
{
    const QDateTime start = QDateTime::fromSecsSinceEpoch(stamp);
    if (start.time() != QTime(8, 0))
        return QStringLiteral("%1 is not 08:00").arg(start.toString(Qt::ISODate));
    if (!changed.isValid())
        return QStringLiteral("the file's last change is unknown");
    if (stamp > dayStartOf(productionDate(changed)))
        return QStringLiteral("%1 is later than the file's last change %2")
            .arg(start.toString(Qt::ISODate), changed.toString(Qt::ISODate));
    return {};
}

void makeDayFileIfMissing()
{
    if (!QFile::exists(kDayFile) && !QFile::copy(kEmptyFile, kDayFile))
        LOG(ERROR) << "statistics: no empty day file from " << kEmptyFile.toStdString();
}

const CountAllCamera& emptyDay()
{
    static const CountAllCamera empty = [] {
        CountAllCamera count;
        initStuCountAllCamera(count);
        return count;
    }();
    return empty;
}

// Cameras and stages whose rows are written and read: those in use, within the 8 kept.
int inUse(int n)
{
    return std::clamp(n, 0, kCountSlots);
}

}  // namespace

ResStatisticsParam::ResStatisticsParam()
{
    initStuCountAllCamera(m_countAll);
    initStuCountAllCamera(m_countShow);
    initStuCountAllCamera(m_stored);

    // A day file that is not a statistics file (empty, cut short, overwritten, a folder)
    // would take every count of the day without a word, and would not open after a
    // reboot either. It is kept aside under a dated name and the day goes on in an
    // empty file, as when the file is missing. The check does not wait for a file
    // another program holds: that one is not known to be broken, and stays.
    StoreWait noWait(0);
    const DatabaseCheck check = CheckDatabaseFile(kDayFile, {QStringLiteral("resstatistics")}, &noWait);
    if (!check.good() && check.state != DatabaseState::Missing && check.state != DatabaseState::Busy)
        replaceBrokenDayFile(check.reason);
    makeDayFileIfMissing();

    retry = std::make_unique<QTimer>();
    retry->setSingleShot(true);
    QObject::connect(retry.get(), &QTimer::timeout, [this] { storeWaiting(); });

    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(kDayFile);
    if (!openDay(0)) {
        LOG(ERROR) << "statistics: " << kDayFile.toStdString() << " does not open: "
                   << db.lastError().text().toStdString() << " (" << LanStr(544).toStdString() << ")";
        Host::run(QStringLiteral("reboot"));
    }
    query = QSqlQuery(db);
    // Detection is not held up by statistics: a file another program holds is read by
    // the retry, and counting goes on in memory until then.
    readStored(0);

    readTime();
    checkDate();
}

ResStatisticsParam::~ResStatisticsParam()
{
    closeDay();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(kConnection);
}

bool ResStatisticsParam::openDay(int waitMs)
{
    if (!db.open())
        return false;
    WaitForHeldAtMost wait(db, waitMs);
    UseWriteAhead(db);
    return true;
}

bool ResStatisticsParam::closeDay()
{
    query = QSqlQuery();
    return CloseWhole(db);
}

bool ResStatisticsParam::readStored(int waitMs)
{
    if (storedRead)
        return true;
    CountAllCamera stored;
    QSqlError error;
    bool read = false;
    {
        WaitForHeldAtMost wait(db, waitMs);
        read = loadCount(stored, query, &error);
    }
    if (!read && !HeldByAnother(error)) {
        // Not held: a file that reads as no statistics file follows the broken-file
        // rule. One that checks whole failed for a passing reason and is tried again.
        StoreWait noWait(0);
        const DatabaseCheck check = CheckDatabaseFile(kDayFile, {QStringLiteral("resstatistics")}, &noWait);
        if (check.good() || check.state == DatabaseState::Busy) {
            noteSaveFailure(error);
            return false;
        }
        {
            NoWaitForHeld noWait(db);
            closeDay();
        }
        replaceBrokenDayFile(check.reason);
        makeDayFileIfMissing();
        if (!openDay(0)) {
            noteSaveFailure(db.lastError());
            return false;
        }
        query = QSqlQuery(db);
        initStuCountAllCamera(stored);
        read = true;
    }
    if (!read) {
        noteSaveFailure(error);
        return false;
    }
    // The results counted before the read come on top of the day's stored counts.
    for (int camera = 0; camera <= kCountAll; ++camera)
        for (int stage = 0; stage <= kCountAll; ++stage) {
            CountDetect* live = CountOf(fileCounts(), camera, stage);
            const CountDetect* kept = CountOf(stored, camera, stage);
            for (int hour = 0; hour < kCountHours; ++hour) {
                live->ok[hour] += kept->ok[hour];
                live->ng[hour] += kept->ng[hour];
            }
        }
    m_stored = stored;
    storedRead = true;
    if (saveFailing) {
        NoWaitForHeld noWait(db);
        UseWriteAhead(db);  // refused while the file was held
    }
    if (saveFailing && resultAdded)
        resultAdded();  // the screen shows the day's counts without waiting for a result
    return true;
}

bool ResStatisticsParam::ReadStoredCounts()
{
    if (storedRead)
        return true;
    if (!db.isOpen()) {
        if (!openDay(0)) {
            noteSaveFailure(db.lastError());
            return CurrentDayWhole();
        }
        query = QSqlQuery(db);
    }
    readStored(0);
    return CurrentDayWhole();
}

void ResStatisticsParam::replaceBrokenDayFile(const QString& reason)
{
    const QString aside = MoveBrokenAside(kDayFile, AppNow());
    LOG(ERROR) << "statistics: " << kDayFile.toStdString() << " is broken (" << reason.toStdString() << "); "
               << (aside.isEmpty() ? std::string("it cannot be moved aside") : "kept as " + aside.toStdString());
}

void ResStatisticsParam::readTime()
{
    const QDateTime now = AppNow();
    QFile file(kTimeFile);
    bool known = false;
    if (file.open(QIODevice::ReadOnly)) {
        // Only a whole number is a day start: a file cut short by a full disk would
        // otherwise put the day in 1970 and archive today's counts under that date.
        const QByteArray text = file.read(32).trimmed();
        const quint32 stored = text.toUInt(&known);
        // Nor is every number: one from elsewhere would archive today's counts under a
        // made-up date (4294967295 is a day of 2106). Today's counts stay today's.
        const QString wrong = known ? implausibleDayStart(stored, QFileInfo(file).lastModified())
                                    : QStringLiteral("not a number");
        if (!wrong.isEmpty()) {
            LOG(WARNING) << "statistics: day start \"" << text.left(20).toStdString() << "\" in "
                         << kTimeFile.toStdString() << " not taken (" << wrong.toStdString()
                         << "); the day starts by the clock";
            known = false;
        } else {
            m_dayStart = stored;
        }
    }
    if (!known) {
        m_dayStart = dayStartOf(productionDate(now));
        writeTime(m_dayStart);
    }
    m_date = QDateTime::fromSecsSinceEpoch(m_dayStart).date().toString(QLatin1String(kDateFormat));
}

void ResStatisticsParam::writeTime(quint32 dayStart)
{
    // A failure leaves the previous day start; the roll-over is then simply tested again.
    QSaveFile file(kTimeFile);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray::number(dayStart));
        file.commit();
    }
}

void ResStatisticsParam::checkDate()
{
    rollOver(true);
}

bool ResStatisticsParam::rollOver(bool archiveNow)
{
    const QDateTime now = AppNow();
    const qint64 seconds = now.toSecsSinceEpoch();
    // The day ends at 08:00 of the next date, local time: 23 or 25 hours after its start
    // when the clocks change in between. A clock set back before the start also ends it.
    const QDate date = QDateTime::fromSecsSinceEpoch(m_dayStart).date();
    const qint64 nextStart = QDateTime(date.addDays(1), QTime(8, 0)).toSecsSinceEpoch();
    // Before the first whole production day has begun, the clock is in it already.
    const QDate production = productionDate(now);
    const bool ends = (seconds < qint64(m_dayStart) || seconds >= nextStart) && dayStartOf(production) != m_dayStart;
    if (ends)
        endDay(production);
    // While a day waits for a held file, a result does not try the move again (each try
    // closes and reopens the file on the cycle's path): the retry does, and so does the
    // result that ends a day.
    int archived = 0;
    if (archiveNow || ends)
        archived = archiveWaitingDays();
    else if (!ended.empty())
        startRetry();
    if ((ends || archived > 0) && dayChanged)
        dayChanged();
    return ends;
}

QStringList ResStatisticsParam::ArchivedDaysShown() const
{
    QStringList days = ArchivedStatisticsDays();
    for (const EndedDay& day : ended)
        if (!days.contains(day.date))
            days << day.date;
    days.removeAll(m_date);
    std::sort(days.begin(), days.end());
    return days;
}

const CountAllCamera* ResStatisticsParam::WaitingDayCounts(const QString& date) const
{
    for (const EndedDay& day : ended) {
        if (day.date != date)
            continue;
        // Only the oldest ended day holds the day file, whose stored counts may be unread.
        const bool holdsTheFile = &day == &ended.front();
        return holdsTheFile && !storedRead ? nullptr : &day.counts;
    }
    return nullptr;
}

void ResStatisticsParam::endDay(const QDate& production)
{
    // From the day's end on, results count in the new day, whether the ended one is in
    // its archive yet or not; until it is, it waits with its own counts. The day that
    // holds the file always waits for its archive; one without a file waits only with a
    // result (a day without a result gets no archive file).
    if (ended.empty() || unsaved > 0)
        ended.push_back({m_date, m_dayStart, m_countAll, unsaved});
    m_date = production.toString(QLatin1String(kDateFormat));
    m_dayStart = dayStartOf(production);
    initStuCountAllCamera(m_countAll);
    unsaved = 0;
    if (int(ended.size()) <= kMostWaitingDays)
        return;
    // Memory is bounded: the oldest day without a file gives way, in the log whole.
    const auto dropped = std::next(ended.begin());
    LOG(ERROR) << "statistics: " << ended.size() << " ended days wait for " << kDayFile.toStdString()
               << " (at most " << kMostWaitingDays << " are kept); " << dropped->date.toStdString()
               << " is not kept";
    logRowsLost("not kept", dropped->date, dropped->counts, changedRowsInUse(dropped->counts, emptyDay()));
    LOG(ERROR) << "statistics: " << dropped->unsaved << " counted result(s) of " << dropped->date.toStdString()
               << " not stored are lost";
    ended.erase(dropped);
}

int ResStatisticsParam::archiveWaitingDays()
{
    int archived = 0;
    while (!ended.empty() && NextDay())
        ++archived;
    if (!ended.empty())
        startRetry();
    return archived;
}

bool ResStatisticsParam::NextDay()
{
    // The roll-over runs on the cycle's path too: a day file another program holds is
    // not waited for. The ended day then waits and the retry archives it once it is free.
    ++archiveAttempts;
    const EndedDay& day = ended.front();
    const QString archive = ArchivedStatisticsFile(day.date);
    const auto waits = [&](const std::string& why) {
        if (!rollOverFailing)
            LOG(ERROR) << "statistics: " << day.date.toStdString() << " cannot be archived as " << archive.toStdString()
                       << " yet (" << why << "); it waits with its counts, the results from its end on count in "
                       << m_date.toStdString() << ", and the roll-over is tried again";
        rollOverFailing = true;
        return false;
    };
    if (!save())
        return waits("its counts are not all in " + kDayFile.toStdString());
    // The next day's empty file is made whole beside the day file first: without it the
    // ended day stays where it is, with its counts, and the retry tries again.
    const QString fresh = kDayFile + QStringLiteral(".new");
    QFile::remove(fresh);  // left by a roll-over that a kill cut short
    if (!QFile::copy(kEmptyFile, fresh))
        return waits("no empty day file from " + kEmptyFile.toStdString());
    bool whole = false;
    {
        NoWaitForHeld noWait(db);
        whole = closeDay();
    }

    QDir().mkpath(kArchiveDir);
    // The file is archived only while the archive step has it to itself (taken without
    // waiting): a file another program has open in a transaction, or in write-ahead mode
    // open at all, stays where it is.
    if (QFile::exists(kDayFile)) {
        // The step names the file it met held: the day file, or the archive the day joins.
        QString held = kDayFile;
        const DayFileStep archived =
            whole ? ArchiveResStatisticsDay(kDayFile, archive, fresh, &held) : DayFileStep::Held;
        if (archived != DayFileStep::Done) {
            QFile::remove(fresh);
            return waits(archived == DayFileStep::Failed
                             ? std::string("the move failed")
                             : held.toStdString() + " is held by another program");
        }
    }
    if (rollOverFailing)
        LOG(WARNING) << "statistics: " << day.date.toStdString() << " archived as " << archive.toStdString();
    rollOverFailing = false;
    // The move put the empty copy in the day file's place; counts that joined an archive
    // already there left the day file in place, emptied. A copy still beside is not used.
    QFile::remove(fresh);
    // Should the copy not have followed (the move logged it), the day file is made whole
    // from the template as at a start, never opened bare under its name.
    makeDayFileIfMissing();
    ended.pop_front();

    // The file is the next day's now, empty: every row of it is written with that day's
    // counts so far, and a start after a kill finds the day start that goes with them.
    initStuCountAllCamera(m_stored);
    storedRead = true;
    allRowsDirty = true;
    dirtyRows.clear();
    writeTime(ended.empty() ? m_dayStart : ended.front().dayStart);
    save();
    return true;
}

bool ResStatisticsParam::Add(int hour, bool ok, int camera, int stage)
{
    rollOver(false);
    CountDetect* count = CountOf(m_countAll, camera, stage);
    if (!count || hour < 0 || hour >= kCountHours) {
        LOG(ERROR) << "statistics: no count for hour " << hour << ", camera " << camera << ", stage " << stage;
        return false;
    }
    ++(ok ? count->ok : count->ng)[hour];
    ++unsaved;
    // While an ended day holds the file, the current day's counts wait for their own
    // file, which takes them whole.
    bool saved = false;
    if (ended.empty()) {
        dirtyRows.insert({camera, stage});
        saved = save();
    }
    if (resultAdded)
        resultAdded();
    return saved;
}

bool ResStatisticsParam::save()
{
    return saveWithin(0);
}

bool ResStatisticsParam::saveWithin(int waitMs)
{
    if (!db.isOpen()) {
        if (!openDay(waitMs)) {
            noteSaveFailure(db.lastError());
            return false;
        }
        query = QSqlQuery(db);
    }
    const bool readNow = !storedRead;
    if (!readStored(waitMs))
        return false;
    // The file holds the whole live record once this commits. Rows whose counts the
    // file holds already are not written again: after the first save that is all but
    // the row just counted. One transaction: a failure half-way leaves the file as it was
    // and every row still to be written stays marked for the next save. The failure is
    // judged by the statement that failed: a connection keeps its last error after
    // later successes.
    WaitForHeldAtMost wait(db, waitMs);
    QSqlError failure;
    bool ok = db.transaction();
    if (!ok)
        failure = db.lastError();
    else if (!(ok = allRowsDirty ? saveCount(fileCounts(), query) : saveDirtyRows(query)))
        failure = query.lastError();
    else if (!(ok = db.commit()))
        failure = db.lastError();
    if (!ok) {
        noteSaveFailure(failure);
        db.rollback();
        return false;
    }
    m_stored = fileCounts();
    dirtyRows.clear();
    allRowsDirty = false;
    const int written = std::exchange(fileUnsaved(), 0);
    // Results of the days after an ended one go into their own files once it is archived.
    const int later = WaitingResults();
    const std::string following =
        later > 0 ? "; " + std::to_string(later) + " result(s) of the days after " + ended.front().date.toStdString() +
                        " follow once it is archived"
                  : std::string();
    if (saveFailing && !heldSpell)
        LOG(WARNING) << "statistics: " << kDayFile.toStdString() << ": counts written again" << following;
    else if (saveFailing && readNow)
        LOG(WARNING) << "statistics: " << kDayFile.toStdString() << " is free again; the day's counts were read and the "
                     << written << " result(s) counted meanwhile went in" << following;
    else if (saveFailing)
        LOG(WARNING) << "statistics: " << kDayFile.toStdString() << " is free again; the " << written
                     << " waiting result(s) went in" << following;
    saveFailing = heldSpell = false;
    if (ended.empty())
        retry->stop();
    return true;
}

void ResStatisticsParam::noteSaveFailure(const QSqlError& error)
{
    const bool held = HeldByAnother(error);
    // Once per spell, not at every result: a held file is named as such, any other
    // failure with the database's own reason.
    if (!saveFailing || held != heldSpell) {
        if (held && !storedRead)
            LOG(WARNING) << "statistics: " << kDayFile.toStdString()
                         << " is held by another program; the day's counts are read once it is free, and the "
                            "results counted meanwhile wait in memory";
        else if (held)
            LOG(WARNING) << "statistics: " << kDayFile.toStdString()
                         << " is held by another program; the counts wait and go in once it is free";
        else
            LOG(ERROR) << "statistics: counts not written to " << kDayFile.toStdString() << ": "
                       << error.text().toStdString() << "; they wait in memory";
    }
    saveFailing = true;
    heldSpell = held;
    startRetry();
}

void ResStatisticsParam::startRetry()
{
    if (retry && !retry->isActive())
        retry->start(kRetryMs);
}

bool ResStatisticsParam::storeWaiting()
{
    checkDate();
    if (!ended.empty())
        return false;
    return (!saveFailing && unsaved == 0) || save();
}

int ResStatisticsParam::WaitingResults() const
{
    int waiting = unsaved;
    for (const EndedDay& day : ended)
        waiting += day.unsaved;
    return waiting;
}

QStringList ResStatisticsParam::WaitingDays() const
{
    QStringList days;
    for (const EndedDay& day : ended)
        days << day.date;
    return days;
}

QList<std::pair<int, int>> ResStatisticsParam::dirtyRowsInUse() const
{
    QList<std::pair<int, int>> rows;
    for (const auto& [camera, stage] : std::as_const(dirtyRows))
        if ((camera == kCountAll || camera < inUse(numCamera)) && (stage == kCountAll || stage < inUse(gDNum)))
            rows << std::pair{camera, stage};
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<std::pair<int, int>> ResStatisticsParam::changedRowsInUse(const CountAllCamera& counts,
                                                                const CountAllCamera& stored)
{
    QList<std::pair<int, int>> rows;
    for (int camera = 0; camera <= kCountAll; ++camera)
        for (int stage = 0; stage <= kCountAll; ++stage) {
            if ((camera < kCountAll && camera >= inUse(numCamera)) || (stage < kCountAll && stage >= inUse(gDNum)))
                continue;
            const CountDetect& count = *CountOf(counts, camera, stage);
            const CountDetect& kept = *CountOf(stored, camera, stage);
            if (count.ok != kept.ok || count.ng != kept.ng)
                rows << std::pair{camera, stage};
        }
    return rows;
}

void ResStatisticsParam::logRowsLost(const char* where, const QString& date, const CountAllCamera& counts,
                                     const QList<std::pair<int, int>>& rows, const char* note)
{
    for (const auto& [camera, stage] : rows) {
        const CountDetect& count = *CountOf(counts, camera, stage);
        LOG(ERROR) << "statistics " << where << ": day " << date.toStdString() << ", name "
                   << CountRowName(camera, stage).toStdString() << ", value1 '" << HourCountsText(count.ok).toStdString()
                   << "', value2 '" << HourCountsText(count.ng).toStdString() << "'" << note;
    }
}

void ResStatisticsParam::LastTry(int waitMs)
{
    if (WaitingResults() == 0 && ended.empty())
        return;
    QElapsedTimer spent;
    spent.start();
    const auto left = [&] { return int(std::max<qint64>(0, waitMs - spent.elapsed())); };
    // The ended days go into the archive in order, each once its counts are in the file,
    // and then the current day's counts into the file.
    int archived = 0;
    while (!ended.empty() && saveWithin(left()) && NextDay())
        ++archived;
    if (archived > 0 && dayChanged)
        dayChanged();
    if (ended.empty() && unsaved > 0)
        saveWithin(left());
    if (WaitingResults() == 0)
        return;
    retry->stop();
    const int counted = WaitingResults();
    const std::string where = "not stored in " + kDayFile.toStdString() + " at the end";
    // The day the file holds: the rows that differ from what the file holds. Before the
    // day's stored counts were read, a row holds only the results counted since the start.
    if (fileUnsaved() > 0) {
        const char* what = storedRead ? "" : " (results since the start; the day's stored counts were not read)";
        logRowsLost(where.c_str(), ended.empty() ? m_date : ended.front().date, fileCounts(),
                    changedRowsInUse(fileCounts(), m_stored), what);
        // Lost means lost: should the program go on, no later save may write them.
        if (storedRead)
            fileCounts() = m_stored;
        else
            initStuCountAllCamera(fileCounts());
        dirtyRows.clear();
        fileUnsaved() = 0;
    }
    // The days after it have no file yet: each row with a count, under its day.
    if (!ended.empty()) {
        for (auto day = std::next(ended.begin()); day != ended.end(); ++day)
            logRowsLost(where.c_str(), day->date, day->counts, changedRowsInUse(day->counts, emptyDay()));
        ended.erase(std::next(ended.begin()), ended.end());
        logRowsLost(where.c_str(), m_date, m_countAll, changedRowsInUse(m_countAll, emptyDay()));
        initStuCountAllCamera(m_countAll);
        unsaved = 0;
    }
    LOG(ERROR) << "statistics: " << counted << " counted result(s) not stored in " << kDayFile.toStdString()
               << " at the end are lost";
}

bool ResStatisticsParam::saveCount(const CountAllCamera& count, QSqlQuery& q)
{
    if (!q.prepare(QStringLiteral("UPDATE resstatistics SET value1 = ?, value2 = ? WHERE name = ?")))
        return false;
    for (int camera = 0; camera < inUse(numCamera); ++camera)
        if (!saveCountCamera(count.camera[camera], camera, q))
            return false;
    return saveCountCamera(count.all, kCountAll, q);
}

bool ResStatisticsParam::saveDirtyRows(QSqlQuery& q)
{
    if (!q.prepare(QStringLiteral("UPDATE resstatistics SET value1 = ?, value2 = ? WHERE name = ?")))
        return false;
    for (const auto& [camera, stage] : dirtyRowsInUse())
        if (!saveCountDetect(*CountOf(fileCounts(), camera, stage), CountRowName(camera, stage), q))
            return false;
    return true;
}

bool ResStatisticsParam::saveCountCamera(const CountCamera& count, int camera, QSqlQuery& q)
{
    for (int stage = 0; stage < inUse(gDNum); ++stage)
        if (!saveCountDetect(count.detect[stage], CountRowName(camera, stage), q))
            return false;
    return saveCountDetect(count.all, CountRowName(camera, kCountAll), q);
}

bool ResStatisticsParam::saveCountDetect(const CountDetect& count, const QString& name, QSqlQuery& q)
{
    q.addBindValue(HourCountsText(count.ok));
    q.addBindValue(HourCountsText(count.ng));
    q.addBindValue(name);
    return q.exec();
}

bool ResStatisticsParam::loadCount(CountAllCamera& count, QSqlQuery& q, QSqlError* error)
{
    initStuCountAllCamera(count);
    // The rows of the cameras and stages in use, each filled from the first row of its name.
    QHash<QString, CountDetect*> wanted;
    for (int camera = 0; camera <= kCountAll; ++camera) {
        if (camera < kCountAll && camera >= inUse(numCamera))
            continue;
        for (int stage = 0; stage <= kCountAll; ++stage)
            if (stage == kCountAll || stage < inUse(gDNum))
                wanted.insert(CountRowName(camera, stage), CountOf(count, camera, stage));
    }
    if (!q.exec(QStringLiteral("SELECT name, value1, value2 FROM resstatistics"))) {
        if (error)
            *error = q.lastError();
        return false;
    }
    while (q.next()) {
        if (CountDetect* c = wanted.take(q.value(0).toString())) {
            ReadHourCounts(q.value(1).toString(), c->ok);
            ReadHourCounts(q.value(2).toString(), c->ng);
        }
    }
    // A step that fails half-way (the file taken between two pages) reads nothing whole.
    const bool whole = !q.lastError().isValid();
    if (!whole && error)
        *error = q.lastError();
    q.finish();
    if (!whole)
        initStuCountAllCamera(count);
    return whole;
}

bool ResStatisticsParam::setFindCount(QSqlQuery q, QSqlError* error)
{
    m_countShowRead = loadCount(m_countShow, q, error);
    clcCount();
    return m_countShowRead;
}

void ResStatisticsParam::clcCount()
{
    ::clcCount(m_countShow);
}

void ResStatisticsParam::updateCountAllCamera(int stage)
{
    if (stage >= 0 && stage < kCountSlots)
        ::updateCountAllCamera(m_countShow, stage);
}

int ResStatisticsParam::getCount(ShiftType shift, bool ok, int camera, int stage) const
{
    const CountDetect* count = CountOf(m_countShow, camera, stage);
    if (!count)
        return 0;
    switch (shift) {
    case DayShift: return ok ? count->day.ok : count->day.ng;
    case NightShift: return ok ? count->night.ok : count->night.ng;
    case WholeDay: return ok ? count->all.ok : count->all.ng;
    }
    return 0;
}

QList<int> ResStatisticsParam::getRes(ShiftType shift, bool ok, int camera, int stage) const
{
    const CountDetect* count = CountOf(m_countShow, camera, stage);
    if (!count)
        return {};
    const QList<int>& hours = ok ? count->ok : count->ng;
    switch (shift) {
    case DayShift: return hours.mid(8, 12);
    case NightShift: return hours.mid(20, 4) + hours.mid(0, 8);
    case WholeDay: return hours;
    }
    return {};
}
