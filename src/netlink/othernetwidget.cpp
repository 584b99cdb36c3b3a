/*
 * Runs a dialog whose seven side buttons switch between pages that share one area. hideshow()
 * swaps the controls and sets pageType, from which paintEvent() picks the labels to draw. Nine
 * settings travel between the controls and a WizardPara through one binding table, while the Wi-Fi
 * and server pages read and write files of their own. Product and reminder lists are asked for
 * through gpNet and come back later through the answer hook set in the constructor. Port traffic
 * follows a timer: each tick may start ifconfig in the background, and its end refreshes the
 * figures and repaints.
 */
#include "netlink/othernetwidget.h"

#include "core/catalogue.h"
#include "core/globals.h"
#include "core/wizardpara.h"
#include "netlink/linkjson.h"
#include "netlink/linkseams.h"
#include "netlink/network.h"
#include "netlink/wififile.h"
#include "uikit/checkbox.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"
#include "uikit/dialoganswer.h"
#include "uikit/edit.h"
#include "uikit/editip.h"
#include "uikit/kitglobals.h"
#include "uikit/kitmetrics.h"
#include "uikit/messagebox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <glog/logging.h>

#include <algorithm>
#include <cstring>

const char* const OtherNetWidget::kWifiFile = "./cnt_net/wlanpwd.conf";
const char* const OtherNetWidget::kSystemWifiFile = "/etc/wpa_supplicant/wlanpwd.conf";
const char* const OtherNetWidget::kServerDb = "./cnt_net/sysconf.db";

namespace {

// The wait given to the ifconfig run is shorter than the period between ticks, so a run should
// normally be over when the next tick comes; SlotTimerChk() skips the tick when it is not.
constexpr int kCheckPeriodMs = 3000;
constexpr int kIfconfigWaitMs = 1000;

// Geometry of one screen class: large above 1024 px wide.
struct ExtrasLayout {
    QSize size;
    int margin, buttonW, buttonH, buttonStep;
    int labelX, rowY, rowStep, labelW, rowH;
    int fieldX, fieldW;
    int fontPx;
    int leastFontPx;  // a label too wide for its box shrinks no further
    QSize remind;
    int nameColumn;
};

const ExtrasLayout& Layout()
{
    // The values follow the member order of ExtrasLayout, so a new member needs a value at the
    // same place in both lines. The button column must end left of labelX: 40 + 200 = 240 against
    // 300 on the large screen, 10 + 100 = 110 against 150 on the small one.
    static const ExtrasLayout large{{1800, 950}, 40, 200, 80, 100, 300, 50, 90, 300, 70, 620, 500, 30, 22, {1400, 700}, 300};
    static const ExtrasLayout small{{700, 500}, 10, 100, 50, 55, 150, 10, 50, 160, 40, 320, 250, 20, 12, {500, 400}, 200};
    return LargeScreen() ? large : small;
}

// What the operator is told of Wi-Fi fields the supplicant would refuse.
int WifiRefusalEntry(WifiFile::Refusal refusal)
{
    // None has no entry and gives -1, so a caller has to rule it out before asking for the text,
    // as SlotUpdateWifi() does.
    switch (refusal) {
    case WifiFile::Refusal::OneFieldEmpty: return 1030;
    case WifiFile::Refusal::NameTooLong: return 1031;
    case WifiFile::Refusal::PasswordCharacter: return 1032;
    case WifiFile::Refusal::PasswordLength: return 1033;
    case WifiFile::Refusal::None: break;
    }
    return -1;
}

// Rows count from 0 and all pages use the same grid. On the large screen row 2 starts at y = 50 +
// 2 * 90 = 230 and is 70 high, which leaves 20 pixels before row 3.
QRect Row(int row, int x, int width)
{
    const ExtrasLayout& l = Layout();
    return QRect(x, l.rowY + row * l.rowStep, width, l.rowH);
}

QRect FieldRow(int row)
{
    return Row(row, Layout().fieldX, Layout().fieldW);
}

QRect LabelRow(int row)
{
    return Row(row, Layout().labelX, Layout().labelW);
}

QFont TextFont(int pixels)
{
    QFont font(QStringLiteral("wqy-microhei"));
    font.setPixelSize(pixels);
    return font;
}

// Reads at most limit bytes. A file that can't be opened gives the same empty text as an empty
// file. The explicit limit also suits entries under /proc, which report a size of 0 although they
// have content.
QString readFile(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.read(limit));
}

