/*
 * Builds one line of text that tells what differs between two sets of settings. SettingsChangeLine
 * walks the table from Rows in order; Word reads a row's value from both copies by field name, and
 * a difference appends a clause in the wording the row's Clause selects. Camera and password rows
 * compare their members directly instead. The texts come from the catalogue, and nothing is kept
 * between calls but the constant table.
 */
#include "settings/confirmrecord.h"

#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "core/wizardparafields.h"

#include <cstring>
#include <vector>

namespace {

enum class Clause {
    Number,        // entry 245 with the label, old and new value
    Format,        // the row's own entry with the label, old and new value
    Switch,        // entry 240 with the label, then "active" / "deactive"
    SwitchZeroOn,  // as Switch, active when the new value is 0 (enable_correct)
    SwitchClamp,   // as Switch with "Prohibit to clamp" / "Allow to clamp"
    Camera,        // five clauses per camera slot
    Password       // entry 249 alone
};

// One table entry. A Camera row has a null field, since its values are read straight from the
// per-slot arrays and must not reach the lookup by name.
struct Row {
    const char* field;
    int element;
    Clause clause;
    int label;          // catalogue entry of the label (-1: MoldSideLabel)
    int format = -1;    // Format clauses
};

// The order of the rows is the order of the clauses in the line. The table is built once and holds
// entry numbers rather than texts, so each label is looked up when a line is made.
const std::vector<Row>& Rows()
{
    using C = Clause;
    static const std::vector<Row> rows = {
        {"trigInDelay", 0, C::Format, 263, 236},
        {"trigInDelay", 1, C::Format, 264, 236},
        {"front_auto_check_time", 0, C::Format, 264, 239},
        {"minimum_size", 0, C::Number, 22},
        {"minimum_area", 0, C::Number, 24},
        {"semi_auto", 0, C::Switch, 174},
        {"enable_product_detect", 0, C::Switch, 175},
        {"enable_correct", 0, C::SwitchZeroOn, 176},
        {"enabe_two_test", 0, C::Switch, 177},
        {"enable_template_update", 0, C::Switch, 400},
        {nullptr, 0, C::Camera, 0},
        {"capture_speed", 0, C::Number, 244},
        {"enable_color_camera", 0, C::Switch, 270},
        {"enable_gray_channel", 0, C::Switch, 271},
        {"enable_auto_exposure", 0, C::Switch, 387},
        {"enable_auto_wdr", 0, C::Switch, 388},
        {"prohibit_optimize", 0, C::Switch, 337},
        {"enable_ext_trigger", 0, C::Switch, 519},
        {"enable_defect_detect", 0, C::Switch, 196},
        {"enable_spot_detect", 0, C::Switch, 197},
        {"enable_ignore_area", 0, C::Switch, 198},
        {"enable_manual_edit", 0, C::Switch, 199},
        {"enable_display_detail", 0, C::Switch, 200},
        {"enable_black_area", 0, C::Switch, 390},
        {"enable_white_area", 0, C::Switch, 391},
        {"enable_white_number", 0, C::Switch, 520},
        {"enable_similarity", 0, C::Switch, 397},
        {"serial_port", 0, C::Number, 269},
        {"input_timeout_len", 0, C::Number, 336},
        {"pre_cut_time", 0, C::Number, 166},
        {"thimble_pulse", 0, C::Number, 168},
        {"mold_pulse", 0, C::Number, 169},
        {"enable_output_thimble_pulse", 0, C::Number, 203},
        {"enable_mold_backup", 0, C::Number, 334},
        {"output_initial_state", 0, C::Number, 273},
        {"output_initial_state", 1, C::Number, 274},
        {"output_initial_state", 2, C::Number, 275},
        {"output_initial_state", 3, C::Number, 281},
        {"mold_side", 0, C::Number, -1},
        {"timing_alarm", 0, C::Number, 1010},
        {"skip_detect_num", 0, C::Number, 571},
        {"mold_cutoff", 0, C::Switch, 178},
        {"enable_stop_mold", 0, C::SwitchClamp, 179},
        {"enable_cutoff_ontime", 0, C::Switch, 192},
        {"enable_stop_not_alarm", 0, C::Switch, 190},
        {"enable_separate_ok_ng", 0, C::Switch, 1013},
        {"enable_mold_not_alarm", 0, C::Switch, 642},
        {"is_cut_ontime", 0, C::Switch, 193},
        {"enable_disarm_before_open", 0, C::Switch, 195},
        {"enable_trigger_safety", 0, C::Switch, 265},
        {"enable_ok_ng_pulse", 0, C::Switch, 202},
        {"max_mold_num", 0, C::Number, 185},
        {"ng_max_num", 0, C::Number, 186},
        {"ok_record_max_num", 0, C::Number, 187},
        {"difference_multiplier", 0, C::Number, 188},
        {"auto_cancel_timelen", 0, C::Number, 189},
        {"location_adge", 0, C::Number, 213},
        {"location_level", 0, C::Number, 243},
        {"min_spot", 0, C::Number, 181},
        {"rotate_angle", 0, C::Number, 403},
        {"enable_camera_check", 0, C::Switch, 586},
        {"enable_io_warn", 0, C::Switch, 591},
        {"enable_skip_detect", 0, C::Switch, 572},
        {"enable_pass_protect", 0, C::Switch, 194},
        {"enable_template_protect", 0, C::Switch, 341},
        {"enable_ignore_protect", 0, C::Switch, 342},
        {"enable_auto_area", 0, C::Switch, 191},
        {"save_ok_record", 0, C::Switch, 389},
        {"is_psw_used", 0, C::Switch, 170},
        {"password", 0, C::Password, -1},
    };
    return rows;
}

// A name that FindParamField does not find reads as 0 in both copies, so its row yields no clause
// and gives no sign of it: a name in the table must match the field list exactly. The element is
// not checked here and must lie within the field.
int Word(const WizardPara& p, const char* field, int element)
{
    const ParamField* f = FindParamField(field);
    return f ? f->ints(p)[element] : 0;
}

QString Changed(int format, const QString& label, int from, int to)
{
    // Each arg fills the lowest-numbered place marker left, so the label, the old value and the
    // new value go in that order. A label must therefore hold no marker of its own.
    return LanStr(format).arg(label).arg(from).arg(to);
}

}  // namespace

