/*
 * Counts passes to pick each request and to tell when the link is lost.
 */
#include "core/iolinkschedule.h"

#include "core/ioframes.h"

int IOLinkSchedule::NextRequest()
{
    ++sCT;
    if (sCT == kMeasure1Pass) {
        sCTIdx = 0;
        return CmdMeasure1;
    }
    if (sCT >= kCycle) {
        // Block 2 starts at slot 8, even when block 1 came back incomplete.
        sCTIdx = kMeasureSlots / 2;
        sCT = 0;
        return CmdMeasure2;
    }
    return CmdPollInputs;
}

bool IOLinkSchedule::PassWithoutReply()
{
    // Held just past the limit: months of silence must not wrap the count.
    if (lost <= kLostAfter)
        ++lost;
    if (lost <= kLostAfter)
        return false;
    // Wraps from 200000 to 1, so the reopen still falls due every 200 passes.
    lostPasses = lostPasses >= 1000 * kReopenEvery ? 1 : lostPasses + 1;
    return true;
}

int IOLinkSchedule::TakeMeasurementSlot()
{
    if (sCTIdx < 0 || sCTIdx >= kMeasureSlots)
        return -1;
    return sCTIdx++;
}
