/*
 * Picks a removable partition out of blkid's output, mounts it on kDiskMountPoint and clears that
 * mount again. The parsing functions work on plain lines, apart from the functions that run
 * commands. FindAU chains them: read blkid, choose candidates, clear old mounts, mount the first
 * candidate. Whether something is mounted is decided by /proc/mounts, not by what the mount
 * command reports.
 */
#include "records/removabledisk.h"

#include "platform/host.h"

#include <QDebug>
#include <QFile>

const QString kDiskMountPoint = QStringLiteral("/mnt");

namespace {

constexpr int kFindAUWaitMs = 1000;
constexpr qint64 kMountsLimit = 1 << 20;

const QStringList kRemovableTypes = {QStringLiteral("TYPE=\"vfat\""), QStringLiteral("TYPE=\"ntfs\""),
                                     QStringLiteral("TYPE=\"exfat\"")};

QString DeviceOf(const QString& line)
{
    return line.section(':', 0, 0, QString::SectionSkipEmpty).trimmed();
}

bool IsSystemLine(const QString& line)
{
    return line.contains(QLatin1String("TYPE=\"ext4\""));
}

// With no system disk known yet, everything is refused. The substring test covers all partitions
// of that disk: "/dev/sda" rules out "/dev/sda3" but not "/dev/sdb1".
bool Accepts(const QString& systemDisk, const QString& device)
{
    return !systemDisk.isEmpty() && !device.isEmpty() && !device.contains(systemDisk);
}

// The (device, mount point) pairs of /proc/mounts; false when it cannot be read.
bool ReadMounts(QList<QPair<QString, QString>>* mounts)
{
    QFile file(Host::systemPath(QStringLiteral("/proc/mounts")));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.read(kMountsLimit).split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Also drops the empty piece after the final newline.
        if (fields.size() >= 2)
            mounts->append({QString::fromLocal8Bit(fields.at(0)), QString::fromLocal8Bit(fields.at(1))});
    }
    return true;
}

}  // namespace

QStringList BlkidLines(const QByteArray& output)
{
    const int zero = output.indexOf('\0');
    const QByteArray text = zero >= 0 ? output.left(zero) : output;
    return QString::fromLocal8Bit(text).split('\n', Qt::SkipEmptyParts);
}

QStringList ReadBlkid(int waitMs)
{
    const Host::Captured blkid = Host::capture(QStringLiteral("blkid"), {}, waitMs);
    // A blkid that did not run looks the same to callers as one that listed nothing.
    return blkid.ran ? BlkidLines(blkid.output) : QStringList();
}

QString SystemDiskName(const QString& line)
{
    if (!IsSystemLine(line))
        return QString();
    QString name = DeviceOf(line);
    // Strips the partition number: "/dev/sda2" becomes "/dev/sda", and "/dev/mmcblk0p2" becomes
    // "/dev/mmcblk0p", which still matches that disk's other partitions.
    while (!name.isEmpty() && name.back().isDigit())
        name.chop(1);
    return name;
}

QString RemovableDevice(const QString& line)
{
    for (const QString& type : kRemovableTypes) {
        if (line.contains(type))
            return DeviceOf(line);
    }
    return QString();
}

// Two passes: the first ext4 line names the system disk, then all lines are judged against it, so
// a removable partition listed above the ext4 line is still found.
QStringList StoreCandidates(const QStringList& lines)
{
    QString systemDisk;
    for (const QString& line : lines) {
        if (IsSystemLine(line)) {
            systemDisk = SystemDiskName(line);
            break;
        }
    }
    QStringList candidates;
    for (const QString& line : lines) {
        const QString device = RemovableDevice(line);
        if (Accepts(systemDisk, device))
            candidates << device;
    }
    return candidates;
}

// One pass: each line is judged by the nearest ext4 line at or above it. A vfat line that precedes
// the first ext4 line is therefore not a candidate here, though StoreCandidates may accept it.
QStringList FindAUCandidates(const QStringList& lines)
{
    QString systemDisk;
    QStringList candidates;
    for (const QString& line : lines) {
        const QString name = SystemDiskName(line);
        if (!name.isEmpty())
            systemDisk = name;
        const QString device = RemovableDevice(line);
        if (Accepts(systemDisk, device))
            candidates << device;
    }
    return candidates;
}

// Reads the first ext4 line only. The last token containing UUID wins, and its part after the last
// dash is kept: UUID="1a2b-3c4d" gives "3c4d", and a following PARTUUID="9f-02" turns that into
// "02". Empty when there is no such line or token.
QString DiskIdFrom(const QStringList& lines)
{
    QString id;
    for (const QString& line : lines) {
        if (!IsSystemLine(line))
            continue;
        for (const QString& token : line.split(' ')) {
            if (!token.contains(QLatin1String("UUID")))
                continue;
            QString rest = token;
            rest.remove(QStringLiteral("UUID=")).remove('"');
            const QStringList parts = rest.split('-');
            if (!parts.isEmpty())
                id = parts.last();
        }
        break;
    }
    return id;
}

// The mutex is not recursive: a caller holding it must not call ClearDiskMount, which would
// deadlock.
QMutex& DiskMountLock()
{
    static QMutex lock;
    return lock;
}

bool IsMountedOnDisk(const QString& device)
{
    QList<QPair<QString, QString>> mounts;
    if (!ReadMounts(&mounts))
        return false;
    for (const auto& m : mounts) {
        if (m.first == device && m.second == kDiskMountPoint)
            return true;
    }
    return false;
}

// Any device on the mount point counts, unlike IsMountedOnDisk; an unreadable mount table counts
// as not mounted.
bool IsDiskMounted()
{
    QList<QPair<QString, QString>> mounts;
    if (!ReadMounts(&mounts))
        return false;
    for (const auto& m : mounts) {
        if (m.second == kDiskMountPoint)
            return true;
    }
    return false;
}

bool ClearDiskMount(int waitMs)
{
    QMutexLocker locker(&DiskMountLock());
    QList<QPair<QString, QString>> mounts;
    if (!ReadMounts(&mounts))
        return false;
    // Mounts on one directory stack up and each umount takes off one, so two entries need two
    // runs.
    int count = 0;
    for (const auto& m : mounts)
        count += m.second == kDiskMountPoint;
    for (int i = 0; i < count; ++i) {
        const bool done = Host::capture(QStringLiteral("umount"), {kDiskMountPoint}, waitMs).ran;
        qDebug() << "clear_mount:" << QStringLiteral("umount %1").arg(kDiskMountPoint) << i << done;
    }
    // True means the mount table was read, not that each umount succeeded.
    return true;
}

bool MountDisk(const QString& device, int waitMs)
{
    Host::capture(QStringLiteral("mount"), {device, kDiskMountPoint}, waitMs);
    // The command's own result is ignored; the mount table must show this very device on the mount
    // point.
    const bool mounted = IsMountedOnDisk(device);
    qDebug() << "chkcontent.contains(chktext)" << mounted;
    return mounted;
}

QString FindAU()
{
    const QStringList candidates = FindAUCandidates(ReadBlkid(kFindAUWaitMs));
    if (candidates.isEmpty())
        return QString();
    // Old mounts go first, so the new one does not stack on top of them; if the table cannot be
    // read, nothing is mounted.
    if (!ClearDiskMount(kFindAUWaitMs))
        return QString();
    return MountDisk(candidates.first(), kFindAUWaitMs) ? kDiskMountPoint : QString();
}
