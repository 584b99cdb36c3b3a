// The main window built in a fresh working directory with the simulated board and two
// simulated cameras: start values, output sequence, folders, records, image numbering,
// the record date, every timer armed; and a broken PARAM.db that stops the start.
#include <QtTest>

#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "camera/cameraglobals.h"
#include "camera/cammerwidget.h"
#include "vision/cameraslotdata.h"
#include "core/appclock.h"
#include "core/catalogue.h"
#include "core/controlport.h"
#include "core/globals.h"
#include "core/iolinkglobals.h"
#include "core/ioport.h"
#include "core/paneldevice.h"
#include "core/windowlink.h"
#include "core/wizardpara.h"
#include "core/wizardpararows.h"
#include "core/cycleglobals.h"
#include "cycle/cycleadapters.h"
#include "cycle/cyclepaths.h"
#include "cycle/darorodava.h"
#include "cycle/detectioncycle.h"
#include "cycle/indexbutton.h"
#include "cycle/pollingloop.h"
#include "settings/wizardparawidget.h"
#include "cycle/settingswindow.h"
#include "netlink/linkframe.h"
#include "support/linkrig.h"
#include "support/simboardprocess.h"
#include "support/simcameras.h"
#include "support/workdir.h"
#include "uikit/dialoganswer.h"
#include "uikit/kitglobals.h"
#include "vision/imageglobals.h"
#include "uikit/messagebox.h"
#include "records/copy2movedisk.h"
#include "uikit/checkbox.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

namespace {

// Stores settings into the working directory's PARAM.db before the window loads them.
void StoreSettings(const std::function<void(WizardPara&)>& change)
{
    {
        QSqlDatabase param = QSqlDatabase::addDatabase("QSQLITE", "settingsPrep");
        param.setDatabaseName("PARAM.db");
        QSqlDatabase serial = QSqlDatabase::addDatabase("QSQLITE", "serialPrep");
        serial.setDatabaseName("SN.db");
        QVERIFY(param.open() && serial.open());
        WizardPara para;
        LoadParamRows(para, param, serial);
        change(para);
        QVERIFY(SaveParamRows(para, param));
        param.close();
        serial.close();
    }
    QSqlDatabase::removeDatabase("settingsPrep");
    QSqlDatabase::removeDatabase("serialPrep");
}

QStringList RecordTexts()
{
    QStringList texts;
    QSqlDatabase db = QSqlDatabase::database("dbRecord");
    QSqlQuery q(db);
    q.exec("select remarks from RECORD");
    while (q.next())
        texts << q.value(0).toString();
    return texts;
}

// Answers every modal box with no and keeps its text.
struct BoxAnswers {
    QStringList texts;
    DialogAnswerer previous;
    BoxAnswers()
    {
        previous = SetDialogAnswerer([this](QDialog* box) {
            if (auto* warn = qobject_cast<WarnBox*>(box))
                texts << warn->text();
            else if (auto* choose = qobject_cast<ChooseBox*>(box))
                texts << choose->text();
            return 0;
        });
    }
    ~BoxAnswers() { SetDialogAnswerer(previous); }
};

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void startUpWithBoardAndTwoCameras();
    void outputsAtStartUp_data();
    void outputsAtStartUp();
    void recordDateFromTimeTxt();
    void brokenParamDbStopsTheStart();
    void pathsAndImageNumbers();
    void mainScreen();
    void versionRecordAndHeartbeatLamp();
    void plantLinkHearsStartStopAndSavedImages();
    void settingsConfirmRefreshesTheButtonBar();
    void settingsConfirmOfANewDetectionCount();
    void settingsCountResetClearsTheStoredCounts();
};

void TestMainWindow::initTestCase()
{
    FillLanStr();
    pMutexIO = new QMutex;
    pMutexSaveFail = new QMutex;
    for (auto& m : pMutex)
        m = new QMutex;
}

