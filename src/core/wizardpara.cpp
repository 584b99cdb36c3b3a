/*
 * Gives a record its start values, range-checks a loaded one and compares two, by walking the
 * field table instead of naming members, so a setting added to the table is covered here too.
 * Construction and comparison skip the fields marked global, which lie outside the record; the
 * range check takes them in.
 */
#include "core/wizardpara.h"

#include "core/wizardparafields.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <glog/logging.h>

int gLan = 0;
int gDNum = 0;
QString gaName[18];
char gSerialNB[8][100] = {"0", "0", "0", "0", "0", "0", "0", "0"};

WizardPara* gpWPara = nullptr;
WizardPara* gpWParaBak = nullptr;

WizardPara::WizardPara()
{
    for (const ParamField& f : WizardParaFields()) {
        if (f.global)
            continue;
        if (f.type == ParamType::Text) {
            std::memset(f.text(*this), 0, 100);
            continue;
        }
        int* v = f.ints(*this);
        // With init(1, 1) detect_enable starts as 0,1,0,0,0,0,0,0; a negative newOnlyElement gives
        // newValue to the whole field.
        for (int i = 0; i < f.count; ++i)
            v[i] = (f.newOnlyElement < 0 || f.newOnlyElement == i) ? f.newValue : 0;
    }
}

WizardPara::~WizardPara() = default;

namespace {

// The row an element is loaded from, for the log.
const char* RowOfElement(const ParamField& f, int element)
{
    for (const RowPlacement& p : f.rows) {
        if (p.use != RowUse::SaveOnly && element >= p.first && element < p.first + p.count)
            return p.row;
    }
    return "none";
}

}  // namespace

void WizardPara::ApplyLoadRules()
{
    for (const ParamField& f : WizardParaFields()) {
        if (!f.rule.active)
            continue;
        const RangeRule& r = f.rule;
        int* v = f.ints(*this);
        // One line per setting: the elements replaced, with the values they held.
        std::string replaced;
        std::string rows;
        for (int i = 0; i < f.count; ++i) {
            // location_level allows 30..9999 and also 0: a loaded 0 stays, a 12 becomes 600.
            const bool allowed = (v[i] >= r.lo && v[i] <= r.hi) || (r.hasAlso && v[i] == r.also);
            if (allowed)
                continue;
            replaced += (f.count > 1 ? " [" + std::to_string(i) + "]=" : std::string(" ")) + std::to_string(v[i]);
            const std::string row = RowOfElement(f, i);
            // Names each row once. The space and comma around the name keep system1 from being
            // taken for present when only system11 is.
            if (rows.find(" " + row + ",") == std::string::npos && !rows.ends_with(" " + row))
                rows += (rows.empty() ? " " : ", ") + row;
            v[i] = r.otherwise;
        }
        if (!replaced.empty())
            LOG(WARNING) << "setting " << f.name << " (row" << rows << "):" << replaced << " outside " << r.lo << ".."
                         << r.hi << ", " << r.otherwise << " used";
        // system_function_set has only a SaveOnly placement, so it gets its value here, after the
        // check; a save then writes back the mode in force.
        if (v == &system_function)
            system_function_set = system_function;
    }
}

void WizardPara::SetUnstoredValues()
{
    for (const ParamField& f : WizardParaFields()) {
        if (f.rule.hasUnstored)
            std::fill_n(f.ints(*this), f.count, f.rule.unstored);
    }
}

bool operator==(const WizardPara& a, const WizardPara& b)
{
    for (const ParamField& f : WizardParaFields()) {
        if (f.global)
            continue;
        if (f.type == ParamType::Text) {
            if (std::strncmp(f.text(a), f.text(b), 100) != 0)
                return false;
            continue;
        }
        if (std::memcmp(f.ints(a), f.ints(b), sizeof(int) * f.count) != 0)
            return false;
    }
    return true;
}
