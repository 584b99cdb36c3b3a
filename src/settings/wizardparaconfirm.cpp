// The settings screen's confirm step: what was edited becomes the settings in force,
// is recorded, stored and re-applied; or is thrown away with the live tuning.
#include "settings/wizardparawidget.h"

#include "core/catalogue.h"
#include "core/modesetup.h"
#include "core/wizardpara.h"
#include "core/globals.h"
#include "netlink/network.h"
#include "settings/networkcheck.h"
#include "settings/networkfiles.h"
#include "settings/cameratuning.h"
#include "settings/confirmmode.h"
#include "settings/confirmrecord.h"
#include "settings/settingseffects.h"
#include "settings/settingshost.h"
#include "settings/settingstexts.h"
#include "uikit/checkbox.h"
#include "uikit/edit.h"
#include "uikit/dialoganswer.h"
#include "uikit/kitglobals.h"
#include "uikit/messagebox.h"

#include <glog/logging.h>

namespace {

// Detecting functions the region editor can offer; with none the machine judges nothing.
bool AnyDetectingFunction(const WizardPara& p)
{
    // One nonzero flag out of the eight is enough; accept() refuses the edits when they are all 0.
    return p.enable_defect_detect || p.enable_spot_detect || p.enable_black_area || p.enable_white_area ||
           p.enable_white_number || p.enable_black_number || p.enable_similarity || p.enable_distance;
}

}  // namespace

// Brings the edit copies up to date with the controls, the first step of accept(). The detail box
// is ticked before ReadBack() so that the stored value includes the tick.
void WizardParaWidget::ReadControlsForConfirm()
{
    // Functions that only "Display all the parameters" offers switch it on.
    for (const char* id : {"spotDetect", "blackArea", "whiteArea", "whiteNumber", "blackNumber", "distance"}) {
        if (static_cast<CheckBox*>(Control(id))->isChecked())
            static_cast<CheckBox*>(Control("displayDetail"))->setChecked(true);
    }
    ReadBack();
    // Timed continuous capture excludes the external trigger. This must follow ReadBack(), which
    // would otherwise write the control's own value over the 0.
    if (gpWParaBak->timed_continuous)
        gpWParaBak->enable_ext_trigger = 0;
    // This value goes straight to the host instead of the edit copy, so a change of it alone does
    // not make accept() ask the question.
    host->SetSaveOriginals(static_cast<CheckBox*>(Control("saveOriginals"))->value());
    if (gpNet)
        gpNet->netCardEdit.hostName = ControlAs<Edit>("hostName")->text();
}

// Returns true after telling the operator what is wrong, and accept() then leaves the screen open.
// Cards equal to those in force are skipped, so a text the operator did not touch cannot block the
// confirm.
bool WizardParaWidget::NetworkEditsRefused()
{
    if (!gpNet)
        return false;
    const NetCard& inForce = gpNet->netCard;
    const NetCard& edited = gpNet->netCardEdit;
    // A name the system cannot take would reach /etc/hostname; with the link off the
    // edited name is not used at all.
    if (gpWParaBak->cnt_net_enable && edited.hostName != inForce.hostName && !ValidHostName(edited.hostName)) {
        TellOperator(SettingsTr(SettingsText::BadHostName));
        return true;
    }
    for (auto it = edited.cards.cbegin(); it != edited.cards.cend(); ++it) {
        if (inForce.cards.value(it.key()) == *it)
            continue;
        // A negative result means the texts are fine; otherwise it is the offset of the bad text's
        // label in the catalogue, so 2 shows text 331.
        const int problem = CardTextProblem(*it);
        if (problem >= 0) {
            TellOperator(SettingsTr(SettingsText::BadCardText).arg(LanStr(329 + problem), it.key()));
            return true;
        }
    }
    return false;
}

