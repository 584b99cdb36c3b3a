// Whole machine cycles of the real program: the simulated board raises the cycle input,
// two simulated cameras deliver a moulding, every camera's engine judges the mould stage
// and the board sees the outputs. A good mould is an OK cycle (clamping forbidden at the
// edge, allowed once judged); a foreign object stops the machine with the alarm
// (clamping stays forbidden), keeps the NG frame and image, counts it and is recorded;
// the safety door's re-detection on a good mould ends the alarm.
#include <QtTest>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstdio>
#include <memory>

#include "camera/cameraglobals.h"
#include "camera/cammerwidget.h"
#include "camera/failimages.h"
#include "core/appclock.h"
#include "core/catalogue.h"
#include "core/globals.h"
#include "core/iolinkglobals.h"
#include "core/wizardpara.h"
#include "camera/drawroiwidget.h"
#include "core/cycleglobals.h"
#include "cycle/cyclerules.h"
#include "cycle/darorodava.h"
#include "cycle/pollingloop.h"
#include "cycle/windowadapters.h"
#include "support/camerarig.h"
#include "support/glogcapture.h"
#include "support/runningclock.h"
#include "support/cycleinstall.h"
#include "netlink/linkseams.h"
#include "settings/helpwidget.h"
#include "support/simboardprocess.h"
#include "uikit/colorbutton.h"
#include "vision/cameraslotdata.h"
#include "vision/bmpfile.h"
#include "vision/cammersingleton.h"
#include "vision/imageglobals.h"
#include "vision/judgingseams.h"
#include "vision/paramroi.h"

namespace {

constexpr int kStage = CycleInstall::kMouldStage;
constexpr int kCameras = 2;
// Every wait below ends on its event (a frame shown, a word on the board); the limit
// only bounds a failing run, far above a machine busy on every core and the sanitizer
// build.
constexpr int kEventWaitMs = 60000;

// The interlock outputs 0..3 the board printed (the cavity outputs 4..7 stand inverted
// in the standard function), read without blocking the window's event loop.
struct InterlockOutputs {
    SimBoardProcess& board;
    QList<int> words;  // every change of the interlock outputs since the list was emptied
    int held = -1;     // what the board holds, -1 unknown

    void Read()
    {
        for (;;) {
            const QString line = board.WaitForLine(QStringLiteral("out "), 0);
            if (line.isEmpty())
                return;
            const int word = line.mid(4).toInt(nullptr, 16) & 0xF;
            if (word != held)
                words << word;
            held = word;
        }
    }
    QString Text() const
    {
        QStringList t;
        for (int word : words)
            t << QString::number(word, 16);
        return t.join(' ');
    }
    // The board holds word now (its answer to "out" and every change are read).
    bool Holds(int word)
    {
        Read();
        return held == word;
    }
};

// Sets the board's inputs and waits until the program's I/O thread has read them: a
// change it never saw makes no edge (after a fall it missed, the next rise is none).
bool SetInputs(SimBoardProcess& board, int word)
{
    board.Send(QStringLiteral("in 0x%1").arg(word, 3, 16, QLatin1Char('0')));
    return QTest::qWaitFor(
        [word] {
            QMutexLocker lock(pMutexIO);
            return (gDataIn & 0xFF) == word;
        },
        kEventWaitMs);
}

QStringList RecordTexts()
{
    QStringList texts;
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("dbRecord")));
    q.exec(QStringLiteral("select remarks from RECORD"));
    while (q.next())
        texts << q.value(0).toString();
    return texts;
}

// Results counted in the day's statistics file for a camera and stage, all hours.
int StoredCount(int camera, int stage, bool ok)
{
    int total = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("statisticsRead"));
        db.setDatabaseName(QStringLiteral("ResStatistics.db"));
        db.open();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select value1, value2 from resstatistics where name = ?"));
        q.addBindValue(QStringLiteral("C%1_D%2").arg(camera).arg(stage));
        if (q.exec() && q.next())
            for (const QString& n : q.value(ok ? 0 : 1).toString().split(' ', Qt::SkipEmptyParts))
                total += n.toInt();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("statisticsRead"));
    return total;
}

