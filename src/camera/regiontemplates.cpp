// The region screen's template library commands (add, browse, delete one, delete all)
// and its browser of stored result images.
#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <glog/logging.h>

#include "camera/bitmapannounce.h"
#include "camera/cameraglobals.h"
#include "camera/cammerwidget.h"
#include "camera/drawroiwidget.h"
#include "camera/regionscreenhost.h"
#include "camera/regionscreenrules.h"
#include "core/catalogue.h"
#include "uikit/combobox.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "vision/cameraslotdata.h"
#include "vision/cammerrecongnize.h"
#include "vision/imageglobals.h"

namespace {

// Slot 0 is used just to get a path; the folder is the same for the stage's other slots.
QString StageFolder(int camera, int stage)
{
    return QFileInfo(CameraSlotData::TemplatePath(camera, stage, 0)).path();
}

// Template librarySize of a stage's library (the template count in force at start-up).
int LibrarySize(const CameraSlotData& d, int stage)
{
    return static_cast<int>(d.temp_valid[stage].size());
}

// The recent NG frame shown for the stage, or null when the stage has none (no NG
// since start-up, or its buffer could not be made).
const std::vector<unsigned char>* RecentNgFrame(const CammerWidget* c, int stage)
{
    // ng_count may exceed the ring, so the index is checked against at most 3 stored frames and
    // against the ring's real size. A frame shorter than gColorLen is refused because SlotAddTemp
    // copies that many bytes from it. The pointer leads into the view's own ring and must not be
    // kept after the ring changes.
    if (stage < 0 || stage >= 8)
        return nullptr;
    const int stored = std::min(c->ng_count[stage], 3);
    const auto& ring = c->ng_image[stage];
    if (c->ng_index < 0 || c->ng_index >= stored || c->ng_index >= static_cast<int>(ring.size()))
        return nullptr;
    const std::vector<unsigned char>& frame = ring[static_cast<size_t>(c->ng_index)];
    return frame.size() >= static_cast<size_t>(std::max(gColorLen, 0)) ? &frame : nullptr;
}

}  // namespace

void DrawROIWidget::GetTempTIme(int camera, int stage, int slot)
{
    const QFileInfo file(CameraSlotData::TemplatePath(camera, stage, slot));
    // A missing file clears the text, so the time of the template shown before doesn't stay on.
    gTempTime = file.exists() ? file.lastModified().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss")) : QString();
}

void DrawROIWidget::AnnounceDeleted(int camera, int stage, const QString& name)
{
    AnnounceDeletedTemplate(camera, stage, name);
}

// Finds the slot for a new template. A free slot, lowest first, is taken before anything is
// replaced, and on that path no file is touched. When the library is full, the choice goes by file
// age and may already delete a left-over file, so call this only once the template is really going
// to be added.
int DrawROIWidget::TemplateSlotFor(CammerWidget* c, int stage)
{
    CameraSlotData& d = *c->slot_data;
    std::vector<int>& valid = d.temp_valid[stage];
    const int librarySize = LibrarySize(d, stage);
    if (d.temp_count[stage] < librarySize)
        for (int i = 0; i < librarySize; ++i)
            if (!valid[i])
                return i;
    QString removed;
    int slot = RegionScreen::SlotForFullLibrary(StageFolder(c->camera_slot, stage), librarySize, &removed);
    if (!removed.isEmpty())
        AnnounceDeleted(c->camera_slot, stage, removed);
    // A full library whose files are gone (none but template 0 is left): the last slot
    // takes the new template, template 0 stays.
    if (slot < 0)
        slot = librarySize - 1;
    // Replacing never touches template 0. A library of one slot would give 0 here, so it ends as
    // -1 and the caller adds nothing.
    return slot >= 1 && slot < librarySize ? slot : -1;
}

