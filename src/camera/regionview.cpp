// The camera view's side of region editing: presses, moves and releases on the view,
// the region parameter panel's widgets and the preview. The editing itself is
// RegionDrawing; the panel's layout rules are RegionPanel.
#include <algorithm>
#include <cstring>

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <glog/logging.h>

#include "camera/cammerwidget.h"
#include "camera/cameraglobals.h"
#include "camera/liveview.h"
#include "camera/regionpanel.h"
#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "uikit/checkbox.h"
#include "uikit/kittexts.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"
#include "uikit/dialoganswer.h"
#include "uikit/kitglobals.h"
#include "uikit/messagebox.h"
#include "uikit/slider.h"
#include "vision/autoregion.h"
#include "vision/cameraslotdata.h"
#include "vision/cammerrecongnize.h"
#include "vision/cammersingleton.h"
#include "vision/imageglobals.h"

namespace RegionViewSeams {
// Gets each press before the view handles it; true means the press is used up and the view does
// nothing more. Like the others here it may be empty, so it is tested before the call.
std::function<bool(int slot)> press;
std::function<void(int slot)> chooseCamera;
std::function<void(QPoint delta)> pan;
// When this is empty, ShowHint puts the value in gDrawHint itself.
std::function<void(int value)> hint;
// When this is empty, the view closes the polygon with SavePolygon.
std::function<void()> endPolygon;
}  // namespace RegionViewSeams

namespace {

// The clamp keeps the stage within the region arrays, which are indexed with it throughout the
// panel code.
int EditStage()
{
    return std::clamp(RegionEdit().edit_stage, 0, CammerSingleton::kStages - 1);
}

// Catalogue entries of the panel's fixed captions.
constexpr int kFuncCaption = 2;
constexpr int kParamSwitch = 3;
constexpr int kRoiSwitch = 4;
// In the order top, bottom, left, right of the slots table in BuildPanel; the two are paired by
// index.
constexpr int kMoveCaptions[4] = {5, 6, 7, 8};

// A slider without a source keeps its old range and value; whether it can be seen is decided
// separately, by ShownFor.
void ApplySlider(Slider* slider, const RegionPanel::SliderSpec& slide)
{
    if (!slider || slide.source == RegionPanel::Source::None)
        return;
    // Laying the panel out shows the region's values; it never writes them back.
    const QSignalBlocker quiet(slider);
    slider->Reset(slide.min, slide.max, 1, slide.value, LanStr(slide.caption));
}

}  // namespace

// Adds this view's own scales to the common state: view pixels per image pixel, and view pixels
// per pixel of the full show area. A view 800 wide with an image 1600 wide gets 0.5. While one of
// the sizes is still zero the scales stay as CurrentViewState gave them, which avoids a division
// by zero.
LiveViewState CammerWidget::ViewState() const
{
    LiveViewState st = CurrentViewState();
    if (gImageW > 0 && gImageH > 0 && gShowW > 0 && gShowH > 0) {
        st.image_scale_x = double(width()) / gImageW;
        st.image_scale_y = double(height()) / gImageH;
        st.screen_scale_x = double(width()) / gShowW;
        st.screen_scale_y = double(height()) / gShowH;
    }
    return st;
}

