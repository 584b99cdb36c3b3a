#pragma once

#include "netlink/linkframe.h"
#include "netlink/linkjson.h"
#include "netlink/linkrecords.h"
#include "netlink/netcard.h"
#include "netlink/videoshare.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QTcpServer>
#include <QVector>

#include <atomic>
#include <vector>
#include <functional>

class CammerSingleton;
class CNT_Thread;
class QImage;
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
    int closeWaitMs = 1000;   // a connection replaced by a newer one is cut after this
    // Folder whose ftok keys name the shared-memory frames. Empty: "/tmp" on the panel,
    // the sandbox folder elsewhere (so that a demo never meets another program's
    // frames); tests use a folder of their own.
    QString shareKeyPath;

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

    // Shared-memory frames: a segment for a camera's display image (or the screen, camera
    // 0, without an image), announced once per connection and filled every 50 ms.
    void CNT_AddUseMemory(int camera, int width, int height, void* frame);
    void CNT_SendMemoryInfo();
    // Copies one picture (the registered display image when null) into its segment; false
    // when nothing was copied (no client announced to, no segment, a picture of another
    // size, the client holding the segment).
    bool CNT_UpdateMemory(int cameraId, const QImage* image = nullptr);
    // The frame push the 50 ms timer runs.
    void PushFrames();

    // The link's records (every member under recordMutex: the saver thread sends too).
    void InitManualStop();
    void InitStatistics();
    void ChkandAddStaticticsItem(int camera, int step, int region);
    void CNT_AddNgTimes(int ms);
    int CNT_AddCycle(int unused = 0);
    void CNT_SendStatistics(const QString& ngImage);
    // The operator's statistics reset: the area counts go with the record files.
    void ClearStatisticsAreas();

    // Network-card information.
    QMap<QString, QStringList> getNewNetCardInfo();
    QMap<QString, QString> getNetMac();
    QString getNetHostName();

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
    QDateTime lastHeartTime;               // the client's last sign of life
    QVector<int> ngTimes;
    bool serverInfoChanged = false;
    CNT_Path_ManualStop manualStop;
    CNT_Path_Statistics statistics;        // read on the saver thread too: under recordMutex
    mutable QMutex recordMutex;
    QMap<int, QString> timerNames;
    NetCard netCard;                       // in force; its host name is the device id
    NetCard netCardEdit;                   // edited by the network page
    QMap<int, VideoShareInfo> videoShare;  // shared-memory segments by camera id
    CJsonDoc memoryInfo;                   // the memory-info document (type 9)
    QMap<int, void*> frameBuffers;         // registered display images by camera id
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
    void InitStatisticsLocked();
    void RecoverStatistics();

    LinkTiming timing;
    CNT_Thread* sender = nullptr;
    quint64 connection = 0;                // the current connection; 0 none
};
