#include "core/wizardpara.h"

#include "core/wizardparafields.h"

#include <cstring>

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
        for (int i = 0; i < f.count; ++i)
            v[i] = (f.newOnlyElement < 0 || f.newOnlyElement == i) ? f.newValue : 0;
    }
}

WizardPara::~WizardPara() = default;

void WizardPara::ApplyLoadRules()
{
    for (const ParamField& f : WizardParaFields()) {
        if (!f.rule.active)
            continue;
        const RangeRule& r = f.rule;
        int* v = f.ints(*this);
        for (int i = 0; i < f.count; ++i) {
            const bool allowed = (v[i] >= r.lo && v[i] <= r.hi) || (r.hasAlso && v[i] == r.also);
            if (!allowed)
                v[i] = r.otherwise;
        }
        if (v == &system_function)
            system_function_set = system_function;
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
