// The region screen: its column of controls, opening and closing, the image source,
// camera and stage choices, the drawing tools and leaving with the save. Templates and
// the stored-image browser are in regiontemplates.cpp, alarm clearing in regionalarm.cpp.
#include "camera/drawroiwidget.h"

#include <algorithm>

#include <QListView>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "camera/cameraglobals.h"
#include "camera/cammerwidget.h"
#include "camera/regionscreenhost.h"
#include "camera/regionscreenrules.h"
#include "core/catalogue.h"
#include "core/globals.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"
#include "uikit/dialoganswer.h"
#include "uikit/kitglobals.h"
#include "uikit/messagebox.h"
#include "uikit/numberfield.h"
#include "uikit/numberinput.h"
#include "vision/cameraslotdata.h"
#include "vision/cammersingleton.h"
#include "vision/imageglobals.h"
#include "vision/imaging/conversions.h"

namespace {

// Catalogue entries of the image sources, item data 0..4.
constexpr int kSourceEntries[5] = {223, 224, 60, 207, 208};
// The polygon button switches between these two captions; the second stands while a polygon
// started with that button waits to be ended.
constexpr int kPolygonText = 53;
constexpr int kEndPolygonText = 33;

bool Large()
{
    return gShowW > 1024;
}

}  // namespace

// Controls appear in the column in the order they are made here. SlotChangePage has its own list
// of them, so a new control that should be shown must be entered there too.
DrawROIWidget::DrawROIWidget(QWidget* parent, RegionScreenHost* host) : QWidget(parent), host(host)
{
    const bool large = Large();
    const int w = large ? 240 : 120;
    const int h = large ? 81 : 45;
    auto* box = new QVBoxLayout(this);
    box->setSpacing(1);
    box->setContentsMargins(0, 0, 0, 0);
    // Holds the widget at its layout's size hint, so the column gets shorter when SlotChangePage
    // hides controls.
    box->setSizeConstraint(QLayout::SetFixedSize);

    // Makes one button and appends it to the column. A negative entry gives an empty caption, and
    // a null slot leaves the button unconnected.
    const auto button = [&](ColorButton*& b, int entry, void (DrawROIWidget::*slot)()) {
        b = new ColorButton(entry >= 0 ? LanStr(entry) : QString(), this, 4);
        b->setFixedSize(w, h);
        box->addWidget(b);
        if (slot)
            connect(b, &ColorButton::clicked, this, slot);
    };
    const auto combo = [&](ComboBox*& c) {
        c = new ComboBox(this);
        c->setFixedSize(w, h);
        c->setFont(PanelFont(large ? 33 : 16));
        c->setItemHeight(h);
        box->addWidget(c);
    };

    button(btn_side, 41, &DrawROIWidget::SlotShowHide);
    combo(combo_source);
    for (int k = 0; k < 5; ++k)
        combo_source->addItem(LanStr(kSourceEntries[k]), k);
    combo(combo_camera);
    const int cameras = CameraCount();
    for (int c = 0; c < cameras; ++c)
        combo_camera->addItem(LanStr(43).arg(c + 1), c);
    // With four cameras, items 0..3 are the single cameras and item 4 is the extra one. Its index
    // equals the camera count, for which Shown gives null.
    if (cameras >= 2)
        combo_camera->addItem(LanStr(44), cameras);
    combo(combo_stage);
    FillStages();
    button(btn_return, 42, &DrawROIWidget::SlotReturn);
    button(btn_page, 52, &DrawROIWidget::SlotChangeOp);
    button(btn_rect, 49, &DrawROIWidget::SlotDrawRect);
    button(btn_circle, 51, &DrawROIWidget::SlotDrawCircle);
    button(btn_polygon, kPolygonText, &DrawROIWidget::SlotDrawPloygn);
    button(btn_hand, 104, &DrawROIWidget::SlotDrawHand);
    button(btn_copy, 9, &DrawROIWidget::SlotCopyArea);
    button(btn_delete, 55, &DrawROIWidget::SlotDeleteROI);
    button(btn_delete_all, 57, &DrawROIWidget::SlotDeleteAllROI);
    button(btn_no_check, 47, &DrawROIWidget::SlotNoCheckCur);
    button(btn_recheck, 61, nullptr);
    connect(btn_recheck, &ColorButton::clicked, this, qOverload<>(&DrawROIWidget::SlotReCheck));
    button(btn_help, 111, &DrawROIWidget::SlotHelp);
    button(btn_auto, 212, &DrawROIWidget::SlotAutoChange);
    button(btn_prev, 59, &DrawROIWidget::SlotTempLast);
    button(btn_next, 62, &DrawROIWidget::SlotTempNext);
    button(btn_del_temp, 63, &DrawROIWidget::SlotTempDeleteCur);
    // The ignore-point commands are not offered on this screen.
    button(btn_show_ignore, -1, nullptr);
    button(btn_ignore, 54, nullptr);
    button(btn_del_ignore, 56, nullptr);
    button(btn_add_temp, 48, &DrawROIWidget::SlotAddTemp);

    // Connected after the boxes are filled: the first item added to an empty box changes its
    // current index and would run these slots in a half-built screen.
    connect(combo_source, &ComboBox::currentIndexChanged, this, &DrawROIWidget::SlotChangeSource);
    connect(combo_camera, &ComboBox::currentIndexChanged, this, &DrawROIWidget::SlotChangeCamera);
    connect(combo_stage, &ComboBox::currentIndexChanged, this, &DrawROIWidget::SlotChangeDetect);

    // The polygon closed by a tap near its first point ends as the polygon button does.
    RegionViewSeams::endPolygon = [this] { SlotDrawPloygn(); };
    hide();
}

