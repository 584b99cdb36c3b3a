/*
 * Describes the settings screen as data: a table of controls with their captions, edited fields,
 * ranges, places and display rules, built once for the standard mode and once for multi-detection.
 * One function per page appends its controls through a chained builder, and Build joins the pages
 * and the page bar. A value travels from a control's field name to a word of the parameter record
 * and back through the same lookup, so reading and storing cannot disagree about the word.
 * Controls whose value is not a plain word carry another rule, and the read and store functions
 * pass over them. Captions, visibility and the rows that depend on the number of delays are worked
 * out on demand, so the tables stay unchanged once built.
 */
#include "settings/settingscontrols.h"

#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "core/wizardparafields.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

using K = ControlKind;
using A = SettingsAction;
namespace S = ShowRule;

// Chained set-up of one control.
struct C {
    // Reached directly for the settings that have no chained setter, such as keypad, use0 and
    // hiddenEcho; the control then needs a named C instead of one chain.
    SettingsControl c;
    C(const char* id, int page, ControlKind kind) { c.id = id; c.page = page; c.kind = kind; }
    // An entryMode4 of -1 means no separate multi-detection caption: ControlCaption then takes
    // entry in both modes.
    C& cap(int entry, int entryMode4 = -1) { c.entry = entry; c.entryMode4 = entryMode4; return *this; }
    // A fixed text wins over both catalogue entries in ControlCaption, so an entry of -1 is enough
    // beside it.
    C& text(const char* t) { c.fixedText = t; return *this; }
    // The field is kept by name and looked up at each access. The element is an index into an
    // array field, or kTuneCamera, which WordOf replaces with the camera being tuned.
    C& edits(const char* field, int element = 0) { c.field = field; c.element = element; return *this; }
    // The limits only describe the control: StoreControlValue writes what it is given and does not
    // clamp to them.
    C& range(int lo, int hi) { c.min = lo; c.max = hi; return *this; }
    // Tenths of a second shown in seconds with one decimal.
    C& tenths(int hi) { c.min = 0; c.max = hi; c.displayType = 2; c.divisor = 10; c.seconds = true; return *this; }
    // Sets the seconds flag alone; unlike tenths it leaves the limits, the display type and the
    // divisor as they are.
    C& secs() { c.seconds = true; return *this; }
    C& rule(ValueRule r) { c.rule = r; return *this; }
    C& items(std::vector<ComboItem> list) { c.items = std::move(list); return *this; }
    // Appends catalogue items. The null text makes ComboItemText look the entry up, so these items
    // go through the catalogue when they are asked for.
    C& entries(std::initializer_list<int> list)
    {
        for (int e : list)
            c.items.push_back({e, nullptr});
        return *this;
    }
    // Appends items with a fixed text; their entry of -1 is never looked up because ComboItemText
    // takes the text first.
    C& texts(std::initializer_list<const char*> list)
    {
        for (const char* t : list)
            c.items.push_back({-1, t});
        return *this;
    }
    // Appends after the items already there, so it has to come after entries or texts for the item
    // to get the last position.
    C& shownOnly(const char* t)
    {
        c.items.push_back({-1, t, false});
        return *this;
    }
    // Replaces the flags instead of adding to them, so conditions that must hold together go into
    // one call joined with "|". k is the number that kDelayOfN and kOutputOfN compare, counted
    // from 1.
    C& show(unsigned flags, int k = 0) { c.show = flags; c.k = k; return *this; }
    C& act(SettingsAction a) { c.action = a; return *this; }
    C& at(QRect compact, QRect wide) { c.compact = compact; c.wide = wide; return *this; }
    // Lets a finished chain go straight into push_back. The table gets a copy, so a change to a
    // named C after its push_back no longer reaches the table.
    operator SettingsControl() const { return c; }
};

QRect R(int x, int y, int w, int h) { return {x, y, w, h}; }

