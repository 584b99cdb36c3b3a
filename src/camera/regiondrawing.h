#pragma once

#include <QPoint>
#include <QVector>
#include <Qt>
#include <opencv2/core/mat.hpp>

#include "vision/imaging/circle.h"
#include "vision/imaging/clustomrect.h"

class CameraSlotData;
class CammerSingleton;
class WizardPara;

// The main window's side of region editing: the stage and tool the region screen chose
// and the pixel read-out of the shown view. One for the program; the region screen's
// buttons write it, the camera views read and write it.
struct RegionEditContext {
    int edit_stage = 0;       // stage whose regions are edited
    int draw_tool = 0;        // 0 select, 1 rectangle, 2 polygon, 4 circle
    bool copy_armed = false;  // the next press places a copy of a region
    bool free_hand = false;   // with the polygon tool, the points follow the drag
    int pixel_x = 0;          // image pixel under the last press or move
    int pixel_y = 0;
    int pixel_value = 0;      // its grey byte, or its 32-bit word with colour processing
    bool column_left = false; // the region screen's column stands at the left edge
};
RegionEditContext& RegionEdit();

// Region drawing, selection and the region panel's edits on one camera's editing record,
// without a screen. Points are view points in screen units (the view at zoom 1, gShowW x
// gShowH); shapes keep their image boxes in step and every changed region's mask is
// rebuilt in the slot's edit_mask. The camera view derives from it and supplies the
// boxes, the cursor, the panel and the repaint through the virtual functions.
class RegionDrawing {
public:
    static constexpr int kMaxRegions = 50;
    static constexpr int kMaxPolygonPoints = 8096;
    // A tap this close to the first point (view pixels, both directions) closes a polygon.
    static constexpr int kCloseReach = 9;
    // A new rectangle or circle must be dragged open wider and higher than this.
    static constexpr int kMinNewSide = 9;
    // Moves below this many image pixels in both directions are taken as a shaky finger.
    static constexpr double kMoveDeadZone = 3;
    // Polygon points keep this far from the view's edge.
    static constexpr int kEdgeMargin = 3;
    // Free-hand polygons with fewer points are taken as a slip.
    static constexpr int kMinFreeHandPoints = 6;

    // The mouse actions of `drawing`.
    enum Action { kIdle = 0, kDrawing = 1, kMoving = 2, kDraggingCtrl = 3, kPressed = 5 };
    // The tools of RegionEditContext::draw_tool.
    enum Tool { kSelect = 0, kRectTool = 1, kPolygonTool = 2, kCircleTool = 4 };

    RegionDrawing();
    virtual ~RegionDrawing() = default;

    // The record and the buffers (edit_mask, ignore masks, values) the edits go to.
    void BindDrawing(CammerSingleton* record, CameraSlotData* data);
    CammerSingleton* DrawingRecord() const { return record; }

    // Press, move and release of the editing view at view point p.
    void PressEdit(QPoint p);
    // Returns true when the move is a hover over no region, which pans a zoomed view.
    bool MoveEdit(QPoint p);
    void ReleaseEdit();

    bool PtInRegion(QPoint p);
    bool PtInRect(QPoint p);
    bool PtInRectMove(QPoint p);
    bool GetSelectedRect();
    void DeselectROI();
    void SlotNextROI();
    void SavePolygon();
    void SlotCopyArea(QPoint p);
    void DeleteROI(int region);
    // Masks between the active and the editing record: BackMask after the active record
    // was copied into the editing one, RestorMask when the edit is saved.
    void BackMask();
    void RestorMask(const WizardPara& para);

    // The region panel's edits of the selected region.
    // Slider values; each returns the hint to show (-1: none) and does nothing without a
    // selection (-1 as well).
    int SetMinWH(int v);
    int SetSensitivity(int v);
    int SetArea(int v);
    void ChangeParaSow();
    void ChangeFunc(const WizardPara& para);
    void ChangeObject();
    void SlotSize(int k);
    void SlotMove(int dx, int dy);
    void ChangeMoveAll();
    void SetOutN(int index);
    // Cavity flag k of stage 1 from its box (Qt::CheckState: 0 unchecked, 2 checked).
    void SetCavityCheck(int k, int state);

