#include "core/process.h"

#include "core/globals.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

void StopWTD()
{
    gisRunWTD = false;
    QThread::msleep(1000);
}

void Exit(int code)
{
    gisRunWTD = false;
    QThread::msleep(1000);
    std::exit(code);
}

void CaclTime()
{
    static QElapsedTimer clock;
    static double total = 0, largest = 0, smallest = 1e300, latest = 0, previous = 0;
    static long calls = 0;
    if (!clock.isValid()) {
        clock.start();
        return;
    }
    previous = latest;
    latest = clock.nsecsElapsed() / 1e6;
    clock.restart();
    total += latest;
    ++calls;
    largest = std::max(largest, latest);
    smallest = std::min(smallest, latest);
    std::printf("%f\n", latest);
}
