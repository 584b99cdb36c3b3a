#pragma once

#include "core/iolinkpass.h"

#include <QThread>

#include <atomic>

class IOPort;

// The I/O thread: one IOLinkPass every passMs (5 ms in the system), on a steady
// cadence, until interruption is requested. The system never stops it; tests do.
class IOThread : public QThread {
public:
    explicit IOThread(IOPort& port, int passMs = 5, IORecordSink record = QueueOperationRecord);
    ~IOThread() override;

    // Passes run so far.
    long Passes() const { return passes; }

protected:
    void run() override;

private:
    IOLinkPass pass;
    int pass_ms;
    std::atomic<long> passes{0};
};