// The rows below the delays have fixed places here that fit two delays only. In the compact layout
// a fourth delay would lie at 63 + 35 * 3 = 168, on top of "reCheck" at 163; MultiDetectionRows
// works out places for these rows from the number of delays.
void AddCommonPage(std::vector<SettingsControl>& t, bool mode4)
{
    // Delay boxes: two always, six more in multi-detection (wide pitch 53 there).
    const int widePitch = mode4 ? 53 : 60;
    static const char* const delayIds[8] = {"delay1", "delay2", "delay3", "delay4",
                                            "delay5", "delay6", "delay7", "delay8"};
    const int delayEntries[8] = {161, 162, 485, 486, 487, 488, 489, 490};
    // Delays 3 to 8 exist in the multi-detection table alone, so they need no second caption and
    // their -1 falls back to delayEntries.
    const int delayMode4[8] = {508, 509, -1, -1, -1, -1, -1, -1};
    for (int k = 0; k < (mode4 ? 8 : 2); ++k) {
        // Box k edits element k of the array field. The limit is in stored units: 10000 tenths are
        // shown as 1000.0 seconds.
        C box = C(delayIds[k], 0, K::Box).cap(delayEntries[k], delayMode4[k]).edits("trigInDelay", k).tenths(10000)
                    .at(R(30, 63 + 35 * k, 320, 30), R(30, 105 + widePitch * k, 900, 50));
        // The show number counts from 1 while k counts from 0: the box with k = 2 is the third
        // delay and needs a customDetectNum of at least 3.
        if (k >= 2)
            box.show(S::kDelayOfN, k + 1);
        t.push_back(box);
    }
    t.push_back(C("reCheck", 0, K::Box).cap(167, 511).edits("front_auto_check_time").range(0, 10)
                    .at(R(30, 163, 320, 30), R(30, 275, 900, 50)));
    t.push_back(C("reCheckDelay", 0, K::Box).cap(658).edits("recheck_delay").tenths(10000)
                    .at(R(30, 198, 320, 30), R(30, 335, 900, 50)));
    t.push_back(C("continuousNg", 0, K::Box).cap(1002, 1004).edits("continuous_ng_num").range(0, 10000)
                    .at(R(30, 268, 320, 30), R(30, 455, 900, 50)));
    t.push_back(C("filterSize", 0, K::Box).cap(22).edits("minimum_size").range(1, 10).show(S::kNoDetail)
                    .at(R(30, 338, 320, 30), R(30, 575, 900, 50)));
    t.push_back(C("alarmArea", 0, K::Box).cap(24).edits("minimum_area").range(0, 1000).show(S::kNoDetail)
                    .at(R(30, 373, 320, 30), R(30, 635, 900, 50)));

    // Compact: one column under the tools, so that every caption shows whole; wide: two
    // sub-columns that end before the tools.
    auto check = [](int r, int col) {
        // The compact column interleaves the two wide sub-columns: row 1, column 0 becomes place 2
        // at y = 162. The last box, place 4, ends at 250, just above the combos at 256.
        return std::pair{R(380, 102 + 30 * (2 * r + col), 310, 28),
                         col == 0 ? R(930, 115 + 60 * r, 425, 50) : R(1360, 115 + 60 * r, 275, 50)};
    };
    auto [pc, pw] = check(0, 0);
    t.push_back(C("productDetect", 0, K::Check).cap(175, 510).edits("enable_product_detect").at(pc, pw));
    // std::tie writes the next pair of places over the two bindings. The controls already pushed
    // took their rectangles by value and keep them.
    std::tie(pc, pw) = check(0, 1);
    t.push_back(C("semiAuto", 0, K::Check).cap(174).edits("semi_auto").at(pc, pw));
    std::tie(pc, pw) = check(1, 0);
    t.push_back(C("twoSame", 0, K::Check).cap(177).edits("enabe_two_test").at(pc, pw));
    std::tie(pc, pw) = check(1, 1);
    // The stored word is one less than the value on the screen: a stored -1 reads as 0 (unchecked)
    // and a stored 0 as 1 (checked).
    t.push_back(C("motionCorrect", 0, K::Check).cap(176).edits("enable_correct").rule(ValueRule::PlusOne).at(pc, pw));
    std::tie(pc, pw) = check(2, 0);
    t.push_back(C("enablePassword", 0, K::Check).cap(170).edits("is_psw_used").at(pc, pw));

    t.push_back(C("cameraPair", 0, K::Combo).edits("camera_pair").texts({"一号 二号", "一号 三号", "一号 四号"})
                    .at(R(380, 256, 150, 30), R(930, 295, 150, 50)));
    t.push_back(C("cameraPairOutput", 0, K::Combo).edits("camera_pair_output").texts({"合模", "顶针"})
                    .at(R(540, 256, 150, 30), R(1110, 295, 150, 50)));
    t.push_back(C("btnResetCount", 0, K::Button).cap(172).act(A::ResetTotal)
                    .at(R(590, 35, 100, 30), R(1640, 110, 150, 55)));
    // This combo names no field, and its rule is neither Plain nor PlusOne, so ControlValue
    // answers 0 for it and StoreControlValue does nothing; its value needs handling of its own.
    t.push_back(C("language", 0, K::Combo).rule(ValueRule::Language)
                    .at(R(485, 35, 100, 30), R(1640, 175, 150, 55)));
    t.push_back(C("btnShutDown", 0, K::Button).cap(209).act(A::ShutDown)
                    .at(R(380, 35, 100, 30), R(1640, 240, 150, 55)));
}

