/*
 * Builds the one table that ties each setting to its start value, range rule, stored rows and
 * place in the dump line. makeField takes a member's shape from its declaration in WizardPara, the
 * chained calls of B add the rest, and WizardParaFields builds the table once and hands out that
 * same vector. RowCount and RowSlots read it the other way round, from a row's positions to the
 * fields that use them. The row lists at the end are kept by hand, so their names have to match
 * those spelled in the table.
 */
#include "core/wizardparafields.h"

#include "core/wizardpara.h"

#include <QStringList>
#include <algorithm>
#include <type_traits>

namespace {

// The accessor takes the record as an argument and stores no address, so one table serves gpWPara,
// gpWParaBak and further records alike.
template <class T>
ParamField makeField(const char* name, void* (*at)(WizardPara&))
{
    ParamField f;
    f.name = name;
    f.at = at;
    // The array extent is stripped first, so char[100] counts as Text with one element: the whole
    // string takes one row position. Other types are treated as int, so a member that is neither
    // char nor int would be read wrongly.
    if constexpr (std::is_same_v<std::remove_all_extents_t<T>, char>) {
        f.type = ParamType::Text;
        f.count = 1;
    } else {
        f.type = ParamType::Int;
        // int[9] gives 9 and a plain int 1. Resizing an array in WizardPara therefore also changes
        // how many positions a row() without a count covers.
        f.count = int(sizeof(T) / sizeof(int));
    }
    return f;
}

// The lambda captures nothing, which lets it convert to the plain function pointer makeField
// expects. The member's spelling becomes the name that FindParamField looks up.
#define FIELD(n) makeField<decltype(WizardPara::n)>(#n, [](WizardPara& w) -> void* { return &w.n; })

// Chained set-up of one table row.
struct B {
    ParamField f;
    B(ParamField field) : f(std::move(field)) {}
    B& init(int v, int onlyElement = -1) { f.newValue = v; f.newOnlyElement = onlyElement; return *this; }
    // Assigns the whole rule, so unstored() has to come after it in a chain, as for gamma; called
    // earlier, its mark would be overwritten.
    B& rule(int lo, int hi, int otherwise) { f.rule = {true, lo, hi, otherwise}; return *this; }
    B& ruleAlso(int also, int lo, int hi, int otherwise) { f.rule = {true, lo, hi, otherwise, true, also}; return *this; }
    // Does not switch the range rule on: this value is for SetUnstoredValues, which puts it in
    // every element of the field.
    B& unstored(int v) { f.rule.hasUnstored = true; f.rule.unstored = v; return *this; }
    // Ties count elements of the field, from first on, to the row's positions from pos on; without
    // a count it runs to the field's end. For output_initial_state, elements 0-2 go to system7
    // positions 4-6, element 3 to position 8 and elements 4-8 to positions 14-18.
    B& row(const char* r, int pos, int first = 0, int count = -1, RowUse use = RowUse::LoadAndSave)
    {
        f.rows.push_back({r, pos, first, count < 0 ? f.count - first : count, use});
        return *this;
    }
    // item is the sort key in the dump line, not a count; fields that leave it unset stay out of
    // the line. entry is the label's number for LanStr.
    B& dump(int item, int entry, int entryMode4 = -1) { f.dump.item = item; f.dump.entry = entry; f.dump.entryMode4 = entryMode4; return *this; }
    B& dumpText(int item, const char* text) { f.dump.item = item; f.dump.text = text; return *this; }
    // The text must end with its colon, as the dump adds none to a list. count may be less than
    // the field holds (output_order has 9 elements and shows 8) but never more, because the dump
    // reads that many elements unchecked.
    B& dumpList(int item, const char* text, int count) { f.dump.item = item; f.dump.text = text; f.dump.list = true; f.dump.count = count; return *this; }
    B& dumpEntryList(int item, int entry, int count) { f.dump.item = item; f.dump.entry = entry; f.dump.colonAfterEntry = true; f.dump.list = true; f.dump.count = count; return *this; }
    B& dumpOffset(int offset) { f.dump.offset = offset; return *this; }
    // Ends a chain: each call returned the same temporary by reference, and this copies the
    // finished field out while that temporary still exists.
    operator ParamField() const { return f; }
};

std::vector<ParamField> buildTable()
{
    constexpr RowUse LoadOnly = RowUse::LoadOnly;
    constexpr RowUse SaveOnly = RowUse::SaveOnly;
    constexpr RowUse Both = RowUse::LoadAndSave;
    // Row positions are the storage format, so moving one changes the meaning of rows already
    // stored. Fields without a row(), such as io_count, have no stored value, and trigInDelay
    // stores only 8 of its 9 elements. Position 0 of numFailDetect is split on purpose: it loads
    // into system_function and is saved from system_function_set, so a new mode can be stored
    // while the one in force stays. Table order also counts for fields sharing a dump item:
    // front_mold_timelen is shown before front_auto_check_time.
    std::vector<ParamField> t = {
        B(FIELD(expose_time)).rule(0, 10000, 30).row("exposeTime", 0, 0, 4).row("system5", 0, 4, 2).row("system6", 0, 6, 2)
            .dumpList(10, "相机曝光:", 8),
        B(FIELD(adjust_plus)).rule(0, 10000, 32).row("adjustPlus", 0, 0, 4).row("system5", 2, 4, 2).row("system6", 2, 6, 2)
            .dumpList(11, "增益调节:", 8),
        B(FIELD(sharp)).rule(0, 10000, 0).row("sharp", 0, 0, 4).row("system5", 4, 4, 2).row("system6", 4, 6, 2)
            .dumpList(12, "清晰度:", 8),
        B(FIELD(contrast)).rule(1, 10000, 100).row("contrast", 0, 0, 4).row("system5", 6, 4, 2).row("system6", 6, 6, 2)
            .dumpList(13, "真实度:", 8),
        B(FIELD(gamma)).rule(0, 10000, 100).unstored(100).row("numAllDetect", 0).dumpList(14, "Gamma:", 8),
        B(FIELD(trigInDelay)).row("trigInDelay", 0, 0, 8).dumpList(1, "相机输入信号的检测延时:", 9),
        B(FIELD(detect_input)).dumpList(46, "每次检测对应输入信号:", 9),
        B(FIELD(detect_output)).dumpList(47, "每次检测对应输出信号:", 9),
        B(FIELD(input_initial_state)),
        B(FIELD(output_initial_state)).row("system7", 4, 0, 3).row("system7", 8, 3, 1).row("system7", 14, 4, 5)
            .dumpList(48, "输出信号初始状态:", 9),
        B(FIELD(semi_auto)).row("system1", 0).dump(6, 174),
        B(FIELD(detect_enable)).init(1, 1),
        B(FIELD(enabe_two_test)).row("system1", 2).dump(7, 177),
        B(FIELD(enable_stop_mold)).row("system1", 4).row("system9", 13).dump(49, 179),
        B(FIELD(enable_stop_thimble)).row("system10", 19).dump(62, 643),
        B(FIELD(enable_correct)).rule(-1, 0, -1).row("system1", 3).dump(8, 176).dumpOffset(1),
        B(FIELD(mold_cutoff)).row("system2", 0).dump(50, 178),
        B(FIELD(is_psw_used)).row("isPswUsed", 0).dump(9, 170),
        B(FIELD(enable_template_update)).row("system4", 0).dump(84, 400),
        B(FIELD(enable_product_detect)).row("system1", 1).dump(5, 175, 510),
        B(FIELD(recheck_delay)).row("system9", 17),
        B(FIELD(continuous_ng_num)).row("system9", 18),
        B(FIELD(serial_count)),
        B(FIELD(max_mold_num)).rule(1, 100, 10).row("system2", 1).dump(71, 185),
        B(FIELD(ng_max_num)).rule(0, 20000, 0).row("system2", 3).dump(72, 186),
        B(FIELD(ok_record_max_num)).rule(0, 20000, 0).row("system1", 7).dump(73, 187),
        B(FIELD(location_level)).ruleAlso(0, 30, 9999, 600).row("system2", 15).dump(69, 243),
        B(FIELD(capture_speed)).rule(0, 100, 12).row("system2", 16).dump(17, 244),
        B(FIELD(difference_multiplier)).rule(0, 4, 0).row("system3", 2).dump(66, 188),
        B(FIELD(auto_cancel_timelen)).rule(0, 10000, 0).row("system3", 8).dump(70, 189),
        B(FIELD(front_mold_timelen)).dumpList(2, "NG自动重检次数:", 1),
        B(FIELD(front_auto_check_time)).rule(0, 10000, 0).row("system1", 6).dumpList(2, "NG自动重检次数:", 1),
        B(FIELD(thimble_pulse)).rule(0, 10000, 0).row("system2", 4).dump(39, 168),
        B(FIELD(mold_pulse)).rule(0, 10000, 0).row("system2", 5).dump(40, 169),
        B(FIELD(output4_pulse)).row("system13", 3),
        B(FIELD(input_timeout_len)).rule(0, 100000000, 60).row("system2", 17).dump(38, 336),
        B(FIELD(shake_erase_time)).row("system6", 8).dump(42, 524),
        B(FIELD(timing_alarm)).row("system9", 8),
        B(FIELD(skip_detect_num)).rule(1, 100, 0).row("system9", 9).dump(43, 571),
        B(FIELD(minimum_size)).rule(1, 100, 3).row("system4", 13).dump(3, 22),
        B(FIELD(minimum_area)).rule(0, 100000, 100).unstored(100).row("system4", 14).dump(4, 24),
        B(FIELD(enable_cutoff_ontime)).row("system2", 8).dump(51, 192),
        B(FIELD(enable_stop_not_alarm)).row("system2", 6).dump(52, 190),
        B(FIELD(enable_mold_not_alarm)).row("system10", 17).dump(53, 642),
        B(FIELD(enable_output_thimble_pulse)).row("system3", 0).dump(44, 203),
        B(FIELD(is_cut_ontime)).row("system2", 7).dump(56, 193),
        B(FIELD(is_cut_ontime_thimble)).row("system8", 17).dump(57, 513),
        B(FIELD(enable_ok_ng_pulse)).row("system5", 8).dump(63, 202),
        B(FIELD(enable_ok_mold_ng_thimble)).row("system12", 16).dump(55, 645),
        B(FIELD(enable_cut_thimble_alarm)).row("system5", 10).dump(59, 515),
        B(FIELD(enable_cut_mold_alarm)).row("system5", 12).dump(60, 562),
        B(FIELD(enable_separate_ok_ng)).row("system9", 14).dump(54, 1013),
        B(FIELD(enable_mold_ng_output4)).row("system13", 2),
        B(FIELD(enable_pass_protect)).row("system2", 9).dump(77, 194),
        B(FIELD(enable_template_protect)).row("system2", 10).dump(78, 341),
        B(FIELD(enable_ignore_protect)).row("system2", 11).dump(79, 342),
        B(FIELD(enable_stop_protect)).row("system6", 11).dump(80, 556),
        B(FIELD(enable_disarm_before_open)).row("system3", 1).dump(58, 195),
        B(FIELD(enable_defect_detect)).row("system3", 3).dump(27, 196),
        B(FIELD(enable_spot_detect)).row("system3", 4).dump(28, 197),
        B(FIELD(enable_ignore_area)).row("system3", 5).dump(29, 198),
        B(FIELD(enable_manual_edit)).row("system3", 6).dump(30, 199),
        B(FIELD(enable_display_detail)).row("system3", 7).dump(26, 200),
        B(FIELD(enable_trigger_safety)).row("system3", 10).dump(64, 265),
        B(FIELD(enable_one_not_mold)).row("system3", 9),
        B(FIELD(enable_auto_area)).row("system1", 8).dump(76, 191),
        B(FIELD(enable_statistics)).row("system6", 9).dump(86, 554),
        B(FIELD(enable_mold_backup)).row("system2", 13).dump(45, 334),
        B(FIELD(location_adge)).rule(1, 8000, 8000).row("system2", 14).dump(65, 213),
        B(FIELD(template_is_ng)).row("system7", 10).dump(81, 457),
        B(FIELD(enable_roi_display)).row("system7", 12).dump(83, 470),
        B(FIELD(enable_cavity_display)).row("system7", 13).dump(87, 471),
        B(FIELD(enable_log)).row("system8", 18).dump(88, 558),
        B(FIELD(enable_skip_detect)).row("system9", 10).dump(89, 572),
        B(FIELD(hide_ng_num)).row("system6", 10).dump(95, 653),
        B(FIELD(enable_camera_check)).row("system11", 16).dump(91, 586),
        B(FIELD(enable_io_warn)).row("system11", 17),
        B(FIELD(ignore_thimble_num)).row("system13", 5),
        B(FIELD(serial_port)).rule(0, 100, 0).row("system7", 0).dumpText(37, "端口号"),
        B(FIELD(enable_color_camera)).row("system7", 1).dump(20, 270),
        B(FIELD(enable_gray_channel)).row("system7", 2).dump(21, 271),
        B(FIELD(prohibit_optimize)).row("system7", 7).dump(19, 337),
        B(FIELD(min_spot)).rule(1, 100, 3).row("system2", 2).dump(67, 181),
        B(FIELD(snap_shot)).row("system7", 3).dump(75, 272),
        B(FIELD(factory_param)).row("system7", 9).dump(74, 254),
        B(FIELD(system_function)).rule(0, 5, 0).row("numFailDetect", 0, 0, 1, LoadOnly),
        B(FIELD(system_function_set)).row("numFailDetect", 0, 0, 1, SaveOnly),
        B(FIELD(mold_side)).row("numFailDetect", 1),
        B(FIELD(pre_cut_time)).rule(0, 10000, 0).row("system1", 5).dump(41, 166),
        B(FIELD(enable_auto_exposure)).row("numFailDetect", 2),
        B(FIELD(enable_auto_wdr)).row("numFailDetect", 3).dump(18, 388),
        B(FIELD(save_ok_record)).row("numFailDetect", 4),
        B(FIELD(save_test_images)).row("system11", 19).dump(82, 201),
        B(FIELD(enable_separate_signal)).row("system9", 11).dump(90, 1007),
        B(FIELD(enable_black_area)).row("numFailDetect", 5).dump(31, 390),
        B(FIELD(enable_white_area)).row("numFailDetect", 6).dump(32, 391),
        B(FIELD(enable_white_number)).row("system7", 19).dump(33, 520),
        B(FIELD(enable_black_number)).row("system13", 1).dump(34, 561),
        B(FIELD(enable_similarity)).row("numFailDetect", 7).dump(36, 397),
        B(FIELD(enable_distance)).row("system9", 12).dump(35, 581),
        B(FIELD(rotate_angle)).rule(0, 180, 0).row("system5", 9).dump(68, 403),
        // Every spare position is written with this value; the last one read wins.
        B(FIELD(spare_value)).rule(0, 100000000, 0).row("system8", 19).row("system13", 4)
            .row("system13", 11).row("system13", 12).row("system13", 13).row("system13", 14).row("system13", 15)
            .row("system13", 16).row("system13", 17).row("system13", 18).row("system13", 19),
        B(FIELD(password)).row("password", 0),
        B(FIELD(days)).init(31).row("system13", 6),
        B(FIELD(lostUpanAlarm)).row("system13", 7),
        B(FIELD(useDiskSaveImage)).row("system13", 8),
        B(FIELD(enable_network)),
        B(FIELD(local_addr_1)).row("system4", 1),
        B(FIELD(mask_1)).row("system4", 5),
        B(FIELD(gateway_1)).row("system4", 9),
        B(FIELD(cnt_net_enable)).row("CntNet", 0),
        B(FIELD(CntNet_UseName)).row("CntNet_UseName", 0),
        B(FIELD(video_type)).init(1).row("CntNet", 1),
        B(FIELD(video_fps)).init(3).row("CntNet", 2),
        B(FIELD(enable_ng_video)).row("CntNet", 3),
        B(FIELD(enable_tel_info)).row("CntNet", 4),
        B(FIELD(CntNet_MsgTechName)).row("CntNet_MsgTechName", 0),
        B(FIELD(CntNet_MsgTechNum)).row("CntNet_MsgTechNum", 0),
        B(FIELD(CntNet_ProName)).row("CntNet_ProName", 0),
        B(FIELD(product_serial)).init(10000).row("CntNet", 7),
        B(FIELD(product_moldcavity)).init(6).row("CntNet", 5),
        B(FIELD(product_num)).init(1).row("CntNet", 6),
        B(FIELD(CntNet_Operator)).row("CntNet_Operator", 0),
        B(FIELD(system7_12)).row("system7", 11),
        B(FIELD(custom_detect_num)).init(2).rule(2, 8, 2).row("system8", 0).dumpText(96, "自定义检测数"),
        B(FIELD(output_detect)).row("system9", 0).dumpList(98, "输出对应的检测号:", 8),
        B(FIELD(custom_input)).row("system8", 1).dumpList(99, "每次检测对应的输入信号:", 8),
        B(FIELD(custom_cut_mode)).row("system8", 9).dumpList(100, "每次检测对应的切断方式:", 8),
        B(FIELD(output_order)).dumpList(101, "排列输出的顺序:", 8),
        B(FIELD(input_name_order)).row("system10", 0).dumpList(102, "输入名称排序:", 8),
        B(FIELD(output_name_order)).row("system10", 8).dumpList(103, "输出名称排序:", 8),
        B(FIELD(io_count)),
        B(FIELD(detect_out_of_order)).row("system11", 18).dumpText(97, "检测不按顺序"),
        B(FIELD(enable_ext_trigger)).row("system5", 11).dump(22, 519),
        B(FIELD(refresh_after_detect)).row("system9", 16).dump(23, 657),
        B(FIELD(no_refresh_after_alarm)).row("system9", 19).dump(24, 659),
        B(FIELD(system10_17)).row("system10", 16),
        B(FIELD(system11_table1)).row("system11", 0, 0, 8),
        B(FIELD(system11_table2)).row("system11", 8, 0, 8),
        // Each mirror list is shown under its own label (horizontal 565, vertical 566).
        B(FIELD(horizontal_mirror)).row("system12", 0).dumpEntryList(15, 565, 8),
        B(FIELD(vertical_mirror)).row("system12", 8).dumpEntryList(16, 566, 8),
        B(FIELD(para_group)),
        B(FIELD(enable_image_adjust)).row("system10", 18).dump(92, 644),
        B(FIELD(show_capture_mode)).row("system12", 17).dump(93, 652),
        B(FIELD(enable_detect_cycle)).row("system12", 20).dumpText(94, "启用检测周期"),
        B(FIELD(alarm_sync_thimble)).row("system13", 0).dump(61, 660),
        B(FIELD(ng_to_continuous)).row("system12", 18).dump(85, 1011),
        B(FIELD(timed_continuous)).row("system12", 19).dump(25, 1012),
        B(FIELD(roi_ng_warn_count)).init(2).row("system9", 15),
        B(FIELD(camera_pair)).row("system13", 9),
        B(FIELD(camera_pair_output)).row("system13", 10),
    };
    // The UI language is a global, stored with the record in system2.
    ParamField lan;
    lan.name = "gLan";
    // Ignores the record passed in. The global mark below matters for that reason: without it,
    // constructing any WizardPara would overwrite the language in use.
    lan.at = [](WizardPara&) -> void* { return &gLan; };
    lan.global = true;
    // Only 0, 1 and 2 are languages; a stored 5 falls back to 0, simplified Chinese.
    lan.rule = {true, 0, 2, 0};
    // Fills the place in system2 between enable_ignore_protect at 11 and enable_mold_backup at 13.
    lan.rows.push_back({"system2", 12, 0, 1, Both});
    t.push_back(lan);
    return t;
}

}  // namespace

