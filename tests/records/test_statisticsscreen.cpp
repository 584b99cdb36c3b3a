// The statistics screen over a real store in a fresh working directory: its tabs and
// pages, what a page shows of today and of an archived day, the day list after a
// roll-over, a day that no longer opens, and the screen on a small panel.

#include "core/catalogue.h"
#include "records/camerastatisticswidget.h"
#include "records/histogram.h"
#include "records/statisticswidget.h"
#include "records/storeread.h"
#include "statisticsrig.h"
#include "support/lockholder.h"
#include "support/sqlitewaits.h"
#include "support/workdir.h"
#include "uikit/colorbutton.h"

#include <QLabel>
#include <QListWidget>
#include <QtTest>

#include <glog/logging.h>

namespace {

QStringList TabTitles(const QTabWidget* tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

QStringList Days(const QListWidget* list)
{
    QStringList days;
    for (int i = 0; i < list->count(); ++i)
        days << list->item(i)->text();
    return days;
}

// The page of a camera tab (0: all cameras) and stage page (0: all stages).
CameraStatisticsWidget* Page(const StatisticsWidget& screen, int tab, int page)
{
    return screen.cameraTab(tab)->page(page);
}

// Shows a camera tab and stage page as the operator would by tapping them.
CameraStatisticsWidget* ShowPage(StatisticsWidget& screen, int tab, int page)
{
    screen.cameraTabs()->setCurrentIndex(tab);
    screen.cameraTab(tab)->setCurrentIndex(page);
    return Page(screen, tab, page);
}

void Select(StatisticsWidget& screen, int row)
{
    QListWidget* list = screen.dayList();
    list->setCurrentRow(row);
    emit list->itemClicked(list->item(row));
}

enum Figure { DayOk, DayNg, NightOk, NightNg, Produced, WholeNg, NgRate };

// Whether a page shows no figure and no chart at all (a day that did not read).
bool NothingShown(const CameraStatisticsWidget* page)
{
    for (int figure = DayOk; figure <= NgRate; ++figure)
        if (!page->figure(figure).isEmpty())
            return false;
    return !page->dayChart()->isVisibleTo(page) && !page->nightChart()->isVisibleTo(page);
}

// Kinds of archived day files that do not read.
enum class Unread { HeldExclusively, HeldWriteAhead, NotADatabase, NoTable };

// Makes the day's archive file of that kind; the holder, when another program holds it.
std::unique_ptr<LockHolder> MakeUnread(const QString& day, Unread kind)
{
    const QString file = QStringLiteral("ResStatistics/%1.db").arg(day);
    WriteArchivedDay(day, {{"C0_D0", {StoredHours({{9, 6}}), StoredHours({})}}});
    switch (kind) {
    case Unread::HeldExclusively:
        return std::make_unique<LockHolder>(file);
    case Unread::HeldWriteAhead:
        return std::make_unique<LockHolder>(file, true, LockHolder::Kind::WalExclusive);
    case Unread::NotADatabase: {
        QFile f(file);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QByteArray(4096, 'z'));
        return nullptr;
    }
    case Unread::NoTable: {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "drop");
            db.setDatabaseName(file);
            if (db.open())
                QSqlQuery(db).exec("DROP TABLE resstatistics");
            db.close();
        }
        QSqlDatabase::removeDatabase("drop");
        return nullptr;
    }
    }
    return nullptr;
}

StoreReadFault FaultOf(Unread kind)
{
    switch (kind) {
    case Unread::HeldExclusively:
    case Unread::HeldWriteAhead: return StoreReadFault::Held;
    case Unread::NotADatabase: return StoreReadFault::NotDatabase;
    case Unread::NoTable: return StoreReadFault::NoTable;
    }
    return StoreReadFault::Unreadable;
}

}  // namespace

class TestStatisticsScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        FLAGS_minloglevel = google::GLOG_FATAL;
        FillLanStr();
    }
    void tabsAndPages_data();
    void tabsAndPages();
    void todayLiveArchiveFixed();
    void ngRate_data();
    void ngRate();
    void rollOverRebuildsTheList();
    void dayThatNoLongerOpens();
    void archivedDayThatDoesNotRead_data();
    void archivedDayThatDoesNotRead();
    void dayWithoutARowCountsZero();
    void waitingDayHeldSinceTheStart();
    void todayShownOnceAHeldFileIsRead();
    void openingReadsTheStoredCounts();
    void newDayShownWhileTheEndedDayWaits();
    void fitsTheScreen_data();
    void fitsTheScreen();
};

