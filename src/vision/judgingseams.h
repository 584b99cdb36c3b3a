#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "vision/paramroi.h"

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

// Adds one judged region's result to the plant link's list of the cycle (g_listParamROI).
void AddRegionResult(const param_roi& result);

// What the judging of one camera writes outside the camera's own slot: its record lines
// and its region results for the plant link. While the cameras of a stage are judged side
// by side, each judging thread keeps these apart, and they are handed on in camera order
// afterwards, exactly as one camera after the other would have written them.
struct JudgingOutput {
    QStringList records;
    QList<param_roi> regions;
};
// From now on Record and AddRegionResult called on this thread go into output (null:
// back to the record and the list).
void CaptureOnThisThread(JudgingOutput* output);
// Hands a kept output on to the record and the list (GUI thread).
void HandOn(const JudgingOutput& output);

// Install a hook; an empty function restores the default. Return the previous one.
IntHook SetCurrentStageHook(IntHook hook);
IntHook SetCycleTriggerHook(IntHook hook);
RecordHook SetRecordHook(RecordHook hook);

}  // namespace JudgingSeams