void AddCameraPage(std::vector<SettingsControl>& t)
{
    t.push_back(C("btnShowMode", 1, K::Button).cap(300).act(A::ChangeShowMode)
                    .at(R(220, 35, 85, 30), R(650, 60, 140, 60)));
    t.push_back(C("btnSwitchCamera", 1, K::Button).cap(163).act(A::ChangeCamera)
                    .at(R(310, 35, 85, 30), R(795, 60, 120, 60)));
    t.push_back(C("btnAutoExpose", 1, K::Button).cap(500).act(A::AutoExposeTime)
                    .at(R(400, 35, 85, 30), R(330, 60, 120, 60)));
    t.push_back(C("btnRestore", 1, K::Button).cap(526).act(A::RestoreDefaultSettings)
                    .at(R(490, 35, 85, 30), R(200, 60, 120, 60)));
    t.push_back(C("btnReordering", 1, K::Button).cap(396).act(A::TuneCamera).show(S::kNotSimple)
                    .at(R(585, 35, 110, 30), R(1580, 60, 200, 55)));

    // Six rows have to end above the second list of check boxes: row 5 ends at 70 + 160 + 28 = 258
    // in the compact layout, where the list starts at 272, and at 470 in the wide one, where it
    // starts at 490.
    auto box = [](int r) { return std::pair{R(30, 70 + 32 * r, 300, 28), R(30, 120 + 60 * r, 900, 50)}; };
    auto [bc, bw] = box(0);
    // One box serves all cameras: with kTuneCamera the word is chosen at access by the tuneCamera
    // the caller passes, so the box has to be read again when another camera is tuned.
    t.push_back(C("exposure", 1, K::Box).cap(164).edits("expose_time", kTuneCamera).range(1, 100).at(bc, bw));
    std::tie(bc, bw) = box(1);
    t.push_back(C("gain", 1, K::Box).cap(165).edits("adjust_plus", kTuneCamera).range(0, 64).at(bc, bw));
    std::tie(bc, bw) = box(2);
    t.push_back(C("clarity", 1, K::Box).cap(241).edits("sharp", kTuneCamera).range(0, 100).show(S::kFactory)
                    .at(bc, bw));
    std::tie(bc, bw) = box(3);
    t.push_back(C("truth", 1, K::Box).cap(242).edits("contrast", kTuneCamera).range(1, 200).show(S::kFactory)
                    .at(bc, bw));
    std::tie(bc, bw) = box(4);
    t.push_back(C("gamma", 1, K::Box).cap(364).edits("gamma", kTuneCamera).range(0, 250).show(S::kFactory)
                    .at(bc, bw));
    std::tie(bc, bw) = box(5);
    // Without an element this edits element 0, whichever camera is being tuned, unlike the boxes
    // above it.
    t.push_back(C("speed", 1, K::Box).cap(244).edits("capture_speed").range(0, 32)
                    .show(S::kFactory | S::kNotSimple).at(bc, bw));

    struct Row { const char* id; int entry; const char* field; int element; };
    // Thirteen rows nearly fill the page: the last compact one ends at 68 + 29 * 12 + 26 = 442,
    // above the page bar at 455, and the last wide one at 840, above 845. The wide first row is
    // narrower, ending at 930 + 640 = 1570, because "btnReordering" starts at 1580 beside it.
    const Row first[] = {
        {"autoShading", 388, "enable_auto_wdr", 0},     {"noLensOptimize", 337, "prohibit_optimize", 0},
        {"colorCamera", 270, "enable_color_camera", 0}, {"grayChannel", 271, "enable_gray_channel", 0},
        {"extTrigger", 519, "enable_ext_trigger", 0},   {"refreshAfterDetect", 657, "refresh_after_detect", 0},
        {"noRefreshAfterAlarm", 659, "no_refresh_after_alarm", 0},
        {"timedContinuous", 1012, "timed_continuous", 0},
        {"displayDetail", 200, "enable_display_detail", 0},
        {"defectDetect", 196, "enable_defect_detect", 0}, {"spotDetect", 197, "enable_spot_detect", 0},
        {"ignoreArea", 198, "enable_ignore_area", 0},     {"manualEdit", 199, "enable_manual_edit", 0},
    };
    // The first list on the right, the second under the value boxes (wide: in two
    // sub-columns there).
    for (int r = 0; r < int(std::size(first)); ++r)
        t.push_back(C(first[r].id, 1, K::Check).cap(first[r].entry).edits(first[r].field)
                        .show(S::kFactory | S::kNotSimple)
                        .at(R(345, 68 + 29 * r, 345, 26), R(930, 70 + 60 * r, r == 0 ? 640 : 870, 50)));
    // Only the two mirror switches are kept per camera; the others edit element 0 of their field.
    const Row second[] = {
        {"verticalMirror", 566, "vertical_mirror", kTuneCamera},
        {"horizontalMirror", 565, "horizontal_mirror", kTuneCamera},
        {"blackArea", 390, "enable_black_area", 0},     {"whiteArea", 391, "enable_white_area", 0},
        {"whiteNumber", 520, "enable_white_number", 0}, {"blackNumber", 661, "enable_black_number", 0},
        {"distance", 581, "enable_distance", 0},        {"similarity", 397, "enable_similarity", 0},
    };
    // Wide, i / 4 gives the sub-column and i % 4 the row: i = 5 lands at x = 480, y = 550.
    // Compact, the eighth row ends at 272 + 22 * 7 + 22 = 448, so one more row would run into the
    // page bar at 455.
    for (int i = 0; i < int(std::size(second)); ++i) {
        t.push_back(C(second[i].id, 1, K::Check).cap(second[i].entry).edits(second[i].field, second[i].element)
                        .show(S::kFactory | S::kNotSimple)
                        .at(R(30, 272 + 22 * i, 300, 22), R(30 + 450 * (i / 4), 490 + 60 * (i % 4), 420, 50)));
    }
}

// The card, its three address fields, the host name and "useThisCard" name no field and carry
// ValueRule::None: ControlValue and StoreControlValue skip them, so their values have to be filled
// in and collected separately.
void AddNetworkPage(std::vector<SettingsControl>& t)
{
    t.push_back(C("linkEnable", 2, K::Check).cap(358).edits("cnt_net_enable")
                    .at(R(30, 35, 240, 30), R(30, 60, 460, 50)));
    t.push_back(C("card", 2, K::Combo).rule(ValueRule::None).at(R(275, 35, 100, 30), R(520, 60, 150, 50)));
    t.push_back(C("serialPort", 2, K::Combo).edits("serial_port")
                    .texts({"  COM1", "  COM2", "  COM3", "  COM4", "  COM5", "  COM6", "  COM7", "  COM8"})
                    .show(S::kFactory).at(R(405, 35, 100, 30), R(930, 60, 150, 50)));
    t.push_back(C("address", 2, K::IpField).cap(329).rule(ValueRule::None)
                    .at(R(20, 105, 350, 30), R(30, 180, 650, 50)));
    t.push_back(C("mask", 2, K::IpField).cap(330).rule(ValueRule::None).at(R(20, 140, 350, 30), R(30, 240, 650, 50)));
    t.push_back(C("gateway", 2, K::IpField).cap(331).rule(ValueRule::None)
                    .at(R(20, 175, 350, 30), R(30, 300, 650, 50)));
    // Kept in a variable because keypad has no chained setter; it has to be set before push_back
    // copies the control.
    C host = C("hostName", 2, K::TextField).rule(ValueRule::None).show(S::kLink)
                 .at(R(145, 220, 120, 30), R(205, 380, 350, 50));
    host.c.keypad = 6;
    t.push_back(host);
    t.push_back(C("useThisCard", 2, K::Check).cap(410).rule(ValueRule::None).show(S::kLink)
                    .at(R(30, 255, 520, 30), R(30, 440, 650, 50)));
    t.push_back(C("btnTestConnection", 2, K::Button).cap(411).act(A::CheckPing).show(S::kLink)
                    .at(R(30, 290, 120, 30), R(30, 500, 250, 50)));
    t.push_back(C("videoType", 2, K::Combo).edits("video_type").entries({412, 413, 414}).show(S::kLink)
                    .at(R(145, 325, 145, 30), R(230, 560, 250, 50)));
    t.push_back(C("videoFps", 2, K::Combo).edits("video_fps").texts({"5", "10", "15", "20", "25"}).show(S::kLink)
                    .at(R(145, 360, 145, 30), R(230, 620, 250, 50)));
    t.push_back(C("btnNetOthers", 2, K::Button).cap(424).act(A::NetOthers).show(S::kLink)
                    .at(R(30, 395, 220, 30), R(30, 680, 350, 50)));
}

