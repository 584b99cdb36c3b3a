#include "core/mapplication.h"

#include "core/windowlink.h"

#include <QThread>

MApplication::MApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    installEventFilter(this);
}

bool MApplication::eventFilter(QObject* watched, QEvent* event)
{
    const WindowLink& link = MainWindowLink();
    if (link.window) {
        TouchFilterWindow window;
        window.logout_timer = link.logoutTimer;
        window.lcd_timer = link.lcdTimer;
        window.tsc_timer = link.tscTimer;
        window.tsc_pending = link.calibPending;
        window.flushAll = [] {
            if (MainWindowLink().flushAll)
                MainWindowLink().flushAll();
        };
        window.sleep = [](int ms) { QThread::msleep(ms); };
        if (touchFilter.filter(window, watched, event))
            return true;
    }
    return QApplication::eventFilter(watched, event);
}
