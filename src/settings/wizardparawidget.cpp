/*
 * Runs the settings screen: builds its controls from a table, moves values between them and an
 * edit copy of the settings, and handles pages, hiding and painting. The widgets list runs
 * parallel to the table chosen by mode4, index by index. Opening loads the controls from
 * gpWParaBak; camera controls write to it and to the camera at once, and ReadBack() collects the
 * table's values for the confirm. Per-camera values use the element tuneCamera. The flags
 * hideReason and returning, set just before hiding or showing, tell the event handlers whether
 * pending edits survive.
 */
#include "settings/wizardparawidget.h"

#include "core/catalogue.h"
#include "core/globals.h"
#include "core/wizardpara.h"
#include "settings/cameratuning.h"
#include "settings/iowidget.h"
#include "settings/settingshost.h"
#include "settings/settingspaint.h"
#include "uikit/checkbox.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"
#include "uikit/dialoganswer.h"
#include "uikit/edit.h"
#include "uikit/editip.h"
#include "uikit/kitglobals.h"
#include "uikit/messagebox.h"
#include "uikit/namedboxes.h"
#include "uikit/numberinput.h"
#include "vision/imageglobals.h"

#include <QDebug>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <string>

#include <glog/logging.h>

namespace {

constexpr char kCardNameFile[] = "./cnt_net/u2rj45name.txt";
constexpr char kRecordConnection[] = "dbList";
// Catalogue number of the unit text shown by boxes whose table entry is marked as seconds.
constexpr int kUnitSeconds = 540;

// Sized in pixels because the screen's rectangles are in pixels too.
QFont ScreenFont(int pixelSize)
{
    QFont font(QStringLiteral("wqy-microhei"));
    font.setPixelSize(pixelSize);
    return font;
}

// Compares the characters, since two equal ids need not share one address.
bool Is(const SettingsControl& c, const char* id)
{
    return std::strcmp(c.id, id) == 0;
}

// The popup item height of a combo: the network card and video combos, the IO and
// Advanced pages have their own.
int ComboItemHeight(const SettingsControl& c, bool wide)
{
    // Tested before the page, so these combos keep their height whichever page the table puts them
    // on.
    if (Is(c, "card") || Is(c, "videoType") || Is(c, "videoFps"))
        return wide ? 50 : 40;
    if (c.page == 3 || c.page == 4)
        return 50;
    return wide ? 50 : 30;
}


}  // namespace

// Builds the complete screen and leaves it hidden; values are loaded when it is shown.
// BuildControls() has to come before the steps that look controls up by id, such as
// ConnectNetworkPage() and ParaGroupUpdateList().
WizardParaWidget::WizardParaWidget(QWidget* parent, SettingsHost* settingsHost)
    : QWidget(parent), host(settingsHost)
{
    // Fixed here for the life of the screen. The control table is picked by this flag, so changing
    // it later would break the match between table and widgets.
    mode4 = gpWPara && gpWPara->system_function == 4;
    // From 1025 pixels up the wide layout applies. Both sizes are centred: on 1920 x 1080 the wide
    // one starts at 60, 65, and on 800 x 600 the compact one starts at 50, 50.
    wide = gShowW > 1024;
    if (wide)
        setGeometry(gShowW / 2 - 900, gShowH / 2 - 475, 1800, 950);
    else
        setGeometry(gShowW / 2 - 350, gShowH / 2 - 250, 700, 500);
    setFont(ScreenFont(wide ? 25 : 16));

    QFile cardNames(QString::fromLatin1(kCardNameFile));
    if (cardNames.open(QIODevice::ReadOnly))
        usbCardNames = ParseCardNames(cardNames.readAll());

    BuildControls();
    ConnectNetworkPage();
    // The mode's text is picked by offset, so custom_detect_num 2 takes catalogue text 478 as the
    // insert.
    if (mode4 && gpWPara)
        ResetReCheck1Text(LanStr(511).arg(LanStr(476 + gpWPara->custom_detect_num)));

    // These two have no parent widget to delete them, so the unique pointers do.
    caliNumWidget = std::make_unique<ChooseCaliNumWidget>(nullptr);
    modifyTimeWidget = std::make_unique<ModifyTimeWidget>(nullptr);

    // Fires once per start and ends the automatic exposure begun by SlotAutoExposeTime().
    autoExposeTimer = new QTimer(this);
    autoExposeTimer->setSingleShot(true);
    connect(autoExposeTimer, &QTimer::timeout, this, &WizardParaWidget::SlotAutoExposeTimeTimeout);

    // A connection that already has this name is reused, because adding it again would replace the
    // one in use. Passing false fetches it without opening it.
    recordDb = QSqlDatabase::contains(QString::fromLatin1(kRecordConnection))
                   ? QSqlDatabase::database(QString::fromLatin1(kRecordConnection), false)
                   : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::fromLatin1(kRecordConnection));
    process = new QProcess(this);

    // The I/O mapping dialog lives inside the screen, filled once from the settings in force.
    ioWidget = new IOWidget(this);

    curPage = 0;
    simpleMode = false;
    tuneCamera = 0;
    hwConfigOpen = false;
    paraGroupDir = QDir(QStringLiteral("./paraGroup"));
    if (!paraGroupDir.exists())
        QDir().mkpath(paraGroupDir.path());
    ParaGroupUpdateList();
    hide();
}

