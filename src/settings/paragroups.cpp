#include "settings/paragroups.h"

#include "core/catalogue.h"
#include "core/databasecheck.h"
#include "core/wizardpara.h"
#include "platform/host.h"
#include "settings/settingstexts.h"
#include "settings/systemactions.h"
#include "vision/cammersingleton.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <glog/logging.h>

#include <cstdio>

namespace {

const QString kDefaultGroup = QStringLiteral("default");
const QString kParamFile = QStringLiteral("PARAM.db");
// Where a backup is built, and where the group it replaces waits until the new one
// stands; hidden, so the list never shows them.
const QString kBackupAside = QStringLiteral(".backup");
const QString kReplacedAside = QStringLiteral(".replaced");
// Where a restore copies the group to before the working directory's files go.
const QString kRestoreAside = QStringLiteral(".paragroup-restore");
// Longest folder name the file systems of the panel take, in bytes.
constexpr int kMaxNameBytes = 255;

std::string Str(const QString& s)
{
    return s.toStdString();
}

// The template folders of a job: cameras 1..8, stages 1..stages.
QStringList TemplateFolders(int stages)
{
    QStringList folders;
    for (int c = 1; c <= 8; ++c) {
        for (int s = 1; s <= stages; ++s)
            folders << QStringLiteral("cammer%1%2").arg(c).arg(s);
    }
    return folders;
}

bool RemoveEntry(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

// Copies a file or a folder tree. Links are never followed nor copied: a group is plain
// files, and a link put in place by a restore could send the templates anywhere.
bool CopyEntry(const QString& from, const QString& to)
{
    const QFileInfo info(from);
    if (info.isSymLink()) {
        LOG(ERROR) << "parameter group: " << Str(from) << " is a link, not copied";
        return false;
    }
    if (info.isDir()) {
        if (!QDir().mkpath(to))
            return false;
        const QDir dir(from);
        for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                                     QDir::System)) {
            if (!CopyEntry(dir.filePath(name), QDir(to).filePath(name)))
                return false;
        }
        return true;
    }
    RemoveEntry(to);
    if (!info.isFile() || !QFile::copy(from, to) || QFileInfo(to).size() != info.size()) {
        LOG(ERROR) << "parameter group: copy of " << Str(from) << " to " << Str(to) << " failed";
        return false;
    }
    return true;
}

// Moves the content of folder from into folder to, as a copy over it would leave it:
// folders are merged, files replaced.
bool MoveInto(const QString& from, const QString& to)
{
    const QDir dir(from);
    bool ok = true;
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QString source = dir.filePath(name);
        const QString target = QDir(to).filePath(name);
        const QFileInfo sourceInfo(source);
        const QFileInfo targetInfo(target);
        if (sourceInfo.isDir() && targetInfo.isDir() && !targetInfo.isSymLink()) {
            ok = MoveInto(source, target) && ok;
            continue;
        }
        // A file takes a file's place in one step, so the old one stays when that fails.
        const bool replaceFile = sourceInfo.isFile() && targetInfo.isFile() && !targetInfo.isSymLink();
        if ((!replaceFile && !RemoveEntry(target)) ||
            ::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
            LOG(ERROR) << "parameter group: cannot put " << Str(target) << " in place";
            ok = false;
        }
    }
    return ok;
}

// A group's settings must open and hold the system rows, or restarting on it would
// start the panel on defaults under the group's templates.
bool HoldsSettings(const QString& paramFile)
{
    const DatabaseCheck check = CheckDatabaseFile(paramFile, {QStringLiteral("sysparam")});
    if (!check.good()) {
        LOG(ERROR) << "parameter group: " << Str(paramFile) << ": " << Str(check.reason);
        return false;
    }
    const QString connection = QStringLiteral("paraGroupCheck");
    bool rows = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(paramFile);
        if (db.open()) {
            QSqlQuery q(db);
            rows = q.exec(QStringLiteral("SELECT COUNT(*) FROM sysparam")) && q.next() && q.value(0).toInt() > 0;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!rows)
        LOG(ERROR) << "parameter group: " << Str(paramFile) << " holds no system rows";
    return rows;
}

}  // namespace

ParaGroups::ParaGroups(SystemActionSeam& seam, WizardPara* inForce, WizardPara* edit, const QString& root)
    : seam(seam), inForce(inForce), edit(edit), root(root)
{
}

