#include "netlink/cnt_thread.h"

#include "netlink/linkframe.h"
#include "netlink/network.h"

#include <QTcpSocket>
#include <QTimer>

#include <glog/logging.h>

namespace {

// A client that reads nothing must not make the program buffer every message for it:
// while this much is still unsent, a message counts as written without being added.
constexpr qint64 kUnsentLimit = 1 << 20;

}  // namespace

CNT_Thread::CNT_Thread(CNT_Net* owner, int ackWaitMs, int closeWaitMs)
    : owner(owner), ackWaitMs(ackWaitMs), closeWaitMs(closeWaitMs)
{
    context = new QObject;
    context->moveToThread(this);
    start();
}

CNT_Thread::~CNT_Thread()
{
    // Queued behind every call posted before it, so that a connection handed over
    // just before is still taken over, and closed with the rest.
    QMetaObject::invokeMethod(context, [this] { quit(); }, Qt::QueuedConnection);
    wait();
    delete context;
}

void CNT_Thread::run()
{
    ackTimer = new QTimer(context);
    ackTimer->setSingleShot(true);
    ackTimer->setInterval(ackWaitMs);
    QObject::connect(ackTimer, &QTimer::timeout, context, [this] { OnAckTimeout(); });
    exec();
    CloseAll();
}

void CNT_Thread::CloseAll()
{
    // No event of this thread runs after its loop: a replaced connection still closing
    // would wait for its close or its cut for good, its descriptor open and its client
    // never told. The connection in use and those still closing are cut here, on the
    // thread they belong to, without a word to the owner, who is going away.
    socket = nullptr;
    ackTimer = nullptr;
    const QObjectList owned = context->children();
    for (QObject* o : owned)
        QObject::disconnect(o, nullptr, context, nullptr);
    qDeleteAll(owned);
}

void CNT_Thread::Enqueue(QByteArray frame)
{
    {
        QMutexLocker lock(&queueMutex);
        sendQueue.push_back(std::move(frame));
    }
    Wake();
}

void CNT_Thread::Wake()
{
    if (!wakePending.exchange(true))
        QMetaObject::invokeMethod(context, [this] { Pump(); }, Qt::QueuedConnection);
}

size_t CNT_Thread::Queued() const
{
    QMutexLocker lock(&queueMutex);
    return sendQueue.size();
}

void CNT_Thread::AdoptConnection(qintptr descriptor, quint64 id)
{
    QMetaObject::invokeMethod(context, [this, descriptor, id] {
        DropSocket();
        auto* s = new QTcpSocket(context);
        // Bounds what is buffered of the client's data, whatever it sends.
        s->setReadBufferSize(kReplyBuffer + 1);
        if (!s->setSocketDescriptor(descriptor)) {
            LOG(ERROR) << "CNT: connection not taken over: " << s->errorString().toStdString();
            delete s;
            QMetaObject::invokeMethod(owner, [o = owner, id] { o->SlotDisConnetced(id); });
            return;
        }
        // Stop and wait: every message waits for its answer, so nothing is held back.
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket = s;
        connection = id;
        QObject::connect(s, &QTcpSocket::readyRead, context, [this] { OnReadyRead(); });
        QObject::connect(s, &QTcpSocket::disconnected, context, [this, s] { OnDisconnected(s); });
        // The message in flight on the old connection starts again on this one.
        waiting = false;
        sendTimes = 0;
        ackTimer->stop();
        Pump();
    }, Qt::QueuedConnection);
}

void CNT_Thread::DropSocket()
{
    if (!socket)
        return;
    QTcpSocket* old = socket;
    socket = nullptr;
    QObject::disconnect(old, nullptr, context, nullptr);
    QObject::connect(old, &QTcpSocket::disconnected, old, &QObject::deleteLater);
    QTimer::singleShot(closeWaitMs, old, [old] {
        old->abort();
        old->deleteLater();
    });
    old->disconnectFromHost();
    if (old->state() == QAbstractSocket::UnconnectedState)
        old->deleteLater();
}

void CNT_Thread::Pump()
{
    wakePending = false;
    if (waiting)
        return;
    for (;;) {
        if (!owner->clientAlive || !socket)
            return;
        QByteArray head;
        {
            QMutexLocker lock(&queueMutex);
            if (sendQueue.empty()) {
                sendTimes = 0;
                return;
            }
            if (sendTimes > 1) {
                // Written twice without acknowledgement: dropped.
                sendQueue.pop_front();
                sendTimes = 0;
                continue;
            }
            head = sendQueue.front();
        }
        if (socket->bytesToWrite() < kUnsentLimit) {
            socket->write(head);
            socket->flush();
        }
        waiting = true;
        ackTimer->start();
        return;
    }
}

void CNT_Thread::OnAckTimeout()
{
    waiting = false;
    ++sendTimes;
    Pump();
}

void CNT_Thread::OnReadyRead()
{
    // One read is one reply; a longer burst is read in pieces of the buffer's size.
    static thread_local char buffer[kReplyBuffer + 1];
    while (socket && socket->bytesAvailable() > 0) {
        const qint64 n = socket->read(buffer, kReplyBuffer);
        if (n <= 0)
            return;
        const LinkReply reply = ParseReply(ReplyText(buffer, n));
        if (reply.kind == LinkReply::Back)
            OnAck();
        else if (reply.kind != LinkReply::None)
            QMetaObject::invokeMethod(owner, [o = owner, reply] { o->ParsingBackBuf(reply); });
    }
}

void CNT_Thread::OnAck()
{
    // Only a message written and not yet given up can be acknowledged: a late
    // acknowledgement of a dropped message must not take the next one with it.
    if (!waiting)
        return;
    {
        QMutexLocker lock(&queueMutex);
        if (!sendQueue.empty())
            sendQueue.pop_front();
    }
    ackTimer->stop();
    waiting = false;
    sendTimes = 0;
    Pump();
}

void CNT_Thread::OnDisconnected(QTcpSocket* which)
{
    if (which != socket)
        return;
    socket = nullptr;
    QObject::disconnect(which, nullptr, context, nullptr);
    which->deleteLater();
    ackTimer->stop();
    waiting = false;
    sendTimes = 0;
    QMetaObject::invokeMethod(owner, [o = owner, id = connection] { o->SlotDisConnetced(id); });
}