DrawROIWidget::~DrawROIWidget()
{
    // The seam is global and its function holds this object's pointer, so it must not outlive the
    // screen.
    RegionViewSeams::endPolygon = nullptr;
}

// Display state 2 changes much of what the screen does: the source it opens on, the login for
// templates, and what the return button does.
bool DrawROIWidget::Alarm() const
{
    return host->DisplayState() == 2;
}

int DrawROIWidget::CameraCount() const
{
    return std::clamp(numCamera, 0, 8);
}

// Null when the extra item of the camera box is chosen or the index is out of range, so callers
// have to test the result.
CammerWidget* DrawROIWidget::Shown() const
{
    const int c = host->ShownCamera();
    return c >= 0 && c < CameraCount() ? host->Camera(c) : nullptr;
}

// Falls back to default settings while gpWPara is null, which spares the callers a test.
const WizardPara& DrawROIWidget::Para() const
{
    static const WizardPara defaults;
    return gpWPara ? *gpWPara : defaults;
}

void DrawROIWidget::Warn(const QString& text)
{
    if (!gpWarnBox)
        return;
    gpWarnBox->setText(text);
    ExecDialog(gpWarnBox);
}

void DrawROIWidget::Warn(int entry)
{
    Warn(LanStr(entry));
}

// Answer code 1 alone counts as yes; without a question box the answer is no, so deletions that
// ask first do not happen.
bool DrawROIWidget::Ask(const QString& text)
{
    if (!gpChooseBox)
        return false;
    gpChooseBox->setText(text);
    return ExecDialog(gpChooseBox) == 1;
}

bool DrawROIWidget::AskAutoRegion()
{
    return Ask(LanStr(354));
}

// Moves a box without running its change slot. SlotChangeSource needs this for the camera box,
// whose slot would call SlotChangeSource again.
void DrawROIWidget::Select(ComboBox* combo, int index)
{
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(index);
}

// Each system function has its own run of catalogue names: function 1 lists stages 0..3 with
// entries 372..375. An unknown function leaves the list empty.
void DrawROIWidget::FillStages()
{
    const int sf = Para().system_function;
    int first = 0, count = 0;
    if (sf == 0 || sf == 3)
        first = 263, count = 2;
    else if (sf == 1 || sf == 2)
        first = 372, count = 4;
    else if (sf == 4)
        first = 477, count = std::clamp(Para().custom_detect_num, 0, 8);
    const QSignalBlocker quiet(combo_stage);
    combo_stage->clear();
    for (int s = 0; s < count; ++s)
        combo_stage->addItem(LanStr(46).arg(LanStr(first + s)), s);
}

