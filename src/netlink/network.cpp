#include "netlink/network.h"

#include "core/appclock.h"
#include "core/busywait.h"
#include "core/databasecheck.h"
#include "core/globals.h"
#include "core/sysparam.h"
#include "core/wizardpara.h"
#include "netlink/cnt_thread.h"
#include "netlink/linkseams.h"
#include "platform/host.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QProcess>
#include <QSqlDatabase>
#include <QTcpSocket>
#include <QTimer>
#include <QTimerEvent>

#include <glog/logging.h>

#include <sys/shm.h>

namespace {

const QString kClientScript = QStringLiteral("./cnt_net/runNetClient.py");
const QString kSwitchFile = QStringLiteral("./cnt_net/whichsend.config");
// The switch file is a short JSON object; anything longer is not one.
constexpr qint64 kSwitchFileLimit = 1 << 20;

// The link switch of the CntNet row, read over the link's own connection before the
// parameter record exists. opened: PARAM.db could be read. The read waits for a file
// another program holds within the start's wait, like every read of the start: a held
// file is never taken for a link switched off.
int readLinkSwitch(bool* opened)
{
    int enable = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("isopen"));
        db.setDatabaseName(QStringLiteral("PARAM.db"));
        *opened = QFile::exists(QStringLiteral("PARAM.db")) && db.open();
        if (*opened) {
            WaitWithinStart(db, QStringLiteral("PARAM.db"), &StoreWait::Startup());
            QString value;
            const SysParam::Read read = SysParam::get(db, QStringLiteral("CntNet"), &value);
            if (read == SysParam::Read::Found)
                enable = SysParam::ParseNumbers(value, 1).value(0);
            else if (read == SysParam::Read::Failed)
                LOG(ERROR) << "CNT: the link switch cannot be read from PARAM.db; the link stays closed for this run";
            WaitNormally(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("isopen"));
    return enable;
}

bool linkEnabled()
{
    return gpWPara && gpWPara->cnt_net_enable != 0;
}

// The network client this program started. A restart stops it (asking first, killing
// after a bound) and starts the new one only once it is gone, so there is never more
// than one; the wait never blocks the caller.
class ClientProcess : public QObject {
public:
    void Restart()
    {
        if (!QFile::exists(kClientScript))
            return;
        if (stopping)
            return;  // the client being stopped is followed by a new one already
        if (current && current->state() != QProcess::NotRunning) {
            stopping = true;
            QProcess* old = current;
            connect(old, &QProcess::finished, this, [this, old] {
                old->deleteLater();
                current = nullptr;
                stopping = false;
                StartNew();
            });
            old->terminate();
            QTimer::singleShot(stopMs, old, [old] { old->kill(); });
            return;
        }
        StartNew();
    }

    CNT_Net::ClientStarter starter;
    int stopMs = 3000;

private:
    void StartNew()
    {
        if (current)
            current->deleteLater();
        current = starter ? starter(this)
                          : Host::startChild(QStringLiteral("python3"), {kClientScript}, this);
    }

    QPointer<QProcess> current;
    bool stopping = false;
};

ClientProcess& clientProcess()
{
    static ClientProcess* process = new ClientProcess;  // lives as long as the program
    return *process;
}

}  // namespace

LinkTiming LinkTiming::FromEnvironment()
{
    LinkTiming t;
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("MOULD_CNT_PORT", &ok);
    if (ok && port >= 0 && port <= 65535)
        t.port = quint16(port);
    return t;
}

CNT_Net::CNT_Net(QObject* parent) : CNT_Net(LinkTiming::FromEnvironment(), parent) {}

CNT_Net::CNT_Net(const LinkTiming& timing, QObject* parent) : QTcpServer(parent), timing(timing)
{
    netCard.cards = getNewNetCardInfo();
    netCard.hostName = getNetHostName();
    netCard.macs = getNetMac();
    bool opened = false;
    const int enable = readLinkSwitch(&opened);
    if (!opened) {
        LOG(INFO) << "ErrorOpen";
        return;
    }
    if (enable == 0)
        return;
    Host::run(QStringLiteral("mkdir"), {QStringLiteral("-p"), QStringLiteral("./cnt_net/data/")});
    Host::run(QStringLiteral("rm"), {QStringLiteral("-f"), QStringLiteral("./cnt_net/chknettimes")});
    if (!listen(QHostAddress::LocalHost, timing.port)) {
        // No client could ever connect: the link stays closed rather than collecting
        // messages and restarting the client every minute for nobody.
        LOG(ERROR) << "CNT: server cannot listen on 127.0.0.1:" << timing.port << ": "
                   << errorString().toStdString();
        return;
    }
    LOG(INFO) << "CNT: server is alread open...";
    sender = new CNT_Thread(this, timing.ackWaitMs, timing.closeWaitMs);
    lastHeartTime = AppNow();
    timerNames.insert(startTimer(timing.heartMs), QStringLiteral("heart_timer"));
    clientAlive = false;
    memoryInfoSent = false;
    shareMemoryReady = false;
    videoShare.clear();
    memoryInfo.reset(cJSON_CreateObject());
    cJSON_AddItemToObject(memoryInfo.get(), "memoryinfo", cJSON_CreateArray());
    serverInfoChanged = false;
    clientProcess().stopMs = timing.clientStopMs;
    InitManualStop();
    InitStatistics();
    linkOpen = true;
    getWhichSend();
}

