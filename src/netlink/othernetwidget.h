#pragma once

#include "netlink/netextras.h"
#include "platform/host.h"
#include "uikit/messagebox.h"

#include <QFutureWatcher>

class CheckBox;
class ColorButton;
class ComboBox;
class Edit;
class EditIP;
class QStandardItemModel;
class QTableView;
class QTimer;
class WizardPara;

// The network extras dialog: the settings and tools of the plant link that do not fit
// on the network page (alarm text messages, NG video, product data, Wi-Fi, the plant's
// servers, reminders, traffic of the network ports), one page at a time beside a column
// of page buttons. Confirm ends it with 1; the network page reads the settings back.
class OtherNetWidget : public ChooseBox {
    Q_OBJECT
public:
    enum type { None, AlarmNotice, NgVideo, DeviceParams, Wifi, Servers, Reminders, PortState };

    explicit OtherNetWidget(QWidget* parent);
    ~OtherNetWidget() override;

    void hideshow(type page);

    // A text the dialog paints on its page, left-aligned and vertically centred in its box.
    struct PaintedLabel {
        QRect rect;
        int pixelSize;
        QString text;
    };
    // The labels of the page shown (the port-state rows apart), each at the dialog's text
    // size, or smaller where its box is too narrow for it.
    QList<PaintedLabel> PageLabels() const;

    // The client's answers to the product (type 14) and reminder (type 17) requests.
    void cnt_reset_product(const QString& answer);
    void cnt_reset_remind(const QString& answer);

    // The nine settings controls and the words they edit, as one table: the network page
    // fills them from its edited copy before it opens the dialog and reads them back when
    // it ends with Confirm.
    void LoadSettings(const WizardPara& para);
    void StoreSettings(WizardPara& para) const;

    // The dialog's files.
    static const char* const kWifiFile;       // ./cnt_net/wlanpwd.conf
    static const char* const kSystemWifiFile; // /etc/wpa_supplicant/wlanpwd.conf (through the host seam)
    static const char* const kServerDb;       // ./cnt_net/sysconf.db

    type pageType = None;
    CheckBox* smsBox;
    Edit* techNameEdit;
    Edit* techPhoneEdit;
    CheckBox* ngVideoBox;
    ComboBox* productCombo;
    ColorButton* getProductButton;
    Edit* operatorEdit;
    Edit* cavityEdit;
    Edit* capacityEdit;
    Edit* batchEdit;
    ColorButton* resetStatisticsButton;
    Edit* wifiNameEdit;
    Edit* wifiPasswordEdit;
    ColorButton* updateWifiButton;
    EditIP* infoServerAddr;
    EditIP* fileServerAddr;
    Edit* infoPortEdit;
    Edit* filePortEdit;
    ColorButton* updateServerButton;
    QTableView* remindView;
    QStandardItemModel* remindModel;
    PortTraffic traffic;  // linkRunning, rxBytes, rxDelta of the port-state page
    QTimer* checkTimer;
    ColorButton* pageButtons[7];

public slots:
    void SlotTel();
    void SlotNgVideo();
    void SlotStatistics();
    void SlotWifi();
    void SlotServer();
    void SlotRemind();
    void SlotGetProductName();
    void SlotGetRemindList();
    void SlotResetStatistics();
    void SlotUpdateWifi();
    void SlotUpdateServer();
    void SlotCloseWgt();
    void SlotStartChk();
    void SlotTimerChk();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QList<QWidget*> PageControls(type page) const;
    bool LinkUp() const;
    void PaintPortState(QPainter& p);

    // ifconfig runs beside the GUI thread; its answer is painted when it comes.
    QFutureWatcher<Host::Captured> ifconfigRun;
};
