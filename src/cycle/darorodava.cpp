#include "cycle/darorodava.h"

#include "camera/cameraglobals.h"
#include "camera/cameraloss.h"
#include "camera/cammerwidget.h"
#include "uikit/checkbox.h"
#include "camera/cameraprobe.h"
#include "camera/drawroiwidget.h"
#include "core/appclock.h"
#include "core/catalogue.h"
#include "core/controlport.h"
#include "core/busywait.h"
#include "core/databasecheck.h"
#include "core/globals.h"
#include "core/logmanager.h"
#include "core/paneldevice.h"
#include "core/recordstore.h"
#include "core/systemstop.h"
#include "core/windowlink.h"
#include "core/wizardpara.h"
#include "cycle/cycleadapters.h"
#include "core/cycleglobals.h"
#include "cycle/cyclepaths.h"
#include "cycle/detectioncycle.h"
#include "cycle/heldstorenotice.h"
#include "cycle/logingates.h"
#include "cycle/pollingloop.h"
#include "cycle/regionscreenwindow.h"
#include "cycle/runcontrol.h"
#include "cycle/savefialimagethread.h"
#include "cycle/screenadapters.h"
#include "cycle/settingswindow.h"
#include "cycle/windowadapters.h"
#include "netlink/linkseams.h"
#include "netlink/network.h"
#include "netlink/othernetwidget.h"
#include "platform/host.h"
#include "records/copy2movedisk.h"
#include "records/detectcyclesql.h"
#include "records/myxls.h"
#include "records/resstatisticsparam.h"
#include "records/statisticswidget.h"
#include "settings/customionamewidget.h"
#include "settings/editcavitywidget.h"
#include "settings/hardwareconfigurationwidget.h"
#include "settings/helpwidget.h"
#include "settings/iowidget.h"
#include "settings/paragroups.h"
#include "settings/widgetchangecamera.h"
#include "settings/wizardparawidget.h"
#include "uikit/accountdialogs.h"
#include "uikit/colorbutton.h"
#include "uikit/dialoganswer.h"
#include "uikit/drawuserwidget.h"
#include "uikit/kitglobals.h"
#include "uikit/messagebox.h"
#include "uikit/namedboxes.h"
#include "uikit/numberinput.h"
#include "uikit/passwordbox.h"
#include "uikit/usermanager.h"
#include "vision/imageglobals.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QPainter>
#include <QScreen>
#include <QSqlError>
#include <QThread>
#include <QTimer>

#include <glog/logging.h>

#include <algorithm>

extern "C" {
#include <libavdevice/avdevice.h>
}

DaRoRodava* gpWin = nullptr;

namespace {

QTimer* NewTimer(QObject* parent, bool singleShot = false)
{
    auto* timer = new QTimer(parent);
    timer->setSingleShot(singleShot);
    return timer;
}

std::function<void(DaRoRodava::StartStep)>& startStepHook()
{
    static std::function<void(DaRoRodava::StartStep)> hook;
    return hook;
}

void reached(DaRoRodava::StartStep step)
{
    if (startStepHook())
        startStepHook()(step);
}

}  // namespace

void DaRoRodava::SetStartStepHook(std::function<void(StartStep)> hook)
{
    startStepHook() = std::move(hook);
}