void DrawROIWidget::SlotAddTemp()
{
    const bool alarm = Alarm();
    const bool live = gSource == 1;
    CammerWidget* c = Shown();
    if (alarm && live) {
        if (!c || !c->IsFull() || c->slot_data->camera_ok) {
            Warn(107);
            return;
        }
        if (!host->DoorOpened() && Para().enable_disarm_before_open) {
            Warn(195);
            return;
        }
    }
    // An alarm on the live image concerns the stage now running, which need not be the one being
    // edited, so the template goes to that stage.
    const int a = alarm && live ? host->CurStage() : RegionEdit().edit_stage;
    if (!c || !c->IsFull() || !c->slot_data->HasStage(a))
        return;
    // With a single slot there is only template 0, which is never replaced.
    if (LibrarySize(*c->slot_data, a) < 2) {
        Warn(258);
        return;
    }
    // A stage without a recent NG frame has nothing to learn from: an empty frame taken
    // as a template would widen the stage's band and hide defects.
    if (!live && gSource == 2 && !RecentNgFrame(c, RegionEdit().edit_stage)) {
        Warn(1014);
        return;
    }
    if (Para().enable_template_protect && host->CheckPassword() == 0)
        return;
    if (!Ask(LanStr(108)))
        return;
    // Read after the password and the question, so it is the state at the moment of the answer.
    const int display = host->DisplayState();
    // Templates come from the live alarm image or a recent NG frame only.
    if ((display == 3 && gSource != 2) || (display == 2 && gSource != 1 && gSource != 2))
        return;
    CameraSlotData& d = *c->slot_data;
    const size_t bytes = static_cast<size_t>(std::max(gColorLen, 0));
    // The NG frame is looked up again instead of being kept from the check above, since the
    // dialogs come in between and the ring may have moved on.
    const std::vector<unsigned char>* from = live ? &d.detect_frame : RecentNgFrame(c, RegionEdit().edit_stage);
    if (!from || from->size() < bytes)
        return;
    host->Record(LanStr(109).arg(c->camera_slot + 1));

    const int slot = TemplateSlotFor(c, a);
    if (slot < 0)
        return;
    std::vector<unsigned char>* templ = d.TemplateBuffer(a, slot);
    if (!templ) {
        // No memory for it: the slot stays as it was and the stage is judged NG.
        LOG(ERROR) << "camera " << c->camera_slot + 1 << ": no memory for template " << slot;
        return;
    }
    std::copy_n(from->begin(), bytes, templ->begin());
    // Flag and count change together and only for a slot that was empty; a replaced template
    // leaves temp_count as it was. Both wait until the buffer exists and is filled, so a failed
    // allocation changes neither.
    if (!d.temp_valid[a][slot]) {
        d.temp_valid[a][slot] = 1;
        ++d.temp_count[a];
    }
    c->WriteTemplate(a, slot);

    // A live template takes effect at once: the engine is trained, the stage is marked in
    // no_check, a fail state of 3 moves to 5, and SlotReCheck runs last so that it sees all of
    // this. For a recent NG frame only temp_changed is set.
    if (live) {
        const int stage = host->CurStage();
        if (c->engine)
            c->engine->VarTrain(stage);
        if (a >= 0 && a < 8)
            c->no_check[a] = true;
        int& state = host->FailState(c->camera_slot, stage);
        if (state == 3)
            state = 5;
        SlotReCheck(c->camera_slot);
    } else {
        saver.temp_changed[c->camera_slot] = true;
    }
}

// Steps whichever picture gSource selects: templates for 0, recent NG frames for 2, stored images
// for 3 and 4. Other sources return without a repaint. The limit of 8 stages matches the one in
// RecentNgFrame.
void DrawROIWidget::StepPicture(int step)
{
    CammerWidget* c = Shown();
    const int s = RegionEdit().edit_stage;
    if (!c || !c->IsFull() || s < 0 || s >= gDNum || s >= 8)
        return;
    CameraSlotData& d = *c->slot_data;
    if (!d.HasStage(s) || d.temp_index < 0 || d.temp_index >= LibrarySize(d, s))
        return;
    switch (gSource) {
    case 0:
        d.temp_index = RegionScreen::StepTemplate(d.temp_valid[s].data(), static_cast<int>(d.temp_valid[s].size()),
                                                  d.temp_index, step);
        ShowTemplate(c);
        break;
    case 2:
        c->ng_index = RegionScreen::StepRecentNg(c->ng_index, c->ng_count[s], step);
        ShowRecentNg(c);
        break;
    case 3:
    case 4:
        if (record_count == 0)
            return;
        record_index = RegionScreen::StepRecord(record_index, record_count, step);
        LoadPic();
        break;
    default:
        return;
    }
    c->update();
}

