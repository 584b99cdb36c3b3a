// The statistics screen over a real store in a fresh working directory: its tabs and
// pages, what a page shows of today and of an archived day, the day list after a
// roll-over, a day that no longer opens, and the screen on a small panel.

#include "core/catalogue.h"
#include "records/camerastatisticswidget.h"
#include "records/histogram.h"
#include "records/statisticswidget.h"
#include "statisticsrig.h"
#include "support/lockholder.h"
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

    // Deleted since the list was made: the figures and the selection stay on the day
    // shown, and no empty file takes the day's name.
    QVERIFY(QFile::remove("ResStatistics/2024-01-04.db"));
    Select(screen, 1);
    QCOMPARE(screen.dayList()->currentRow(), 2);
    QCOMPARE(page->figure(DayOk), QStringLiteral("7"));
    QVERIFY(!QFile::exists("ResStatistics/2024-01-04.db"));
    // Results of today still wait for today's entry.
    rig->Add(9, true, 0, 0);
    QCOMPARE(page->figure(DayOk), QStringLiteral("7"));
    Select(screen, 0);
    QCOMPARE(page->figure(DayOk), QStringLiteral("1"));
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
    QVERIFY(screen.sinceStartLine()->isVisible());
    QCOMPARE(screen.sinceStartLine()->text(), LanStr(1042).arg("ResStatistics.db"));
    Select(screen, 1);
    QCOMPARE(page->figure(DayOk), QStringLiteral("4"));
    QVERIFY(!screen.sinceStartLine()->isVisible());
    Select(screen, 0);
    QVERIFY(screen.sinceStartLine()->isVisible());

    other.release();
    QTRY_COMPARE_WITH_TIMEOUT(page->figure(DayOk), QStringLiteral("8"), 10000);
    QCOMPARE(page->figure(DayNg), QStringLiteral("3"));
    QVERIFY(!screen.sinceStartLine()->isVisible());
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
    QVERIFY(screen.sinceStartLine()->isVisible());
    screen.hide();

    other.reset();
    QVERIFY(!rig->StoredCountsRead());  // no retry has run
    screen.show();
    QCOMPARE(page->figure(DayOk), QStringLiteral("22"));
    QVERIFY(!screen.sinceStartLine()->isVisible());
}

// The day file held across 08:00: from the day's end on the screen's current day is the
// new one with its results so far, though its file is not written yet; once the retry
// has archived the ended day, it is listed second with its own results alone.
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
    QCOMPARE(Days(screen.dayList()), QStringList{"2024-01-05"});
    QCOMPARE(screen.dayList()->currentRow(), 0);
    QCOMPARE(page->figure(DayOk), QStringLiteral("2"));
    QCOMPARE(page->figure(NightNg), QStringLiteral("0"));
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
    // Held from before the start: the line over the current day is shown too.
    LockHolder other("ResStatistics.db");
    QVERIFY(other.isHolding());
    StatisticsRig rig(8, 8, At("2024-01-05 09:00:00"), 4, screen);
    StatisticsWidget widget(nullptr);
    widget.show();
    QVERIFY(widget.sinceStartLine()->isVisible());
    QCoreApplication::processEvents();  // the layout places what the opening showed
    const QRect panel(QPoint(0, 0), screen);
    QVERIFY2(panel.contains(widget.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 min %5x%6").arg(widget.geometry().x()).arg(widget.geometry().y()).arg(widget.geometry().width()).arg(widget.geometry().height()).arg(widget.minimumSizeHint().width()).arg(widget.minimumSizeHint().height())));
    if (screen == QSize(1920, 1080))
        QCOMPARE(widget.geometry(), QRect(0, 0, 1920, 1080));
    for (QWidget* part : {static_cast<QWidget*>(widget.returnButton()), static_cast<QWidget*>(widget.exportButton()),
                          static_cast<QWidget*>(widget.cameraTabs()), static_cast<QWidget*>(widget.dayList()),
                          static_cast<QWidget*>(widget.sinceStartLine())}) {
        const QRect onScreen(widget.geometry().topLeft() + part->mapTo(&widget, QPoint(0, 0)), part->size());
        QVERIFY2(panel.contains(onScreen), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                                          .arg(part->metaObject()->className())
                                                          .arg(onScreen.x())
                                                          .arg(onScreen.y())
                                                          .arg(onScreen.width())
                                                          .arg(onScreen.height())));
    }
    // In every language the line stays clear of the buttons and the tabs, and its text
    // fits it.
    const int savedLan = gLan;
    for (int lan = 0; lan < 3; ++lan) {
        gLan = lan;
        widget.hide();
        widget.show();
        QCoreApplication::processEvents();
        QLabel* line = widget.sinceStartLine();
        QCOMPARE(line->text(), LanStr(1042, lan).arg("ResStatistics.db"));
        const QRect lineRect(line->mapTo(&widget, QPoint(0, 0)), line->size());
        QVERIFY(panel.contains(lineRect.translated(widget.geometry().topLeft())));
        for (QWidget* part : {static_cast<QWidget*>(widget.returnButton()),
                              static_cast<QWidget*>(widget.exportButton()), static_cast<QWidget*>(widget.cameraTabs())})
            QVERIFY2(!lineRect.intersects(QRect(part->mapTo(&widget, QPoint(0, 0)), part->size())),
                     qPrintable(QStringLiteral("language %1").arg(lan)));
        QVERIFY2(line->height() >= line->heightForWidth(line->width()),
                 qPrintable(QStringLiteral("language %1: %2 < %3").arg(lan).arg(line->height()).arg(line->heightForWidth(line->width()))));
    }
    gLan = savedLan;
    // Return leaves the screen.
    widget.returnButton()->click();
    QVERIFY(!widget.isVisible());
}

QTEST_MAIN(TestStatisticsScreen)
#include "test_statisticsscreen.moc"