DaRoRodava::DaRoRodava(QWidget* parent) : QWidget(parent)
{
    // The start runs in a fixed order: each step uses what the steps before it made.
    state.ejectorPulseCount = 0;
    state.extTriggerAtStart = 0;
    avdevice_register_all();

    // The panel's geometry, needed by every screen built below.
    gpWin = this;
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        gShowW = screen->geometry().width();
        gShowH = screen->geometry().height();
    }
    // Every screen is laid out in absolute coordinates of the whole panel; without a
    // window manager a maximised window would keep its default size.
    setGeometry(0, 0, gShowW, gShowH);
    setFixedSize(gShowW, gShowH);

    // A program update leaves its script behind; it runs once, then goes.
    if (QFileInfo::exists(QStringLiteral("update.sh"))) {
        Host::run(QStringLiteral("./update.sh"));
        QThread::msleep(300);
        Host::run(QStringLiteral("cd"), {QStringLiteral("/root/bin-AOI")});
        Host::run(QStringLiteral("rm"), {QStringLiteral("-f"), QStringLiteral("update.sh")});
    }

    // A clean state before anything reads it.
    state = CycleState();
    std::fill(std::begin(gContinuousNg), std::end(gContinuousNg), 0);
    gpWPara = nullptr;
    gpResStatisticsParam = nullptr;
    LinkWindow();

    // Timers of the panel itself.
    tsc_timer = NewTimer(this);
    logout_timer = NewTimer(this);
    lcd_timer = NewTimer(this);
    connect(tsc_timer, &QTimer::timeout, this, &DaRoRodava::TSClibrate);
    connect(logout_timer, &QTimer::timeout, this, &DaRoRodava::TimerLogout);
    connect(lcd_timer, &QTimer::timeout, this, &DaRoRodava::TimerLCD);
    MainWindowLink().logoutTimer = logout_timer;
    MainWindowLink().lcdTimer = lcd_timer;
    MainWindowLink().tscTimer = tsc_timer;
    // The input confirmation timers come with all other timers of the cycle.
    cycle_timers = new QtCycleTimers([this](int id) { cycle->OnTimer(id); }, this);
    std::fill(std::begin(state.inputLatch), std::end(state.inputLatch), 0);

    // The message boxes: the start reports through them from here on.
    CreateMessageBoxes();

    // A store another program holds keeps the start waiting, with a box that says so.
    InstallHeldStoreNotice(StoreWait::Startup());

    // The cycle-time store.
    DetectCycleSQL::Instance();
    detect_cycle_timer = NewTimer(this);
    connect(detect_cycle_timer, &QTimer::timeout, this, &DaRoRodava::SlotDetectCycle);
    detect_cycle_timer->start(60000);

    // Settings, records and serial numbers: nothing goes on without them.
    if (!OpenDatabases()) {
        start_failed = true;
        return;
    }
    reached(StartStep::StoresChecked);

    // The settings, and the globals taken from them.
    gpWPara = new WizardPara;
    gpWPara->LoadDatafromFile();
    gpWParaBak = new WizardPara;
    gpWPara->save_ok_record = 1;
    gisUseStatistics = gpWPara->enable_statistics;
    if (!LogManager::instance())
        new LogManager(this);
    qDebug() << "application start";
    state.curStage = StartStage(*gpWPara, gDNum);
    state.customPos = gpWPara->system_function == 4 ? gDNum - 1 : 0;
    gTempNum = gpWPara->max_mold_num;
    gPicNumNG = gpWPara->ng_max_num;
    gPicNumOK = gpWPara->ok_record_max_num;
    gisCOM = gpWPara->serial_port;
    gisGrayHue = gpWPara->enable_gray_channel;
    gisCut = 1 - gpWPara->prohibit_optimize;
    gisColor = gpWPara->enable_color_camera;
    state.extTriggerAtStart = gpWPara->enable_ext_trigger;
    reached(StartStep::SettingsLoaded);

    // The camera family and the image geometry; "initializing" is shown until the loop runs.
    CheckCameraID();
    SetImageGeometry(gImageW, gImageH, gShowW, gShowH, gisColor);
    state.viewScaleX = gShowAW;
    state.viewScaleY = gShowAH;
    gpWarnBox->ConfirmButton()->setText(LanStr(121));
    gpWarnBox->setText(LanStr(133));
    gpWarnBox->show();

    // The question box and the keypads.
    CreateChooseBoxAndKeypads();

    // The I/O board, with clamping forbidden until detection starts (in the pulse mode
    // output 0 reports an OK pair: it stays off, and no OK pulse is forbid enough).
    gpControlIO = new ControlPort;
    cycle_io = std::make_unique<ControlPortIO>(gpControlIO);
    if (!gpWPara->enable_ok_ng_pulse)
        cycle_io->SetOut(0, true);
    cycle_io->FlashOut();

    // The camera slots.
    state.greyTable.resize(256);
    for (int i = 0; i < 256; ++i)
        state.greyTable[i] = qRgb(i, i, i);
    numCamera = 0;
    BuildCameraSlots();

    CheckCameraCount();
    state.shownCamera = numCamera == 1 ? 0 : numCamera;

    // The screens.
    io_status = new IOStatusWidget(this);
    index_button = new IndexButton(this);
    other_net_widget = new OtherNetWidget(this);
    user_widget = new DrawUserWidget(this);
    user_widget->hide();
    // The strip names the group in use from the list the settings screen shows.
    parameter_groups = [] { return ParaGroups::List(QDir(QStringLiteral("./paraGroup"))); };
    settings_host = std::make_unique<WindowSettingsHost>(this);
    auto* settings = new WizardParaWidget(this, settings_host.get());
    settings_widget = settings;
    settings_widget->hide();
    settings->netExtras = other_net_widget;
    help_widget = new HelpWidget(this);
    help_widget->hide();
    auto* cameraOrder = new WidgetChangeCamera(this, settings);
    cameraOrder->hide();
    change_camera_widget = cameraOrder;
    settings->SetSideScreen(WizardParaWidget::SideScreen::CameraOrder, cameraOrder);
    auto* terminalNames = new CustomIONameWidget(this, settings, settings->ioWidget);
    terminalNames->init();
    terminalNames->hide();
    io_name_widget = terminalNames;
    settings->SetSideScreen(WizardParaWidget::SideScreen::IOName, terminalNames);
    auto* cavityEditor = new EditCavitywidget(this, settings);
    cavityEditor->SetCaptionHook([this](int camera, int idx, const QString& name) {
        if (CammerWidget* view = camera_widget[camera]; view && view->cavity_box[idx])
            view->cavity_box[idx]->setText(name);
    });
    cavityEditor->Databaseinit();
    cavityEditor->init();
    cavityEditor->hide();
    cavity_names = &cavityEditor->Names();
    cavity_widget = cavityEditor;
    RecordSetAsideStores(cavityEditor->Names().SetAside());
    settings->SetSideScreen(WizardParaWidget::SideScreen::Cavity, cavityEditor);
    auto* hardware = new HardwareConfigurationWidget(this, settings);
    hardware->hide();
    hardware_widget = hardware;
    settings->SetSideScreen(WizardParaWidget::SideScreen::HardwareConfiguration, hardware);
    region_host = std::make_unique<WindowRegionScreenHost>(this);
    roi_widget = new DrawROIWidget(this, region_host.get());
    open_region_editor = [this] { roi_widget->Reset(false); };
    delete_templates = [this] { roi_widget->SlotTempDeleteAll(); };
    DrawUserWidget::SetLeaveHook([this] { LeaveAccountPage(); });
    scale_timer = NewTimer(this);
    connect(scale_timer, &QTimer::timeout, this, &DaRoRodava::MTimerScale);
    CreatePasswordBox();
    CreateAccountDialogs();
    gates = std::make_unique<LoginGates>(state, *gpWPara, [] { ExecDialog(gpPasswordBox); });
    BuildZoomButtons();
    ChangeCammer();

    // The image folders of every camera and stage.
    MakeFolders();

    // The polling loop's timer; the cycle's own timers (InCheck, TimerUp0..7 and the rest)
    // are cycle_timers.
    run_timer = NewTimer(this, true);
    run_timer->setTimerType(Qt::PreciseTimer);
    connect(run_timer, &QTimer::timeout, this, &DaRoRodava::Run);
    draw_hint_timer = NewTimer(this);
    connect(draw_hint_timer, &QTimer::timeout, this, &DaRoRodava::SlotDrawHint);
    LinkRegionViews();

    // The running image number goes on from the highest in the result folders; the
    // saver owns it from here on.
    QStringList failDirs;
    for (int c = 0; c < std::clamp(numCamera, 0, 8); ++c)
        for (int s = 0; s < 8; ++s)
            failDirs << state.failDir[c][s][0] << state.failDir[c][s][1];
    state.nextImageNo = CyclePaths::NextImageNo(failDirs);
    AllocateResultImages();
    StartSaver();

    // The record and statistics folders and the record date.
    if (!QDir(QStringLiteral("./RECORD")).exists())
        QDir().mkpath(QStringLiteral("./RECORD"));
    if (!QDir(QStringLiteral("./ResStatistics")).exists())
        QDir().mkpath(QStringLiteral("./ResStatistics"));
    date_timer = NewTimer(this);
    connect(date_timer, &QTimer::timeout, this, &DaRoRodava::SlotCheckDate);
    state.recordDate = ReadRecordDate(QDir::current(), AppNow().date());

    SlotCheckDate();

    // The statistics store.
    if (gisUseStatistics) {
        gpResStatisticsParam = new ResStatisticsParam;
        statistics_widget = new StatisticsWidget(nullptr);
    }

    // The detection cycle over its seams, then detection starts.
    cycle_cameras = std::make_unique<WindowCycleCameras>(*this);
    cycle_sinks = std::make_unique<WindowCycleSinks>(*this);
    cycle_net = std::make_unique<CntNetCycleNetwork>(gpNet);
    cycle_screen = std::make_unique<WindowCycleScreen>(*this);
    DetectionCycle::Seams seams;
    seams.io = cycle_io.get();
    seams.cameras = cycle_cameras.get();
    seams.timers = cycle_timers;
    seams.sinks = cycle_sinks.get();
    seams.net = cycle_net.get();
    seams.screen = cycle_screen.get();
    seams.takeFrames = [this] {
        if (polling)
            polling->TakeFrames();
    };
    cycle = std::make_unique<DetectionCycle>(state, *gpWPara, seams);
    MainWindowLink().holdOutputsForLoss = [this] { cycle->PublishOutputs(); };
    // Whoever publishes the outputs (a box, the door rule, the region editor), what a
    // lost device forbids stays in the word.
    gpControlIO->SetFlashGuard([this] { cycle->GuardOutputs(); });
    run_seams = std::make_unique<WindowRunControlSeams>(*this);
    run_control = std::make_unique<RunControl>(state, *gpWPara, *cycle, seams, *run_seams, *gates);
    cycle->StartDetect(true);

    polling_cameras = std::make_unique<WindowPollingCameras>(*this);
    polling_screen = std::make_unique<WindowPollingScreen>(*this);
    PollingLoop::Seams loopSeams;
    loopSeams.io = cycle_io.get();
    loopSeams.timers = cycle_timers;
    loopSeams.sinks = cycle_sinks.get();
    loopSeams.cameras = polling_cameras.get();
    loopSeams.screen = polling_screen.get();
    loopSeams.inputEdge = [](int i) { return gpControlIO->IOInTrigger(i); };
    loopSeams.dropKeptEdges = [] { return gpControlIO->IODropKeptEdges(); };
    polling = std::make_unique<PollingLoop>(state, *gpWPara, *cycle, loopSeams);

    // Nothing judged or triggered by hand yet.
    std::fill(std::begin(state.cavityNg), std::end(state.cavityNg), 0);
    state.manualTrigger = 0;
    state.manualStage = gDNum;
    state.manualNgCause = 0;
    installEventFilter(this);

    // The start's reads are done: from here on a held store is waited for as always.
    WaitNormally(param_db);
    WaitNormally(serial_db);
    StoreWait::Startup().Free();

    // The "initializing" box goes here, right before the loop is armed.
    gpWarnBox->hide();
    run_timer->start(PollingLoop::kFirstPassMs);
    date_timer->start(60000);

    // The start's record lines and the once-a-second heartbeat.
    InsertRecord(LanStr(150).arg(numCamera));
    if (gCameraID == CameraFamily::kMind)
        InsertRecord(QString::fromStdString(MindSdkVersion()));
    fps_timer = NewTimer(this);
    connect(fps_timer, &QTimer::timeout, this, &DaRoRodava::SlotFPS);
    fps_timer->start(1000);

    // The cycle time counts from here.
    const QDateTime now = AppNow();
    state.cycleTenths = 0;
    state.lastStartTenths = TenthsOf(now);
    state.cycleStart = now;
    gisRunWTD = true;

    // Counts, camera speed, the plant link's memory announcement and the display's dimming.
    CountRead();
    CameraSetSpeed();
    if (gpWPara->cnt_net_enable && gpNet && gpNet->linkOpen && gpNet->clientAlive.load())
        gpNet->CNT_SendMemoryInfo();
    if (gpWPara->location_level > 0)
        lcd_timer->start(gpWPara->location_level * 1000);

    // The boxes and keypads become the window's own.
    for (QDialog* box : {static_cast<QDialog*>(gpWarnBox), static_cast<QDialog*>(gpChooseBox),
                         static_cast<QDialog*>(gpPasswordBox)})
        box->setParent(this, box->windowFlags());
    gpNumPad->setParent(this, gpNumPad->windowFlags());
    gpNumCharPad->setParent(this, gpNumCharPad->windowFlags());
    gpChooseBox->setWindowFlags(gpChooseBox->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
    state.pendingInput = state.latchedInput = -1;
    gpMyxls = new Myxls;

    // SlotTImerSafeDoor, SlotOutTimerOutput3 and SlotClearNGAlarm are cycle_timers.
    // The disk store's state reaches the I/O strip.
    connect(Copy2MoveDisk::getInstance(), &Copy2MoveDisk::diskStateChange, this,
            &DaRoRodava::SlotCopy2DiskStateChange);
}

