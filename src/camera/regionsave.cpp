// Saving the region screen's edits: the record lines of what changed and the
// all-or-nothing store of the changed cameras.
#include "camera/regionsave.h"

#include <algorithm>
#include <memory>

#include <QSqlError>
#include <glog/logging.h>

#include "camera/regiondrawing.h"
#include "camera/viewtexts.h"
#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "uikit/kittexts.h"
#include "vision/cammerrecongnize.h"
#include "vision/cammersingleton.h"
#include "vision/packedparam.h"
#include "vision/regionfunctions.h"
#include "vision/regionrecordseams.h"
#include "vision/regiontable.h"

namespace {

constexpr int kStages = CammerSingleton::kStages;
// The masks are passed as rows of 50 matrices, so kMaxRoi has to equal 50 for the arrays in
// SaveData to fit CopyMasks.
constexpr int kRegions = CammerSingleton::kMaxRoi;

QString ShapeName(int type)
{
    return LanStr(type == CammerSingleton::kRect ? 74 : type == CammerSingleton::kCircle ? 75 : 76);
}

// Every function but these three, the area and count functions included, goes into the record
// under entry 25.
QString FunctionName(int function)
{
    return LanStr(function == kFuncSpot ? 15 : function == kFuncIgnore ? 17 : function == kFuncPosition ? 21 : 25);
}

bool SameShape(const CammerSingleton& a, const CammerSingleton& e, int s, int i)
{
    // The new record's type picks the shape array that is compared; the arrays of the other two
    // types have no say.
    switch (e.roi_type[s][i]) {
    case CammerSingleton::kRect:
        return a.rect_shape[s][i] == e.rect_shape[s][i];
    case CammerSingleton::kCircle:
        return a.circle_shape[s][i] == e.circle_shape[s][i];
    default:
        return a.polygon_shape[s][i] == e.polygon_shape[s][i];
    }
}

// ", Changing the ... from a to e" when the value changed, else nothing.
QString Change(int entry, int a, int e, bool* changed)
{
    if (a == e)
        return {};
    *changed = true;
    return LanStr(entry).arg(a).arg(e);
}

// The parameter part of a changed region, by its new function. The Spot window's
// byte 0 is its lowest grey and the Position region's P0 its least match, as the panel
// and the added-region line have them.
QString ParameterPart(const CammerSingleton& a, const CammerSingleton& e, int s, int i, bool* changed)
{
    // The panel's P0, P1 and P2 are stored as min_size, sensibility and max_area.
    const int p0a = a.min_size[s][i], p0e = e.min_size[s][i];
    const int p1a = a.sensibility[s][i], p1e = e.sensibility[s][i];
    const int p2a = a.max_area[s][i], p2e = e.max_area[s][i];
    switch (e.algorithm[s][i]) {
    case kFuncIgnore:
        return LanStr(17);
    case kFuncPosition: {
        const QString accuracy = Change(90, p2a, p2e, changed);
        const QString match = Change(91, p0a, p0e, changed);
        const QString speed = Change(92, p1a, p1e, changed);
        // The three-argument arg() fills all places in one pass, so the inserted texts are not
        // searched for place markers again. An unchanged parameter leaves its place empty.
        return LanStr(93).arg(accuracy, match, speed);
    }
    case kFuncSpot: {
        const QString lowest = Change(85, PackedParam::Byte(p0a, 0), PackedParam::Byte(p0e, 0), changed);
        const QString highest = Change(86, PackedParam::Byte(p0a, 1), PackedParam::Byte(p0e, 1), changed);
        const QString least = Change(87, p1a, p1e, changed);
        const QString most = Change(88, p2a, p2e, changed);
        return LanStr(89).arg(lowest, highest, least, most);
    }
    default: {
        const QString sens = Change(94, p1a, p1e, changed);
        const QString area = Change(95, p2a, p2e, changed);
        const QString size = Change(96, p0a, p0e, changed);
        return LanStr(97).arg(sens, area, size);
    }
    }
}

// The values go in by the order of each entry's place markers, which differs: P1, P2, P0 for
// Position, but P1, P0, P2 in the default case.
QString AddedPart(const CammerSingleton& e, int s, int i)
{
    const int p0 = e.min_size[s][i], p1 = e.sensibility[s][i], p2 = e.max_area[s][i];
    switch (e.algorithm[s][i]) {
    case kFuncIgnore:
        return LanStr(17);
    case kFuncPosition:
        return LanStr(79).arg(p1).arg(p2).arg(p0);
    case kFuncSpot:
        return LanStr(77).arg(PackedParam::Byte(p0, 0)).arg(PackedParam::Byte(p0, 1)).arg(p1).arg(p2);
    default:
        return LanStr(78).arg(p1).arg(p0).arg(p2);
    }
}

// Assigning a cv::Mat copies its header and shares the pixels. The copy survives the source being
// given another matrix, but a write into the shared pixels would show in both.
void CopyMasks(cv::Mat (*to)[50], cv::Mat (*from)[50])
{
    for (int s = 0; s < kStages; ++s)
        for (int i = 0; i < kRegions; ++i)
            to[s][i] = from[s][i];
}

}  // namespace