QList<double> CycleTimes()
{
    QList<double> times;
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("dbDetectCycle")));
    q.exec(QStringLiteral("select roundtime from detect_cycle"));
    while (q.next())
        times << q.value(0).toDouble();
    return times;
}

// The cameras' work frames show the given stored frame (compared where the foreign
// object lies, which tells the two apart).
bool WorkFramesShow(DaRoRodava& w, const cv::Mat& frame, cv::Point at, const QList<int>& cameras = {0, 1})
{
    for (int c : cameras) {
        const std::vector<unsigned char>& work = w.camera_widget[c]->slot_data->new_frame;
        if (work[size_t(at.y) * gImageW + at.x] != frame.at<unsigned char>(at))
            return false;
    }
    return true;
}

}  // namespace

class TestMachineCycle : public QObject {
    Q_OBJECT
private slots:
    void okCycleAlarmAndRecovery();
    void camerasJudgedSideBySideAsOneAfterAnother();
    void ngRingAndCaptureFrames();
    void cameraUnpluggedMidDelay_data();
    void cameraUnpluggedMidDelay();
    void inputRightAfterTheCameraIsBack_data();
    void inputRightAfterTheCameraIsBack();
};

void TestMachineCycle::okCycleAlarmAndRecovery()
{
    // A production day that does not roll over during the test; time moves on as it
    // does, so the cycle time is real.
    const RunningClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 15)));

    const GridMould mould(cv::Size(1280, 1024), true);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    SimBoardProcess board;
    bool installed = false;
    bool boardUp = false;
    CameraRig rig(
        CycleInstall::Cameras(mould, kCameras),
        [](WizardPara& p) { CycleInstall::Settings(p, 2); },
        50,
        [&](const QString& dir) {
            installed = CycleInstall::Write(dir, mould, kCameras, screen);
            // Eight help pages in each language, so that the alarm page is one of them.
            QImage page(8, 8, QImage::Format_RGB32);
            page.fill(Qt::white);
            for (const QString& folder : {QStringLiteral("/help/"), QStringLiteral("/help-en/")}) {
                QDir().mkpath(dir + folder);
                for (int i = 0; i < 8; ++i)
                    installed = installed && page.save(dir + folder + QStringLiteral("page%1.png").arg(i));
            }
            boardUp = board.Start(QStringLiteral("/dev/ttyS0"));
        });
    QVERIFY(installed && boardUp);
    DaRoRodava& w = *rig.window;
    QCOMPARE(numCamera, kCameras);
    for (int c = 0; c < kCameras; ++c)
        QCOMPARE(w.camera_widget[c]->active_roi->roi_count[kStage], 20);

    InterlockOutputs out{board, {}};
    QTRY_VERIFY_WITH_TIMEOUT(w.Polling()->passes > 10, kEventWaitMs);
    board.Send(QStringLiteral("out"));
    QTRY_VERIFY2_WITH_TIMEOUT(out.Holds(0), qPrintable(out.Text()), kEventWaitMs);
    QCOMPARE(rig.sim->Command(QStringLiteral("show all 1")), 0);
    const cv::Point object(1280 / 5 / 2, 1024 / 4 / 2);
    QTRY_VERIFY_WITH_TIMEOUT(WorkFramesShow(w, mould.clean, object), kEventWaitMs);

    // OK cycle: the edge forbids clamping, the judged mould stage allows it again.
    out.words.clear();
    QVERIFY(SetInputs(board, 0x001));
    QTRY_VERIFY_WITH_TIMEOUT(out.Holds(0) && !out.words.isEmpty(), kEventWaitMs);
    QCOMPARE(out.words, (QList<int>{0x001, 0x000}));
    for (int c = 0; c < kCameras; ++c) {
        QCOMPARE(gAllNum[c], 1);
        QCOMPARE(gFailNum[c], 0);
        QVERIFY(w.camera_widget[c]->slot_data->camera_ok);
        QCOMPARE(StoredCount(c, kStage, true), 1);
    }
    QCOMPARE(w.state.runState, 1);
    QVERIFY(w.state.displayState != 2);
    QVERIFY(SetInputs(board, 0x000));

    // Alarm: a foreign object in the first region of both cameras.
    QCOMPARE(rig.sim->Command(QStringLiteral("show all 2")), 0);
    QTRY_VERIFY_WITH_TIMEOUT(WorkFramesShow(w, mould.defect, object), kEventWaitMs);
    out.words.clear();
    QVERIFY(SetInputs(board, 0x001));
    QTRY_VERIFY_WITH_TIMEOUT(out.Holds(0x005), kEventWaitMs);
    QCOMPARE(out.words, (QList<int>{0x001, 0x005}));
    QCOMPARE(w.state.runState, 3);
    QCOMPARE(w.state.displayState, 2);
    // The region editor is open on the live image of the alarm.
    QVERIFY(w.roi_widget->isVisibleTo(&w));
    QCOMPARE(gSource, 1);
    // Its help opens the help screen on the alarm page.
    gHelpC = 0;
    w.roi_widget->btn_help->click();
    QCOMPARE(gHelpC, kHelpAlarmPage);
    QVERIFY(w.help_widget->isVisibleTo(&w));
    w.help_widget->hide();
    const bool ok[8] = {};
    QCOMPARE(RecordTexts().count(AlarmLine(ok, kCameras, false)), 1);
    for (int c = 0; c < kCameras; ++c) {
        CammerWidget* view = w.camera_widget[c];
        QCOMPARE(gFailNum[c], 1);
        QVERIFY(!view->slot_data->roi_ok[kStage][0]);
        QCOMPARE(view->active_roi->roi_ng_count[kStage][0], 1);
        // The corrected NG frame is kept in the stage's ring, and the view blinks.
        QCOMPARE(view->ng_count[kStage], 1);
        QVERIFY(view->ng_image[kStage][0] == view->slot_data->detect_frame);
        QVERIFY(view->alarm_timer->isActive());
        // The NG image is rendered and held while the alarm is open.
        QCOMPARE(w.state.imageState[c][kStage], 3);
        QImage image;
        QVERIFY(LoadFailImage(c, kStage, 0, &image));
        QCOMPARE(StoredCount(c, kStage, false), 1);
    }
    // Every start stored a cycle time; the second one is the OK cycle's length.
    const QList<double> times = CycleTimes();
    QCOMPARE(times.size(), 2);
    QVERIFY(times[1] > 0);

    // Re-detection on the safety door with the mould cleared: the alarm ends, clamping
    // and the alarm output go off and the NG image gets its re-detection caption.
    QCOMPARE(rig.sim->Command(QStringLiteral("show all 1")), 0);
    QTRY_VERIFY_WITH_TIMEOUT(WorkFramesShow(w, mould.clean, object), kEventWaitMs);
    out.words.clear();
    QVERIFY(SetInputs(board, 0x002));
    QTRY_VERIFY_WITH_TIMEOUT(out.Holds(0x000), kEventWaitMs);
    QCOMPARE(w.state.displayState, 1);  // the re-detected stage's result display
    QCOMPARE(w.state.runState, 1);
    QVERIFY(!w.roi_widget->isVisibleTo(&w));
    QCOMPARE(gSource, -1);
    for (int c = 0; c < kCameras; ++c) {
        QVERIFY(w.camera_widget[c]->slot_data->camera_ok);
        // NG and OK image both went to the saver.
        QCOMPARE(w.state.imageState[c][kStage], 0);
    }
    QVERIFY(SetInputs(board, 0x000));
    QVERIFY(board.Stop());
}

