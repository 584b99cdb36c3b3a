#pragma once

#include <functional>

class QEvent;
class QObject;
class QTimer;

// What the panel's touch filter works on. The application object binds it to the main
// window; tests bind it to timers and flags of their own.
struct TouchFilterWindow {
    QTimer* logout_timer = nullptr;  // automatic log-out
    QTimer* lcd_timer = nullptr;     // screen off
    QTimer* tsc_timer = nullptr;     // 3 s hold before the touch calibration
    int* tsc_pending = nullptr;      // set by the hold timer's slot: calibrate at the release
    std::function<void()> flushAll;  // closes the databases before the reboot
    std::function<void(int ms)> sleep;
};

// Sees every touch before any widget does. A press (mouse press with the left button,
// a move with it held, or a touch begin) restarts the log-out and screen-off timers and
// wakes a dark screen; the waking press is swallowed, its moves and release are not.
// Without a camera interface a press held 3 s leads, at the release, to the touch
// calibration tool and a reboot.
//
// Each input event reaches the application once per receiver on its way (window, then
// widget, then parents); only the delivery to the window counts.
class TouchFilter {
public:
    // true swallows the event.
    bool filter(const TouchFilterWindow& window, QObject* watched, QEvent* event);

private:
    bool touchWasSwallowed = false;  // the mouse press Qt makes from that touch is swallowed too
};