void TestMainWindow::cleanup()
{
    // The program opens the board's port once per process, at the path under the
    // working directory of the first window; every test here has a directory and a
    // board of its own, so the next window opens the port anew.
    delete gpCom;
    gpCom = nullptr;
}

void TestMainWindow::startUpWithBoardAndTwoCameras()
{
    WorkDir wd;
    QVERIFY(wd.isValid());
    SimBoardProcess board;
    QVERIFY(board.Start("/dev/ttyS0"));
    // Each camera alternates two uniform frames: a frame mixed of two shows at once.
    SimCameras cameras({{7, "HK001", {UniformImage({1280, 1024}, 60), UniformImage({1280, 1024}, 61)}, true},
                        {7, "HK002", {UniformImage({1280, 1024}, 120), UniformImage({1280, 1024}, 121)}, true}});
    // Images left by an earlier run: the numbering goes on after the highest.
    wd.writeText("alarmimage/camera1/detect1/NG/0000000041_2026-01-01_10.00.00.000.jpg", "x");
    wd.writeText("alarmimage/camera1/detect1/NG/0000000003_2026-01-01_09.00.00.000.jpg", "x");
    wd.writeText("alarmimage/camera2/detect3/OK/0000000007_2026-01-01_10.00.00.000.jpg", "x");

    BoxAnswers boxes;
    DaRoRodava window;
    QVERIFY(!window.StartFailed());
    QCOMPARE(gpWin, &window);
    QCOMPARE(MainWindowLink().window, &window);
    QCOMPARE(gFindCamera, 2);
    QCOMPARE(numCamera, 2);
    QVERIFY(boxes.texts.isEmpty());

    const CycleState& s = window.state;
    QCOMPARE(s.runState, 1);
    QCOMPARE(s.displayState, 0);
    QCOMPARE(s.countdownState, 3);
    QCOMPARE(s.loginLevel, 0);
    QCOMPARE(s.curStage, StartStage(*gpWPara, gDNum));
    QCOMPARE(s.manualStage, gDNum);
    QCOMPARE(s.latchedInput, -1);
    QCOMPARE(s.pendingInput, -1);
    QCOMPARE(s.forcedStage, -1);
    QCOMPARE(s.customOutput, -1);
    QCOMPARE(s.cameraOkInCycle[7], 1);
    QCOMPARE(s.shownCamera, numCamera == 1 ? 0 : numCamera);
    // The views are laid out at start-up: with two cameras the grid's cells are half
    // the screen wide.
    if (numCamera == 2) {
        QCOMPARE(s.viewScaleX, double(gShowW / 2) / gImageW);
        QCOMPARE(s.layoutScaleX, double(gShowW / 2) / gShowW);
        QCOMPARE(window.camera_widget[1]->geometry(), QRect(gShowW / 2, 0, gShowW / 2, gShowH));
    } else {
        QCOMPARE(s.viewScaleX, double(gShowAW));
    }
    QCOMPARE(s.greyTable.size(), 256);
    QCOMPARE(s.greyTable[200], qRgb(200, 200, 200));
    QCOMPARE(s.nextImageNo, qint64(42));

    // Folder tree of every counted camera and stage; the found cameras are counted even
    // while no slot opened them.
    QVERIFY(numCamera >= 1);
    for (int c = 1; c <= numCamera; ++c) {
        for (int st = 1; st <= 8; ++st) {
            QVERIFY(QDir(wd.file(QString("alarmimage/camera%1/detect%2/NG").arg(c).arg(st))).exists());
            QVERIFY(QDir(wd.file(QString("alarmimage/camera%1/detect%2/OK").arg(c).arg(st))).exists());
            QVERIFY(QDir(wd.file(QString("cammer%1%2").arg(c).arg(st))).exists());
            QVERIFY(QDir(wd.file(QString("originalimage/cammer%1%2").arg(c).arg(st))).exists());
            QVERIFY(gpFailImage[c - 1][st - 1][0] && gpFailImage[c - 1][st - 1][1]);
        }
    }
    QVERIFY(QDir(wd.file(QString("alarmimage/camera%1").arg(numCamera + 1))).exists() == false);
    QVERIFY(QDir(wd.file("RECORD")).exists());
    QVERIFY(QDir(wd.file("ResStatistics")).exists());

    QVERIFY(RecordTexts().contains(LanStr(150).arg(numCamera)));
    QVERIFY(!gpWarnBox->isVisible());  // the "initializing" box is gone

    // Every timer of the window runs with its period.
    QVERIFY(window.run_timer->isActive() && window.run_timer->isSingleShot());
    QCOMPARE(window.run_timer->interval(), 5);
    QCOMPARE(window.date_timer->interval(), 60000);
    QVERIFY(window.date_timer->isActive());
    QCOMPARE(window.detect_cycle_timer->interval(), 60000);
    QVERIFY(window.detect_cycle_timer->isActive());
    QCOMPARE(window.fps_timer->interval(), 1000);
    QVERIFY(window.fps_timer->isActive());

    // The loop runs: the first pass comes and re-arms the timer with 3 ms.
    QTRY_VERIFY(window.Polling()->passes > 0);
    QTRY_COMPARE(window.run_timer->interval(), PollingLoop::kPassMs);

    // A frame waiting in a slot's capture buffer is in its work frame, whole, after one pass.
    window.run_timer->stop();
    for (int slot = 0; slot < 2; ++slot) {
        QTRY_VERIFY(isImageFill[slot]);
        const int before = window.state.frameCount[slot];
        window.Run();
        QCOMPARE(window.state.frameCount[slot], before + 1);
        const std::vector<unsigned char>& work = window.camera_widget[slot]->slot_data->new_frame;
        QCOMPARE(work.size(), size_t(1280 * 1024));
        const unsigned char first = work[0];
        QVERIFY(first == 60 + 60 * slot || first == 61 + 60 * slot);
        QVERIFY(std::all_of(work.begin(), work.end(), [first](unsigned char b) { return b == first; }));
    }

    // The cycle judges a stage through the slot's own engine and shows the judged frame.
    CammerWidget* second = window.camera_widget[1];
    second->slot_data->camera_ok = false;
    window.Cycle()->RunAlgorithm(1, 1);
    QVERIFY(second->slot_data->camera_ok);  // no region: the camera is OK
    QCOMPARE(window.state.curStage, 1);
    QVERIFY(second->show_frame[0] == 120 || second->show_frame[0] == 121);
    QCOMPARE(second->show_image.pixel(640, 512), qRgb(second->show_frame[0], second->show_frame[0], second->show_frame[0]));
    QVERIFY(board.Stop());
}