void TestMachineCycle::camerasJudgedSideBySideAsOneAfterAnother()
{
    // Four cameras, the second and fourth with a foreign object; the fourth and the
    // second also hold a region outside the frame, which the judging records. The
    // verdicts, the record lines and the plant link's region list must be those of
    // judging one camera after the other, in camera order.
    constexpr int kFour = 4;
    const GridMould mould(cv::Size(1280, 1024), true);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    std::vector<SimCameras::Camera> cameras = CycleInstall::Cameras(mould, kFour);
    for (int c : {1, 3})
        std::swap(cameras[size_t(c)].images[0], cameras[size_t(c)].images[1]);
    bool installed = false;
    CameraRig rig(
        cameras, [](WizardPara& p) { CycleInstall::Settings(p, 0); }, 50,
        [&](const QString& dir) { installed = CycleInstall::Write(dir, mould, kFour, screen); });
    QVERIFY(installed);
    DaRoRodava& w = *rig.window;
    QCOMPARE(numCamera, kFour);
    QCOMPARE(rig.sim->Command(QStringLiteral("show all 1")), 0);
    const cv::Point object(1280 / 5 / 2, 1024 / 4 / 2);
    QTRY_VERIFY_WITH_TIMEOUT(
        WorkFramesShow(w, mould.clean, object, {0, 2}) && WorkFramesShow(w, mould.defect, object, {1, 3}),
        kEventWaitMs);
    w.run_timer->stop();  // the work frames stay as they are

    for (int c : {3, 1}) {
        CammerSingleton& record = *w.camera_widget[c]->active_roi;
        const int extra = record.roi_count[kStage]++;
        record.algorithm[kStage][extra] = record.algorithm[kStage][0];
        record.roi_type[kStage][extra] = CammerSingleton::kRect;
        ClustomRect& outside = record.rect_shape[kStage][extra];
        outside.left = outside.top = 3000;
        outside.right = outside.bottom = 3100;
    }
    // (A region outside the frame has no mask that fits its box.)
    // Results are collected for the plant link as in a cycle it reports.
    const int savedLink = gpWPara->cnt_net_enable;
    gpWPara->cnt_net_enable = 1;
    const JudgingSeams::IntHook savedTrigger = JudgingSeams::SetCycleTriggerHook([] { return 1; });
    w.state.curStage = kStage;

    struct Judged {
        QStringList records;
        QList<param_roi> regions;
        QList<bool> cameraOk;
        QList<int> values;
    };
    WindowCycleCameras judging(w);
    auto judge = [&](bool sideBySide) {
        rig.records.clear();
        g_listParamROI.clear();
        if (sideBySide) {
            judging.JudgeStage({0, 1, 2, 3}, kStage, false);
        } else {
            for (int c = 0; c < kFour; ++c)
                judging.Judge(c, kStage, false);
        }
        Judged j{rig.records, g_listParamROI, {}, {}};
        for (int c = 0; c < kFour; ++c) {
            const CameraSlotData& d = *w.camera_widget[c]->slot_data;
            j.cameraOk << d.camera_ok;
            for (int r = 0; r < 21; ++r)
                j.values << (d.roi_ok[kStage][r] ? 1 : -1) * d.roi_value[kStage][r];
        }
        return j;
    };
    const Judged serial = judge(false);
    const Judged sideBySide = judge(true);
    JudgingSeams::SetCycleTriggerHook(savedTrigger);
    gpWPara->cnt_net_enable = savedLink;
    g_listParamROI.clear();

    QCOMPARE(serial.cameraOk, (QList<bool>{true, false, true, false}));
    QCOMPARE(serial.records, (QStringList{QStringLiteral("REG RUN ERROR = 1, 1, -1"),
                                          QStringLiteral("REG RUN ERROR = 3, 1, -1")}));
    QCOMPARE(serial.regions.size(), 4 * 20);  // a region that cannot be judged reports nothing
    QCOMPARE(sideBySide.cameraOk, serial.cameraOk);
    QCOMPARE(sideBySide.values, serial.values);
    QCOMPARE(sideBySide.records, serial.records);
    QVERIFY(sideBySide.regions == serial.regions);
}

