// Stores another program holds locked: at the start every read of PARAM.db and SN.db
// (settings, serials, region tables, the plant link's switch) waits for them, within
// the start's bound and then on in its busy end, with a box that names the file; the
// board stays closed and nothing is written meanwhile. On the cycle's path nothing
// waits: cycle times and record lines go in once the file is free, and the cycle-start
// word reaches the board as fast as without the lock.
#include <QtTest>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>

#include "camera/cameraglobals.h"
#include "camera/cammerwidget.h"
#include "core/appclock.h"
#include "core/catalogue.h"
#include "core/controlport.h"
#include "core/ioport.h"
#include "core/databasecheck.h"
#include "core/globals.h"
#include "core/sysparam.h"
#include "core/wizardpara.h"
#include "cycle/darorodava.h"
#include "cycle/heldstorenotice.h"
#include "cycle/pollingloop.h"
#include "netlink/network.h"
#include "cycle/settingswindow.h"
#include "records/detectcyclesql.h"
#include "records/readfaultline.h"
#include "records/rescounts.h"
#include "records/resstatisticsparam.h"
#include "records/storeread.h"
#include "settings/wizardparawidget.h"
#include "support/camerarig.h"
#include "support/runningclock.h"
#include "support/cycleinstall.h"
#include "support/glogcapture.h"
#include "support/linkrig.h"
#include "support/lockholder.h"
#include "support/simboardprocess.h"
#include "support/sqlitewaits.h"
#include "support/workdir.h"
#include "support/xvfbdisplay.h"
#include "uikit/heldstorebox.h"
#include "vision/cameraslotdata.h"
#include "vision/cammersingleton.h"
#include "vision/imageglobals.h"

namespace {

constexpr int kStage = CycleInstall::kMouldStage;
constexpr int kCameras = 2;
// Every wait ends on its event; the limit only bounds a failing run, far above a machine
// busy on every core.
constexpr int kEventWaitMs = 60000;
// How long the other program holds a file in the start's tests (within the bound).
constexpr qint64 kHeldMs = 8000;

// The start's wait on a clock of the test's own: it moves only with the wait's pauses,
// and after each pause the test may act (let a holder go). The busy end is the
// program's own, its box included, with its pauses on the same clock. The wait the
// process had comes back afterwards.
struct StartClock {
    qint64 now = 0;
    // Called after every pause with the time and whether it was a pause with the event
    // loop running (once the wait is named on the panel).
    std::function<void(qint64 now, bool shown)> at;
    StoreWait saved;

    StartClock() : saved(StoreWait::Startup())
    {
        StoreWait& wait = StoreWait::Startup();
        wait = StoreWait();
        InstallHeldStoreNotice(wait);
        wait.nowMs = [this] { return now; };
        wait.pause = [this](int ms) { step(ms, false); };
        wait.heldPause = [this](int ms) { step(ms, true); };
    }
    ~StartClock() { StoreWait::Startup() = saved; }

    void step(int ms, bool shown)
    {
        now += ms;
        if (at)
            at(now, shown);
    }
};

struct StartStepHook {
    explicit StartStepHook(std::function<void(DaRoRodava::StartStep)> hook)
    {
        DaRoRodava::SetStartStepHook(std::move(hook));
    }
    ~StartStepHook() { DaRoRodava::SetStartStepHook({}); }
};

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs job on a connection of its own to file; false when it does not open.
bool onDatabase(const QString& file, const std::function<bool(QSqlDatabase&)>& job)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("heldStoresTest"));
        db.setDatabaseName(file);
        ok = db.open() && job(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("heldStoresTest"));
    return ok;
}

QStringList tablesOf(const QString& file)
{
    QStringList tables;
    onDatabase(file, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("select name from sqlite_master where type = 'table' order by name"));
        while (q.next())
            tables << q.value(0).toString();
        return true;
    });
    return tables;
}

int rowsOf(const QString& file, const QString& table)
{
    int rows = -1;
    onDatabase(file, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("select count(*) from %1").arg(table)) && q.next())
            rows = q.value(0).toInt();
        return true;
    });
    return rows;
}

HeldStoreBox* heldBox()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<HeldStoreBox*>(w))
            return box;
    }
    return nullptr;
}

// The serials stored for slots 0, 1 and 5; the load counts every serial of 9 to 99 bytes.
const char* const kSerials[] = {"SERIAL-0000A", "SERIAL-0000B", nullptr, nullptr, nullptr, "SERIAL-0000F"};