// Builds the list as FillStages does for function 4, but from the count passed in instead of the
// one in the settings.
void DrawROIWidget::ChangeDetectNum(int n)
{
    const QSignalBlocker quiet(combo_stage);
    combo_stage->clear();
    for (int s = 0; s < std::clamp(n, 0, 8); ++s)
        combo_stage->addItem(LanStr(46).arg(LanStr(477 + s)), s);
}

// Unlike Select this lets the signal out, so SlotChangeSource runs when the index really changes.
void DrawROIWidget::setSource(int n)
{
    combo_source->setCurrentIndex(n);
}

// Drops unsaved edits by copying the records in force over the editing records. The copy is made
// in place, so pointers to the editing record stay valid.
void DrawROIWidget::ReloadEditing()
{
    for (int c = 0; c < CameraCount(); ++c) {
        CammerWidget* v = host->Camera(c);
        if (!v || !v->edit_roi || !v->active_roi)
            continue;
        *v->edit_roi = *v->active_roi;
        v->BackMask();
    }
}

// Opens the screen. The display state must be set before the call, since it decides the stage and
// the source to start with.
void DrawROIWidget::Reset(bool drawingPage)
{
    host->ClearDrawHint();
    on_left = false;
    // Makes the first change to source 0 reload the editing records; SlotChangeSource then clears
    // the flag, so later changes of source keep unsaved edits.
    reload_edit = true;
    page = 0;
    ReloadEditing();
    const bool alarm = Alarm();
    RegionEdit().edit_stage = RegionScreen::EditStageOnOpen(host->CurStage(), Para(), gDNum, alarm);
    Select(combo_stage, RegionEdit().edit_stage);
    const int source = alarm ? 1 : 0;
    // The box signals only a real change of index, so the slot is called directly when the wanted
    // source is already chosen.
    if (combo_source->currentIndex() == source)
        SlotChangeSource(source);
    else
        combo_source->setCurrentIndex(source);
    if (drawingPage) {
        page = 1;
        SlotChangePage();
    }
    show();
    raise();
}

// Closes the screen. Selections are dropped in the first loop because ShowHideROIPara hides the
// region panel of a view that has no selected region.
void DrawROIWidget::Restart()
{
    host->SetDisplayState(0);
    for (int c = 0; c < CameraCount(); ++c)
        if (CammerWidget* v = host->Camera(c))
            v->DeselectROI();
    host->ShowButtonBar();
    hide();
    for (int c = 0; c < CameraCount(); ++c) {
        if (CammerWidget* v = host->Camera(c)) {
            v->ShowHideROIPara();
            v->update();
        }
    }
}

void DrawROIWidget::SlotChangePage()
{
    using namespace RegionScreen;
    // The order is a contract with VisibleControls: bit k of its mask belongs to controls[k]. A
    // mask of 3 would show just the side button and the source box; bit 20 is the add-template
    // button.
    QWidget* const controls[kControlCount] = {btn_side,  combo_source, combo_camera, combo_stage, btn_return,
                                              btn_page,  btn_rect,     btn_circle,   btn_polygon, btn_hand,
                                              btn_copy,  btn_delete,   btn_delete_all, btn_no_check, btn_recheck,
                                              btn_help,  btn_auto,     btn_prev,     btn_next,    btn_del_temp,
                                              btn_add_temp};
    const unsigned shown = VisibleControls(gSource, page, Alarm(), CameraCount());
    for (int k = 0; k < kControlCount; ++k)
        controls[k]->setVisible(shown & (1u << k));
    btn_show_ignore->hide();
    btn_ignore->hide();
    btn_del_ignore->hide();
    if (gSource == 0)
        btn_page->setText(LanStr(page == 1 ? 52 : 50));
    adjustSize();
    // The camera views keep the region panel clear of the column.
    RegionEdit().column_left = on_left;
    if (on_left)
        move(0, 0);
    else
        move(gShowW - (Large() ? 230 : 120), 0);
    update();
}