DaRoRodava::~DaRoRodava()
{
    // The camera slots read the window's state while they close their cameras, so
    // they go first, while that state is still there (the children QWidget deletes
    // would outlive it).
    // The settings screen puts the cameras back when it is hidden: it goes while the
    // camera slots and its host are still there.
    delete settings_widget;
    settings_widget = nullptr;
    if (roi_widget)
        roi_widget->removeEventFilter(this);
    delete roi_widget;
    roi_widget = nullptr;
    qDeleteAll(findChildren<CammerWidget*>(Qt::FindDirectChildrenOnly));
    for (CammerWidget*& slot : camera_widget)
        slot = nullptr;
    delete gpSaveFialImageThread;
    run_control.reset();
    polling.reset();
    if (gpControlIO)
        gpControlIO->SetFlashGuard({});
    cycle.reset();
    delete gpControlIO;
    gpControlIO = nullptr;
    delete statistics_widget;
    statistics_widget = nullptr;
    delete gpResStatisticsParam;
    gpResStatisticsParam = nullptr;
    delete gpMyxls;
    gpMyxls = nullptr;
    {
        QMutexLocker lock(pMutexSaveFail);
        for (auto& camera : gpFailImage)
            for (auto& stage : camera)
                for (unsigned char*& image : stage) {
                    delete[] image;
                    image = nullptr;
                }
    }
    // The shared boxes became children of the window and go with it.
    gpWarnBox = nullptr;
    gpChooseBox = nullptr;
    gpPasswordBox = nullptr;
    gpNumPad = nullptr;
    gpNumCharPad = nullptr;
    UnlinkViews();
    RegionViewSeams::hint = nullptr;
    RegionViewSeams::pan = nullptr;
    RegionViewSeams::chooseCamera = nullptr;
    RegionViewSeams::press = nullptr;
    LinkSeams::SetRegionRecordHook({});
    ResetMainWindowLink();
    if (gpWin == this)
        gpWin = nullptr;
}

