#pragma once

// What the I/O thread asks the board for on each pass, and how long the board has
// been silent.
//
// In every 210 passes the inputs are polled 208 times, measurement block 1 is asked
// for on pass 200 and block 2 on pass 210. Block 1 fills measurement slots 0..7 and
// block 2 slots 8..15.
//
// The link counts as lost on the 1001st consecutive pass without a valid reply (about
// 5 s at the 5 ms pass): a silent pass and a pass of bytes that never formed a reply
// alike, since neither confirms the outputs. Every valid reply starts the count
// afresh. While lost, the port is reopened every 200 passes (about 1 s), so a
// serial adapter that was unplugged and plugged back is found again.
class IOLinkSchedule {
public:
    static constexpr int kCycle = 210;
    static constexpr int kMeasure1Pass = 200;
    static constexpr int kLostAfter = 1000;
    static constexpr int kMeasureSlots = 16;
    static constexpr int kReopenEvery = 200;

    // Advances the schedule by one pass and returns the request of this pass (2, 3 or 4).
    int NextRequest();

    // A pass that brought no valid reply; true when the link now counts as lost.
    bool PassWithoutReply();
    // A valid reply arrived.
    void ReplyReceived()
    {
        lost = 0;
        lostPasses = 0;
    }
    // True on every kReopenEvery-th pass of a loss: time to reopen the port.
    bool ReopenDue() const { return lostPasses > 0 && lostPasses % kReopenEvery == 0; }

    // The slot for the next measurement value, or -1 when the block is already full:
    // replies beyond what was asked for are dropped instead of running off the table.
    int TakeMeasurementSlot();

    int Lost() const { return lost; }
    int PassInCycle() const { return sCT; }

private:
    int sCT = 0;     // pass of the request cycle, 0..209
    int sCTIdx = 0;  // measurement slot of the next value
    int lost = 0;    // consecutive passes without a reply, held at kLostAfter + 1
    int lostPasses = 0;  // passes since the loss, wrapping back to 1 after a while
};