void TestMachineCycle::ngRingAndCaptureFrames()
{
    const GridMould mould(cv::Size(1280, 1024), true);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    bool installed = false;
    CameraRig rig(
        CycleInstall::Cameras(mould, 1), [](WizardPara& p) { CycleInstall::Settings(p, 0); }, 50,
        [&](const QString& dir) { installed = CycleInstall::Write(dir, mould, 1, screen); });
    QVERIFY(installed);
    DaRoRodava& w = *rig.window;
    QCOMPARE(numCamera, 1);
    w.run_timer->stop();
    WindowCycleCameras cameras(w);
    CameraSlotData& d = *w.camera_widget[0]->slot_data;
    CammerWidget& view = *w.camera_widget[0];

    // The ring keeps the three newest corrected NG frames of the stage, oldest overwritten.
    for (int n = 1; n <= 7; ++n) {
        std::fill(d.detect_frame.begin(), d.detect_frame.end(), static_cast<unsigned char>(n));
        cameras.PushNgFrame(0, kStage);
    }
    QCOMPARE(view.ng_image[kStage].size(), size_t(3));
    QCOMPARE(int(view.ng_image[kStage][0][0]), 7);
    QCOMPARE(int(view.ng_image[kStage][1][5000]), 5);
    QCOMPARE(int(view.ng_image[kStage][2][0]), 6);
    QVERIFY(view.ng_count[kStage] >= 3 && view.ng_count[kStage] % 3 == 7 % 3);
    QCOMPARE(view.ng_count[kStage - 1], 0);

    // Capture mode: the work frame as raw image ringNo of the stage, whole.
    for (size_t i = 0; i < d.new_frame.size(); ++i)
        d.new_frame[i] = static_cast<unsigned char>(i * 7 + i / 1280);
    cameras.SaveOriginal(0, kStage, 199);
    BmpPixels stored;
    QVERIFY(ReadBmp(rig.dir.file(QStringLiteral("originalimage/cammer12/template199.bmp")), &stored));
    QCOMPARE(stored.depth, 8);
    QVERIFY(stored.bytes == d.new_frame);
    cameras.SaveOriginal(0, kStage, 200);
    QVERIFY(!QFile::exists(rig.dir.file(QStringLiteral("originalimage/cammer12/template200.bmp"))));

    // The plant link's region messages read the record the view judges with.
    QCOMPARE(LinkSeams::ActiveRegionRecord(0), view.active_roi);
    QCOMPARE(LinkSeams::ActiveRegionRecord(1), nullptr);

    // Resampling's flag and the NG blink.
    view.retrain_needed[kStage] = true;
    QVERIFY(cameras.RetrainNeeded(0, kStage) && !cameras.RetrainNeeded(0, kStage - 1));
    cameras.ClearRetrainNeeded(0, kStage);
    QVERIFY(!view.retrain_needed[kStage]);
    d.camera_ok = false;
    cameras.StartNgBlink(0);
    QCOMPARE(view.alarm_timer->interval(), 1000);
    QVERIFY(view.alarm_timer->isActive());
}