// Moves the column to the other side of the screen; SlotChangePage does the placing and passes the
// side on to the region panel.
void DrawROIWidget::SlotShowHide()
{
    on_left = !on_left;
    SlotChangePage();
}

void DrawROIWidget::SlotChangeOp()
{
    page = page ? 0 : 1;
    SlotChangePage();
}

// Puts the chosen template of the edited stage into the view's show_frame. With a stage or index
// out of range, the frame stays as it was.
void DrawROIWidget::ShowTemplate(CammerWidget* c)
{
    if (!c || !c->IsFull())
        return;
    CameraSlotData& d = *c->slot_data;
    const int s = RegionEdit().edit_stage;
    const size_t bytes = static_cast<size_t>(std::max(gColorLen, 0));
    if (!d.HasStage(s) || d.temp_index < 0 || d.temp_index >= static_cast<int>(d.temp_image[s].size()))
        return;
    // A template without memory for it shows as a black picture, as a missing one does.
    static const std::vector<unsigned char> none;
    const std::vector<unsigned char>* shown = d.Template(s, d.temp_index);
    const std::vector<unsigned char>& templ = shown ? *shown : none;
    // Both buffers must hold a whole frame of gColorLen bytes; a shorter template is shown as
    // black instead of being copied in part.
    if (templ.size() >= bytes && c->show_frame.size() >= bytes)
        std::copy_n(templ.begin(), bytes, c->show_frame.begin());
    else
        std::fill(c->show_frame.begin(), c->show_frame.end(), 0);
    GetTempTIme(c->camera_slot, s, d.temp_index);
    // With colour processing the grey picture is derived again, by hue or grey value, so
    // gray_buffer matches the template shown. The matrices wrap the vectors without owning them,
    // which is why the sizes are tested first.
    if (gisColor && templ.size() >= bytes && d.gray_buffer.size() >= static_cast<size_t>(gImageLen)) {
        const cv::Mat rgba(gImageH, gImageW, CV_8UC4, const_cast<unsigned char*>(templ.data()));
        cv::Mat grey(gImageH, gImageW, CV_8UC1, d.gray_buffer.data());
        if (gisGrayHue)
            RGBA2Hue(grey, rgba, gImageW, gImageH);
        else
            RGBA2Gray(grey, rgba, gImageW, gImageH);
    }
}

void DrawROIWidget::ShowRecentNg(CammerWidget* c)
{
    if (!c || !c->IsFull())
        return;
    const int s = RegionEdit().edit_stage;
    const std::vector<unsigned char>* frame = nullptr;
    if (s >= 0 && s < 8 && c->ng_index >= 0 && c->ng_index < static_cast<int>(c->ng_image[s].size()))
        frame = &c->ng_image[s][c->ng_index];
    // A recent NG buffer is allocated when a frame is first kept in it, so an unused one is empty,
    // fails this comparison and shows as black.
    if (frame && frame->size() == c->show_frame.size())
        std::copy(frame->begin(), frame->end(), c->show_frame.begin());
    else
        std::fill(c->show_frame.begin(), c->show_frame.end(), 0);
}