WizardParaWidget::~WizardParaWidget() = default;

// Creates one widget per table entry in table order, so that widgets[i] always belongs to
// table[i]. Control(), ApplyVisibility() and SlotCBoxIsUseCntNet() rely on that.
void WizardParaWidget::BuildControls()
{
    const std::vector<SettingsControl>& table = SettingsControls(mode4);
    widgets.reserve(table.size());
    // The compact Advanced page has more check boxes than rows: they scroll in an area
    // of their own.
    QWidget* checksArea = nullptr;
    // Grows to enclose the compact rectangles of the check boxes moved into the scroll area, and
    // then gives the inner widget its size.
    QRect checksBounds;
    if (!wide) {
        advancedChecks = new QScrollArea(this);
        advancedChecks->setFrameShape(QFrame::NoFrame);
        advancedChecks->setGeometry(AdvancedChecksArea());
        advancedChecks->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        advancedChecks->verticalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:vertical{width:30px;}"));
        advancedChecks->hide();
        checksArea = new QWidget;
    }
    for (const SettingsControl& c : table) {
        QWidget* w = MakeControl(c);
        if (checksArea && c.page == 4 && c.kind == ControlKind::Check) {
            w->setParent(checksArea);
            checksBounds |= c.compact;
        }
        // Starts hidden; ApplyVisibility() shows what belongs to the current page.
        w->hide();
        widgets.push_back(w);
        ConnectControl(c, w);
    }
    // Must wait for the loop to end: it finds boxes through Control(), which indexes widgets by
    // table position.
    FitBoxCaptions();
    if (checksArea) {
        // QRect::right() is the last pixel inside, one less than the edge: a box at x 0 with width
        // 200 gives 199, so 1 is added to get 200.
        checksArea->resize(checksBounds.right() + 1, checksBounds.bottom() + 1);
        // The scroll area takes ownership of the inner widget. Setting it also switches on its
        // background fill, so the fill is turned off afterwards to let the screen's painted
        // background show through.
        advancedChecks->setWidget(checksArea);
        advancedChecks->viewport()->setAutoFillBackground(false);
        checksArea->setAutoFillBackground(false);
    }
}

// Creates the widget for one table entry, placed by the layout in use. It neither loads a value
// nor connects a signal.
QWidget* WizardParaWidget::MakeControl(const SettingsControl& c)
{
    const QRect r = c.place(wide);
    const QString caption = ControlCaption(c, mode4);
    const QFont font = ScreenFont(wide ? 25 : 16);
    switch (c.kind) {
    case ControlKind::Box: {
        auto* box = new EditBox(c.min, c.max, this, caption, c.seconds ? LanStr(kUnitSeconds) : QString(),
                                c.displayType, c.divisor);
        box->setUse0(c.use0);
        box->move(r.topLeft());
        return box;
    }
    case ControlKind::Check: {
        auto* box = new CheckBox(this, caption);
        box->setGeometry(r);
        return box;
    }
    case ControlKind::Combo: {
        auto* combo = new ComboBox(this);
        if (c.rule == ValueRule::Language) {
            // Each entry is the same catalogue text in its own language. The item index is the
            // language number, which LoadControl() takes from gLan.
            for (int lan = 0; lan < 3; ++lan)
                combo->addItem(LanStr(317, lan));
        }
        for (const ComboItem& item : c.items) {
            combo->addItem(ComboItemText(item));
            // An item that is not offered is still added, because the index is the combo's value:
            // leaving it out would shift the values of the items after it.
            if (!item.offered)
                combo->setItemOffered(combo->count() - 1, false);
        }
        // The compact IO page's combo column is narrow: its items take a smaller font.
        const bool ioColumn = c.page == 3 && !Is(c, "systemFunction") && !Is(c, "moldSide");
        combo->setFont(ScreenFont(Is(c, "card") || Is(c, "videoType") || Is(c, "videoFps") ? (wide ? 30 : 16)
                                  : ioColumn && !wide                                     ? 12
                                                                                          : (wide ? 25 : 16)));
        combo->setItemHeight(ComboItemHeight(c, wide));
        combo->setGeometry(r);
        return combo;
    }
    case ControlKind::Button: {
        auto* button = new ColorButton(caption, this, 3);
        button->setGeometry(r);
        return button;
    }
    case ControlKind::IpField: {
        auto* ip = new EditIP(caption, this);
        // The page's rows are closer than the kit's field height: the field takes its row's.
        ip->setFixedHeight(r.height());
        ip->setGeometry(r.x(), r.y(), r.width(), r.height());
        return ip;
    }
    case ControlKind::TextField: {
        // A keypad value of 6 makes the field take text; with others it gets no such flag.
        auto* edit = new Edit(c.keypad == 6 ? Edit::TakesText : 0, this, 1);
        if (c.hiddenEcho)
            edit->setEchoMode(QLineEdit::Password);
        edit->setFont(font);
        edit->setGeometry(r);
        return edit;
    }
    case ControlKind::DateList: {
        auto* list = new QListWidget(this);
        list->setFont(ScreenFont(wide ? 25 : 14));
        list->setGeometry(r);
        return list;
    }
    case ControlKind::RecordTable: {
        auto* table = new QTableView(this);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setFont(ScreenFont(wide ? 25 : 14));
        table->verticalScrollBar()->setStyleSheet(QStringLiteral(
            "QScrollBar:vertical{width:30px;background:transparent;background-color:rgb(246, 248, 248);"
            "margin:2px,2px,2px,2px;padding-top:30px;padding-bottom:30px;}QScrollBar::handle{background:lightgray;"
            " border:2px solid transparent; border-radius:5px;}"));
        table->setGeometry(r);
        return table;
    }
    }
    // A kind without a case gets an empty widget rather than null, so the list keeps one usable
    // entry per table row.
    return new QWidget(this);
}

