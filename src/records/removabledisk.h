#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>

// Finding and mounting the removable disk. blkid's list tells the panel's own disk (the
// first ext4 partition) from removable ones (vfat, ntfs, exfat partitions on any other
// disk); the disk is always mounted on "/mnt". All commands go through the host seam.

// "/mnt", the one mount point of removable disks.
extern const QString kDiskMountPoint;

// blkid's output as lines: up to the first zero byte, split at "\n", empty lines dropped.
QStringList BlkidLines(const QByteArray& output);
// Runs blkid, waiting up to waitMs; its lines, none when it did not answer.
QStringList ReadBlkid(int waitMs);

// The disk of an ext4 line with its partition number taken off ("/dev/sda2" gives
// "/dev/sda"); empty for other lines or when nothing is left.
QString SystemDiskName(const QString& line);
// The device of a vfat, ntfs or exfat line, empty for other lines.
QString RemovableDevice(const QString& line);

// The store's reading: the system disk from the first ext4 line of the list, then
// removable partitions of other disks from every line, in list order.
QStringList StoreCandidates(const QStringList& lines);
// FindAU's reading, top to bottom: each ext4 line names the system disk from there on,
// so a removable partition listed before any ext4 line is not accepted.
QStringList FindAUCandidates(const QStringList& lines);

// The panel's folder id: the last "-" part of the last UUID-like token of the first ext4
// line ("UUID=\"1234-ABCD\"" gives "ABCD"); empty without an ext4 line.
QString DiskIdFrom(const QStringList& lines);

// Held by whoever relies on what is mounted on /mnt at this moment (a write to the
// disk) or changes it (an unmount), so that no file goes into the bare /mnt of the
// panel's own disk between the check and the write.
QMutex& DiskMountLock();

// Whether the system lists device mounted on /mnt; false when /proc/mounts cannot be read.
bool IsMountedOnDisk(const QString& device);
// Whether anything is mounted on /mnt.
bool IsDiskMounted();
// Unmounts /mnt once for every mount of it the system lists, each waiting up to waitMs.
// False when /proc/mounts cannot be read.
bool ClearDiskMount(int waitMs);
// Mounts device on /mnt and confirms it in /proc/mounts.
bool MountDisk(const QString& device, int waitMs);

// Mounts the first removable partition on "/mnt" for an export; "/mnt" when that worked,
// empty otherwise. The caller writes below "/mnt" and unmounts it (through the export
// helper).
QString FindAU();
