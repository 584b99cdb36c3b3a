#pragma once

#include "records/dayfilejournal.h"

#include <functional>

// A kill at a chosen point of the program's work, for real: work runs in a child process
// (fork), which the test's hook ends with KillHere() (SIGKILL: no destructor, no clean-up,
// files, journals and copies left as they lie, locks let go by the system). True when the
// child died there. The parent must have no connection open on the files the child uses.
bool RunUntilKilled(const std::function<void()>& work);
[[noreturn]] void KillHere();

// Runs work in a child killed at the point of the day file's archiving named.
bool RunUntilKilledAt(DayFilePoint point, const std::function<void()>& work);

// The day files' point hook for one test, removed when it ends, also when a check fails.
struct DayFilePointHook {
    explicit DayFilePointHook(std::function<void(DayFilePoint)> hook) { SetDayFilePointHook(std::move(hook)); }
    ~DayFilePointHook() { SetDayFilePointHook({}); }
    DayFilePointHook(const DayFilePointHook&) = delete;
    DayFilePointHook& operator=(const DayFilePointHook&) = delete;
};
