#include "core/iothread.h"

#include <cerrno>
#include <ctime>

namespace {

void AddNanoseconds(timespec* t, long ns)
{
    t->tv_nsec += ns;
    while (t->tv_nsec >= 1000000000L) {
        t->tv_nsec -= 1000000000L;
        ++t->tv_sec;
    }
}

bool Before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

IOThread::IOThread(IOPort& port, int passMs, IORecordSink record)
    : pass(port, std::move(record)), pass_ms(passMs > 0 ? passMs : 1)
{
}

IOThread::~IOThread()
{
    requestInterruption();
    wait();
}

void IOThread::run()
{
    // Passes start on a fixed grid, so the pass's own work does not stretch the
    // sampling interval; after a stall (a suspended process) the grid starts afresh
    // instead of racing to catch up.
    const long period = long(pass_ms) * 1000000L;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (!isInterruptionRequested()) {
        pass.RunPass();
        ++passes;
        AddNanoseconds(&next, period);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        timespec late = next;
        AddNanoseconds(&late, period);
        if (Before(late, now)) {
            next = now;
            AddNanoseconds(&next, period);
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
    }
}