void TestStatisticsScreen::tabsAndPages_data()
{
    QTest::addColumn<int>("cameras");
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("stages");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QStringList>("pages");
    QTest::newRow("two cameras, product and mould")
        << 2 << 0 << 2 << QStringList{"所有相机", "1号相机 ", "2号相机 "}
        << QStringList{"所有检测", "成品检测", "模腔检测"};
    QTest::newRow("left and right") << 1 << 1 << 4 << QStringList{"所有相机", "1号相机 "}
                                    << QStringList{"所有检测", "左成品检测", "左模腔检测", "右成品检测", "右模腔检测"};
    QTest::newRow("detection positions") << 1 << 4 << 3 << QStringList{"所有相机", "1号相机 "}
                                         << QStringList{"所有检测", "第1次检测", "第2次检测", "第3次检测"};
}

void TestStatisticsScreen::tabsAndPages()
{
    QFETCH(int, cameras);
    QFETCH(int, function);
    QFETCH(int, stages);
    WorkDir wd;
    StatisticsRig rig(cameras, stages, At("2024-01-05 09:00:00"), function);
    StatisticsWidget screen(nullptr);
    QTEST(TabTitles(screen.cameraTabs()), "tabs");
    for (int tab = 0; tab <= cameras; ++tab)
        QTEST(TabTitles(screen.cameraTab(tab)), "pages");
    // Tab 0 is all cameras, page 0 all stages; then camera and stage counted from 0.
    QCOMPARE(Page(screen, 0, 0)->camera(), 8);
    QCOMPARE(Page(screen, 0, 0)->stage(), 8);
    QCOMPARE(Page(screen, cameras, stages)->camera(), cameras - 1);
    QCOMPARE(Page(screen, cameras, stages)->stage(), stages - 1);
}

void TestStatisticsScreen::todayLiveArchiveFixed()
{
    WorkDir wd;
    StatisticsRig rig(2, 2, At("2024-01-05 09:00:00"));
    QVERIFY(WriteArchivedDay("2024-01-04", {{"C0_D0", {StoredHours({{9, 5}, {21, 2}}), StoredHours({{3, 1}})}}}));
    StatisticsWidget screen(nullptr);
    screen.show();
    QCOMPARE(Days(screen.dayList()), (QStringList{"2024-01-05", "2024-01-04"}));

    // Today: every result shows at once on the page shown, here camera 1's product stage.
    CameraStatisticsWidget* page = ShowPage(screen, 1, 1);
    rig->Add(9, true, 0, 0);
    QCOMPARE(page->figure(DayOk), QStringLiteral("1"));
    QCOMPARE(page->dayChart()->maxY(), 1);
    rig->Add(22, false, 0, 0);
    QCOMPARE(page->figure(NightNg), QStringLiteral("1"));

    // An archived day stays as stored while results come in.
    Select(screen, 1);
    QCOMPARE(page->figure(DayOk), QStringLiteral("5"));
    QCOMPARE(page->figure(NightOk), QStringLiteral("2"));
    QCOMPARE(page->figure(NightNg), QStringLiteral("1"));
    rig->Add(10, true, 0, 0);
    QCOMPARE(page->figure(DayOk), QStringLiteral("5"));
    // Another tab shows the same day.
    CameraStatisticsWidget* all = ShowPage(screen, 0, 0);
    QCOMPARE(all->figure(Produced), QStringLiteral("8"));

    // Back to today, with the result counted meanwhile.
    Select(screen, 0);
    QCOMPARE(all->figure(DayOk), QStringLiteral("2"));
    QCOMPARE(ShowPage(screen, 1, 1)->figure(DayOk), QStringLiteral("2"));

    // Camera 8, stage 8: the grand total of every camera and stage.
    rig->Add(11, false, 1, 1);
    rig->Add(12, true, 1, 0);
    all = ShowPage(screen, 0, 0);
    QCOMPARE(all->figure(DayOk), QStringLiteral("3"));
    QCOMPARE(all->figure(DayNg), QStringLiteral("1"));
    QCOMPARE(all->figure(NightNg), QStringLiteral("1"));
    QCOMPARE(all->figure(Produced), QStringLiteral("5"));
    QCOMPARE(all->figure(WholeNg), QStringLiteral("2"));
    QCOMPARE(all->figure(NgRate), QStringLiteral("40%"));
    QCOMPARE(ShowPage(screen, 2, 2)->figure(DayNg), QStringLiteral("1"));
    QCOMPARE(ShowPage(screen, 2, 0)->figure(Produced), QStringLiteral("2"));
}