// Buttons all go through RunAction(); other controls are connected by id, and those not named here
// need no slot from this method. The number boxes use valueChanged, so loading a different value
// also reaches the camera. The mirror boxes use clicked, which a change made by code does not
// emit.
void WizardParaWidget::ConnectControl(const SettingsControl& c, QWidget* w)
{
    if (c.kind == ControlKind::Button) {
        // Copied so that the lambda holds the value and not a reference to the table entry.
        const SettingsAction action = c.action;
        connect(static_cast<ColorButton*>(w), &QPushButton::clicked, this, [this, action] { RunAction(action); });
        return;
    }
    // The cast runs only when a branch calls it, and those branches name ids that are number
    // boxes.
    auto box = [w] { return static_cast<EditBox*>(w); };
    if (Is(c, "exposure"))
        connect(box(), &EditBox::valueChanged, this, &WizardParaWidget::SetExposeTime);
    else if (Is(c, "gain"))
        connect(box(), &EditBox::valueChanged, this, &WizardParaWidget::SetAdjust);
    else if (Is(c, "clarity"))
        connect(box(), &EditBox::valueChanged, this, &WizardParaWidget::SetSharp);
    else if (Is(c, "truth"))
        connect(box(), &EditBox::valueChanged, this, &WizardParaWidget::SetContrast);
    else if (Is(c, "gamma"))
        connect(box(), &EditBox::valueChanged, this, &WizardParaWidget::SetGamma);
    else if (Is(c, "autoShading"))
        connect(static_cast<CheckBox*>(w), &QCheckBox::stateChanged, this, &WizardParaWidget::SetAutoWDR);
    else if (Is(c, "horizontalMirror"))
        connect(static_cast<CheckBox*>(w), &QCheckBox::clicked, this, &WizardParaWidget::SetHMirror);
    else if (Is(c, "verticalMirror"))
        connect(static_cast<CheckBox*>(w), &QCheckBox::clicked, this, &WizardParaWidget::SetVMirror);
    else if (Is(c, "linkEnable"))
        connect(static_cast<CheckBox*>(w), &QCheckBox::stateChanged, this, &WizardParaWidget::SlotCBoxIsUseCntNet);
    else if (Is(c, "language"))
        connect(static_cast<ComboBox*>(w), &QComboBox::currentIndexChanged, this, &WizardParaWidget::SlotChangeLan);
    else if (Is(c, "systemFunction"))
        connect(static_cast<ComboBox*>(w), &QComboBox::currentIndexChanged, this,
                &WizardParaWidget::SlotChangeSysFun);
    else if (Is(c, "group"))
        connect(static_cast<ComboBox*>(w), &QComboBox::currentIndexChanged, this,
                &WizardParaWidget::SlotParaGroupChange);
    else if (Is(c, "recordDates"))
        connect(static_cast<QListWidget*>(w), &QListWidget::itemClicked, this, &WizardParaWidget::UpdateRecord);
}