// Turns a position on the view into the coordinates the regions are stored in, undoing pan, then
// zoom, then the screen scale. The order matters because pan is in view pixels, outside the zoom.
// With pan 100, zoom 2 and scale 0.5, x 500 becomes 400, then 200, then 400.
QPoint CammerWidget::ViewPoint(QPointF pos, const LiveViewState& st) const
{
    double x = pos.x(), y = pos.y();
    // Only the shown view is zoomed and panned; the others are read unzoomed.
    if (camera_slot == st.show_camera && st.zoom > 0) {
        x = (x - st.pan_x) / st.zoom;
        y = (y - st.pan_y) / st.zoom;
    }
    if (st.screen_scale_x > 0)
        x /= st.screen_scale_x;
    if (st.screen_scale_y > 0)
        y /= st.screen_scale_y;
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

void CammerWidget::MUpdateXYV(int x, int y)
{
    const LiveViewState st = ViewState();
    RegionEditContext& edit = RegionEdit();
    const double zoom = st.zoom > 0 ? st.zoom : 1;
    // Goes straight from view to image pixels, without the screen scale. For an image 1600 wide in
    // a view 800 wide, zoom 2 and pan -100, x 300 gives 1600 * 400 / 1600 = 400.
    edit.pixel_x = static_cast<int>(gImageW * (x - st.pan_x) / (std::max(width(), 1) * zoom));
    edit.pixel_y = static_cast<int>(gImageH * (y - st.pan_y) / (std::max(height(), 1) * zoom));
    // Outside the image the position is still stored, but pixel_value keeps its last reading.
    if (edit.pixel_x < 0 || edit.pixel_x >= gImageW || edit.pixel_y < 0 || edit.pixel_y >= gImageH)
        return;
    const size_t at = static_cast<size_t>(edit.pixel_y) * gImageW + edit.pixel_x;
    if (gisColor) {
        if ((at + 1) * 4 <= show_frame.size()) {
            // A colour pixel is four bytes, read as one word. The copy avoids an unaligned read,
            // and the size test covers a frame that is empty or shorter than the image.
            uint32_t word;
            std::memcpy(&word, show_frame.data() + at * 4, 4);
            edit.pixel_value = static_cast<int>(word);
        }
    } else if (at < show_frame.size()) {
        edit.pixel_value = show_frame[at];
    }
}

void CammerWidget::mousePressEvent(QMouseEvent* event)
{
    const LiveViewState st = ViewState();
    const QPoint pos = event->position().toPoint();
    // press_pos is where the next pan starts from, so it is set before any of the returns below.
    if (camera_slot == st.show_camera) {
        press_pos = pos;
        MUpdateXYV(pos.x(), pos.y());
    }
    if (RegionViewSeams::press && RegionViewSeams::press(camera_slot))
        return;
    // The tests run from general to particular: a slot without a camera, then the view of all
    // cameras, where a press picks one, then a picture that can't be edited. Only a press that
    // passes them all reaches PressEdit.
    if (camera_slot >= numCamera) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (st.show_camera >= numCamera) {
        if (RegionViewSeams::chooseCamera)
            RegionViewSeams::chooseCamera(camera_slot);
        QWidget::mousePressEvent(event);
        return;
    }
    if (gSource != 0 || !IsFull()) {
        setCursor(Qt::ArrowCursor);
        QWidget::mousePressEvent(event);
        return;
    }
    // Noted before PressEdit, which works on the same edit state. A press that places a copy is
    // not passed on to the base class.
    const bool placesCopy = RegionEdit().copy_armed;
    PressEdit(ViewPoint(event->position(), st));
    if (!placesCopy)
        QWidget::mousePressEvent(event);
}

void CammerWidget::mouseMoveEvent(QMouseEvent* event)
{
    const LiveViewState st = ViewState();
    const QPoint pos = event->position().toPoint();
    if (camera_slot == st.show_camera)
        MUpdateXYV(pos.x(), pos.y());
    if (camera_slot >= numCamera) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // On the live picture a drag pans. On the template picture MoveEdit decides, so a drag that
    // edits a region doesn't move the picture as well.
    bool pan = gSource == 1 || gSource == -1;
    if (gSource == 0 && IsFull())
        pan = MoveEdit(ViewPoint(event->position(), st));
    // A move event carries no button of its own, so the held buttons are asked for. Up to a zoom
    // of 1.1 there is no panning.
    if (pan && st.zoom > 1.1 && (event->buttons() & Qt::LeftButton) && RegionViewSeams::pan) {
        RegionViewSeams::pan(pos - press_pos);
        // The start moves along with the drag, so each call passes on only the distance since the
        // last one.
        press_pos = pos;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void CammerWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (camera_slot < numCamera && gSource == 0 && IsFull())
        ReleaseEdit();
    QWidget::mouseReleaseEvent(event);
}

void CammerWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class treats a double click as a press and calls mousePressEvent, so the second of
    // two quick taps still edits.
    QWidget::mouseDoubleClickEvent(event);
}

// The text goes to the log first, so it is recorded even when there is no box to show it in.
void CammerWidget::DrawingWarn(int entry)
{
    LOG(WARNING) << "region drawing: " << LanStr(entry).toStdString();
    if (!gpWarnBox)
        return;
    gpWarnBox->setText(LanStr(entry));
    ExecDialog(gpWarnBox);
}

bool CammerWidget::DrawingAsk(int entry)
{
    // Without a box nobody can answer, and that counts as no.
    if (!gpChooseBox)
        return false;
    gpChooseBox->setText(LanStr(entry));
    return ExecDialog(gpChooseBox) == 1;
}

void CammerWidget::DrawingCursor(Qt::CursorShape shape)
{
    setCursor(shape);
}

void CammerWidget::DrawingRepaint()
{
    update();
}

void CammerWidget::DrawingLayOut()
{
    ShowHideROIPara();
}

void CammerWidget::DrawingSaveIgnoreMask(int stage)
{
    SaveIgnorePoint(stage);
}

// Called when the drawing code ends a polygon; SavePolygon is the fallback for a view used without
// the screen around it.
void CammerWidget::DrawingEndPolygon()
{
    if (RegionViewSeams::endPolygon)
        RegionViewSeams::endPolygon();
    else
        SavePolygon();
}

// Creates the panel's widgets once, all hidden; ShowHideROIPara later fills them and decides which
// ones show. label_func doubles as the sign that the panel exists, so the layout methods return
// early before this has run.
void CammerWidget::BuildPanel()
{
    const bool large = gShowW > 1024;
    // These ranges and values are only a start; ApplySlider sets the real ones for the selected
    // region's function.
    slider_minwh = new Slider(0, 10, 1, 25, this, QString());
    slider_sens = new Slider(0, 255, 1, 25, this, QString());
    slider_area = new Slider(0, 1000, 1, 50, this, QString());
    connect(slider_minwh, &Slider::valueChanged, this, &CammerWidget::SlotMinWH);
    connect(slider_sens, &Slider::valueChanged, this, &CammerWidget::SlotSensitivity);
    connect(slider_area, &Slider::valueChanged, this, &CammerWidget::SlotArea);

    label_func = new QLabel(LanStr(kFuncCaption), this);
    label_func->setFont(PanelFont(large ? 30 : 16));
    label_func->setStyleSheet(QStringLiteral("color: green;"));
    btn_func = new ColorButton(QString(), this, 3);
    connect(btn_func, &ColorButton::clicked, this, &CammerWidget::SlotChangeFunc);
    btn_para = new ColorButton(LanStr(kParamSwitch), this, 3);
    connect(btn_para, &ColorButton::clicked, this, &CammerWidget::SlotChangeParaSow);

    combo_out = new ComboBox(this);
    combo_out->addItems({QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("N3"), QStringLiteral("N4")});
    combo_out->setFont(PanelFont(large ? 20 : 12));
    combo_out->setItemHeight(50);
    // Connected after the items are added, so filling the list can't call SlotOutN.
    connect(combo_out, &ComboBox::currentIndexChanged, this, &CammerWidget::SlotOutN);

    btn_next = new ColorButton(LanStr(kRoiSwitch), this, 3);
    connect(btn_next, &ColorButton::clicked, this, [this] { SlotNextROI(); });
    btn_object = new ColorButton(QString(), this, 3);
    connect(btn_object, &ColorButton::clicked, this, &CammerWidget::SlotChangeObject);

    // The order is that of the button index k, which StepText also uses for the captions; changing
    // one means changing the other.
    void (CammerWidget::*const steps[4])() = {&CammerWidget::SlotAdd10, &CammerWidget::SlotAdd1,
                                              &CammerWidget::SlotSub1, &CammerWidget::SlotSub10};
    void (CammerWidget::*const moves[4])() = {&CammerWidget::SlotMoveT, &CammerWidget::SlotMoveB,
                                              &CammerWidget::SlotMoveL, &CammerWidget::SlotMoveR};
    const RegionPanel::FixedGeometry fixed = RegionPanel::FixedGeometryFor(gShowW, gShowH);
    for (int k = 0; k < 4; ++k) {
        btn_step[k] = new ColorButton(QString(), this, 3);
        btn_step[k]->SetRepeat();
        // Connected before the placing below. Slots run in the order they were connected, so
        // PlacePanel sees the region already changed.
        connect(btn_step[k], &ColorButton::clicked, this, steps[k]);
        // Held, the button repeats and the panel stays under the finger; let go, the
        // panel is placed clear of the changed region.
        connect(btn_step[k], &ColorButton::clicked, this, [this, k] {
            if (!btn_step[k]->isDown())
                PlacePanel();
        });
        btn_move[k] = new ColorButton(LanStr(kMoveCaptions[k]), this, 4);
        btn_move[k]->SetRepeat();
        // The move buttons have a fixed place, unlike the step buttons, which PlacePanel moves
        // along with the region.
        btn_move[k]->setGeometry(fixed.move[k]);
        connect(btn_move[k], &ColorButton::clicked, this, moves[k]);
    }
    btn_move_all = new ColorButton(RegionPanel::MoveAllText(0), this, 4);
    btn_move_all->setGeometry(fixed.moveAll);
    connect(btn_move_all, &ColorButton::clicked, this, &CammerWidget::SlotMoveAll);
    for (int k = 0; k < CammerSingleton::kCavities; ++k) {
        cavity_box[k] = new CheckBox(this, QString());
        cavity_box[k]->setGeometry(fixed.cavity[k]);
        cavity_box[k]->hide();
        connect(cavity_box[k], &CheckBox::clicked, this, [this, k] { SlotClickCheckBox(k); });
    }
    for (QWidget* w : std::initializer_list<QWidget*>{slider_minwh, slider_sens, slider_area, label_func, btn_func,
                                                      btn_para, combo_out, btn_next, btn_object, btn_move_all})
        w->hide();
    for (int k = 0; k < 4; ++k)
        btn_step[k]->hide(), btn_move[k]->hide();
}

// Brings the whole panel in line with the selection: texts, values, place and visibility. Call it
// after a change of selection or function. It drops a preview still on show, and without a
// selection it also resets the move-all mode and the selected point, so the next region starts
// from its first one.
void CammerWidget::ShowHideROIPara()
{
    if (!label_func || !slot_data || !edit_roi)
        return;
    slot_data->preview_shown = false;
    const WizardPara& para = ParaInForce();
    const int s = EditStage();
    RegionPanel::Shown shown;
    if (!HasSelection()) {
        move_all = 0;
        select_point = 0;
        btn_move_all->setText(RegionPanel::MoveAllText(0));
    } else {
        const int i = select_roi;
        const int type = edit_roi->roi_type[s][i];
        PlacePanel();

        // A new layout starts with the first meaning of the sliders, hence false for SpecFor as
        // well; SlotChangeParaSow switches over afterwards.
        para_switch = false;
        const int function = edit_roi->algorithm[s][i];
        const RegionPanel::FunctionSpec meaning = RegionPanel::SpecFor(
            function, edit_roi->min_size[s][i], edit_roi->sensibility[s][i], edit_roi->max_area[s][i], false);
        ApplySlider(slider_minwh, meaning.minwh);
        ApplySlider(slider_sens, meaning.sens);
        ApplySlider(slider_area, meaning.area);
        btn_func->setText(LanStr(meaning.name));
        shown = RegionPanel::ShownFor(true, function, move_all, s, para);
        if (shown.out) {
            // Blocked, since setting the index would otherwise run SlotOutN and write the shown
            // value back. The clamp keeps a stored value outside the four entries from leaving the
            // box without a choice.
            const QSignalBlocker quiet(combo_out);
            combo_out->setCurrentIndex(std::clamp(edit_roi->output_point[i], 0, 3));
        }
        for (int k = 0; k < 4; ++k)
            btn_step[k]->setText(RegionPanel::StepText(type, select_point, k));
        btn_object->setText(RegionPanel::ObjectText(type, select_point));
    }
    slider_minwh->setVisible(shown.minwh);
    slider_sens->setVisible(shown.sens);
    slider_area->setVisible(shown.area);
    label_func->setVisible(shown.label);
    btn_func->setVisible(shown.func);
    btn_para->setVisible(shown.para);
    combo_out->setVisible(shown.out);
    btn_next->setVisible(shown.next);
    btn_object->setVisible(shown.object);
    for (int k = 0; k < 4; ++k) {
        btn_step[k]->setVisible(shown.steps);
        btn_move[k]->setVisible(shown.moves);
    }
    btn_move_all->setVisible(shown.moveAll);
    update();
}

// Gathers everything about the region and the zoom that the panel's place depends on. PlacePanel
// keeps the result and FollowZoom compares it with a new one, so a value that affects the place
// but is left out here would not make the panel follow.
CammerWidget::PanelPlacedBy CammerWidget::PanelPlacement(const LiveViewState& st) const
{
    PanelPlacedBy by;
    by.zoom = 1;
    by.view = size();
    // Only the shown view is zoomed and panned (as its presses are read).
    if (camera_slot == st.show_camera)
        by.zoom = st.zoom > 0 ? st.zoom : 1, by.pan_x = st.pan_x, by.pan_y = st.pan_y;
    by.column_left = RegionEdit().column_left;
    if (!edit_roi || !HasSelection())
        return by;
    const int s = EditStage(), i = select_roi;
    switch (edit_roi->roi_type[s][i]) {
    case CammerSingleton::kRect: {
        const ClustomRect& r = edit_roi->rect_shape[s][i];
        // Normalized because a rectangle may be stored with its corners swapped, and left and the
        // handle need the real ones.
        const QRect corners = r.rect.normalized();
        by.drawn = r.DrawnExtent();
        by.left = corners.left();
        by.handle = select_point == 1 ? corners.bottomRight() : corners.topLeft();
        break;
    }
    case CammerSingleton::kCircle: {
        const Circle& c = edit_roi->circle_shape[s][i];
        by.drawn = c.DrawnExtent();
        by.left = by.drawn.left();
        by.handle = QPointF(c.centre_x, c.centre_y);
        break;
    }
    case CammerSingleton::kPolygon: {
        const RePolygon& poly = edit_roi->polygon_shape[s][i];
        by.drawn = poly.DrawnExtent();
        by.left = by.drawn.left();
        // A point index outside the polygon leaves the handle unset and the extent without the
        // ring.
        if (!poly.points.isEmpty() && select_point >= 0 && select_point < poly.Count()) {
            // The marked vertex's ring, as the view paints it.
            const QPoint v = poly.points[select_point];
            by.handle = v;
            // Half the side of the ring's square, with the pen added so that its outer edge counts
            // too and the panel doesn't cover it.
            const double ring = kVertexRingRadius + kVertexRingPen;
            by.drawn |= QRectF(v.x() - ring, v.y() - ring, 2 * ring, 2 * ring);
        }
        break;
    }
    default:
        break;
    }
    return by;
}

void CammerWidget::PlacePanel()
{
    // Cleared before the early return; otherwise a selection lost in the meantime would leave the
    // flag set and FollowZoom would never queue again.
    panel_place_queued = false;
    if (!label_func || !edit_roi || !HasSelection())
        return;
    const LiveViewState st = ViewState();
    // Stored before the geometry is worked out from it, so the next paint compares with exactly
    // what was used.
    panel_placed_by = PanelPlacement(st);
    const PanelPlacedBy& by = panel_placed_by;
    const RegionPanel::Drawn drawn =
        RegionPanel::DrawnRegion(by.drawn, by.left, by.handle, by.zoom, QPointF(by.pan_x, by.pan_y),
                                 QPointF(st.screen_scale_x, st.screen_scale_y));
    // The panel's highest place: below the view's caption lines, and below the cavity
    // boxes where they stand at the top of the view.
    const ViewGeometry& caption = ViewGeometryFor(gShowW);
    int topEdge = caption.tempTimeAt.y() + caption.countFont / 3 + 2;
    // Only visible boxes in the upper half push the panel down. In a view 600 high, a box with its
    // top at 20 and bottom at 90 raises topEdge to at least 96, while one starting at 400 is
    // ignored.
    for (const CheckBox* box : cavity_box)
        if (box && box->isVisibleTo(this) && box->geometry().top() < height() / 2)
            topEdge = std::max(topEdge, box->geometry().bottom() + 6);
    const WizardPara& para = ParaInForce();
    const RegionPanel::Geometry g =
        RegionPanel::GeometryFor(gShowW, gShowH, drawn, para.enable_display_detail, topEdge, by.column_left);
    slider_sens->setGeometry(g.sens);
    slider_area->setGeometry(g.area);
    slider_minwh->setGeometry(g.minwh);
    label_func->setGeometry(g.label);
    btn_func->setGeometry(g.func);
    btn_para->setGeometry(g.para);
    combo_out->setGeometry(g.out);
    btn_next->setGeometry(g.next);
    btn_object->setGeometry(g.object);
    for (int k = 0; k < 4; ++k)
        btn_step[k]->setGeometry(g.step[k]);
}

void CammerWidget::FollowZoom(const LiveViewState& st)
{
    // The main window zooms and pans by repainting the views; the panel follows the
    // region on the first paint that shows it elsewhere, once the paint is over.
    if (panel_place_queued || !label_func || !HasSelection() || PanelHeld() ||
        PanelPlacement(st) == panel_placed_by)
        return;
    // However many paints come before the event loop runs the call, one placement is queued; it
    // reads the state afresh and so uses the latest zoom.
    panel_place_queued = true;
    QMetaObject::invokeMethod(this, [this] { PlacePanel(); }, Qt::QueuedConnection);
}

// True while a finger is on the view or on a step button. The panel must not move then, or the
// button would slip from under the finger; the first paint after the release catches up. The move
// buttons don't matter, as they stay in place.
bool CammerWidget::PanelHeld() const
{
    if (mouse_down)
        return true;
    for (const ColorButton* step : btn_step)
        if (step && step->isDown())
            return true;
    return false;
}

void CammerWidget::Preview()
{
    // Repaints only if the engine reports that the test ran, so without an engine or a selection
    // nothing changes.
    if (engine && HasSelection() && engine->RunTest(EditStage(), select_roi))
        update();
}

void CammerWidget::ShowHint(int value)
{
    if (RegionViewSeams::hint)
        RegionViewSeams::hint(value);
    else
        gDrawHint = value;
    update();
}

void CammerWidget::SlotMinWH(int v)
{
    if (!HasSelection())
        return;
    // The setter stores the value and returns the hint to draw; a negative result means there is
    // none, and the current one stays.
    const int hint = SetMinWH(v);
    if (hint >= 0)
        ShowHint(hint);
    Preview();
}

void CammerWidget::SlotSensitivity(int v)
{
    if (!HasSelection())
        return;
    const int hint = SetSensitivity(v);
    Preview();
    if (hint >= 0)
        ShowHint(hint);
}

void CammerWidget::SlotArea(int v)
{
    if (!HasSelection())
        return;
    const int hint = SetArea(v);
    if (hint >= 0)
        ShowHint(hint);
    Preview();
}

// Reached only by a choice in the box, as ShowHideROIPara blocks the signal when it sets the
// index.
void CammerWidget::SlotOutN(int index)
{
    SetOutN(index);
}

void CammerWidget::SlotChangeParaSow()
{
    // Done first, so that para_switch below already has its new value.
    ChangeParaSow();
    if (HasSelection()) {
        const int s = EditStage(), i = select_roi;
        const int function = edit_roi->algorithm[s][i];
        const RegionPanel::FunctionSpec meaning = RegionPanel::SpecFor(
            function, edit_roi->min_size[s][i], edit_roi->sensibility[s][i], edit_roi->max_area[s][i], para_switch);
        // Only sliders whose value depends on the switch are laid out again; the others keep their
        // range and position.
        if (meaning.minwh.source == RegionPanel::Source::P0Byte)
            ApplySlider(slider_minwh, meaning.minwh);
        if (meaning.area.source == RegionPanel::Source::P2Half)
            ApplySlider(slider_area, meaning.area);
    }
    update();
}

void CammerWidget::SlotChangeFunc()
{
    ChangeFunc(ParaInForce());
}

void CammerWidget::SlotChangeObject()
{
    ChangeObject();
}

void CammerWidget::SlotMoveAll()
{
    ChangeMoveAll();
    // The caption is taken from move_all after the change, so it names the mode now in force.
    if (btn_move_all)
        btn_move_all->setText(RegionPanel::MoveAllText(move_all));
}

void CammerWidget::SlotClickCheckBox(int box)
{
    // checkState gives 2 for a ticked box and 0 for an empty one, and that number is what gets
    // stored.
    if (box >= 0 && box < CammerSingleton::kCavities && cavity_box[box])
        SetCavityCheck(box, static_cast<int>(cavity_box[box]->checkState()));
}

// Shows the stored ticks of a stage. Values other than 0 count as ticked, which fits the 2 stored
// by a click, and the signals are blocked so that showing a stage doesn't look like a change to
// it.
void CammerWidget::SetCheckBoxState(int stage)
{
    if (!edit_roi || stage < 0 || stage >= CammerSingleton::kStages)
        return;
    for (int k = 0; k < CammerSingleton::kCavities; ++k)
        if (cavity_box[k]) {
            const QSignalBlocker quiet(cavity_box[k]);
            cavity_box[k]->setChecked(edit_roi->cavity_check[stage][k] != 0);
        }
}

// PlacePanel asks which boxes are visible, so showing or hiding them counts from the next placing
// on.
void CammerWidget::ShowHideCheckBox(bool show)
{
    for (CheckBox* box : cavity_box)
        if (box)
            box->setVisible(show);
}

void CammerWidget::PaintHint(QPainter& p, const LiveViewState& st)
{
    // The slider's hint: a yellow square of the size the new value lets through, on the
    // selected region's centre, for the few seconds the main window keeps it.
    if (gDrawHint <= 0 || gSource != 0 || !HasSelection())
        return;
    // A region without an area has no centre to draw on, so nothing is painted for it.
    const cv::Rect box = RegionBox(*edit_roi, EditStage(), select_roi);
    if (box.width < 1 || box.height < 1)
        return;
    p.save();
    // Pan and zoom come first and the image scale after, so the square below can be given in image
    // pixels and grows with the picture.
    if (camera_slot == st.show_camera) {
        p.translate(st.pan_x, st.pan_y);
        p.scale(st.zoom, st.zoom);
    }
    p.scale(st.image_scale_x, st.image_scale_y);
    // A pen of width 0 stays one pixel wide at any zoom.
    p.setPen(QPen(Qt::yellow, 0));
    p.setBrush(Qt::NoBrush);
    const int side = gDrawHint;
    // Centred by halves: a box at x 100 and 50 wide has its middle at 125, so a side of 20 starts
    // at 115.
    p.drawRect(QRect(box.x + box.width / 2 - side / 2, box.y + box.height / 2 - side / 2, side, side));
    p.restore();
}

// Makes a region for the stage from its templates. If that fails, the reason is logged and shown,
// and both the tool and the selection stay as they were.
void CammerWidget::AutogenerationRegion(int stage)
{
    if (!slot_data || !edit_roi)
        return;
    const AutoRegion::Outcome made = AutoRegion::Generate(*slot_data, *edit_roi, stage, ParaInForce());
    if (made != AutoRegion::Outcome::Made) {
        const KitText text = made == AutoRegion::Outcome::OneStage     ? KitText::AutoRegionOneStage
                             : made == AutoRegion::Outcome::NoTemplate ? KitText::AutoRegionNoTemplate
                                                                       : KitText::AutoRegionNoDifference;
        LOG(INFO) << "automatic region: " << KitTr(text, 1).toStdString();
        if (gpWarnBox) {
            gpWarnBox->setText(KitTr(text));
            ExecDialog(gpWarnBox);
        }
        return;
    }
    // Back to the select tool, so the next tap picks a region instead of drawing another one.
    RegionEdit().draw_tool = kSelect;
    // The new shape still reports itself selected, so the next tap finds it.
    select_roi = -1;
    update();
}
