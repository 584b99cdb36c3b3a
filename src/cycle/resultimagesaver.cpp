/*
 * Turns raised gisSaveFail flags into numbered JPEG files. Scan copies one slot's pixels into the
 * single image buffer and clears its flag under the mutex, then calls Save with the mutex
 * released, so disk work never holds up whoever raises flags. Save chooses the folder, makes room,
 * writes and renames the file, then informs the sinks. The buffer and the folder table have no
 * lock of their own, so two scans must not overlap and SetFolders must not run during one.
 */
#include "cycle/resultimagesaver.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <unistd.h>

#include <glog/logging.h>

#include <algorithm>
#include <cstring>

#include "core/appclock.h"
#include "core/globals.h"
#include "core/cycleglobals.h"

// Sizes below 1 are raised to 1 so that the image is never null. RGB32 takes 4 bytes a pixel,
// which Scan's size test relies on. The working folder is fixed here, so a later change of it does
// not alter the reported relative paths.
ResultImageSaver::ResultImageSaver(int imageW, int imageH, qint64 next, Sinks s)
    : image(std::max(imageW, 1), std::max(imageH, 1), QImage::Format_RGB32), nextImageNo(next),
      workDir(QDir::currentPath()), sinks(std::move(s))
{
    if (!sinks.writeFile)
        sinks.writeFile = &ResultImageSaver::WriteSynced;
    // Left unfilled: every image is copied in whole before it is saved, and until then
    // the buffer takes address space only.
}

// An empty entry stays empty, because QDir would turn it into the current folder. Save reads empty
// as no folder and writes nothing.
void ResultImageSaver::SetFolders(const QString (&failDir)[8][8][2])
{
    for (int c = 0; c < 8; ++c)
        for (int s = 0; s < 8; ++s)
            for (int k = 0; k < 2; ++k)
                folder[c][s][k] = failDir[c][s][k].isEmpty() ? QString() : QDir(failDir[c][s][k]).absolutePath();
}