void TestStatisticsScreen::ngRate_data()
{
    QTest::addColumn<int>("ok");
    QTest::addColumn<int>("ng");
    QTest::addColumn<QString>("rate");
    QTest::newRow("no result") << 0 << 0 << "0%";
    QTest::newRow("1 of 3") << 2 << 1 << "33.33%";
    QTest::newRow("all NG") << 0 << 4 << "100%";
    QTest::newRow("2 of 3") << 1 << 2 << "66.67%";
}

void TestStatisticsScreen::ngRate()
{
    QFETCH(int, ok);
    QFETCH(int, ng);
    WorkDir wd;
    StatisticsRig rig(1, 2, At("2024-01-05 09:00:00"));
    StatisticsWidget screen(nullptr);
    screen.show();
    for (int i = 0; i < ok; ++i)
        rig->Add(9, true, 0, 1);
    for (int i = 0; i < ng; ++i)
        rig->Add(9, false, 0, 1);
    QTEST(ShowPage(screen, 1, 2)->figure(NgRate), "rate");
    QTEST(ShowPage(screen, 0, 0)->figure(NgRate), "rate");
}

void TestStatisticsScreen::rollOverRebuildsTheList()
{
    WorkDir wd;
    StatisticsRig rig(1, 2, At("2024-01-05 09:00:00"));
    QVERIFY(WriteArchivedDay("2024-01-03", {}));
    StatisticsWidget screen(nullptr);
    screen.show();
    rig->Add(9, true, 0, 0);
    QCOMPARE(Days(screen.dayList()), (QStringList{"2024-01-05", "2024-01-03"}));

    // The first result after 08:00 next morning archives the day: the new day on top,
    // the day just archived second, today's page from zero with that result.
    rig.set(At("2024-01-06 08:30:00"));
    rig->Add(8, false, 0, 0);
    QCOMPARE(Days(screen.dayList()), (QStringList{"2024-01-06", "2024-01-05", "2024-01-03"}));
    QCOMPARE(screen.dayList()->currentRow(), 0);
    CameraStatisticsWidget* page = ShowPage(screen, 0, 0);
    QCOMPARE(page->figure(DayOk), QStringLiteral("0"));
    QCOMPARE(page->figure(DayNg), QStringLiteral("1"));
    Select(screen, 1);
    QCOMPARE(page->figure(DayOk), QStringLiteral("1"));
}

void TestStatisticsScreen::dayThatNoLongerOpens()
{
    WorkDir wd;
    StatisticsRig rig(1, 2, At("2024-01-05 09:00:00"));
    QVERIFY(WriteArchivedDay("2024-01-03", {{"C0_D0", {StoredHours({{9, 7}}), StoredHours({})}}}));
    QVERIFY(WriteArchivedDay("2024-01-04", {{"C0_D0", {StoredHours({{9, 3}}), StoredHours({})}}}));
    StatisticsWidget screen(nullptr);
    screen.show();
    CameraStatisticsWidget* page = ShowPage(screen, 0, 0);
    Select(screen, 2);
    QCOMPARE(page->figure(DayOk), QStringLiteral("7"));

    // Deleted since the list was made: the day is selected with no figures, under the
    // line that names its file, and no empty file takes the day's name.
    QVERIFY(QFile::remove("ResStatistics/2024-01-04.db"));
    Select(screen, 1);
    QCOMPARE(screen.dayList()->currentRow(), 1);
    QVERIFY(NothingShown(page));
    QVERIFY(screen.dayLine()->isVisible());
    QCOMPARE(screen.dayLine()->text(),
             StoreReadLine("ResStatistics/2024-01-04.db", "resstatistics", StoreReadFault::Unreadable));
    QVERIFY(!QFile::exists("ResStatistics/2024-01-04.db"));
    // Results of today still wait for today's entry.
    rig->Add(9, true, 0, 0);
    QVERIFY(NothingShown(page));
    Select(screen, 0);
    QCOMPARE(page->figure(DayOk), QStringLiteral("1"));
    QVERIFY(!screen.dayLine()->isVisible());
}