// Single entry point for the table's buttons: a new action needs a case here, or pressing its
// button just writes a debug line.
void WizardParaWidget::RunAction(SettingsAction action)
{
    using A = SettingsAction;
    switch (action) {
    case A::ToCommon: SlotToCommon(); break;
    case A::ToCamera: SlotToCamera(); break;
    case A::ToNetwork: SlotToNetwork(); break;
    case A::ToIO: SlotToIO(); break;
    case A::ToAdvance: SlotToAdvance(); break;
    case A::ToRecord: SlotToRecord(); break;
    // The result is not needed here, since accept() has already told the operator about a refusal
    // or a failed save.
    case A::Accept: accept(); break;
    case A::ChangeShowMode: SlotChangeShowMode(); break;
    case A::ChangeCamera: SlotChangeCamera(); break;
    case A::AutoExposeTime: SlotAutoExposeTime(); break;
    case A::RestoreDefaultSettings: SlotRestoreDefaultSettings(); break;
    case A::TuneCamera: SlotTuneCamera(); break;
    case A::ShowHardwareConfigurationWidget: SlotShowHardwareConfigurationWidget(); break;
    case A::ResetTotal: ResetTotal(); break;
    case A::ChangePwd: ChangePwd(); break;
    case A::SaveImageSetting: SlotSaveImageSetting(); break;
    case A::ShowIOWidget: SlotShowIOWidget(); break;
    case A::ShowCustomIONameWidget: SlotShowCustomIONameWidget(); break;
    case A::ShowEditcavityWidget: SlotShowEditcavityWidget(); break;
    case A::ShowDetectCycle: SlotShowDetectCycle(); break;
    case A::ExportData: SlotExportData(); break;
    case A::UpdateApp: SlotUpdateApp(); break;
    case A::RestoreFactorySet: SlotRestoreFactorySet(); break;
    case A::Calibration: SlotCalibration(); break;
    case A::ModifyTime: SlotModifyTime(); break;
    case A::ShutDown: SlotShutDown(); break;
    case A::Exit: SlotExit(); break;
    case A::ParaGroupBackup: SlotParaGroupBackup(); break;
    case A::ParaGroupRestore: SlotParaGroupRestore(); break;
    case A::ParaGroupDelete: SlotParaGroupDelete(); break;
    case A::CheckPing: SlotCheckPing(); break;
    case A::NetOthers: SlotNetOthers(); break;
    default:
        // The actions of the system, the network page and the side screens that are
        // not there yet.
        qDebug() << "settings action" << int(action) << "not available";
        break;
    }
}

// Finds the id's position in the table and returns the widget at the same position. An id that
// this mode's table lacks gives null, so callers that use the result directly must name an id the
// table has.
QWidget* WizardParaWidget::Control(const char* id) const
{
    const std::vector<SettingsControl>& table = SettingsControls(mode4);
    for (size_t i = 0; i < table.size(); ++i) {
        if (Is(table[i], id))
            return widgets[i];
    }
    return nullptr;
}

// Reads what the control shows now. A combo with no current item gives -1, and kinds that hold no
// number give 0.
int WizardParaWidget::ControlWidgetValue(const SettingsControl& c) const
{
    QWidget* w = Control(c.id);
    switch (c.kind) {
    case ControlKind::Box: return static_cast<EditBox*>(w)->value();
    case ControlKind::Check: return static_cast<CheckBox*>(w)->value();
    case ControlKind::Combo: return static_cast<ComboBox*>(w)->currentIndex();
    default: return 0;
    }
}

// Takes the value from the host, the language or the edit copy and shows it. An entry without a
// field, or a missing edit copy, leaves the control untouched. Setting a value can emit the
// control's signal and so run the live slots.
void WizardParaWidget::LoadControl(const SettingsControl& c)
{
    QWidget* w = Control(c.id);
    int value = 0;
    // Originals and language are not read from the edit copy; they have sources of their own, so
    // they are picked by rule before the field is looked at.
    if (c.rule == ValueRule::SaveOriginals)
        value = host->SaveOriginals();
    else if (c.rule == ValueRule::Language)
        value = gLan;
    else if (c.field && gpWParaBak)
        value = ControlValue(c, *gpWParaBak, tuneCamera);
    else
        return;
    switch (c.kind) {
    case ControlKind::Box: static_cast<EditBox*>(w)->setValue(value); break;
    case ControlKind::Check: static_cast<CheckBox*>(w)->setValue(value); break;
    case ControlKind::Combo: static_cast<ComboBox*>(w)->setCurrentIndex(value); break;
    default: break;
    }
    // Limited to the two rules under which a changed value is treated as a range clamp.
    if (c.rule == ValueRule::Plain || c.rule == ValueRule::PlusOne)
        TakeLoadClamp(c, value);
}

void WizardParaWidget::TakeLoadClamp(const SettingsControl& c, int loaded)
{
    // A number box keeps its value inside its range and a check box reads 0 or 1; a
    // combo shows no item for a value it has none for, so that is left to the confirm.
    if ((c.kind != ControlKind::Box && c.kind != ControlKind::Check) || !gpWPara || !gpWParaBak)
        return;
    // A box limited to 100 that was given 120 shows 100. If the setting in force is 120 too, both
    // copies become 100 below.
    const int shown = ControlWidgetValue(c);
    // Only a value as it stands in force: one edited since the screen opened is the
    // operator's, and the confirm takes it as shown.
    if (shown == loaded || ControlValue(c, *gpWPara, tuneCamera) != loaded)
        return;
    // The stored value lies outside what the control can show: the value shown is the
    // one in force from now on (stored with the next confirmed change), not an edit.
    LOG(WARNING) << "setting " << c.field << (c.element == kTuneCamera ? " of camera " + std::to_string(tuneCamera + 1)
                                                                          : std::string())
                 << ": " << loaded << " outside the range of its control (" << c.id << "), " << shown << " used";
    // Both copies take the shown value. If only the edit copy did, accept() would find a
    // difference and ask about a change nobody made.
    StoreControlValue(c, *gpWPara, tuneCamera, shown);
    StoreControlValue(c, *gpWParaBak, tuneCamera, shown);
}

