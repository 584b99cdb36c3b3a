// The shared-memory frames: segments set up at start, announced once per connection
// (type 9) and filled every 50 ms while the client is there.

#include "netlink/network.h"

#include "core/appclock.h"
#include "core/globals.h"
#include "core/wizardpara.h"
#include "netlink/linkseams.h"
#include "platform/host.h"
#include "vision/imageglobals.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <glog/logging.h>

#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

constexpr int kFramePeriodMs = 50;

// The null test comes first, so callers that pass this check may use gpWPara directly, as
// PushFrames does.
bool videoOn()
{
    return gpWPara && gpWPara->video_type != 0 && gpWPara->cnt_net_enable != 0;
}

// The time of the push in the bottom 100 rows of a camera picture, right-aligned.
void Stamp(QImage& picture)
{
    // Built once, on the first stamp, and reused for each later frame.
    static const QFont font = [] {
        QFont f(QStringLiteral("wqy-microhei"));
        f.setPixelSize(50);
        return f;
    }();
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(Qt::green);
    const QRect bottom(0, picture.height() - 100, picture.width(), 100);
    painter.drawText(bottom, Qt::AlignRight | Qt::AlignVCenter,
                     AppNow().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")));
}

}  // namespace

// Sets up the segment and semaphore of one camera and adds them to the announcement. image may be
// null; otherwise it is a 4-bytes-per-pixel buffer of this size that stays the caller's and must
// outlive the pushing of frames.
void CNT_Net::CNT_AddUseMemory(int cameraId, int width, int height, void* image)
{
    VideoShareInfo share;
    share.cameraid = cameraId;
    share.width = width;
    share.height = height;
    // I420 needs 1.5 bytes per pixel: 1280 x 720 gives 1,382,400. The product is formed in 64 bits
    // so that the multiplication by 3 cannot overflow an int.
    share.size = int(qint64(width) * height * 3 / 2);

    const QString keyPath = !timing.shareKeyPath.isEmpty() ? timing.shareKeyPath
                            : Host::isPanel()               ? QStringLiteral("/tmp")
                                                            : Host::sandboxRoot();
    QDir().mkpath(keyPath);  // ftok names an existing folder
    const key_t shmKey = VideoKey(keyPath, 100, cameraId);
    const key_t semKey = VideoKey(keyPath, 200, cameraId);
    // Without IPC_EXCL an existing segment under this key is reused, for instance after a restart.
    // One that is smaller than share.size makes the call fail.
    if (shmKey != -1 && share.size > 0)
        share.shmid = shmget(shmKey, size_t(share.size), IPC_CREAT | 0666);
    if (share.shmid != -1) {
        void* addr = shmat(share.shmid, nullptr, 0);
        // shmat reports failure as -1, not null. Clearing shmid then keeps CNT_UpdateMemory away
        // from the segment.
        if (addr == reinterpret_cast<void*>(-1)) {
            share.shmid = -1;
        } else {
            share.addr = addr;
        }
    }
    if (share.shmid == -1)
        LOG(ERROR) << "CNT: no shared memory for camera " << cameraId << " (" << width << "x" << height
                   << "): " << std::strerror(errno) << "; its frames are not shared";
    share.sem = new CNT_Semaphore(semKey);
    // Without a key no semaphore is created, and the -1 makes CNT_UpdateMemory refuse the camera.
    share.semid = semKey != -1 ? share.sem->create_sem(1) : -1;
    share.fps = VideoFps(gpWPara ? gpWPara->video_fps : 0);

    // The map owns the mapping and the semaphore object, so a repeated setup of a camera releases
    // the old ones before the entry is overwritten.
    auto old = videoShare.find(cameraId);
    if (old != videoShare.end()) {
        if (old->addr)
            shmdt(old->addr);
        delete old->sem;
    }
    videoShare.insert(cameraId, share);

    if (!memoryInfo) {
        memoryInfo.reset(cJSON_CreateObject());
        cJSON_AddItemToObject(memoryInfo.get(), "memoryinfo", cJSON_CreateArray());
    }
    cJSON* entry = cJSON_CreateObject();
    ccJSON_AddItemToObject(entry, "shmid", long(share.shmid));
    ccJSON_AddItemToObject(entry, "semid", long(share.semid));
    ccJSON_AddItemToObject(entry, "cameraid", long(cameraId));
    ccJSON_AddItemToObject(entry, "size", long(share.size));
    ccJSON_AddItemToObject(entry, "width", long(width));
    ccJSON_AddItemToObject(entry, "height", long(height));
    ccJSON_AddItemToObject(entry, "fps", long(share.fps));
    cJSON_AddItemToArray(cJSON_GetObjectItemCaseSensitive(memoryInfo.get(), "memoryinfo"), entry);
    shareMemoryReady = true;
    if (share.shmid != -1 && image)
        frameBuffers.insert(cameraId, image);
}

