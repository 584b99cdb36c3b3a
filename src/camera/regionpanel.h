#pragma once

#include <QRect>
#include <QRectF>
#include <QString>

class WizardPara;

// The region parameter panel without its widgets: what each slider edits by the
// selected region's function, where the panel goes beside the region, which controls
// show, and their captions. The camera view applies it to its widgets.
namespace RegionPanel {

// What a slider edits.
enum class Source { None, P0, P0Byte, P1, P2, P2Half };

struct SliderSpec {
    Source source = Source::None;  // None: the slider is not reset
    int min = 0;
    int max = 0;
    int caption = 0;               // catalogue entry
    int value = 0;                 // the value it shows
};

struct FunctionSpec {
    int name = 0;  // catalogue entry of the function button
    SliderSpec minwh, sens, area;
};

// The sliders of a region with function code f and parameters P0..P2; high picks the
// high byte of the Spot window and the high count limit.
FunctionSpec SpecFor(int f, int p0, int p1, int p2, bool high);

// Rows and the button row of the panel.
struct Geometry {
    int row = 0;    // row height
    int x0 = 0;
    int y0 = 0;
    int width = 0;
    QRect sens, area, minwh;
    QRect label, func, para, out, next, object;
    QRect step[4];
};

// The selected region as the view draws it, in view pixels: everything drawn for it
// (outline, control squares, the marked vertex), its shape's left edge, and the centre
// of the handle the step buttons move (a rectangle's corner, a circle's centre, a
// polygon's vertex).
struct Drawn {
    QRectF extent;
    double left = 0;
    double zoom = 1;
    QPoint handle;
};

// A region whose drawing covers `units` (screen units) with its shape's left edge at
// leftUnit and the moved handle at handleUnit, drawn at zoom with the pan, `scale` view
// pixels per screen unit.
Drawn DrawnRegion(const QRectF& units, double leftUnit, QPointF handleUnit, double zoom, QPointF pan,
                  QPointF scale = QPointF(1, 1));

// The panel for a region drawn where `region` says, on a screen of showW x showH;
// detail: all three sliders. Below everything drawn for the region when it fits above
// the lowest allowed bottom (clear of the fixed move buttons), else above it, below
// topEdge (the line below the view's captions and the cavity boxes at its top). When
// neither side has room, the panel ends at the lowest allowed bottom, or starts at
// topEdge when at the bottom it would cover the moved handle (with the reach of a
// finger on it). The compact panel's left edge follows the region, clear of the
// pan/zoom buttons' column and of the region screen's column, on whichever side that
// stands (columnLeft).
Geometry GeometryFor(int showW, int showH, const Drawn& region, bool detail, int topEdge, bool columnLeft = false);

// The panel's whole rectangle: its slider rows and its button row.
QRect Extent(const Geometry& g, bool detail);

// The move buttons and the cavity boxes, which stay where they are.
struct FixedGeometry {
    QRect move[4];  // up, down, left, right
    QRect moveAll;
    QRect cavity[16];
};
FixedGeometry FixedGeometryFor(int showW, int showH);

// Which controls show.
struct Shown {
    bool minwh = false, sens = false, area = false;
    bool label = false, func = false, para = false, out = false, next = false, object = false, steps = false;
    bool moves = false, moveAll = false;
};
Shown ShownFor(bool selected, int function, int moveAll, int editStage, const WizardPara& para);

// Captions of the step buttons, the object button and the mode button.
QString StepText(int type, int selectPoint, int k);
QString ObjectText(int type, int selectPoint);
QString MoveAllText(int moveAll);

}  // namespace RegionPanel
