/*
 * Tells the plant link of a bitmap written or deleted, and does nothing unless a client can
 * receive it.
 */
#include "camera/bitmapannounce.h"

#include <QFileInfo>

#include "core/globals.h"
#include "core/wizardpara.h"
#include "netlink/network.h"

namespace {

bool LinkListening()
{
    return gpWPara && gpWPara->cnt_net_enable && gpNet && gpNet->linkOpen && gpNet->clientAlive;
}

}  // namespace

void AnnounceBitmapFile(const QString& path)
{
    if (LinkListening())
        gpNet->CNT_SendTempPic(QFileInfo(path).absoluteFilePath());
}

void AnnounceDeletedTemplate(int slot, int stage, const QString& name)
{
    // Numbers go out counted from 1: slot 0, stage 2 becomes 1, 3.
    if (LinkListening())
        gpNet->CNT_SendDelTempPic(slot + 1, stage + 1, name);
}