// Regions are matched by index alone. If a deletion moves later regions down one place, those are
// told as changed and the last index as deleted. *rebuild is only ever set to true here, so the
// caller has to start it at false.
QStringList RegionChangeLines(const CammerSingleton& a, const CammerSingleton& e, int camera, int stages,
                              int systemFunction, bool* rebuild)
{
    QStringList lines;
    for (int s = 0; s < std::clamp(stages, 0, kStages); ++s) {
        const QString prefix = LanStr(73).arg(QString::number(camera + 1), StageName(systemFunction, s));
        // The counts are limited to the array size before they serve as indexes. With 2 regions
        // before and 3 after, indexes 0 and 1 are compared and index 2 is told as added.
        const int countA = std::clamp(a.roi_count[s], 0, kRegions);
        const int countE = std::clamp(e.roi_count[s], 0, kRegions);
        for (int i = 0; i < std::max(countA, countE); ++i) {
            if (i < countA && i < countE) {
                const bool moved = !SameShape(a, e, s, i);
                const QString function = a.algorithm[s][i] == e.algorithm[s][i]
                                             ? LanStr(84)
                                             : LanStr(82) + FunctionName(a.algorithm[s][i]) + LanStr(83);
                bool changed = false;
                const QString parameters = ParameterPart(a, e, s, i, &changed);
                if (e.algorithm[s][i] == kFuncIgnore)
                    changed = false;
                if (changed || moved)
                    lines << prefix + LanStr(99).arg(ShapeName(e.roi_type[s][i]), QString::number(i + 1), function,
                                                     parameters, moved ? LanStr(98) : QString());
                // Stands outside the condition for writing a line, so a Position region asks for
                // the rebuild even when nothing about it changed.
                if (moved || a.algorithm[s][i] == kFuncPosition || e.algorithm[s][i] == kFuncPosition)
                    *rebuild = true;
            } else if (i < countA) {
                lines << prefix + LanStr(81).arg(ShapeName(a.roi_type[s][i]), QString::number(i + 1),
                                                 FunctionName(a.algorithm[s][i]));
            } else {
                lines << prefix + LanStr(80).arg(ShapeName(e.roi_type[s][i]), QString::number(i + 1),
                                                 AddedPart(e, s, i));
                *rebuild = true;
            }
        }
    }
    return lines;
}