void TestMainWindow::outputsAtStartUp_data()
{
    QTest::addColumn<int>("pulseMode");
    QTest::addColumn<int>("cutOnTime");
    QTest::addColumn<int>("moldPulse");
    QTest::addColumn<QList<bool>>("clampSequence");  // output 0 at each change of the word
    QTest::newRow("plain") << 0 << 0 << 0 << QList<bool>{true, false};
    QTest::newRow("cut on time, no pulse") << 0 << 1 << 0 << QList<bool>{true, false};
    // The clamp is never released between the start's words.
    QTest::newRow("cut on time with a clamp pulse") << 0 << 1 << 5 << QList<bool>{true};
    // Output 0 reports an OK pair: nothing but a judging switches it on.
    QTest::newRow("pulse mode, cut on time") << 1 << 1 << 5 << QList<bool>{};
}

void TestMainWindow::outputsAtStartUp()
{
    QFETCH(int, pulseMode);
    QFETCH(int, cutOnTime);
    QFETCH(int, moldPulse);
    QFETCH(QList<bool>, clampSequence);
    WorkDir wd;
    // A board that answers: without one the link counts as lost once the start has
    // taken longer than the loss limit (as on a loaded machine), and a lost link rightly
    // keeps clamping forbidden. A loss an earlier window left behind goes too.
    SimBoardProcess board;
    QVERIFY(board.Start("/dev/ttyS0"));
    gisLostCom = 0;
    StoreSettings([&](WizardPara& p) {
        p.enable_ok_ng_pulse = pulseMode;
        p.is_cut_ontime = cutOnTime;
        p.mold_pulse = moldPulse;
        p.mold_cutoff = 0;
        p.is_cut_ontime_thimble = 0;
    });
    QList<int> words;
    const PublishTrace previous = SetPublishTrace([&](int word) { words << word; });
    BoxAnswers boxes;
    {
        DaRoRodava window;
        SetPublishTrace(previous);
        // The first word is the port's own all-off; then the window's.
        QVERIFY(!words.isEmpty());
        const int inverted0 = gpWPara->output_initial_state[0] ? 1 : 0;
        // The same word published again (the I/O thread's timing) is no change.
        QList<int> changes{words[0]};
        for (int i = 1; i < words.size(); ++i)
            if (words[i] != changes.last())
                changes << words[i];
        QList<bool> clamp;
        for (int i = 1; i < changes.size(); ++i)
            clamp << (((changes[i] & 1) ^ inverted0) != 0);
        QCOMPARE(clamp, clampSequence);
        // StartDetect leaves every other output off.
        QCOMPARE(words.last() & ~1, changes[0] & ~1);
    }
    SetPublishTrace(previous);
    QVERIFY(board.Stop());
}