void DrawROIWidget::SlotTempLast()
{
    StepPicture(-1);
}

void DrawROIWidget::SlotTempNext()
{
    StepPicture(1);
}

void DrawROIWidget::SlotTempDeleteCur()
{
    CammerWidget* c = Shown();
    const int s = RegionEdit().edit_stage;
    if (!c || !c->IsFull() || !c->slot_data->HasStage(s))
        return;
    CameraSlotData& d = *c->slot_data;
    const int slot = d.temp_index;
    if (slot == 0) {
        Warn(68);
        return;
    }
    if (slot < 0 || slot >= static_cast<int>(d.temp_valid[s].size()) || !Ask(LanStr(69)))
        return;
    // The count drops only if the slot was in use and never below 1, which stands for template 0.
    if (d.temp_valid[s][slot]) {
        d.temp_valid[s][slot] = 0;
        d.temp_count[s] = std::max(d.temp_count[s] - 1, 1);
    }
    saver.temp_changed[c->camera_slot] = true;
    const QString name = QStringLiteral("template%1.bmp").arg(slot);
    QFile::remove(CameraSlotData::TemplatePath(c->camera_slot, s, slot));
    AnnounceDeleted(c->camera_slot, s, name);
    // The flag is already cleared, so the search can't come back to the deleted slot; with no
    // other template left it ends at template 0.
    StepPicture(1);
    c->update();
    host->Record(LanStr(70).arg(c->camera_slot + 1).arg(slot + 1));
}

// Works on every camera with a complete view, not just the shown one, and on all their stages.
// Template 0 stays, so the count becomes 1 and the flags are cleared from 1 up, in step with
// DeleteAllTemplateFiles, which keeps the first file by name.
void DrawROIWidget::SlotTempDeleteAll()
{
    for (int c = 0; c < CameraCount(); ++c) {
        CammerWidget* v = host->Camera(c);
        if (!v || !v->IsFull())
            continue;
        CameraSlotData& d = *v->slot_data;
        d.temp_index = 0;
        saver.temp_changed[c] = true;
        for (int s = 0; s < gDNum && s < 8; ++s) {
            if (!d.HasStage(s))
                continue;
            d.temp_count[s] = 1;
            for (size_t i = 1; i < d.temp_valid[s].size(); ++i)
                d.temp_valid[s][i] = 0;
            for (const QString& name : RegionScreen::DeleteAllTemplateFiles(StageFolder(c, s)))
                AnnounceDeleted(c, s, name);
        }
    }
    host->Record(LanStr(71));
}

// Lists the folder afresh on each call, so record_count follows files that were added or removed
// since the last step. The old image and name are dropped first, and an empty folder therefore
// shows nothing.
void DrawROIWidget::LoadPic()
{
    const int cameras = CameraCount();
    record_camera = combo_camera->currentIndex();
    if (record_camera < 0 || record_camera >= cameras)
        record_camera = 0;
    record_stage = combo_stage->currentIndex();
    if (record_stage < 0 || record_stage >= std::min(gDNum, 8))
        record_stage = 0;
    const QDir folder(host->ResultFolder(record_camera, record_stage, record_kind));
    const QStringList names = folder.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    record_count = static_cast<int>(names.size());
    record_image = QImage();
    record_name.clear();
    if (record_count == 0) {
        record_index = 0;
        return;
    }
    // The folder may have shrunk since the index was stepped, so the index is brought back into
    // range.
    record_index = std::clamp(record_index, 0, record_count - 1);
    // Index 0 is the last name in sorted order: of 10 files it takes names[9], and each step up
    // goes one name back.
    const QString name = names[record_count - 1 - record_index];
    record_name = name.left(name.size() - 4);
    record_image.load(folder.filePath(name));
}