void DaRoRodava::LinkWindow()
{
    WindowLink& link = MainWindowLink();
    link.window = this;
    link.record = [this](const QString& text) { InsertRecord(text); };
    link.flushAll = [this] { FLushAll(); };
    link.lastTry = [this] { LastTry(); };
    link.loginLevel = &state.loginLevel;
    link.displayState = &state.displayState;
    link.runState = &state.runState;
    link.curStage = &state.curStage;
    link.reportCode = &state.reportCode;
    link.sideFlag = &state.sideFlag;
    link.screenOff = &state.screenOff;
    link.firstImageState = &state.imageState[0][0];
    // The plant link's region messages read the record a camera view judges with.
    LinkSeams::SetRegionRecordHook([this](int camera) -> const CammerSingleton* {
        CammerWidget* view = camera >= 0 && camera < 8 ? camera_widget[camera] : nullptr;
        return view && view->IsFull() ? view->active_roi : nullptr;
    });
    link.calibPending = &state.calibPending;
    link.cycleTenths = &state.cycleTenths;
    link.cameraWidget = camera_widget;
    link.cameraOpen = camera_open;
    link.noFrameSeconds = state.noFrameSeconds;
    link.cameraDisconnected = &camera_disconnected;
    link.disconnectedSlots = &disconnected_slots;
    link.serialDb = &serial_db;
    link.settingsWidget = &settings_widget;
    LinkViews();
}