RegionSaver::Outcome RegionSaver::SaveData(QSqlDatabase db, std::vector<RegionSaveCamera>& cameras,
                                           const WizardPara& para, const Hooks& hooks)
{
    Outcome outcome = Outcome::Unchanged;
    const bool changed = std::any_of(cameras.begin(), cameras.end(), [](const RegionSaveCamera& c) {
        return c.active && c.edit && *c.active != *c.edit;
    });
    // Without an ask hook the answer counts as no. Declining leaves the editing records as they
    // are, so the next call finds the same difference and asks again.
    if (changed && !(hooks.ask && hooks.ask(72))) {
        outcome = Outcome::Declined;
    } else if (changed) {
        // What each changed camera had before, to put back when the store fails.
        struct Before {
            RegionSaveCamera* camera = nullptr;
            std::unique_ptr<CammerSingleton> active, edit;
            cv::Mat roi_mask[kStages][kRegions], edit_mask[kStages][kRegions];
            QStringList lines;
            bool rebuild = false;
        };
        std::vector<Before> saved;
        // System functions 1 and 2 follow whether or not stage 0 is enabled; 0 and 3 only when it
        // is. All need enabe_two_test.
        const bool follow = para.enabe_two_test &&
                            ((para.detect_enable[0] && para.system_function >= 0 && para.system_function <= 3) ||
                             para.system_function == 1 || para.system_function == 2);
        bool stored = db.isOpen() && db.transaction();
        QString error = stored ? QString() : db.lastError().text();
        for (RegionSaveCamera& c : cameras) {
            // After the first failed store the remaining cameras are passed over untouched, so
            // only those in `saved` need putting back.
            if (!stored || !c.active || !c.edit || *c.active == *c.edit)
                continue;
            Before b;
            b.camera = &c;
            // Full copies of the records, since the objects behind the pointers are overwritten
            // below.
            b.active = std::make_unique<CammerSingleton>(*c.active);
            b.edit = std::make_unique<CammerSingleton>(*c.edit);
            CopyMasks(b.roi_mask, c.roi_mask);
            CopyMasks(b.edit_mask, c.edit_mask);
            // Has to run before the active record is overwritten, or both sides would be equal and
            // no line would come out. It also precedes CopyPara, so the lines tell the operator's
            // edits only.
            b.lines = RegionChangeLines(*c.active, *c.edit, c.slot, gDNum, para.system_function, &b.rebuild);
            *c.active = *c.edit;
            RestorMask(c.roi_mask, c.edit_mask, para);
            if (follow) {
                CopyPara(*c.active, c.roi_mask, para.system_function);
                *c.edit = *c.active;
                CopyMasks(c.edit_mask, c.roi_mask);
            }
            // Entered before the store is tried, so that the camera whose store fails is put back
            // as well.
            saved.push_back(std::move(b));
            stored = RegionTable::Save(*c.active, db, &error);
        }
        // A refused commit takes the same way back as a failed row.
        if (stored && !db.commit()) {
            stored = false;
            error = db.lastError().text();
        }
        if (!stored) {
            if (db.isOpen())
                db.rollback();
            for (Before& b : saved) {
                *b.camera->active = *b.active;
                *b.camera->edit = *b.edit;
                CopyMasks(b.camera->roi_mask, b.roi_mask);
                CopyMasks(b.camera->edit_mask, b.edit_mask);
            }
            LOG(ERROR) << "saving the edited regions failed, the stored regions are kept: " << error.toStdString();
            if (hooks.warn)
                hooks.warn(KitTr(KitText::RegionSaveFailed));
            outcome = Outcome::Failed;
        } else {
            // Lines and notices wait until the commit has succeeded, because they could not be
            // taken back after a rollback.
            for (Before& b : saved) {
                if (hooks.record)
                    for (const QString& line : b.lines)
                        hooks.record(line);
                for (int s = 0; s < kStages; ++s)
                    RegionRecordSeams::AnnounceStage(b.camera->slot, s);
                // There are eight flags, so the slot is limited to 0 to 7; the loop at the end
                // limits it the same way and finds the same flag.
                temp_changed[std::clamp(b.camera->slot, 0, 7)] = true;
                if (b.rebuild && b.camera->engine)
                    for (int s = 0; s < kStages; ++s)
                        if (para.detect_enable[s])
                            b.camera->engine->CreateShape(s);
            }
            outcome = Outcome::Saved;
        }
    }
    // Runs for every outcome, also when nothing changed or the operator declined, because
    // temp_changed is public and may have been set before this call. After a successful save it
    // follows CreateShape, so training comes after the rebuilt models.
    for (RegionSaveCamera& c : cameras) {
        const int slot = std::clamp(c.slot, 0, 7);
        if (!temp_changed[slot])
            continue;
        // Cleared before the engine is checked, so a camera without an engine drops its mark
        // instead of keeping it for a later save.
        temp_changed[slot] = false;
        if (c.engine)
            for (int s = 0; s < kStages; ++s)
                if (para.detect_enable[s])
                    c.engine->VarTrain(s);
    }
    return outcome;
}