// Reloads just the named controls; an id that this mode's table lacks is skipped.
void WizardParaWidget::LoadControls(std::initializer_list<const char*> ids)
{
    for (const char* id : ids) {
        if (const SettingsControl* c = FindControl(mode4, id))
            LoadControl(*c);
    }
}

// Resets the screen to its opening state and loads everything from the edit copy. showEvent() runs
// it for an opening, but not for a return from a side screen, where it would wipe the pending
// edits.
void WizardParaWidget::WizardParaInit()
{
    // Set before the loading loop, because per-camera entries are read from, and written back to,
    // this camera's element.
    tuneCamera = 0;
    simpleMode = false;
    static_cast<ColorButton*>(Control("btnShowMode"))->setText(LanStr(300));
    // Table order is the loading order: Common, Camera (its boxes re-apply their values
    // to camera 0), Network, IO, Advanced.
    for (const SettingsControl& c : SettingsControls(mode4))
        LoadControl(c);
    // Read directly, as the box sends no signal when the loaded state equals the one it already
    // had.
    linkBoxChecked = static_cast<CheckBox*>(Control("linkEnable"))->isChecked();
    InitCntNetWidget();
    // Clears the typed texts, so that a password entered during an earlier visit does not stay in
    // its fields.
    for (const char* id : {"groupName", "newPassword", "confirmPassword"})
        static_cast<Edit*>(Control(id))->clear();
    if (gpWPara) {
        // Through item 0, so that the name field takes the group's name even when the
        // list already showed it.
        auto* group = static_cast<ComboBox*>(Control("group"));
        group->setCurrentIndex(group->count() > 0 ? 0 : -1);
        static_cast<Edit*>(Control("groupName"))->clear();
        // A stored group number beyond the list selects nothing: with three groups, 3 gives -1.
        group->setCurrentIndex(gpWPara->para_group < group->count() ? gpWPara->para_group : -1);
    }
    DoChangePage();
}

// Stores the value of each table control into the edit copy. Per-camera controls hold one camera's
// values, so only that element is written here; the other cameras' elements were written by the
// live slots while they were being tuned.
void WizardParaWidget::ReadBack()
{
    if (!gpWParaBak)
        return;
    for (const SettingsControl& c : SettingsControls(mode4))
        StoreControlValue(c, *gpWParaBak, tuneCamera, ControlWidgetValue(c));
}

// Gathers what the visibility rules depend on, so that ControlShown() can decide from plain
// values. Without an edit copy the detection count falls back to 2.
ShowState WizardParaWidget::CurrentShowState() const
{
    ShowState s;
    s.page = curPage;
    s.wide = wide;
    s.mode4 = mode4;
    s.customDetectNum = gpWParaBak ? gpWParaBak->custom_detect_num : 2;
    s.simpleMode = simpleMode;
    s.factoryChecked = static_cast<CheckBox*>(Control("factoryParam"))->isChecked();
    s.detailChecked = static_cast<CheckBox*>(Control("displayDetail"))->isChecked();
    s.linkEnabled = gpWParaBak && gpWParaBak->cnt_net_enable;
    s.sysFunItem = static_cast<ComboBox*>(Control("systemFunction"))->currentIndex();
    return s;
}

// Decides the visibility of each control anew from the current state, so it can be called after a
// change of page, mode or check box without knowing what was shown before.
void WizardParaWidget::ApplyVisibility()
{
    const ShowState s = CurrentShowState();
    const std::vector<SettingsControl>& table = SettingsControls(mode4);
    for (size_t i = 0; i < table.size(); ++i)
        widgets[i]->setVisible(ControlShown(table[i], s));
    // The scroll area exists only in the compact layout. Its check boxes are its children and
    // cannot appear while it is hidden.
    if (advancedChecks)
        advancedChecks->setVisible(curPage == 4);
    // The multi-detection rows depend on the edited count, so they are placed again each time the
    // Common page is laid out.
    if (curPage == 0 && mode4 && gpWParaBak)
        ResetEBoxTrigDelayPos(gpWParaBak->custom_detect_num);
}

void WizardParaWidget::SetEnable()
{
    for (QWidget* w : widgets)
        w->setEnabled(true);
    // The frame rate is display only; it is disabled after the loop because the loop enables
    // everything.
    Control("videoFps")->setEnabled(false);
}

void WizardParaWidget::HideKeypads()
{
    if (gpNumPad)
        gpNumPad->HideUpdate();
    if (gpNumCharPad)
        gpNumCharPad->HideUpdate();
}

// Brings the widgets in line with curPage. It does not change the page itself, so callers set
// curPage first; showEvent() and hideEvent() use it as well.
void WizardParaWidget::DoChangePage()
{
    SetEnable();
    HideKeypads();
    ApplyVisibility();
    update();
}

