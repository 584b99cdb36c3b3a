#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

class WizardPara;

// The settings screen as data: every control of its six pages with the record word it
// edits, its caption, range, items, visibility rule and place in both layouts. Building
// the screen, loading it, reading it back on confirm and deciding what a page shows all
// walk this one table; the screen itself only makes the widgets it names.

enum class ControlKind {
    Box,        // EditBox: a number with range, unit and divisor
    Check,      // CheckBox: 1 checked, 0 not
    Combo,      // ComboBox: the current index is the value
    Button,     // ColorButton: starts an action
    IpField,    // EditIP: a dotted address of the chosen network card
    TextField,  // Edit: free text (host name, group name, passwords)
    DateList,   // the operation record's date list
    RecordTable // the operation record's table
};

// How a control's value maps onto its word.
enum class ValueRule {
    Plain,          // value = word
    PlusOne,        // the box shows word + 1 and stores value - 1 (enable_correct: -1 off, 0 on)
    SaveOriginals,  // the main window's capture switch, not a record word
    Language,       // the UI language (gLan), changed by its own action
    None            // edits nothing
};

// What a button starts (the screen's slot of that name).
enum class SettingsAction {
    None,
    ToCommon, ToCamera, ToNetwork, ToIO, ToAdvance, Accept,
    ResetTotal, ShutDown,
    ChangeShowMode, ChangeCamera, AutoExposeTime, RestoreDefaultSettings, TuneCamera,
    CheckPing, NetOthers,
    ShowIOWidget, ShowCustomIONameWidget,
    ParaGroupBackup, ParaGroupRestore, ParaGroupDelete,
    ExportData, UpdateApp, ModifyTime, ToRecord, Exit, Calibration, SaveImageSetting,
    ChangePwd, RestoreFactorySet, ShowHardwareConfigurationWidget, ShowEditcavityWidget, ShowDetectCycle
};

// When a control is shown on its page (flags; none = always).
namespace ShowRule {
constexpr unsigned kFactory = 1u << 0;     // while "Display factory param" is checked
constexpr unsigned kNotSimple = 1u << 1;   // hidden in the camera page's simple display
constexpr unsigned kLink = 1u << 2;        // while the edit copy's cnt_net_enable is set
constexpr unsigned kSysFun12 = 1u << 3;    // while the system-function combo shows item 1 or 2
constexpr unsigned kSysFun4 = 1u << 4;     // while it shows item 4
constexpr unsigned kDelayOfN = 1u << 5;    // delay box `k`: while custom_detect_num >= k
constexpr unsigned kOutputOfN = 1u << 6;   // initial state of output `k`: see OutputHasInitialState
constexpr unsigned kNoDetail = 1u << 7;    // while "Display all the parameters" is unchecked
constexpr unsigned kWideOnly = 1u << 8;    // never in the compact layout
constexpr unsigned kPageBar = 1u << 9;     // the page bar: on every page, not in the simple display
}  // namespace ShowRule

// One item of a combo: a catalogue entry or a fixed text.
struct ComboItem {
    int entry = -1;
    const char* text = nullptr;
    // false: a stored value the combo shows when it is in force but never offers.
    bool offered = true;
};

struct SettingsControl {
    const char* id = nullptr;  // unique name (the tests and the screen look controls up by it)
    int page = 0;              // 0..5; the page bar belongs to every page
    ControlKind kind = ControlKind::Box;
    int entry = -1;            // caption
    int entryMode4 = -1;       // caption when the program runs multi-detection
    const char* fixedText = nullptr;
    const char* field = nullptr;  // record word, through the record's field table
    int element = 0;              // element of an array word; kTuneCamera: the camera being tuned
    ValueRule rule = ValueRule::Plain;
    int min = 0;
    int max = 0;
    bool use0 = false;         // 0 is accepted besides min..max
    int displayType = 0;       // EditBox display type (2: value / divisor)
    int divisor = 1;
    bool seconds = false;      // unit entry 540 "S"
    std::vector<ComboItem> items;
    unsigned show = 0;         // ShowRule flags
    int k = 0;                 // the delay or output number of kDelayOfN / kOutputOfN
    SettingsAction action = SettingsAction::None;
    bool hiddenEcho = false;   // a password field
    int keypad = 0;            // TextField: 5 numeric keypad, 6 on-screen keyboard
    QRect compact;
    QRect wide;

