/*
 * Both clocks read one replaceable function held in clockSource() and turn to the system's when it
 * is empty.
 */
#include "core/appclock.h"

#include <QElapsedTimer>

namespace {

std::function<QDateTime()>& clockSource()
{
    static std::function<QDateTime()> source;
    return source;
}

}  // namespace

QDateTime AppNow()
{
    const std::function<QDateTime()>& source = clockSource();
    return source ? source() : QDateTime::currentDateTime();
}

void SetAppClock(std::function<QDateTime()> clock)
{
    clockSource() = std::move(clock);
}

qint64 AppSteadyMs()
{
    const std::function<QDateTime()>& source = clockSource();
    if (source)
        return source().toMSecsSinceEpoch();
    // Starts at the first call made without a replacement clock, so milliseconds count from there.
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}