// Reads the controls, checks them, asks whether to keep a change, then keeps or discards it and
// hides the screen. Refused leaves the screen open with its edits. NotStored means the edits are
// in force but saving failed. Closed covers the rest, including no change at all and a declined
// one.
WizardParaWidget::ConfirmResult WizardParaWidget::accept()
{
    if (!gpWPara || !gpWParaBak)
        return ConfirmResult::Refused;
    SettingsEffects& fx = host->Effects();
    // An advanced login ends with the edit.
    if (fx.LoginLevel() == 2)
        fx.SetLoginLevel(gpWPara->is_psw_used ? 1 : 0);
    ReadControlsForConfirm();
    if (!AnyDetectingFunction(*gpWParaBak)) {
        TellOperator(LanStr(232));
        return ConfirmResult::Refused;
    }
    if (NetworkEditsRefused())
        return ConfirmResult::Refused;
    // The values before and after, for the record line and the re-apply rules.
    const WizardPara old = *gpWPara;
    // Copied now because ConfirmDiscard() overwrites the edit copy and still needs the tuned
    // values to know what to undo on the cameras.
    const WizardPara edited = *gpWParaBak;
    // The flag is cleared after the restart, or the next confirm would restart the link again.
    if (fx.ServerInfoChanged()) {
        fx.RestartLinkClient();
        fx.ClearServerInfoChanged();
    }
    bool stored = true;
    // Host name and cards live in the link's own structures, outside WizardPara, so the comparison
    // of settings would miss an edit made to them alone.
    const bool netEdited = gpNet && (gpNet->netCardEdit.hostName != gpNet->netCard.hostName ||
                                     gpNet->netCardEdit.cards != gpNet->netCard.cards);
    if (!(old == edited) || netEdited) {
        // Starts as "no": without a question box, changes are discarded.
        int answer = 0;
        if (gpChooseBox) {
            gpChooseBox->setText(LanStr(234));
            answer = ExecDialog(gpChooseBox);
        }
        if (answer == 1)
            stored = ConfirmKeep(old);
        else
            ConfirmDiscard(edited);
    }
    // Naming the reason keeps hideEvent() from restoring the camera tuning, which it does for a
    // hide it cannot attribute.
    HideFor(HideReason::Confirm);
    fx.ResetComboChooseManualTrig();
    fx.ReSetCaptureMode();
    fx.RepaintCameraViews();
    gpWPara->inserterAllParam(2);
    return stored ? ConfirmResult::Closed : ConfirmResult::NotStored;
}

// Puts both edit copies back to what is in force and undoes the live tuning. The tuned values must
// be passed as a separate copy, since the first statement overwrites gpWParaBak.
void WizardParaWidget::ConfirmDiscard(const WizardPara& tuned)
{
    *gpWParaBak = *gpWPara;
    if (gpNet)
        gpNet->netCardEdit = gpNet->netCard;
    // The screen is still shown: the views read the edit copy, the settings in force again.
    RestoreLiveTuning(host->Cameras(), *gpWPara, tuned);
}

// Makes the edit copy the settings in force, saves it and applies the effects. The order matters:
// whatever compares old with edited runs before the copies below make the two equal. Returns
// whether the save succeeded.
bool WizardParaWidget::ConfirmKeep(const WizardPara& old)
{
    SettingsEffects& fx = host->Effects();
    const QString line = SettingsChangeLine(old, *gpWParaBak);
    const ConfirmMode mode = ConfirmModeSetup(*gpWParaBak, old.system_function, fx.DetectNum());
    // A negative side flag means the mode leaves the current one alone.
    if (mode.sideFlag >= 0)
        fx.SetSideFlag(mode.sideFlag);
    if (mode.multiDetection) {
        if (mode.detectNumChanged) {
            fx.ChangeDetectNum(mode.dNum);
            fx.ResetDetections(mode.dNum);
        }
        fx.SetDetectNum(mode.dNum);
        DefaultTerminalNames(*gpWParaBak, gLan, gaName);
    }
    host->Record(line);
    // SaveNetParam() compares the settings and cards in force with the edited ones to decide what
    // to write, so it has to run before either pair is made equal. Zero bits mean there is nothing
    // to put in force later.
    const int netBits = SaveNetParam();
    if (netBits != 0) {
        TellOperator(LanStr(418));
        fx.ClearServerInfoChanged();
    }
    // 5, 6. A failed save keeps the edits in force for this run; the operator, the log and
    // the record learn that the next start brings the stored ones back.
    *gpWPara = *gpWParaBak;
    // Worked out before netCard takes the edited copy; afterwards both names match and a new host
    // name would go unnoticed.
    const bool newHostName =
        gpNet && newHostNameWritten && gpNet->netCardEdit.hostName != gpNet->netCard.hostName;
    if (gpNet)
        gpNet->netCard = gpNet->netCardEdit;
    const bool stored = fx.SaveSettings();
    if (!stored) {
        LOG(ERROR) << "settings confirmed but not stored: the stored settings come back at the next start";
        host->Record(SettingsTr(SettingsText::NotStoredRecord));
        TellOperator(SettingsTr(SettingsText::NotStored));
    }
    // The link client restarts after the files are put in force, so that it comes up on the new
    // network settings.
    if (netBits != 0) {
        if (gpNet)
            PutNetworkFilesInForce(gpNet->netCard, newHostName);
        LOG(INFO) << "(change serverinfo) 'NetClinet' will restart...";
        fx.RestartLinkClient();
    }
    // Multi-detection trains its stages on the settings now in force.
    if (mode.multiDetection) {
        // At most 8 stages are trained per camera, and the disabled ones are skipped.
        for (int c = 0; c < host->CameraCount(); ++c) {
            for (int s = 0; s < mode.dNum && s < 8; ++s) {
                if (gpWPara->detect_enable[s]) {
                    fx.CreateShape(c, s);
                    fx.VarTrain(c, s);
                }
            }
        }
    }
    Reapply(old, *gpWPara);
    return stored;
}

