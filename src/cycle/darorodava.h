#pragma once

#include <atomic>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVector>
#include <QWidget>
#include <QRgb>

class DrawUserWidget;
class Edit;
class QTimer;
class CammerWidget;
class CameraWatch;

// The main window: owns every screen, the databases, both parameter records and the
// machine I/O, and runs the detection cycle.
class DaRoRodava : public QWidget {
    Q_OBJECT
public:
    // Exit code of a start that found a broken database (restored, reboot asked for).
    static constexpr int kBrokenDatabaseExit = 3;

    explicit DaRoRodava(QWidget* parent = nullptr);
    ~DaRoRodava() override;

    // Operation record and counters.
    void CountRead();
    void CountWrite();

public slots:
    void InsertRecord(QString text);
    void ClearRecord();
    void SlotCheckDate();
    void FLushAll();
    void SaveCountWrite();

    void TimerLCD();
    void TimerLogout();
    void TSClibrate();
    void SlotCameraWatch();
    void SlotCameraSecond();

public:
    QSqlDatabase param_db;   // "dbIn": PARAM.db
    QSqlDatabase record_db;  // "dbRecord": RECORD.db
    QSqlDatabase serial_db;  // "dbT": SN.db
    QSqlQuery param_query;
    QSqlQuery serial_query;

    QDir record_dir;         // "./RECORD"
    QString record_date;     // date of the current RECORD.db, "yyyy-MM-dd"

    int login_level = 0;     // 0 nobody, 1 primary, 2 advanced
    int show_camera = 0;
    int cur_stage = 0;
    int edit_stage = 0;
    int run_state = 1;       // 1 detecting, 2 resampling, 3 stopped
    int display_state = 0;
    int cycle_phase = 3;
    int cycle_trigger = 0;
    int current_mold_left = 1;
    bool camera_open[8] = {};
    CammerWidget* camera_widget[8] = {};   // the camera slots; full below numCamera
    std::atomic<bool> camera_disconnected{false};  // raised by the camera libraries' link callbacks
    QWidget* settings_widget = nullptr;    // the settings screen (not built yet)
    int camera_fps[8] = {};
    int frame_count[8] = {};
    int frame_stall[8] = {};
    int screen_off = 0;
    int tsc_pending = 0;
    Edit* pCurEdit = nullptr;    // the edit the keypads type into
    DrawUserWidget* user_widget = nullptr;  // the account page

    QTimer* lcd_timer = nullptr;
    QTimer* logout_timer = nullptr;
    QTimer* tsc_timer = nullptr;
    QTimer* date_timer = nullptr;
    QVector<QRgb>* gray_table = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The eight camera slots in slot order, and the count of cameras they opened.
    void BuildCameraSlots();

    CameraWatch* camera_watch = nullptr;
    QTimer* camera_watch_timer = nullptr;
    QTimer* camera_second_timer = nullptr;

    // Opens one connection after checking that the file is there and its table reads.
    // A broken file is moved aside, its default copy put in place and the panel
    // rebooted; the start-up goes no further.
    QSqlDatabase OpenDatabase(const QString& connection, const QString& file, const QString& table,
                              const QString& defaultCopy, const QString& copyTarget, int entry, int settleMs);
    [[noreturn]] void RestoreAndReboot(const QString& file, const QString& defaultCopy, const QString& copyTarget,
                                       int settleMs);
};
