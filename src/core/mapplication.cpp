#include "core/mapplication.h"

#include "core/globals.h"
#include "cycle/darorodava.h"

#include <QThread>

MApplication::MApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    installEventFilter(this);
}

bool MApplication::eventFilter(QObject* watched, QEvent* event)
{
    if (gpWin) {
        TouchFilterWindow window;
        window.logout_timer = gpWin->logout_timer;
        window.lcd_timer = gpWin->lcd_timer;
        window.tsc_timer = gpWin->tsc_timer;
        window.tsc_pending = &gpWin->tsc_pending;
        window.flushAll = [] { gpWin->FLushAll(); };
        window.sleep = [](int ms) { QThread::msleep(ms); };
        if (touchFilter.filter(window, watched, event))
            return true;
    }
    return QApplication::eventFilter(watched, event);
}