CNT_Net::~CNT_Net()
{
    // Only tests end a link; the program's lives as long as the process (its segments
    // and semaphores even longer).
    delete sender;
    for (VideoShareInfo& share : videoShare) {
        if (share.addr)
            shmdt(share.addr);
        delete share.sem;
    }
}

void CNT_Net::getWhichSend()
{
    QByteArray content;
    QFile file(kSwitchFile);
    if (file.size() <= kSwitchFileLimit && file.open(QIODevice::ReadOnly))
        content = file.read(kSwitchFileLimit);
    sendSwitch = ParseSendSwitches(content);
}

bool CNT_Net::switchedOn(int type) const
{
    return sendSwitch.value(type, false);
}

QString CNT_Net::DeviceId() const
{
    return netCard.hostName;
}

void CNT_Net::CNT_ReStart()
{
    clientProcess().Restart();
}

CNT_Net::ClientStarter CNT_Net::SetClientStarter(ClientStarter starter)
{
    return std::exchange(clientProcess().starter, std::move(starter));
}

void CNT_Net::QueueMessage(int type, const QString& body)
{
    QueueBody(type, body.toUtf8());
}

void CNT_Net::QueueBody(int type, const QByteArray& body)
{
    if (!sender)
        return;
    sender->Enqueue(FrameMessage(type, body));
}

size_t CNT_Net::Queued() const
{
    return sender ? sender->Queued() : 0;
}

void CNT_Net::StartSend()
{
    if (sender)
        sender->Wake();
}

void CNT_Net::incomingConnection(qintptr socketDescriptor)
{
    if (!sender) {
        QTcpSocket refused;
        refused.setSocketDescriptor(socketDescriptor);
        refused.abort();
        return;
    }
    clientAlive = true;
    lastHeartTime = AppNow();
    LOG(INFO) << "CNT: new connected";
    sender->AdoptConnection(socketDescriptor, ++connection);
    if (gpWPara && gpWPara->video_type != 0)
        CNT_SendMemoryInfo();
    StartSend();
}

void CNT_Net::SlotDisConnetced(quint64 closed)
{
    // A connection that a newer one replaced ends quietly.
    if (closed != connection)
        return;
    LOG(INFO) << "CNT: has disconnect";
    connection = 0;
    memoryInfoSent = false;
    clientAlive = false;
    for (const VideoShareInfo& share : videoShare) {
        if (share.sem)
            share.sem->retInitPV();
    }
}

void CNT_Net::ParsingBackBuf(const LinkReply& reply)
{
    switch (reply.kind) {
    case LinkReply::Heart:
        clientAlive = true;
        lastHeartTime = AppNow();
        StartSend();
        break;
    case LinkReply::Reline:
        clientAlive = false;
        if (linkEnabled() && linkOpen) {
            LOG(INFO) << "(recv info) 'NetClinet' will restart...";
            CNT_ReStart();
        }
        lastHeartTime = AppNow();
        break;
    case LinkReply::Answer:
        LinkSeams::Answer(reply.session, reply.body);
        break;
    case LinkReply::Back:
    case LinkReply::None:
        break;
    }
}

void CNT_Net::CheckHeart()
{
    const QDateTime now = AppNow();
    const qint64 elapsed = now.toMSecsSinceEpoch() - lastHeartTime.toMSecsSinceEpoch();
    if (elapsed <= kHeartLimitMs) {
        lastHeartTime = now;
        clientAlive = true;
        return;
    }
    clientAlive = false;
    if (linkEnabled() && linkOpen) {
        LOG(INFO) << "(hearttimes timeout) 'NetClinet' will restart...";
        CNT_ReStart();
    }
    lastHeartTime = now;
}

void CNT_Net::timerEvent(QTimerEvent* event)
{
    const auto name = timerNames.constFind(event->timerId());
    if (name == timerNames.constEnd())
        return;
    if (*name == QLatin1String("heart_timer"))
        CheckHeart();
    else if (*name == QLatin1String("send_timer"))
        PushFrames();
    QTcpServer::timerEvent(event);
}
