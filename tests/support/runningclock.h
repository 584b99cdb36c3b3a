#pragma once

#include <QDateTime>
#include <QElapsedTimer>

#include "core/appclock.h"

// The program's clock set to a production day that does not roll over during a test, and
// running on as real time does (cycle times stay real). The system clock comes back on
// destruction.
class RunningClock {
public:
    explicit RunningClock(const QDateTime& base)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        SetAppClock([base, elapsed] { return base.addMSecs(elapsed.elapsed()); });
    }
    ~RunningClock() { SetAppClock({}); }
    RunningClock(const RunningClock&) = delete;
    RunningClock& operator=(const RunningClock&) = delete;
};