    QRect place(bool wideLayout) const { return wideLayout ? wide : compact; }
};

constexpr int kTuneCamera = -1;

// The controls of the screen in construction order (later ones lie on top). The six
// extra delay boxes and the initial states of outputs 5 to 9 exist only in a program
// that started in system function 4, which also moves some rows.
const std::vector<SettingsControl>& SettingsControls(bool mode4);
const SettingsControl* FindControl(bool mode4, const char* id);

// The widest the edit boxes of a page may grow so that their captions show whole (from
// the page's left edge up to its next column), and whether they wrap onto two lines in a
// narrower size, where one line cannot fit.
int BoxCaptionRoom(int page, bool wide);
bool BoxCaptionsTwoLines(int page, bool wide);

// On the compact Advanced page its check boxes scroll in this area of the screen; their
// compact places are inside it.
QRect AdvancedChecksArea();

// The IO page's combo column: combo i (0 and 1 the synchronisation combos, 2.. the initial
// states of outputs 1..9) and the label drawn beside it.
struct IOComboPlace {
    QRect combo, label;
};
IOComboPlace IOComboColumn(int i, bool mode4, bool wide);

// Whether output k (1..9) has an initial state to set: outputs 1 to 4 always; in
// multi-detection, output k from 5 on drives detection position k - 3, which exists
// when custom_detect_num >= k - 1 (the label and the combo both follow this rule).
bool OutputHasInitialState(int output, int customDetectNum);

// The value a control shows for the record (Plain and PlusOne rules; 0 otherwise).
int ControlValue(const SettingsControl& c, const WizardPara& p, int tuneCamera);
// Stores a control's value into the record (Plain and PlusOne rules only).
void StoreControlValue(const SettingsControl& c, WizardPara& p, int tuneCamera, int value);
// The caption in the language in force.
QString ControlCaption(const SettingsControl& c, bool mode4);
QString ComboItemText(const ComboItem& item);

// What decides the visibility of controls at a page change.
struct ShowState {
    int page = 0;
    bool wide = true;
    bool mode4 = false;
    int customDetectNum = 2;  // of the edit copy
    bool simpleMode = false;
    bool factoryChecked = false;   // the box's current state, not the record's
    bool detailChecked = false;    // "Display all the parameters", current state
    bool linkEnabled = false;      // the edit copy's cnt_net_enable
    int sysFunItem = 0;            // the system-function combo's current item
};
bool ControlShown(const SettingsControl& c, const ShowState& s);

// The Common page's rows below the delay boxes in multi-detection with n delays (top-left
// corners), and the headings drawn over them with the lines under two of them. Under
// the delays while they fit above the page bar; with more delays the re-check rows go
// to the right-hand column and the filter rows stay under the delays.
struct CommonRows {
    QPoint reCheck, reCheckDelay, continuousNg, filterSize, alarmArea;
    QPoint redetectHeading, alarmHeading, filterHeading;
    int alarmLine, filterLine;  // y; x as their heading's
};
CommonRows MultiDetectionRows(int n, bool wide);

// A page change: where the screen goes and whether the password gate is asked.
struct PageChange {
    int page;        // the page shown afterwards
    bool askRoot;    // CheckRoot was run
};
// checkRoot answers the gate when it is asked.
template <class Gate>
PageChange ChangePage(int from, int to, Gate checkRoot)
{
    if (from == to)
        return {from, false};
    if (to == 2 || to == 3 || to == 4)
        return checkRoot() ? PageChange{to, true} : PageChange{from, true};
    return {to, false};
}

// The card names of "./cnt_net/u2rj45name.txt": the text up to the first zero byte,
// split at ';', empty parts dropped.
QStringList ParseCardNames(const QByteArray& content);