QString MoldSideLabel()
{
    return LanStr(376) + QLatin1Char('/') + LanStr(377) + QLatin1Char('/') + LanStr(383);
}

QString SettingsChangeLine(const WizardPara& old, const WizardPara& now)
{
    // The opening text is there from the start, so two equal sets of settings return it alone, not
    // an empty line.
    QString line = LanStr(235);
    for (const Row& r : Rows()) {
        if (r.clause == Clause::Password) {
            // The comparison stops at the terminating null or at the end of the array, so bytes
            // left behind a shorter password do not count as a change. The clause carries neither
            // the old nor the new password.
            if (std::strncmp(old.password, now.password, sizeof(old.password)) != 0)
                line += LanStr(249);
            continue;
        }
        if (r.clause == Clause::Camera) {
            // The formats stand in the same order as the values in was and is, because k indexes
            // all three. Gamma going from 1 to 2 in slot 2 gives entry 365 with "3", 1 and 2: the
            // slot is counted from 1 in the text.
            static const int formats[5] = {237, 238, 246, 247, 365};
            for (int s = 0; s < 8; ++s) {
                const int was[5] = {old.expose_time[s], old.adjust_plus[s], old.sharp[s], old.contrast[s], old.gamma[s]};
                const int is[5] = {now.expose_time[s], now.adjust_plus[s], now.sharp[s], now.contrast[s], now.gamma[s]};
                for (int k = 0; k < 5; ++k) {
                    if (was[k] != is[k])
                        line += Changed(formats[k], QString::number(s + 1), was[k], is[k]);
                }
            }
            continue;
        }
        const int from = Word(old, r.field, r.element);
        const int to = Word(now, r.field, r.element);
        // Only changed values get past here, so the switch below needs to look at the new value
        // alone. For trigInDelay element 1 going from 50 to 80, entry 236 is filled with label
        // 264, 50 and 80.
        if (from == to)
            continue;
        const QString label = r.label >= 0 ? LanStr(r.label) : MoldSideLabel();
        switch (r.clause) {
        case Clause::Number: line += Changed(245, label, from, to); break;
        case Clause::Format: line += Changed(r.format, label, from, to); break;
        // Any value but 0 counts as on, so a change from 1 to 2 still adds a clause, with entry
        // 250.
        case Clause::Switch: line += LanStr(240).arg(label) + LanStr(to != 0 ? 250 : 251); break;
        // The test is turned round: enable_correct going from 1 to 0 is written with entry 250,
        // the one the other switches use for on.
        case Clause::SwitchZeroOn: line += LanStr(240).arg(label) + LanStr(to == 0 ? 250 : 251); break;
        case Clause::SwitchClamp: line += LanStr(240).arg(label) + LanStr(to != 0 ? 252 : 253); break;
        // Camera and Password rows were dealt with above and do not come this far.
        default: break;
        }
    }
    return line;
}
