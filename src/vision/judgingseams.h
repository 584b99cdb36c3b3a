#pragma once

#include <QString>

#include <functional>

// What position correction and judging read from the detection cycle and write to the
// operation record, reached through replaceable hooks: the engine runs in tests and
// tools that have no main window.
namespace JudgingSeams {

using IntHook = std::function<int()>;
using RecordHook = std::function<void(const QString& text)>;

// The stage about to be judged (the main window's cur_stage); 0 without a main window.
int CurrentStage();
// The trigger code of the cycle being reported (the main window's cycle_trigger); 0
// without a main window, so nothing is collected for the plant link.
int CycleTrigger();
// Appends a line to the operation record; without a main window it goes to the log.
void Record(const QString& text);

// Install a hook; an empty function restores the default. Return the previous one.
IntHook SetCurrentStageHook(IntHook hook);
IntHook SetCycleTriggerHook(IntHook hook);
RecordHook SetRecordHook(RecordHook hook);

}  // namespace JudgingSeams
