#include "camera/bitmapannounce.h"

#include <QFileInfo>

#include "core/globals.h"
#include "core/wizardpara.h"
#include "netlink/network.h"

void AnnounceBitmapFile(const QString& path)
{
    if (gpWPara && gpWPara->cnt_net_enable && gpNet && gpNet->linkOpen && gpNet->clientAlive)
        gpNet->CNT_SendTempPic(QFileInfo(path).absoluteFilePath());
}