void TestMainWindow::recordDateFromTimeTxt()
{
    BoxAnswers boxes;
    {
        WorkDir wd;
        QFile::remove("time.txt");
        DaRoRodava window;
        QCOMPARE(window.state.recordDate, AppNow().date().toString("yyyy-MM-dd"));
        QCOMPARE(wd.readText("time.txt").trimmed(), window.state.recordDate);
    }
    {
        WorkDir wd;
        wd.writeText("time.txt", "2026-03-04");
        DaRoRodava window;
        // A date that is not today's: the record day rolls over at once (step 22) and
        // the file follows it; before that the window had taken it.
        QVERIFY(QFile::exists(wd.file("RECORD/2026-03-04.db")));
    }
}

void TestMainWindow::brokenParamDbStopsTheStart()
{
    WorkDir wd;
    wd.writeText("PARAM.db", "this is not a database");
    BoxAnswers boxes;
    {
        DaRoRodava window;
        QVERIFY(window.StartFailed());
        QCOMPARE(boxes.texts, QStringList{LanStr(160)});
        // Nothing after the databases: no settings, no I/O port, no loop.
        QVERIFY(!gpWPara);
        QVERIFY(!gpControlIO);
        QVERIFY(!window.run_timer);
    }
    QVERIFY(QDir(wd.path()).entryList({"PARAM.db.broken-*"}).size() == 1);
    QVERIFY(QFile(wd.file("PARAM.db")).size() == QFile(wd.file("paraGroup/default/PARAM.db")).size());
    QVERIFY(wd.readText("sandbox/host-commands.log").contains("reboot"));
}

void TestMainWindow::pathsAndImageNumbers()
{
    QCOMPARE(CyclePaths::FailDir(3, 2, 0), QString("./alarmimage/camera3/detect2/NG"));
    QCOMPARE(CyclePaths::FailDir(1, 8, 1), QString("./alarmimage/camera1/detect8/OK"));
    QCOMPARE(CyclePaths::TemplateDir(2, 7), QString("./cammer27"));
    QCOMPARE(CyclePaths::OriginalDir(8, 1), QString("./originalimage/cammer81"));
    // The doubled separators of the stored patterns name the same folders.
    QCOMPARE(QDir::cleanPath(QString("%1//camera%2//detect%3//NG").arg("./alarmimage").arg(3).arg(2)),
             QDir::cleanPath(CyclePaths::FailDir(3, 2, 0)));

    WorkDir wd(false);
    QCOMPARE(CyclePaths::NextImageNo({"a", "b"}), qint64(1));  // missing folders
    QVERIFY(CyclePaths::MakeDir("a/NG") && CyclePaths::MakeDir("b"));
    wd.writeText("a/NG/readme.txt", "x");
    QCOMPARE(CyclePaths::NextImageNo({"a/NG", "b"}), qint64(1));  // no jpg
    wd.writeText("a/NG/0000000041_t.jpg", "x");
    wd.writeText("b/0000000007_t.jpg", "x");
    wd.writeText("b/0000000002_t.jpg", "x");
    QCOMPARE(CyclePaths::NextImageNo({"a/NG", "b"}), qint64(42));
}

