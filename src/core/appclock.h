#pragma once

#include <QDateTime>

#include <functional>

// The time the program goes by: log file names and lines, record times and the
// record file's day change all read it here, so tests can fix it or step it across
// midnight instead of waiting.

QDateTime AppNow();

// Milliseconds on a clock that only goes forward, for waits and intervals: a clock set
// by the operator never lengthens or ends them. With a clock set by SetAppClock it is
// that clock's milliseconds since 1970.
qint64 AppSteadyMs();

// Replaces the clock; an empty function brings the system clock back. Set it before
// other threads start reading it.
void SetAppClock(std::function<QDateTime()> clock);
