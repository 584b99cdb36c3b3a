/*
 * Shares camera pictures with another process through System V shared memory, with a semaphore to
 * guard each segment. Keys are derived from a path and a slot number, so separate processes reach
 * the same objects. A semaphore object is unusable until create_sem succeeds; before that, taking
 * it fails and releasing it does nothing. Pictures are checked for size and layout, then converted
 * straight into the caller's buffer.
 */
#include "netlink/videoshare.h"

#include <QFile>
#include <QImage>

#include <opencv2/imgproc.hpp>

#include <cerrno>
#include <ctime>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>

namespace {

// semctl's fourth argument, which the caller declares.
union SemArgument {
    int val;
    semid_ds* buf;
    unsigned short* array;
};

}  // namespace

CNT_Semaphore::CNT_Semaphore(key_t key) : key(key) {}

int CNT_Semaphore::create_sem(int count)
{
    const int id = semget(key, 1, IPC_CREAT | 0666);
    if (id == -1)
        return -1;
    SemArgument arg;
    arg.val = count;
    // An existing set is reused, but its value is overwritten here. The id is stored only after
    // this succeeds.
    if (semctl(id, 0, SETVAL, arg) == -1)
        return -1;
    semid = id;
    return id;
}

bool CNT_Semaphore::P_sem(int waitMs)
{
    if (semid == -1)
        return false;
    sembuf op{0, -1, 0};
    // 1500 ms becomes 1 s and 500000000 ns, as the nanosecond part must stay below one second.
    timespec wait{waitMs / 1000, long(waitMs % 1000) * 1000000L};
    while (semtimedop(semid, &op, 1, &wait) == -1) {
        // A signal only restarts the wait; a timeout or a removed set ends it.
        if (errno != EINTR)
            return false;
    }
    return true;
}

void CNT_Semaphore::V_sem()
{
    if (semid == -1)
        return;
    sembuf op{0, 1, 0};
    semop(semid, &op, 1);
}

void CNT_Semaphore::retInitPV()
{
    if (semid == -1)
        return;
    SemArgument arg;
    arg.val = 1;
    semctl(semid, 0, SETVAL, arg);
}

int CNT_Semaphore::Value() const
{
    return semid == -1 ? -1 : semctl(semid, 0, GETVAL);
}

int VideoFps(int videoFps)
{
    static const int table[] = {5, 10, 15, 20, 25};
    return table[qBound(0, videoFps, 4)];
}

key_t VideoKey(const QString& keyPath, int base, int camera)
{
    // Base 100 and camera 3 give 1003. ftok uses just the low 8 bits: 1000 to 1007 become 232 to
    // 239, 2000 to 2007 become 208 to 215, so no two slots collide.
    const int number = QStringLiteral("%1%2").arg(base).arg(camera).toInt();
    return ftok(QFile::encodeName(keyPath).constData(), number);
}

bool PictureFits(const QImage& picture, int width, int height, int size)
{
    return width > 0 && height > 0 && width % 2 == 0 && height % 2 == 0 && qint64(width) * height * 3 / 2 == size &&
           picture.width() == width && picture.height() == height && picture.depth() == 32;
}

bool PictureToI420(const QImage& picture, int width, int height, unsigned char* out, int size)
{
    if (!PictureFits(picture, width, height, size))
        return false;
    const cv::Mat bgra(height, width, CV_8UC4, const_cast<uchar*>(picture.constBits()),
                       size_t(picture.bytesPerLine()));
    cv::Mat i420(height * 3 / 2, width, CV_8UC1, out);
    cv::cvtColor(bgra, i420, cv::COLOR_BGRA2YUV_I420);
    return i420.data == out;  // converted in place, never into a buffer of its own
}

void RemoveVideoShares(const QString& keyPath)
{
    for (int camera = 0; camera < 8; ++camera) {
        const int shm = shmget(VideoKey(keyPath, 100, camera), 0, 0);
        if (shm != -1)
            shmctl(shm, IPC_RMID, nullptr);
        const int sem = semget(VideoKey(keyPath, 200, camera), 0, 0);
        if (sem != -1)
            semctl(sem, 0, IPC_RMID);
    }
}
