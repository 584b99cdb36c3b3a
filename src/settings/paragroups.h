#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

class SystemActionSeam;
class WizardPara;

// The parameter groups in "./paraGroup": one sub-folder per mould job, holding copies of
// the template folders "cammer<camera><stage>" and of PARAM.db. A group is a whole job or
// nothing: a backup is built aside and takes the name only once every copy is done, a
// restore is copied aside and checked before anything of the working directory goes, and
// a group name is never more than one folder name. "default" holds the factory settings
// the start-up recovery and the factory reset use, so nothing overwrites or deletes it.
// Files are copied and removed with Qt file calls; only the reboot goes to the host.
class ParaGroups {
public:
    // inForce and edit: the record in force and the settings screen's edit copy, whose
    // para_group (the current group's position in the list) follows the groups.
    ParaGroups(SystemActionSeam& seam, WizardPara* inForce, WizardPara* edit,
               const QString& root = QStringLiteral("./paraGroup"));

    // The groups in name order (sub-folders of the store, hidden ones left out).
    static QStringList List(const QDir& root);
    QStringList List() const { return List(root); }

    // Whether name can be a group: one folder name, not hidden, no control characters.
    static bool IsGroupName(const QString& name);

    // Backs the working directory's templates of stages 1..StageCount and its PARAM.db
    // up under name (the settings confirm step first); the group becomes the current one.
    // False when refused, declined or failed (told; an old group of that name is kept).
    bool Backup(const QString& name);
    // Puts the group in place of the working directory's templates (those of every
    // stage removed first) and PARAM.db and reboots. False when declined, refused (a broken group) or failed (told and
    // recorded; nothing reboots).
    bool Restore(const QString& name);
    // Removes the group; the current group's position follows its group (-1 when it was
    // this one).
    bool Delete(const QString& name);

private:
    // Points the current group at position in both records and stores it.
    void SetCurrentGroup(int position);

    SystemActionSeam& seam;
    WizardPara* inForce;
    WizardPara* edit;
    QDir root;
};