QString netDevText()
{
    return readFile(Host::systemPath(QStringLiteral("/proc/net/dev")), 1 << 20);
}

// A stored text field: UTF-8, cut at a character so that its terminator fits.
template <int N>
void storeText(char (&field)[N], const QString& text)
{
    // Each round drops one whole character: cut starts at the last byte and steps back over UTF-8
    // continuation bytes (10xxxxxx) to the lead byte. With N = 100, 34 characters of three bytes
    // make 102 bytes; cut goes from 101 to 99, and 33 characters in 99 bytes remain.
    QByteArray bytes = text.toUtf8();
    while (bytes.size() > N - 1) {
        int cut = int(bytes.size()) - 1;
        while (cut > 0 && (uchar(bytes.at(cut)) & 0xC0) == 0x80)
            --cut;
        bytes.truncate(cut);
    }
    // Clearing the whole field first supplies the terminator and leaves no tail of a longer
    // earlier text behind the new one.
    std::memset(field, 0, N);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

// One settings control and the word or text it edits.
struct ExtrasBinding {
    QWidget* (*control)(const OtherNetWidget&);
    // A table row sets one of word and text and leaves the other null. Loading and storing tell
    // numbers from texts by that, and a null member pointer must not be applied to a WizardPara.
    int WizardPara::*word;
    char (WizardPara::*text)[100];
};

}  // namespace

