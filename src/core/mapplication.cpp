/*
 * Makes the application object its own event filter, so it sees events before their receivers do.
 * While a main window is linked, each event gets a TouchFilterWindow filled afresh from the link,
 * and a true result from touchFilter ends the event there.
 */
#include "core/mapplication.h"

#include "core/windowlink.h"

#include <QThread>

#include <utility>

MApplication::MApplication(int& argc, char** argv)
    : QApplication(argc, argv), sleep([](int ms) { QThread::msleep(ms); })
{
    installEventFilter(this);
}

MApplication::Sleep MApplication::SetSleep(Sleep replacement)
{
    return std::exchange(sleep, std::move(replacement));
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
        // Looks the link up again when called, so a flushAll changed in the meantime is honoured.
        window.flushAll = [] {
            if (MainWindowLink().flushAll)
                MainWindowLink().flushAll();
        };
        window.sleep = sleep;
        if (touchFilter.filter(window, watched, event))
            return true;
    }
    return QApplication::eventFilter(watched, event);
}