// The padding to ten digits makes name order equal number order, which Prune needs to find the
// oldest: 9 and 10 become 0000000009 and 0000000010, whereas unpadded 10 would sort first.
QString ResultImageSaver::FileName(qint64 number, const QDateTime& time)
{
    return QStringLiteral("%1_%2")
        .arg(number, 10, 10, QLatin1Char('0'))
        .arg(time.toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss.zzz")));
}

void ResultImageSaver::Prune(const QString& dir, int keep)
{
    // Folders or links named like images are not images: only files are counted and
    // deleted.
    const QFileInfoList files = QDir(dir).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    const int n = files.size();
    if (n < keep)
        return;
    // Leaves room for the file about to be written: with 5 files and keep 3, the first 3 go and 2
    // remain. keep must be at least 1, or the index would run past the list; Save returns earlier
    // for less. A file that cannot be removed is logged and passed over, so the folder may then
    // hold more than keep.
    for (int i = 0; i < n - keep + 1; ++i) {
        if (!QFile::remove(files[i].absoluteFilePath()))
            LOG(WARNING) << "result image " << files[i].absoluteFilePath().toStdString() << " cannot be removed";
    }
}

// The flush comes before fsync because QFile buffers in the program, and fsync reaches only what
// the system already has. A short write or a failure of either gives false, and Save then deletes
// the partial file.
bool ResultImageSaver::WriteSynced(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Synced before the rename: after a power cut the name never stands for a file
    // whose data had not reached the disk yet.
    return file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
}

int ResultImageSaver::RemoveUnfinished()
{
    int removed = 0;
    const QString pattern = QLatin1Char('*') + QLatin1String(kUnfinishedSuffix);
    for (const auto& camera : folder) {
        for (const auto& stage : camera) {
            for (const QString& dir : stage) {
                // An empty path would make QDir list the current folder, and files there with the
                // suffix would be deleted.
                if (dir.isEmpty())
                    continue;
                for (const QFileInfo& left : QDir(dir).entryInfoList({pattern}, QDir::Files | QDir::Hidden)) {
                    if (QFile::remove(left.absoluteFilePath())) {
                        ++removed;
                        LOG(WARNING) << "unfinished result image " << left.absoluteFilePath().toStdString()
                                     << " removed";
                    }
                }
            }
        }
    }
    return removed;
}

int ResultImageSaver::Scan()
{
    int saved = 0;
    for (int c = 0; c < std::min(cameras.load(), 8); ++c) {
        for (int s = 0; s < std::min(stages.load(), 8); ++s) {
            // Both flags are noted before the kind loop, since saving the NG image clears its
            // flag. Read later, the OK image of the same judgement would no longer see it and
            // would go to the OK folder.
            bool ngPending, okPending;
            {
                QMutexLocker lock(pMutexSaveFail);
                ngPending = gisSaveFail[c][s][0];
                okPending = gisSaveFail[c][s][1];
            }
            for (int kind = 0; kind < 2; ++kind) {
                bool copied = false;
                {
                    QMutexLocker lock(pMutexSaveFail);
                    if (!gisSaveFail[c][s][kind])
                        continue;
                    const unsigned char* slot = gpFailImage[c][s][kind];
                    // The sizes must match exactly, or the copy could overrun one of the buffers.
                    // For 640 x 480, gImageLen must be 307200, giving 1228800 bytes.
                    const size_t bytes = static_cast<size_t>(std::max(gImageLen, 0)) * 4;
                    if (slot && bytes == static_cast<size_t>(image.sizeInBytes())) {
                        std::memcpy(image.bits(), slot, bytes);
                        copied = true;
                    }
                    // Cleared even when nothing was copied, so an unusable slot is not tried again
                    // on every scan. Being under the same lock as the copy, it cannot wipe out a
                    // request raised after the copy.
                    gisSaveFail[c][s][kind] = false;
                }
                if (!copied)
                    continue;
                Save(c, s, kind, ngPending, okPending);
                ++saved;
                if (sinks.pause)
                    sinks.pause(kind == 0 && ngPending && okPending ? 1000 : 200);
            }
        }
    }
    return saved;
}

void ResultImageSaver::Save(int camera, int stage, int kind, bool ngPending, bool okPending)
{
    (void)okPending;
    // Both images of one judgement go to the NG folder together.
    const bool toNg = kind == 0 || ngPending;
    const QString dir = folder[camera][stage][toNg ? 0 : 1];
    const int keep = toNg ? keepNg.load() : keepOk.load();
    // This turns saving off for the folder: no number is used up and no sink hears of the image.
    if (dir.isEmpty() || keep <= 0)
        return;
    Prune(dir, keep);
    // Taken before the write, so a failed write leaves a gap in the numbers and never a reused
    // one.
    const qint64 number = nextImageNo.fetch_add(1);
    const QString name = FileName(number, sinks.now ? sinks.now() : AppNow());
    const QString path = QStringLiteral("%1/%2.jpg").arg(dir, name);
    const QString unfinished = path + QLatin1String(kUnfinishedSuffix);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    // Each step runs only if the one before it succeeded, so the final name appears only after a
    // complete, synced write. QFile::rename does not overwrite, so a name already present counts
    // as a failure.
    const bool written = buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "JPG") &&
                         sinks.writeFile(unfinished, jpeg) && QFile::rename(unfinished, path);
    if (!written) {
        QFile::remove(unfinished);
        LOG(ERROR) << "result image " << path.toStdString() << " could not be written";
    }
    // The disk store copies the image itself, so it gets it even when the file failed.
    if (sinks.disk)
        sinks.disk(dir, name, image.copy());
    // The link is only told of a file that exists.
    if (written && sinks.linkUsable && sinks.linkUsable()) {
        if (sinks.sendAlarmPic)
            sinks.sendAlarmPic(path);
        if (sinks.sendStatistics) {
            QString relative = path;
            // With working folder /app, /app/ng/x.jpg is reported as ./ng/x.jpg. This depends on
            // the absolute paths made by SetFolders.
            relative.remove(workDir);
            sinks.sendStatistics(QLatin1Char('.') + relative);
        }
    }
}