void TestMainWindow::versionRecordAndHeartbeatLamp()
{
    WorkDir wd;
    QVERIFY(wd.isValid());
    SimCameras cameras({{6, "MV001", {UniformImage({1280, 1024}, 60)}, true}});
    BoxAnswers boxes;
    ResetLEDByte();
    DaRoRodava window;
    QVERIFY(!window.StartFailed());
    QCOMPARE(gCameraID, CameraFamily::kMind);
    const QStringList records = RecordTexts();
    const int ready = records.indexOf(LanStr(150).arg(1));
    QVERIFY(ready >= 0);
    QCOMPARE(records.value(ready + 1), QStringLiteral("camsim 1.0"));

    // LED bit 5 per tick: 0, 1, 0, ... while detecting, held at 1 while stopped, and
    // the blinking starts again with 0.
    window.run_timer->stop();
    window.fps_timer->stop();
    QList<int> bits;
    auto tick = [&] {
        window.SlotFPS();
        bits << ((LEDByte() >> 5) & 1);
    };
    tick();
    tick();
    window.state.runState = 3;
    tick();
    tick();
    window.state.runState = 1;
    tick();
    QCOMPARE(bits, (QList<int>{0, 1, 1, 1, 0}));
    QCOMPARE(LEDByte() | 0x20, 0xFF);  // no other lamp touched
}

void TestMainWindow::plantLinkHearsStartStopAndSavedImages()
{
    // The link is made before the window, as the program makes them, with a client
    // that acknowledges everything.
    LinkRig link(LinkRig::PatientTiming());
    StoreSettings([](WizardPara& p) {
        p.is_psw_used = 0;
        p.enable_template_protect = 0;
        p.ng_max_num = 3;
        p.cnt_net_enable = 1;
    });
    SimCameras cameras({{7, "HK001", {UniformImage({1280, 1024}, 60)}, true},
                        {7, "HK002", {UniformImage({1280, 1024}, 120)}, true}});
    CNT_Net* const savedNet = std::exchange(gpNet, link.net.get());
    const auto restoreNet = qScopeGuard([savedNet] { gpNet = savedNet; });
    std::unique_ptr<LinkClient> client = link.connect();
    QVERIFY(link.net->clientAlive);
    client->setAutoAck(true);
    BoxAnswers boxes;
    DaRoRodava window;
    QCOMPARE(numCamera, 2);

    const auto ofType = [&](int type) {
        QList<QJsonObject> bodies;
        for (const LinkClient::Message& m : client->received())
            if (m.type == type)
                bodies << QJsonDocument::fromJson(m.body).object();
        return bodies;
    };
    const auto arrived = [&](int manualStops, int statistics) {
        return WaitUntil([&] {
            return ofType(SEND_MANUAL_STOP).size() >= manualStops && ofType(SEND_STATISTICS).size() >= statistics;
        });
    };

    // Stopped by hand (the question answered yes), then started again: each time the
    // manual-stop record and then the statistics with no image.
    const DialogAnswerer previous = SetDialogAnswerer([](QDialog*) { return 1; });
    window.SlotStartStop();
    SetDialogAnswerer(previous);
    QCOMPARE(window.state.runState, 3);
    QVERIFY(arrived(1, 1));
    window.SlotStartStop();
    QCOMPARE(window.state.runState, 1);
    QVERIFY(arrived(2, 2));
    QList<QJsonObject> statistics = ofType(SEND_STATISTICS);
    QCOMPARE(statistics.size(), 2);
    QCOMPARE(statistics[0]["state"].toInt(), 1);
    QCOMPARE(statistics[1]["state"].toInt(), 0);
    for (const QJsonObject& body : statistics)
        QCOMPARE(body["ng_image"].toString(), QStringLiteral("null"));
    int order = 0;  // each statistics message follows its manual-stop message
    for (const LinkClient::Message& m : client->received()) {
        if (m.type == SEND_MANUAL_STOP)
            QCOMPARE(order++ % 2, 0);
        else if (m.type == SEND_STATISTICS)
            QCOMPARE(order++ % 2, 1);
    }

    // An NG image of camera 2's second stage saved by the saver thread: the link gets
    // the picture's path and then the statistics naming it relative to the working
    // folder.
    {
        QMutexLocker lock(pMutexSaveFail);
        std::fill_n(gpFailImage[1][1][0], size_t(gImageLen) * 4, 0x80);
        gisSaveFail[1][1][0] = true;
    }
    QVERIFY(arrived(2, 3));
    const QString name = QStringLiteral("0000000001_2026-03-02_07.05.00.000.jpg");
    QVERIFY(QFileInfo::exists(link.wd.file(QStringLiteral("alarmimage/camera2/detect2/NG/") + name)));
    QCOMPARE(ofType(SEND_STATISTICS).last()["ng_image"].toString(),
             QStringLiteral("./alarmimage/camera2/detect2/NG/") + name);
    QList<QByteArray> pictures;
    for (const LinkClient::Message& m : client->received())
        if (m.type == SEND_ALARM_PIC)
            pictures << m.body;
    QCOMPARE(pictures.size(), 1);
    QVERIFY(pictures[0].endsWith("/alarmimage/camera2/detect2/NG/" + name.toUtf8()));
}

