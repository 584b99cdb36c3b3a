// The statistics screen of the real program reads the days another program holds without
// ever waiting for them on the window's thread, which also drives the machine: a cycle
// input that comes while the operator taps such a day gets its outputs as fast as
// without the hold.
#include <QtTest>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>

#include <cstdio>
#include <memory>

#include "core/ioport.h"
#include "core/wizardpara.h"
#include "cycle/darorodava.h"
#include "cycle/pollingloop.h"
#include "records/camerastatisticswidget.h"
#include "records/detectcyclesql.h"
#include "records/histogram.h"
#include "records/statisticswidget.h"
#include "support/camerarig.h"
#include "support/cycleinstall.h"
#include "support/linkrig.h"
#include "support/lockholder.h"
#include "support/runningclock.h"
#include "support/simboardprocess.h"
#include "support/sqlitewaits.h"

namespace {

// Every wait ends on its event; the limit only bounds a failing run.
constexpr int kEventWaitMs = 60000;

// The interlock outputs 0..3 the board holds, read without blocking the event loop.
struct BoardWord {
    SimBoardProcess& board;
    int held = -1;

    bool Holds(int word)
    {
        for (QString line = board.WaitForLine(QStringLiteral("out "), 0); !line.isEmpty();
             line = board.WaitForLine(QStringLiteral("out "), 0))
            held = line.mid(4).toInt(nullptr, 16) & 0xF;
        return held == word;
    }
};

QString msText(const QList<qint64>& ms)
{
    QStringList t;
    for (qint64 m : ms)
        t << QString::number(m);
    return t.join(' ');
}

}  // namespace

class TestStatisticsReads : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // The window opens the board's port and the cycle-time store in its own folder.
        delete gpCom;
        gpCom = nullptr;
        delete DetectCycleSQL::instance;
    }
    void inputWhileATapReadsAHeldDay();
};

void TestStatisticsReads::inputWhileATapReadsAHeldDay()
{
    QVERIFY(SqliteWaits::Watch());
    const RunningClock clock{QDateTime(QDate(2026, 3, 2), QTime(10, 15))};
    const GridMould mould{cv::Size(1280, 1024), true};
    SimBoardProcess board;
    bool installed = false;
    QString dir;
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    CameraRig rig(
        CycleInstall::Cameras(mould, 1),
        [](WizardPara& p) {
            CycleInstall::Settings(p, 2);
            p.enable_statistics = 1;
        },
        50,
        [&](const QString& d) {
            dir = d;
            installed = CycleInstall::Write(d, mould, 1, screen) && board.Start(QStringLiteral("/dev/ttyS0")) &&
                        QDir(d).mkpath(QStringLiteral("ResStatistics")) &&
                        QFile::copy(d + "/ResStatisticsNULL.db", d + "/ResStatistics/2026-03-01.db");
        });
    DaRoRodava& w = *rig.window;
    QVERIFY(installed && WaitUntil([&] { return w.Polling()->passes > 10; }, kEventWaitMs));
    StatisticsWidget* statistics = w.statistics_widget;
    QVERIFY(statistics);
    BoardWord out{board};
    board.Send(QStringLiteral("out"));
    QVERIFY(WaitUntil([&] { return out.Holds(0); }, kEventWaitMs));
    QCOMPARE(rig.sim->Command(QStringLiteral("show all 1")), 0);

    // Another program holds the archived day; the operator opens the screen.
    LockHolder other(dir + "/ResStatistics/2026-03-01.db");
    QVERIFY(other.isHolding());
    w.SlotShowStatisticsWidget();
    QVERIFY(statistics->isVisible());
    QListWidget* days = statistics->dayList();
    QCOMPARE(days->count(), 2);

    // One OK cycle: the time from the edge to the cycle start's word (clamping forbidden)
    // on the board; tap, when given, runs right after the edge is sent, while the board
    // has it; then the judged stage allows clamping and the input falls again.
    qint64 tapWaits = 0;
    auto cycle = [&](const std::function<void()>& tap) -> qint64 {
        QElapsedTimer edge;
        edge.start();
        board.Send(QStringLiteral("in 0x001"));
        if (tap) {
            const qint64 before = SqliteWaits::OnThisThread();
            tap();
            tapWaits += SqliteWaits::OnThisThread() - before;
        }
        if (!WaitUntil([&] { return out.Holds(0x001); }, kEventWaitMs))
            return -1;
        const qint64 ms = edge.elapsed();
        if (!WaitUntil([&] { return out.Holds(0x000); }, kEventWaitMs))
            return -1;
        board.Send(QStringLiteral("in 0x000"));
        const qint64 passes = w.Polling()->passes;
        WaitUntil([&] { return w.Polling()->passes > passes + 20; }, kEventWaitMs);
        return ms;
    };
    const auto tapHeldDay = [&] {
        days->setCurrentRow(1);
        emit days->itemClicked(days->item(1));
    };
    const auto tapToday = [&] {
        days->setCurrentRow(0);
        emit days->itemClicked(days->item(0));
    };
    constexpr int kCycles = 3;
    QList<qint64> free, tapped;
    for (int i = 0; i < kCycles; ++i)
        free << cycle({});
    for (int i = 0; i < kCycles; ++i) {
        tapped << cycle(tapHeldDay);
        cycle(tapToday);
    }
    std::fprintf(stderr, "cycle-start word after the edge, ms: no tap %s; a tap on the held day right after it %s\n",
                 qPrintable(msText(free)), qPrintable(msText(tapped)));
    for (qint64 ms : free + tapped)
        QVERIFY2(ms >= 0, "every cycle-start word reached the board");
    // A read that waited for the file would hold the window's thread, and the cycle with
    // it, for the driver's 5 s; no statement of the taps waited at all.
    QCOMPARE(tapWaits, 0);

    // The screen says why the day does not show, without a figure.
    tapHeldDay();
    QVERIFY(statistics->dayLine()->isVisible());
    QVERIFY(statistics->dayLine()->text().contains(QStringLiteral("ResStatistics/2026-03-01.db")));
    const CameraStatisticsWidget* page =
        qobject_cast<CameraStatisticsWidget*>(statistics->cameraTab(0)->currentWidget());
    QVERIFY(page);
    QVERIFY(page->figure(0).isEmpty());
    QVERIFY(!page->dayChart()->isVisibleTo(page));
    statistics->hide();
    QVERIFY(board.Stop());
}

QTEST_MAIN(TestStatisticsReads)
#include "test_statisticsreads.moc"
