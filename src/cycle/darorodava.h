#pragma once

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

#include "core/heldwritequeue.h"
#include "cycle/cyclestate.h"
#include "cycle/indexbutton.h"
#include "cycle/iostatus.h"

class CammerWidget;
class ColorButton;
class CavityNames;
class ControlPortIO;
class CntNetCycleNetwork;
class DetectionCycle;
class DrawROIWidget;
class DrawUserWidget;
class HelpWidget;
class IndexButton;
class IOStatusWidget;
class LoginGates;
class OtherNetWidget;
class PollingLoop;
class QDialog;
class QTimer;
class QtCycleTimers;
class RunControl;
class SaveFialImageThread;
class StatisticsWidget;
class WindowRunControlSeams;
class WindowCycleCameras;
class WindowCycleScreen;
class WindowCycleSinks;
class WindowPollingCameras;
class WindowPollingScreen;
class WindowRegionScreenHost;
class WindowSettingsHost;

// The main window: owns every screen, the databases, both parameter records and the
// machine I/O, holds the cycle state and runs the detection cycle from its polling loop.
class DaRoRodava : public QWidget {
    Q_OBJECT
public:
    // Exit code of a start that found a broken database (restored, reboot asked for).
    static constexpr int kBrokenDatabaseExit = 3;
    // Catalogue entry of the record line of a store found broken at the start and begun
    // afresh (%1 the file, %2 the name it was kept under).
    static constexpr int kStoreSetAsideEntry = 1020;

    explicit DaRoRodava(QWidget* parent = nullptr);
    // The program never destroys its window; tests do.
    ~DaRoRodava() override;

    // A database did not open: its default copy was put in place, the reboot asked for
    // and nothing after the databases was built.
    bool StartFailed() const { return start_failed; }

    // Points of the start at which a test acts as another program might (takes a
    // store's lock): the three stores checked and opened; the settings loaded, right
    // before the I/O board is opened. An empty function removes the hook.
    enum class StartStep { StoresChecked, SettingsLoaded };
    static void SetStartStepHook(std::function<void(StartStep)> hook);

    // Operation record and counters.
    void CountRead();
    void CountWrite();

    // The last try of every orderly end (the event loop's end, Exit, FLushAll): the rows
    // waiting for a store another program holds (record lines, cycle times, statistics
    // counts) go in, waiting at most kLastTryMs for the files in all; each row that still
    // cannot go in is written whole to the log with the count lost.
    void LastTry();
    static constexpr int kLastTryMs = 3000;

    DetectionCycle* Cycle() const { return cycle.get(); }
    PollingLoop* Polling() const { return polling.get(); }
    RunControl* Controls() const { return run_control.get(); }

    // Run control (the cycle and the region editor call these too).
    void ResetRun(int camera);
    void StartDetect();
    void StopDetect();
    void SetStopDetect();
    void CheckArea(bool);
    void BackTrain();

    // Login gates: the protected actions of the main screen, the settings pages and the
    // region editor ask here.
    int CheckPassword();
    bool CheckRoot();

    // Camera view layout and zoom: one camera or all of them, the pan/zoom buttons.
    void ChangeCammer();
    void MShowHide(int mode);
    void MScale(int step);
    void SlotMove(int dx, int dy);
    ColorButton* ZoomButton(int i) const { return zoom_button[i]; }
    // A press on a camera view: the button bar's hide timer restarts and, in the normal
    // or result display, a hidden bar comes back (true: that used the press up) or a
    // collapsed one expands.
    bool BarPressed();

    // Whether one of the screens that suspend the main screen's actions is open.
    bool SettingsVisible() const;
    bool RegionEditorVisible() const;
    bool SideScreenVisible() const;  // camera change, I/O names, cavity names

public slots:
    void InsertRecord(QString text);
    void ClearRecord();
    void SlotCheckDate();
    void FLushAll();
    void SaveCountWrite();

    // One pass of the polling loop; re-arms the Run timer.
    void Run();

    void TimerLCD();
    void TimerLogout();
    void TSClibrate();
    void SlotDetectCycle();
    void SlotFPS();
    void SlotDrawHint();
    void MTimerScale();
    // The statistics button: shows the statistics screen when statistics are on.
    void SlotShowStatisticsWidget();

    void SlotSystemPara();
    void SlotAccount();
    // Return on the account page: the status strip and the button bar back, the regions
    // deselected, the page hidden and the region panels laid out again.
    void LeaveAccountPage();
    void SlotHelp();
    void SlotCopy2DiskStateChange(bool inserted);

    void SlotStartStop();
    void SlotReTrain();
    void SlotStartSkipDetect();
    void CameraChangeTrig();
    void SlotManualTrig(int stage);
    void SlotManualTrig0();
    void SlotManualTrig1();
    void SlotMuliManualTrig();
    // Region editing from the button bar (the region editor's issue fills it).
    void SlotAdjustArea();

    void SlotReturn();
    void MEnlargeScale();
    void MRecovery();
    void MReductionScale();
    void SlotMoveT();
    void SlotMoveB();
    void SlotMoveL();
    void SlotMoveR();

public:
    CycleState state;

    QSqlDatabase param_db;   // "dbIn": PARAM.db
    QSqlDatabase record_db;  // "dbRecord": RECORD.db
    QSqlDatabase serial_db;  // "dbT": SN.db
    QSqlQuery param_query;
    QSqlQuery serial_query;
    QDir record_dir;         // "./RECORD"
    // Record lines that found RECORD.db held by another program wait here; they are
    // tried again every second (SlotFPS) and before the day change.
    HeldWriteQueue record_queue{"record", 10000};

