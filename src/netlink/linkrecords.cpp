#include "netlink/linkrecords.h"

#include "core/appclock.h"

#include <QSaveFile>

#include <glog/logging.h>

const char* const CNT_Path_ManualStop::kFile = "./cnt_net/data/ManualStop";

CNT_Path_ManualStop::CNT_Path_ManualStop()
    : utc(QDateTime::fromString(QStringLiteral("1970-11-12 13:14:15"), QStringLiteral("yyyy-MM-dd hh:mm:ss"))
              .toMSecsSinceEpoch())
{
}

bool CNT_Path_ManualStop::SaveToFile(const char* data, int len)
{
    // The client reads this folder: it sees the old record or the new one, never half.
    QSaveFile file(QString::fromLatin1(kFile));
    if (!file.open(QIODevice::WriteOnly) || file.write(data, len) != len || !file.commit()) {
        LOG(ERROR) << "open " << kFile << ": " << file.errorString().toStdString();
        return false;
    }
    return true;
}

CNT_Path_Statistics::CNT_Path_Statistics() : start_utc(AppNow().toMSecsSinceEpoch())
{
}
