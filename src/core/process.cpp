#include "core/process.h"

#include "core/globals.h"
#include "core/windowlink.h"

#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <cstdlib>

void StopWTD()
{
    gisRunWTD = false;
    QThread::msleep(1000);
}

void Exit(int code)
{
    // The process ends here, past the event loop: what waits for a store gets its
    // last try now.
    if (MainWindowLink().lastTry)
        MainWindowLink().lastTry();
    gisRunWTD = false;
    QThread::msleep(1000);
    std::exit(code);
}

void CaclTime()
{
    static QElapsedTimer clock;
    if (!clock.isValid()) {
        clock.start();
        return;
    }
    std::printf("%f\n", clock.nsecsElapsed() / 1e6);
    clock.restart();
}
