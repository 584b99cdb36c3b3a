#pragma once

#include <QDir>
#include <QFutureWatcher>
#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

#include "settings/connectiontest.h"
#include "settings/settingscontrols.h"

class ChooseCaliNumWidget;
class DayRowsModel;
class IOWidget;
class ModifyTimeWidget;
class QListWidgetItem;
class QScrollArea;
class QTableView;
class OtherNetWidget;
class QTimer;
class SystemActionSeam;
class SettingsHost;
class WizardPara;
struct SettingsPaintState;

// The system settings screen: six pages of controls over the edit copy gpWParaBak,
// built, loaded and read back by the control table (settingscontrols.h). Only the
// camera page acts at once (live tuning of the camera being tuned); everything else
// waits for the confirm step.
class WizardParaWidget : public QWidget {
    Q_OBJECT
public:
    WizardParaWidget(QWidget* parent, SettingsHost* host);
    ~WizardParaWidget() override;

    // The widget of a control of the table, by its id; null when it was not built.
    QWidget* Control(const char* id) const;
    template <class T>
    T* ControlAs(const char* id) const { return static_cast<T*>(Control(id)); }
    bool Mode4() const { return mode4; }
    bool Wide() const { return wide; }

    // Reads every control back into the edit copy (the confirm's read-back).
    void ReadBack();
    // What paintEvent draws, for the screen's state now.
    SettingsPaintState PaintState() const;

    // The side screens the settings buttons open; null until they exist.
    enum class SideScreen { HardwareConfiguration, CameraOrder, IOName, Cavity };
    void SetSideScreen(SideScreen which, QWidget* screen);
    // A side screen's confirm or cancel: hides it and shows the settings screen again,
    // on the page it left and with the edits not yet confirmed.
    void ReturnFromSideScreen(QWidget* sideScreen);
    // The questions, messages, records and window calls of the screen's actions.
    std::unique_ptr<SystemActionSeam> ActionSeam();

    // How the confirm step ended.
    enum class ConfirmResult {
        Refused,    // the edits cannot be taken (told): the screen stays open with them
        Closed,     // confirmed or thrown away, and the screen closed
        NotStored,  // confirmed and closed, but the settings could not be stored (told)
    };

    // The one-shot automatic exposure's time (tests shorten it).
    void SetAutoExposeInterval(int ms) { autoExposeMs = ms; }

    int curPage = 0;
    bool simpleMode = false;
    int tuneCamera = 0;
    bool hwConfigOpen = false;
    bool linkBoxChecked = false;
    QString testResultText;
    QString cardMacText;
    QStringList usbCardNames;
    QTimer* autoExposeTimer = nullptr;
    QDir paraGroupDir;
    QSqlDatabase recordDb;          // "dbList": the archive the record page shows
    DayRowsModel* recordModel = nullptr;    // the record page's table, none at first
    QProcess* process = nullptr;
    IOWidget* ioWidget = nullptr;  // the I/O mapping dialog, opened from the IO page
    bool useCardPressed = false;   // the operator pressed the use-card box
    OtherNetWidget* netExtras = nullptr;  // the main window's network extras dialog
    // The connection test running beside the GUI thread.
    QFutureWatcher<ConnectionTestResult>* connectionTest = nullptr;
    std::unique_ptr<ChooseCaliNumWidget> caliNumWidget;
    std::unique_ptr<ModifyTimeWidget> modifyTimeWidget;

public slots:
    void WizardParaInit();
    void DoChangePage();
    void SetEnable();
    void SlotToCommon();
    void SlotToCamera();
    void SlotToNetwork();
    void SlotToIO();
    void SlotToAdvance();
    void SlotToRecord();
    void SlotChangeSysFun(int item);
    void ResetEBoxTrigDelayPos(int n);
    void ResetReCheck1Text(const QString& text);
    void SlotShowHardwareConfigurationWidget();

    // Camera page.
    void SetExposeTime(int v);
    void SetAutoExp(int state);
    void SetAdjust(int v);
    void SetSharp(int v);
    void SetContrast(int v);
    void SetGamma(int v);
    void SetAutoWDR(int state);
    void SetHMirror();
    void SetVMirror();
    void SlotChangeCamera();
    void SlotRestoreDefaultSettings();
    void SlotAutoExposeTime();
    void SlotAutoExposeTimeTimeout();
    void SlotChangeShowMode();
    void SlotTuneCamera();

