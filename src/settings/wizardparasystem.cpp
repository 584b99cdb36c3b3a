// The settings screen's system actions: the screen's side of the questions, dialogs and
// window calls; what each action does lives in SystemActions.
#include "settings/wizardparawidget.h"

#include "core/catalogue.h"
#include "core/globals.h"
#include "core/process.h"
#include "core/wizardpara.h"
#include "platform/host.h"
#include "records/removabledisk.h"
#include "settings/settingseffects.h"
#include "settings/settingshost.h"
#include "settings/settingstexts.h"
#include "settings/systemactions.h"
#include "uikit/combobox.h"
#include "uikit/dialoganswer.h"
#include "uikit/editdatetime.h"
#include "uikit/kitglobals.h"
#include "uikit/messagebox.h"
#include "uikit/namedboxes.h"
#include "uikit/windowseam.h"
#include "vision/imageglobals.h"

#include <QFileDialog>

#include <glog/logging.h>

namespace {

// Lets SystemActions and ParaGroups ask, tell and act without knowing the screen. It borrows the
// screen and the host, owns neither, and is created anew for one action, so confirmRefused starts
// as false each time.
class ScreenActionSeam : public SystemActionSeam {
public:
    ScreenActionSeam(WizardParaWidget* screen, SettingsHost* host) : screen(screen), host(host) {}

    // A missing question box counts as "no", so the action that asked does not go ahead.
    bool Ask(const QString& text) override
    {
        if (!gpChooseBox)
            return false;
        gpChooseBox->setText(text);
        return ExecDialog(gpChooseBox) == 1;
    }
    void Tell(const QString& text) override { TellOperator(text); }
    void Record(const QString& text) override { host->Record(text); }
    // Runs the confirm step before an action and returns true only when the screen closed and the
    // settings were saved. Refused edits and a failed save both give false; confirmRefused tells
    // them apart.
    bool ConfirmSettings() override
    {
        const WizardParaWidget::ConfirmResult result = screen->accept();
        confirmRefused = result == WizardParaWidget::ConfirmResult::Refused;
        if (result != WizardParaWidget::ConfirmResult::Closed)
            return false;  // refused or not stored: already told
        // accept() also returns Closed when nothing changed or the change was declined, and it
        // saves nothing then. This save makes sure the settings in force are stored in those cases
        // too.
        if (!host->Effects().SaveSettings()) {
            LOG(ERROR) << "settings not stored before a system action: the action stops";
            host->Record(SettingsTr(SettingsText::NotStoredRecord));
            TellOperator(SettingsTr(SettingsText::NotStored));
            return false;
        }
        return true;
    }
    bool ConfirmRefused() const override { return confirmRefused; }
    bool StoreSettings() override { return host->Effects().SaveSettings(); }
    // What StopWTD does, with its wait through the window's pause (tests pass through).
    void StopWTD() override
    {
        gisRunWTD = false;
        KitWindow::Pause(1000);
    }
    void FLushAll() override { KitWindow::FlushAll(); }
    void Wait(int ms) override { KitWindow::Pause(ms); }
    // The leading colons reach the global function; without them the method would call itself.
    // Exit() below needs them for the same reason.
    QString FindAU() override { return ::FindAU(); }
    // Returns the first chosen path, or an empty string when the dialog is cancelled or nothing is
    // selected.
    QString ChooseUpdateFile() override
    {
        QFileDialog dialog(screen, QStringLiteral("选择投影数据文件目录"), Host::systemPath(QStringLiteral("/mnt")));
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setViewMode(QFileDialog::List);
        // The bracket matches a single character, so names such as a.tar, a.tar.gz and a.rar are
        // listed.
        dialog.setNameFilter(QStringLiteral("*.[r,t]ar*"));
        dialog.resize(gShowW - 50, gShowH - 100);
        QFont font(QStringLiteral("wqy-microhei"));
        font.setPixelSize(gShowW <= 800 ? 20 : 30);
        dialog.setFont(font);
        if (ExecDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().first();
    }
    // Returns the index of the chosen item, or -1 when cancelled. The box belongs to the screen
    // and is reused, so it is set back to item 0 first; otherwise the previous choice would still
    // be selected.
    int ChooseCalibrationPoints() override
    {
        ChooseCaliNumWidget* box = screen->caliNumWidget.get();
        box->setText(LanStr(459));
        box->pointBox->setCurrentIndex(0);
        if (ExecDialog(box) != 1)
            return -1;
        return box->pointBox->currentIndex();
    }
    // Refreshes the editor before showing it. SetClock() later reads the same editor, so the time
    // chosen here is the one it sets.
    bool ChooseDateTime() override
    {
        ModifyTimeWidget* box = screen->modifyTimeWidget.get();
        box->dateTimeEdit->ShowDateTime();
        return ExecDialog(box) == 1;
    }
    bool SetClock() override { return screen->modifyTimeWidget->dateTimeEdit->setSysDateTime(); }
    int Language() const override { return gLan; }
    void SetLanguage(int lan) override { gLan = lan; }
    void Exit(int code) override { ::Exit(code); }
    int CameraCount() const override { return host->CameraCount(); }
    int StageCount() const override { return gDNum; }

    // The last confirm step refused the edits (the screen kept them).
    bool confirmRefused = false;

private:
    WizardParaWidget* screen;
    SettingsHost* host;
};

}  // namespace

// Hands the seam to code outside this file, which cannot name the local class. The caller owns it
// and must keep it until its action has finished.
std::unique_ptr<SystemActionSeam> WizardParaWidget::ActionSeam()
{
    return std::make_unique<ScreenActionSeam>(this, host);
}

// Defines a slot that builds its own seam on the stack and runs one SystemActions method. The seam
// lives until that method returns, which covers the questions it asks along the way.
#define SYSTEM_ACTION(slot, call)                \
    void WizardParaWidget::slot()                \
    {                                            \
        ScreenActionSeam seam(this, host);       \
        SystemActions(seam).call();              \
    }

SYSTEM_ACTION(SlotExportData, ExportData)
SYSTEM_ACTION(SlotUpdateApp, UpdateApp)
SYSTEM_ACTION(SlotRestoreFactorySet, RestoreFactorySet)
SYSTEM_ACTION(SlotCalibration, Calibration)
SYSTEM_ACTION(SlotModifyTime, ModifyTime)
SYSTEM_ACTION(SlotShutDown, ShutDown)
SYSTEM_ACTION(SlotExit, Exit)

void WizardParaWidget::ShutDownAfterReordering()
{
    // Written out instead of using the macro because confirmRefused is read from the seam after
    // ShutDown() returns.
    ScreenActionSeam seam(this, host);
    const SystemActions::ActionEnd end = SystemActions(seam).ShutDown();
    // A screen that is still visible already shows the edits, and without both copies of the
    // settings there is nothing to bring back.
    if (isVisible() || !gpWPara || !gpWParaBak)
        return;
    // Declined, the new order waits for the next start and the operator goes on with the
    // settings; refused, the operator is to mend the edits. Either way the screen comes
    // back with them, as the reordering left it.
    if (end == SystemActions::ActionEnd::Declined ||
        (end == SystemActions::ActionEnd::Stopped && seam.confirmRefused))
        ShowWithPendingEdits();
}

void WizardParaWidget::SlotChangeLan(int index)
{
    // The language combo's index signal leads here, so loading that control can trigger the slot
    // as well as the operator's choice.
    ScreenActionSeam seam(this, host);
    SystemActions(seam).ChangeLan(index);
}
