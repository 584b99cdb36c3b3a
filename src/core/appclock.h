#pragma once

#include <QDateTime>

#include <functional>

// The time the program goes by: log file names and lines, record times and the
// record file's day change all read it here, so tests can fix it or step it across
// midnight instead of waiting.

QDateTime AppNow();

// Replaces the clock; an empty function brings the system clock back. Set it before
// other threads start reading it.
void SetAppClock(std::function<QDateTime()> clock);