// Compares the settings before and after field by field and triggers just the effects of those
// that changed. ConfirmKeep() calls it last, when the new values and the new stage count are
// already in place.
void WizardParaWidget::Reapply(const WizardPara& old, const WizardPara& now)
{
    SettingsEffects& fx = host->Effects();
    const int cameras = host->CameraCount();
    // With a stage count of 10, for instance, the loops below still stop after stage index 7.
    const int stages = std::min(fx.DetectNum(), 8);
    auto forEnabledStages = [&](auto&& each) {
        for (int c = 0; c < cameras; ++c) {
            for (int s = 0; s < stages; ++s) {
                if (now.detect_enable[s])
                    each(c, s);
            }
        }
    };
    // Takes a pointer to an int member, so one lambda serves the different fields tested below.
    auto changed = [&](int WizardPara::*field) { return old.*field != now.*field; };

    if (changed(&WizardPara::enable_ext_trigger)) {
        fx.SetExtTriggerAtStart(now.enable_ext_trigger);
        for (int c = 0; c < cameras; ++c)
            fx.ChangeTrigger(c);
    }
    if (changed(&WizardPara::capture_speed))
        fx.SetCaptureSpeed();
    const bool correction = changed(&WizardPara::enable_correct) || changed(&WizardPara::rotate_angle);
    // Set when the shapes have to be rebuilt for a reason other than the mold side; the training
    // block below reads it to avoid building them twice.
    const bool shapes = correction || changed(&WizardPara::location_adge);
    if (shapes || changed(&WizardPara::mold_side))
        forEnabledStages([&](int c, int s) { fx.CreateShape(c, s); });
    // 4, 5.
    if (changed(&WizardPara::enable_product_detect) || changed(&WizardPara::enabe_two_test) ||
        changed(&WizardPara::mold_side)) {
        const int f = now.system_function;
        // The parameters are copied only with the two-test setting on. With product detection,
        // functions 0 to 3 qualify; without it, just 1 and 2. Function 3 is therefore copied in
        // the first case and not in the second.
        const bool copy = now.enabe_two_test && ((now.enable_product_detect && f >= 0 && f <= 3) ||
                                                 (!now.enable_product_detect && (f == 1 || f == 2)));
        for (int c = 0; c < cameras && copy; ++c)
            fx.CopyPara(c);
        forEnabledStages([&](int c, int s) {
            if (!shapes)
                fx.CreateShape(c, s);
            fx.VarTrain(c, s);
        });
    } else if (changed(&WizardPara::difference_multiplier)) {
        // A new multiplier alone needs fresh training but leaves the shapes valid.
        forEnabledStages([&](int c, int s) { fx.VarTrain(c, s); });
    }
    // The tests are joined so that the operator sees one message even if several of these fields
    // changed.
    if (changed(&WizardPara::max_mold_num) || changed(&WizardPara::ng_max_num) ||
        changed(&WizardPara::ok_record_max_num))
        TellOperator(LanStr(276));
    if (changed(&WizardPara::serial_port) || changed(&WizardPara::enable_color_camera) ||
        changed(&WizardPara::enable_gray_channel) || changed(&WizardPara::prohibit_optimize))
        TellOperator(LanStr(309));
    // The stage count of a new system function follows at the next start, as a
    // change of the statistics does.
    if (changed(&WizardPara::enable_statistics) || changed(&WizardPara::system_function_set))
        TellOperator(LanStr(277));
    if (changed(&WizardPara::snap_shot) || changed(&WizardPara::enable_product_detect))
        fx.ButtonBarShowHide(0);
    if (changed(&WizardPara::useDiskSaveImage)) {
        if (now.useDiskSaveImage == 0)
            fx.StopDiskStore();
        else
            fx.StartDiskStore();
    }
    // The store is stopped while its day limit changes and restarts only if it is in use. When
    // both settings change at once, the store started just above is stopped and started again with
    // the new limit.
    if (changed(&WizardPara::days)) {
        fx.StopDiskStore();
        fx.SetDiskSaveDays(now.days);
        if (now.useDiskSaveImage)
            fx.StartDiskStore();
    }
}