bool DaRoRodava::OpenDatabases()
{
    record_dir = QDir(QStringLiteral("./RECORD"));
    // A day change that a kill cut short is finished before the file is judged.
    RecoverRecordFiles(QStringLiteral("RECORD.db"), record_dir);
    if (!OpenDatabase(param_db, QStringLiteral("dbIn"), QStringLiteral("PARAM.db"), QStringLiteral("sysparam"),
                      QStringLiteral("./paraGroup/default/PARAM.db"), QStringLiteral("./"), 160, 100))
        return false;
    param_query = QSqlQuery(param_db);
    if (!OpenDatabase(record_db, QStringLiteral("dbRecord"), QStringLiteral("RECORD.db"), QStringLiteral("RECORD"),
                      QStringLiteral("RECORDNULL.db"), QStringLiteral("RECORD.db"), 135, 300))
        return false;
    if (!OpenDatabase(serial_db, QStringLiteral("dbT"), QStringLiteral("SN.db"), QStringLiteral("sysparam"),
                      QStringLiteral("./paraGroup/default/SN.db"), QStringLiteral("./"), 160, 100))
        return false;
    serial_query = QSqlQuery(serial_db);
    // The settings, the serials and the region tables are read next: each read waits for
    // a held file as the check did.
    WaitWithinStart(param_db, QStringLiteral("PARAM.db"), &StoreWait::Startup());
    WaitWithinStart(serial_db, QStringLiteral("SN.db"), &StoreWait::Startup());
    return true;
}

