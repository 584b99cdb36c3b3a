#include "core/appclock.h"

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
