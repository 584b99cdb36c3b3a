/*
 * Runs one exchange with the board per pass: RunPass copies the wanted outputs, scans the replies,
 * updates the loss state and then sends. TakeReply spreads each reply over the shared words and
 * asks for a resend through a flag, so several differing echoes in one pass cause a single send.
 * Work for another thread goes through its event queue.
 */
#include "core/iolinkpass.h"

#include "core/globals.h"
#include "core/iolinkglobals.h"
#include "core/ioport.h"
#include "core/windowlink.h"

#include <QMetaObject>
#include <QMutexLocker>

#include <glog/logging.h>

const char* const kIOReconnectRecord = "IO通讯重新连接";

void QueueOnOwnerThread(QObject* owner, std::function<void()> job)
{
    if (!owner)
        return;
    // Posted to owner: the queued call dies with it.
    QMetaObject::invokeMethod(owner, std::move(job), Qt::QueuedConnection);
}

void QueueOperationRecord(const QString& text)
{
    QObject* window = MainWindowLink().window;
    if (!window)
        return;
    // Posted to the window: the link is read again there, on its own thread.
    QueueOnOwnerThread(window, [text] {
        if (MainWindowLink().record)
            MainWindowLink().record(text);
    });
}

IOLinkPass::IOLinkPass(IOPort& p, IORecordSink r) : port(p), record(std::move(r)) {}

void IOLinkPass::RunPass()
{
    int wanted = 0;
    {
        // Locked for the copy alone, so port traffic never runs under pMutexIO.
        QMutexLocker lock(pMutexIO);
        wanted = gDataOut;
    }

    bool resend = false;
    bool replied = false;
    const int available = port.bytesAvailable();
    if (available > 0) {
        reader.ReadFrom(port, available);
        reader.Scan([&](const IOReply& reply) {
            replied = true;
            TakeReply(reply, wanted, &resend);
        });
    }
    // PassWithoutReply must come before ReopenDue, which tests the count it has just advanced.
    if (!replied && schedule.PassWithoutReply()) {
        gisLostCom.store(1);
        if (schedule.ReopenDue() && port.reopen())
            LOG(WARNING) << "I/O board port reopened while the link is lost";
    }

    if (resend)
        SendRequest(port, CmdSetOutputs, wanted);
    SendRequest(port, schedule.NextRequest(), 0);
}

void IOLinkPass::TakeReply(const IOReply& reply, int wanted, bool* resend)
{
    // The exchange clears the flag and yields its old value in one step, so only the first reply
    // after a loss is recorded.
    if (gisLostCom.exchange(0) == 1 && record)
        record(QString::fromUtf8(kIOReconnectRecord));
    schedule.ReplyReceived();

    switch (reply.type) {
    case 2: {
        QMutexLocker lock(pMutexIO);
        const int word = reply.inputWord();
        // Both edge masks need the old gDataIn, so it is replaced last. From binary 0101 to 0110,
        // bit 1 rose and bit 0 fell.
        gDataInRose |= word & ~gDataIn;
        gDataInFell |= gDataIn & ~word;
        gDataIn = word;
        if (reply.outputEcho() != wanted)
            *resend = true;
        break;
    }
    case 3:
    case 4: {
        // The slot follows from the last measurement request, not from the reply's type.
        const int slot = schedule.TakeMeasurementSlot();
        if (slot >= 0)
            gFTemp[slot] = int(reply.value());
        break;
    }
    default:
        break;
    }
}
