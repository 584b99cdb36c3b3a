#pragma once

#include <QtGlobal>

// The intervals between the frames each camera delivered, kept per second for the last
// five seconds: what a wait for a camera's next frame may take. A camera whose rate
// drops, whose exposure grows or whose acquisition speed changes keeps its longer
// interval here from its first slow frame on, where a once-a-second rate would lag.
class FrameIntervals {
public:
    static constexpr int kSeconds = 5;

    // Camera delivered a frame at ms (a clock that only goes forward).
    void Note(int camera, qint64 ms);
    // The longest interval between two frames of the camera that ended in the last five
    // seconds before nowMs; 0 when none did.
    qint64 Longest(int camera, qint64 nowMs) const;
    // Forgets the camera's frames (its acquisition was restarted).
    void Forget(int camera);

    // How long a stage waits for a frame of a camera whose longest recent interval is
    // longest: three intervals, at least 1 s and at most 3 s.
    static qint64 WaitBoundMs(qint64 longest);

private:
    struct Second {
        qint64 second = -1;  // which second (ms / 1000) the slot holds
        qint64 longest = 0;
    };
    struct Camera {
        qint64 lastMs = 0;
        bool seen = false;
        Second seconds[kSeconds];
    };
    Camera cameras[8];
};
