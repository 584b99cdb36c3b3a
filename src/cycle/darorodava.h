#pragma once

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>

#include "cycle/cyclestate.h"

class CammerWidget;
class CavityNames;
class ControlPortIO;
class CntNetCycleNetwork;
class DetectionCycle;
class DrawUserWidget;
class OtherNetWidget;
class PollingLoop;
class QTimer;
class QtCycleTimers;
class SaveFialImageThread;
class StatisticsWidget;
class WindowCycleCameras;
class WindowCycleScreen;
class WindowCycleSinks;
class WindowPollingCameras;
class WindowPollingScreen;
class WindowSettingsHost;

// The main window: owns every screen, the databases, both parameter records and the
// machine I/O, holds the cycle state and runs the detection cycle from its polling loop.
class DaRoRodava : public QWidget {
    Q_OBJECT
public:
    // Exit code of a start that found a broken database (restored, reboot asked for).
    static constexpr int kBrokenDatabaseExit = 3;

    explicit DaRoRodava(QWidget* parent = nullptr);
    // The program never destroys its window; tests do.
    ~DaRoRodava() override;

    // A database did not open: its default copy was put in place, the reboot asked for
    // and nothing after the databases was built.
    bool StartFailed() const { return start_failed; }

    // Operation record and counters.
    void CountRead();
    void CountWrite();

    DetectionCycle* Cycle() const { return cycle.get(); }
    PollingLoop* Polling() const { return polling.get(); }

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

public:
    CycleState state;

    QSqlDatabase param_db;   // "dbIn": PARAM.db
    QSqlDatabase record_db;  // "dbRecord": RECORD.db
    QSqlDatabase serial_db;  // "dbT": SN.db
    QSqlQuery param_query;
    QSqlQuery serial_query;
    QDir record_dir;         // "./RECORD"

    DrawUserWidget* user_widget = nullptr;  // the account page
    OtherNetWidget* other_net_widget = nullptr;  // the network extras dialog, opened by the network page
    QWidget* settings_widget = nullptr;     // the settings screen (WizardParaWidget)
    CavityNames* cavity_names = nullptr;    // the cavity names the views draw (the cavity editor's)
    StatisticsWidget* statistics_widget = nullptr;  // made only when statistics are on

    CammerWidget* camera_widget[8] = {};   // the camera slots; every slot below numCamera is full
    bool camera_open[8] = {};              // the slot's camera is open
    // Raised by the camera libraries' connection callbacks (any thread); the polling
    // loop takes it as its camera-check request.
    std::atomic<bool> camera_disconnected{false};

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

private:
    friend class WindowSettingsHost;

    // Opens one connection after checking that the file is there and its table reads.
    // A broken file is reported in box entry, moved aside, its default copy put in place
    // and the panel rebooted; false then, and the start-up goes no further.
    bool OpenDatabase(QSqlDatabase& db, const QString& connection, const QString& file, const QString& table,
                      const QString& defaultCopy, const QString& copyTarget, int entry, int settleMs);
    void RestoreAndReboot(const QString& file, const QString& defaultCopy, const QString& copyTarget,
                          int settleMs);
    bool OpenDatabases();
    void LinkWindow();
    void CheckCameraCount();
    void MakeFolders();
    void AllocateResultImages();
    void LayOutViews();
    // What a press, a drag and a panel slider on a camera view change of the window.
    void LinkRegionViews();
    // The eight camera slots in slot order; each opened camera counts itself.
    void BuildCameraSlots();

    bool start_failed = false;
    std::unique_ptr<ControlPortIO> cycle_io;
    std::unique_ptr<WindowCycleCameras> cycle_cameras;
    std::unique_ptr<WindowCycleSinks> cycle_sinks;
    std::unique_ptr<CntNetCycleNetwork> cycle_net;
    std::unique_ptr<WindowCycleScreen> cycle_screen;
    std::unique_ptr<DetectionCycle> cycle;
    std::unique_ptr<WindowPollingCameras> polling_cameras;
    std::unique_ptr<WindowPollingScreen> polling_screen;
    std::unique_ptr<PollingLoop> polling;
    std::unique_ptr<WindowSettingsHost> settings_host;
};

// The main window, once it is being built.
extern DaRoRodava* gpWin;
