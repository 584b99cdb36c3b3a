// The orderly ends of the program while another program holds its stores: every row
// still waiting (cycle times, record lines, statistics counts) gets one last try,
// bounded in time; what still cannot go in is written whole to the log with the count
// lost. Through the settings screen's Exit, which ends the process past the event loop
// (run in a process of its own, since it ends the process it runs in), and before a
// reboot. The program's own end after whole machine cycles is the stop test's.
#include <QtTest>

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "cycle/darorodava.h"
#include "cycle/settingswindow.h"
#include "records/detectcyclesql.h"
#include "records/resstatisticsparam.h"
#include "settings/wizardparawidget.h"
#include "support/camerarig.h"
#include "support/cycleinstall.h"
#include "support/glogcapture.h"
#include "support/lockholder.h"
#include "support/simcameras.h"
#include "support/workdir.h"
#include "uikit/dialoganswer.h"
#include "uikit/windowseam.h"

namespace {

constexpr int kCameras = 2;
const char* const kChildMode = "MOULD_ORDERLY_END_CHILD";

}  // namespace

class TestOrderlyEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { FillLanStr(); }
    void settingsExit_data();
    void settingsExit();
    void settingsExitChild();
    void flushAllBeforeAReboot();
};

void TestOrderlyEnd::settingsExit_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("held to the end") << "held";
    QTest::newRow("freed before the end") << "freed";
}

void TestOrderlyEnd::settingsExit()
{
    QFETCH(QString, mode);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildMode), mode);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("settingsExitChild")});
    QVERIFY(child.waitForFinished(120000));
    const QString log = QString::fromUtf8(child.readAll());
    const QString dir = QRegularExpression(QStringLiteral("working directory (\\S+)")).match(log).captured(1);
    QVERIFY2(!dir.isEmpty(), qPrintable(log.right(3000)));
    // The ended process left its folder behind.
    const auto removeDir = qScopeGuard([&] { QDir(dir).removeRecursively(); });
    QVERIFY2(!log.contains("FAIL!"), qPrintable(log.mid(log.indexOf("FAIL!") - 200, 3000)));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    const QStringList cycleRows = LinesWith(log, "cycle time not stored in DetectCycle.db at the end: ");
    const QStringList recordRows = LinesWith(log, "record not stored in RECORD.db at the end: ");
    const QStringList statisticsRows = LinesWith(log, "statistics not stored in ResStatistics.db at the end: ");
    if (mode == "freed") {
        QVERIFY(cycleRows.isEmpty() && recordRows.isEmpty() && statisticsRows.isEmpty());
        QCOMPARE(CountOf(dir + "/DetectCycle.db", "select count(*) from detect_cycle where roundtime = '12.3'"), 3);
        QCOMPARE(CountOf(dir + "/RECORD.db", "select count(*) from RECORD where remarks = 'kept to the end'"), 1);
        // The settings screen's exit line, in the language in force.
        QCOMPARE(CountOf(dir + "/RECORD.db", QStringLiteral("select count(*) from RECORD where remarks in "
                                                            "('%1', '%2', '%3')")
                                                 .arg(LanStr(295, 0), LanStr(295, 1), LanStr(295, 2))),
                 1);
        QCOMPARE(CountOf(dir + "/ResStatistics.db",
                         "select count(*) from resstatistics where name = 'C1_D1' and value2 like '% 2 %'"),
                 1);
        return;
    }
    QCOMPARE(cycleRows.size(), 3);
    for (const char* start : {"10:15:01.000", "10:15:13.300", "10:15:25.600"})
        QCOMPARE(LinesWith(log, QStringLiteral("roundstart 2026-03-02 %1, roundtime 12.3").arg(start)).size(), 1);
    QCOMPARE(LinesWith(log, "3 cycle time(s) still waiting for DetectCycle.db at the end are lost").size(), 1);
    // The line of the test and the settings screen's own exit line.
    QCOMPARE(recordRows.size(), 2);
    QCOMPARE(LinesWith(log, "remarks kept to the end").size(), 1);
    QCOMPARE(LinesWith(log, "2 record(s) still waiting for RECORD.db at the end are lost").size(), 1);
    QCOMPARE(statisticsRows.size(), 1);
    QVERIFY2(statisticsRows.first().contains("name C1_D1, value1 '0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ', "
                                             "value2 '0 0 0 0 0 0 0 0 0 0 2 0 0 0 0 0 0 0 0 0 0 0 0 0 '"),
             qPrintable(statisticsRows.first()));
    QCOMPARE(LinesWith(log, "statistics: 2 counted result(s) not stored in ResStatistics.db at the end are lost").size(),
             1);
}