bool DaRoRodava::OpenDatabase(QSqlDatabase& db, const QString& connection, const QString& file,
                              const QString& table, const QString& defaultCopy, const QString& copyTarget, int entry,
                              int settleMs)
{
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(file);
    // A file someone else holds is no broken file: replacing it would start the panel on
    // factory settings. The start waits for it, however long, and changes nothing meanwhile.
    StoreWait& wait = StoreWait::Startup();
    DatabaseCheck check = CheckDatabaseFile(file, {table}, &wait);
    while (check.state == DatabaseState::Busy && wait.WaitHeld(file))
        check = CheckDatabaseFile(file, {table}, &wait);
    if (check.state == DatabaseState::Busy)
        wait.GiveUp();
    else
        wait.Free();
    if (check.state == DatabaseState::Busy) {
        // Only a wait without a busy end (none in the program) comes here.
        LOG(ERROR) << file.toStdString() << " is " << check.reason.toStdString()
                   << "; the start goes no further and changes no file";
        return false;
    }
    if (check.good() && db.open())
        return true;
    const QString reason = check.good() ? db.lastError().text() : check.reason;
    LOG(ERROR) << file.toStdString() << " is broken (" << reason.toStdString() << "): "
               << LanStr(entry, 1).toStdString();
    gpWarnBox->setText(LanStr(entry));
    ExecStartBox(gpWarnBox);
    RestoreAndReboot(file, defaultCopy, copyTarget, settleMs);
    return false;
}

int DaRoRodava::ExecStartBox(QDialog* box)
{
    const int answer = ExecDialog(box);
    // A technician who stops the program to put a good file in place must not find the
    // panel rebooting on a default copy: a stop is no answer.
    SystemStop::EndIfRequested("shows a box");
    return answer;
}