// An archived day that does not read: held by another program, not a database, without
// its table. The screen's thread never waits for it; the day is selected with no figure
// (not a day of 0) under the line that names the file and why. The next tap reads it
// once it reads, and the line goes.
void TestStatisticsScreen::archivedDayThatDoesNotRead_data()
{
    QTest::addColumn<Unread>("kind");
    QTest::newRow("held exclusively") << Unread::HeldExclusively;
    QTest::newRow("write-ahead, held exclusively") << Unread::HeldWriteAhead;
    QTest::newRow("not a database") << Unread::NotADatabase;
    QTest::newRow("without its table") << Unread::NoTable;
}

void TestStatisticsScreen::archivedDayThatDoesNotRead()
{
    QFETCH(Unread, kind);
    QVERIFY(SqliteWaits::Watch());
    WorkDir wd;
    StatisticsRig rig(1, 2, At("2024-01-05 09:00:00"));
    QVERIFY(WriteArchivedDay("2024-01-03", {{"C0_D0", {StoredHours({{9, 7}}), StoredHours({})}}}));
    std::unique_ptr<LockHolder> other = MakeUnread("2024-01-04", kind);
    QVERIFY(!other || other->isHolding());
    StatisticsWidget screen(nullptr);
    screen.show();
    rig->Add(9, true, 0, 0);
    CameraStatisticsWidget* page = ShowPage(screen, 0, 0);
    Select(screen, 2);
    QCOMPARE(page->figure(DayOk), QStringLiteral("7"));

    const qint64 waits = SqliteWaits::OnThisThread();
    Select(screen, 1);
    QCOMPARE(SqliteWaits::OnThisThread() - waits, 0);
    QCOMPARE(screen.dayList()->currentRow(), 1);
    QVERIFY(NothingShown(page));
    QVERIFY(NothingShown(ShowPage(screen, 1, 1)));
    QCOMPARE(ShowPage(screen, 0, 0), page);
    QVERIFY(screen.dayLine()->isVisible());
    QCOMPARE(screen.dayLine()->text(), StoreReadLine("ResStatistics/2024-01-04.db", "resstatistics", FaultOf(kind)));
    // A result of today changes nothing of it.
    rig->Add(9, true, 0, 0);
    QVERIFY(NothingShown(page));

    // Another day reads as before; tapped again once it reads, the day shows.
    Select(screen, 2);
    QCOMPARE(page->figure(DayOk), QStringLiteral("7"));
    QVERIFY(!screen.dayLine()->isVisible());
    other.reset();
    QVERIFY(WriteArchivedDay("2024-01-04", {{"C0_D0", {StoredHours({{9, 6}}), StoredHours({})}}}));
    Select(screen, 1);
    QCOMPARE(page->figure(DayOk), QStringLiteral("6"));
    QVERIFY(page->dayChart()->isVisibleTo(page));
    QCOMPARE(page->dayChart()->maxY(), 6);
    QVERIFY(!screen.dayLine()->isVisible());
    Select(screen, 0);
    QCOMPARE(page->figure(DayOk), QStringLiteral("2"));
}

// A day file that reads but has no row for a camera or stage: that is a true 0.
void TestStatisticsScreen::dayWithoutARowCountsZero()
{
    WorkDir wd;
    StatisticsRig rig(2, 2, At("2024-01-05 09:00:00"));
    QVERIFY(WriteArchivedDay("2024-01-04", {{"C0_D0", {StoredHours({{9, 3}}), StoredHours({})}}}));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "rows");
        db.setDatabaseName("ResStatistics/2024-01-04.db");
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec("DELETE FROM resstatistics WHERE name LIKE 'C1_%'"));
        db.close();
    }
    QSqlDatabase::removeDatabase("rows");
    StatisticsWidget screen(nullptr);
    screen.show();
    Select(screen, 1);
    QVERIFY(!screen.dayLine()->isVisible());
    QCOMPARE(ShowPage(screen, 2, 1)->figure(DayOk), QStringLiteral("0"));
    QCOMPARE(ShowPage(screen, 2, 0)->figure(Produced), QStringLiteral("0"));
    QCOMPARE(ShowPage(screen, 1, 1)->figure(DayOk), QStringLiteral("3"));
    QCOMPARE(ShowPage(screen, 0, 0)->figure(Produced), QStringLiteral("3"));
}

