// Small actions of the settings screen: the settings password, the counter reset, the
// image-storage settings, the operation-record clear and the side-screen openers.
#include "settings/wizardparawidget.h"

#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "records/detectcyclewidget.h"
#include "records/saveimagesettingdailog.h"
#include "settings/settingseffects.h"
#include "settings/iowidget.h"
#include "settings/settingshost.h"
#include "settings/settingstexts.h"
#include "uikit/dialoganswer.h"
#include "uikit/edit.h"
#include "uikit/kitglobals.h"
#include "uikit/messagebox.h"
#include "uikit/numberinput.h"

#include <QMap>
#include <QVariant>

#include <cstring>

// Checks the two entries and puts the new password into the edit copy only; the settings in force
// take it when a confirm is kept. On an empty or differing entry the fields stay as typed, and
// they are cleared only after success.
void WizardParaWidget::ChangePwd()
{
    auto* fresh = static_cast<Edit*>(Control("newPassword"));
    auto* again = static_cast<Edit*>(Control("confirmPassword"));
    const QString typed = fresh->text();
    const QString repeated = again->text();
    if (gpNumPad)
        gpNumPad->HideUpdate();
    if (typed.isEmpty() || repeated.isEmpty()) {
        TellOperator(LanStr(278));
        return;
    }
    if (typed != repeated) {
        TellOperator(LanStr(280));
        return;
    }
    // Anything past 32 Latin-1 bytes is dropped, so a 40-character entry keeps its first 32. The
    // field is zeroed before the copy, or a shorter password would keep the tail of the longer one
    // before it.
    const QByteArray bytes = typed.toLatin1().left(32);
    std::memset(gpWParaBak->password, 0, sizeof(gpWParaBak->password));
    std::memcpy(gpWParaBak->password, bytes.constData(), size_t(bytes.size()));
    TellOperator(LanStr(279));
    fresh->clear();
    again->clear();
}

void WizardParaWidget::ResetTotal()
{
    host->Effects().ResetCounts();
    host->Record(LanStr(255));
}

void WizardParaWidget::SlotSaveImageSetting()
{
    QMap<QString, QVariant> values;
    values.insert(QStringLiteral("days"), gpWParaBak->days);
    values.insert(QStringLiteral("useDiskSaveImage"), gpWParaBak->useDiskSaveImage);
    values.insert(QStringLiteral("lostUpanAlarm"), gpWParaBak->lostUpanAlarm);
    SaveImageSettingDailog dialog(this);
    dialog.init(values);
    if (ExecDialog(&dialog) != QDialog::Accepted)
        return;
    // Emptied so that the reads below see only what the dialog saves. If a key is missing, days
    // keeps its value, while the other two settings fall to 0.
    values.clear();
    dialog.save(values);
    const int days = values.value(QStringLiteral("days"), -1).toInt();
    if (days != -1)
        gpWParaBak->days = days;
    gpWParaBak->lostUpanAlarm = values.value(QStringLiteral("lostUpanAlarm"), 0).toInt();
    gpWParaBak->useDiskSaveImage = values.value(QStringLiteral("useDiskSaveImage"), 0).toInt();
}

void WizardParaWidget::SlotClearRecord()
{
    // Without the question box nothing is cleared. The root check is repeated after the answer,
    // because its result may differ once the modal box has been open for a while.
    if (!host->CheckRoot() || !gpChooseBox)
        return;
    gpChooseBox->setText(LanStr(297));
    if (ExecDialog(gpChooseBox) != 1 || !host->CheckRoot())
        return;
    host->Effects().ClearRecord();
    host->Record(LanStr(298));
}

void WizardParaWidget::SlotShowIOWidget()
{
    // The I/O mapping dialog is a child of the screen: the screen stays.
    if (ioWidget)
        ioWidget->show();
}

void WizardParaWidget::SlotShowCustomIONameWidget()
{
    OpenSideScreen(SideScreen::IOName);
}

void WizardParaWidget::SlotShowEditcavityWidget()
{
    OpenSideScreen(SideScreen::Cavity);
}

void WizardParaWidget::SlotShowDetectCycle()
{
    DetectCycleWidget::ShowShared();
}