// Asks ChangePage() where the request leads, handing it the root check as a callback to use if
// needed. A result equal to the current page changes nothing, which leaves the keypads and
// controls as they are.
void WizardParaWidget::GoToPage(int page)
{
    const PageChange change = ChangePage(curPage, page, [this] { return host->CheckRoot(); });
    if (change.page == curPage)
        return;
    curPage = change.page;
    DoChangePage();
}

void WizardParaWidget::SlotToCommon() { GoToPage(0); }
void WizardParaWidget::SlotToCamera() { GoToPage(1); }
void WizardParaWidget::SlotToIO() { GoToPage(3); }
void WizardParaWidget::SlotToAdvance() { GoToPage(4); }

void WizardParaWidget::SlotChangeSysFun(int item)
{
    // Hides the three first and then shows those the chosen function uses. Switching from item 4
    // to item 1 thus removes both buttons and shows the mold side.
    Control("moldSide")->hide();
    Control("btnCustomIO")->hide();
    Control("btnIOName")->hide();
    // Loading the combo can emit its signal while another page is open; stopping here keeps these
    // controls off that page.
    if (curPage != 3)
        return;
    if (item == 1 || item == 2)
        Control("moldSide")->show();
    if (item == 4) {
        Control("btnCustomIO")->show();
        Control("btnIOName")->show();
    }
}

void WizardParaWidget::FitBoxCaptions()
{
    // A page's boxes show their captions whole, all with one caption width so that their
    // buttons stay in columns; they may grow up to the page's next column.
    for (int page : {0, 1, 3, 4}) {
        // Works in two passes: the loop finds the widest caption on the page, then all its boxes
        // get that width. Needs of 120, 180 and 150 make it 180 for the three.
        std::vector<EditBox*> boxes;
        int least = 0;
        for (const SettingsControl& c : SettingsControls(mode4)) {
            if (c.page != page || c.kind != ControlKind::Box)
                continue;
            auto* box = static_cast<EditBox*>(Control(c.id));
            // Switched to two lines before measuring, since the width needed depends on it.
            if (BoxCaptionsTwoLines(page, wide))
                box->setCaptionTwoLines();
            boxes.push_back(box);
            least = std::max(least, box->CaptionNeed(ControlCaption(c, mode4)));
            // This caption is replaced later by ResetReCheck1Text(), so room is also reserved for
            // the text with insert 484, the one a count of 8 selects.
            if (mode4 && std::strcmp(c.id, "reCheck") == 0)
                least = std::max(least, box->CaptionNeed(LanStr(511).arg(LanStr(484))));
        }
        for (EditBox* box : boxes)
            box->setCaptionRoom(BoxCaptionRoom(page, wide), least);
    }
}

// Moves the Common page's lower controls to the rows that fit n detections; it changes neither
// their size nor their visibility.
void WizardParaWidget::ResetEBoxTrigDelayPos(int n)
{
    const CommonRows rows = MultiDetectionRows(n, wide);
    Control("reCheck")->move(rows.reCheck);
    Control("reCheckDelay")->move(rows.reCheckDelay);
    Control("continuousNg")->move(rows.continuousNg);
    Control("filterSize")->move(rows.filterSize);
    Control("alarmArea")->move(rows.alarmArea);
}

void WizardParaWidget::ResetReCheck1Text(const QString& text)
{
    static_cast<EditBox*>(Control("reCheck"))->setText(text);
}

// Registers a screen made elsewhere. Until this is called for a slot, opening it does nothing but
// log.
void WizardParaWidget::SetSideScreen(SideScreen which, QWidget* screen)
{
    sideScreens[int(which)] = screen;
}

void WizardParaWidget::OpenSideScreen(SideScreen which)
{
    QWidget* screen = sideScreens[int(which)];
    if (!screen) {
        qDebug() << "settings side screen" << int(which) << "not available";
        return;
    }
    // Hidden with its reason, so that hideEvent() keeps the page and the live camera tuning for
    // the way back.
    HideFor(HideReason::SideScreen);
    screen->show();
}

void WizardParaWidget::HideFor(HideReason reason)
{
    // Only a shown screen gets the hide event that reads the reason; a reason left behind
    // by a hidden one would stand for the next hide, whatever hides it.
    if (isVisible())
        hideReason = reason;
    // hideEvent() runs inside this call and reads the reason, which is why it is set beforehand.
    hide();
}

// The way back for side screens. It must be used instead of a plain show(), which would load the
// controls again and lose edits not yet read back.
void WizardParaWidget::ReturnFromSideScreen(QWidget* sideScreen)
{
    if (sideScreen)
        sideScreen->hide();
    ShowWithPendingEdits();
}

void WizardParaWidget::ShowWithPendingEdits()
{
    // Only this show keeps the controls: any other opening loads them from the edit copy.
    returning = true;
    // showEvent() is delivered during this call, so the flag has to be true before it and can be
    // dropped right after.
    show();
    returning = false;
}

