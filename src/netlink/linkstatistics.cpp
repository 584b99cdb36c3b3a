// The link's records: loading both record files, counting region failures and alarm
// stops, and the statistics message (type 7).

#include "netlink/network.h"

#include "camera/cameraglobals.h"
#include "core/appclock.h"
#include "core/windowlink.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "netlink/linkseams.h"

#include <QFile>

#include <glog/logging.h>

void CNT_Net::InitManualStop()
{
    QByteArray content;
    if (!ReadRecordFile(CNT_Path_ManualStop::kFile, &content))
        return;
    QMutexLocker lock(&recordMutex);
    if (LoadManualStop(manualStop, content) == RecordLoad::Partial)
        QFile::remove(QString::fromLatin1(CNT_Path_ManualStop::kFile));
}

void CNT_Net::InitStatistics()
{
    QMutexLocker lock(&recordMutex);
    InitStatisticsLocked();
}

void CNT_Net::InitStatisticsLocked()
{
    ResetStatisticsFields(statistics, AppNow().toMSecsSinceEpoch());
    QByteArray content;
    if (!ReadRecordFile(CNT_Path_Statistics::kFile, &content))
        return;
    if (LoadStatistics(statistics, content) == RecordLoad::Partial)
        QFile::remove(QString::fromLatin1(CNT_Path_Statistics::kFile));
}

void CNT_Net::ClearStatisticsAreas()
{
    QMutexLocker lock(&recordMutex);
    statistics.cameras.clear();
}

// An index outside 0..7 came from a file: the file goes, the record starts anew, and
// with the entries gone the next message is sent again.
void CNT_Net::RecoverStatistics()
{
    LOG(WARNING) << "CNT: statistics record holds a camera or step outside 1..8; it starts anew";
    QFile::remove(QString::fromLatin1(CNT_Path_Statistics::kFile));
    statistics.cameras.clear();
    InitStatisticsLocked();
}

void CNT_Net::ChkandAddStaticticsItem(int camera, int step, int region)
{
    QMutexLocker lock(&recordMutex);
    AddStatisticsItem(statistics, camera, step, region);
}

void CNT_Net::CNT_AddNgTimes(int ms)
{
    QMutexLocker lock(&recordMutex);
    statistics.total_stop_alarm_timelen += ms;
    ngTimes.append(ms);
}

int CNT_Net::CNT_AddCycle(int)
{
    QMutexLocker lock(&recordMutex);
    return MeanNgTime(ngTimes);
}

void CNT_Net::CNT_SendStatistics(const QString& ngImage)
{
    if (!switchedOn(SEND_STATISTICS))
        return;
    StatisticsInputs in;
    in.deviceId = DeviceId();
    in.runState = LinkSeams::RunState();
    in.nowMs = AppNow().toMSecsSinceEpoch();
    in.cameras = numCamera;
    in.allNum = gAllNum;
    in.failNum = gFailNum;
    if (gpWPara) {
        in.moldCavity = gpWPara->product_moldcavity;
        in.productSerial = gpWPara->product_serial;
        in.productNum = gpWPara->product_num;
        in.productName = StoredBytes(gpWPara->CntNet_ProName);
    }
    in.cycleTenths = *MainWindowLink().cycleTenths;
    in.ngImage = ngImage;

    QByteArray body;
    {
        // Built, saved and queued in one piece, so the file always holds the body of
        // the last message queued, whichever thread sent it.
        QMutexLocker lock(&recordMutex);
        in.stopMinutes = manualStop.stop_check_timelen;
        in.lastPeriod = ngTimes.isEmpty() ? 0 : ngTimes.last();
        in.meanPeriod = MeanNgTime(ngTimes);
        if (!BuildStatisticsBody(statistics, in, &body)) {
            RecoverStatistics();
            return;
        }
        statistics.SaveToFile(body.constData(), int(body.size()));
        QueueBody(SEND_STATISTICS, body);
    }
}