OtherNetWidget::OtherNetWidget(QWidget* parent) : ChooseBox(parent)
{
    checkTimer = new QTimer(this);
    connect(checkTimer, &QTimer::timeout, this, &OtherNetWidget::SlotTimerChk);
    // The watcher reports the end on the dialog's own thread, so traffic and the widget are
    // touched there and not by the worker. The interface counters are read at this moment, to go
    // with the ifconfig output that has just arrived.
    connect(&ifconfigRun, &QFutureWatcher<Host::Captured>::finished, this, [this] {
        traffic.Refresh(QString::fromLocal8Bit(ifconfigRun.result().output), netDevText());
        update();
    });

    const ExtrasLayout& l = Layout();
    setGeometry(CentredBoxRect(l.size));
    yesButton->setText(LanStr(121));
    noButton->setText(LanStr(58));
    // Confirm sits in the bottom right corner, on the large screen at x = 1800 - 40 - 200 = 1560
    // and y = 950 - 40 - 80 = 830. The other button is moved left by one button width and one
    // margin, to x = 1320.
    const QRect confirm(l.size.width() - l.margin - l.buttonW, l.size.height() - l.margin - l.buttonH, l.buttonW,
                        l.buttonH);
    yesButton->setGeometry(confirm);
    noButton->setGeometry(confirm.translated(-(l.buttonW + l.margin), 0));

    // Captions and slots are paired by index, in the order of the page enum from AlarmNotice on.
    // Both arrays and pageButtons have to grow together when a page is added.
    static const int pageEntries[7] = {425, 426, 431, 443, 449, 456, 525};
    void (OtherNetWidget::*pageSlots[7])() = {&OtherNetWidget::SlotTel,    &OtherNetWidget::SlotNgVideo,
                                               &OtherNetWidget::SlotStatistics, &OtherNetWidget::SlotWifi,
                                               &OtherNetWidget::SlotServer, &OtherNetWidget::SlotRemind,
                                               &OtherNetWidget::SlotStartChk};
    for (int i = 0; i < 7; ++i) {
        pageButtons[i] = new ColorButton(LanStr(pageEntries[i]), this, 3);
        pageButtons[i]->setGeometry(l.margin, l.margin + i * l.buttonStep, l.buttonW, l.buttonH);
        connect(pageButtons[i], &QPushButton::clicked, this, pageSlots[i]);
    }

    const QFont font = TextFont(l.fontPx);
    // The keypads open inside the dialog.
    const int textFlags = Edit::TakesText;
    const int numberFlags = 0;
    auto edit = [&](int flags, int row) {
        Edit* e = new Edit(flags, this, 1);
        e->setFont(font);
        e->setGeometry(FieldRow(row));
        return e;
    };
    auto button = [&](int entry, const QRect& at) {
        ColorButton* b = new ColorButton(LanStr(entry), this, 3);
        b->setGeometry(at);
        return b;
    };
    // A check box brings its own caption, so it takes the label and field columns together and
    // PageLabels() paints nothing for it.
    const QRect checkRow = Row(0, l.labelX, l.labelW + l.fieldW);

    // Controls of different pages are placed on the same rows on purpose; they don't collide
    // because hideshow() leaves one page's controls visible at a time.
    smsBox = new CheckBox(this, LanStr(429));
    smsBox->setGeometry(checkRow);
    techNameEdit = edit(textFlags, 1);
    techPhoneEdit = edit(numberFlags, 2);
    ngVideoBox = new CheckBox(this, LanStr(430));
    ngVideoBox->setGeometry(checkRow);

    productCombo = new ComboBox(this);
    productCombo->setFont(font);
    productCombo->setGeometry(FieldRow(0));
    productCombo->setItemHeight(LargeScreen() ? 50 : 40);
    productCombo->setItemWidth(LargeScreen() ? 400 : 300);
    // Beside the combo, as wide as the label column where the dialog has room for that.
    const int productButtonX = l.fieldX + l.fieldW + l.margin / 2;
    // On the large screen the button starts at 620 + 500 + 20 = 1140 and gets the full label width
    // of 300. On the small one it starts at 575, where 700 - 10 - 575 = 115 pixels are left, less
    // than the label width of 160.
    getProductButton =
        button(433, Row(0, productButtonX, std::min(l.labelW, l.size.width() - l.margin - productButtonX)));
    operatorEdit = edit(textFlags, 1);
    cavityEdit = edit(numberFlags, 2);
    capacityEdit = edit(numberFlags, 3);
    batchEdit = edit(numberFlags, 4);
    resetStatisticsButton = button(438, FieldRow(5));

    wifiNameEdit = edit(textFlags, 0);
    wifiPasswordEdit = edit(textFlags, 1);
    updateWifiButton = button(444, FieldRow(2));

    // The server page needs wider address fields than the grid offers, so it has columns of its
    // own. On the large screen the port label starts at 300 + 760 + 20 = 1080 and the port field
    // at 1180; on the small one at 510 and 560. PageLabels() repeats the label widths 100 and 50,
    // so a change here has to be made there too.
    const int ipW = LargeScreen() ? 760 : 350;
    const int portLabelX = l.labelX + ipW + (LargeScreen() ? 20 : 10);
    const int portX = portLabelX + (LargeScreen() ? 100 : 50);
    const int portW = LargeScreen() ? 160 : 80;
    infoServerAddr = new EditIP(LanStr(450), this);
    infoServerAddr->setGeometry(l.labelX, Row(0, 0, 0).y(), ipW, l.rowH);
    fileServerAddr = new EditIP(LanStr(451), this);
    fileServerAddr->setGeometry(l.labelX, Row(1, 0, 0).y(), ipW, l.rowH);
    // edit() first puts the field in the common field column; the next call replaces that place
    // with the port column.
    infoPortEdit = edit(numberFlags, 0);
    infoPortEdit->setGeometry(Row(0, portX, portW));
    filePortEdit = edit(numberFlags, 1);
    filePortEdit->setGeometry(Row(1, portX, portW));
    updateServerButton = button(453, FieldRow(2));

    remindView = new QTableView(this);
    remindView->setGeometry(QRect(QPoint(l.labelX, l.rowY), l.remind));
    remindModel = new QStandardItemModel(0, 5, this);
    remindView->setModel(remindModel);
    const QStringList headers = {QStringLiteral("操作者"), QStringLiteral("创建时间"), QStringLiteral("提醒时间"),
                                 QStringLiteral("持续时间(min)"), QStringLiteral("提醒事项名称")};
    const int widths[5] = {150, 200, 200, 150, 400};
    remindModel->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < 5; ++c)
        remindView->setColumnWidth(c, widths[c]);
    remindView->verticalHeader()->hide();
    remindView->setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(getProductButton, &QPushButton::clicked, this, &OtherNetWidget::SlotGetProductName);
    connect(updateWifiButton, &QPushButton::clicked, this, &OtherNetWidget::SlotUpdateWifi);
    connect(updateServerButton, &QPushButton::clicked, this, &OtherNetWidget::SlotUpdateServer);
    connect(resetStatisticsButton, &QPushButton::clicked, this, &OtherNetWidget::SlotResetStatistics);

    // PageControls() reads the control pointers, so this must come after all of them are created.
    // The explicit hide() also keeps the children hidden when the dialog itself is shown. The loop
    // can stop at Reminders because PortState is purely painted and has no controls.
    for (int page = AlarmNotice; page <= Reminders; ++page)
        for (QWidget* w : PageControls(type(page)))
            w->hide();
    pageType = None;

    // The link hands the client's list answers to the dialog.
    LinkSeams::SetAnswerHook([this](int session, const QString& body) {
        // The session number decides who gets the body; answers with other numbers are ignored
        // here.
        if (session == 14)
            cnt_reset_product(body);
        else if (session == 17)
            cnt_reset_remind(body);
    });
    hide();
}