// The common path for showing a picture: changes of camera and stage end here too, with the
// current source. It resets selections and template indices on all views, settles the shown
// camera, loads the picture and lays out the controls.
void DrawROIWidget::SlotChangeSource(int src)
{
    const int previous = gSource;
    gSource = src;
    on_left = false;
    RegionEdit().copy_armed = false;
    const bool alarm = Alarm();
    if (alarm) {
        // Editing templates during an alarm takes a login; refused, the screen stays on
        // the source it showed.
        if (src == 0 && host->CheckPassword() == 0) {
            gSource = previous;
            // After SlotReturn the previous source is -1, which is no item of the box, so the box
            // then goes to 1. Select keeps the refusal from running this slot again.
            Select(combo_source, previous >= 0 && previous <= 4 ? previous : 1);
            return;
        }
        // Reached for source 0 only after the login, so a refused login leaves output 2 as it was.
        if (src != 1) {
            host->SetOut(2, false);
            host->FlashOut();
        }
    }
    const int cameras = CameraCount();
    for (int c = 0; c < cameras; ++c) {
        if (CammerWidget* v = host->Camera(c)) {
            if (v->IsFull())
                v->slot_data->temp_index = 0;
            v->DeselectROI();
            v->ShowHideROIPara();
        }
    }
    int shown = host->ShownCamera();
    // Source 1 may also show the extra camera item. With four cameras a shown index of 4 stays
    // valid there, while the other sources allow up to 3 and fall back to camera 0.
    const int last = src == 1 ? cameras : cameras - 1;
    if (shown < 0 || shown > last) {
        shown = 0;
        host->SetShownCamera(0);
        host->ChangeCammer();
    }
    Select(combo_camera, shown);
    const WizardPara& para = Para();
    if (para.enable_cavity_display)
        for (int c = 0; c < cameras; ++c)
            if (CammerWidget* v = host->Camera(c))
                v->ShowHideCheckBox(src == 0);
    host->ShowIOStrip(src != 0);

    // Two buttons serve both templates and stored images, so their captions are set back here
    // before source 0 gives them its own.
    btn_prev->setText(LanStr(59));
    btn_next->setText(LanStr(62));
    CammerWidget* c = Shown();
    switch (src) {
    case 0:
        btn_polygon->setText(LanStr(kPolygonText));
        btn_prev->setText(LanStr(559));
        btn_next->setText(LanStr(560));
        RegionEdit().draw_tool = 0;
        if (reload_edit) {
            reload_edit = false;
            ReloadEditing();
        }
        ShowTemplate(c);
        break;
    case 1:
        if (alarm)
            for (int k = 0; k < cameras; ++k)
                if (CammerWidget* v = host->Camera(k))
                    v->alarm_blink = 0;
        // Outside an alarm the return below skips the common ending, so the controls have to be
        // laid out here.
        SlotChangePage();
        if (!alarm)
            return;
        break;
    case 2:
        if (c) {
            c->ng_index = 0;
            ShowRecentNg(c);
        }
        break;
    case 3:
    case 4:
        // Sources 3 and 4 share one browser and differ in record_kind; entering either starts at
        // the first record.
        record_index = 0;
        record_kind = src == 3 ? 1 : 0;
        LoadPic();
        break;
    default:
        break;
    }
    if (c)
        c->update();
    SlotChangePage();
}

void DrawROIWidget::SlotChangeCamera(int i)
{
    const int cameras = CameraCount();
    // An index that is not a single camera becomes the last one the source allows: with four
    // cameras, item 4 gives camera 3 under source 0 but stays 4 under source 1.
    if (i >= cameras || i < 0)
        i = gSource == 1 ? cameras : cameras - 1;
    host->SetShownCamera(i);
    if (host->DisplayState() == 3 && Para().enable_cavity_display)
        if (CammerWidget* v = Shown()) {
            v->SetCheckBoxState(1);
            v->ShowHideCheckBox(true);
        }
    host->ChangeCammer();
    // Loads the picture of the new camera and corrects the box. In an alarm on source 0 this goes
    // through CheckPassword again.
    SlotChangeSource(gSource);
}

// Moves just the camera box, without running SlotChangeCamera, and does so only in an alarm on
// source 1.
void DrawROIWidget::FollowCamera(int slot)
{
    if (Alarm() && gSource == 1)
        Select(combo_camera, slot);
}

