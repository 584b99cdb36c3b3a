#pragma once

#include <QString>

#include <sys/types.h>

class QImage;

// Live pictures shared with the network client: one System V shared-memory segment per
// picture source holding one I420 frame, each guarded by one System V semaphore that
// the client takes while it reads. Segments and semaphores outlive the program; the
// next start reuses them by their keys.

// The semaphore of one segment (semaphore 0 of a set of one).
class CNT_Semaphore {
public:
    explicit CNT_Semaphore(key_t key);

    // Gets or makes the set and sets the semaphore to count; the id or -1.
    int create_sem(int count);
    // Takes the semaphore, waiting at most waitMs: a client that holds it longer costs
    // a frame, never the screen. False when not taken.
    bool P_sem(int waitMs = kWaitMs);
    void V_sem();
    // After a disconnection: free again, whatever the client left it at. (Adding 1 on
    // every disconnection let the count climb and the lock exclude nobody.)
    void retInitPV();
    // The semaphore's value; -1 when there is none.
    int Value() const;

    static constexpr int kWaitMs = 5;

    key_t key;
    int semid = -1;
};

struct VideoShareInfo {
    int cameraid = 0;
    int width = 0;
    int height = 0;
    int size = 0;           // one I420 frame: width x height x 3 / 2
    int shmid = -1;
    int semid = -1;
    void* addr = nullptr;
    CNT_Semaphore* sem = nullptr;
    int fps = 0;
};

// The frame rate announced for the video_fps setting: 0..4 give 5..25; a value outside
// the table is clamped to its ends.
int VideoFps(int videoFps);

// Key of a segment (base 100) or of its semaphore (base 200) for a camera slot: ftok on
// keyPath with the number written as base followed by the slot's digit.
key_t VideoKey(const QString& keyPath, int base, int camera);

// Whether a picture can fill an I420 frame of width x height in size bytes: 4 bytes per
// pixel of exactly that size, even sides.
bool PictureFits(const QImage& picture, int width, int height, int size);

// Converts a picture of 4 bytes per pixel (blue, green, red, alpha) into one I420 frame
// of width x height in out (size bytes). False, nothing written, when the picture is
// not of that size and layout or the size is odd or does not match.
bool PictureToI420(const QImage& picture, int width, int height, unsigned char* out, int size);

// Removes the segments and semaphores of all eight slots made with keyPath. Not used by
// the program (its segments live on); tests and the demo clean up with it.
void RemoveVideoShares(const QString& keyPath);
