#pragma once

#include <QByteArray>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <deque>

class CNT_Net;
class QTcpSocket;
class QTimer;
struct LinkReply;

// The link's sender thread. It alone uses the client's socket: it takes over each
// accepted connection, writes the queue's messages one at a time, reads the client's
// replies and handles acknowledgements itself; every other reply goes to the owner
// on its own thread.
//
// Stop and wait: the head of the queue is written and waited for; unacknowledged it
// is written once more, and unacknowledged again it is dropped. Only an
// acknowledgement that arrives while a written message waits removes it.
//
// Queueing takes the queue lock for an append only; nothing ever holds it while
// writing or waiting, so producers never wait on the client.
//
// Everything the thread makes (sockets, the one in use and those still closing, and
// its timer) hangs on context, so that the thread's end finds and closes all of it.
class CNT_Thread : public QThread {
public:
    // closeWaitMs: how long a replaced connection may take to close before it is cut.
    CNT_Thread(CNT_Net* owner, int ackWaitMs, int closeWaitMs);
    ~CNT_Thread() override;

    // Any thread: appends a framed message and lets the sender look at the queue.
    void Enqueue(QByteArray frame);
    // Any thread: the sender looks at the queue (client alive again, a new message).
    void Wake();
    // Owner's thread: the connection with this descriptor replaces the current one.
    void AdoptConnection(qintptr descriptor, quint64 connection);

    size_t Queued() const;

    // The largest reply read at once; more waits for the next read.
    static constexpr qint64 kReplyBuffer = 65535;

protected:
    void run() override;

private:
    void Pump();
    void OnReadyRead();
    void OnDisconnected(QTcpSocket* which);
    void OnAckTimeout();
    void OnAck();
    void DropSocket();
    void CloseAll();

    CNT_Net* owner;
    const int ackWaitMs;
    const int closeWaitMs;

    mutable QMutex queueMutex;           // guards sendQueue
    std::deque<QByteArray> sendQueue;    // framed messages, oldest first
    std::atomic<bool> wakePending{false};

    // Used on the sender thread only.
    QObject* context = nullptr;          // lives on the sender thread; the thread's calls go to it
    QTcpSocket* socket = nullptr;
    QTimer* ackTimer = nullptr;
    quint64 connection = 0;
    int sendTimes = 0;                   // writes of the head without acknowledgement
    bool waiting = false;                // the head is written and waits for its acknowledgement
};