void WizardParaWidget::SlotShowHardwareConfigurationWidget()
{
    // Checked before the flag is set: otherwise hwConfigOpen would stay true with no screen
    // opened, and the next hide would wrongly keep the page.
    if (!sideScreens[int(SideScreen::HardwareConfiguration)])
        return;
    hwConfigOpen = true;
    OpenSideScreen(SideScreen::HardwareConfiguration);
}

void WizardParaWidget::SlotTuneCamera()
{
    OpenSideScreen(SideScreen::CameraOrder);
}

// ---- camera page ----

void WizardParaWidget::SetExposeTime(int v)
{
    // The edit copy is written first because the camera call receives only the camera's index, not
    // the value. The other tuning slots below follow the same order.
    gpWParaBak->expose_time[tuneCamera] = v;
    host->Cameras().SetExposeTime(tuneCamera);
}

void WizardParaWidget::SetAutoExp(int state)
{
    // Any nonzero check state is stored as 1. The exposure is then sent again for the camera being
    // tuned.
    gpWParaBak->enable_auto_exposure = state != 0 ? 1 : 0;
    host->Cameras().SetExposeTime(tuneCamera);
}

void WizardParaWidget::SetAdjust(int v)
{
    gpWParaBak->adjust_plus[tuneCamera] = v;
    host->Cameras().SetAdjustPlus(tuneCamera);
}

void WizardParaWidget::SetSharp(int v)
{
    gpWParaBak->sharp[tuneCamera] = v;
    host->Cameras().SetSharp(tuneCamera);
}

void WizardParaWidget::SetContrast(int v)
{
    gpWParaBak->contrast[tuneCamera] = v;
    host->Cameras().SetContrast(tuneCamera);
}

void WizardParaWidget::SetGamma(int v)
{
    gpWParaBak->gamma[tuneCamera] = v;
    host->Cameras().SetGamma(tuneCamera);
}

void WizardParaWidget::SetAutoWDR(int state)
{
    gpWParaBak->enable_auto_wdr = state != 0 ? 1 : 0;
    // The flag is one setting for the whole machine, so the exposure is sent again for every
    // tuning slot and not just for the current camera.
    for (int s = 0; s < kTuningSlots; ++s)
        host->Cameras().SetExposeTime(s);
}

void WizardParaWidget::SetHMirror()
{
    // Takes the state from the box itself, since the slot has no parameter for it.
    gpWParaBak->horizontal_mirror[tuneCamera] = static_cast<CheckBox*>(Control("horizontalMirror"))->value();
    host->Cameras().SetHMirror(tuneCamera);
}

void WizardParaWidget::SetVMirror()
{
    gpWParaBak->vertical_mirror[tuneCamera] = static_cast<CheckBox*>(Control("verticalMirror"))->value();
    host->Cameras().SetVMirror(tuneCamera);
}

void WizardParaWidget::SlotChangeCamera()
{
    const int cameras = host->CameraCount();
    if (cameras <= 1)
        return;
    // Steps to the next camera and wraps round: with three, 0, 1, 2 and then 0 again. It must
    // change before the controls are loaded, because their live slots write to this index and
    // would otherwise put the new camera's values into the previous one.
    tuneCamera = tuneCamera + 1 >= cameras ? 0 : tuneCamera + 1;
    host->ShowCamera(tuneCamera);
    LoadControls({"exposure", "gain", "clarity", "truth", "gamma", "horizontalMirror", "verticalMirror"});
    update();
}

void WizardParaWidget::SlotRestoreDefaultSettings()
{
    if (!gpChooseBox)
        return;
    gpChooseBox->setText(LanStr(527));
    if (ExecDialog(gpChooseBox) != 1)
        return;
    // Loaded again afterwards so that the controls show the edit copy as it stands after the
    // restore. Capture speed is included here, while a camera switch leaves it alone.
    host->Cameras().RestoreDefaultSettings(tuneCamera);
    LoadControls({"exposure", "gain", "clarity", "truth", "gamma", "speed", "horizontalMirror", "verticalMirror"});
}

void WizardParaWidget::SlotAutoExposeTime()
{
    // Pressing the button again during a run restarts the timer, so the wait counts from the last
    // press.
    autoExposeTimer->start(autoExposeMs);
    host->Cameras().AutoExposeStart(tuneCamera);
}

void WizardParaWidget::SlotAutoExposeTimeTimeout()
{
    autoExposeTimer->stop();
    double microseconds = 0;
    int gain = 0;
    // On failure the edit copy and the boxes keep the values from before the run.
    if (!host->Cameras().AutoExposeFinish(tuneCamera, &microseconds, &gain))
        return;
    gpWParaBak->adjust_plus[tuneCamera] = gain;
    // The camera reports microseconds, while the setting and its box hold milliseconds.
    gpWParaBak->expose_time[tuneCamera] = AutoExposureMilliseconds(microseconds);
    // The boxes clamp what the camera settled on; their live slots write it back.
    LoadControls({"exposure", "gain"});
    update();
}

