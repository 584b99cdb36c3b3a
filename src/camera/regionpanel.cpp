/*
 * Turns the selected region's function, parameters and drawn position into plain data for a
 * parameter panel: slider settings, rectangles, visibility flags and captions. DrawnRegion
 * converts the shape to view pixels, GeometryFor places the slider rows and the button row around
 * that result, and Extent joins them into one rectangle. GeometryFor also asks FixedGeometryFor
 * where the move buttons stand, so a change there can shift the panel's lowest position. SpecFor
 * and ShownFor both decide by function code and have to agree: a slider that SpecFor leaves
 * without a source is one that ShownFor hides. No state is kept between calls.
 */
#include "camera/regionpanel.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>

#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "camera/regiondrawing.h"
#include "vision/cammersingleton.h"
#include "vision/packedparam.h"
#include "vision/regionfunctions.h"

namespace RegionPanel {

namespace {

// Catalogue entries of the captions.
constexpr int kReserved = 16;
constexpr int kMinGray = 10;
constexpr int kMaxGray = 11;
constexpr int kFilterSize = 22;
constexpr int kSensitivity = 23;
constexpr int kArea = 24;
constexpr int kMinNum = 663;
constexpr int kMaxNum = 664;

// The room between the panel and what is drawn beside it, in view pixels.
constexpr int kGap = 2;
// A handle's mark (a control square, a vertex's ring) lies within this far of its
// centre, in screen units.
constexpr double kHandleReach = 7;
// Around a handle, a finger still takes it within this many view pixels at most.
constexpr int kMostTouchReach = 40;

SliderSpec Whole(Source source, int min, int max, int caption, int value)
{
    return {source, min, max, caption, value};
}

}  // namespace

// A Spot region's P0 and a count region's P2 each hold two limits. One slider serves both: high
// chooses the limit it shows, and the sources P0Byte and P2Half mark a value that is only part of
// its parameter.
FunctionSpec SpecFor(int f, int p0, int p1, int p2, bool high)
{
    const SliderSpec keep;
    switch (f) {
    case kFuncSpot:
        return {15, Whole(Source::P0Byte, 0, 255, high ? kMaxGray : kMinGray, PackedParam::Byte(p0, high ? 1 : 0)),
                Whole(Source::P1, 0, 99999, 13, p1), Whole(Source::P2, 0, 99999, 14, p2)};
    case kFuncIgnore:
        return {17, Whole(Source::P0, 0, 255, kReserved, p0), Whole(Source::P1, 0, 255, kReserved, p1),
                Whole(Source::P2, 0, 255, kReserved, p2)};
    case kFuncPosition:
        return {21, Whole(Source::P0, 1, 100, 20, p0), Whole(Source::P1, 1, 32, kReserved, p1),
                Whole(Source::P2, 1, 100, kReserved, p2)};
    // The area functions have no use for the P0 slider; `keep` has the source None, which leaves
    // that slider as it is.
    case kFuncBlackArea:
        return {392, keep, Whole(Source::P1, 0, 255, kMaxGray, p1), Whole(Source::P2, 0, 50000, kArea, p2)};
    case kFuncWhiteArea:
        return {393, keep, Whole(Source::P1, 0, 255, kMinGray, p1), Whole(Source::P2, 0, 50000, kArea, p2)};
    case kFuncSimilarity:
        return {398, keep, Whole(Source::P1, 0, 100, 362, p1), keep};
    case kFuncWhiteNum:
    case kFuncBlackNum:
        return {f == kFuncWhiteNum ? 521 : 662, Whole(Source::P0, 1, 100, kFilterSize, p0),
                Whole(Source::P1, 0, 255, f == kFuncWhiteNum ? kMinGray : kMaxGray, p1),
                Whole(Source::P2Half, 0, 100, high ? kMaxNum : kMinNum, PackedParam::Half(p2, high))};
    case kFuncDistMeasure:
        return {581, Whole(Source::P0, 0, 1, 584, p0), Whole(Source::P1, 0, 255, 582, p1),
                Whole(Source::P2, 0, 5000, 583, p2)};
    default:  // Defect and codes beyond the table
        return {25, Whole(Source::P0, 1, 10, kFilterSize, p0), Whole(Source::P1, 0, 255, kSensitivity, p1),
                Whole(Source::P2, 0, 1000, kArea, p2)};
    }
}

Drawn DrawnRegion(const QRectF& units, double leftUnit, QPointF handleUnit, double zoom, QPointF pan,
                  QPointF scale)
{
    Drawn d;
    // A zoom of zero or less would collapse or mirror the drawing, so it counts as 1. The lambda
    // below reads d.zoom, so this has to be set first.
    d.zoom = zoom > 0 ? zoom : 1;
    // Scale and zoom act before the pan is added: with pan (10, 20), scale (1, 1) and zoom 2, the
    // unit point (50, 30) lands at (110, 80).
    const auto view = [&](QPointF u) { return pan + QPointF(u.x() * scale.x(), u.y() * scale.y()) * d.zoom; };
    d.extent = QRectF(view(units.topLeft()), view(units.bottomRight()));
    d.left = view(QPointF(leftUnit, 0)).x();
    d.handle = view(handleUnit).toPoint();
    return d;
}

Geometry GeometryFor(int showW, int showH, const Drawn& region, bool detail, int topEdge, bool columnLeft)
{
    const bool large = showW > 1024;
    Geometry g;
    const int h = large ? 45 : 40;
    g.row = h;
    if (large) {
        g.width = showW / 2 + 25;
        g.x0 = 400;
    } else {
        // Never under the main window's pan/zoom buttons, a column 75 px wide at the
        // screen's edge, nor under the region screen's column (120 px wide) with the
        // room the right-hand rule keeps from it; the two stand on opposite sides.
        constexpr int kClearOfZoomColumn = 80;
        constexpr int kClearOfScreenColumn = 160;
        g.width = 600;
        const int least = columnLeft ? kClearOfScreenColumn : kClearOfZoomColumn;
        // At 1024 wide with the region column on the right, x0 may run from 80 to 264, so a region
        // whose left edge is at 300 gets its panel at 264.
        const int most = showW - g.width - (columnLeft ? kClearOfZoomColumn : kClearOfScreenColumn);
        g.x0 = std::max(static_cast<int>(std::floor(region.left)), least);
        if (g.x0 >= most)
            g.x0 = most;
    }
    // Rows stand h + 5 apart. With h = 40 the four detail rows end at 175 of 184 pixels, the two
    // compact rows at 85 of 92.
    const int height = detail ? 4 * h + 24 : 2 * h + 12;
    // Above the fixed move buttons, which on the wide panel stand higher than the
    // lowest allowed bottom.
    const FixedGeometry fixed = FixedGeometryFor(showW, showH);
    // At 1920 x 1080 the move buttons decide: 1000 - 2 = 998 is less than 1010. At 1024 x 768 the
    // screen's bottom decides: 718 against 731.
    const int lowest = std::min(showH - (large ? 70 : 50), fixed.move[0].top() - kGap);
    const int below = static_cast<int>(std::ceil(region.extent.bottom())) + kGap;
    const int above = static_cast<int>(std::floor(region.extent.top())) - kGap - height;
    // Compact at 1024 x 768: a region ending at 500.3 gives below = 503, and 503 + 92 is under
    // 718, so the panel starts at 503. One from 300 to 700 does not fit below and gets 300 - 2 -
    // 92 = 206.
    if (below + height < lowest) {
        g.y0 = std::max(below, topEdge);
    } else if (above >= topEdge) {
        // A region panned down past the view's bottom would pull the panel along with it, so the
        // lowest bottom limits this side too.
        g.y0 = std::min(above, lowest - height);
    } else {
        // No room beside the drawn region: at the bottom, unless the handle the step
        // buttons move lies there (with the reach of a finger on it).
        g.y0 = lowest - height;
        // The reach grows with the drawn mark up to its cap: 14 pixels at zoom 2, but 40 instead
        // of 42 at zoom 6.
        const int reach = std::min(static_cast<int>(std::ceil(kHandleReach * region.zoom)), kMostTouchReach);
        const QRect atBottom(g.x0, g.y0, g.width, height);
        if (atBottom.adjusted(-reach, -reach, reach, reach).contains(region.handle))
            g.y0 = topEdge;
    }
    const int x0 = g.x0, y0 = g.y0;
    g.sens = QRect(x0, y0, g.width, h);
    g.area = QRect(x0, y0 + (h + 5), g.width, h);
    g.minwh = QRect(x0, y0 + 2 * (h + 5), g.width, h);
    // Without detail the button row takes the place of the area row. g.area and g.minwh are filled
    // all the same, so they must not be used then.
    const int y = detail ? y0 + 3 * (h + 5) : y0 + (h + 5);
    struct Cell {
        int at, width;
    };
    // Offsets and widths from x0: small screen, large screen.
    const Cell cells[2][10] = {
        {{0, 40}, {43, 70}, {116, 70}, {189, 44}, {236, 70}, {309, 56}, {368, 56}, {427, 56}, {486, 56}, {545, 56}},
        {{0, 80}, {83, 120}, {206, 120}, {329, 55}, {387, 120}, {510, 93}, {606, 93}, {702, 93}, {798, 93}, {894, 93}},
    };
    const Cell* c = cells[large ? 1 : 0];
    // Same order as the columns of `cells`; a new button needs its entry at the same index in
    // both.
    QRect* targets[10] = {&g.label, &g.func, &g.para, &g.out, &g.next, &g.object,
                          &g.step[0], &g.step[1], &g.step[2], &g.step[3]};
    for (int k = 0; k < 10; ++k)
        *targets[k] = QRect(x0 + c[k].at, y, c[k].width, h);
    return g;
}

QRect Extent(const Geometry& g, bool detail)
{
    // Every button is joined in, because the button row can be wider than the sliders: in the
    // compact layout it ends at 545 + 56 = 601, against a width of 600.
    QRect r = g.sens | g.label | g.func | g.para | g.out | g.next | g.object;
    for (const QRect& step : g.step)
        r |= step;
    if (detail)
        r |= g.area | g.minwh;
    return r;
}

FixedGeometry FixedGeometryFor(int showW, int showH)
{
    FixedGeometry g;
    if (showW > 1024) {
        for (int k = 0; k < 4; ++k)
            g.move[k] = QRect(300 + 210 * k, showH - 80, 200, 75);
        g.moveAll = QRect(300 + 210 * 4, showH - 80, 220, 75);
        for (int k = 0; k < 16; ++k)
            g.cavity[k] = QRect(450 + 155 * (k % 8), k < 8 ? 35 : 110, 130, 75);
    } else {
        for (int k = 0; k < 4; ++k)
            g.move[k] = QRect(380 + 55 * k, showH - 35, 50, 30);
        g.moveAll = QRect(600, showH - 35, 70, 30);
        for (int k = 0; k < 16; ++k)
            g.cavity[k] = QRect(600 + 45 * (k % 8), k < 8 ? showH - 35 : showH - 5, 50, 30);
    }
    return g;
}

Shown ShownFor(bool selected, int function, int moveAll, int editStage, const WizardPara& para)
{
    Shown s;
    if (!selected)
        return s;
    s.moves = s.moveAll = true;
    // While a move mode is on, only the move buttons and the mode button stay, whatever the
    // region's function.
    if (moveAll != 0)
        return s;
    // The functions for which SpecFor heeds high, having two limits behind one slider.
    s.para = function == kFuncSpot || function == kFuncWhiteNum || function == kFuncBlackNum;
    const bool areaKind = function == kFuncBlackArea || function == kFuncWhiteArea || function == kFuncSimilarity;
    s.minwh = para.enable_display_detail && !areaKind;
    s.area = para.enable_display_detail && function != kFuncSimilarity;
    s.label = s.func = RegionDefaults::OfferedCount(para) >= 2;
    s.sens = s.object = s.steps = s.next = true;
    s.out = editStage == 0 && (para.enable_stop_not_alarm || para.enable_separate_ok_ng);
    return s;
}

QString StepText(int type, int selectPoint, int k)
{
    static const char* const radius[4] = {"+10", "+1", "-1", "-10"};
    static const char* const points[4] = {"Y -1", "X -1", "Y +1", "X +1"};
    if (k < 0 || k > 3)
        return {};
    // Only these two selections of a circle step its radius; any other selection steps a position,
    // as for the other shapes.
    if (type == CammerSingleton::kCircle && (selectPoint == 0 || selectPoint == 1))
        return QString::fromLatin1(radius[k]);
    return QCoreApplication::translate("CammerWidget", points[k]);
}

QString ObjectText(int type, int selectPoint)
{
    switch (type) {
    case CammerSingleton::kRect:
        return LanStr(selectPoint == 1 ? 29 : 30);
    case CammerSingleton::kCircle:
        return LanStr(selectPoint == 1 ? 26 : selectPoint == 2 ? 27 : 28);
    default:
        // Vertices count from 0 in selectPoint and from 1 in the caption.
        return LanStr(31).arg(selectPoint + 1);
    }
}

QString MoveAllText(int moveAll)
{
    return LanStr(moveAll == 1 ? 32 : moveAll == 2 ? 34 : 12);
}

}  // namespace RegionPanel
