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
