/*
 * Connects the detection cycle's abstract I/O, timers and network to the control port, Qt timers
 * and the plant link. The adapters hold borrowed pointers and almost no logic of their own, so the
 * objects behind them must outlive them.
 */
#include "cycle/cycleadapters.h"

#include "core/controlport.h"
#include "core/iolinkglobals.h"
#include "netlink/network.h"
#include "vision/paramroi.h"

#include <algorithm>
#include <limits>

void ControlPortIO::SetOut(int index, bool on)
{
    port->IOSetOut(index, on ? 1 : 0);
}

void ControlPortIO::FlashOut()
{
    port->IOFlashOut();
}

bool ControlPortIO::OutState(int index)
{
    return port->IOOutOn(index);
}

bool ControlPortIO::InState(int index)
{
    return port->IOState(0, index);
}

bool ControlPortIO::LinkLost()
{
    return gisLostCom.load() != 0;
}

QtCycleTimers::QtCycleTimers(std::function<void(int)> fire, QObject* parent) : QObject(parent)
{
    for (int id = 0; id < CycleTimerCount; ++id) {
        timers[id].setTimerType(Qt::PreciseTimer);
        // Each connection keeps its own copy of fire and id, so the handler stays valid after the
        // constructor returns.
        connect(&timers[id], &QTimer::timeout, this, [fire, id] { fire(id); });
    }
    // This timer fires once for each Start; the others repeat until stopped.
    timers[TimerClearNGAlarm].setSingleShot(true);
}

// An id out of range is ignored. Starting a running timer restarts it with the new interval.
void QtCycleTimers::Start(int id, int ms)
{
    if (id >= 0 && id < CycleTimerCount)
        timers[id].start(ms);
}

void QtCycleTimers::Stop(int id)
{
    if (id >= 0 && id < CycleTimerCount)
        timers[id].stop();
}

bool QtCycleTimers::IsActive(int id)
{
    return id >= 0 && id < CycleTimerCount && timers[id].isActive();
}

bool CntNetCycleNetwork::LinkOpen()
{
    return net && net->linkOpen;
}

bool CntNetCycleNetwork::ClientAlive()
{
    return net && net->clientAlive.load();
}

// Like the other senders below, this uses net unchecked. LinkOpen returns false for a null link,
// so it has to be asked first.
void CntNetCycleNetwork::SendStatisticsOnce(bool ng, int reportCode)
{
    net->CNT_SendStatistics_Once(g_listParamROI, ng, reportCode);
}

void CntNetCycleNetwork::SendSaveNgVideo(int a, int b)
{
    net->CNT_SendSaveNgVideo(a, b);
}

void CntNetCycleNetwork::SendTelInfo(int stageClass, int ngRegions)
{
    net->CNT_SendTelInfo(stageClass, ngRegions);
}

void CntNetCycleNetwork::AddStatisticsItem(int camera, int stage, int region)
{
    net->ChkandAddStaticticsItem(camera, stage, region);
}

void CntNetCycleNetwork::SendStatistics()
{
    net->CNT_SendStatistics(QStringLiteral("null"));
}

void CntNetCycleNetwork::AddNgTimes(qint64 ms)
{
    // The link takes an int: a negative time becomes 0, and one above 2147483647 ms is held at
    // that limit instead of wrapping.
    net->CNT_AddNgTimes(int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
}

void CntNetCycleNetwork::SendCancel()
{
    net->CNT_SendCancle();
}