OtherNetWidget::~OtherNetWidget()
{
    // The hook holds this, so it has to be taken out before the dialog's members go. The wait
    // after it can block for as long as a running ifconfig call still needs.
    LinkSeams::SetAnswerHook(nullptr);
    ifconfigRun.waitForFinished();
}

// The single place that says which control belongs to which page. A control left out of its list
// would be neither hidden nor shown by hideshow() and would stay visible over other pages. None
// and PortState give an empty list.
QList<QWidget*> OtherNetWidget::PageControls(type page) const
{
    switch (page) {
    case AlarmNotice: return {smsBox, techNameEdit, techPhoneEdit};
    case NgVideo: return {ngVideoBox};
    case DeviceParams:
        return {productCombo, getProductButton, operatorEdit, cavityEdit, capacityEdit, batchEdit,
                resetStatisticsButton};
    case Wifi: return {wifiNameEdit, wifiPasswordEdit, updateWifiButton};
    case Servers: return {infoServerAddr, fileServerAddr, infoPortEdit, filePortEdit, updateServerButton};
    case Reminders: return {remindView};
    default: return {};
    }
}

void OtherNetWidget::hideshow(type page)
{
    // Everything is hidden before the new page is shown, so the page left behind need not be known
    // and choosing the same page twice does no harm. pageType is set before update(), since the
    // repaint takes its labels from it.
    for (int p = AlarmNotice; p <= Reminders; ++p)
        for (QWidget* w : PageControls(type(p)))
            w->hide();
    for (QWidget* w : PageControls(page))
        w->show();
    pageType = page;
    update();
}

