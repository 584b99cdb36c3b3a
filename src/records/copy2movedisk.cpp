#include "records/copy2movedisk.h"

#include "core/appclock.h"
#include "core/wholefile.h"
#include "platform/host.h"
#include "records/removabledisk.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <glog/logging.h>

namespace {

constexpr int kBlkidWaitMs = 500;
constexpr int kUmountWaitMs = 100;
constexpr int kMountWaitMs = 1000;
constexpr int kPassPauseMs = 50;
constexpr int kQueueLimit = 11;
constexpr char kDayFormat[] = "yyyyMMdd";

// A day folder of the panel folder: eight digits that make a date.
bool IsDayFolder(const QFileInfo& info)
{
    static const QRegularExpression day(QStringLiteral("^\\d{8}$"));
    return info.isDir() && !info.isSymLink() && day.match(info.fileName()).hasMatch() &&
           QDate::fromString(info.fileName(), QLatin1String(kDayFormat)).isValid();
}

}  // namespace

Copy2MoveDisk* Copy2MoveDisk::getInstance()
{
    static Copy2MoveDisk* instance = new Copy2MoveDisk;
    return instance;
}

Copy2MoveDisk::Copy2MoveDisk()
{
    disk_id = DiskIdFrom(ReadBlkid(kBlkidWaitMs));
}

Copy2MoveDisk::~Copy2MoveDisk()
{
    stop();
}

void Copy2MoveDisk::setSaveDays(int days)
{
    keep_days = days;
    LOG(INFO) << "Copy2MoveDisk: keep " << days << " days";
}

void Copy2MoveDisk::start()
{
    // Taken here, on the caller's thread, and given back only when the loop ends: a
    // second start while the worker lives never starts a second one.
    bool expected = false;
    if (!running.compare_exchange_strong(expected, true))
        return;
    stop_flag = false;
    LOG(INFO) << "Copy2MoveDisk: started";
    worker = QtConcurrent::run([this] { work(); });
}

void Copy2MoveDisk::stop()
{
    stop_flag = true;
    worker.waitForFinished();
}

void Copy2MoveDisk::work()
{
    while (!stop_flag) {
        QThread::msleep(kPassPauseMs);
        pass();
    }
    running = false;
}

QString Copy2MoveDisk::mountPath() const
{
    QMutexLocker locker(&mount_mutex);
    return mount_path;
}

int Copy2MoveDisk::queuedCount() const
{
    QMutexLocker locker(&queue_mutex);
    return int(map_actqueue.size());
}

void Copy2MoveDisk::setMount(const QString& path, const QString& device)
{
    QMutexLocker locker(&mount_mutex);
    mount_path = path;
    mounted_device = device;
}

void Copy2MoveDisk::clear_mount()
{
    ClearDiskMount(kUmountWaitMs);
}

void Copy2MoveDisk::find_movedisk()
{
    const QStringList lines = ReadBlkid(kBlkidWaitMs);
    const QString had = mountPath();
    if (lines.isEmpty()) {
        if (!had.isEmpty()) {
            qDebug() << "backblkid is empty:" << had;
            clear_mount();
        }
        setMount(QString(), QString());
        return;
    }
    const QStringList candidates = StoreCandidates(lines);
    if (candidates.isEmpty()) {
        if (!had.isEmpty()) {
            qDebug() << "backblkid find disk is empty:" << had;
            clear_mount();
        }
        setMount(QString(), QString());
        return;
    }
    QString device;
    {
        QMutexLocker locker(&mount_mutex);
        device = mounted_device;
    }
    // The disk is trusted while blkid lists it, but its mount is looked at: an export
    // unmounts /mnt when it is done, and the disk is then mounted again without a loss.
    if (!had.isEmpty() && IsMountedOnDisk(device))
        return;
    clear_mount();
    const QString first = candidates.first();
    if (MountDisk(first, kMountWaitMs)) {
        setMount(kDiskMountPoint, first);
        if (had.isEmpty())
            qDebug() << "auto mount success!" << kDiskMountPoint;
    } else {
        setMount(QString(), QString());
    }
}

void Copy2MoveDisk::pass()
{
    find_movedisk();
    ++passes;
    if (mountPath().isEmpty()) {
        if (isFindDisk)
            emit diskStateChange(false);
        isFindDisk = false;
        QMutexLocker locker(&queue_mutex);
        map_actqueue.clear();
        return;
    }
    if (!isFindDisk)
        emit diskStateChange(true);
    isFindDisk = true;
    writeNext();
}

bool Copy2MoveDisk::writeNext()
{
    QString device;
    {
        QMutexLocker locker(&mount_mutex);
        if (mount_path.isEmpty())
            return false;
        device = mounted_device;
    }
    // Nothing is taken off the queue unless the disk is there to take it.
    QMutexLocker mountLock(&DiskMountLock());
    if (!IsMountedOnDisk(device))
        return false;
    QString target;
    QImage image;
    {
        QMutexLocker locker(&queue_mutex);
        if (map_actqueue.isEmpty())
            return false;
        auto first = map_actqueue.begin();
        target = first.key();
        image = first.value();
        map_actqueue.erase(first);
    }
    if (image.isNull())
        return false;
    const QString local = Host::systemPath(target);
    const QString folder = QFileInfo(local).path();
    if (!QFileInfo(folder).isDir()) {
        // A new day or result folder: made now that the disk is confirmed, and the
        // days beyond those kept go.
        QDir().mkpath(folder);
        prune(Host::systemPath(kDiskMountPoint + QStringLiteral("/monitor_") + disk_id + '/'));
    }
    // Written beside and renamed: a disk pulled or filled during the write leaves no
    // half image under the image's name.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    if (buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "JPG") && WriteFileWhole(local, jpeg))
        return true;
    // The image is lost: the disk is full, or went, or its folder did.
    LOG(ERROR) << "image storage disk: " << target.toStdString() << " could not be written; the image is lost";
    return false;
}

void Copy2MoveDisk::add_map_actqueue(QString dir, QString name, QImage image)
{
    const QString mount = mountPath();
    if (mount.isEmpty())
        return;
    const QString day = AppNow().date().toString(QLatin1String(kDayFormat));
    const QString marker = QStringLiteral("alarmimage");
    const int at = dir.indexOf(marker);
    const QString sub = at >= 0 ? dir.mid(at + marker.size() + 1) : QString();
    const QString dayDir = mount + QStringLiteral("/monitor_") + disk_id + '/' + day + '/' + sub;
    const QString target = dayDir + '/' + name + QStringLiteral(".jpg");
    QMutexLocker locker(&queue_mutex);
    if (map_actqueue.size() < kQueueLimit)
        map_actqueue.insert(target, image);
}

// Only the day folders are counted and removed, in-process: a name read from the disk
// never reaches a shell, and other folders on the stick are left alone.
void Copy2MoveDisk::prune(const QString& panelFolder)
{
    const QString today = AppNow().date().toString(QLatin1String(kDayFormat));
    QStringList days;
    const QFileInfoList entries =
        QDir(panelFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& info : entries) {
        if (IsDayFolder(info))
            days << info.fileName();
    }
    const int keep = std::max(0, keep_days.load());
    for (int i = 0; days.size() - i > keep && i < days.size(); ++i) {
        if (days.at(i) >= today)
            break;
        QDir(panelFolder + days.at(i)).removeRecursively();
    }
}