void TestOrderlyEnd::settingsExitChild()
{
    const QByteArray mode = qgetenv(kChildMode);
    if (mode.isEmpty())
        QSKIP("run by settingsExit in a process of its own");
    const GridMould mould(cv::Size(1280, 1024), true);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    bool installed = false;
    CameraRig rig(
        CycleInstall::Cameras(mould, kCameras),
        [](WizardPara& p) {
            CycleInstall::Settings(p, 2);
            p.enable_statistics = 1;
        },
        50, [&](const QString& d) { installed = CycleInstall::Write(d, mould, kCameras, screen); });
    std::fprintf(stderr, "working directory %s\n", qPrintable(rig.dir.path()));
    QVERIFY(installed);
    QVERIFY(gpResStatisticsParam && DetectCycleSQL::instance && rig.window->settings_widget);
    DaRoRodava& w = *rig.window;

    // Another program holds the three stores; cycle times, a record line and two counts
    // wait for them, as the cycle makes them.
    auto cycles = std::make_unique<LockHolder>(rig.dir.file("DetectCycle.db"));
    auto records = std::make_unique<LockHolder>(rig.dir.file("RECORD.db"));
    auto statistics = std::make_unique<LockHolder>(rig.dir.file("ResStatistics.db"));
    QVERIFY(cycles->isHolding() && records->isHolding() && statistics->isHolding());
    for (const char* start : {"2026-03-02 10:15:01.000", "2026-03-02 10:15:13.300", "2026-03-02 10:15:25.600"})
        QVERIFY(DetectCycleSQL::instance->insertDate({QString::fromLatin1(start), 12.3}));
    w.InsertRecord(QStringLiteral("kept to the end"));
    QVERIFY(!gpResStatisticsParam->Add(10, false, 1, 1));
    QVERIFY(!gpResStatisticsParam->Add(10, false, 1, 1));
    QCOMPARE(DetectCycleSQL::instance->WaitingCycles(), 3);
    QCOMPARE(w.record_queue.Waiting(), 1);
    if (mode == "freed") {
        cycles.reset();
        records.reset();
        statistics.reset();
    }
    // The settings screen opened, Exit answered yes: the process ends in it.
    w.show();
    OpenSettingsScreen(&w);
    QVERIFY(w.settings_widget->isVisible());
    SetDialogAnswerer([](QDialog*) { return 1; });
    static_cast<WizardParaWidget*>(w.settings_widget)->SlotExit();
    QFAIL("the settings screen's Exit came back");
}

void TestOrderlyEnd::flushAllBeforeAReboot()
{
    // The reboots the program orders (shut-down, language, time, update, group restore,
    // touch calibration, the lost-camera box, the camera-count change) close the
    // databases first through the window's FLushAll: the rows waiting get their last
    // try there.
    const GridMould mould(cv::Size(1280, 1024), true);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    bool installed = false;
    CameraRig rig(
        CycleInstall::Cameras(mould, 1), [](WizardPara& p) { CycleInstall::Settings(p, 2); }, 50,
        [&](const QString& d) { installed = CycleInstall::Write(d, mould, 1, screen); });
    QVERIFY(installed);
    GlogCapture log;
    {
        LockHolder cycles(rig.dir.file("DetectCycle.db"));
        LockHolder records(rig.dir.file("RECORD.db"));
        QVERIFY(cycles.isHolding() && records.isHolding());
        QVERIFY(DetectCycleSQL::instance->insertDate({QStringLiteral("2026-03-02 10:15:01.000"), 12.3}));
        rig.window->InsertRecord(QStringLiteral("before the reboot"));
        KitWindow::FlushAll();
    }
    QCOMPARE(log.Matching({"E ", "cycle time not stored in DetectCycle.db at the end: roundstart 2026-03-02 "
                                 "10:15:01.000, roundtime 12.3"})
                 .size(),
             1);
    QCOMPARE(log.Matching({"E ", "record not stored in RECORD.db at the end: ", "remarks before the reboot"}).size(), 1);
    QCOMPARE(DetectCycleSQL::instance->WaitingCycles(), 0);
    QCOMPARE(rig.window->record_queue.Waiting(), 0);
    delete DetectCycleSQL::instance;
}

QTEST_MAIN(TestOrderlyEnd)
#include "test_orderlyend.moc"