void DaRoRodava::RestoreAndReboot(const QString& file, const QString& defaultCopy, const QString& copyTarget,
                                  int settleMs)
{
    // The broken file is kept for whoever looks into it later; the copy must not
    // overwrite it.
    if (QFileInfo::exists(file) || QFileInfo(file).isSymLink()) {
        const QString aside = MoveBrokenAside(file, AppNow());
        if (aside.isEmpty()) {
            LOG(ERROR) << file.toStdString() << " cannot be moved aside; it is not replaced and the panel does not "
                                               "restart";
            google::FlushLogFiles(google::GLOG_INFO);
            return;
        }
        LOG(ERROR) << file.toStdString() << " moved aside to " << aside.toStdString();
    }
    if (Host::run(QStringLiteral("cp"), {QStringLiteral("-f"), defaultCopy, copyTarget}) != 0 ||
        !QFileInfo::exists(file)) {
        LOG(ERROR) << file.toStdString() << " cannot be restored from " << defaultCopy.toStdString()
                   << "; the panel does not restart";
        google::FlushLogFiles(google::GLOG_INFO);
        return;
    }
    LOG(ERROR) << file.toStdString() << " restored from " << defaultCopy.toStdString() << "; rebooting";
    QThread::msleep(settleMs);
    google::FlushLogFiles(google::GLOG_INFO);
    Host::run(QStringLiteral("reboot"));
}

void DaRoRodava::CheckCameraCount()
{
    if (gCameraID != 0 && numCamera != 0) {
        if (gFindCamera != gpWPara->serial_count && gpWPara->serial_count >= 1) {
            gpChooseBox->setText(LanStr(360));
            if (ExecStartBox(gpChooseBox) == 1) {
                LOG(WARNING) << "camera count changed (" << gpWPara->serial_count << " stored, " << gFindCamera
                             << " found): stored serials cleared, rebooting";
                SaveSN(1);
                FLushAll();
                Host::run(QStringLiteral("reboot"));
            }
        }
    } else {
        // Cameras found but none opened: the found slots are counted, and every counted
        // slot is completed so that nothing walking the slots below numCamera meets one
        // that was never built.
        gCameraID = 0;
        numCamera = std::clamp(gFindCamera, 0, 8);
        for (int i = 0; i < numCamera; ++i)
            camera_widget[i]->Complete();
        gpChooseBox->setText(LanStr(134));
        if (ExecStartBox(gpChooseBox) == 1)
            SaveSN(1);
    }
    if (gFindCamera == 8)
        QThread::msleep(2000);
}

void DaRoRodava::MakeFolders()
{
    for (int c = 0; c < std::clamp(numCamera, 0, 8); ++c) {
        for (int s = 0; s < 8; ++s) {
            state.failDir[c][s][0] = CyclePaths::FailDir(c + 1, s + 1, 0);
            state.failDir[c][s][1] = CyclePaths::FailDir(c + 1, s + 1, 1);
            for (const QString& dir : {state.failDir[c][s][0], state.failDir[c][s][1],
                                       CyclePaths::TemplateDir(c + 1, s + 1), CyclePaths::OriginalDir(c + 1, s + 1)}) {
                if (!CyclePaths::MakeDir(dir))
                    LOG(ERROR) << "folder " << dir.toStdString() << " cannot be made";
            }
            state.imageState[c][s] = 0;
            state.statPending[s] = 0;
        }
    }
}

void DaRoRodava::AllocateResultImages()
{
    const size_t bytes = static_cast<size_t>(std::max(gImageLen, 0)) * 4;
    QMutexLocker lock(pMutexSaveFail);
    for (int c = 0; c < std::clamp(numCamera, 0, 8); ++c) {
        state.frameCount[c] = state.lastFrameCount[c] = state.fps[c] = 0;
        for (int s = 0; s < 8; ++s) {
            for (int kind = 0; kind < 2; ++kind) {
                // Left uninitialised: a slot takes memory only once an image is drawn
                // into it.
                delete[] gpFailImage[c][s][kind];
                gpFailImage[c][s][kind] = new unsigned char[bytes];
                gisSaveFail[c][s][kind] = false;
            }
        }
    }
}

