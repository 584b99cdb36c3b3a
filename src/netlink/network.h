#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

class QTcpServer;
struct param_roi;

// The plant network link: a TCP server on 127.0.0.1:8890 for the local network
// client. Every sender queues a message and returns at once.
class CNT_Net : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kPort = 8890;

    explicit CNT_Net(QObject* parent = nullptr);

    void CNT_FirstInit();
    void CNT_ReStart();

    void CNT_AddUseMemory(int camera, int width, int height, void* frame);
    void CNT_SendRecord(const QDateTime& time, const QString& level, const QString& text);
    void CNT_SendParam();
    void CNT_SendTempPic(const QString& path);
    void CNT_SendROIParam(int camera, int stage);
    void CNT_SendDelTempPic(int camera, int stage, const QString& name);
    // The result message of one decided stage: every judged region of results, the
    // stage decision ng and the cycle's trigger code.
    void CNT_SendStatistics_Once(const QList<param_roi>& results, bool ng, int trigger);

    bool isServerOpen = false;       // the server listens
    bool isClientConnected = false;  // a client is connected (connection or heartbeat)

private:
    QTcpServer* server = nullptr;
};