    // Objects the step buttons go through: rectangle 2 corners, circle inner radius,
    // outer radius and centre, polygon its points.
    int ObjectCount() const;
    bool HasSelection() const;
    int SelectedType() const;
    int SelectedFunction() const;

    // --- drawing and selection state ---
    int select_roi = -1;
    int last_select = -1;
    int select_point = 0;
    int drawing = kIdle;
    bool shape_drag = false;
    bool poly_drag = false;
    bool mouse_down = false;
    int ctrl_index = -1;
    QPoint press_point;
    QPoint last_point;
    QPoint tap_point;
    ClustomRect draw_rect;
    Circle draw_circle;
    QVector<QPoint> poly_points;  // kMaxPolygonPoints entries; the first poly_count are drawn
    int poly_count = 0;
    // --- panel state ---
    int move_all = 0;          // 0 full panel, 1 moves act on the selection, 2 on the whole stage
    bool para_switch = false;  // the high half of a packed parameter is on its slider

protected:
    // What the view supplies; the defaults do nothing (and answer no).
    virtual void DrawingWarn(int entry);
    virtual bool DrawingAsk(int entry);
    virtual void DrawingCursor(Qt::CursorShape shape);
    virtual void DrawingRepaint();
    virtual void DrawingLayOut();
    virtual void DrawingSaveIgnoreMask(int stage);
    // The polygon button's end of a polygon (the region screen's, when there is one).
    virtual void DrawingEndPolygon();

private:
    int Stage() const;
    int Count() const;
    bool ValidSelection() const;
    // A new region n of the stage from a finished shape; the parameters come from
    // region n - 1, or from the first-region table of the shape kind.
    void TakeParameters(int n, bool polygon);
    void StartNewRegion(int n, int type);
    void RebuildMask(int region);
    // Moves region i by (dx, dy); false when a polygon point would leave the view's
    // inner part (nothing moved then).
    bool MoveRegion(int i, int dx, int dy);
    bool OutsideDeadZone(QPoint p) const;
    void SetFarCorner(QPoint p, bool clamp);

    CammerSingleton* record = nullptr;
    CameraSlotData* data = nullptr;
};

// The parameters the region tables give; kKept leaves the stored value.
namespace RegionDefaults {
constexpr int kKept = -0x7fffffff;

struct Row {
    int function;
    int p0, p1, p2;
};

// The first region of a stage: the first function the settings offer, in the order
// spot, black area, white area, similarity, white count, black count, distance; a
// Defect region when none of them is offered.
Row FirstRegion(const WizardPara& para, bool polygon);
// The values a region takes when its function changes to code c.
Row ForFunction(int c);
// The next offered function after c in the cycle 0..9 (c itself when no other is).
int NextOffered(const WizardPara& para, int c);
// How many functions the settings offer.
int OfferedCount(const WizardPara& para);
// Writes the row into region i of the stage.
void Apply(CammerSingleton& record, int stage, int i, const Row& row);
}  // namespace RegionDefaults

// Region masks of the stages a save copies back from the editing masks: every stage
// below gDNum except, when the mould's regions follow the product's, the stages CopyPara
// fills from others.
void RestorMask(cv::Mat (*roi_mask)[50], cv::Mat (*edit_mask)[50], const WizardPara& para);

// Copies whole stages of the active record when the mould's regions follow the
// product's (system functions 0 and 3: stage 1 from 0; 1 and 2: stage 3 from 1, stage 2
// from 0), masks shared, cavity flags, output points and NG counters left.
void CopyPara(CammerSingleton& active, cv::Mat (*roi_mask)[50], int systemFunction);