// The mode changes the number of initial-state combos, and with it the wide places of the boxes
// and combos; the check boxes and the side column are the same in both modes.
void AddIOPage(std::vector<SettingsControl>& t, bool mode4)
{
    // The tighter pitch makes room for the taller combo block: eight boxes end at 50 + 50 * 7 + 50
    // = 450 with the combos from 470, against 520 and 540 in the standard mode.
    const int widePitch = mode4 ? 50 : 60;
    struct BoxRow { const char* id; int entry; const char* field; int hi; bool tenths; };
    const BoxRow boxes[] = {
        {"inputTimeout", 336, "input_timeout_len", 10000, false}, {"ejectorPulse", 168, "thimble_pulse", 1000, true},
        {"clampPulse", 169, "mold_pulse", 1000, true},            {"output4Pulse", 666, "output4_pulse", 1000, true},
        {"preCut", 166, "pre_cut_time", 100, true},               {"shakeErase", 524, "shake_erase_time", 100, true},
        {"skipDetect", 571, "skip_detect_num", 100, false},
        {"ignoreThimble", 667, "ignore_thimble_num", 100, false},
    };
    for (int r = 0; r < 8; ++r) {
        C box = C(boxes[r].id, 3, K::Box).cap(boxes[r].entry).edits(boxes[r].field)
                    .at(R(10, 38 + 30 * r, 300, 28), R(30, 50 + widePitch * r, 900, 50));
        // hi is in stored units in both cases: a tenths row with 1000 goes up to 100.0 on the
        // screen, while a plain row with 100 goes up to 100.
        if (boxes[r].tenths)
            box.tenths(boxes[r].hi);
        else
            box.range(0, boxes[r].hi);
        if (r == 0) {
            // Whole seconds, shown through the same display type as the tenths.
            box.secs();
            box.c.displayType = 2;
        }
        t.push_back(box);
    }

    // The combo column: the two synchronisation combos, then the initial states.
    auto combo = [mode4](int i) {
        // Takes only the combo half of each place; the label half comes from the same function, so
        // labels and combos stay in step when a place there changes.
        return std::pair{IOComboColumn(i, mode4, false).combo, IOComboColumn(i, mode4, true).combo};
    };
    auto [cc, cw] = combo(0);
    t.push_back(C("input4Sync", 3, K::Combo).edits("enable_output_thimble_pulse").entries({455, 404, 405, 406})
                    .at(cc, cw));
    std::tie(cc, cw) = combo(1);
    t.push_back(C("output4Sync", 3, K::Combo).edits("enable_mold_backup").entries({455, 407, 408, 409}).at(cc, cw));
    static const char* const stateIds[9] = {"initialState1", "initialState2", "initialState3",
                                            "initialState4", "initialState5", "initialState6",
                                            "initialState7", "initialState8", "initialState9"};
    for (int o = 0; o < (mode4 ? 9 : 4); ++o) {
        // Places 0 and 1 belong to the synchronisation combos, so the state of output 1 (o = 0)
        // starts at place 2.
        std::tie(cc, cw) = combo(2 + o);
        C state = C(stateIds[o], 3, K::Combo).edits("output_initial_state", o).entries({204, 211}).at(cc, cw);
        // The first four outputs need the factory switch only. Later ones must also pass
        // OutputHasInitialState, which takes the output number from 1, hence o + 1.
        state.show(o < 4 ? S::kFactory : S::kFactory | S::kOutputOfN, o + 1);
        t.push_back(state);
    }

    struct CheckRow { const char* id; int entry; const char* field; };
    const CheckRow first[] = {
        {"stopMold", 179, "enable_stop_mold"},
        {"moldCutoff", 178, "mold_cutoff"},
        {"cutoffOnTime", 192, "enable_cutoff_ontime"},
        {"alarmSyncThimble", 660, "alarm_sync_thimble"},
        {"stopNotAlarm", 190, "enable_stop_not_alarm"},
        {"moldNotAlarm", 642, "enable_mold_not_alarm"},
        {"separateOkNg", 1013, "enable_separate_ok_ng"},
        {"okMoldNgThimble", 645, "enable_ok_mold_ng_thimble"},
        {"cutOnTime", 193, "is_cut_ontime"},
        {"cutOnTimeThimble", 513, "is_cut_ontime_thimble"},
        {"disarmBeforeOpen", 195, "enable_disarm_before_open"},
        {"cutThimbleAlarm", 515, "enable_cut_thimble_alarm"},
        {"cutMoldAlarm", 562, "enable_cut_mold_alarm"},
    };
    // One column of all the boxes right of the edit boxes, the second list after the
    // first; the wide rows beside the system-function column end before it. The compact
    // column's last row has the height of two lines for its long caption.
    auto check = [](int r) {
        // Both lists together use rows 0 to 16. The taller compact row 16 ends at 38 + 336 + 38 =
        // 412, just above the side controls at 416. The first four wide rows end at 990 + 630 =
        // 1620, short of the side column at 1630.
        const QRect compact = r < 16 ? R(380, 38 + 21 * r, 315, 21) : R(380, 38 + 21 * r, 315, 38);
        return std::pair{compact, R(990, 60 + 45 * r, r < 4 ? 630 : 810, 44)};
    };
    for (int r = 0; r < int(std::size(first)); ++r) {
        auto [kc, kw] = check(r);
        t.push_back(C(first[r].id, 3, K::Check).cap(first[r].entry).edits(first[r].field).at(kc, kw));
    }
    const CheckRow second[] = {
        {"stopThimble", 643, "enable_stop_thimble"},
        {"okNgPulse", 202, "enable_ok_ng_pulse"},
        {"triggerSafety", 265, "enable_trigger_safety"},
        {"moldNgOutput4", 665, "enable_mold_ng_output4"},
    };
    for (int r = 0; r < int(std::size(second)); ++r) {
        // 13 is the length of the first list. A row added there has to raise it, or the two lists
        // overlap; it also pushes the last row past the room the compact layout has.
        auto [kc, kw] = check(13 + r);
        t.push_back(C(second[r].id, 3, K::Check).cap(second[r].entry).edits(second[r].field).at(kc, kw));
    }

    auto side = [](int r) { return std::pair{R(350 + 115 * r, 416, 112, 30), R(1630, 60 + 60 * r, 165, 50)}; };
    std::tie(cc, cw) = side(0);
    // Function 5 is a valid stored value that sets nothing up: shown, never offered.
    t.push_back(C("systemFunction", 3, K::Combo).edits("system_function_set").entries({384, 385, 386, 399, 472})
                    .shownOnly("5").at(cc, cw));
    std::tie(cc, cw) = side(1);
    // Shares its place with "btnCustomIO" below. That works because kSysFun12 needs system
    // function 1 or 2 and kSysFun4 needs 4, so the two are never shown together.
    t.push_back(C("moldSide", 3, K::Combo).edits("mold_side").entries({376, 377, 383}).show(S::kSysFun12).at(cc, cw));
    t.push_back(C("btnCustomIO", 3, K::Button).cap(473).act(A::ShowIOWidget).show(S::kSysFun4).at(cc, cw));
    std::tie(cc, cw) = side(2);
    t.push_back(C("btnIOName", 3, K::Button).cap(498).act(A::ShowCustomIONameWidget).show(S::kSysFun4).at(cc, cw));
}