void WizardParaWidget::SlotChangeShowMode()
{
    simpleMode = !simpleMode;
    // Text 300 belongs to the full view and 299 to the simple one, matching the 300 that
    // WizardParaInit() sets.
    static_cast<ColorButton*>(Control("btnShowMode"))->setText(LanStr(simpleMode ? 299 : 300));
    ApplyVisibility();
    if (simpleMode)
        host->ShowCamera(tuneCamera);
    update();
    host->RepaintWindow();
}

// ---- network page ----

void WizardParaWidget::SlotCBoxIsUseCntNet(int state)
{
    // Kept as a member because the paint state reads it.
    linkBoxChecked = state != 0;
    // On other pages the link controls must stay hidden even if loading changes the box. When the
    // network page opens, ApplyVisibility() decides about them.
    if (curPage == 2) {
        const std::vector<SettingsControl>& table = SettingsControls(mode4);
        for (size_t i = 0; i < table.size(); ++i) {
            if (table[i].show & ShowRule::kLink)
                widgets[i]->setVisible(linkBoxChecked);
        }
    }
    update();
}

// ---- events ----

void WizardParaWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
}

void WizardParaWidget::showEvent(QShowEvent* event)
{
    // Separates a return from a side screen, which keeps the edits, from an opening, which loads
    // the controls afresh.
    if (returning) {
        // Back from a side screen: the page left, with the edits not yet confirmed.
        DoChangePage();
    } else {
        // An opening: the edit copy was just taken from the settings in force, and the
        // screen starts on Common whatever page a side screen left it on.
        curPage = 0;
        // Ends with DoChangePage(), so curPage has to be set before it.
        WizardParaInit();
    }
    QWidget::showEvent(event);
}

void WizardParaWidget::hideEvent(QHideEvent* event)
{
    HideKeypads();
    // The reason is taken and reset at once, so it serves a single hide. A later one counts as
    // Other unless HideFor() names its reason again.
    const HideReason reason = hideReason;
    hideReason = HideReason::Other;
    // Hidden by anything but the confirm or a side screen (an alarm, the main window):
    // nothing tuned here is in force, so the cameras go back to the settings in force.
    if (reason == HideReason::Other && gpWPara && gpWParaBak)
        RestoreLiveTuning(host->Cameras(), *gpWPara, *gpWParaBak);
    // A side screen keeps the page for the way back.
    if (!hwConfigOpen && reason != HideReason::SideScreen) {
        // The page goes back to Common after a confirm or a hide from outside, but stays for a
        // side screen.
        curPage = 0;
        DoChangePage();
    }
    // Cleared only after the test above has used it; it covers one hide.
    hwConfigOpen = false;
    QWidget::hideEvent(event);
}

// Collects what the painting needs into plain values, so the list of items can be computed without
// touching the widgets. The system function comes from the settings in force, the detection count
// from the edit copy.
SettingsPaintState WizardParaWidget::PaintState() const
{
    SettingsPaintState s;
    s.wide = wide;
    s.width = width();
    s.page = curPage;
    s.simpleMode = simpleMode;
    s.tuneCamera = tuneCamera;
    s.linkBoxChecked = linkBoxChecked;
    s.testResultText = testResultText;
    s.cardMacText = cardMacText;
    s.usbCardNames = usbCardNames;
    s.cardText = static_cast<ComboBox*>(Control("card"))->currentText();
    s.detailChecked = static_cast<CheckBox*>(Control("displayDetail"))->isChecked();
    s.factoryChecked = static_cast<CheckBox*>(Control("factoryParam"))->isChecked();
    s.systemFunction = gpWPara ? gpWPara->system_function : 0;
    s.customDetectNum = gpWParaBak ? gpWParaBak->custom_detect_num : 2;
    return s;
}

void WizardParaWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Items are drawn in list order, so a later one covers an earlier one where they overlap; the
    // background has to come before what lies on it.
    for (const SettingsPaintItem& item : SettingsPaintList(PaintState())) {
        switch (item.kind) {
        // The pixmaps are shared pointers set elsewhere; while one is null, its item is skipped.
        case SettingsPaintItem::Background:
            if (gpPixmapBG)
                p.drawPixmap(item.rect, *gpPixmapBG);
            break;
        case SettingsPaintItem::TitleBar:
            if (gpPixmapTitle)
                p.drawPixmap(item.rect, *gpPixmapTitle);
            break;
        case SettingsPaintItem::Line:
            if (gpPixmapLine)
                p.drawPixmap(item.rect, *gpPixmapLine);
            break;
        case SettingsPaintItem::Text:
            // Font and pen are set per text item, so nothing carries over from the item drawn
            // before.
            p.setFont(ScreenFont(item.pixelSize));
            p.setPen(item.colour);
            p.drawText(item.rect, item.align, item.text);
            break;
        case SettingsPaintItem::Dot:
            p.setPen(QPen(QBrush(item.colour), 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            p.setBrush(item.colour);
            p.drawEllipse(item.rect);
            // Resets the fill so that the dot's colour does not leak into shapes drawn after it.
            p.setBrush(Qt::NoBrush);
            break;
        }
    }
}