QStringList ParaGroups::List(const QDir& root)
{
    return root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

bool ParaGroups::IsGroupName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) ||
        name.toUtf8().size() > kMaxNameBytes)
        return false;
    for (const QChar ch : name) {
        if (ch.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

void ParaGroups::SetCurrentGroup(int position)
{
    if (edit)
        edit->para_group = position;
    if (inForce) {
        inForce->para_group = position;
        inForce->SaveAddFile();
    }
}

bool ParaGroups::Backup(const QString& name)
{
    if (name.isEmpty()) {
        seam.Tell(LanStr(282));
        return false;
    }
    if (!IsGroupName(name)) {
        seam.Tell(SettingsTr(SettingsText::GroupNameRefused));
        return false;
    }
    if (name == kDefaultGroup) {
        seam.Tell(SettingsTr(SettingsText::DefaultGroupKept));
        return false;
    }
    if (!seam.Ask(LanStr(283)))
        return false;
    // A group holds the stored settings: refused or unstored edits stop it here.
    if (!seam.ConfirmSettings())
        return false;
    const bool exists = List().contains(name);
    if (exists && !seam.Ask(LanStr(284)))
        return false;

    // Built aside; the old group stays whole until the new one is.
    const QString aside = root.filePath(kBackupAside);
    RemoveEntry(aside);
    RemoveEntry(root.filePath(kReplacedAside));
    bool ok = QDir().mkpath(aside);
    for (const QString& folder : TemplateFolders(seam.StageCount())) {
        if (ok && (QFileInfo(folder).isDir() || QFileInfo(folder).isSymLink()))
            ok = CopyEntry(folder, QDir(aside).filePath(folder));
    }
    ok = ok && CopyEntry(kParamFile, QDir(aside).filePath(kParamFile));

    const QString group = root.filePath(name);
    const QString replaced = root.filePath(kReplacedAside);
    if (ok && exists)
        ok = QDir().rename(group, replaced);
    if (ok && !QDir().rename(aside, group)) {
        ok = false;
        if (exists)
            QDir().rename(replaced, group);
    }
    RemoveEntry(aside);
    RemoveEntry(replaced);
    if (!ok) {
        LOG(ERROR) << "parameter group " << Str(name) << " not backed up";
        seam.Tell(SettingsTr(SettingsText::GroupBackupFailed));
        return false;
    }
    SetCurrentGroup(int(List().indexOf(name)));
    return true;
}

bool ParaGroups::Restore(const QString& name)
{
    // An empty list has no current group: nothing to restore.
    if (name.isEmpty())
        return false;
    if (!seam.Ask(LanStr(285)))
        return false;
    const QString group = root.filePath(name);
    if (!IsGroupName(name) || !QFileInfo(group).isDir() || !HoldsSettings(QDir(group).filePath(kParamFile))) {
        seam.Tell(SettingsTr(SettingsText::GroupBroken));
        return false;
    }

    // The whole group is copied aside first: a copy that fails leaves the working
    // directory as it was.
    const QString aside = kRestoreAside;
    RemoveEntry(aside);
    bool ok = CopyEntry(group, aside);
    if (ok) {
        // Every stage's templates go, not only those of the stages counted now: a
        // higher stage's templates of another mould would otherwise be learned beside
        // the group once the stage count rises.
        for (const QString& folder : TemplateFolders(CammerSingleton::kStages))
            ok = RemoveEntry(folder) && ok;
        ok = ok && MoveInto(aside, QStringLiteral("."));
    }
    RemoveEntry(aside);
    if (!ok) {
        LOG(ERROR) << "parameter group " << Str(name) << " not restored";
        seam.Tell(SettingsTr(SettingsText::GroupRestoreFailed));
        seam.Record(SettingsTr(SettingsText::GroupRestoreFailedRecord).arg(name));
        return false;
    }
    SetCurrentGroup(int(List().indexOf(name)));
    seam.Record(LanStr(286).arg(name));
    seam.FLushAll();
    Host::run(QStringLiteral("reboot"));
    return true;
}

bool ParaGroups::Delete(const QString& name)
{
    if (name.isEmpty())
        return false;
    if (name == kDefaultGroup) {
        seam.Tell(SettingsTr(SettingsText::DefaultGroupKept));
        return false;
    }
    const QStringList groups = List();
    const int position = int(groups.indexOf(name));
    if (position < 0 || !IsGroupName(name))
        return false;
    if (!seam.Ask(LanStr(287)))
        return false;
    if (!QDir(root.filePath(name)).removeRecursively())
        LOG(ERROR) << "parameter group " << Str(name) << " not wholly removed";
    if (List().contains(name))
        return false;
    // Positions after the removed group move up by one.
    const int current = inForce ? inForce->para_group : -1;
    if (current == position)
        SetCurrentGroup(-1);
    else if (current > position)
        SetCurrentGroup(current - 1);
    return true;
}