void AddAdvancedPage(std::vector<SettingsControl>& t)
{
    // Left column: in the compact layout "Offset" is never shown and "Amplify" takes its row.
    struct BoxRow { const char* id; int entry; const char* field; int lo, hi; bool secs; bool use0; };
    // The id and the field often differ in wording ("screenOff" edits location_level, "offset"
    // edits location_adge). The field decides which word is read and stored.
    const BoxRow boxes[] = {
        {"offset", 213, "location_adge", 1, 8000, false, false},
        {"amplify", 188, "difference_multiplier", 0, 4, false, false},
        {"minSpot", 181, "min_spot", 1, 20, false, false},
        {"angle", 403, "rotate_angle", 0, 180, false, false},
        {"screenOff", 243, "location_level", 30, 9999, true, true},
        {"autoLogout", 189, "auto_cancel_timelen", 0, 1000, true, false},
        {"templateNumber", 185, "max_mold_num", 1, 100, false, false},
        {"ngRecords", 186, "ng_max_num", 0, 20000, false, false},
        {"okRecords", 187, "ok_record_max_num", 0, 20000, false, false},
    };
    for (int r = 0; r < int(std::size(boxes)); ++r) {
        // Rows 0 and 1 both get compact row 0, which is why box 0 is marked kWideOnly below. From
        // there each box moves up by one: r = 8 gets row 7 and ends at 374, above the button grid
        // at 380.
        const int compactRow = std::max(r - 1, 0);
        C box = C(boxes[r].id, 4, K::Box).cap(boxes[r].entry).edits(boxes[r].field).range(boxes[r].lo, boxes[r].hi)
                    .at(R(30, 136 + 30 * compactRow, 300, 28), R(30, 300 + 60 * r, 870, 50));
        if (boxes[r].secs)
            box.secs();
        box.c.use0 = boxes[r].use0;
        if (r == 0)
            box.show(S::kWideOnly);
        t.push_back(box);
    }

    C group = C("groupName", 4, K::TextField).rule(ValueRule::None).at(R(30, 66, 150, 28), R(30, 110, 250, 50));
    group.c.keypad = 6;
    t.push_back(group);
    t.push_back(C("btnBackup", 4, K::Button).cap(182).act(A::ParaGroupBackup)
                    .at(R(30, 98, 98, 28), R(290, 110, 150, 50)));
    // Carries no field although the record has a para_group: ParaGroups::SetCurrentGroup writes
    // that position in both records, and a generic store from this combo would bypass it.
    t.push_back(C("group", 4, K::Combo).rule(ValueRule::None).at(R(185, 66, 145, 28), R(30, 170, 250, 50)));
    t.push_back(C("btnGroupRestore", 4, K::Button).cap(183).act(A::ParaGroupRestore)
                    .at(R(131, 98, 98, 28), R(290, 170, 150, 50)));
    t.push_back(C("btnGroupDelete", 4, K::Button).cap(184).act(A::ParaGroupDelete)
                    .at(R(232, 98, 98, 28), R(290, 230, 150, 50)));

    // Compact: the grid's first two columns under the value boxes, its third beside the
    // side-screen buttons on the right.
    auto grid = [](int col, int row) {
        // The compact layout swaps the axes: column 1, row 2 lies at x = 232, y = 414, but wide at
        // x = 610, y = 230. Column 2 has a single compact place whatever the row, so it can hold
        // only one button.
        const QRect compact = col < 2 ? R(30 + 101 * row, 380 + 34 * col, 98, 32) : R(345, 102, 112, 30);
        return std::pair{compact, R(450 + 160 * col, 110 + 60 * row, 150, 54)};
    };
    struct Action { const char* id; int entry; SettingsAction action; int col, row; };
    const Action actions[] = {
        {"btnExport", 326, A::ExportData, 0, 0},       {"btnUpdate", 325, A::UpdateApp, 0, 1},
        {"btnModifyTime", 401, A::ModifyTime, 0, 2},   {"btnRecord", 206, A::ToRecord, 1, 0},
        {"btnExit", 210, A::Exit, 1, 1},               {"btnCalibration", 458, A::Calibration, 1, 2},
        {"btnImageSetting", 669, A::SaveImageSetting, 2, 0},
    };
    for (const Action& a : actions) {
        auto [gc, gw] = grid(a.col, a.row);
        t.push_back(C(a.id, 4, K::Button).cap(a.entry).act(a.action).at(gc, gw));
    }

    // Each field after its painted label.
    for (const auto& [id, c, w] : {std::tuple{"newPassword", R(405, 66, 58, 28), R(1040, 120, 230, 50)},
                                   std::tuple{"confirmPassword", R(539, 66, 62, 28), R(1410, 120, 215, 50)}}) {
        // With no field and ValueRule::None the typed password stays out of the parameter record
        // when the controls are stored. hiddenEcho and keypad have no chained setter, hence the
        // variable.
        C field = C(id, 4, K::TextField).rule(ValueRule::None).at(c, w);
        field.c.keypad = 5;
        field.c.hiddenEcho = true;
        t.push_back(field);
    }
    t.push_back(C("btnChangePassword", 4, K::Button).cap(171).act(A::ChangePwd)
                    .at(R(604, 66, 86, 28), R(1630, 120, 150, 50)));

    // Compact: one column in the scrolled area (coordinates inside it), the second list
    // after the first. Wide: the second column's rows beside the side-screen buttons end
    // before them; every row has the height of two lines for the long captions.
    auto check = [](int col, int r, int extra = 0) {
        // Wide rows 1 to 4 of the second column end at 1380 + 240 = 1620, because the side buttons
        // start at 1630 in those rows. extra widens a single box for a longer caption.
        const int wideWidth = col == 1 && r >= 1 && r <= 4 ? 240 : 420 + extra;
        // The compact offset of 12 rows per column relies on the first list having no more than 12
        // entries: the second starts at y = 360, right after row 11. A longer first list needs a
        // larger offset.
        return std::pair{R(0, 30 * (12 * col + r), AdvancedChecksArea().width() - 35, 28),
                         R(930 + 450 * col, 175 + 55 * r, wideWidth, 54)};
    };
    // A null text means the caption comes from the catalogue entry; a null field marks the one box
    // that edits no word, "saveOriginals".
    struct CheckRow { const char* id; int entry; const char* text; const char* field; };
    const CheckRow first[] = {
        {"factoryParam", 254, nullptr, "factory_param"},
        {"snapShot", 272, nullptr, "snap_shot"},
        {"autoArea", 191, nullptr, "enable_auto_area"},
        {"passProtect", 194, nullptr, "enable_pass_protect"},
        {"templateProtect", 341, nullptr, "enable_template_protect"},
        {"ignoreProtect", 342, nullptr, "enable_ignore_protect"},
        {"stopProtect", 556, nullptr, "enable_stop_protect"},
        {"templateIsNg", 457, nullptr, "template_is_ng"},
        {"saveOriginals", 201, nullptr, nullptr},
        {"roiDisplay", 470, nullptr, "enable_roi_display"},
        {"templateUpdate", 400, nullptr, "enable_template_update"},
        {"ngToContinuous", 1011, nullptr, "ng_to_continuous"},
    };
    for (int r = 0; r < int(std::size(first)); ++r) {
        // The missing field is the test for the box with the SaveOriginals rule. It must not go
        // through edits, and EditsWord turns it down, so its state needs handling outside the
        // generic read and store.
        const bool originals = first[r].field == nullptr;
        auto [kc, kw] = check(0, r, originals ? 10 : 0);
        C box = C(first[r].id, 4, K::Check).cap(first[r].entry).at(kc, kw);
        if (originals)
            box.rule(ValueRule::SaveOriginals);
        else
            box.edits(first[r].field);
        t.push_back(box);
    }
    const CheckRow second[] = {
        {"statistics", 554, nullptr, "enable_statistics"},
        {"cavityDisplay", 471, nullptr, "enable_cavity_display"},
        {"useLog", 558, nullptr, "enable_log"},
        {"skipDetectSwitch", 572, nullptr, "enable_skip_detect"},
        {"separateSignal", 1007, nullptr, "enable_separate_signal"},
        {"cameraCheck", 586, nullptr, "enable_camera_check"},
        {"ioWarn", 591, nullptr, "enable_io_warn"},
        {"imageAdjust", 644, nullptr, "enable_image_adjust"},
        {"showCaptureMode", 652, nullptr, "show_capture_mode"},
        {"detectCycle", -1, "启用检测周期", "enable_detect_cycle"},
        {"hideNgNum", 653, nullptr, "hide_ng_num"},
    };
    for (int r = 0; r < int(std::size(second)); ++r) {
        auto [kc, kw] = check(1, r);
        C box = C(second[r].id, 4, K::Check).cap(second[r].entry).edits(second[r].field).at(kc, kw);
        if (second[r].text)
            box.text(second[r].text);
        t.push_back(box);
    }

    auto side = [](int r) {
        // Compact: slots 1..4 of the right-hand rows, after the grid's third column.
        return std::pair{R(345 + 115 * (r % 3), 102 + 34 * (r / 3), 112, 30), R(1630, 175 + 55 * r, 150, 54)};
    };
    struct Side { const char* id; int entry; const char* text; SettingsAction action; };
    const Side sides[] = {
        {"btnFactoryReset", 551, nullptr, A::RestoreFactorySet},
        {"btnReadConfiguration", 568, nullptr, A::ShowHardwareConfigurationWidget},
        {"btnEditCavity", 594, nullptr, A::ShowEditcavityWidget},
        {"btnDetectCycle", -1, "检测周期", A::ShowDetectCycle},
    };
    // Starts at slot 1 because compact slot 0, at 345 and 102, is taken by "btnImageSetting". Slot
    // 3 (i = 2) begins the second compact row at x = 345, y = 136; wide, slots 1 to 4 stand beside
    // the shortened check box rows.
    for (int i = 0; i < int(std::size(sides)); ++i) {
        auto [sc, sw] = side(i + 1);
        C button = C(sides[i].id, 4, K::Button).cap(sides[i].entry).act(sides[i].action).at(sc, sw);
        if (sides[i].text)
            button.text(sides[i].text);
        t.push_back(button);
    }
}

