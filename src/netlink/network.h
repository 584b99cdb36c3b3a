#pragma once

#include "netlink/linkframe.h"
#include "netlink/linkrecords.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QTcpServer>
#include <QVector>

#include <atomic>
#include <functional>

class CammerSingleton;
class CNT_Thread;
class QProcess;
struct param_roi;

// Port and intervals of the link. The program uses the defaults (the port can be
// moved with the environment variable MOULD_CNT_PORT, 0 for any free port, so that
// tests and the demo never depend on a fixed port); tests shorten the intervals.
struct LinkTiming {
    quint16 port = 8890;
    int heartMs = 60000;      // heartbeat check
    int ackWaitMs = 5000;     // wait for the acknowledgement of a written message
    int clientStopMs = 3000;  // a client asked to stop is killed after this

    static LinkTiming FromEnvironment();
};

// The plant network link: a TCP server on 127.0.0.1 for the local network client.
// Every sender builds its message, queues it and returns at once; the sender thread
// delivers the queue one acknowledged message at a time.
class CNT_Net : public QTcpServer {
    Q_OBJECT
public:
    explicit CNT_Net(QObject* parent = nullptr);
    explicit CNT_Net(const LinkTiming& timing, QObject* parent = nullptr);
    ~CNT_Net() override;

    // A client whose last sign of life is older than this at a heartbeat check is
    // taken for dead and restarted.
    static constexpr qint64 kHeartLimitMs = 59000;

    void CNT_FirstInit();
    // Starts the network client, replacing the one started before.
    static void CNT_ReStart();
    // Tests start something else than the client script; an empty function restores it.
    using ClientStarter = std::function<QProcess*(QObject* parent)>;
    static ClientStarter SetClientStarter(ClientStarter starter);

    // Frames body and queues it; returns at once.
    void QueueMessage(int type, const QString& body);

    // The device id every message carries: the host name.
    QString DeviceId() const;

    // The heartbeat check the heart timer runs.
    void CheckHeart();

    // Messages waiting, the one being written included.
    size_t Queued() const;

    void CNT_AddUseMemory(int camera, int width, int height, void* frame);
    // Announces the shared frames (message 9) once per connection, as soon as they are
    // ready.
    void CNT_SendMemoryInfo();

    // Builders: each does nothing unless its message type is switched on.
    void CNT_SendRecord(const QDateTime& time, const QString& user, const QString& text);
    void CNT_SendParam();
    void CNT_SendAlarmPic(const QString& path);
    void CNT_SendTempPic(const QString& path);
    void CNT_SendROIParam(int camera, int stage);
    void CNT_SendManualStop();
    void CNT_SendDelTempPic(int cameraNo, int stageNo, const QString& name);
    void CNT_SendGetProduct();
    void CNT_SendSaveNgVideo(int cameraNo, int isNg);
    void CNT_SendTelInfo(int stage, int count);
    void CNT_SendGetRemindList();
    // The result message of one decided stage: every judged region of results, the
    // stage decision ng and the cycle's trigger code.
    void CNT_SendStatistics_Once(const QList<param_roi>& results, bool ng, int trigger);
    void CNT_SendCancle();

    // The region message of one stage of a region record.
    void SendRegionStage(const CammerSingleton& record, int stage);

    bool linkOpen = false;                 // switched on at start and the server listens
    std::atomic<bool> clientAlive{false};  // a client is connected and its heartbeat is fresh
    bool memoryInfoSent = false;
    bool shareMemoryReady = false;
    QString memoryInfo;                    // the printed announcement of the shared frames
    QDateTime lastHeartTime;               // the client's last sign of life
    QVector<int> ngTimes;
    bool serverInfoChanged = false;
    CNT_Path_ManualStop manualStop;
    CNT_Path_Statistics statistics;        // read on the saver thread too: under recordMutex
    mutable QMutex recordMutex;
    QMap<int, QString> timerNames;
    QMap<int, bool> sendSwitch;            // message switches by type; empty while the link is closed
    qint64 bindUtc = 0;                    // "utc" of the last cycle-result message

protected:
    void incomingConnection(qintptr socketDescriptor) override;
    void timerEvent(QTimerEvent* event) override;

private:
    friend class CNT_Thread;

    void getWhichSend();
    bool switchedOn(int type) const;
    void QueueBody(int type, const QByteArray& body);
    // Reply of the client, on this object's thread (acknowledgements stay with the sender).
    void ParsingBackBuf(const LinkReply& reply);
    void SlotDisConnetced(quint64 connection);
    void StartSend();

    LinkTiming timing;
    QString deviceId;
    CNT_Thread* sender = nullptr;
    quint64 connection = 0;                // the current connection; 0 none
};