void TestMainWindow::settingsConfirmRefreshesTheButtonBar()
{
    WorkDir wd;
    StoreSettings([](WizardPara& p) {
        p.is_psw_used = 0;
        p.show_capture_mode = 1;
        p.enable_ext_trigger = 0;
        p.custom_detect_num = 2;
        p.snap_shot = 0;
        p.enable_defect_detect = 1;  // a detecting function, else the confirm refuses
    });
    SimCameras cameras({{7, "HK001", {UniformImage({1280, 1024}, 60)}, true}});
    DaRoRodava window;
    window.show();
    IndexButton* bar = window.index_button;
    QCOMPARE(bar->comboManualTrig->count(), 2);
    QCOMPARE(bar->btnCaptureMode->text(), LanStr(651));
    QVERIFY(!bar->btnManualTrig1->isVisibleTo(bar));

    // Three detections set on the I/O mapping screen, external trigger and the snapshot
    // buttons ticked, confirmed with yes while the bar is up.
    auto* settings = qobject_cast<WizardParaWidget*>(window.settings_widget);
    QVERIFY(settings);
    OpenSettingsScreen(&window);
    gpWParaBak->custom_detect_num = 3;
    settings->ControlAs<CheckBox>("extTrigger")->click();
    settings->ControlAs<CheckBox>("snapShot")->click();
    bar->show();
    QVERIFY(bar->isVisible());
    const DialogAnswerer previous = SetDialogAnswerer([](QDialog*) { return 1; });
    static_cast<ColorButton*>(settings->Control("btnConfirm"))->click();
    SetDialogAnswerer(previous);
    QVERIFY(!settings->isVisible());
    QCOMPARE(gpWPara->snap_shot, 1);
    QCOMPARE(gpWPara->enable_ext_trigger, 1);

    // The bar lists the three detections, names the capture mode in force and is hidden,
    // its snapshot button ready for the next show.
    QCOMPARE(bar->comboManualTrig->count(), 3);
    QCOMPARE(bar->comboManualTrig->itemText(2), LanStr(479));
    QCOMPARE(bar->btnCaptureMode->text(), LanStr(650));
    QVERIFY(!bar->isVisible());
    QVERIFY(bar->btnManualTrig1->isVisibleTo(bar));
}

