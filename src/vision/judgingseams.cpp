/*
 * Routes what judging reads and writes to replaceable targets. Reads ask an installed hook first,
 * then the main window link. Record tries this thread's capture, the hook, the main window and
 * finally the log, while region results go to the capture or the global list.
 */
#include "vision/judgingseams.h"

#include "core/windowlink.h"

#include <glog/logging.h>

#include <utility>

namespace JudgingSeams {
namespace {

IntHook& stageHook()
{
    static IntHook hook;
    return hook;
}

IntHook& triggerHook()
{
    static IntHook hook;
    return hook;
}

RecordHook& recordHook()
{
    static RecordHook hook;
    return hook;
}

// Each thread has its own pointer, null at first, so captures on different threads do not mix.
thread_local JudgingOutput* captured = nullptr;

}  // namespace

int CurrentStage()
{
    if (stageHook())
        return stageHook()();
    return *MainWindowLink().curStage;
}

int CycleTrigger()
{
    if (triggerHook())
        return triggerHook()();
    return *MainWindowLink().reportCode;
}

void Record(const QString& text)
{
    if (captured) {
        captured->records << text;
        return;
    }
    if (recordHook()) {
        recordHook()(text);
        return;
    }
    if (MainWindowLink().record) {
        MainWindowLink().record(text);
        return;
    }
    LOG(WARNING) << "operation record: " << text.toStdString();
}

void AddRegionResult(const param_roi& result)
{
    if (captured)
        captured->regions.append(result);
    else
        g_listParamROI.append(result);
}

// Only the pointer is kept, so output must live until the capture is replaced or ended.
void CaptureOnThisThread(JudgingOutput* output)
{
    captured = output;
}

void HandOn(const JudgingOutput& output)
{
    // Record still obeys a capture on this thread, so end that capture before handing on.
    for (const QString& line : output.records)
        Record(line);
    g_listParamROI.append(output.regions);
}

IntHook SetCurrentStageHook(IntHook hook)
{
    return std::exchange(stageHook(), std::move(hook));
}

IntHook SetCycleTriggerHook(IntHook hook)
{
    return std::exchange(triggerHook(), std::move(hook));
}

RecordHook SetRecordHook(RecordHook hook)
{
    return std::exchange(recordHook(), std::move(hook));
}

}  // namespace JudgingSeams
