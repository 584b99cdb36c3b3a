#pragma once

#include <QtGlobal>

// The intervals between the frames each camera delivered in the last five seconds: what
// a wait for a camera's next frame may take, and after how long a wait is no longer the
// camera's usual pace. A camera whose rate drops, whose exposure grows or whose
// acquisition speed changes shows its longer interval in Longest from its first slow
// frame on, and in Usual from its second slow interval of similar length on, however
// far the rate dropped; a once-a-second rate would lag.
class FrameIntervals {
public:
    static constexpr int kSeconds = 5;
    // Intervals kept per camera for the usual pace: five seconds at 50 fps; a faster
    // camera's usual pace is taken from its last kRecent intervals.
    static constexpr int kRecent = 256;
    // An interval longer than this is a gap (a restart, a camera unplugged for a moment),
    // never the camera's pace. One longer than kGapFactor times the median is a stall,
    // unless another of similar length came within kPaceSpan intervals of it:
    // then the frames keep coming that slowly, and that is the pace.
    static constexpr qint64 kGapMs = 1000;
    static constexpr int kGapFactor = 3;
    static constexpr int kPaceSpan = 3;
    // A camera reopened after a loss may take this long for its first frame (a long
    // exposure, a slow camera, a network camera slow to stream): no wait declares it lost
    // before, however short its bound.
    static constexpr qint64 kFirstFrameMs = 3000;

    // Camera delivered a frame at ms (a clock that only goes forward).
    void Note(int camera, qint64 ms);
    // The longest interval between two frames of the camera that ended in the last five
    // seconds before nowMs, gaps included; 0 when none did.
    qint64 Longest(int camera, qint64 nowMs) const;
    // The camera's usual frame interval: the longest interval that ended in the last five
    // seconds before nowMs, leaving out gaps and stalls; 0 when none is known.
    qint64 Usual(int camera, qint64 nowMs) const;
    // Forgets the camera's frames (its acquisition was restarted).
    void Forget(int camera);
    // The camera was reopened at ms: its first frame is awaited until kFirstFrameMs later.
    void Reopened(int camera, qint64 ms);
    // Until when a wait must not declare the camera lost: the end of the time for its
    // first frame while it has delivered none since its reopen, else -1.
    qint64 FirstFrameDueBy(int camera) const;

    // How long a stage waits for a frame of a camera whose longest recent interval is
    // longest: three intervals, at least 1 s and at most 3 s.
    static qint64 WaitBoundMs(qint64 longest);
    // After how long a wait bounded by boundMs is past the usual pace of a camera whose
    // usual interval is usual (0 unknown): twice the interval, room for one late or
    // dropped frame, never later than a third of the bound. Counted from the judging
    // moment; the wait's forbids come at its first look past it.
    static qint64 PastUsualMs(qint64 usual, qint64 boundMs);

private:
    struct Second {
        qint64 second = -1;  // which second (ms / 1000) the slot holds
        qint64 longest = 0;
    };
    struct Interval {
        qint64 endMs = 0;
        qint64 length = 0;
    };
    struct Camera {
        qint64 lastMs = 0;
        bool seen = false;
        qint64 firstFrameDueBy = -1;  // reopened, no frame since: its first is due by then
        Second seconds[kSeconds];
        Interval recent[kRecent];
        int next = 0;   // ring position of the next interval
        int filled = 0;
    };
    Camera cameras[8];
};