void TestMainWindow::settingsConfirmOfANewDetectionCount()
{
    WorkDir wd;
    StoreSettings([](WizardPara& p) {
        p.is_psw_used = 0;
        p.system_function = p.system_function_set = 4;  // multi-detection
        p.custom_detect_num = 2;
        p.enable_defect_detect = 1;
    });
    SimCameras cameras({{7, "HK001", {UniformImage({1280, 1024}, 60)}, true}});
    DaRoRodava window;
    QVERIFY(!window.StartFailed());
    QCOMPARE(gDNum, 2);
    // Shown: the settings screen fills its controls when it shows, and the confirm reads
    // the system function back from them.
    window.show();
    auto* settings = qobject_cast<WizardParaWidget*>(window.settings_widget);
    QVERIFY(settings);
    OpenSettingsScreen(&window);
    gpWParaBak->custom_detect_num = 3;  // as the I/O mapping screen sets it

    // A cycle in flight on stage 0: its marks on every stage and the camera's counts
    // still pending. The loop is held so that nothing but the confirm moves them.
    window.run_timer->stop();
    CycleState& s = window.state;
    CammerWidget* view = window.camera_widget[0];
    s.curStage = 0;
    for (int d = 0; d < 4; ++d) {
        s.stageMask[d] = 1;
        s.imageState[0][d] = 1;
        s.statPending[d] = 1;
        view->no_check[d] = true;
    }
    s.countDetect[0] = s.countNg[0] = 1;
    const DialogAnswerer previous = SetDialogAnswerer([](QDialog*) { return 1; });
    static_cast<ColorButton*>(settings->Control("btnConfirm"))->click();
    SetDialogAnswerer(previous);
    QVERIFY(!settings->isVisible());

    // The cycle starts over on the last of the three detections; the marks of the three
    // stages and the pending counts are void, the stage beyond them is left alone.
    QCOMPARE(gDNum, 3);
    QCOMPARE(s.curStage, 2);
    for (int d = 0; d < 3; ++d) {
        QCOMPARE(s.stageMask[d], gpWPara->detect_enable[d] ? 0 : 1);
        QCOMPARE(s.imageState[0][d], 0);
        QCOMPARE(s.statPending[d], 0);
        QVERIFY(!view->no_check[d]);
    }
    QCOMPARE(s.imageState[0][3], 1);
    QCOMPARE(s.countDetect[0], 0);
    QCOMPARE(s.countNg[0], 0);
}

void TestMainWindow::settingsCountResetClearsTheStoredCounts()
{
    WorkDir wd;
    StoreSettings([](WizardPara& p) { p.is_psw_used = 0; });
    // Counts of an earlier run, read at start-up.
    wd.writeText("count.txt", "12 3 40 5 0 0 0 0 0 0 0 0 0 0 7 1 ");
    const int lostBefore = gLost;
    const auto restoreLost = qScopeGuard([lostBefore] { gLost = lostBefore; });
    BoxAnswers boxes;
    DaRoRodava window;
    QVERIFY(!window.StartFailed());
    QCOMPARE(gAllNum[1], 40);
    QCOMPARE(gFailNum[7], 1);
    window.run_timer->stop();  // a judged cycle writes the counts too
    gLost = 2;
    boxes.texts.clear();

    auto* settings = qobject_cast<WizardParaWidget*>(window.settings_widget);
    QVERIFY(settings);
    OpenSettingsScreen(&window);
    static_cast<ColorButton*>(settings->Control("btnResetCount"))->click();
    QVERIFY(boxes.texts.isEmpty());  // no question
    QCOMPARE(wd.readText("count.txt"), QString("0 0 ").repeated(8));
    QCOMPARE(gLost, 0);
    QCOMPARE(RecordTexts().count(LanStr(255)), 1);
}

