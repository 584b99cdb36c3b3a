/*
 * Routes warnings and stage announcements to an installed hook, or else to the log and the network
 * link. The hooks live in function-local statics, tested on each call and swapped by the setters.
 */
#include "vision/regionrecordseams.h"

#include "core/globals.h"
#include "core/wizardpara.h"
#include "netlink/network.h"

#include <glog/logging.h>

#include <utility>

namespace RegionRecordSeams {
namespace {

WarnHook& warnHook()
{
    static WarnHook hook;
    return hook;
}

AnnounceHook& announceHook()
{
    static AnnounceHook hook;
    return hook;
}

}  // namespace

void Warn(const QString& text)
{
    if (warnHook()) {
        warnHook()(text);
        return;
    }
    LOG(WARNING) << "region record: " << text.toStdString();
}

void AnnounceStage(int camera, int stage)
{
    if (announceHook()) {
        announceHook()(camera, stage);
        return;
    }
    // The pointers are tested before their members are read; if any condition fails, the
    // announcement is dropped without a message.
    if (gpWPara && gpWPara->cnt_net_enable != 0 && gpNet && gpNet->linkOpen && gpNet->clientAlive)
        gpNet->CNT_SendROIParam(camera, stage);
}

WarnHook SetWarnHook(WarnHook hook)
{
    return std::exchange(warnHook(), std::move(hook));
}

AnnounceHook SetAnnounceHook(AnnounceHook hook)
{
    return std::exchange(announceHook(), std::move(hook));
}

}  // namespace RegionRecordSeams