// The whole-screen video has no buffer to register, as PushFrames grabs a new picture each time.
// Camera segments must be set up before this call, because the timer starts only if videoShare
// already has an entry.
void CNT_Net::CNT_FirstInit()
{
    if (gpWPara && gpWPara->video_type == 1)
        CNT_AddUseMemory(0, gShowW, gShowH, nullptr);
    if (!videoShare.isEmpty())
        timerNames.insert(startTimer(kFramePeriodMs), QStringLiteral("send_timer"));
}

// The flag lets the info go out once, and CNT_UpdateMemory writes no frame before it is set, so
// the client learns the segments first.
void CNT_Net::CNT_SendMemoryInfo()
{
    if (!switchedOn(SEND_MEMORY_INFO) || memoryInfoSent || !shareMemoryReady || !memoryInfo)
        return;
    LOG(INFO) << "send shared memory info";
    QueueBody(SEND_MEMORY_INFO, PrintBody(memoryInfo.get()));
    memoryInfoSent = true;
}

// Writes one frame into the camera's segment, from image or, when that is null, from the
// registered buffer. False means that no frame was delivered; nothing is queued for later.
bool CNT_Net::CNT_UpdateMemory(int cameraId, const QImage* image)
{
    if (!clientAlive || !memoryInfoSent)
        return false;
    const auto share = videoShare.constFind(cameraId);
    if (share == videoShare.constEnd() || share->shmid == -1 || share->semid == -1 || !share->addr)
        return false;
    QImage registered;
    if (!image) {
        void* buffer = frameBuffers.value(cameraId);
        if (!buffer)
            return false;
        // Wraps the buffer without copying it, with rows of width * 4 bytes.
        registered = QImage(static_cast<const uchar*>(buffer), share->width, share->height, share->width * 4,
                            QImage::Format_RGB32);
        image = &registered;
    }
    // A picture of another size than its segment (the video type or the screen changed
    // while running) is skipped: nothing is read or written beyond either. It is
    // converted straight into the segment while the semaphore is held: one pass over
    // the frame's memory instead of a conversion and a copy.
    if (!PictureFits(*image, share->width, share->height, share->size))
        return false;
    if (!share->sem->P_sem())
        return false;  // the client is reading: this frame is skipped
    // The result is kept rather than returned at once, so the semaphore is released whether or not
    // the conversion worked. A return in between would leave it held.
    const bool copied = PictureToI420(*image, share->width, share->height, static_cast<unsigned char*>(share->addr),
                                      share->size);
    share->sem->V_sem();
    return copied;
}

void CNT_Net::PushFrames()
{
    if (!videoOn() || !clientAlive)
        return;
    // A stored user name of "null" stops the frames even while the client is connected.
    if (StoredBytes(gpWPara->CntNet_UseName) == "null")
        return;
    if (gpWPara->video_type == 2) {
        for (auto it = videoShare.constBegin(); it != videoShare.constEnd(); ++it) {
            void* buffer = frameBuffers.value(it.key());
            // The buffer is wrapped below with the current image size, so a segment set up for
            // another size is passed over before anything is stamped.
            if (!buffer || it->width != gImageW || it->height != gImageH)
                continue;
            // The view's own display image: the stamp shows on the panel too.
            QImage picture(static_cast<uchar*>(buffer), gImageW, gImageH, gImageW * 4, QImage::Format_RGB32);
            Stamp(picture);
            CNT_UpdateMemory(it.key(), &picture);
        }
    } else if (gpWPara->video_type == 1) {
        QImage picture = LinkSeams::ScreenPicture();
        if (picture.isNull())
            return;
        // Both accepted formats use 32 bits per pixel with the colours in the same places, so only
        // other formats cost a conversion.
        if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
            picture = picture.convertToFormat(QImage::Format_RGB32);
        CNT_UpdateMemory(0, &picture);
    }
}