void TestMainWindow::mainScreen()
{
    WorkDir wd;
    StoreSettings([](WizardPara& p) {
        p.is_psw_used = 0;
        p.lostUpanAlarm = 1;
        p.enable_image_adjust = 1;
        p.enable_template_protect = 0;
        p.ng_max_num = 3;
    });
    SimCameras cameras({{7, "HK001", {UniformImage({1280, 1024}, 60)}, true},
                        {7, "HK002", {UniformImage({1280, 1024}, 120)}, true}});
    BoxAnswers boxes;
    DaRoRodava window;
    QCOMPARE(numCamera, 2);
    window.show();
    IndexButton* bar = window.index_button;
    QVERIFY(bar && !bar->isVisible());
    QCOMPARE(window.io_status->geometry().bottom(), gShowH - 1);

    // A touch on the second view brings the bar back; the next shows that camera alone
    // with the zoom-in button; the bar's Multi-screen brings the grid back.
    QTest::mouseClick(window.camera_widget[1], Qt::LeftButton, {}, QPoint(40, 40));
    QVERIFY(bar->isVisible());
    QCOMPARE(window.state.shownCamera, 2);
    QTest::mouseClick(window.camera_widget[1], Qt::LeftButton, {}, QPoint(40, 40));
    QCOMPARE(window.state.shownCamera, 1);
    QCOMPARE(window.camera_widget[1]->geometry(), QRect(0, 0, gShowW, gShowH));
    QVERIFY(!window.camera_widget[0]->isVisible());
    QVERIFY(window.ZoomButton(0)->isVisible() && !window.ZoomButton(1)->isVisible());
    QTest::mouseClick(bar->btnReturn, Qt::LeftButton);
    QCOMPARE(window.state.shownCamera, 2);
    QVERIFY(window.camera_widget[0]->isVisible() && window.camera_widget[1]->isVisible());
    QVERIFY(!window.ZoomButton(0)->isVisible());

    // The settings button without passwords: the edit copy filled, the bar hidden.
    QWidget* settings = window.settings_widget;
    QVERIFY(settings && !settings->isVisible());
    gpWParaBak->days = gpWPara->days + 1;
    QTest::mouseClick(bar->btnSystemPara, Qt::LeftButton);
    QVERIFY(settings->isVisible());
    QVERIFY(!bar->isVisible());
    QCOMPARE(gpWParaBak->days, gpWPara->days);  // the edit copy made from the settings in force
    // While it is open the start/stop button does nothing.
    window.SlotStartStop();
    QCOMPARE(window.state.runState, 1);
    settings->hide();

    // Stopping through the bar, the question answered yes.
    const DialogAnswerer previous = SetDialogAnswerer([](QDialog*) { return 1; });
    bar->show();
    QTest::mouseClick(bar->btnStartStop, Qt::LeftButton);
    SetDialogAnswerer(previous);
    QCOMPARE(window.state.runState, 3);
    QCOMPARE(bar->btnStartStop->text(), LanStr(136));
    QVERIFY(RecordTexts().contains(LanStr(141)));

    // The image disk: inserted and pulled out are recorded, the pull also warned.
    emit Copy2MoveDisk::getInstance()->diskStateChange(true);
    emit Copy2MoveDisk::getInstance()->diskStateChange(false);
    QVERIFY(RecordTexts().contains(LanStr(670)));
    QVERIFY(RecordTexts().contains(LanStr(672)));
    QCOMPARE(boxes.texts, QStringList{LanStr(671)});

    // A result image raised by the cycle is saved by the saver thread on its own.
    {
        QMutexLocker lock(pMutexSaveFail);
        std::fill_n(gpFailImage[0][0][0], size_t(gImageLen) * 4, 0x80);
        gisSaveFail[0][0][0] = true;
    }
    const QDir ng(wd.file("alarmimage/camera1/detect1/NG"));
    QTRY_COMPARE(ng.entryList({"*.jpg"}, QDir::Files).size(), 1);
    QVERIFY(ng.entryList({"*.jpg"}, QDir::Files).first().startsWith("0000000001_"));
}

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