bool storeSerials(const QString& dir)
{
    return onDatabase(dir + "/SN.db", [](QSqlDatabase& db) {
        bool ok = true;
        for (int k = 0; k < 6; ++k)
            ok = ok && SysParam::set(db, QStringLiteral("serialNB%1").arg(k),
                                     kSerials[k] ? QString::fromLatin1(kSerials[k]) : QStringLiteral("0"));
        return ok;
    });
}

// The operator's settings, told apart from a new record's by this value.
constexpr int kOperatorsNgImages = 1234;

void operatorsSettings(WizardPara& p)
{
    CycleInstall::Settings(p, 2);
    p.ng_max_num = kOperatorsNgImages;
}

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

// The window on simulated cameras watching the grid mould and the simulated board, in a
// production day that does not roll over during the test; its polling loop has run.
struct BoardCycleRig {
    const RunningClock clock{QDateTime(QDate(2026, 3, 2), QTime(10, 15))};
    const GridMould mould{cv::Size(1280, 1024), true};
    SimBoardProcess board;
    bool installed = false;
    QString dir;
    std::unique_ptr<CameraRig> rig;

    BoardCycleRig(int cameras, const std::function<void(WizardPara&)>& settings)
    {
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        rig = std::make_unique<CameraRig>(CycleInstall::Cameras(mould, cameras), settings, 50, [&](const QString& d) {
            dir = d;
            installed = CycleInstall::Write(d, mould, cameras, screen) && board.Start(QStringLiteral("/dev/ttyS0"));
        });
        installed = installed && WaitUntil([&] { return rig->window->Polling()->passes > 10; }, kEventWaitMs);
    }
};

// Figures in milliseconds as the test prints them.
QString msText(const QList<qint64>& ms)
{
    QStringList t;
    for (qint64 m : ms)
        t << QString::number(m);
    return t.join(' ');
}

}  // namespace

class TestHeldStores : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void storeLockedRightAfterItsCheck_data();
    void storeLockedRightAfterItsCheck();
    void recordFileHeldBeforeTheFirstRecord();
    void heldPastTheBoundTheStartWaitsOnWithItsBox_data();
    void heldPastTheBoundTheStartWaitsOnWithItsBox();
    void theRealProgramNamesAHeldStoreAtOnce();
    void linkSwitchIsReadWithinTheWait();
    void cycleStartsNeverWaitForStores();
    void statisticsNeverHoldTheDecision();
    void recordPageNeverHoldsTheCycle();
};

void TestHeldStores::cleanup()
{
    // Each window opens the board's port and the cycle-time store anew under its own
    // working directory.
    delete gpCom;
    gpCom = nullptr;
    delete DetectCycleSQL::instance;
}

void TestHeldStores::storeLockedRightAfterItsCheck_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<DaRoRodava::StartStep>("step");
    // Taken where the next read of that file follows: the settings and serials right
    // after the check, the region tables right after the settings (the board is opened
    // with clamping forbidden, then the camera slots read their tables).
    QTest::newRow("settings") << "PARAM.db" << DaRoRodava::StartStep::StoresChecked;
    QTest::newRow("serials") << "SN.db" << DaRoRodava::StartStep::StoresChecked;
    QTest::newRow("region tables") << "PARAM.db" << DaRoRodava::StartStep::SettingsLoaded;
}

void TestHeldStores::storeLockedRightAfterItsCheck()
{
    QFETCH(QString, file);
    QFETCH(DaRoRodava::StartStep, step);
    GlogCapture log;
    StartClock clock;
    std::unique_ptr<LockHolder> holder;
    bool taken = false;
    bool released = false;
    clock.at = [&](qint64 now, bool) {
        if (holder && now >= kHeldMs && holder->isHolding()) {
            holder->release();
            released = true;
        }
    };
    StartStepHook hook([&](DaRoRodava::StartStep reached) {
        if (reached == step && holder)
            taken = holder->take();
    });

    const GridMould mould(cv::Size(1280, 1024), true);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    bool installed = false;
    QStringList tablesBefore;
    QString dir;
    CameraRig rig(CycleInstall::Cameras(mould, kCameras), operatorsSettings, 50, [&](const QString& d) {
        dir = d;
        installed = CycleInstall::Write(d, mould, kCameras, screen) && storeSerials(d);
        tablesBefore = tablesOf(d + "/PARAM.db");
        holder = std::make_unique<LockHolder>(d + "/" + file, false);
    });
    QVERIFY(installed);
    QVERIFY(!rig.window->StartFailed());

    // The stored settings, serials and regions, nothing of a new record.
    QCOMPARE(gpWPara->ng_max_num, kOperatorsNgImages);
    QCOMPARE(gpWPara->serial_count, 3);
    QCOMPARE(QString::fromLatin1(gSerialNB[5]), QString::fromLatin1(kSerials[5]));
    QCOMPARE(numCamera, kCameras);
    for (int c = 0; c < kCameras; ++c)
        QCOMPARE(rig.window->camera_widget[c]->active_roi->roi_count[kStage], 20);
    QVERIFY(gpControlIO);
    QVERIFY2(taken && released, "the lock was taken at its step and let go by the start's wait");
    QCOMPARE(clock.now, kHeldMs);

    // No table was made, nothing was taken for missing or unreadable.
    QCOMPARE(tablesOf(dir + "/PARAM.db"), tablesBefore);
    for (const char* wrong : {"was missing and has been created", "cannot be read", "keeps its new-record value",
                              "loading the regions"})
        QVERIFY2(log.Matching({wrong}).isEmpty(), qPrintable(log.Matching({wrong}).join('\n')));
    QCOMPARE(log.Matching({"W ", file + " is held by another program"}).size(), 1);
}

