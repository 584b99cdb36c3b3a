/*
 * Moves one finished file onto the mounted removable disk. ExportToDisk vets the source,
 * CopyToDisk writes it under a temporary name and compares the bytes before and after the rename,
 * and the source is deleted only once that has succeeded. The mount is cleared last, whatever the
 * outcome.
 */
#include "records/diskexport.h"

#include "platform/host.h"
#include "records/removabledisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <glog/logging.h>
#include <unistd.h>

namespace {

constexpr int kExportUmountWaitMs = 1000;
constexpr int kSyncWaitMs = 10000;
constexpr qint64 kChunk = 1 << 16;

// Copies from into to and forces it onto the medium; false on any short write.
bool CopyFlushed(const QString& from, const QString& to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        // An empty chunk before the end is a failed read; without this test the loop would never
        // finish.
        if (chunk.isEmpty() && !in.atEnd())
            return false;
        if (out.write(chunk) != chunk.size())
            return false;
    }
    return out.flush() && ::fsync(out.handle()) == 0;
}

bool SameContent(const QString& a, const QString& b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        if (fa.read(kChunk) != fb.read(kChunk))
            return false;
    }
    return fb.atEnd();
}

bool CopyToDisk(const QString& source, const QString& target)
{
    // Held from the mount check to the last compare, so ClearDiskMount cannot unmount in between.
    QMutexLocker locker(&DiskMountLock());
    // Never into the bare mount point of the panel's own disk.
    if (!IsDiskMounted())
        return false;
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    // The old target goes only after the partial file has compared equal, and it must go, since
    // QFile::rename does not overwrite.
    const bool ok = CopyFlushed(source, partial) && SameContent(source, partial) &&
                    (!QFileInfo::exists(target) || QFile::remove(target)) && QFile::rename(partial, target) &&
                    SameContent(source, target);
    if (!ok)
        QFile::remove(partial);
    return ok;
}

}  // namespace

DiskExport ExportToDisk(const QString& workingCopy)
{
    DiskExport result;
    const QFileInfo source(workingCopy);
    // isFile() also accepts a link to a file, hence the separate link test.
    const bool plainFile = !workingCopy.isEmpty() && source.isFile() && !source.isSymLink();
    if (plainFile) {
        result.target = kDiskMountPoint + '/' + source.fileName();
        result.ok = CopyToDisk(source.absoluteFilePath(), Host::systemPath(result.target));
        Host::capture(QStringLiteral("sync"), {}, kSyncWaitMs);
        if (result.ok && !QFile::remove(source.absoluteFilePath()))
            LOG(WARNING) << "export: working copy stays: " << workingCopy.toStdString();
    }
    if (!result.ok)
        LOG(WARNING) << "export to the disk failed: " << workingCopy.toStdString();
    // Takes DiskMountLock itself, so it must run after CopyToDisk has released it.
    ClearDiskMount(kExportUmountWaitMs);
    return result;
}
