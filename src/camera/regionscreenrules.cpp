/*
 * Works out what the region screen should do from the values passed in; nothing is kept between
 * calls. The stage, control, stepping and alarm functions only compute an answer, which the caller
 * has to apply. The two template file functions go further: they list a stage's folder and delete
 * files in it, but leave the valid flags and template counts for the caller to update. Slots and
 * stages count from 0, and -1 stands for no slot or no output.
 */
#include "camera/regionscreenrules.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/wizardpara.h"

namespace RegionScreen {

int EditStageOnOpen(int curStage, const WizardPara& para, int dNum, bool alarm)
{
    int b = curStage;
    if (alarm)
        return b;
    switch (para.system_function) {
    case 0:
    case 3:
        if (!para.detect_enable[0])
            return 1;
        return para.enabe_two_test ? 0 : b;
    case 1:
    case 2: {
        const int side = para.mold_side;
        // Stages go in pairs here, 0 and 1 for side 0, 2 and 3 for side 1. On side 1 both 0 and 1
        // lead to 2.
        if (b == 0 || b == 1) {
            if (side == 1)
                b = 2;
        } else if (para.enabe_two_test) {
            // Goes back one pair, then a second one if side 0 is still not reached: stage 5
            // becomes 3, then 1. On side 1 stage 5 stops at 3, while 2 and 3 would drop to 0 and 1
            // and are put back to 2.
            b -= 2;
            if (side == 0 && b > 1)
                b -= 2;
            else if (side == 1 && b <= 1)
                b = 2;
        } else if (side == 0) {
            b -= 2;
        }
        // An even stage gives way to the odd one after it when detect_enable[0] is off. This can
        // reach dNum, so the range test comes last: with dNum 3, stage 2 becomes 3 and the result
        // is 0.
        if (!para.detect_enable[0] && b % 2 == 0)
            b += 1;
        return b >= 0 && b < dNum ? b : 0;
    }
    case 4:
        return curStage == 0 && !para.detect_enable[0] ? 1 : b;
    default:
        return b;
    }
}

unsigned VisibleControls(int source, int page, bool alarm, int cameras)
{
    unsigned shown = 1u << kSide;
    const auto show = [&shown](std::initializer_list<Control> controls) {
        for (Control c : controls)
            shown |= 1u << c;
    };
    const bool cameraChoice = cameras >= 2;
    switch (source) {
    case 0:
        show({kSource, kStage, kReturn, kPage});
        if (page == 1)
            show({kRect, kCircle, kPolygon, kHand, kCopy, kDelete, kDeleteAll});
        else
            show({kPrev, kNext, kDelTemp});
        if (page != 1 && alarm)
            show({kAuto});
        break;
    case 1:
        show({kSource});
        if (alarm)
            show({kAddTemp, kNoCheck, kHelp, kAuto, kReCheck});
        else
            show({kReturn});
        break;
    case 2:
    case 3:
    case 4:
        show({kSource, kStage, kReturn, kPrev, kNext});
        if (source == 2)
            show({kAddTemp});
        break;
    default:
        break;
    }
    if (cameraChoice && source >= 0 && source <= 4)
        show({kCamera});
    return shown;
}

namespace {

// The slot number of "template<n>.bmp"; -1 for another name.
int SlotOf(const QString& name)
{
    if (!name.startsWith(QLatin1String("template")) || !name.endsWith(QLatin1String(".bmp")))
        return -1;
    bool ok = false;
    // Eight characters stand before the number and four after it, so template12.bmp, 14 long,
    // leaves two. With no digits, as in template.bmp, toInt fails and the result is -1.
    const int n = name.mid(8, name.size() - 12).toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

}  // namespace

int SlotForFullLibrary(const QString& folder, int tempNum, QString* removed)
{
    QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("template*.bmp")}, QDir::Files);
    // Equal times are settled by name as text, template10.bmp before template2.bmp, so the choice
    // doesn't depend on the folder's listing order.
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        if (a.lastModified() != b.lastModified())
            return a.lastModified() < b.lastModified();
        return a.fileName() < b.fileName();
    });
    if (files.isEmpty())
        return -1;
    size_t pick = 0;
    if (files[0].fileName() == QLatin1String("template0.bmp")) {
        if (files.size() < 2)
            return -1;
        pick = 1;
    }
    const QFileInfo& oldest = files[qsizetype(pick)];
    const int slot = SlotOf(oldest.fileName());
    if (slot < 0)
        return -1;
    if (slot < tempNum)
        return slot;
    // Left from a library that was larger: it makes room for the last slot.
    QFile::remove(oldest.absoluteFilePath());
    if (removed)
        *removed = oldest.fileName();
    // With tempNum 5 and template7.bmp the oldest, that file goes and slot 4 is returned.
    return tempNum - 1;
}

QStringList DeleteAllTemplateFiles(const QString& folder)
{
    const QDir dir(folder);
    QStringList names = dir.entryList({QStringLiteral("template*")}, QDir::Files, QDir::Name);
    QStringList deleted;
    for (qsizetype k = 1; k < names.size(); ++k)
        if (QFile::remove(dir.filePath(names[k])))
            deleted << names[k];
    return deleted;
}

int StepTemplate(const int* valid, int tempNum, int index, int step)
{
    if (!valid || tempNum <= 0)
        return index;
    for (int k = 1; k <= tempNum; ++k) {
        // Adding tempNum before the second remainder keeps the slot positive: from 0 with step -1
        // in a library of 5, -1 becomes 4. The last round, k equal to tempNum, lands on index
        // again.
        const int i = ((index + step * k) % tempNum + tempNum) % tempNum;
        if (valid[i])
            return i;
    }
    return index;
}

int StepRecentNg(int index, int count, int step)
{
    const int kept = std::min(count, 3);
    if (kept <= 0)
        return 0;
    // The count may run past the ring: with count 7 only 3 frames are kept, so index 2 stepped by
    // 1 gives 0.
    return ((index + step) % kept + kept) % kept;
}

int StepRecord(int index, int count, int step)
{
    if (count <= 0)
        return index;
    return ((index + step) % count + count) % count;
}

NoCheckStep NoCheckFirstStep(const WizardPara& para, bool door, bool shownAll, bool shownOk, bool anyNg)
{
    if (!door && para.enable_disarm_before_open)
        return NoCheckStep::DoorFirst;
    if (shownAll)
        return NoCheckStep::AskAll;
    if (shownOk && anyNg)
        return NoCheckStep::SwitchToAlarmCamera;
    return NoCheckStep::AskOne;
}

ReCheckPlan ReCheckPlanFor(const WizardPara& para, int stage, int dNum)
{
    ReCheckPlan plan;
    int last = 1;
    plan.slot = stage;
    if (para.system_function == 1 || para.system_function == 2)
        plan.slot = stage & 1;
    else if (para.system_function == 4)
        last = dNum - 1;
    // In the pulse mode outputs 0 and 1 report OK pairs: switching one on is no forbid.
    if (para.enable_ok_ng_pulse)
        return plan;
    // The slot is set before the pulse return above, so the reset still works there without an
    // output. A stage between first and last, such as 1 of 4 in system_function 4, matches neither
    // branch and keeps -1.
    if (plan.slot == last && !para.enable_cut_mold_alarm && !para.enable_mold_not_alarm)
        plan.output = 0;
    else if (plan.slot == 0 && !para.enable_cutoff_ontime && !para.enable_stop_not_alarm &&
             !para.enable_cut_thimble_alarm && !para.enable_separate_ok_ng)
        plan.output = 1;
    return plan;
}

}  // namespace RegionScreen