    DrawUserWidget* user_widget = nullptr;  // the account page
    OtherNetWidget* other_net_widget = nullptr;  // the network extras dialog, opened by the network page
    // Screens of their own issues; each stays null until its screen is built, and the
    // main screen treats a null one as closed.
    QWidget* settings_widget = nullptr;       // the settings screen (WizardParaWidget)
    DrawROIWidget* roi_widget = nullptr;      // the region editor
    HelpWidget* help_widget = nullptr;        // the help pages
    QWidget* change_camera_widget = nullptr;  // camera reordering
    QWidget* io_name_widget = nullptr;        // custom terminal names
    QWidget* cavity_widget = nullptr;         // cavity names
    QWidget* hardware_widget = nullptr;       // hardware configuration display
    CavityNames* cavity_names = nullptr;      // the cavity names the views draw (the cavity editor's)
    StatisticsWidget* statistics_widget = nullptr;  // made only when statistics are on
    // The settings screen's list of parameter groups (the strip names the one in use).
    std::function<QStringList()> parameter_groups;
    // The region editor's duties in run control: open it after resampling, drop every
    // template but template 0.
    std::function<void()> open_region_editor;
    std::function<void()> delete_templates;

    IndexButton* index_button = nullptr;  // the button bar
    IOStatusWidget* io_status = nullptr;  // the I/O status strip

    CammerWidget* camera_widget[8] = {};   // the camera slots; every slot below numCamera is full
    bool camera_open[8] = {};              // the slot's camera is open
    // Raised by the camera libraries' connection callbacks (any thread); the polling
    // loop takes it as its camera-check request.
    std::atomic<bool> camera_disconnected{false};
    std::atomic<int> disconnected_slots{0};  // bit per slot its library reported gone

    QTimer* run_timer = nullptr;
    QTimer* lcd_timer = nullptr;
    QTimer* logout_timer = nullptr;
    QTimer* tsc_timer = nullptr;
    QTimer* date_timer = nullptr;
    QTimer* detect_cycle_timer = nullptr;
    QTimer* fps_timer = nullptr;
    QTimer* draw_hint_timer = nullptr;
    QTimer* scale_timer = nullptr;
    QtCycleTimers* cycle_timers = nullptr;  // input confirmation, stage, output and alarm timers

protected:
    void paintEvent(QPaintEvent* event) override;
    // A press anywhere closes an open keypad unless it is on the keypad.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The window takes the focus, so an edit box loses it.
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class WindowSettingsHost;
    friend class WindowRegionScreenHost;

    // Opens one connection after checking that the file is there and its table reads.
    // A broken file is reported in box entry, moved aside, its default copy put in place
    // and the panel rebooted; false then, and the start-up goes no further. A file held
    // by another program is waited for (the start's wait, then its busy end) and never
    // changed meanwhile; the connection's statements wait the same way until the start
    // is done.
    bool OpenDatabase(QSqlDatabase& db, const QString& connection, const QString& file, const QString& table,
                      const QString& defaultCopy, const QString& copyTarget, int entry, int settleMs);
    void RestoreAndReboot(const QString& file, const QString& defaultCopy, const QString& copyTarget,
                          int settleMs);
    // Shows a box or question of the start and returns its answer. A stop from outside
    // closes it as if answered; then the start goes no further and nothing the answer
    // would do (a restore, a reboot, serials cleared) is done: the program ends there.
    int ExecStartBox(QDialog* box);
    bool OpenDatabases();
    // One operation-record line for each store the start found broken and renewed.
    void RecordSetAsideStores(const QString& cavityAside);
    void LinkWindow();
    // The camera views read the cycle state through functions the window installs.
    void LinkViews();
    void UnlinkViews();
    void CheckCameraCount();
    void MakeFolders();
    void AllocateResultImages();
    // What a press, a drag and a panel slider on a camera view change of the window.
    void LinkRegionViews();
    // The eight camera slots in slot order; each opened camera counts itself.
    void BuildCameraSlots();
    void BuildZoomButtons();
    void PlaceZoomButtons();
    // The settings screen, its side screens and the help pages are laid over the main
    // screen: while one of them shows, the strip, the bar and the pan/zoom buttons go
    // under the lowest of them (keypads and boxes above them stay), else to the top.
    QList<QWidget*> ScreensOverMain() const;
    bool ScreenOverMain() const;
    void RaiseUnderScreens(QWidget* w);
    // The result-image saver with its folders, counts and sinks, started.
    void StartSaver();
    // What the saver thread reads of the window's state, as it is now.
    void RefreshSaver();

    bool start_failed = false;
    std::unique_ptr<LoginGates> gates;
    ColorButton* zoom_button[7] = {};  // zoom in, origin, zoom out, up, down, left, right
    bool heartbeat = true;             // LED 5's last state
    std::unique_ptr<ControlPortIO> cycle_io;
    std::unique_ptr<WindowCycleCameras> cycle_cameras;
    std::unique_ptr<WindowCycleSinks> cycle_sinks;
    std::unique_ptr<CntNetCycleNetwork> cycle_net;
    std::unique_ptr<WindowCycleScreen> cycle_screen;
    std::unique_ptr<DetectionCycle> cycle;
    std::unique_ptr<WindowPollingCameras> polling_cameras;
    std::unique_ptr<WindowPollingScreen> polling_screen;
    std::unique_ptr<PollingLoop> polling;
    std::unique_ptr<WindowRunControlSeams> run_seams;
    std::unique_ptr<RunControl> run_control;
    // cnt_net_enable as the saver thread may read it (refreshed every second).
    std::atomic<bool> saver_link_enabled{false};
    std::unique_ptr<WindowSettingsHost> settings_host;
    std::unique_ptr<WindowRegionScreenHost> region_host;
};

// The main window, once it is being built.
extern DaRoRodava* gpWin;
