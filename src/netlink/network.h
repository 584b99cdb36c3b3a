#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

class QTcpServer;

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

    bool isServerOpen = false;       // the server listens
    bool isClientConnected = false;  // a client is connected (connection or heartbeat)

private:
    QTcpServer* server = nullptr;
};