namespace {

const QList<ExtrasBinding>& Bindings()
{
    // The lambdas capture nothing and look the control up in the dialog they are given, so one
    // static table serves any instance. A check box row must have a word and the combo row a text,
    // because loading and storing use them there without testing; edit rows may have either.
    static const QList<ExtrasBinding> table = {
        {[](const OtherNetWidget& w) -> QWidget* { return w.smsBox; }, &WizardPara::enable_tel_info, nullptr},
        {[](const OtherNetWidget& w) -> QWidget* { return w.techNameEdit; }, nullptr, &WizardPara::CntNet_MsgTechName},
        {[](const OtherNetWidget& w) -> QWidget* { return w.techPhoneEdit; }, nullptr, &WizardPara::CntNet_MsgTechNum},
        {[](const OtherNetWidget& w) -> QWidget* { return w.ngVideoBox; }, &WizardPara::enable_ng_video, nullptr},
        {[](const OtherNetWidget& w) -> QWidget* { return w.productCombo; }, nullptr, &WizardPara::CntNet_ProName},
        {[](const OtherNetWidget& w) -> QWidget* { return w.operatorEdit; }, nullptr, &WizardPara::CntNet_Operator},
        {[](const OtherNetWidget& w) -> QWidget* { return w.cavityEdit; }, &WizardPara::product_moldcavity, nullptr},
        {[](const OtherNetWidget& w) -> QWidget* { return w.capacityEdit; }, &WizardPara::product_num, nullptr},
        {[](const OtherNetWidget& w) -> QWidget* { return w.batchEdit; }, &WizardPara::product_serial, nullptr},
    };
    return table;
}

}  // namespace

void OtherNetWidget::LoadSettings(const WizardPara& para)
{
    for (const ExtrasBinding& b : Bindings()) {
        QWidget* control = b.control(*this);
        // For a number row the text member pointer is null, so it is not applied and the text
        // stays empty.
        const QString text = b.text ? QString::fromUtf8(StoredBytes(para.*b.text)) : QString();
        if (auto* box = qobject_cast<CheckBox*>(control)) {
            box->setValue(para.*b.word);
        } else if (auto* combo = qobject_cast<ComboBox*>(control)) {
            // The combo is left with exactly one item, the stored product name, even when that
            // name is empty. Names from the client join it later in cnt_reset_product().
            combo->clear();
            combo->addItem(text);
        } else if (auto* field = qobject_cast<Edit*>(control)) {
            field->setText(b.word ? QString::number(para.*b.word) : text);
        }
    }
}

void OtherNetWidget::StoreSettings(WizardPara& para) const
{
    for (const ExtrasBinding& b : Bindings()) {
        QWidget* control = b.control(*this);
        if (auto* box = qobject_cast<CheckBox*>(control)) {
            para.*b.word = box->value();
        } else if (auto* combo = qobject_cast<ComboBox*>(control)) {
            storeText(para.*b.text, combo->currentText());
        } else if (auto* field = qobject_cast<Edit*>(control)) {
            // Text that is not a whole number, such as 12a, and numbers too large for an int are
            // stored as 0 as well.
            if (b.word)
                para.*b.word = field->text().toInt();  // no number: 0
            else
                storeText(para.*b.text, field->text());
        }
    }
}

bool OtherNetWidget::LinkUp() const
{
    // The order matters: the two pointers are tested before they are used. Beyond the setting, the
    // server has to be listening and a client with a fresh heartbeat connected; otherwise the
    // request slots send nothing.
    return gpWPara && gpWPara->cnt_net_enable && gpNet && gpNet->linkOpen && gpNet->clientAlive;
}

void OtherNetWidget::SlotTel()
{
    hideshow(AlarmNotice);
}

void OtherNetWidget::SlotNgVideo()
{
    hideshow(NgVideo);
}

void OtherNetWidget::SlotStatistics()
{
    // The request is merely queued, so the page opens at once with the names the combo already
    // has, and the answer fills in later.
    SlotGetProductName();
    hideshow(DeviceParams);
}

void OtherNetWidget::SlotWifi()
{
    // The fields show what the system's own file holds, not the dialog's copy in kWifiFile. An
    // unreadable file or an empty value leaves the text already in the field, and the page opens
    // in either case.
    QFile file(Host::systemPath(QString::fromLatin1(kSystemWifiFile)));
    if (file.open(QIODevice::ReadOnly)) {
        const QPair<QString, QString> wifi = WifiFile::Parse(QString::fromUtf8(file.read(1 << 16)));
        if (!wifi.first.isEmpty())
            wifiNameEdit->setText(wifi.first);
        if (!wifi.second.isEmpty())
            wifiPasswordEdit->setText(wifi.second);
    }
    hideshow(Wifi);
}