// Neither control edits a word of the record. The list ends exactly where the table begins: 5 +
// 115 = 120 compact and 5 + 200 = 205 wide.
void AddRecordPage(std::vector<SettingsControl>& t)
{
    t.push_back(C("recordDates", 5, K::DateList).rule(ValueRule::None).at(R(5, 32, 115, 420), R(5, 50, 200, 795)));
    t.push_back(C("recordTable", 5, K::RecordTable).rule(ValueRule::None)
                    .at(R(120, 32, 575, 420), R(205, 50, 1590, 795)));
}

// Page -1 matches no page; the buttons are shown through kPageBar alone, which ControlShown tests
// before it compares pages.
void AddPageBar(std::vector<SettingsControl>& t)
{
    struct Bar { const char* id; int entry; SettingsAction action; };
    const Bar bar[] = {{"btnToCommon", 267, A::ToCommon},   {"btnToCamera", 128, A::ToCamera},
                       {"btnToNetwork", 262, A::ToNetwork}, {"btnToIO", 266, A::ToIO},
                       {"btnToAdvance", 205, A::ToAdvance}, {"btnConfirm", 121, A::Accept}};
    for (int i = 0; i < 6; ++i)
        t.push_back(C(bar[i].id, -1, K::Button).cap(bar[i].entry).act(bar[i].action).show(S::kPageBar)
                        .at(R(10 + 115 * i, 455, 110, 40), R(45 + 300 * i, 845, 210, 90)));
}