// Today's file held by another program from before the start: the screen shows what
// was counted since, under a line that says so (not over an archived day); once the file
// is read, the day's earlier counts with them and the line gone, without waiting for
// another result.
void TestStatisticsScreen::todayShownOnceAHeldFileIsRead()
{
    WorkDir wd;
    QVERIFY(WriteArchivedDay("today", {{"C0_D0", {StoredHours({{9, 7}}), StoredHours({{9, 3}})}}}));
    QFile::remove("ResStatistics.db");
    QVERIFY(QFile::rename("ResStatistics/today.db", "ResStatistics.db"));
    QVERIFY(WriteArchivedDay("2024-01-03", {{"C0_D0", {StoredHours({{9, 4}}), StoredHours({})}}}));
    LockHolder other("ResStatistics.db");
    QVERIFY(other.isHolding());
    StatisticsRig rig(1, 2, At("2024-01-05 10:00:00"));
    StatisticsWidget screen(nullptr);
    screen.show();
    CameraStatisticsWidget* page = ShowPage(screen, 0, 0);
    rig->Add(10, true, 0, 0);
    QCOMPARE(page->figure(DayOk), QStringLiteral("1"));
    QCOMPARE(page->figure(DayNg), QStringLiteral("0"));
    QVERIFY(screen.dayLine()->isVisible());
    QCOMPARE(screen.dayLine()->text(), LanStr(1042).arg("ResStatistics.db"));
    Select(screen, 1);
    QCOMPARE(page->figure(DayOk), QStringLiteral("4"));
    QVERIFY(!screen.dayLine()->isVisible());
    Select(screen, 0);
    QVERIFY(screen.dayLine()->isVisible());

    other.release();
    QTRY_COMPARE_WITH_TIMEOUT(page->figure(DayOk), QStringLiteral("8"), 10000);
    QCOMPARE(page->figure(DayNg), QStringLiteral("3"));
    QVERIFY(!screen.dayLine()->isVisible());
}

// The screen's opening reads the day's stored counts itself once the file is free,
// before the retry does.
void TestStatisticsScreen::openingReadsTheStoredCounts()
{
    WorkDir wd;
    QVERIFY(WriteArchivedDay("today", {{"C0_D0", {StoredHours({{9, 20}}), StoredHours({})}}}));
    QFile::remove("ResStatistics.db");
    QVERIFY(QFile::rename("ResStatistics/today.db", "ResStatistics.db"));
    auto other = std::make_unique<LockHolder>("ResStatistics.db");
    QVERIFY(other->isHolding());
    StatisticsRig rig(1, 2, At("2024-01-05 10:00:00"));
    rig->Add(10, true, 0, 0);
    rig->Add(10, true, 0, 0);
    StatisticsWidget screen(nullptr);
    screen.show();
    CameraStatisticsWidget* page = ShowPage(screen, 0, 0);
    QCOMPARE(page->figure(DayOk), QStringLiteral("2"));
    QVERIFY(screen.dayLine()->isVisible());
    screen.hide();

    other.reset();
    QVERIFY(!rig->StoredCountsRead());  // no retry has run
    screen.show();
    QCOMPARE(page->figure(DayOk), QStringLiteral("22"));
    QVERIFY(!screen.dayLine()->isVisible());
}