const std::vector<ParamField>& WizardParaFields()
{
    // Built at the first call and const from then on, so the field pointers given out by
    // FindParamField and RowSlots stay valid.
    static const std::vector<ParamField> table = buildTable();
    return table;
}

// Compares names exactly, case included, and returns null for an unknown one. The global gLan can
// be found too.
const ParamField* FindParamField(const char* name)
{
    for (const ParamField& f : WizardParaFields()) {
        if (qstrcmp(f.name, name) == 0)
            return &f;
    }
    return nullptr;
}

// The row's length is its highest used position plus one, so gaps count as well. system12 has two
// lists of 8 in 0-15 and single values up to position 20, which gives 21. A name the table does
// not have gives 0.
int RowCount(const QString& row)
{
    int count = 0;
    for (const ParamField& f : WizardParaFields()) {
        for (const RowPlacement& p : f.rows) {
            if (row == QLatin1String(p.row))
                count = std::max(count, p.position + p.count);
        }
    }
    return count;
}

// The outer index is the position in the row, the inner list the elements tied to it. An empty
// list marks a position with no int field, and a text row has only such positions. numFailDetect
// position 0 has two slots, one LoadOnly and one SaveOnly, so callers must look at use before
// reading or writing.
std::vector<std::vector<RowSlot>> RowSlots(const QString& row)
{
    std::vector<std::vector<RowSlot>> positions(RowCount(row));
    for (const ParamField& f : WizardParaFields()) {
        if (f.type != ParamType::Int)
            continue;
        for (const RowPlacement& p : f.rows) {
            if (row != QLatin1String(p.row))
                continue;
            // For expose_time in system5, position 0 gets element 4 and position 1 element 5. The
            // index needs no check, since RowCount took its maximum over these same placements.
            for (int i = 0; i < p.count; ++i)
                positions[p.position + i].push_back({&f, p.first + i, p.use});
        }
    }
    return positions;
}