void DrawROIWidget::SlotChangeDetect(int s)
{
    CammerWidget* c = Shown();
    if (!c || !(gSource == 0 || gSource == 2 || gSource == 3 || gSource == 4) || s < 0)
        return;
    RegionEdit().copy_armed = false;
    const WizardPara& para = Para();
    const int sf = para.system_function;
    // Functions 1 and 2 alternate, with the odd stages as mould stages; for the others each stage
    // above 0 is one. Stage 2 is therefore a mould stage under function 0 but not under function
    // 1.
    const bool mould = (sf == 1 || sf == 2) ? (s & 1) != 0 : s > 0;
    if (mould) {
        // These warnings only inform the operator; the stage is changed all the same.
        if (para.enabe_two_test && gSource == 0) {
            if ((sf == 0 || sf == 3) && para.detect_enable[0])
                Warn(119);
            else if ((sf == 1 || sf == 2) && s > 1)
                Warn(371);
        }
    } else if (!para.enable_product_detect) {
        Warn(118);
        Select(combo_stage, 1);
        return;
    }
    c->DeselectROI();
    // Set before SlotChangeSource, because ShowTemplate and ShowRecentNg read the stage from here.
    RegionEdit().edit_stage = s;
    SlotChangeSource(gSource);
    // The question comes after the tests for an empty stage and the automatic-region setting, so
    // the operator is not asked about a stage that has regions.
    if (c->edit_roi && s < CammerSingleton::kStages && c->edit_roi->roi_count[s] == 0 && para.enable_auto_area &&
        AskAutoRegion() && (gSource == 0 || gSource >= 2))
        c->AutogenerationRegion(s);
    if (host->DisplayState() == 3)
        c->SetCheckBoxState(1);
}

void DrawROIWidget::SlotDrawRect()
{
    ChooseShapeTool(RegionDrawing::kRectTool);
}

void DrawROIWidget::SlotDrawCircle()
{
    ChooseShapeTool(RegionDrawing::kCircleTool);
}

// Takes up the rectangle or circle tool, on source 0 with a single camera shown. The polygon
// caption is set back in case a polygon was in progress.
void DrawROIWidget::ChooseShapeTool(int tool)
{
    CammerWidget* c = Shown();
    if (!c || gSource != 0)
        return;
    RegionEdit().copy_armed = false;
    c->DeselectROI();
    c->ShowHideROIPara();
    RegionEdit().draw_tool = tool;
    btn_polygon->setText(LanStr(kPolygonText));
}

// Starts a polygon on one call and ends it on the next; a tap near the first point arrives here as
// well, through the endPolygon seam.
void DrawROIWidget::SlotDrawPloygn()
{
    CammerWidget* c = Shown();
    if (!c || gSource != 0)
        return;
    RegionEditContext& edit = RegionEdit();
    edit.free_hand = false;
    edit.copy_armed = false;
    // Freehand drawing uses the same tool value, so a press of the polygon button after
    // SlotDrawHand also takes this branch.
    if (edit.draw_tool == RegionDrawing::kPolygonTool) {
        c->SavePolygon();
        // The caption changes back only when SavePolygon has returned the tool to selecting;
        // otherwise the next press tries to end the polygon again.
        if (edit.draw_tool == RegionDrawing::kSelect)
            btn_polygon->setText(LanStr(kPolygonText));
        c->update();
        return;
    }
    c->DeselectROI();
    c->ShowHideROIPara();
    edit.draw_tool = RegionDrawing::kPolygonTool;
    btn_polygon->setText(LanStr(kEndPolygonText));
}

void DrawROIWidget::SlotDrawHand()
{
    CammerWidget* c = Shown();
    if (!c || gSource != 0)
        return;
    RegionEditContext& edit = RegionEdit();
    edit.free_hand = true;
    edit.copy_armed = false;
    c->DeselectROI();
    c->ShowHideROIPara();
    edit.draw_tool = RegionDrawing::kPolygonTool;
    btn_polygon->setText(LanStr(kPolygonText));
}

// Only arms the copy and keeps the current selection, unlike the drawing tools. Choosing a drawing
// tool, deleting, or changing source or stage disarms it.
void DrawROIWidget::SlotCopyArea()
{
    if (!Shown() || gSource != 0)
        return;
    RegionEdit().copy_armed = true;
    RegionEdit().draw_tool = RegionDrawing::kSelect;
    btn_polygon->setText(LanStr(kPolygonText));
}