void TestHeldStores::recordFileHeldBeforeTheFirstRecord()
{
    // Another program takes RECORD.db after the start's check of it and before the
    // start's first record: the record connection has not read the file yet, so the
    // start record meets the hold in its first statement. It waits, as do the lines
    // after it, and all go in at the release; none is lost.
    GlogCapture log;
    std::unique_ptr<LockHolder> holder;
    bool taken = false;
    StartStepHook hook([&](DaRoRodava::StartStep reached) {
        if (reached == DaRoRodava::StartStep::StoresChecked && holder)
            taken = holder->take();
    });
    const GridMould mould(cv::Size(1280, 1024), true);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    bool installed = false;
    QString dir;
    int recordsBefore = -1;
    CameraRig rig(CycleInstall::Cameras(mould, kCameras), operatorsSettings, 50, [&](const QString& d) {
        dir = d;
        installed = CycleInstall::Write(d, mould, kCameras, screen) && storeSerials(d);
        recordsBefore = rowsOf(d + "/RECORD.db", "RECORD");
        holder = std::make_unique<LockHolder>(d + "/RECORD.db", false);
    });
    QVERIFY(installed);
    QVERIFY(!rig.window->StartFailed());
    QVERIFY2(taken, "RECORD.db was taken right after the start's check");
    DaRoRodava& w = *rig.window;
    w.InsertRecord(QStringLiteral("a line while the file is held"));
    const int waiting = w.record_queue.Waiting();
    QVERIFY2(waiting >= 2, "the start's record and the next line wait");
    QCOMPARE(w.record_queue.Lost(), 0);

    holder->release();
    QVERIFY(WaitUntil([&] { return w.record_queue.Waiting() == 0; }, kEventWaitMs));
    QCOMPARE(w.record_queue.Lost(), 0);
    QVERIFY(recordsBefore >= 0);
    QCOMPARE(rowsOf(dir + "/RECORD.db", "RECORD"), recordsBefore + waiting);
    QVERIFY(log.Matching({"not stored in"}).isEmpty());
    QVERIFY(log.Matching({"refuses the records"}).isEmpty());
    QCOMPARE(log.Matching({"W ", "RECORD.db is held by another program"}).size(), 1);
}

// Counts the times a widget was hidden.
struct HideCounter : QObject {
    int hides = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            ++hides;
        return false;
    }
};

void TestHeldStores::heldPastTheBoundTheStartWaitsOnWithItsBox_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<LockHolder::Kind>("kind");
    QTest::addColumn<bool>("firstStart");
    // Nobody reads the file while it is held.
    QTest::newRow("settings held whole") << "PARAM.db" << LockHolder::Kind::Exclusive << false;
    // A first start (setting rows still to create) while another program keeps a write
    // transaction open: the file reads all along, the start's step writes.
    QTest::newRow("settings, write transaction at a first start") << "PARAM.db" << LockHolder::Kind::Write << true;
    QTest::newRow("serials held whole") << "SN.db" << LockHolder::Kind::Exclusive << false;
    QTest::newRow("record held whole") << "RECORD.db" << LockHolder::Kind::Exclusive << false;
}

