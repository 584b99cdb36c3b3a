// Region drawing, selection and panel edits on a camera's editing record.
#include "camera/regiondrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "vision/cameraslotdata.h"
#include "vision/cammerrecongnize.h"
#include "vision/cammersingleton.h"
#include "vision/imageglobals.h"
#include "vision/imaging/checkinrange.h"
#include "vision/imaging/repolygon.h"
#include "vision/packedparam.h"
#include "vision/regionfunctions.h"

using RegionDefaults::kKept;
using Row = RegionDefaults::Row;

// Turns presses, moves and releases on a camera view into regions of the bound record, and applies
// panel edits to the selected one. PressEdit chooses the gesture, MoveEdit carries it on, and
// ReleaseEdit or SavePolygon ends it; drawing, shape_drag and poly_drag hold its state between
// these calls. Tool, stage and copy request sit in the one static context returned here, so all
// users share them. Regions of a stage stand packed from index 0, and a changed shape needs
// RebuildMask to renew its edit mask. BindDrawing comes first, since the handlers do nothing
// without a record.
RegionEditContext& RegionEdit()
{
    static RegionEditContext context;
    return context;
}

namespace {

constexpr int kRect = CammerSingleton::kRect;
constexpr int kPolygon = CammerSingleton::kPolygon;
constexpr int kCircle = CammerSingleton::kCircle;

// Catalogue entries of the drawing messages.
constexpr int kTooManyPoints = 35;
constexpr int kTooManyRegions = 36;
constexpr int kCopyQuestion = 38;

// Count limits of one and of two halves: minimum 1, maximum 100 and 2.
constexpr int kCount1To100 = PackedParam::Halves(1, 100);
constexpr int kCount1To2 = PackedParam::Halves(1, 2);

// The first region of a stage, in the order the settings are asked. The black count of
// a polygon takes the limits of a rectangle's: its own row (3, 45, 100) reads as minimum
// 100, maximum 0, which no image passes.
struct FirstRow {
    // The setting that has to be non-zero for the row to be taken.
    int WizardPara::*offered;
    Row shape;    // rectangle and circle
    Row polygon;
};
// The order decides, because FirstRegion stops at the first row whose setting is on. The two
// columns differ in the white count alone: at most 100 for rectangles and circles, at most 2 for
// polygons.
const FirstRow kFirstRegion[] = {
    {&WizardPara::enable_spot_detect, {kFuncSpot, 12800, 80, 500}, {kFuncSpot, 12800, 80, 500}},
    {&WizardPara::enable_black_area, {kFuncBlackArea, kKept, 50, 100}, {kFuncBlackArea, kKept, 50, 100}},
    {&WizardPara::enable_white_area, {kFuncWhiteArea, kKept, 200, 100}, {kFuncWhiteArea, kKept, 200, 100}},
    {&WizardPara::enable_similarity, {kFuncSimilarity, kKept, 80, kKept}, {kFuncSimilarity, kKept, 80, kKept}},
    {&WizardPara::enable_white_number, {kFuncWhiteNum, 1, 128, kCount1To100}, {kFuncWhiteNum, 1, 128, kCount1To2}},
    {&WizardPara::enable_black_number, {kFuncBlackNum, 1, 128, kCount1To100}, {kFuncBlackNum, 1, 128, kCount1To100}},
    {&WizardPara::enable_distance, {kFuncDistMeasure, 1, 35, 50}, {kFuncDistMeasure, 1, 35, 50}},
};
// Defect detection has no row in the table above, so it is what remains when none of those
// settings is on.
constexpr Row kNoneOffered{kFuncDefect, 3, 45, 100};

// What a region takes when the panel changes its function to code c.
const Row kFunctionDefaults[kRegionFunctionCount] = {
    {kFuncDefect, 3, 45, 100},
    {kFuncSpot, 12800, 80, 500},  // grey 0..50
    {kFuncIgnore, 3, 45, 100},
    {kFuncPosition, 10, 10, 10},
    {kFuncBlackArea, kKept, 50, 100},
    {kFuncWhiteArea, kKept, 200, 100},
    {kFuncSimilarity, kKept, 80, kKept},
    {kFuncWhiteNum, 1, 128, kCount1To100},
    {kFuncBlackNum, 1, 128, kCount1To100},
    {kFuncDistMeasure, 1, 35, 50},
};

// The setting that offers each function, in the panel's cycle.
int WizardPara::* const kOffering[kRegionFunctionCount] = {
    &WizardPara::enable_defect_detect, &WizardPara::enable_spot_detect,  &WizardPara::enable_ignore_area,
    &WizardPara::enable_manual_edit,   &WizardPara::enable_black_area,   &WizardPara::enable_white_area,
    &WizardPara::enable_similarity,    &WizardPara::enable_white_number, &WizardPara::enable_black_number,
    &WizardPara::enable_distance,
};

// Opposite handles share a cursor and their numbers add up to 7: 0 and 7, 1 and 6, 2 and 5, 3 and
// 4.
Qt::CursorShape CtrlCursor(int ctrl)
{
    switch (ctrl) {
    case 0:
    case 7:
        return Qt::SizeFDiagCursor;
    case 1:
    case 6:
        return Qt::SizeVerCursor;
    case 3:
    case 4:
        return Qt::SizeHorCursor;
    case 2:
    case 5:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

bool InsideMargin(QPoint p, int margin)
{
    // The upper bound is exclusive: with gShowW 1024 and a margin of 10, x passes from 10 to 1013.
    return p.x() >= margin && p.x() < gShowW - margin && p.y() >= margin && p.y() < gShowH - margin;
}

void ClampPoint(QPoint& p)
{
    int x = p.x(), y = p.y();
    // The second argument tells the axis: 1 goes with x, 0 with y.
    CheckInRange(&x, 1);
    CheckInRange(&y, 0);
    p = QPoint(x, y);
}

// Moves a shape's box so that its centre lands on p.
QRect CentredOn(const QRect& box, QPoint p)
{
    int x1, y1, x2, y2;
    box.getCoords(&x1, &y1, &x2, &y2);
    // A box from x 100 to 200 has its centre at 150; for p.x 180 the shift is 30 and the box
    // becomes 130 to 230. The range check follows, so near an edge the centre may end up beside p.
    const int dx = p.x() - (x1 + x2) / 2;
    const int dy = p.y() - (y1 + y2) / 2;
    QRect moved;
    moved.setCoords(x1 + dx, y1 + dy, x2 + dx, y2 + dy);
    CheckInRange(&moved, true);
    return moved;
}

// The circle from its box, and the box made the square around that circle: the handles
// stand on the circle, each of them changes it, and what is drawn for the region is one box.
void SnapToCircle(Circle& c)
{
    c.UpdateAll();
    c.UpdateRect();
}

void ShiftBox(QRect& box, int dx, int dy)
{
    int x1, y1, x2, y2;
    box.getCoords(&x1, &y1, &x2, &y2);
    box.setCoords(x1 + dx, y1 + dy, x2 + dx, y2 + dy);
}

// Shape operations by the region's type.
bool ShapeContains(const CammerSingleton& r, int s, int i, QPoint p, int* ctrl, bool polygonForOthers)
{
    // A point inside the shape ends the test before PtInCtrl runs, so *ctrl then keeps its old
    // value. A caller that needs to know about a handle has to ask PtInCtrl itself, as PressEdit
    // does.
    switch (r.roi_type[s][i]) {
    case kRect:
        return r.rect_shape[s][i].Contains(p) || r.rect_shape[s][i].PtInCtrl(p, ctrl);
    case kCircle:
        return r.circle_shape[s][i].Contains(p) || r.circle_shape[s][i].PtInCtrl(p, ctrl);
    case kPolygon:
        return r.polygon_shape[s][i].Contains(p) || r.polygon_shape[s][i].PtInCtrl(p, ctrl);
    default:
        // SlotNextROI asks for this reading of other types as polygons; the remaining callers pass
        // false and get no hit for them.
        return polygonForOthers && (r.polygon_shape[s][i].Contains(p) || r.polygon_shape[s][i].PtInCtrl(p, ctrl));
    }
}

void SetShapeSelected(CammerSingleton& r, int s, int i, bool on)
{
    switch (r.roi_type[s][i]) {
    case kRect:
        r.rect_shape[s][i].SetSelected(on);
        break;
    case kCircle:
        r.circle_shape[s][i].SetSelected(on);
        break;
    default:
        r.polygon_shape[s][i].SetSelected(on);
        break;
    }
}

bool ShapeSelected(const CammerSingleton& r, int s, int i)
{
    switch (r.roi_type[s][i]) {
    case kRect:
        return r.rect_shape[s][i].IsSelected();
    case kCircle:
        return r.circle_shape[s][i].IsSelected();
    case kPolygon:
        return r.polygon_shape[s][i].IsSelected();
    default:
        // SetShapeSelected treats other types as polygons, but here they count as unselected, so
        // GetSelectedRect passes over them.
        return false;
    }
}

// Region j of stage s takes region i's shape (by i's type), parameters and function.
void CopyRegion(CammerSingleton& r, int s, int from, int to)
{
    // Just the shape that matches the type is copied; shapes of other types left in the target
    // slot are not read while roi_type names this one. Edit mask, output point and NG count are
    // not covered here, and DeleteROI moves them itself.
    switch (r.roi_type[s][from]) {
    case kRect:
        r.rect_shape[s][to] = r.rect_shape[s][from];
        break;
    case kCircle:
        r.circle_shape[s][to] = r.circle_shape[s][from];
        break;
    case kPolygon:
        r.polygon_shape[s][to] = r.polygon_shape[s][from];
        break;
    default:
        break;
    }
    r.roi_type[s][to] = r.roi_type[s][from];
    r.min_size[s][to] = r.min_size[s][from];
    r.sensibility[s][to] = r.sensibility[s][from];
    r.max_area[s][to] = r.max_area[s][from];
    r.algorithm[s][to] = r.algorithm[s][from];
}

}  // namespace

namespace RegionDefaults {

Row FirstRegion(const WizardPara& para, bool polygon)
{
    // With similarity as the sole setting on, the result is {kFuncSimilarity, kKept, 80, kKept}:
    // the sensitivity becomes 80 and the other two parameters stay as they are in the record.
    for (const FirstRow& row : kFirstRegion)
        if (para.*row.offered)
            return polygon ? row.polygon : row.shape;
    return kNoneOffered;
}

Row ForFunction(int c)
{
    // The table is indexed by function code, so its rows have to stand in code order. A code
    // outside it gets the defect row.
    if (c < 0 || c >= kRegionFunctionCount)
        return kFunctionDefaults[kFuncDefect];
    return kFunctionDefaults[c];
}

int NextOffered(const WizardPara& para, int c)
{
    const int from = std::clamp(c, -1, kRegionFunctionCount - 1);
    for (int step = 1; step <= kRegionFunctionCount; ++step) {
        // The search wraps: with ten functions, code 9 goes on to (9 + 1 + 10) % 10 = 0, and -1
        // also starts at 0. The last step comes back to c itself, so a function that is the sole
        // one offered is found again.
        const int code = (from + step + kRegionFunctionCount) % kRegionFunctionCount;
        if (para.*kOffering[code])
            return code;
    }
    // Reached when no function is offered; the code comes back unchanged.
    return c;
}

int OfferedCount(const WizardPara& para)
{
    return int(std::count_if(std::begin(kOffering), std::end(kOffering),
                             [&](int WizardPara::*f) { return para.*f != 0; }));
}

void Apply(CammerSingleton& r, int s, int i, const Row& row)
{
    // The function is set in any case, while kKept leaves a parameter as the region had it. A
    // region switched to black area, for instance, keeps its min_size.
    r.algorithm[s][i] = row.function;
    if (row.p0 != kKept)
        r.min_size[s][i] = row.p0;
    if (row.p1 != kKept)
        r.sensibility[s][i] = row.p1;
    if (row.p2 != kKept)
        r.max_area[s][i] = row.p2;
}

}  // namespace RegionDefaults

RegionDrawing::RegionDrawing()
{
    // The list has its full length from the start and is written by index; poly_count tells how
    // many points are in use.
    poly_points.resize(kMaxPolygonPoints);
}

void RegionDrawing::BindDrawing(CammerSingleton* r, CameraSlotData* d)
{
    // With a null record Count() is 0 and the edit handlers return early. With null data the
    // record is still edited, but no masks or region values are stored. The selection is left
    // alone here and is tested against the new record's count when it is next used.
    record = r;
    data = d;
}

void RegionDrawing::DrawingWarn(int) {}
// This base answer is no, which makes SlotCopyArea leave without copying.
bool RegionDrawing::DrawingAsk(int) { return false; }
void RegionDrawing::DrawingCursor(Qt::CursorShape) {}
void RegionDrawing::DrawingRepaint() {}
void RegionDrawing::DrawingLayOut() {}
void RegionDrawing::DrawingSaveIgnoreMask(int) {}
void RegionDrawing::DrawingEndPolygon() { SavePolygon(); }

int RegionDrawing::Stage() const
{
    // The result indexes the record's per-stage arrays directly, so a stage outside them is pulled
    // to the nearest valid one.
    return std::clamp(RegionEdit().edit_stage, 0, CammerSingleton::kStages - 1);
}

int RegionDrawing::Count() const
{
    // A missing record gives 0, which makes ValidSelection false for any index. The upper limit
    // keeps loops within the region arrays even if the stored count is larger.
    return record ? std::clamp(record->roi_count[Stage()], 0, kMaxRegions) : 0;
}

bool RegionDrawing::ValidSelection() const
{
    return select_roi >= 0 && select_roi < Count();
}

bool RegionDrawing::HasSelection() const
{
    return record && ValidSelection();
}

int RegionDrawing::SelectedType() const
{
    return HasSelection() ? record->roi_type[Stage()][select_roi] : 0;
}

int RegionDrawing::SelectedFunction() const
{
    return HasSelection() ? record->algorithm[Stage()][select_roi] : 0;
}

int RegionDrawing::ObjectCount() const
{
    // Counts what ChangeObject steps through and SlotSize changes. A rectangle has its top left
    // (0) and bottom right (1) corner, a circle its inner radius (0), outer radius (1) and centre
    // (2), a polygon its vertices.
    switch (SelectedType()) {
    case kRect:
        return 2;
    case kCircle:
        return 3;
    default:
        return HasSelection() ? record->polygon_shape[Stage()][select_roi].Count() : 0;
    }
}

void RegionDrawing::RebuildMask(int i)
{
    // The caller vouches for the record and for i: neither is tested here. StartNewRegion relies
    // on that, as it calls this for an index that the region count doesn't cover yet.
    const int s = Stage();
    cv::Mat mask;
    switch (record->roi_type[s][i]) {
    case kRect:
        record->rect_shape[s][i].setImageRect();
        mask = record->rect_shape[s][i].UpdateMask();
        break;
    case kCircle:
        record->circle_shape[s][i].setImageRect();
        mask = record->circle_shape[s][i].UpdateMask();
        break;
    case kPolygon:
        record->polygon_shape[s][i].setImageRect();
        mask = record->polygon_shape[s][i].UpdateMask();
        break;
    default:
        // A region of another type keeps whatever mask its slot holds.
        return;
    }
    if (data)
        data->edit_mask[s][i] = mask;
}

bool RegionDrawing::PtInRegion(QPoint p)
{
    if (!record || !ValidSelection())
        return false;
    return ShapeContains(*record, Stage(), select_roi, p, &ctrl_index, false);
}

bool RegionDrawing::PtInRect(QPoint p)
{
    const int count = Count();
    if (count == 0)
        return false;
    // The search begins at the selected region, so a tap where regions overlap stays with the one
    // already selected. With region 2 of 4 selected the order is 2, 3, 0, 1.
    const int start = ValidSelection() ? select_roi : 0;
    for (int k = 0; k < count; ++k) {
        const int i = (start + k) % count;
        if (ShapeContains(*record, Stage(), i, p, &ctrl_index, false)) {
            select_roi = i;
            // Remembered for SlotNextROI, which steps through the regions lying under this same
            // point.
            tap_point = p;
            return true;
        }
    }
    return false;
}

bool RegionDrawing::PtInRectMove(QPoint p)
{
    // A local handle number keeps hovering free of side effects: ctrl_index, the selection and
    // tap_point stay untouched.
    int ctrl = -1;
    for (int i = 0; i < Count(); ++i)
        if (ShapeContains(*record, Stage(), i, p, &ctrl, false))
            return true;
    return false;
}

bool RegionDrawing::GetSelectedRect()
{
    // The selected flag in the shapes decides, and select_roi follows the first one found. When no
    // shape is flagged, select_roi keeps its value, so callers have to look at the result.
    for (int i = 0; i < Count(); ++i)
        if (ShapeSelected(*record, Stage(), i)) {
            select_roi = i;
            return true;
        }
    return false;
}

void RegionDrawing::DeselectROI()
{
    poly_drag = false;
    drawing = kIdle;
    // Deselecting also drops the active tool and, with poly_count, the points of a polygon not yet
    // closed.
    RegionEdit().draw_tool = kSelect;
    poly_count = 0;
    if (record && ValidSelection()) {
        // The flag goes first, because select_roi is what tells which shape carries it.
        SetShapeSelected(*record, Stage(), select_roi, false);
        select_roi = -1;
    }
}

void RegionDrawing::SlotNextROI()
{
    const int count = Count();
    if (count == 0)
        return;
    // With a selection the others are tried; without one, every region.
    const bool selected = ValidSelection();
    // With four regions and region 1 selected, the order is 2, 3, 0; the selected one is left out.
    const int start = selected ? select_roi + 1 : 0;
    const int tries = selected ? count - 1 : count;
    const int s = Stage();
    for (int k = 0; k < tries; ++k) {
        const int i = (start + k) % count;
        int ctrl = -1;
        if (!ShapeContains(*record, s, i, tap_point, &ctrl, true))
            continue;
        // Has to come before the new index is set: it clears the old region's flag and then sets
        // select_roi to -1.
        DeselectROI();
        select_roi = i;
        select_point = 0;
        SetShapeSelected(*record, s, i, true);
        DrawingLayOut();
        DrawingRepaint();
        return;
    }
}

bool RegionDrawing::OutsideDeadZone(QPoint p) const
{
    const QPoint d = p - last_point;
    // Each distance is divided by its axis scale before the comparison, and reaching the limit on
    // one axis is enough. last_point stays put while a move is too small, so slow small steps add
    // up until they count.
    return !(std::abs(d.x()) / gShowAW < kMoveDeadZone && std::abs(d.y()) / gShowAH < kMoveDeadZone);
}

void RegionDrawing::PressEdit(QPoint p)
{
    if (!record)
        return;
    RegionEditContext& edit = RegionEdit();
    const int s = Stage();
    drawing = kIdle;
    mouse_down = true;

    // A pending copy comes before tools and selection. The request is cleared first, so it holds
    // for one press even if the question is answered with no.
    if (edit.copy_armed) {
        edit.copy_armed = false;
        SlotCopyArea(p);
        return;
    }
    if (edit.draw_tool == kRectTool || edit.draw_tool == kCircleTool) {
        DrawingCursor(Qt::CrossCursor);
        press_point = last_point = p;
        QRect& box = edit.draw_tool == kRectTool ? draw_rect.rect : draw_circle.rect;
        // The box starts as a single point. kPressed turns into kDrawing with the first move,
        // which is how ReleaseEdit tells a plain tap from a drawn shape.
        box.setCoords(p.x(), p.y(), p.x(), p.y());
        drawing = kPressed;
        shape_drag = true;
    } else if (edit.draw_tool == kPolygonTool) {
        DrawingCursor(Qt::CrossCursor);
        press_point = last_point = p;
        drawing = kDrawing;
        poly_drag = true;
        // In free-hand mode the press adds no point; MoveEdit collects them.
        if (!edit.free_hand) {
            if (poly_count >= kMaxPolygonPoints) {
                // Stepping back by one reopens the last slot, so the next press replaces the last
                // point instead of writing past the list.
                poly_count = kMaxPolygonPoints - 1;
                DrawingWarn(kTooManyPoints);
            } else if (poly_count > 0 && std::abs(p.x() - poly_points[0].x()) <= kCloseReach &&
                       std::abs(p.y() - poly_points[0].y()) <= kCloseReach) {
                // A press near the first point on both axes closes the polygon and adds no point.
                // With one or two points so far, SavePolygon returns and the drawing stays open.
                DrawingEndPolygon();
            } else {
                poly_points[poly_count++] = p;
            }
        }
    } else if (GetSelectedRect() && (SelectedType() == kRect || SelectedType() == kCircle ||
                                     SelectedType() == kPolygon)) {
        const int type = SelectedType();
        int ctrl = -1;
        // Asked separately because the test for the whole region stops at the shape's inside and
        // would not report a handle there.
        const bool onCtrl = type == kRect     ? record->rect_shape[s][select_roi].PtInCtrl(p, &ctrl)
                            : type == kCircle ? record->circle_shape[s][select_roi].PtInCtrl(p, &ctrl)
                                              : record->polygon_shape[s][select_roi].PtInCtrl(p, &ctrl);
        if (!PtInRegion(p)) {
            // Kept so that SlotCopyArea can still copy this region after a press beside it has
            // taken the selection away. drawing stays kIdle, so moving on from here drags nothing.
            last_select = select_roi;
            SetShapeSelected(*record, s, select_roi, false);
            select_roi = -1;
            DrawingCursor(Qt::CrossCursor);
            press_point = last_point = p;
        } else if (onCtrl) {
            ctrl_index = ctrl;
            drawing = kDraggingCtrl;
            last_point = p;
            if (type == kRect) {
                // A copy for the drawing shape; the drag itself changes the region in the record.
                draw_rect.rect = record->rect_shape[s][select_roi].rect;
                shape_drag = true;
            } else if (type == kCircle) {
                draw_circle.rect = record->circle_shape[s][select_roi].rect;
                draw_circle.UpdateAll();
                shape_drag = true;
            } else {
                poly_drag = true;
            }
        } else {
            DrawingCursor(Qt::SizeAllCursor);
            drawing = kMoving;
            last_point = p;
            (type == kPolygon ? poly_drag : shape_drag) = true;
        }
    } else if (PtInRect(p)) {
        DrawingCursor(Qt::SizeAllCursor);
        // PtInRect has already set select_roi. One press both selects the region and starts moving
        // it, so no second tap is needed.
        SetShapeSelected(*record, s, select_roi, true);
        select_point = 0;
        drawing = kMoving;
        last_point = p;
        switch (record->roi_type[s][select_roi]) {
        case kRect:
            draw_rect.rect = record->rect_shape[s][select_roi].rect;
            shape_drag = true;
            break;
        case kCircle:
            draw_circle.rect = record->circle_shape[s][select_roi].rect;
            shape_drag = true;
            break;
        case kPolygon:
            poly_drag = true;
            break;
        default:
            break;
        }
    }
    DrawingRepaint();
}

void RegionDrawing::SetFarCorner(QPoint p, bool clamp)
{
    int x = p.x(), y = p.y();
    if (clamp) {
        CheckInRange(&x, 1);
        CheckInRange(&y, 0);
    }
    if (RegionEdit().draw_tool == kCircleTool) {
        // The press point stays the top left corner and just the far one follows. A drag to the
        // left or upwards leaves right below left or bottom below top, and ReleaseEdit makes no
        // region of that.
        draw_circle.rect.setRight(x);
        draw_circle.rect.setBottom(y);
        draw_circle.UpdateAll();
    } else {
        draw_rect.rect.setRight(x);
        draw_rect.rect.setBottom(y);
    }
}

bool RegionDrawing::MoveEdit(QPoint p)
{
    if (!record)
        return false;
    const int s = Stage();
    // Brings select_roi in line with the flagged shape before type and handles are read from it.
    const bool selected = GetSelectedRect();
    const int type = selected ? SelectedType() : 0;

    if (!shape_drag && !poly_drag) {
        int ctrl = -1;
        if (selected && type == kRect && record->rect_shape[s][select_roi].PtInCtrl(p, &ctrl)) {
            ctrl_index = ctrl;
            // Handles numbered above 7 have no cursor of their own, so the current one stays.
            if (ctrl <= 7)
                DrawingCursor(CtrlCursor(ctrl));
        } else if (selected && type == kCircle && record->circle_shape[s][select_roi].PtInCtrl(p, &ctrl)) {
            ctrl_index = ctrl;
            if (ctrl <= 7)
                DrawingCursor(CtrlCursor(ctrl));
        } else if (selected && type == kPolygon && record->polygon_shape[s][select_roi].PtInCtrl(p, &ctrl)) {
            ctrl_index = ctrl;
            DrawingCursor(Qt::SizeFDiagCursor);
        } else if (PtInRectMove(p)) {
            DrawingCursor(Qt::SizeAllCursor);
        } else {
            DrawingCursor(Qt::ArrowCursor);
            // The one path that returns true: no drag is on and the pointer is over neither a
            // region nor a handle of one.
            return true;
        }
        return false;
    }

    if (poly_drag) {
        if (drawing == kMoving && mouse_down && selected && type == kPolygon) {
            if (OutsideDeadZone(p)) {
                const QPoint d = p - last_point;
                // A refused polygon move leaves last_point where it was. The distance is still
                // measured from the last accepted place, so polygon and pointer stay together when
                // the pointer comes back from the edge.
                if (MoveRegion(select_roi, d.x(), d.y()))
                    last_point = p;
            }
        } else if (drawing == kDrawing && RegionEdit().free_hand) {
            // Stops at kMaxPolygonPoints - 1 points, the most SavePolygon takes; further ones are
            // dropped without a message.
            if (poly_count <= kMaxPolygonPoints - 2)
                poly_points[poly_count++] = p;
        } else if (drawing == kDraggingCtrl && mouse_down && selected && type == kPolygon) {
            record->polygon_shape[s][select_roi].Resize(ctrl_index, last_point, p, gShowAW, gShowAH);
            record->polygon_shape[s][select_roi].setImageRect();
            last_point = p;
        }
        DrawingRepaint();
        return false;
    }

    // shape_drag
    switch (drawing) {
    case kPressed:
        drawing = kDrawing;
        // The first move opens the box without range check or repaint; both come with the next
        // move, in kDrawing.
        SetFarCorner(p, false);
        break;
    case kDrawing:
        SetFarCorner(p, true);
        DrawingRepaint();
        break;
    case kMoving:
        if (selected && (type == kRect || type == kCircle) && OutsideDeadZone(p)) {
            const QPoint d = p - last_point;
            MoveRegion(select_roi, d.x(), d.y());
            // Rectangles and circles are pushed back into range instead of refused, so last_point
            // moves on in any case, unlike for polygons.
            last_point = p;
            DrawingRepaint();
        }
        break;
    case kDraggingCtrl:
        if (selected && type == kRect) {
            ClustomRect& r = record->rect_shape[s][select_roi];
            r.Resize(ctrl_index, last_point, p);
            CheckInRange(&r.rect, false);
        } else if (selected && type == kCircle) {
            Circle& c = record->circle_shape[s][select_roi];
            c.Resize(ctrl_index, last_point, p);
            CheckInRange(&c.rect, false);
            // The radius follows the box during the drag, while the box may lose its square form
            // until ReleaseEdit snaps it back. The mask also waits for the release.
            c.UpdateAll();
        }
        last_point = p;
        DrawingRepaint();
        break;
    default:
        break;
    }
    return false;
}

void RegionDrawing::StartNewRegion(int n, int type)
{
    const int s = Stage();
    // The caller has already stored the shape in slot n. The type has to be set before RebuildMask
    // and SetShapeSelected, since both choose the shape by it.
    record->roi_type[s][n] = type;
    RebuildMask(n);
    SetShapeSelected(*record, s, n, true);
    TakeParameters(n, type == kPolygon);
    // A new region's consecutive-NG count starts from nothing, whatever shape it has.
    record->roi_ng_count[s][n] = 0;
    if (data)
        data->roi_value[s][n] = 0;
    // Output points carry no stage index and belong to stage 0; drawing a region in another stage
    // must not reset them.
    if (s == 0)
        record->output_point[n] = 0;
    // Still tested against the old count, under which n is no valid index, so the flag just set on
    // the new region can't be cleared here.
    if (ValidSelection())
        SetShapeSelected(*record, s, select_roi, false);
    record->roi_count[s] = n + 1;
    select_roi = n;
    select_point = 0;
}

void RegionDrawing::TakeParameters(int n, bool polygon)
{
    const int s = Stage();
    if (n > 0) {
        // A further region repeats the settings of the one before it, so several of a kind can be
        // drawn in a row. The configured defaults apply to the first region of a stage alone.
        record->min_size[s][n] = record->min_size[s][n - 1];
        record->sensibility[s][n] = record->sensibility[s][n - 1];
        record->max_area[s][n] = record->max_area[s][n - 1];
        record->algorithm[s][n] = record->algorithm[s][n - 1];
        return;
    }
    // Built once, for use when no settings are loaded.
    static const WizardPara defaults;
    RegionDefaults::Apply(*record, s, n, RegionDefaults::FirstRegion(gpWPara ? *gpWPara : defaults, polygon));
}

void RegionDrawing::ReleaseEdit()
{
    if (!record)
        return;
    RegionEditContext& edit = RegionEdit();
    const int s = Stage();
    // A polygon set point by point matches none of these branches: it stays in kDrawing between
    // presses until it is closed.
    if (shape_drag && drawing == kDrawing) {
        const bool circle = edit.draw_tool == kCircleTool;
        int x1, y1, x2, y2;
        (circle ? draw_circle.rect : draw_rect.rect).getCoords(&x1, &y1, &x2, &y2);
        bool toolStays = false;
        // Both sides have to exceed the minimum. A smaller box creates nothing, but the tool still
        // goes back to selection.
        if (x2 - x1 > kMinNewSide && y2 - y1 > kMinNewSide) {
            const int n = Count();
            if (n >= kMaxRegions) {
                DrawingWarn(kTooManyRegions);
                // With the stage full, the tool stays on and the drawn shape is not stored.
                toolStays = true;
            } else if (circle) {
                record->circle_shape[s][n] = draw_circle;
                // Snapped before StartNewRegion, so that the mask is built from the final circle.
                SnapToCircle(record->circle_shape[s][n]);
                StartNewRegion(n, kCircle);
            } else {
                record->rect_shape[s][n] = draw_rect;
                StartNewRegion(n, kRect);
            }
        }
        if (!toolStays)
            edit.draw_tool = kSelect;
        drawing = kIdle;
        shape_drag = false;
    } else if (shape_drag && drawing == kPressed) {
        // A tap without a move ends the tool and creates no region.
        edit.draw_tool = kSelect;
        drawing = kIdle;
        shape_drag = false;
    } else if ((shape_drag || poly_drag) && (drawing == kMoving || drawing == kDraggingCtrl)) {
        shape_drag = false;
        if (ValidSelection()) {
            // A handle dragged off the circle's square comes back onto the circle.
            if (record->roi_type[s][select_roi] == kCircle)
                SnapToCircle(record->circle_shape[s][select_roi]);
            // Moving and resizing change just the shape; the mask is built once, at the end of the
            // gesture.
            RebuildMask(select_roi);
        }
        poly_drag = false;
        drawing = kIdle;
    } else if (poly_drag && drawing == kDrawing && edit.free_hand) {
        // A stroke with too few points is thrown away and the tool given up.
        if (poly_count < kMinFreeHandPoints) {
            poly_drag = false;
            drawing = kIdle;
            edit.draw_tool = kSelect;
            poly_count = 0;
        } else {
            SavePolygon();
        }
    }
    DrawingLayOut();
    mouse_down = false;
    DrawingRepaint();
}

void RegionDrawing::SavePolygon()
{
    RegionEditContext& edit = RegionEdit();
    if (!record || drawing != kDrawing || edit.draw_tool != kPolygonTool)
        return;
    const int n = Count();
    if (n >= kMaxRegions) {
        DrawingWarn(kTooManyRegions);
        // The points and the tool stay, so the polygon can still be ended once a region has been
        // deleted.
        return;
    }
    // Fewer than three points enclose no area, so drawing goes on.
    if (poly_count <= 2)
        return;
    // A completely filled list loses its last point here.
    poly_count = std::min(poly_count, kMaxPolygonPoints - 1);
    record->polygon_shape[Stage()][n] = RePolygon(poly_count, poly_points.constData());
    StartNewRegion(n, kPolygon);
    poly_drag = false;
    drawing = kIdle;
    edit.draw_tool = kSelect;
    poly_count = 0;
    DrawingLayOut();
    DrawingRepaint();
}

void RegionDrawing::SlotCopyArea(QPoint p)
{
    const int count = Count();
    // An empty stage leaves before the question is asked.
    if (count == 0 || !DrawingAsk(kCopyQuestion))
        return;
    if (count >= kMaxRegions) {
        DrawingWarn(kTooManyRegions);
        return;
    }
    const int s = Stage();
    int from = select_roi;
    // Without a selection the source is the region last deselected by a press beside it, or else
    // the newest one.
    if (!ValidSelection())
        from = last_select >= 0 && last_select < count ? last_select : count - 1;
    select_roi = from;
    const int n = count;
    bool copied = true;
    switch (record->roi_type[s][from]) {
    case kPolygon: {
        RePolygon copy = record->polygon_shape[s][from];
        if (!copy.points.isEmpty()) {
            // A polygon is placed by its first vertex, whereas rectangles and circles are centred
            // on p. Each vertex is clamped by itself, so a copy placed near the edge can come out
            // in a changed form.
            const QPoint shift = p - copy.points.first();
            for (QPoint& q : copy.points) {
                q += shift;
                ClampPoint(q);
            }
        }
        record->polygon_shape[s][n] = copy;
        break;
    }
    case kCircle: {
        Circle copy = record->circle_shape[s][from];
        copy.rect = CentredOn(copy.rect, p);
        // The range check may have changed the box, so the circle is taken from it again before
        // the mask is built.
        SnapToCircle(copy);
        record->circle_shape[s][n] = copy;
        break;
    }
    case kRect: {
        ClustomRect copy = record->rect_shape[s][from];
        copy.rect = CentredOn(copy.rect, p);
        record->rect_shape[s][n] = copy;
        break;
    }
    default:
        copied = false;
        break;
    }
    record->roi_type[s][n] = record->roi_type[s][from];
    if (copied) {
        SetShapeSelected(*record, s, n, true);
        RebuildMask(n);
        SetShapeSelected(*record, s, from, false);
    }
    // Parameters come from the copied region and not, as for a drawn one, from the region before
    // it.
    record->min_size[s][n] = record->min_size[s][from];
    record->sensibility[s][n] = record->sensibility[s][from];
    record->max_area[s][n] = record->max_area[s][from];
    record->algorithm[s][n] = record->algorithm[s][from];
    record->roi_ng_count[s][n] = 0;
    if (data)
        data->roi_value[s][n] = 0;
    if (s == 0)
        record->output_point[n] = record->output_point[from];
    record->roi_count[s] = n + 1;
    select_roi = n;
    select_point = 0;
    DrawingLayOut();
    DrawingRepaint();
}

void RegionDrawing::DeleteROI(int a)
{
    if (!record)
        return;
    const int s = Stage();
    if (a >= 0 && a < kMaxRegions && data && data->HasStage(s)) {
        const int type = record->roi_type[s][a];
        // This empty box stays for a type without a shape; with b at -1 the loop below clears no
        // row.
        int l = 0, t = 0, r = -1, b = -1;
        if (type == kRect || type == kCircle || type == kPolygon) {
            // Read before the shift further down, which overwrites slot a with the next region.
            const cv::Rect box = RegionBox(*record, s, a);
            // Right and bottom are inclusive: x 10 with width 5 ends at 14.
            l = box.x, t = box.y, r = box.x + box.width - 1, b = box.y + box.height - 1;
        }
        l = std::max(l, 0), t = std::max(t, 0);
        r = std::min(r, gImageW - 1), b = std::min(b, gImageH - 1);
        std::vector<unsigned char>& ignore = data->ignore_mask[s];
        // The ignore mask holds one byte per pixel, row after row. A vector that is too short for
        // the whole image is left alone, since the row offsets would run past its end.
        if (ignore.size() >= static_cast<size_t>(gImageW) * gImageH)
            for (int y = t; y <= b; ++y)
                std::fill_n(ignore.begin() + static_cast<std::ptrdiff_t>(y) * gImageW + l, std::max(0, r - l + 1),
                            0);
    }
    DrawingSaveIgnoreMask(s);

    const int count = Count();
    if (a < 0 || a >= count)
        return;
    // Closes the gap in rising order, so each slot is read before it is overwritten: deleting
    // region 1 of 4 moves 2 to 1 and 3 to 2. Masks move along with their regions and need no
    // rebuilding.
    for (int i = a + 1; i < count; ++i) {
        CopyRegion(*record, s, i, i - 1);
        if (data)
            data->edit_mask[s][i - 1] = data->edit_mask[s][i];
        if (s == 0)
            record->output_point[i - 1] = record->output_point[i];
        // Each region keeps its own consecutive-NG count.
        record->roi_ng_count[s][i - 1] = record->roi_ng_count[s][i];
    }
    // The slot that became free must not pass its count on.
    record->roi_ng_count[s][count - 1] = 0;
    record->roi_count[s] = count - 1;
    // An index beyond the new end is dropped; a lower one stays and names whatever region now has
    // that position.
    if (select_roi >= count - 1)
        select_roi = -1;
}

void RegionDrawing::BackMask()
{
    if (!data)
        return;
    for (int s = 0; s < std::clamp(gDNum, 0, CammerSingleton::kStages); ++s)
        for (int i = 0; i < kMaxRegions; ++i)
            data->edit_mask[s][i] = data->roi_mask[s][i];
}

void RegionDrawing::RestorMask(const WizardPara& para)
{
    if (data)
        ::RestorMask(data->roi_mask, data->edit_mask, para);
}

void RestorMask(cv::Mat (*roi_mask)[50], cv::Mat (*edit_mask)[50], const WizardPara& para)
{
    const int sf = para.system_function;
    for (int s = 0; s < std::clamp(gDNum, 0, CammerSingleton::kStages); ++s) {
        // Stages that CopyPara fills from other stages keep the masks it gave them.
        if (para.enabe_two_test) {
            if ((sf == 0 || sf == 3) && para.detect_enable[0] && s % 2 == 1)
                continue;
            // This mirrors CopyPara: functions 0 and 3 fill stage 1 from 0, functions 1 and 2 fill
            // stages 2 and 3 from 0 and 1. With four stages and function 1, stages 0 and 1 take
            // their edit masks and the others are skipped.
            if ((sf == 1 || sf == 2) && s >= 2)
                continue;
        }
        for (int i = 0; i < RegionDrawing::kMaxRegions; ++i)
            roi_mask[s][i] = edit_mask[s][i];
    }
}

int RegionDrawing::SetMinWH(int v)
{
    if (!HasSelection())
        return -1;
    const int s = Stage();
    int& p0 = record->min_size[s][select_roi];
    if (record->algorithm[s][select_roi] == kFuncSpot) {
        // A spot packs two grey limits into this value, and para_switch picks the byte: the
        // default 12800 is 50 * 256 + 0, so byte 1 holds 50 and byte 0 holds 0. The result is -1
        // here, as it is without a selection.
        p0 = PackedParam::WithByte(p0, para_switch ? 1 : 0, v);
        return -1;
    }
    p0 = v;
    return v;
}

int RegionDrawing::SetSensitivity(int v)
{
    if (!HasSelection())
        return -1;
    const int s = Stage();
    record->sensibility[s][select_roi] = v;
    // For a spot this value is an area, and the result is the side of a square of that size: 80
    // gives 8. Negative input counts as 0, because the root of a negative number can't be turned
    // into an int.
    return record->algorithm[s][select_roi] == kFuncSpot ? int(std::sqrt(double(std::max(v, 0)))) : -1;
}

int RegionDrawing::SetArea(int v)
{
    if (!HasSelection())
        return -1;
    const int s = Stage();
    int& p2 = record->max_area[s][select_roi];
    const int function = record->algorithm[s][select_roi];
    if (function == kFuncWhiteNum || function == kFuncBlackNum) {
        // The counting functions keep minimum and maximum in the two halves of one value.
        // para_switch chooses the half to change, and the other one stays.
        p2 = PackedParam::WithHalf(p2, para_switch, v);
        return -1;
    }
    p2 = v;
    // The side of a square with this area, cut to a whole number: 500 gives 22.
    return int(std::sqrt(double(std::max(v, 0))));
}

void RegionDrawing::ChangeParaSow()
{
    // Chooses which part of a packed value SetMinWH and SetArea write next.
    para_switch = !para_switch;
}

void RegionDrawing::ChangeFunc(const WizardPara& para)
{
    if (!HasSelection())
        return;
    const int s = Stage();
    // With no function offered at all there is nothing to change to.
    if (RegionDefaults::OfferedCount(para) == 0)
        return;
    const int next = RegionDefaults::NextOffered(para, record->algorithm[s][select_roi]);
    // The new function's defaults replace the region's values except where a row says kKept, so
    // cycling round to the old function does not bring its former settings back.
    RegionDefaults::Apply(*record, s, select_roi, RegionDefaults::ForFunction(next));
    DrawingLayOut();
    para_switch = false;
}

void RegionDrawing::ChangeObject()
{
    const int count = ObjectCount();
    // The test for 0 avoids a modulo by zero. A circle goes 0, 1, 2 and back to 0.
    select_point = count > 0 ? (select_point + 1) % count : 0;
    DrawingLayOut();
    DrawingRepaint();
}

void RegionDrawing::SlotSize(int k)
{
    if (!HasSelection() || k < 0 || k > 3)
        return;
    const int s = Stage();
    const int i = select_roi;
    // k 0..3: up, left, down, right for points; +10, +1, -1, -10 for radii.
    static constexpr int kStepX[4] = {0, -1, 0, 1};
    static constexpr int kStepY[4] = {-1, 0, 1, 0};
    static constexpr int kRadius[4] = {10, 1, -1, -10};
    switch (record->roi_type[s][i]) {
    case kRect: {
        QRect& r = record->rect_shape[s][i].rect;
        if (select_point == 1) {
            // Both sides are set, but one of the steps is 0 for each k: k 2 lowers the bottom by
            // one and leaves the right side in place.
            r.setRight(r.right() + kStepX[k]);
            r.setBottom(r.bottom() + kStepY[k]);
        } else {
            r.setLeft(r.left() + kStepX[k]);
            r.setTop(r.top() + kStepY[k]);
        }
        CheckInRange(&r, false);
        break;
    }
    case kCircle: {
        Circle& c = record->circle_shape[s][i];
        // Radius 12 with inner radius 8 and a step of -10 gives max(2, 9), so 9.
        if (select_point == 1) {
            // The outer radius keeps room for the ring inside it.
            c.radius = std::max(c.radius + kRadius[k], c.inner_radius + 1);
            // The box has to follow at once, because SnapToCircle below takes the circle from its
            // box again and would undo the change.
            c.UpdateRect();
        } else if (select_point == 2) {
            c.centre_x += kStepX[k];
            c.centre_y += kStepY[k];
            c.UpdateRect();
        } else {
            // The inner radius stays within 0 .. outer - 1: a ring always has pixels.
            c.inner_radius = std::clamp(c.inner_radius + kRadius[k], 0, std::max(0, c.radius - 1));
        }
        CheckInRange(&c.rect, false);
        SnapToCircle(c);
        break;
    }
    default: {
        RePolygon& poly = record->polygon_shape[s][i];
        // The index may be left over from a shape with more points.
        if (select_point < 0 || select_point >= poly.Count())
            return;
        QPoint& v = poly.points[select_point];
        v += QPoint(kStepX[k], kStepY[k]);
        ClampPoint(v);
        break;
    }
    }
    RebuildMask(i);
    DrawingRepaint();
}

bool RegionDrawing::MoveRegion(int i, int dx, int dy)
{
    const int s = Stage();
    switch (record->roi_type[s][i]) {
    case kPolygon: {
        RePolygon& poly = record->polygon_shape[s][i];
        // All vertices are tested before one is moved. A polygon that would cross the margin stays
        // whole and in place, and the caller learns it from the false.
        for (const QPoint& q : poly.points)
            if (!InsideMargin(q + QPoint(dx, dy), kEdgeMargin))
                return false;
        for (QPoint& q : poly.points)
            q += QPoint(dx, dy);
        poly.setImageRect();
        return true;
    }
    case kRect: {
        QRect& r = record->rect_shape[s][i].rect;
        ShiftBox(r, dx, dy);
        // A rectangle or circle is brought back into range and the move counts as done, so these
        // cases return true even at the edge.
        CheckInRange(&r, true);
        record->rect_shape[s][i].setImageRect();
        return true;
    }
    case kCircle: {
        Circle& c = record->circle_shape[s][i];
        ShiftBox(c.rect, dx, dy);
        CheckInRange(&c.rect, true);
        // The circle's centre follows its shifted box here. The mask is not renewed in this
        // method; SlotMove does it per step, ReleaseEdit after a drag.
        SnapToCircle(c);
        c.setImageRect();
        return true;
    }
    default:
        return true;
    }
}

void RegionDrawing::SlotMove(int dx, int dy)
{
    if (!record)
        return;
    const int s = Stage();
    std::vector<int> moved;
    // Value 2 moves all regions of the stage; 0 and 1 both move the selected one.
    if (move_all == 2) {
        for (int i = 0; i < Count(); ++i)
            moved.push_back(i);
    } else if (ValidSelection()) {
        moved.push_back(select_roi);
    }
    for (int i : moved) {
        const int type = record->roi_type[s][i];
        if (type != kRect && type != kCircle && type != kPolygon)
            continue;
        if (!MoveRegion(i, dx, dy))
            return;
        RebuildMask(i);
    }
    DrawingLayOut();
    DrawingRepaint();
}

void RegionDrawing::ChangeMoveAll()
{
    if (HasSelection())
        move_all = (move_all + 1) % 3;
    DrawingLayOut();
}

void RegionDrawing::SetOutN(int index)
{
    // Output points exist once per region index, without a stage, and are set from stage 0 alone.
    if (Stage() == 0 && HasSelection())
        record->output_point[select_roi] = index;
}

void RegionDrawing::SetCavityCheck(int k, int state)
{
    if (record && k >= 0 && k < CammerSingleton::kCavities)
        record->cavity_check[1][k] = state;
}

void CopyPara(CammerSingleton& active, cv::Mat (*roi_mask)[50], int systemFunction)
{
    auto copyStage = [&](int from, int to) {
        // Target regions beyond this count keep their old data and are no longer counted.
        active.roi_count[to] = active.roi_count[from];
        for (int i = 0; i < std::clamp(active.roi_count[from], 0, CammerSingleton::kMaxRoi); ++i) {
            switch (active.roi_type[from][i]) {
            case kRect:
                active.rect_shape[to][i] = active.rect_shape[from][i];
                // The copy must not carry the source's selection, or GetSelectedRect would find a
                // selected region in the target stage.
                active.rect_shape[to][i].SetSelected(false);
                break;
            case kCircle:
                active.circle_shape[to][i] = active.circle_shape[from][i];
                active.circle_shape[to][i].SetSelected(false);
                break;
            case kPolygon:
                active.polygon_shape[to][i] = active.polygon_shape[from][i];
                active.polygon_shape[to][i].SetSelected(false);
                break;
            default:
                break;
            }
            // Masks are optional. The target slot shares its pixels with the source, as cv::Mat
            // assignment does not duplicate them.
            if (roi_mask)
                roi_mask[to][i] = roi_mask[from][i];
            active.roi_type[to][i] = active.roi_type[from][i];
            active.min_size[to][i] = active.min_size[from][i];
            active.sensibility[to][i] = active.sensibility[from][i];
            active.max_area[to][i] = active.max_area[from][i];
            active.algorithm[to][i] = active.algorithm[from][i];
        }
    };
    switch (systemFunction) {
    case 0:
    case 3:
        copyStage(0, 1);
        break;
    case 1:
    case 2:
        // Stages 0 and 1 are sources here and 2 and 3 targets, so the order of the two copies does
        // not matter. A change to these pairs has to be made in RestorMask too, which skips the
        // filled stages.
        copyStage(1, 3);
        copyStage(0, 2);
        break;
    default:
        break;
    }
}