const QStringList& LoadRowOrder()
{
    // The order matters for a value kept in more than one row: enable_stop_mold is in system1 and
    // system9, and system9 comes later here. A new row needs a place in both this list and the
    // save list.
    static const QStringList order = {
        "trigInDelay", "exposeTime", "adjustPlus", "numFailDetect", "numAllDetect", "isPswUsed", "password",
        "system1", "system2", "system3", "system4", "sharp", "contrast", "system5", "system6", "system7",
        "system8", "system9", "system10", "system11", "system12", "system13", "CntNet", "CntNet_UseName",
        "CntNet_MsgTechName", "CntNet_MsgTechNum", "CntNet_ProName", "CntNet_Operator"};
    return order;
}

const QStringList& SaveRowOrder()
{
    // The same 28 names as in the load order, with sharp and contrast moved up behind exposeTime.
    static const QStringList order = {
        "trigInDelay", "exposeTime", "sharp", "contrast", "adjustPlus", "numFailDetect", "numAllDetect",
        "isPswUsed", "password", "system1", "system2", "system3", "system4", "system5", "system6", "system7",
        "system8", "system9", "system10", "system11", "system12", "system13", "CntNet", "CntNet_UseName",
        "CntNet_MsgTechName", "CntNet_MsgTechNum", "CntNet_ProName", "CntNet_Operator"};
    return order;
}

const QStringList& TextRows()
{
    // These are the rows of the table's char fields. RowSlots yields no slots for them, so they
    // have to be told apart by name; a new text field's row belongs here as well.
    static const QStringList rows = {"password", "CntNet_UseName", "CntNet_MsgTechName", "CntNet_MsgTechNum",
                                     "CntNet_ProName", "CntNet_Operator"};
    return rows;
}
