/*
 * Runs the commands that affect the whole panel, each as a fixed sequence that stops at the first
 * refusal or failure. Questions, messages, settings and databases are reached through the seam,
 * system commands through Host::run, and files through Qt. An update and a factory reset both end
 * as a "newupdate" archive in the working directory followed by a reboot. What must survive is
 * stored, flushed or synced before the reboot or power-off command, so the order of the steps
 * matters.
 */
#include "settings/systemactions.h"

#include "core/appclock.h"
#include "core/catalogue.h"
#include "platform/host.h"
#include "settings/settingstexts.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <glog/logging.h>

namespace {

// Export folder and umount both use this path, and it must be the one on which FindAU mounts the
// disk.
const QString kMount = QStringLiteral("/mnt");

void Reboot()
{
    Host::run(QStringLiteral("reboot"));
}

}  // namespace

QString SystemActions::UpdateTarget(const QString& path)
{
    // Only the last part of the path counts, so a folder called "a.tar.gz" does not make its files
    // archives. The match is case-sensitive and may sit anywhere in the name: "app.tar.gz" gives
    // "newupdate.tar.gz", "APP.RAR" gives an empty result.
    const QStringList parts = path.split('/', Qt::SkipEmptyParts);
    const QString file = parts.isEmpty() ? QString() : parts.last();
    if (file.contains(QLatin1String(".tar.gz")))
        return QStringLiteral("newupdate.tar.gz");
    if (file.contains(QLatin1String(".tar.xz")))
        return QStringLiteral("newupdate.tar.xz");
    if (file.contains(QLatin1String(".rar")))
        return QStringLiteral("newupdate.rar");
    return {};
}