void OtherNetWidget::SlotServer()
{
    // The page is shown before the database is read, so that it opens even when reading fails. A
    // key missing from the database leaves its field as it is, whereas a key with an empty value
    // clears or sets it accordingly.
    hideshow(Servers);
    ServerSettings settings;
    if (!ReadServerSettings(QString::fromLatin1(kServerDb), &settings))
        return;
    const QMap<QString, QString>& v = settings.values;
    if (v.contains(QStringLiteral("serverip_info")))
        infoServerAddr->setTextIP(v.value(QStringLiteral("serverip_info")));
    if (v.contains(QStringLiteral("serverip_file")))
        fileServerAddr->setTextIP(v.value(QStringLiteral("serverip_file")));
    if (v.contains(QStringLiteral("serverport_info")))
        infoPortEdit->setText(v.value(QStringLiteral("serverport_info")));
    if (v.contains(QStringLiteral("serverport_file")))
        filePortEdit->setText(v.value(QStringLiteral("serverport_file")));
}

void OtherNetWidget::SlotRemind()
{
    SlotGetRemindList();
    hideshow(Reminders);
}

void OtherNetWidget::SlotGetProductName()
{
    if (LinkUp())
        gpNet->CNT_SendGetProduct();
}

void OtherNetWidget::SlotGetRemindList()
{
    if (LinkUp())
        gpNet->CNT_SendGetRemindList();
}

void OtherNetWidget::cnt_reset_product(const QString& answer)
{
    QStringList names;
    if (!ParseProductNames(answer, &names))
        return;
    // The current text and whether the combo had items must be read before clear() wipes both. The
    // first entry of the merged list becomes the current one, and that is the name StoreSettings()
    // writes.
    const QStringList items = MergeProductNames(productCombo->currentText(), productCombo->count() > 0, names);
    productCombo->clear();
    productCombo->addItems(items);
    if (productCombo->count() > 0)
        productCombo->setCurrentIndex(0);
    update();
}

void OtherNetWidget::cnt_reset_remind(const QString& answer)
{
    // An answer that can't be parsed changes nothing in the table.
    const ReminderAnswer reminders = ParseReminders(answer);
    if (!reminders.parsed)
        return;
    // Only the page that shows them takes them: an answer arriving meanwhile is dropped.
    if (!isVisible() || pageType != Reminders)
        return;
    // A valid answer without reminders leaves the rows shown so far in place.
    if (reminders.rows.isEmpty()) {
        update();
        return;
    }
    // Removing the rows keeps the column headers, which clear() on the model would drop as well.
    remindModel->removeRows(0, remindModel->rowCount());
    const QFont font = TextFont(15);
    for (int i = 0; i < reminders.rows.size(); ++i) {
        remindModel->insertRow(i);
        const QStringList& cells = reminders.rows.at(i);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QStandardItem(cells.at(c));
            item->setFont(font);
            item->setTextAlignment(Qt::AlignCenter);
            // The model takes ownership of the item, so it is not deleted here; removing its row
            // later frees it.
            remindModel->setItem(i, c, item);
        }
    }
    update();
}

void OtherNetWidget::SlotResetStatistics()
{
    gpChooseBox->setText(LanStr(447));
    // ExecDialog() gives 1 for a confirmed question. With any other result the slot ends before a
    // file or a count is touched.
    if (ExecDialog(gpChooseBox) != 1)
        return;
    QFile::remove(QString::fromLatin1(CNT_Path_Statistics::kFile));
    QFile::remove(QString::fromLatin1(CNT_Path_ManualStop::kFile));
    // The folders themselves go, not just their content. With -f, a folder that does not exist is
    // no error.
    for (const char* folder : {"./cnt_net/cnt_alarmimage", "./cnt_net/cnt_tempimage", "./cnt_net/cnt_fail"})
        Host::run(QStringLiteral("rm"), {QStringLiteral("-rf"), QString::fromLatin1(folder)});
    // The files are removed even without a link object; what follows concerns the counts and
    // records it holds in memory.
    if (!gpNet)
        return;
    // The area counts go with the files; left in memory they would come back with the
    // next message, or keep a bad index that stops every message.
    gpNet->ClearStatisticsAreas();
    gpNet->InitStatistics();
    gpNet->InitManualStop();
}