// The day file held across 08:00: from the day's end on the screen's current day is the
// new one with its results so far, though its file is not written yet; the ended day is
// listed second under its own date, shown from the store while it waits for its archive
// (no file of it is opened), and from its file once the retry has archived it.
void TestStatisticsScreen::newDayShownWhileTheEndedDayWaits()
{
    WorkDir wd;
    StatisticsRig rig(1, 2, At("2024-01-04 09:30:00"));
    StatisticsWidget screen(nullptr);
    screen.show();
    CameraStatisticsWidget* page = ShowPage(screen, 0, 0);
    for (int i = 0; i < 20; ++i)
        rig->Add(9, true, 0, 0);
    auto other = std::make_unique<LockHolder>("ResStatistics.db");
    QVERIFY(other->isHolding());
    rig.set(At("2024-01-05 07:59:00"));
    rig->Add(7, false, 0, 0);
    QCOMPARE(page->figure(NightNg), QStringLiteral("1"));
    rig.set(At("2024-01-05 08:10:00"));
    rig->Add(8, true, 0, 0);
    rig->Add(8, true, 0, 0);
    QCOMPARE(Days(screen.dayList()), (QStringList{"2024-01-05", "2024-01-04"}));
    QCOMPARE(screen.dayList()->currentRow(), 0);
    QCOMPARE(page->figure(DayOk), QStringLiteral("2"));
    QCOMPARE(page->figure(NightNg), QStringLiteral("0"));
    QCOMPARE(page->figure(Produced), QStringLiteral("2"));
    Select(screen, 1);
    QCOMPARE(page->figure(DayOk), QStringLiteral("20"));
    QCOMPARE(page->figure(NightNg), QStringLiteral("1"));
    QCOMPARE(page->figure(Produced), QStringLiteral("21"));
    QVERIFY(!screen.dayLine()->isVisible());
    QVERIFY(!QFile::exists("ResStatistics/2024-01-04.db"));
    Select(screen, 0);
    QCOMPARE(page->figure(Produced), QStringLiteral("2"));

    // The other program closes the file: the retry archives the ended day.
    other.reset();
    QTRY_COMPARE_WITH_TIMEOUT(Days(screen.dayList()), (QStringList{"2024-01-05", "2024-01-04"}), 10000);
    QCOMPARE(page->figure(DayOk), QStringLiteral("2"));
    QCOMPARE(page->figure(Produced), QStringLiteral("2"));
    Select(screen, 1);
    QCOMPARE(page->figure(DayOk), QStringLiteral("20"));
    QCOMPARE(page->figure(NightNg), QStringLiteral("1"));
    QCOMPARE(page->figure(Produced), QStringLiteral("21"));
}

// ResStatistics.db held by another program from before the start and across 08:00: the
// ended day waits for its archive with its stored counts never read. It is listed under
// its own date; a tap shows no figure of it (the results since the start are not the
// day's) under the line that names the held file, and never waits for it. Once the file
// is free the next tap reads the stored counts: the day whole, 5 stored and 2 since.
void TestStatisticsScreen::waitingDayHeldSinceTheStart()
{
    QVERIFY(SqliteWaits::Watch());
    WorkDir wd;
    QVERIFY(WriteArchivedDay("today", {{"C0_D0", {StoredHours({{9, 5}}), StoredHours({})}}}));
    QFile::remove("ResStatistics.db");
    QVERIFY(QFile::rename("ResStatistics/today.db", "ResStatistics.db"));
    wd.writeText("restime.txt", QByteArray::number(At("2024-01-04 08:00:00").toSecsSinceEpoch()));
    auto other = std::make_unique<LockHolder>("ResStatistics.db");
    QVERIFY(other->isHolding());
    StatisticsRig rig(1, 2, At("2024-01-05 07:59:00"));
    rig->Add(7, true, 0, 0);
    rig->Add(7, true, 0, 0);
    rig.set(At("2024-01-05 08:01:00"));
    rig->Add(8, true, 0, 0);
    rig->Add(8, true, 0, 0);
    QCOMPARE(rig->WaitingDays(), QStringList{"2024-01-04"});
    StatisticsWidget screen(nullptr);
    screen.show();
    QCOMPARE(Days(screen.dayList()), (QStringList{"2024-01-05", "2024-01-04"}));
    CameraStatisticsWidget* page = ShowPage(screen, 0, 0);
    QCOMPARE(page->figure(DayOk), QStringLiteral("2"));
    QVERIFY(!screen.dayLine()->isVisible());

    const qint64 waits = SqliteWaits::OnThisThread();
    Select(screen, 1);
    QCOMPARE(SqliteWaits::OnThisThread() - waits, 0);
    QCOMPARE(screen.dayList()->currentRow(), 1);
    QVERIFY(NothingShown(page));
    QVERIFY(screen.dayLine()->isVisible());
    QCOMPARE(screen.dayLine()->text(), StoreReadLine("ResStatistics.db", "resstatistics", StoreReadFault::Held));
    Select(screen, 0);
    QCOMPARE(page->figure(DayOk), QStringLiteral("2"));
    QVERIFY(!screen.dayLine()->isVisible());

    other.reset();
    Select(screen, 1);
    QCOMPARE(page->figure(DayOk), QStringLiteral("5"));
    QCOMPARE(page->figure(NightOk), QStringLiteral("2"));
    QVERIFY(!screen.dayLine()->isVisible());
}

void TestStatisticsScreen::fitsTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1920 x 1080") << QSize(1920, 1080);
    QTest::newRow("1024 x 768") << QSize(1024, 768);
    QTest::newRow("800 x 600") << QSize(800, 600);
}

