#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

#include "cycle/cycleseams.h"

class ControlPort;

// The machine I/O link as the cycle sees it.
class ControlPortIO : public CycleIO {
public:
    explicit ControlPortIO(ControlPort* port) : port(port) {}
    void SetOut(int index, bool on) override;
    void FlashOut() override;
    bool OutState(int index) override;
    bool InState(int index) override;
    bool LinkLost() override;

private:
    ControlPort* port;
};

// The cycle's timers as Qt timers on the GUI thread; each one's timeout is handed to
// fire with its id (the main window passes DetectionCycle::OnTimer).
class QtCycleTimers : public QObject, public CycleTimers {
    Q_OBJECT
public:
    explicit QtCycleTimers(std::function<void(int)> fire, QObject* parent = nullptr);
    void Start(int id, int ms) override;
    void Stop(int id) override;
    bool IsActive(int id) override;

private:
    QTimer timers[CycleTimerCount];
};

class CNT_Net;

// The plant link as the cycle sees it. Every builder of the link queues its message and
// returns at once, so a decision never waits for the client.
class CntNetCycleNetwork : public CycleNetwork {
public:
    explicit CntNetCycleNetwork(CNT_Net* net) : net(net) {}
    bool LinkOpen() override;
    bool ClientAlive() override;
    void SendStatisticsOnce(bool ng, int reportCode) override;
    void SendSaveNgVideo(int a, int b) override;
    void SendTelInfo(int stageClass, int ngRegions) override;
    void AddStatisticsItem(int camera, int stage, int region) override;
    void SendStatistics() override;
    void AddNgTimes(qint64 ms) override;
    void SendCancel() override;

private:
    CNT_Net* net;
};
