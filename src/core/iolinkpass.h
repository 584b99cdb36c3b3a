#pragma once

#include "core/ioframes.h"
#include "core/iolinkschedule.h"

#include <QString>
#include <functional>

class IOPort;
class QObject;

// Where the I/O thread hands an operation-record line. The record database belongs to
// the GUI thread, so the line must travel there; tests put their own sink in.
using IORecordSink = std::function<void(const QString&)>;

// The default sink: queues DaRoRodava::InsertRecord on the main window's thread.
// Does nothing before the main window exists.
void QueueOperationRecord(const QString& text);

// Runs job later on owner's thread through its event queue, never in the caller's
// thread, even when the caller is that thread. Dropped when owner is gone by then.
void QueueOnOwnerThread(QObject* owner, std::function<void()> job);

// Record line written when the board answers again after a loss (fixed, every language).
extern const char* const kIOReconnectRecord;

// One pass of the I/O thread over its port:
//  1. take the wanted output word,
//  2. read what arrived (never more than the receive buffer can hold),
//  3. take every valid reply: inputs into gDataIn, measurements into gFTemp, and
//     clear a loss with one reconnect record; a pass without one counts towards the
//     loss, and while lost the port is reopened now and then,
//  4. send the wanted outputs once when a reply's echo differs from them,
//  5. send this pass's request of the schedule.
// The output word is never sent on its own: only a differing echo sends it.
class IOLinkPass {
public:
    explicit IOLinkPass(IOPort& port, IORecordSink record = QueueOperationRecord);

    void RunPass();

    const IOLinkSchedule& Schedule() const { return schedule; }
    const IOReplyReader& Reader() const { return reader; }

private:
    void TakeReply(const IOReply& reply, int wanted, bool* resend);

    IOPort& port;
    IORecordSink record;
    IOReplyReader reader;
    IOLinkSchedule schedule;
};