void TestHeldStores::heldPastTheBoundTheStartWaitsOnWithItsBox()
{
    // A store held from before the start for 45 s: 30 s within the bound, then the busy
    // end, which tries on until the holder lets go. One spell: the box goes up at the
    // first try, is drawn through every pause (the event loop runs in each) and stays up
    // until the start's own step went through.
    QFETCH(QString, file);
    QFETCH(LockHolder::Kind, kind);
    QFETCH(bool, firstStart);
    constexpr qint64 kHeldLongMs = 45000;
    GlogCapture log;
    StartClock clock;
    std::unique_ptr<LockHolder> holder;
    QString dir;
    QMap<QString, QByteArray> before;
    HideCounter hidden;
    HeldStoreBox* watched = nullptr;
    int boxChecks = 0;
    int unpainted = 0;  // pauses while held in which nothing could be drawn
    qint64 firstBoxAt = -1;
    QStringList faults;
    clock.at = [&](qint64 now, bool shown) {
        if (holder && holder->isHolding()) {
            if (!shown)
                ++unpainted;
            // While the start waits: the box names the file in all three languages, the
            // board is not opened, no store has changed.
            ++boxChecks;
            HeldStoreBox* box = heldBox();
            if (!box || !box->isVisible() || box->text() != HeldStoreBox::TextFor(file))
                faults << QStringLiteral("no box naming %1 at %2 ms").arg(file).arg(now);
            else if (firstBoxAt < 0)
                firstBoxAt = now;
            if (box && !watched) {
                watched = box;
                box->installEventFilter(&hidden);
            }
            if (gpControlIO)
                faults << QStringLiteral("the board was opened at %1 ms").arg(now);
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                if (bytesOf(dir + "/" + it.key()) != it.value())
                    faults << it.key() + " changed";
            }
        }
        if (holder && now >= kHeldLongMs && holder->isHolding()) {
            holder->release();
            if (hidden.hides != 0)
                faults << QStringLiteral("the box went down %1 times while the file was held").arg(hidden.hides);
        }
    };
    const GridMould mould(cv::Size(1280, 1024), true);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    bool installed = false;
    CameraRig rig(CycleInstall::Cameras(mould, 1), operatorsSettings, 50, [&](const QString& d) {
        dir = d;
        installed = CycleInstall::Write(d, mould, 1, screen);
        if (firstStart)
            installed = installed && onDatabase(d + "/PARAM.db", [](QSqlDatabase& db) {
                            return QSqlQuery(db).exec("DELETE FROM sysparam WHERE name IN ('system11', 'system12')");
                        });
        for (const char* f : {"PARAM.db", "SN.db", "RECORD.db"})
            before[f] = bytesOf(d + "/" + f);
        holder = std::make_unique<LockHolder>(d + "/" + file, true, kind);
    });
    if (watched)
        watched->removeEventFilter(&hidden);
    QVERIFY(installed);
    QVERIFY2(faults.mid(0, 5).isEmpty(), qPrintable(faults.mid(0, 5).join('\n')));
    // Named from the first try on, not only once the bound was spent.
    QCOMPARE(firstBoxAt, qint64(StoreWait::kRetryMs));
    QCOMPARE(unpainted, 0);
    QVERIFY(boxChecks >= 100);
    QVERIFY(clock.now >= kHeldLongMs && clock.now < kHeldLongMs + StoreWait::kRetryMs);

    // The box said so and went; then the normal start, on the stored settings.
    QCOMPARE(log.Matching({"W ", file + " is held by another program"}).size(), 1);
    QCOMPARE(log.Matching({"E ", file + " is held by another program: the panel names it in a box"}).size(), 1);
    const QStringList busyEnd = log.Matching({"E ", file + " is still held by another program after 30 s",
                                              "the start waits for it"});
    QCOMPARE(busyEnd.size(), 1);
    QCOMPARE(log.Matching({"W ", file + " is free again; the start goes on"}).size(), 1);
    QVERIFY(!heldBox()->isVisible());
    QCOMPARE(hidden.hides, 1);
    QVERIFY(!rig.window->StartFailed());
    QCOMPARE(gpWPara->ng_max_num, kOperatorsNgImages);
    QVERIFY(gpControlIO);
    QCOMPARE(rig.window->camera_widget[0]->active_roi->roi_count[kStage], 20);
    QVERIFY(QDir(dir).entryList({"*.broken-*"}, QDir::AllEntries).isEmpty());
    if (firstStart)
        QCOMPARE(rowsOf(dir + "/PARAM.db", "sysparam where name = 'system11'"), 1);
}