    // Network page.
    void InitCntNetWidget();
    void SlotCBoxIsUseCntNet(int state);
    void SlotCmbCard(int index);
    void SlotClickCmbCard();
    void SlotIpTimelyModify(const QString& text);
    void SlotMaskTimelyModify(const QString& text);
    void SlotWayTimelyModify(const QString& text);
    void SlotCntClick();
    void SlotCntName(int state);
    void SlotCheckPing();
    void SlotNetOthers();
    // Writes the network files of the edited copies; the change bits (0: nothing
    // network-related changed).
    int SaveNetParam();

    // Common page.
    void SlotChangeLan(int index);
    // System actions (shut-down also ends the camera reordering).
    void SlotExportData();
    void SlotUpdateApp();
    void SlotRestoreFactorySet();
    void SlotCalibration();
    void SlotModifyTime();
    void SlotShutDown();
    // The camera reordering's end, this screen hidden behind it: the shut-down action.
    // Declined, or stopped by a refused confirm, the screen comes back with the edits.
    void ShutDownAfterReordering();
    void SlotExit();
    void ResetTotal();

    // Advanced page and side screens.
    void ChangePwd();
    void SlotSaveImageSetting();
    void SlotClearRecord();
    void SlotShowIOWidget();
    void SlotShowCustomIONameWidget();
    void SlotShowEditcavityWidget();
    void SlotShowDetectCycle();

    // Parameter groups (Advanced page).
    void ParaGroupUpdateList();
    void SlotParaGroupChange(int index);
    void SlotParaGroupBackup();
    void SlotParaGroupRestore();
    void SlotParaGroupDelete();

    // Operation-record page: the day clicked in the list.
    void UpdateRecord(QListWidgetItem* item);

    // The confirm step: asks, records, stores and re-applies the edits, or throws them
    // away with the live tuning; then the screen closes. Refused edits (no detecting
    // function, a host name or address the system cannot take) are told and the screen
    // stays open with them, so whatever was to follow the confirm must not go on.
    ConfirmResult accept();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FitRecordColumns(QTableView* table);
    // Why the screen is being hidden: live tuning is put back unless the confirm step
    // takes care of it or the screen comes back from a side screen.
    enum class HideReason { Other, Confirm, SideScreen };

    void BuildControls();
    void FitBoxCaptions();
    QWidget* MakeControl(const SettingsControl& c);
    void ConnectControl(const SettingsControl& c, QWidget* w);
    void RunAction(SettingsAction action);
    void LoadControl(const SettingsControl& c);
    // Takes a stored value that its control clamped as it was loaded into both records.
    void TakeLoadClamp(const SettingsControl& c, int loaded);
    void LoadControls(std::initializer_list<const char*> ids);
    int ControlWidgetValue(const SettingsControl& c) const;
    void ApplyVisibility();
    ShowState CurrentShowState() const;
    void GoToPage(int page);
    void HideKeypads();
    void OpenSideScreen(SideScreen which);
    // Confirm steps.
    void ReadControlsForConfirm();
    // false when the confirmed settings could not be stored (told).
    bool ConfirmKeep(const WizardPara& old);
    void ConfirmDiscard(const WizardPara& tuned);
    void Reapply(const WizardPara& old, const WizardPara& now);
    // The network page's part of the confirm.
    bool NetworkEditsRefused();
    void CardTextTimelyModify(int text, const QString& value);
    void ConnectNetworkPage();

    bool newHostNameWritten = false;  // the last SaveNetParam wrote host files for a new name

    SettingsHost* host;
    bool mode4 = false;
    bool wide = true;
    int autoExposeMs = 2000;
    HideReason hideReason = HideReason::Other;
    void HideFor(HideReason reason);
    // Shows the screen as a side screen left it, controls untouched.
    void ShowWithPendingEdits();
    bool returning = false;  // the show under way is ShowWithPendingEdits'
    std::vector<QWidget*> widgets;  // parallel to the control table
    QScrollArea* advancedChecks = nullptr;  // compact layout: the Advanced page's check boxes
    QWidget* sideScreens[4] = {};
};