void OtherNetWidget::SlotUpdateWifi()
{
    // The fields are checked before the question is asked, so the operator is never asked to
    // confirm values that would then be refused.
    const WifiFile::Refusal refusal = WifiFile::Check(wifiNameEdit->text(), wifiPasswordEdit->text());
    if (refusal != WifiFile::Refusal::None) {
        // The supplicant would refuse the whole file: the panel would have no Wi-Fi at all.
        gpWarnBox->setText(LanStr(WifiRefusalEntry(refusal)));
        ExecDialog(gpWarnBox);
        return;
    }
    gpChooseBox->setText(LanStr(448));
    if (ExecDialog(gpChooseBox) != 1)
        return;
    QFile file(QString::fromLatin1(kWifiFile));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        LOG(ERROR) << "open " << kWifiFile << ": " << file.errorString().toStdString();
        return;
    }
    file.write(WifiFile::Block(wifiNameEdit->text(), wifiPasswordEdit->text()));
    // Closing writes out what is still buffered; copying before that could carry an incomplete
    // file to the system folder.
    file.close();
    // The system's Wi-Fi folder: /etc on the panel, the sandbox's etc elsewhere.
    const QString target = Host::systemPath(QString::fromLatin1(kSystemWifiFile));
    // Outside the panel the target lies in the sandbox, where the folder may not exist yet, and
    // copying does not create it.
    if (!Host::isPanel())
        QDir().mkpath(QFileInfo(target).path());
    // QFile::copy() refuses to overwrite, so an existing target has to be removed first.
    QFile::remove(target);
    if (!QFile::copy(file.fileName(), target))
        LOG(ERROR) << "cp -f " << kWifiFile << " " << target.toStdString() << " failed";
}

void OtherNetWidget::SlotUpdateServer()
{
    gpChooseBox->setText(LanStr(454));
    if (ExecDialog(gpChooseBox) != 1)
        return;
    // These are the four keys SlotServer() reads back, so a renamed key has to change in both
    // slots.
    ServerSettings settings;
    settings.values.insert(QStringLiteral("serverip_info"), infoServerAddr->getTextIP());
    settings.values.insert(QStringLiteral("serverip_file"), fileServerAddr->getTextIP());
    settings.values.insert(QStringLiteral("serverport_info"), infoPortEdit->text());
    settings.values.insert(QStringLiteral("serverport_file"), filePortEdit->text());
    // The change is flagged to the link after a successful write to the database and not
    // otherwise.
    if (UpdateServerSettings(QString::fromLatin1(kServerDb), settings) && gpNet)
        gpNet->serverInfoChanged = true;
}

void OtherNetWidget::SlotCloseWgt()
{
    checkTimer->stop();
}

void OtherNetWidget::SlotStartChk()
{
    // traffic gets the present counters before the timer runs, so Start() comes ahead of the first
    // Refresh(). The first tick follows after 3000 ms, and clicking the page button again restarts
    // both.
    traffic.Start(netDevText());
    checkTimer->start(kCheckPeriodMs);
    hideshow(PortState);
}

void OtherNetWidget::SlotTimerChk()
{
    // A tick that finds the last run unfinished is dropped rather than queued, so slow runs don't
    // pile up and the watcher is not given a new future while the old one is pending.
    if (ifconfigRun.isRunning())
        return;  // the last one is still on its way
    // The worker captures nothing of the dialog; its output comes back through the watcher's
    // finished handler set in the constructor.
    ifconfigRun.setFuture(QtConcurrent::run(
        [] { return Host::capture(QStringLiteral("ifconfig"), {}, kIfconfigWaitMs); }));
}

void OtherNetWidget::showEvent(QShowEvent* event)
{
    // The place is worked out again on each show, not just in the constructor. The last call goes
    // to QDialog's handler directly, so an override in ChooseBox would not run.
    setGeometry(CentredBoxRect(Layout().size));
    BringToTop(this);
    QDialog::showEvent(event);
}

void OtherNetWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The background covers the whole dialog and so has to come first, and the frame is drawn last
    // so that it lies on top. Without a usable background picture a plain colour takes its place.
    if (gpPixmapBG && !gpPixmapBG->isNull())
        p.drawPixmap(rect(), *gpPixmapBG);
    else
        p.fillRect(rect(), QColor(20, 40, 70));
    p.setPen(Qt::yellow);
    for (const PaintedLabel& label : PageLabels()) {
        p.setFont(TextFont(label.pixelSize));
        p.drawText(label.rect, Qt::AlignLeft | Qt::AlignVCenter, label.text);
    }
    if (pageType == PortState) {
        p.setFont(TextFont(Layout().fontPx));
        PaintPortState(p);
    }
    PaintBoxFrame(p, this);
}

QList<OtherNetWidget::PaintedLabel> OtherNetWidget::PageLabels() const
{
    QList<PaintedLabel> labels;
    const ExtrasLayout& l = Layout();
    auto add = [&](const QRect& rect, int entry) {
        const QString text = LanStr(entry);
        int size = l.fontPx;
        // The size falls one pixel at a time until the text fits, from 30 down to 22 at the lowest
        // on the large screen and from 20 to 12 on the small one. A text still too wide at the
        // lowest size is cut at the edge of its box when painted.
        while (size > l.leastFontPx && QFontMetrics(TextFont(size)).horizontalAdvance(text) > rect.width())
            --size;
        labels.push_back({rect, size, text});
    };
    switch (pageType) {
    case AlarmNotice:
        add(LabelRow(1), 427);
        add(LabelRow(2), 428);
        break;
    case DeviceParams: {
        // The entries belong to rows 0 to 4: product, operator, cavity, capacity and batch. Row 5
        // holds the reset button, which carries its own caption.
        static const int entries[5] = {432, 434, 435, 436, 437};
        for (int row = 0; row < 5; ++row)
            add(LabelRow(row), entries[row]);
        break;
    }
    case Wifi:
        add(LabelRow(0), 445);
        add(LabelRow(1), 446);
        break;
    case Servers: {
        // The label box is placed backwards from the port field and fills the gap left in the
        // constructor: 1180 - 100 = 1080 on the large screen, 560 - 50 = 510 on the small one. The
        // address fields were given their captions when created, so just the ports need labels.
        const int w = LargeScreen() ? 100 : 50;
        for (const Edit* port : {infoPortEdit, filePortEdit})
            add(QRect(port->x() - w, port->y(), w, port->height()), 452);
        break;
    }
    default:
        break;
    }
    return labels;
}

void OtherNetWidget::PaintPortState(QPainter& p)
{
    const ExtrasLayout& l = Layout();
    const int flags = Qt::AlignLeft | Qt::AlignVCenter;
    int row = 0;
    for (const PortTraffic::Row& r : traffic.Rows()) {
        const QRect name = Row(row++, l.labelX, l.nameColumn);
        p.setPen(Qt::yellow);
        p.drawText(name, flags, r.name);
        const QColor dot = r.running ? QColor(Qt::green) : QColor(150, 150, 150);
        // save() and restore() keep the smoothing, the thick pen and the filled brush of the dot
        // away from the text drawn after it.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(dot, 4));
        p.setBrush(dot);
        // QRect::right() is left + width - 1, hence the + 1 to reach the true edge of the name
        // column. On the large screen that edge is 300 + 300 = 600, so the dot starts at x = 500
        // inside the column and the rate text at 600.
        p.drawEllipse(QRect(name.right() + 1 - 100, name.top() + 10, 20, 20));
        p.restore();
        // A port that is down, or one without a rate yet, shows its name and dot with no figure,
        // rather than a misleading 0.
        if (r.running && r.hasRate) {
            p.setPen(Qt::green);
            p.drawText(QRect(name.right() + 1, name.top(), l.nameColumn, name.height()), flags,
                       QStringLiteral("%1 bytes/s").arg(r.bytesPerSecond));
        }
    }
}
