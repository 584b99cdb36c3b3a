#include "cycle/darorodava.h"

#include "core/appclock.h"
#include "core/catalogue.h"
#include "core/detectioncounts.h"
#include "core/globals.h"
#include "core/ownerthread.h"
#include "core/recordstore.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "netlink/network.h"
#include "records/detectcyclesql.h"
#include "records/resstatisticsparam.h"
#include "uikit/usermanager.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <glog/logging.h>

#include <algorithm>

#include <QThread>

// The main window's side of the operation record and the counters: the logic lives in
// recordstore and detectioncounts; these slots bind it to the window's connection,
// login level and clock.

namespace {

const QString kCountFile = QStringLiteral("count.txt");

}  // namespace

void DaRoRodava::InsertRecord(QString text)
{
    // The record connection belongs to the GUI thread; a record made on another
    // thread (the I/O link's) is written there, with the time of the event. A record
    // never waits for RECORD.db: while another program holds it, the line waits in
    // record_queue (tried again every second) and the cycle goes on.
    const QDateTime now = AppNow();
    RunOnOwnerThread(this, [this, now, text] {
        const QString level = RecordLevelText(state.loginLevel);
        if (gpWPara && gpWPara->cnt_net_enable != 0 && gpNet && gpNet->linkOpen)
            gpNet->CNT_SendRecord(now, level, text);
        const QString time = now.time().toString(QStringLiteral("hh.mm.ss"));
        // A line stores only its time of day: the day it belongs to (the record file's
        // date when it was made) is named with it in the log, should it be lost.
        record_queue.Add(record_db,
                         QStringLiteral("recordtime %1 of %2, recordpassword %3, remarks %4")
                             .arg(time, state.recordDate, level, text),
                         OperationRecordLine(now.time(), level, text));
    });
}

void DaRoRodava::RecordSetAsideStores(const QString& cavityAside)
{
    const std::pair<QString, QString> stores[] = {
        {DetectCycleSQL::kDayFile, DetectCycleSQL::instance ? DetectCycleSQL::instance->setAside : QString()},
        {QStringLiteral("CavityDatabase.db"), cavityAside},
        {QString::fromLatin1(UserManager::kFile), UserManager::Instance()->SetAside()},
    };
    for (const auto& [file, aside] : stores) {
        if (!aside.isEmpty())
            InsertRecord(LanStr(kStoreSetAsideEntry).arg(file, QFileInfo(aside).fileName()));
    }
}

void DaRoRodava::ClearRecord()
{
    ClearOperationRecord(record_db);
}

void DaRoRodava::SlotCheckDate()
{
    // The lines that waited for the file belong to its day and go in first; while the
    // file is held, the day and the lines made meanwhile stay with it.
    CheckRecordDay(record_db, record_queue, AppNow().date(), state.recordDate, record_dir);
}

void DaRoRodava::CountRead()
{
    ReadDetectionCounts(kCountFile, gAllNum, gFailNum);
}

void DaRoRodava::CountWrite()
{
    WriteDetectionCounts(kCountFile, gAllNum, gFailNum);
}

// Nothing calls it, and the counter it wrote is not kept by this window.
void DaRoRodava::SaveCountWrite() {}

void DaRoRodava::LastTry()
{
    // Bounded in all: the end comes even while another program holds every file.
    QElapsedTimer spent;
    spent.start();
    const auto left = [&] { return int(std::max<qint64>(0, kLastTryMs - spent.elapsed())); };
    record_queue.LastTry(record_db, left());
    if (DetectCycleSQL::instance)
        DetectCycleSQL::instance->LastTry(left());
    if (gpResStatisticsParam)
        gpResStatisticsParam->LastTry(left());
    google::FlushLogFiles(google::GLOG_INFO);
}

void DaRoRodava::FLushAll()
{
    LastTry();
    serial_db.close();
    param_db.close();
    record_db.close();
    // The reboot that follows must find the files settled.
    QThread::msleep(500);
}
