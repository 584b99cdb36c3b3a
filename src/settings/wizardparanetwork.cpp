// The settings screen's network page: the interfaces of the panel and their addresses,
// the host name, the interface the plant link uses, the connection test and the
// network extras dialog. The page edits the link's working copy of the interfaces
// (netCardEdit) and the edit copy of the settings; the confirm step writes the files.
#include "settings/wizardparawidget.h"

#include "core/globals.h"
#include "core/wizardpara.h"
#include "netlink/network.h"
#include "netlink/othernetwidget.h"
#include "settings/connectiontest.h"
#include "settings/networkfiles.h"
#include "uikit/checkbox.h"
#include "uikit/combobox.h"
#include "uikit/dialoganswer.h"
#include "uikit/edit.h"
#include "uikit/editip.h"

#include <QSignalBlocker>
#include <QtConcurrent>

#include <cstring>

namespace {

constexpr const char* kCardTexts[3] = {"address", "mask", "gateway"};

}  // namespace

void WizardParaWidget::ConnectNetworkPage()
{
    auto* card = ControlAs<ComboBox>("card");
    connect(card, &QComboBox::currentIndexChanged, this, &WizardParaWidget::SlotCmbCard);
    connect(ControlAs<EditIP>("address"), &EditIP::textchange, this, &WizardParaWidget::SlotIpTimelyModify);
    connect(ControlAs<EditIP>("mask"), &EditIP::textchange, this, &WizardParaWidget::SlotMaskTimelyModify);
    connect(ControlAs<EditIP>("gateway"), &EditIP::textchange, this, &WizardParaWidget::SlotWayTimelyModify);
    auto* useCard = ControlAs<CheckBox>("useThisCard");
    connect(useCard, &QAbstractButton::pressed, this, &WizardParaWidget::SlotCntClick);
    connect(useCard, &QCheckBox::stateChanged, this, &WizardParaWidget::SlotCntName);
    connectionTest = new QFutureWatcher<ConnectionTestResult>(this);
    connect(connectionTest, &QFutureWatcher<ConnectionTestResult>::finished, this, [this] {
        testResultText = ConnectionTestText(connectionTest->result(), gpNet && gpNet->clientAlive);
        update();
    });
}

void WizardParaWidget::SlotToNetwork()
{
    const int from = curPage;
    GoToPage(2);
    if (from == 2 || curPage != 2 || !gpNet)
        return;
    // What the system runs now: a difference from the edited copy counts as a change.
    gpNet->netCard.cards = gpNet->getNewNetCardInfo();
    gpNet->netCard.hostName = gpNet->getNetHostName();
}

void WizardParaWidget::InitCntNetWidget()
{
    auto* card = ControlAs<ComboBox>("card");
    card->clear();
    if (gpNet)
        card->addItems(gpNet->netCardEdit.cards.keys());
    SlotCmbCard(card->currentIndex());
    ControlAs<Edit>("hostName")->setText(gpNet ? gpNet->netCardEdit.hostName : QString());
}

void WizardParaWidget::SlotCmbCard(int index)
{
    const QString name = ControlAs<ComboBox>("card")->itemText(index);
    cardMacText = gpNet ? gpNet->netCardEdit.macs.value(name) : QString();
    update();
    if (!gpNet || !gpWParaBak)
        return;
    const QStringList texts = gpNet->netCardEdit.cards.value(name);
    if (texts.size() != 3)
        return;
    for (int i = 0; i < 3; ++i) {
        // Showing a card is no edit: its texts stay exactly as the system gave them.
        auto* editor = ControlAs<EditIP>(kCardTexts[i]);
        const QSignalBlocker quiet(editor);
        editor->setTextIP(texts.at(i));
    }
    ControlAs<CheckBox>("useThisCard")
        ->setChecked(name == QString::fromLatin1(gpWParaBak->CntNet_UseName,
                                                 qsizetype(::strnlen(gpWParaBak->CntNet_UseName, 100))));
    update();
}

void WizardParaWidget::SlotClickCmbCard() {}

void WizardParaWidget::CardTextTimelyModify(int text, const QString& value)
{
    const QString name = ControlAs<ComboBox>("card")->currentText();
    // Wireless interfaces are configured elsewhere.
    if (!gpNet || name.contains(QLatin1String("wlan")))
        return;
    auto card = gpNet->netCardEdit.cards.find(name);
    if (card != gpNet->netCardEdit.cards.end() && card->size() == 3)
        (*card)[text] = value;
}

void WizardParaWidget::SlotIpTimelyModify(const QString& text) { CardTextTimelyModify(0, text); }
void WizardParaWidget::SlotMaskTimelyModify(const QString& text) { CardTextTimelyModify(1, text); }
void WizardParaWidget::SlotWayTimelyModify(const QString& text) { CardTextTimelyModify(2, text); }

void WizardParaWidget::SlotCntClick()
{
    useCardPressed = true;
}

void WizardParaWidget::SlotCntName(int state)
{
    // Only the operator's press chooses the link's interface, not showing another card.
    if (!useCardPressed || !gpWParaBak)
        return;
    useCardPressed = false;
    const QByteArray name = state != 0 ? ControlAs<ComboBox>("card")->currentText().toLatin1() : QByteArray("null");
    char(&field)[100] = gpWParaBak->CntNet_UseName;
    std::memset(field, 0, sizeof field);
    std::memcpy(field, name.constData(), size_t(std::min<qsizetype>(name.size(), sizeof field - 1)));
}

void WizardParaWidget::SlotCheckPing()
{
    // One test at a time; the page shows the last result with a mark while it runs.
    if (connectionTest->isRunning())
        return;
    testResultText += QLatin1Char('*');
    update();
    connectionTest->setFuture(QtConcurrent::run([] {
        return RunConnectionTest([](const QString& program, const QStringList& args, int waitMs) {
            return Host::capture(program, args, waitMs);
        });
    }));
}

void WizardParaWidget::SlotNetOthers()
{
    if (!netExtras || !gpWParaBak)
        return;
    netExtras->LoadSettings(*gpWParaBak);
    netExtras->hideshow(OtherNetWidget::AlarmNotice);
    netExtras->ngVideoBox->hide();
    if (ExecDialog(netExtras) == 1)
        netExtras->StoreSettings(*gpWParaBak);
    netExtras->SlotCloseWgt();
}

int WizardParaWidget::SaveNetParam()
{
    newHostNameWritten = false;
    if (!gpNet || !gpWPara || !gpWParaBak)
        return 0;
    const NetworkSave save = SaveNetworkFiles(*gpWPara, *gpWParaBak, gpNet->netCard, gpNet->netCardEdit);
    newHostNameWritten = save.hostFilesWritten;
    return save.bits;
}