void TestHeldStores::theRealProgramNamesAHeldStoreAtOnce()
{
    // The program itself on an X display of its own, as on the panel: PARAM.db held by
    // another program from before the start, the start's bound long. Before the bound
    // runs out the box naming the file is on screen and drawn, and drawn again when
    // something lay over it (the start's pauses run the event loop); its log line is
    // written. At the release the box goes and the start goes on.
    if (!XvfbDisplay::Available())
        QSKIP("Xvfb is not installed");
    const XvfbDisplay display;
    QVERIFY2(display.isValid(), "Xvfb did not start");
    WorkDir wd;
    QVERIFY(wd.isValid());
    LockHolder holder(wd.file("PARAM.db"));
    QVERIFY(holder.isHolding());
    QProcessEnvironment env;
    // Longer than any of the test's waits for an event: a box that comes only at the
    // bound's end is never seen.
    env.insert(QStringLiteral("MOULD_STORE_WAIT_MS"), QStringLiteral("120000"));
    display.Into(env);
    QProcess program;
    wd.startProgram(program, 0, env);
    QVERIFY(program.waitForStarted(kEventWaitMs));
    auto endProgram = qScopeGuard([&] {
        program.kill();
        program.waitForFinished(kEventWaitMs);
    });
    const QString logDir = wd.file("cnt_net/cnt_log_app");
    auto logged = [&](const char* severities, const QString& piece) {
        return GlogMessages(logDir, QString::fromLatin1(severities)).filter(piece).size();
    };

    // The box: the one window on the screen, drawn.
    XvfbDisplay::Window box;
    auto boxDrawn = [&] {
        const QList<XvfbDisplay::Window> shown = display.Shown();
        if (shown.size() != 1 || !display.DrawnWithin(shown.first().rect))
            return false;
        box = shown.first();
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(boxDrawn() || program.state() != QProcess::Running, kEventWaitMs);
    QVERIFY2(program.state() == QProcess::Running,
             qPrintable(QStringLiteral("the program ended: ") + QString::fromUtf8(program.readAll().right(4000))));
    QCOMPARE(logged("E", "is still held by another program after"), 0);
    QTRY_COMPARE_WITH_TIMEOUT(logged("E", "PARAM.db is held by another program: the panel names it in a box"), 1,
                              kEventWaitMs);
    // Kept drawn through the start's pauses.
    display.Cover(box.rect);
    QTRY_VERIFY_WITH_TIMEOUT(display.DrawnWithin(box.rect), kEventWaitMs);
    // All of it within the bound.
    QCOMPARE(logged("E", "is still held by another program after"), 0);
    QCOMPARE(program.state(), QProcess::Running);

    holder.release();
    QTRY_COMPARE_WITH_TIMEOUT(logged("W", "PARAM.db is free again; the start goes on"), 1, kEventWaitMs);
    auto boxShown = [&] {
        for (const XvfbDisplay::Window& w : display.Shown())
            if (w.id == box.id)
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!boxShown(), kEventWaitMs);
    QCOMPARE(program.state(), QProcess::Running);
    QCOMPARE(logged("E", "is still held by another program after"), 0);
    QCOMPARE(logged("E", "is held by another program: the panel names it in a box"), 1);

    // The start went on past the stores (it opened the board), and the program ends
    // when asked to.
    QTRY_VERIFY_WITH_TIMEOUT(logged("W", "I/O board port") > 0, kEventWaitMs);
    QVERIFY(::kill(pid_t(program.processId()), SIGTERM) == 0);
    QVERIFY(program.waitForFinished(kEventWaitMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
}

void TestHeldStores::linkSwitchIsReadWithinTheWait()
{
    WorkDir wd;
    QVERIFY(SetParamRow(QStringLiteral("CntNet"), QStringLiteral("1 1 3 0 0 6 1 10000")));
    StartClock clock;
    LockHolder holder(wd.file("PARAM.db"));
    QVERIFY(holder.isHolding());
    // The other program holds PARAM.db for 12 s.
    clock.at = [&](qint64 now, bool) {
        if (now >= 12000)
            holder.release();
    };
    CNT_Net net(LinkRig::ShortTiming());
    QVERIFY(net.linkOpen);
    QVERIFY(net.isListening());
    // The 12 s count against the start's bound; nothing was waited outside it.
    QCOMPARE(clock.now, qint64(12000));
    QCOMPARE(StoreWait::Startup().spentMs, qint64(12000));
}

void TestHeldStores::cycleStartsNeverWaitForStores()
{
    // Whether the window's thread waited for a held file is counted on the window's own
    // connections, made below.
    QVERIFY(SqliteWaits::Watch());
    BoardCycleRig machine(1, [](WizardPara& p) { CycleInstall::Settings(p, 2); });
    QVERIFY(machine.installed);
    CameraRig& rig = *machine.rig;
    SimBoardProcess& board = machine.board;
    const QString& dir = machine.dir;
    DaRoRodava& w = *rig.window;
    BoardWord out{board};
    board.Send(QStringLiteral("out"));
    QVERIFY(WaitUntil([&] { return out.Holds(0); }, kEventWaitMs));
    QCOMPARE(rig.sim->Command(QStringLiteral("show all 1")), 0);

    // One OK cycle: the time from the edge to the cycle start's word (clamping forbidden)
    // on the board; then the judged stage allows clamping and the input falls again.
    auto cycle = [&]() -> qint64 {
        QElapsedTimer edge;
        edge.start();
        board.Send(QStringLiteral("in 0x001"));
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
    constexpr int kCycles = 3;
    QList<qint64> free;
    for (int i = 0; i < kCycles; ++i)
        free << cycle();
    const QString cycleFile = dir + "/DetectCycle.db";
    const QString recordFile = dir + "/RECORD.db";
    QCOMPARE(rowsOf(cycleFile, "detect_cycle"), kCycles);
    const int recordsBefore = rowsOf(recordFile, "RECORD");

    // Another writer holds both files; the same cycles, and two record lines as the
    // cycle's sinks make them (a stop and a start of detection).
    QList<qint64> held;
    qint64 recordMs = -1;
    int waitingCycles = -1;
    int waitingRecords = -1;
    qint64 cycleWaits = -1;
    qint64 recordWaits = -1;
    {
        LockHolder cycles(cycleFile);
        LockHolder records(recordFile);
        QVERIFY(cycles.isHolding() && records.isHolding());
        const qint64 waitsBefore = SqliteWaits::OnThisThread();
        for (int i = 0; i < kCycles; ++i)
            held << cycle();
        cycleWaits = SqliteWaits::OnThisThread() - waitsBefore;
        QElapsedTimer lines;
        lines.start();
        w.InsertRecord(LanStr(141));
        w.InsertRecord(LanStr(142));
        recordMs = lines.elapsed();
        recordWaits = SqliteWaits::OnThisThread() - waitsBefore - cycleWaits;
        waitingCycles = DetectCycleSQL::instance->WaitingCycles();
        waitingRecords = w.record_queue.Waiting();

        // The count sees a wait: a write with a short wait of its own for the held file.
        const qint64 probeBefore = SqliteWaits::OnThisThread();
        {
            QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("waitProbe"));
            probe.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=50"));
            probe.setDatabaseName(cycleFile);
            QVERIFY(probe.open());
            QVERIFY(!QSqlQuery(probe).exec(QStringLiteral("BEGIN IMMEDIATE")));
            probe.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("waitProbe"));
        QVERIFY(SqliteWaits::OnThisThread() > probeBefore);
    }
    std::fprintf(stderr, "cycle-start word after the edge, ms: free %s; held %s; two record lines %lld ms\n",
                 qPrintable(msText(free)), qPrintable(msText(held)), recordMs);
    for (qint64 ms : free + held)
        QVERIFY2(ms >= 0, "every cycle-start word reached the board");
    // A store that waited for its file would hold the window's thread (5 s each time);
    // none of the cycles' statements nor the record lines' waited at all.
    QCOMPARE(cycleWaits, 0);
    QCOMPARE(recordWaits, 0);
    QCOMPARE(waitingCycles, kCycles);
    QVERIFY(waitingRecords >= 2);

    // Once the files are free, every cycle time and record line goes in; none is lost.
    QVERIFY(WaitUntil([&] { return rowsOf(cycleFile, "detect_cycle") == 2 * kCycles; }, kEventWaitMs));
    QCOMPARE(DetectCycleSQL::instance->WaitingCycles(), 0);
    QCOMPARE(DetectCycleSQL::instance->LostCycles(), 0);
    QVERIFY(WaitUntil([&] { return w.record_queue.Waiting() == 0; }, kEventWaitMs));
    QVERIFY(rowsOf(recordFile, "RECORD") >= recordsBefore + 2);
    QCOMPARE(w.record_queue.Lost(), 0);
    QVERIFY(board.Stop());
}

namespace {

// The cameras' work frames show the given frame (compared where the foreign object lies).
bool workFramesShow(DaRoRodava& w, const cv::Mat& frame, int cameras)
{
    const cv::Point at(1280 / 5 / 2, 1024 / 4 / 2);
    for (int c = 0; c < cameras; ++c) {
        const std::vector<unsigned char>& work = w.camera_widget[c]->slot_data->new_frame;
        if (work[size_t(at.y) * gImageW + at.x] != frame.at<unsigned char>(at))
            return false;
    }
    return true;
}

// The stage's results counted in the live statistics, all cameras, OK and NG.
int countedResults(int cameras)
{
    int n = 0;
    for (int c = 0; c < cameras; ++c) {
        const CountDetect* count = CountOf(gpResStatisticsParam->m_countAll, c, kStage);
        for (int h = 0; h < kCountHours; ++h)
            n += count->ok[h] + count->ng[h];
    }
    return n;
}

// OK and NG results of the stage in the day's statistics file, all cameras and hours.
int storedResults(const QString& file, int cameras)
{
    int n = 0;
    onDatabase(file, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        for (int c = 0; c < cameras; ++c) {
            q.prepare(QStringLiteral("select value1, value2 from resstatistics where name = ?"));
            q.addBindValue(CountRowName(c, kStage));
            if (q.exec() && q.next())
                for (int v = 0; v < 2; ++v)
                    for (const QString& count : q.value(v).toString().split(' ', Qt::SkipEmptyParts))
                        n += count.toInt();
        }
        return true;
    });
    return n;
}

qint64 medianOf(QList<qint64> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.isEmpty() ? -1 : ms[ms.size() / 2];
}

}  // namespace

void TestHeldStores::statisticsNeverHoldTheDecision()
{
    // With statistics on, every judged camera's result is counted right after the stage
    // decision. Another program holding ResStatistics.db must not hold the cycle: OK and
    // NG cycles (a mould NG without the alarm stop, so that cycles go on) are decided and
    // counted without the window's thread ever waiting for the file.
    QVERIFY(SqliteWaits::Watch());
    BoardCycleRig machine(kCameras, [](WizardPara& p) {
        CycleInstall::Settings(p, 2);
        p.enable_statistics = 1;
        p.enable_mold_not_alarm = 1;
    });
    QVERIFY(machine.installed);
    QVERIFY(gpResStatisticsParam);
    CameraRig& rig = *machine.rig;
    SimBoardProcess& board = machine.board;
    const GridMould& mould = machine.mould;
    DaRoRodava& w = *rig.window;

    // One cycle: from the edge to the stage decided and both cameras' results counted.
    auto cycle = [&](bool ng) -> qint64 {
        if (rig.sim->Command(ng ? QStringLiteral("show all 2") : QStringLiteral("show all 1")) != 0 ||
            !WaitUntil([&] { return workFramesShow(w, ng ? mould.defect : mould.clean, kCameras); }, kEventWaitMs))
            return -1;
        const int before = countedResults(kCameras);
        QElapsedTimer edge;
        edge.start();
        board.Send(QStringLiteral("in 0x001"));
        if (!WaitUntil([&] { return countedResults(kCameras) >= before + kCameras; }, kEventWaitMs))
            return -1;
        const qint64 ms = edge.elapsed();
        board.Send(QStringLiteral("in 0x000"));
        const qint64 passes = w.Polling()->passes;
        WaitUntil([&] { return w.Polling()->passes > passes + 20; }, kEventWaitMs);
        return ms;
    };
    constexpr int kCycles = 6;  // OK and NG in turn
    QList<qint64> free, held;
    for (int i = 0; i < kCycles; ++i)
        free << cycle(i % 2 == 1);
    for (qint64 ms : free)
        QVERIFY2(ms >= 0, qPrintable("every cycle was decided and counted: " + msText(free)));
    const QString statisticsFile = machine.dir + "/ResStatistics.db";
    QVERIFY(WaitUntil([&] { return gpResStatisticsParam->WaitingResults() == 0; }, kEventWaitMs));
    QCOMPARE(storedResults(statisticsFile, kCameras), kCycles * kCameras);
    qint64 statisticsWaits = -1;
    {
        LockHolder other(statisticsFile);
        QVERIFY(other.isHolding());
        const qint64 waitsBefore = SqliteWaits::OnThisThread();
        for (int i = 0; i < kCycles; ++i)
            held << cycle(i % 2 == 1);
        statisticsWaits = SqliteWaits::OnThisThread() - waitsBefore;
        for (qint64 ms : held)
            QVERIFY2(ms >= 0, qPrintable("every cycle was decided and counted: " + msText(held)));
        QCOMPARE(gpResStatisticsParam->WaitingResults(), kCycles * kCameras);
    }
    std::fprintf(stderr, "edge to decision with its counts, ms (OK and NG in turn): free %s (median %lld); held %s "
                         "(median %lld)\n",
                 qPrintable(msText(free)), medianOf(free), qPrintable(msText(held)), medianOf(held));
    // A count that waited for the file would hold the window's thread (5 s a camera);
    // none of the counts' statements waited at all. The figures above are the measurement.
    QCOMPARE(statisticsWaits, 0);

    // Free again: the retry writes every count.
    QVERIFY(WaitUntil([&] { return gpResStatisticsParam->WaitingResults() == 0; }, kEventWaitMs));
    QCOMPARE(storedResults(statisticsFile, kCameras), 2 * kCycles * kCameras);
    QCOMPARE(countedResults(kCameras), 2 * kCycles * kCameras);
    QVERIFY(board.Stop());
}

void TestHeldStores::recordPageNeverHoldsTheCycle()
{
    // The Op-Record page reads RECORD.db on the window's thread, which also decides the
    // outputs. A mould-open edge that comes while the page opens on a file another
    // program holds gets its cycle-start word as without the hold; the page says it
    // cannot read the file instead of showing an empty table.
    QVERIFY(SqliteWaits::Watch());
    BoardCycleRig machine(1, [](WizardPara& p) { CycleInstall::Settings(p, 2); });
    QVERIFY(machine.installed);
    CameraRig& rig = *machine.rig;
    SimBoardProcess& board = machine.board;
    DaRoRodava& w = *rig.window;
    BoardWord out{board};
    board.Send(QStringLiteral("out"));
    QVERIFY(WaitUntil([&] { return out.Holds(0); }, kEventWaitMs));
    QCOMPARE(rig.sim->Command(QStringLiteral("show all 1")), 0);
    auto* settings = qobject_cast<WizardParaWidget*>(w.settings_widget);
    QVERIFY(settings);
    w.show();
    OpenSettingsScreen(&w);
    QVERIFY(settings->isVisible());
    auto* table = settings->ControlAs<QTableView>("recordTable");

    // One OK cycle whose edge comes as the page opens: the time from the edge to the
    // cycle start's word on the board. The page's line is noted and the page left again,
    // so that the next cycle's opening reads the file anew.
    QStringList lines;
    auto cycle = [&]() -> qint64 {
        QElapsedTimer edge;
        edge.start();
        board.Send(QStringLiteral("in 0x001"));
        settings->SlotToRecord();
        if (!WaitUntil([&] { return out.Holds(0x001); }, kEventWaitMs))
            return -1;
        const qint64 ms = edge.elapsed();
        if (!WaitUntil([&] { return out.Holds(0x000); }, kEventWaitMs))
            return -1;
        board.Send(QStringLiteral("in 0x000"));
        const qint64 passes = w.Polling()->passes;
        WaitUntil([&] { return w.Polling()->passes > passes + 20; }, kEventWaitMs);
        const QLabel* line = ReadFaultShown(table);
        lines << (line ? line->text() : QString());
        settings->SlotToCommon();
        return ms;
    };
    constexpr int kCycles = 3;
    QList<qint64> free, held;
    for (int i = 0; i < kCycles; ++i)
        free << cycle();
    QCOMPARE(lines, QStringList(kCycles, QString()));
    lines.clear();
    qint64 pageWaits = -1;
    {
        LockHolder other(machine.dir + "/RECORD.db");
        QVERIFY(other.isHolding());
        const qint64 waitsBefore = SqliteWaits::OnThisThread();
        for (int i = 0; i < kCycles; ++i)
            held << cycle();
        pageWaits = SqliteWaits::OnThisThread() - waitsBefore;
    }
    std::fprintf(stderr, "cycle-start word after the edge with the Op-Record page opening, ms: RECORD.db free %s; "
                         "held %s\n",
                 qPrintable(msText(free)), qPrintable(msText(held)));
    for (qint64 ms : free + held)
        QVERIFY2(ms >= 0, "every cycle-start word reached the board");
    // A read that waited for the file would hold the window's thread (5 s a statement);
    // none waited at all. The figures above are the measurement.
    QCOMPARE(pageWaits, 0);
    QCOMPARE(lines, QStringList(kCycles, StoreReadLine("RECORD.db", "RECORD", StoreReadFault::Held)));

    // Free again: the page shows the file's lines.
    settings->SlotToRecord();
    QVERIFY(!ReadFaultShown(table));
    QVERIFY(table->model() && table->model()->rowCount() > 0);
    QVERIFY(board.Stop());
}

QTEST_MAIN(TestHeldStores)
#include "test_heldstores.moc"