// The mode reaches only the common and the IO page; the rest is the same in both tables.
// Multi-detection captions are held in both and chosen later by ControlCaption.
std::vector<SettingsControl> Build(bool mode4)
{
    std::vector<SettingsControl> t;
    AddCommonPage(t, mode4);
    AddCameraPage(t);
    AddNetworkPage(t);
    AddIOPage(t, mode4);
    AddAdvancedPage(t);
    AddRecordPage(t);
    AddPageBar(t);
    // Buttons and record-free fields edit no word.
    for (SettingsControl& c : t) {
        if (c.kind == K::Button)
            c.rule = ValueRule::None;
    }
    return t;
}

// Needs a control with a field name that FindParamField knows. A misspelled name in the tables is
// reported by the assertion in builds that have assertions on, so a new control is worth trying in
// such a build.
const ParamField& FieldOf(const SettingsControl& c)
{
    const ParamField* f = FindParamField(c.field);
    Q_ASSERT_X(f, "settings controls", c.field);
    return *f;
}

// Points into p itself, so the pointer is good only as long as p is. Null means the field does not
// hold ints or has no such element.
int* WordOf(const SettingsControl& c, WizardPara& p, int tuneCamera)
{
    const ParamField& f = FieldOf(c);
    const int element = c.element == kTuneCamera ? tuneCamera : c.element;
    // The index is checked after kTuneCamera has been replaced, so a camera number outside the
    // field's array is turned down as well.
    if (f.type != ParamType::Int || element < 0 || element >= f.count)
        return nullptr;
    return f.ints(p) + element;
}

// Has to be asked before WordOf, which looks the field up by name and cannot do without one. The
// None, Language and SaveOriginals rules all answer false here.
bool EditsWord(const SettingsControl& c)
{
    return c.field && (c.rule == ValueRule::Plain || c.rule == ValueRule::PlusOne);
}

}  // namespace

// Both tables are built on the first call and live until the program ends, so pointers and
// references into them stay valid. Building looks up no caption, so it does not matter which
// language is set at that moment.
const std::vector<SettingsControl>& SettingsControls(bool mode4)
{
    static const std::vector<SettingsControl> standard = Build(false);
    static const std::vector<SettingsControl> multi = Build(true);
    return mode4 ? multi : standard;
}

// Null when the mode's table lacks the id: "delay3" is found with mode4 only. The two tables hold
// separate controls, so a pointer found for one mode does not belong to the other.
const SettingsControl* FindControl(bool mode4, const char* id)
{
    for (const SettingsControl& c : SettingsControls(mode4)) {
        if (std::strcmp(c.id, id) == 0)
            return &c;
    }
    return nullptr;
}

// Pages without value boxes, such as the network and record pages, answer 0. A box added to one of
// them needs a case here.
int BoxCaptionRoom(int page, bool wide)
{
    switch (page) {
    case 0: return wide ? 876 : 317;
    case 1: return wide ? 895 : 310;
    case 3: return wide ? 955 : 365;
    case 4: return wide ? 895 : 310;
    default: return 0;
    }
}

bool BoxCaptionsTwoLines(int page, bool wide)
{
    return wide && page == 3;
}

// The area scrolls: its check boxes are placed relative to its own corner, and 12 + 11 rows of 30
// need about 690 of height against the 280 here. Their width is taken from this one less 35.
QRect AdvancedChecksArea()
{
    return R(345, 170, 345, 280);
}

// i counts the combos from 0: the two synchronisation ones, then output 1 at i = 2. The result
// holds the combo's place first and the label's second.
IOComboPlace IOComboColumn(int i, bool mode4, bool wide)
{
    if (!wide) {
        // Two pairs of label and combo to a row under the edit boxes.
        const int x = 10 + 165 * (i % 2);
        // i = 3 gives the right-hand pair of the second row, x = 175 and y = 310. The eleventh
        // combo (i = 10) ends at 422 + 26 = 448, still above the page bar at 455.
        const int y = 282 + 28 * (i / 2);
        return {R(x + 90, y, 73, 26), R(x, y, 88, 26)};
    }
    // The standard mode has six combos, the last ending at 540 + 250 + 45 = 835, just above the
    // wide page bar at 845.
    if (!mode4)
        return {R(765, 540 + 50 * i, 130, 45), R(30, 540 + 49 * i, 300, 49)};
    // Eleven combos do not fit one column above the page bar: outputs 5 to 9 get a second.
    const int y = 470 + 50 * (i % 6);
    // The row starts again at the top for the second column: i = 8 gives y = 470 + 50 * 2 = 570
    // with the combo at x = 765.
    return i < 6 ? IOComboPlace{R(335, y, 130, 47), R(30, y, 300, 47)}
                 : IOComboPlace{R(765, y, 130, 47), R(470, y, 290, 47)};
}

bool OutputHasInitialState(int output, int customDetectNum)
{
    if (output < 1 || output > 9)
        return false;
    // Outputs 1 to 4 always have one. Beyond them output n needs n - 1 detections: output 5
    // appears from 4 on and output 9 from 8 on.
    return output <= 4 || customDetectNum >= output - 1;
}

// A control without a word answers 0, the same as a word that holds 0, so the result alone does
// not tell whether there is a word.
int ControlValue(const SettingsControl& c, const WizardPara& p, int tuneCamera)
{
    if (!EditsWord(c))
        return 0;
    // The cast lets reading share WordOf with storing; the word is only read through the pointer
    // here, so p stays unchanged.
    const int* word = WordOf(c, const_cast<WizardPara&>(p), tuneCamera);
    if (!word)
        return 0;
    return c.rule == ValueRule::PlusOne ? *word + 1 : *word;
}