void TestStatisticsScreen::fitsTheScreen()
{
    QFETCH(QSize, screen);
    WorkDir wd;
    // Held from before the start: the line over the current day is shown too; and days
    // that do not read, each with its line.
    LockHolder other("ResStatistics.db");
    QVERIFY(other.isHolding());
    const QMap<QString, Unread> kinds{{"2024-01-01", Unread::HeldExclusively},
                                      {"2024-01-02", Unread::NotADatabase},
                                      {"2024-01-03", Unread::NoTable}};
    const std::unique_ptr<LockHolder> heldDay = MakeUnread("2024-01-01", Unread::HeldExclusively);
    MakeUnread("2024-01-02", Unread::NotADatabase);
    MakeUnread("2024-01-03", Unread::NoTable);
    QVERIFY(heldDay->isHolding());
    StatisticsRig rig(8, 8, At("2024-01-05 09:00:00"), 4, screen);
    StatisticsWidget widget(nullptr);
    widget.show();
    QVERIFY(widget.dayLine()->isVisible());
    QCoreApplication::processEvents();  // the layout places what the opening showed
    const QRect panel(QPoint(0, 0), screen);
    QVERIFY2(panel.contains(widget.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 min %5x%6").arg(widget.geometry().x()).arg(widget.geometry().y()).arg(widget.geometry().width()).arg(widget.geometry().height()).arg(widget.minimumSizeHint().width()).arg(widget.minimumSizeHint().height())));
    if (screen == QSize(1920, 1080))
        QCOMPARE(widget.geometry(), QRect(0, 0, 1920, 1080));
    for (QWidget* part : {static_cast<QWidget*>(widget.returnButton()), static_cast<QWidget*>(widget.exportButton()),
                          static_cast<QWidget*>(widget.cameraTabs()), static_cast<QWidget*>(widget.dayList()),
                          static_cast<QWidget*>(widget.dayLine())}) {
        const QRect onScreen(widget.geometry().topLeft() + part->mapTo(&widget, QPoint(0, 0)), part->size());
        QVERIFY2(panel.contains(onScreen), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                                          .arg(part->metaObject()->className())
                                                          .arg(onScreen.x())
                                                          .arg(onScreen.y())
                                                          .arg(onScreen.width())
                                                          .arg(onScreen.height())));
    }
    // In every language each line (the since-start line, and the line of each day that
    // does not read) stays clear of the buttons and the tabs, and its text fits it.
    const int savedLan = gLan;
    const auto fits = [&](const QString& text, const QString& what) {
        QCoreApplication::processEvents();
        QLabel* line = widget.dayLine();
        QVERIFY2(line->isVisible(), qPrintable(what));
        QCOMPARE(line->text(), text);
        const QRect lineRect(line->mapTo(&widget, QPoint(0, 0)), line->size());
        QVERIFY2(panel.contains(lineRect.translated(widget.geometry().topLeft())), qPrintable(what));
        for (QWidget* part : {static_cast<QWidget*>(widget.returnButton()),
                              static_cast<QWidget*>(widget.exportButton()), static_cast<QWidget*>(widget.cameraTabs())})
            QVERIFY2(!lineRect.intersects(QRect(part->mapTo(&widget, QPoint(0, 0)), part->size())), qPrintable(what));
        QVERIFY2(line->height() >= line->heightForWidth(line->width()),
                 qPrintable(QStringLiteral("%1: %2 < %3").arg(what).arg(line->height()).arg(line->heightForWidth(line->width()))));
    };
    for (int lan = 0; lan < 3; ++lan) {
        gLan = lan;
        widget.hide();
        widget.show();
        fits(LanStr(1042, lan).arg("ResStatistics.db"), QStringLiteral("language %1, since the start").arg(lan));
        for (int row = 1; row <= 3; ++row) {
            const QString day = widget.dayList()->item(row)->text();
            Select(widget, row);
            fits(StoreReadLine(QStringLiteral("ResStatistics/%1.db").arg(day), "resstatistics", FaultOf(kinds.value(day)), lan),
                 QStringLiteral("language %1, %2").arg(lan).arg(day));
        }
    }
    gLan = savedLan;
    // Return leaves the screen.
    widget.returnButton()->click();
    QVERIFY(!widget.isVisible());
}

QTEST_MAIN(TestStatisticsScreen)
#include "test_statisticsscreen.moc"