void DrawROIWidget::SlotDeleteROI()
{
    CammerWidget* c = Shown();
    if (!c || gSource != 0)
        return;
    RegionEdit().copy_armed = false;
    if (c->select_roi < 0) {
        Warn(65);
        return;
    }
    if (!Ask(LanStr(66)))
        return;
    c->DeleteROI(c->select_roi);
    // The index named the region just deleted, so it is cleared before the panel is laid out
    // again.
    c->select_roi = -1;
    c->ShowHideROIPara();
    c->update();
    host->Repaint();
}

void DrawROIWidget::SlotDeleteAllROI()
{
    CammerWidget* c = Shown();
    if (!c || gSource != 0 || !c->edit_roi)
        return;
    RegionEdit().copy_armed = false;
    if (!Ask(LanStr(67)))
        return;
    const int s = std::clamp(RegionEdit().edit_stage, 0, CammerSingleton::kStages - 1);
    // Empties the stage in the editing record alone; the record in force keeps its regions until
    // SlotSaveData. The ignore mask below is different: it is cleared and saved at once.
    c->edit_roi->roi_count[s] = 0;
    c->select_roi = -1;
    c->ShowHideROIPara();
    c->ClearIgnorePoint(s);
    c->SaveIgnorePoint(s);
    c->update();
    host->Repaint();
}

void DrawROIWidget::SlotHelp()
{
    host->ShowHelp();
}

// Leaves the screen with a save. In an alarm it saves and goes back to source 1 instead of
// closing.
void DrawROIWidget::SlotReturn()
{
    // A number typed on the region panel goes into the selected region before the
    // selection goes and the regions are saved.
    NumberField::EndOpenEntry();
    if (gpNumPad)
        gpNumPad->hide();
    if (gpNumCharPad)
        gpNumCharPad->hide();
    const bool cavities = Para().enable_cavity_display;
    for (int c = 0; c < CameraCount(); ++c) {
        if (CammerWidget* v = host->Camera(c)) {
            if (v->IsFull())
                v->slot_data->temp_index = 0;
            v->DeselectROI();
            v->ShowHideROIPara();
            if (cavities)
                v->ShowHideCheckBox(false);
        }
    }
    host->ShowIOStrip(true);
    if (Alarm()) {
        SlotSaveData();
        setSource(1);
        return;
    }
    on_left = false;
    RegionEdit().copy_armed = false;
    // No source is in force once the screen is left; SlotChangeSource recognises -1 as having no
    // previous source.
    gSource = -1;
    SlotSaveData();
    Restart();
    host->FinishResampling();
}

void DrawROIWidget::SlotSaveData()
{
    std::vector<RegionSaveCamera> cameras;
    for (int c = 0; c < CameraCount(); ++c) {
        CammerWidget* v = host->Camera(c);
        if (!v || !v->IsFull())
            continue;
        // The slot number goes along because bare slots are skipped: if slot 1 is bare, slot 2
        // becomes the second entry of the list.
        cameras.push_back({c, v->active_roi, v->edit_roi, v->slot_data->roi_mask, v->slot_data->edit_mask, v->engine});
    }
    // The saver asks, records and warns through these hooks; without a question box each of its
    // questions is answered no.
    RegionSaver::Hooks hooks;
    hooks.ask = [this](int entry) { return Ask(LanStr(entry)); };
    hooks.record = [this](const QString& text) { host->Record(text); };
    hooks.warn = [this](const QString& text) { Warn(text); };
    saver.SaveData(host->ParamDb(), cameras, Para(), hooks);
}

// Gathers the browsing fields into one record for the view state, returned by value, so a later
// change of record needs a new call.
LiveViewState::Browser DrawROIWidget::Browser() const
{
    LiveViewState::Browser b;
    b.image = record_image;
    b.camera = record_camera;
    b.count = record_count;
    b.index = record_index;
    b.file = record_name;
    return b;
}