// Takes the value as the screen has it and undoes the PlusOne shift of ControlValue, so storing a
// value just read leaves the word as it was. Controls without a word are passed over silently,
// which lets a caller run it over a whole table.
void StoreControlValue(const SettingsControl& c, WizardPara& p, int tuneCamera, int value)
{
    if (!EditsWord(c))
        return;
    if (int* word = WordOf(c, p, tuneCamera))
        *word = c.rule == ValueRule::PlusOne ? value - 1 : value;
}

// The first source that exists wins: the fixed text, then the multi-detection entry, then the
// common one. "productDetect" gets entry 510 in multi-detection and 175 otherwise. Without any of
// them the caption is empty.
QString ControlCaption(const SettingsControl& c, bool mode4)
{
    if (c.fixedText)
        return QString::fromUtf8(c.fixedText);
    if (mode4 && c.entryMode4 >= 0)
        return LanStr(c.entryMode4);
    return c.entry >= 0 ? LanStr(c.entry) : QString();
}

QString ComboItemText(const ComboItem& item)
{
    return item.text ? QString::fromUtf8(item.text) : LanStr(item.entry);
}

// Each flag can only hide a control, so flags set together must all be satisfied. The answer rests
// on the passed state alone, and has to be asked for again whenever that state changes.
bool ControlShown(const SettingsControl& c, const ShowState& s)
{
    const unsigned f = c.show;
    // Answered before the page test, which the page bar's -1 would fail on every page. The other
    // flags are not looked at for these buttons.
    if (f & ShowRule::kPageBar)
        return !s.simpleMode;
    if (c.page != s.page)
        return false;
    if (s.simpleMode && (f & ShowRule::kNotSimple))
        return false;
    if ((f & ShowRule::kFactory) && !s.factoryChecked)
        return false;
    if ((f & ShowRule::kLink) && !s.linkEnabled)
        return false;
    if ((f & ShowRule::kSysFun12) && s.sysFunItem != 1 && s.sysFunItem != 2)
        return false;
    if ((f & ShowRule::kSysFun4) && s.sysFunItem != 4)
        return false;
    // The delays that carry this flag are in the multi-detection table only; there the fifth one,
    // for example, shows from a customDetectNum of 5 on.
    if ((f & ShowRule::kDelayOfN) && !(s.mode4 && s.customDetectNum >= c.k))
        return false;
    if ((f & ShowRule::kOutputOfN) && !(s.mode4 && OutputHasInitialState(c.k, s.customDetectNum)))
        return false;
    if ((f & ShowRule::kNoDetail) && s.detailChecked)
        return false;
    if ((f & ShowRule::kWideOnly) && !s.wide)
        return false;
    return true;
}

// n is the number of delay boxes shown. The rows stay in one column under the delays while they
// fit; otherwise the re-check and continuous rows move to the right-hand side and only the filter
// rows stay below the delays.
CommonRows MultiDetectionRows(int n, bool wide)
{
    const auto px = [wide](int compact, int large) { return wide ? large : compact; };
    CommonRows r;
    // The delays end at 58 + 35 * n (wide: 102 + 53 * n), so starting here leaves 35 (wide: 53)
    // above the first row for its heading.
    const int y = px(93 + 35 * n, 155 + 53 * n);
    // Tests whether the bottom of the lowest row, the alarm area, stays 5 clear of the page bar.
    // Compact, n = 3 ends at 198 + 230 = 428 and fits under 450, while n = 4 ends at 463 and does
    // not; wide, the column holds up to n = 5.
    if (y + px(200 + 30, 326 + 50) <= px(455, 845) - 5) {
        r.reCheck = {30, y};
        r.reCheckDelay = {30, y + px(30, 50)};
        r.continuousNg = {30, y + px(95, 153)};
        r.filterSize = {30, y + px(165, 266)};
        r.alarmArea = {30, y + px(200, 326)};
    } else {
        // The re-check rows under the right-hand column's switches, the filter rows under
        // the last delay. The compact rows start a little left of the switches: a tenths
        // field is as wide as its longest typed entry, and the row has to end inside the page.
        r.reCheck = {px(373, 920), px(320, 410)};
        // Measured from reCheck, which therefore has to be set first; moving that row moves the
        // whole right-hand block.
        r.reCheckDelay = r.reCheck + QPoint(0, px(32, 60));
        r.continuousNg = r.reCheck + QPoint(0, px(100, 190));
        // Starts closer to the delays than the single column does, so that eight still fit:
        // compact, the filter row lies at 382 and the alarm area below it ends at 447, above the
        // page bar at 455.
        r.filterSize = {30, px(102 + 35 * n, 165 + 53 * n)};
        r.alarmArea = r.filterSize + QPoint(0, px(35, 60));
    }
    // Each heading ends above the row it heads, its line just above the row's box.
    r.redetectHeading = r.reCheck - QPoint(0, px(28, 50));
    // Headings and lines are derived from the final rows, so they are set after both branches and
    // follow whichever was taken.
    r.alarmHeading = r.continuousNg - QPoint(0, px(30, 55));
    r.alarmLine = r.continuousNg.y() - px(6, 8);
    r.filterHeading = r.filterSize - QPoint(0, px(30, 55));
    // Beside the compact right-hand rows the long English heading ends before them.
    if (!wide && r.reCheck.x() > r.filterSize.x())
        r.filterHeading.rx() -= 1;
    r.filterLine = r.filterSize.y() - px(6, 8);
    return r;
}

// Splits a ";" separated list and leaves out empty parts, so a closing separator adds no card:
// "eth0;eth1;" gives two names, and empty content gives an empty list.
QStringList ParseCardNames(const QByteArray& content)
{
    // What follows the first zero byte is not part of the list. Without one, indexOf answers -1
    // and the whole content is used.
    const int end = content.indexOf('\0');
    const QByteArray text = end >= 0 ? content.left(end) : content;
    return QString::fromUtf8(text).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}
