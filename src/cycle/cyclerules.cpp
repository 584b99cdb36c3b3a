/*
 * Holds the cycle's decisions as functions of the settings and their arguments, with no state of
 * their own. Most answers about outputs go through Holds, which looks the rule up in one table, so
 * a changed condition is edited there and not at its callers.
 */
#include "cycle/cyclerules.h"

#include "core/catalogue.h"
#include "core/wizardpara.h"

#include <initializer_list>

// These numbers count from 1; PositionOutput subtracts 1 to get the output index.
const int OutputNo[8] = {2, 4, 5, 6, 7, 8, 9, 1};

// In functions 1 and 2 stages alternate between the two classes: stage 2 gives 0 and stage 3 gives
// 1. Other functions use the stage itself.
int StageClass(int systemFunction, int stage)
{
    return (systemFunction == 1 || systemFunction == 2) ? (stage & 1) : stage;
}

int LastStage(int systemFunction, int dNum)
{
    return systemFunction == 4 ? dNum - 1 : 1;
}

// The last position in use and any position out of range share the final table entry, output 0.
// Example: with dNum 6, position 2 gives 5 - 1 = 4 and position 5 gives 0.
int PositionOutput(int pos, int dNum)
{
    if (pos == dNum - 1 || pos < 0 || pos > 7)
        return OutputNo[7] - 1;
    return OutputNo[pos] - 1;
}

// Passing -1 searches from the first position. The result -1 means that no later position is
// active.
int NextActivePosition(const WizardPara& para, int pos)
{
    for (int n = pos + 1; n < 8; ++n)
        if (n >= 0 && para.detect_input[n] != -1)
            return n;
    return -1;
}

// Unlike NextActivePosition this stops at dNum and returns 0 when nothing follows. After a pos of
// -1, a 0 can also be a real match.
int NextOrderedPosition(const WizardPara& para, int pos, int dNum)
{
    for (int n = pos + 1; n < dNum && n < 8; ++n)
        if (n >= 0 && para.output_order[n] != -1)
            return n;
    return 0;
}

namespace {

using Field = int WizardPara::*;

struct RuleRow {
    OutputRule rule;
    bool anyOn;  // true: holds when any field is on; false: when every field is off
    std::initializer_list<Field> fields;
};

// The one table of the output predicates.
const RuleRow kRules[] = {
    {OutputRule::ClampMayBeForcedAtStart, false,
     {&WizardPara::pre_cut_time, &WizardPara::enable_cut_mold_alarm, &WizardPara::enable_mold_not_alarm}},
    {OutputRule::ProductStageDoesNotStop, true,
     {&WizardPara::enable_stop_not_alarm, &WizardPara::enable_separate_ok_ng}},
    {OutputRule::EjectorControlled, false,
     {&WizardPara::enable_cutoff_ontime, &WizardPara::enable_stop_not_alarm, &WizardPara::enable_separate_ok_ng}},
    {OutputRule::MouldStageStops, false, {&WizardPara::enable_mold_not_alarm}},
    {OutputRule::ProductCutsEjectorAtStart, true,
     {&WizardPara::enable_stop_not_alarm, &WizardPara::enable_cut_thimble_alarm, &WizardPara::enable_separate_ok_ng}},
    {OutputRule::ManualNgForcesClamp, false,
     {&WizardPara::enable_mold_not_alarm, &WizardPara::enable_cut_mold_alarm}},
    {OutputRule::ProductNgForcesClamp, false,
     {&WizardPara::pre_cut_time, &WizardPara::enable_cut_mold_alarm, &WizardPara::enable_separate_signal}},
};

}  // namespace

// Example: EjectorControlled is an all-off rule, so one of its three fields being on makes it
// false. A rule without a table row counts as false.
bool Holds(OutputRule rule, const WizardPara& para)
{
    for (const RuleRow& row : kRules) {
        if (row.rule != rule)
            continue;
        bool any = false;
        for (Field f : row.fields)
            any = any || para.*f != 0;
        return row.anyOn ? any : !any;
    }
    return false;
}

bool StopsWithAlarm(const WizardPara& para, int stageClass)
{
    if (para.system_function == 4)
        return true;
    if (stageClass == 0)
        return !Holds(OutputRule::ProductStageDoesNotStop, para);
    return Holds(OutputRule::MouldStageStops, para);
}

QString AlarmLine(const bool* cameraOk, int count, bool manualCause)
{
    QString text;
    for (int c = 0; c < count; ++c)
        if (!cameraOk[c])
            text += LanStr(151).arg(c + 1);
    // Removes the final character of the last camera's entry. When no camera failed the text is
    // empty and this does nothing.
    text.chop(1);
    text += LanStr(152);
    if (manualCause)
        text.prepend(QStringLiteral("手动抓拍导致"));
    return text;
}

QRect CountdownArea(double layoutScaleX, double layoutScaleY, bool narrowScreen)
{
    const int left = int(layoutScaleX * (narrowScreen ? 270 : 520));
    const int top = int(5 * layoutScaleY);
    const int right = left + (narrowScreen ? 39 : 129);
    const int bottom = top + (narrowScreen ? 17 : 35);
    // A QRect built from two corners includes both, so the area is 40 by 18 on a narrow screen and
    // 130 by 36 otherwise. The scales move it but do not resize it.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

bool CountdownRunsOut(float& seconds)
{
    // The limit lies just above one step so that float rounding cannot add an extra tick. Example:
    // 0.3 goes to 0.2, then 0.1, and the third call returns true without changing it.
    if (seconds > 0.11f) {
        seconds -= 0.1f;
        return false;
    }
    return true;
}