bool SystemActions::CopyWhole(const QString& from, const QString& target)
{
    // A half-copied archive would be unpacked after the reboot: it gets its real name
    // only when the copy is whole.
    const QString part = target + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a part file left by an interrupted run would block this
    // copy.
    QFile::remove(part);
    if (!QFileInfo(from).isFile() || !QFile::copy(from, part)) {
        QFile::remove(part);
        LOG(ERROR) << "copy of " << from.toStdString() << " to " << target.toStdString() << " failed";
        return false;
    }
    // Catches a copy that was reported as done but came out short; the contents are not compared.
    if (QFileInfo(part).size() != QFileInfo(from).size()) {
        QFile::remove(part);
        return false;
    }
    QFile::remove(target);
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

bool SystemActions::CopyProgramFolder(const QString& programFolder, const QString& folder)
{
    const QDir source(programFolder);
    const QString sandbox = QFileInfo(Host::sandboxRoot()).absoluteFilePath();
    // Needed when the target lies inside the program folder: the iterator would meet the fresh
    // copies and copy them into themselves. The comparisons below add a '/', so that a neighbour
    // such as "sandbox2" is not taken for "sandbox".
    const QString targetAbs = QFileInfo(folder).absoluteFilePath();
    if (!QDir().mkpath(folder))
        return false;
    // One failure makes the result false for good, but the loop goes on and copies what it can.
    bool ok = true;
    QDirIterator it(source.absolutePath(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // The sandbox stands for the machine's own folders (and holds the disk itself).
        if (path == sandbox || path.startsWith(sandbox + '/') || path == targetAbs ||
            path.startsWith(targetAbs + '/'))
            continue;
        const QString to = QDir(folder).filePath(source.relativeFilePath(path));
        // Links are left out and do not count as failures. The test must precede isDir(), which
        // follows a link to its folder.
        if (info.isSymLink())
            continue;
        // mkpath stands before "&& ok" so that it runs even after an earlier failure; the other
        // way round it would be skipped. The copy below does the same.
        if (info.isDir())
            ok = QDir().mkpath(to) && ok;
        else {
            QFile::remove(to);
            ok = QFile::copy(path, to) && ok;
        }
    }
    return ok;
}

QString SystemActions::WaitForDisk()
{
    // Looks before asking, so a disk already plugged in brings up no question.
    QString disk = seam.FindAU();
    while (disk.isEmpty()) {
        if (!seam.Ask(LanStr(320)))
            return {};
        disk = seam.FindAU();
    }
    return disk;
}

void SystemActions::StopFlushReboot(int waitMs)
{
    seam.StopWTD();
    seam.FLushAll();
    if (waitMs > 0)
        seam.Wait(waitMs);
    Reboot();
}

void SystemActions::ExportData()
{
    if (!seam.Ask(LanStr(324)))
        return;
    if (WaitForDisk().isEmpty())
        return;
    // The seconds keep repeated exports in separate folders, and dots replace the colons that FAT
    // disks refuse in names.
    const QString name = AppNow().toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss"));
    const QString folder = Host::systemPath(kMount + '/' + name) + QStringLiteral("/bin-AOI");
    const bool copied = CopyProgramFolder(QDir::currentPath(), folder);
    // The copies may still be in the write cache; they are forced to the disk before the originals
    // are deleted below.
    Host::run(QStringLiteral("sync"));
    // The raw images are cleared only once they are safe on the disk.
    if (copied) {
        for (int i = 1; i <= seam.CameraCount(); ++i) {
            for (int j = 1; j <= seam.StageCount(); ++j) {
                // Both numbers start at 1: two cameras with two stages give cammer11, cammer12,
                // cammer21 and cammer22. The folder is emptied but stays.
                QDir raw(QStringLiteral("./originalimage/cammer%1%2").arg(i).arg(j));
                if (!raw.exists())
                    continue;
                for (const QString& entry : raw.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
                    const QFileInfo info(raw.filePath(entry));
                    // A link to a folder is removed as a file, so what it points to is left alone.
                    if (info.isDir() && !info.isSymLink())
                        QDir(info.filePath()).removeRecursively();
                    else
                        QFile::remove(info.filePath());
                }
                seam.Wait(100);
            }
        }
    }
    seam.Wait(300);
    Host::run(QStringLiteral("sync"));
    // The unmount is ordered before the message and after a failed copy too, so that the operator
    // is not told the outcome while the disk is still in use.
    Host::run(QStringLiteral("umount"), {kMount});
    seam.Tell(copied ? LanStr(147) : SettingsTr(SettingsText::ExportFailed));
}

void SystemActions::UpdateApp()
{
    if (WaitForDisk().isEmpty())
        return;
    const QString path = seam.ChooseUpdateFile();
    // Texts of one or two characters are treated as no choice, like an empty one.
    if (path.size() <= 2)
        return;
    if (!seam.Ask(LanStr(323)))
        return;
    seam.StopWTD();
    const QString target = UpdateTarget(path);
    if (target.isEmpty())
        return;
    if (!CopyWhole(Host::systemPath(path), target)) {
        seam.Tell(SettingsTr(SettingsText::CopyFailed));
        return;
    }
    seam.Wait(300);
    seam.FLushAll();
    // The archive must be on the storage before the reboot, not just in the cache.
    Host::run(QStringLiteral("sync"));
    Reboot();
}

void SystemActions::RestoreFactorySet()
{
    if (!seam.Ask(LanStr(551) + '?'))
        return;
    // The reset travels as an update: the archive of the default group takes the pending name and
    // replaces an update already waiting there.
    if (!CopyWhole(QStringLiteral("paraGroup/default/20clearsh.tar.gz"), QStringLiteral("newupdate.tar.gz"))) {
        seam.Tell(SettingsTr(SettingsText::CopyFailed));
        return;
    }
    Host::run(QStringLiteral("sync"));
    Reboot();
}

void SystemActions::Calibration()
{
    const int index = seam.ChooseCalibrationPoints();
    if (index < 0)
        return;
    // Index 0 and any index above 2 give 4 points; index 1 runs "./tsc 9".
    const int points = index == 1 ? 9 : index == 2 ? 25 : 4;
    Host::run(QStringLiteral("./tsc"), {QString::number(points)});
    seam.Wait(500);
    seam.FLushAll();
    Reboot();
}

void SystemActions::ModifyTime()
{
    if (!seam.ChooseDateTime())
        return;
    if (!seam.Ask(LanStr(402)))
        return;
    // The edits are settled before the clock moves: refused ones leave the clock alone.
    if (!seam.ConfirmSettings())
        return;
    if (!seam.SetClock())
        return;
    seam.Record(LanStr(401));
    StopFlushReboot(1000);
}

void SystemActions::ChangeLan(int lan)
{
    // The language already in force and numbers outside 0..2 are ignored without a message.
    if (lan == seam.Language() || lan < 0 || lan > 2)
        return;
    if (!seam.Ask(LanStr(318)))
        return;
    // Recorded in the language being left, once the switch is sure to happen.
    const QString line = LanStr(319);
    const int old = seam.Language();
    // Set before the confirm because the confirm stores the language along with the settings; each
    // failure below has to put the old one back.
    seam.SetLanguage(lan);
    if (!seam.ConfirmSettings()) {
        seam.SetLanguage(old);
        // A confirm that stored its edits with the new language, before the store that
        // follows it failed, left that language stored: the old one goes back there too.
        if (!seam.ConfirmRefused() && !seam.StoreSettings()) {
            LOG(ERROR) << "language " << old << " put back in force but not stored";
            seam.Tell(SettingsTr(SettingsText::LanguageNotStored));
        }
        return;
    }
    seam.Record(line);
    StopFlushReboot(0);
}

SystemActions::ActionEnd SystemActions::ShutDown()
{
    if (!seam.Ask(LanStr(291)))
        return ActionEnd::Declined;
    if (!seam.ConfirmSettings())
        return ActionEnd::Stopped;
    seam.Record(LanStr(292));
    seam.StopWTD();
    seam.FLushAll();
    // Asked with the watchdog stopped and the databases flushed, so there is no way back: yes
    // reboots, no powers off, and both count as Done.
    if (seam.Ask(LanStr(293)))
        Reboot();
    else
        Host::run(QStringLiteral("init"), {QStringLiteral("0")});
    return ActionEnd::Done;
}

void SystemActions::Exit()
{
    if (!seam.Ask(LanStr(294)))
        return;
    if (!seam.ConfirmSettings())
        return;
    seam.Record(LanStr(295));
    seam.Tell(LanStr(296));
    seam.Exit(0);
}
