#pragma once

#include "netlink/linkframe.h"
#include "netlink/network.h"
#include "support/workdir.h"

#include <QList>
#include <QTcpSocket>

#include <functional>
#include <memory>

class WizardPara;

// A plant client on the loopback interface as the tests drive it: connects to a
// link's port, collects the framed messages it receives and sends raw replies.
class LinkClient {
public:
    explicit LinkClient(quint16 port);

    struct Message {
        int type;
        QByteArray body;
    };

    bool connected() const { return socket.state() == QAbstractSocket::ConnectedState; }
    // Messages received so far (events must be processed for them to arrive).
    const QList<Message>& received();
    QList<QByteArray> bodies();
    void send(const QByteArray& raw);
    void ack() { send("/back/\r\n\r\n"); }
    void heart() { send("/heart/\r\n\r\n"); }
    // Acknowledge every message as soon as it has arrived whole (and the one that came
    // before this was switched on: the link writes one at a time).
    void setAutoAck(bool on);

    QTcpSocket socket;

private:
    void drain();

    LinkFrameReader reader;
    QList<Message> messages;
    bool autoAck = false;
    qsizetype acked = 0;  // messages acknowledged while acknowledging automatically
};

// A working directory with the link switched on in PARAM.db, settings in force with
// the link enabled, a clock the test sets, and the link itself on a free port.
class LinkRig {
public:
    explicit LinkRig(const LinkTiming& timing = ShortTiming());
    ~LinkRig();

    static LinkTiming ShortTiming();
    // For an acknowledging client: a busy machine never makes the link write a message
    // twice because the acknowledgement came late.
    static LinkTiming PatientTiming();

    std::unique_ptr<LinkClient> connect();
    // A new link in place of the old one, as after a restart of the program.
    void restart();
    void setNow(const QDateTime& now) { clockNow = now; }
    QDateTime now() const { return clockNow; }

    WorkDir wd;
    std::unique_ptr<WizardPara> para;
    std::unique_ptr<CNT_Net> net;

    // The rig's own keys for shared-memory frames (its working directory); the segments
    // and semaphores made with them are removed with the rig.
    LinkTiming timing;

private:
    WizardPara* savedPara = nullptr;
    QDateTime clockNow;
};

// Runs the event loop until cond holds (looked at every millisecond) or timeoutMs
// passed; returns cond. Unlike qWait it never sleeps between events, so a test of many
// round trips is not slowed down by the wait itself. The limit is an upper bound only,
// reached when the event never comes: it is generous, since a loaded machine (or a
// sanitizer build) can take many seconds to frame sixty 1 MiB messages.
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs = 60000);

// Writes a sysparam row of PARAM.db in the current folder.
bool SetParamRow(const QString& name, const QString& value);
