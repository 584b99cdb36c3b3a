// The settings screen's parameter-group block: the list, the name field and the three
// buttons; what a backup, restore or delete does lives in ParaGroups.
#include "settings/wizardparawidget.h"

#include "core/globals.h"
#include "core/wizardpara.h"
#include "settings/paragroups.h"
#include "settings/systemactions.h"
#include "uikit/combobox.h"
#include "uikit/edit.h"

#include <QSignalBlocker>

#include <algorithm>

namespace {

ComboBox* GroupList(const WizardParaWidget* screen)
{
    return screen->ControlAs<ComboBox>("group");
}

}  // namespace

void WizardParaWidget::ParaGroupUpdateList()
{
    ComboBox* list = GroupList(this);
    // Clearing and refilling moves the current index; unblocked, that would run
    // SlotParaGroupChange() and overwrite the name the operator typed.
    const QSignalBlocker blocker(list);
    list->clear();
    const QStringList groups = ParaGroups::List(paraGroupDir);
    for (int i = 0; i < groups.size(); ++i)
        list->addItem(groups[i], i);
}

// The index is ignored because the text is read from the list itself; with no current item the
// name field becomes empty.
void WizardParaWidget::SlotParaGroupChange(int)
{
    ControlAs<Edit>("groupName")->setText(GroupList(this)->currentText());
}

void WizardParaWidget::SlotParaGroupBackup()
{
    const QString name = ControlAs<Edit>("groupName")->text();
    HideKeypads();
    // ParaGroups works through this object, so it has to stay alive until the call returns.
    const std::unique_ptr<SystemActionSeam> seam = ActionSeam();
    if (!ParaGroups(*seam, gpWPara, gpWParaBak, paraGroupDir.path()).Backup(name))
        return;
    ParaGroupUpdateList();
    ComboBox* list = GroupList(this);
    const QSignalBlocker blocker(list);
    // Selects the group now in force, or nothing without settings. The blocker leaves the name
    // field as typed.
    list->setCurrentIndex(gpWPara ? gpWPara->para_group : -1);
}

void WizardParaWidget::SlotParaGroupRestore()
{
    const std::unique_ptr<SystemActionSeam> seam = ActionSeam();
    ParaGroups(*seam, gpWPara, gpWParaBak, paraGroupDir.path()).Restore(GroupList(this)->currentText());
}

void WizardParaWidget::SlotParaGroupDelete()
{
    ComboBox* list = GroupList(this);
    // Read before the list is rebuilt. Deleting index 2 of three groups leaves two, so index 1 is
    // chosen; deleting the last remaining group gives -1.
    const int position = list->currentIndex();
    const std::unique_ptr<SystemActionSeam> seam = ActionSeam();
    if (!ParaGroups(*seam, gpWPara, gpWParaBak, paraGroupDir.path()).Delete(list->currentText()))
        return;
    ParaGroupUpdateList();
    // The group that took the deleted one's place becomes the current item.
    list->setCurrentIndex(std::min(position, list->count() - 1));
    // Called directly because the rebuilt list already stands at index 0, and setting that same
    // index again emits no signal.
    SlotParaGroupChange(list->currentIndex());
}