void TestMachineCycle::cameraUnpluggedMidDelay_data()
{
    QTest::addColumn<bool>("pulse");
    QTest::addColumn<int>("cameras");
    QTest::addColumn<int>("framesBefore");  // camera 2's frames after the edge before it goes
    QTest::addColumn<bool>("cameraCheck");  // the library's report of the loss is acted on at once
    QTest::newRow("level, 2 cameras, unplugged 0.3 s into the delay") << false << 2 << 3 << false;
    QTest::newRow("pulse, 4 cameras, unplugged 0.1 s into the delay") << true << 4 << 1 << false;
    // The set is closed at the loss, before the stage's moment: camera 1 has no frame of
    // it either, but only camera 2 failed.
    QTest::newRow("level, 2 cameras, camera check on") << false << 2 << 3 << true;
}

void TestMachineCycle::cameraUnpluggedMidDelay()
{
    // The cameras at 10 fps, the mould stage 1.0 s after the cycle input, the camera check
    // off: camera 2 delivers after the edge and is then unplugged in the simulated
    // library. The stage is judged on frames of the end of its delay, which camera 2
    // never gives: the machine stays held until the wait for it runs out, and then the
    // loss and the alarm name camera 2 alone.
    QFETCH(bool, pulse);
    QFETCH(int, cameras);
    QFETCH(int, framesBefore);
    QFETCH(bool, cameraCheck);
    const GridMould mould(cv::Size(1280, 1024), true);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    SimBoardProcess board;
    bool installed = false;
    CameraRig rig(
        CycleInstall::Cameras(mould, cameras),
        [pulse, cameraCheck](WizardPara& p) {
            CycleInstall::Settings(p, 10);
            p.enable_camera_check = cameraCheck ? 1 : 0;
            p.enable_ok_ng_pulse = pulse ? 1 : 0;
            p.mold_pulse = pulse ? 3 : 0;
        },
        10,
        [&](const QString& dir) {
            installed = CycleInstall::Write(dir, mould, cameras, screen) && board.Start(QStringLiteral("/dev/ttyS0"));
        });
    QVERIFY(installed);
    DaRoRodava& w = *rig.window;
    QCOMPARE(numCamera, cameras);
    InterlockOutputs out{board, {}};
    QTRY_VERIFY_WITH_TIMEOUT(w.Polling()->passes > 10, kEventWaitMs);
    QCOMPARE(rig.sim->Command(QStringLiteral("show all 1")), 0);
    const cv::Point object(1280 / 5 / 2, 1024 / 4 / 2);
    QList<int> all;
    for (int c = 0; c < cameras; ++c)
        all << c;
    QTRY_VERIFY_WITH_TIMEOUT(WorkFramesShow(w, mould.clean, object, all), kEventWaitMs);
    board.Send(QStringLiteral("out"));
    QTRY_VERIFY_WITH_TIMEOUT(out.Holds(0), kEventWaitMs);

    out.words.clear();
    QElapsedTimer sinceEdge;
    const int passesBefore = int(w.Polling()->passes);
    QVERIFY(SetInputs(board, 0x001));
    QTRY_VERIFY_WITH_TIMEOUT(w.state.countdownState == 1 || w.Polling()->passes > passesBefore + 400, kEventWaitMs);
    sinceEdge.start();
    QCOMPARE(w.state.countdownState, 1);
    const int framesAtEdge = w.state.frameCount[1];
    QTRY_VERIFY_WITH_TIMEOUT(w.state.frameCount[1] >= framesAtEdge + framesBefore, kEventWaitMs);
    QCOMPARE(rig.sim->Command(QStringLiteral("unplug 2")), 0);
    const qint64 unpluggedMs = sinceEdge.elapsed();
    // The loss comes with the end of the stage's wait for camera 2 (about 2 s), never
    // after the stage was judged, as the no-frame check's would (more than 5 s after the
    // unplug): when the stage is judged the set is lost already. The stage judges and
    // declares on the window's thread, the one that looks here.
    QTRY_VERIFY_WITH_TIMEOUT(gisLost != 0 || w.state.countdownState == 2, kEventWaitMs);
    const qint64 lostMs = sinceEdge.elapsed();
    QVERIFY2(gisLost != 0, "the stage was judged before camera 2 was taken as lost");
    QTRY_COMPARE_WITH_TIMEOUT(w.state.countdownState, 2, kEventWaitMs);
    // Without the camera check the stage found the set whole and waited camera 2 out;
    // with it the library's report closed the set before the stage looked.
    QCOMPARE(w.state.closedAtLoss[kStage], cameraCheck ? 1 : 0);
    QVERIFY(SetInputs(board, 0x000));
    QTRY_VERIFY_WITH_TIMEOUT(out.Holds(pulse ? 0x004 : 0x005), kEventWaitMs);
    // The window's message handler takes qInfo; the figures go to the test's output.
    std::fprintf(stderr, "camera 2 unplugged %lld ms after the edge was seen, lost at %lld ms; board words %s\n",
                 unpluggedMs, lostMs, qPrintable(out.Text()));
    // Nothing but forbids from the edge on: never the clamp allowed, in the pulse mode
    // never an OK pair.
    for (int word : out.words)
        QVERIFY2(pulse ? (word & 3) == 0 : (word & 1) != 0, qPrintable(out.Text()));
    const QStringList records = RecordTexts() + rig.records;
    QCOMPARE(records.count(LanStr(332).arg(gLost).arg(2)), 1);
    if (!pulse) {
        // The stage's alarm line names camera 2 alone.
        const bool ok[8] = {true, false, true, true, true, true, true, true};
        const bool none[8] = {};
        QVERIFY2(records.contains(AlarmLine(ok, cameras, false)), qPrintable(records.join(" | ")));
        QVERIFY2(!records.contains(AlarmLine(none, cameras, false)), qPrintable(records.join(" | ")));

        // A safety-door pulse while camera 2 is still lost, then the camera is back: no
        // pass read the inputs meanwhile, so the pulse re-detects nothing after the
        // return; a door pulse after it does.
        GlogCapture log;
        const auto doorPulse = [&] {
            QVERIFY(SetInputs(board, 0x002));
            QVERIFY(SetInputs(board, 0x000));
        };
        doorPulse();
        QVERIFY(gisLost != 0);
        QCOMPARE(rig.sim->Command(QStringLiteral("replug 2")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(gisLost == 0, kEventWaitMs);
        const qint64 backAt = w.Polling()->passes;
        QTRY_VERIFY_WITH_TIMEOUT(w.Polling()->passes > backAt + 300, kEventWaitMs);
        QCOMPARE(w.state.displayState, 2);
        QVERIFY2(out.Holds(0x005), qPrintable(out.Text()));
        QCOMPARE(log.Matching({QStringLiteral("2 changed"), QStringLiteral("not taken")}).size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(WorkFramesShow(w, mould.clean, object, all), kEventWaitMs);
        doorPulse();
        QTRY_VERIFY_WITH_TIMEOUT(w.state.displayState != 2, kEventWaitMs);
    }
    QVERIFY(board.Stop());
}

void TestMachineCycle::inputRightAfterTheCameraIsBack_data()
{
    QTest::addColumn<bool>("pulse");
    QTest::addColumn<bool>("door");  // unplugged mid-delay, the door re-detects; else unplugged idle, a cycle input
    QTest::newRow("level, the door in the alarm of the loss") << false << true;
    QTest::newRow("pulse, the door after a loss in the delay") << true << true;
    QTest::newRow("level, a cycle input") << false << false;
    QTest::newRow("pulse, a cycle input") << true << false;
}

void TestMachineCycle::inputRightAfterTheCameraIsBack()
{
    // Camera 2 is unplugged (mid-delay, so that the loss ends in the level mode's alarm,
    // or while the machine waits, the library reporting it) and plugged back. An input
    // sent as soon as the "Camera Restart" record is written is no input of the loss:
    // the door re-detects (or, without the alarm, judges the mould stage) at once, a
    // cycle input starts its cycle, judged on frames taken after it.
    QFETCH(bool, pulse);
    QFETCH(bool, door);
    const GridMould mould(cv::Size(1280, 1024), true);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    SimBoardProcess board;
    bool installed = false;
    CameraRig rig(
        CycleInstall::Cameras(mould, kCameras),
        [pulse, door](WizardPara& p) {
            CycleInstall::Settings(p, 10);
            p.enable_camera_check = door ? 0 : 1;
            p.enable_trigger_safety = 1;
            p.enable_ok_ng_pulse = pulse ? 1 : 0;
            p.mold_pulse = pulse ? 3 : 0;
        },
        10,
        [&](const QString& dir) {
            installed = CycleInstall::Write(dir, mould, kCameras, screen) && board.Start(QStringLiteral("/dev/ttyS0"));
        });
    QVERIFY(installed);
    DaRoRodava& w = *rig.window;
    InterlockOutputs out{board, {}};
    QTRY_VERIFY_WITH_TIMEOUT(w.Polling()->passes > 10, kEventWaitMs);
    QCOMPARE(rig.sim->Command(QStringLiteral("show all 1")), 0);
    const cv::Point object(1280 / 5 / 2, 1024 / 4 / 2);
    QTRY_VERIFY_WITH_TIMEOUT(WorkFramesShow(w, mould.clean, object), kEventWaitMs);
    board.Send(QStringLiteral("out"));
    QTRY_VERIFY_WITH_TIMEOUT(out.Holds(0), kEventWaitMs);

    if (door) {
        const int passesBefore = int(w.Polling()->passes);
        QVERIFY(SetInputs(board, 0x001));
        QTRY_VERIFY_WITH_TIMEOUT(w.state.countdownState == 1 || w.Polling()->passes > passesBefore + 400,
                                 kEventWaitMs);
        QCOMPARE(w.state.countdownState, 1);
        // The input falls before the loss: nothing the inputs do during it is dropped.
        QVERIFY(SetInputs(board, 0x000));
        const int framesAtEdge = w.state.frameCount[1];
        QTRY_VERIFY_WITH_TIMEOUT(w.state.frameCount[1] >= framesAtEdge + 3, kEventWaitMs);
    }
    QCOMPARE(rig.sim->Command(QStringLiteral("unplug 2")), 0);
    QTRY_VERIFY_WITH_TIMEOUT(gisLost != 0, kEventWaitMs);
    if (door && !pulse)
        QTRY_VERIFY_WITH_TIMEOUT(w.state.displayState == 2, kEventWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(out.Holds(pulse ? 0x004 : (door ? 0x005 : 0x001)), kEventWaitMs);
    const int judged = gAllNum[0];
    const int cycles = int(CycleTimes().size());

    GlogCapture log;
    QCOMPARE(rig.sim->Command(QStringLiteral("replug 2")), 0);
    QTRY_VERIFY_WITH_TIMEOUT(gisLost == 0, kEventWaitMs);
    QVERIFY((RecordTexts() + rig.records).contains(QStringLiteral("Camera Restart")));
    // The pass that brought the set back re-armed the loop at its usual pace.
    QCOMPARE(w.run_timer->interval(), PollingLoop::kPassMs);
    out.words.clear();
    QVERIFY(SetInputs(board, door ? 0x002 : 0x001));
    QVERIFY(SetInputs(board, 0x000));
    if (door && !pulse) {
        QTRY_VERIFY_WITH_TIMEOUT(w.state.displayState != 2, kEventWaitMs);
    } else if (!door) {
        QTRY_VERIFY_WITH_TIMEOUT(gAllNum[0] > judged, kEventWaitMs);
        QCOMPARE(CycleTimes().size(), cycles + 1);
    }
    // Judged OK on frames of camera 2 after its return: the alarm off, the clamp allowed.
    QTRY_VERIFY2_WITH_TIMEOUT(out.Holds(0), qPrintable(out.Text()), kEventWaitMs);
    QVERIFY(w.state.displayState != 2);
    QCOMPARE(gisLost, 0);
    for (int c = 0; c < kCameras; ++c)
        QVERIFY(w.camera_widget[c]->slot_data->camera_ok);
    QVERIFY2(log.Matching({QStringLiteral("not taken")}).isEmpty(), qPrintable(log.Lines().join(" | ")));
    QVERIFY(board.Stop());
}

QTEST_MAIN(TestMachineCycle)
#include "test_machinecycle.moc"
