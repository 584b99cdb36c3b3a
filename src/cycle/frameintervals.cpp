#include "cycle/frameintervals.h"

#include <algorithm>

// The pace assumed for a camera whose intervals are not known yet.
static constexpr qint64 kUnknownIntervalMs = 100;

// Two intervals of one pace: the shorter is at least three quarters of the longer (the
// camera's jitter and the polling pass that takes the frames).
static bool Similar(qint64 a, qint64 b)
{
    return 4 * std::min(a, b) >= 3 * std::max(a, b);
}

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
        const qint64 length = ms - c.lastMs;
        slot.longest = std::max(slot.longest, length);
        c.recent[c.next] = Interval{ms, length};
        c.next = (c.next + 1) % kRecent;
        c.filled = std::min(c.filled + 1, kRecent);
    }
    c.lastMs = ms;
    c.seen = true;
    c.firstFrameDueBy = -1;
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

qint64 FrameIntervals::Usual(int camera, qint64 nowMs) const
{
    if (camera < 0 || camera > 7)
        return 0;
    const Camera& c = cameras[camera];
    // The window's intervals in the order they came.
    qint64 lengths[kRecent];
    int n = 0;
    const int oldest = (c.next - c.filled + kRecent) % kRecent;
    for (int i = 0; i < c.filled; ++i) {
        const Interval& interval = c.recent[(oldest + i) % kRecent];
        if (interval.endMs > nowMs - kSeconds * 1000 && interval.endMs <= nowMs)
            lengths[n++] = interval.length;
    }
    if (n == 0)
        return 0;
    qint64 sorted[kRecent];
    std::copy(lengths, lengths + n, sorted);
    std::nth_element(sorted, sorted + n / 2, sorted + n);
    const qint64 median = sorted[n / 2];
    // After a drop of more than kGapFactor the median still holds the old pace for
    // seconds; slow intervals that recur are the new one from the second on. A single
    // one is a stall and stays out: after it the camera is expected at its usual pace.
    const auto recurs = [&](int i) {
        for (int j = std::max(0, i - kPaceSpan); j <= std::min(n - 1, i + kPaceSpan); ++j)
            if (j != i && Similar(lengths[i], lengths[j]))
                return true;
        return false;
    };
    qint64 usual = 0;
    for (int i = 0; i < n; ++i)
        if (lengths[i] <= kGapMs && lengths[i] > usual && (lengths[i] <= kGapFactor * median || recurs(i)))
            usual = lengths[i];
    return usual;
}

void FrameIntervals::Forget(int camera)
{
    if (camera >= 0 && camera <= 7)
        cameras[camera] = Camera{};
}

void FrameIntervals::Reopened(int camera, qint64 ms)
{
    if (camera >= 0 && camera <= 7)
        cameras[camera].firstFrameDueBy = ms + kFirstFrameMs;
}

qint64 FrameIntervals::FirstFrameDueBy(int camera) const
{
    return camera >= 0 && camera <= 7 ? cameras[camera].firstFrameDueBy : -1;
}

qint64 FrameIntervals::WaitBoundMs(qint64 longest)
{
    return std::min<qint64>(3000, std::max<qint64>(1000, 3 * longest));
}

qint64 FrameIntervals::PastUsualMs(qint64 usual, qint64 boundMs)
{
    // One late or one dropped frame of a healthy camera is no fault: the next frame may
    // come up to two intervals after the last.
    const qint64 interval = usual > 0 ? usual : kUnknownIntervalMs;
    return std::min(boundMs / 3, 2 * interval);
}
