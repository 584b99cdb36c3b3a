#include "cycle/frameintervals.h"

#include <algorithm>

void FrameIntervals::Note(int camera, qint64 ms)
{
    if (camera < 0 || camera > 7)
        return;
    Camera& c = cameras[camera];
    if (c.seen && ms >= c.lastMs) {
        const qint64 second = ms / 1000;
        Second& slot = c.seconds[second % kSeconds];
        if (slot.second != second) {
            slot.second = second;
            slot.longest = 0;
        }
        slot.longest = std::max(slot.longest, ms - c.lastMs);
    }
    c.lastMs = ms;
    c.seen = true;
}

qint64 FrameIntervals::Longest(int camera, qint64 nowMs) const
{
    if (camera < 0 || camera > 7)
        return 0;
    const qint64 now = nowMs / 1000;
    qint64 longest = 0;
    for (const Second& slot : cameras[camera].seconds)
        if (slot.second >= 0 && slot.second > now - kSeconds && slot.second <= now)
            longest = std::max(longest, slot.longest);
    return longest;
}

void FrameIntervals::Forget(int camera)
{
    if (camera >= 0 && camera <= 7)
        cameras[camera] = Camera{};
}

qint64 FrameIntervals::WaitBoundMs(qint64 longest)
{
    return std::min<qint64>(3000, std::max<qint64>(1000, 3 * longest));
}
