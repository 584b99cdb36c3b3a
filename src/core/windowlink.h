#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>

class CammerWidget;
class QObject;
class QSqlDatabase;
class QTimer;
class QWidget;

// The main window as the subsystems below it reach it. The main window is built on top
// of every subsystem and none of them includes it: it fills this link while it is being
// constructed. Until then (and in tests and tools that have no main window) the fields
// hold the values of a fresh start, the timers are absent and the actions go nowhere.
struct WindowLink {
    QObject* window = nullptr;  // owner thread of the record connection
    // Appends one operation-record line; the main window takes it to its own thread.
    std::function<void(const QString&)> record;
    // Closes the databases before a reboot the program orders.
    std::function<void()> flushAll;
    // The stores' last try before the process ends (their waiting rows go in, or are
    // logged whole as lost).
    std::function<void()> lastTry;

    // Cycle state fields the subsystems read or write (the main window's own when it
    // exists).
    int* loginLevel;    // 0 not logged in, 1 primary, 2 advanced
    int* displayState;  // 2: alarm display
    int* runState;      // 1 detecting, 2 resampling, 3 stopped
    int* curStage;      // stage being or last judged
    int* reportCode;    // what started the running stage
    int* sideFlag;      // system functions 1 and 2: 1 = stages 0/1 are worked
    int* screenOff;     // backlight off
    int* calibPending;  // touch calibration armed
    qint64* cycleTenths;  // last moulding-cycle time, 0.1 s
    int* firstImageState;  // result-image state of camera 1, stage 1: how an alarm was cleared

    // The camera slots, 8 entries each: the views (null: not built), whether each
    // camera is open and how many seconds each went without a frame.
    CammerWidget** cameraWidget;
    bool* cameraOpen;
    int* noFrameSeconds;
    // Raised by the camera libraries' connection callbacks (any thread); the polling
    // loop takes it as its camera-check request.
    std::atomic<bool>* cameraDisconnected;
    // Slots whose library reported them gone (bit per slot, any thread): the camera check
    // asks about these first, so a loss names the camera that went.
    std::atomic<int>* disconnectedSlots;
    // "dbT" (SN.db), where the camera serials are kept; null without a main window.
    QSqlDatabase* serialDb = nullptr;
    // The settings screen (null until built): while it is visible the cameras follow
    // its edit copy of the parameters.
    QWidget* const* settingsWidget;

    // Publishes the outputs with what a lost device forbids in the output mode in force.
    std::function<void()> holdOutputsForLoss;

    QTimer* logoutTimer = nullptr;
    QTimer* lcdTimer = nullptr;
    QTimer* tscTimer = nullptr;
};

WindowLink& MainWindowLink();
// Points the link back at its own fresh-start values (a main window that goes away).
void ResetMainWindowLink();