void DaRoRodava::StartSaver()
{
    ResultImageSaver::Sinks sinks;
    sinks.disk = [](const QString& dir, const QString& name, const QImage& image) {
        Copy2MoveDisk::getInstance()->add_map_actqueue(dir, name, image);
    };
    sinks.linkUsable = [this] { return saver_link_enabled.load() && gpNet && gpNet->linkOpen && gpNet->clientAlive; };
    sinks.sendAlarmPic = [](const QString& path) { gpNet->CNT_SendAlarmPic(path); };
    sinks.sendStatistics = [](const QString& relativePath) { gpNet->CNT_SendStatistics(relativePath); };
    gpSaveFialImageThread = new SaveFialImageThread(gImageW, gImageH, state.nextImageNo, std::move(sinks));
    ResultImageSaver& saver = gpSaveFialImageThread->Saver();
    saver.SetFolders(state.failDir);
    saver.RemoveUnfinished();
    saver.keepNg = gPicNumNG;
    saver.keepOk = gPicNumOK;
    RefreshSaver();
    gpSaveFialImageThread->start(QThread::InheritPriority);
}

void DaRoRodava::RefreshSaver()
{
    if (!gpSaveFialImageThread)
        return;
    ResultImageSaver& saver = gpSaveFialImageThread->Saver();
    saver.cameras = std::clamp(numCamera, 0, 8);
    saver.stages = std::clamp(gDNum, 0, 8);
    saver_link_enabled = gpWPara && gpWPara->cnt_net_enable != 0;
}

void DaRoRodava::Run()
{
    // The camera libraries report a connection change from their own threads.
    state.cameraCheckRequest = camera_disconnected.load() ? 1 : 0;
    state.cameraCheckSlots = disconnected_slots.load();
    run_timer->start(polling->Pass());
}

void DaRoRodava::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (gpPixmapBG && !gpPixmapBG->isNull())
        p.drawPixmap(rect(), *gpPixmapBG);
    else
        p.fillRect(rect(), QColor(0x1e, 0x27, 0x33));
}

void DaRoRodava::TimerLCD()
{
    lcd_timer->stop();
    LCDOnOff(0);
}

void DaRoRodava::TimerLogout()
{
    logout_timer->stop();
    gates->LogOut();
    UserManager::Instance()->LogOut();
    if (user_widget)
        user_widget->Reset(true);
}

void DaRoRodava::TSClibrate()
{
    tsc_timer->stop();
    if (gCameraID != 0)
        return;
    gpWarnBox->setText(LanStr(370));
    gpWarnBox->show();
    state.calibPending = 1;
}

void DaRoRodava::SlotDetectCycle()
{
    DetectCycleSQL::Instance();
}

void DaRoRodava::SlotFPS()
{
    RefreshSaver();
    if (record_queue.Waiting() > 0)
        record_queue.Flush(record_db);
    LEDOnOff(5, HeartbeatLed(state.runState, heartbeat) ? 1 : 0);
    if (gisLost) {
        update();
        return;
    }
    // Frames per second, and a camera that delivered nothing for more than 5 s in a row
    // (and is not externally triggered) is checked.
    const int check = cycle ? cycle->SecondTick() : 0;
    for (int i = 0; i < 8; ++i)
        if (check & (1 << i))
            CameraCheck(i);
}

void DaRoRodava::LinkRegionViews()
{
    // A panel slider's hint stays on the view for 3 s.
    RegionViewSeams::hint = [this](int value) {
        gDrawHint = value;
        draw_hint_timer->start(3000);
    };
    RegionViewSeams::pan = [this](QPoint delta) {
        state.panX += delta.x();
        state.panY += delta.y();
    };
    RegionViewSeams::chooseCamera = [this](int slot) {
        state.shownCamera = slot;
        ChangeCammer();
        if (roi_widget)
            roi_widget->FollowCamera(slot);
    };
    RegionViewSeams::press = [this](int) { return BarPressed(); };
}

void DaRoRodava::SlotDrawHint()
{
    draw_hint_timer->stop();
    gDrawHint = 0;
    update();
}

void DaRoRodava::SlotShowStatisticsWidget()
{
    if (gisUseStatistics && statistics_widget)
        statistics_widget->Open();
}
