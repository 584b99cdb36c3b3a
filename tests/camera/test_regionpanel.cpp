/*
 * Drives the region parameter panel of a camera view and checks what it shows, what it stores and
 * where it stands. Most tests build a RegionEditRig, put a region into its arrays, select it with
 * a tap, work the widgets, then compare the stored parameters, shapes and masks. Placement is
 * tested on two levels: by calling RegionPanel's geometry functions with plain numbers, and on a
 * live view, where two renders are compared pixel by pixel to find what is really drawn. Screen
 * size, zoom and the RegionEdit() state are shared globals, so guard objects put back the sizes
 * and the zoom after each row.
 */
#include <QtTest>

#include <QLabel>

#include <array>
#include <cmath>
#include <functional>

#include "camera/liveview.h"
#include "camera/regionpanel.h"
#include "core/catalogue.h"
#include "core/globals.h"
#include "cycle/iostriplayout.h"
#include "cycle/viewlayout.h"
#include "support/kitrig.h"
#include "support/regioneditrig.h"
#include "support/regionscreenrig.h"
#include "uikit/checkbox.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"
#include "uikit/kitglobals.h"
#include "uikit/kitmetrics.h"
#include "uikit/numberinput.h"
#include "uikit/slider.h"
#include "vision/cameraslotdata.h"
#include "vision/cammersingleton.h"
#include "vision/imageglobals.h"
#include "vision/imaging/shapegeometry.h"
#include "vision/packedparam.h"
#include "vision/regionfunctions.h"

namespace {

// Built from two corner points, which QRect counts as inside: the box is 101 wide and 61 high, and
// the tap at (150, 90) hits its centre.
const QRect kBox(QPoint(100, 60), QPoint(200, 120));

// Selects region 0 by a tap inside it.
void Select(RegionEditRig& v)
{
    v.Run("t 150 90");
    // QVERIFY returns only from this helper. On a failed selection the calling test still runs on,
    // with the failure already recorded.
    QVERIFY(v.view->select_roi == 0);
}

// A rectangle (corners in screen units) as the view draws it selected, zoomed and panned:
// its box and its eight control squares.
QRect DrawnWithHandles(const QRect& corners, double zoom, QPointF pan)
{
    // Maps region units to view pixels: scale by the zoom first, then shift by the pan, which is
    // itself in view pixels.
    const auto drawn = [&](const QRectF& r) { return QRectF(pan + r.topLeft() * zoom, r.size() * zoom); };
    QRectF all = drawn(QRectF(ShapeGeometry::Normalised(corners)));
    for (int k = 0; k < ShapeGeometry::kCtrlCount; ++k) {
        const QPoint c = ShapeGeometry::CtrlPoint(corners, k);
        // A control square is 7 units wide, from 3 before its point to 3 after it, so the union
        // reaches past the bare box on every side.
        all |= drawn(QRectF(c.x() - 3, c.y() - 3, 7, 7));
    }
    // Rounds outwards to whole pixels, so a partly covered pixel counts as drawn.
    return all.toAlignedRect();
}

// The same mapping for one control square alone. Callers pass 0 for the top-left corner and 7 for
// the bottom-right one.
QRect DrawnHandle(const QRect& corners, int ctrl, double zoom, QPointF pan)
{
    const QPoint c = ShapeGeometry::CtrlPoint(corners, ctrl);
    return QRectF(pan + QPointF(c.x() - 3, c.y() - 3) * zoom, QSizeF(7, 7) * zoom).toAlignedRect();
}

// The image and screen sizes for one case, put back afterwards.
struct ScreenGuard {
    // The sizes are copied when the guard is constructed, so it has to be declared before the test
    // calls SetImageGeometry.
    int imageW = gImageW, imageH = gImageH, showW = gShowW, showH = gShowH;
    // A failed QVERIFY leaves the test by a plain return, so only a destructor is sure to put the
    // sizes back before the next row.
    ~ScreenGuard() { SetImageGeometry(imageW, imageH, showW, showH, false); }
};

// The view zoomed and panned as the main window would show it, put back afterwards.
struct ZoomGuard {
    // The member initialiser copies the old function before the constructor body replaces it. The
    // destructor depends on that order.
    std::function<LiveViewState()> saved = LiveViewSeams::state;
    ZoomGuard(double zoom, QPointF pan)
    {
        // Zoom and pan are captured by value and stay fixed, while stage and tool are read from
        // RegionEdit() on each call, so a test may still change them after making the guard.
        LiveViewSeams::state = [zoom, pan] {
            LiveViewState st;
            st.edit_stage = RegionEdit().edit_stage;
            st.draw_tool = RegionEdit().draw_tool;
            st.zoom = zoom;
            st.pan_x = pan.x();
            st.pan_y = pan.y();
            return st;
        };
    }
    ~ZoomGuard() { LiveViewSeams::state = saved; }
};

// The view as it paints itself, without the panel's widgets on it.
QImage Rendered(QWidget* view)
{
    QImage image(view->size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels. Filling it gives both renders the same start, so a
    // pixel the view doesn't paint can't show up as a difference.
    image.fill(Qt::black);
    // The flags leave out QWidget::DrawChildren. Otherwise the panel's own widgets would count as
    // part of the drawn region.
    view->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// The bounding box of the pixels in which two renders differ (within `within`).
QRect Differs(const QImage& a, const QImage& b, const QRect& within = QRect())
{
    // Clipping to the image keeps pixel() inside its valid range when `within` hangs over an edge,
    // as the window around a handle near the border can.
    const QRect area = within.isNull() ? a.rect() : within & a.rect();
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    // Two equal renders give a null rectangle. It intersects nothing, so callers first check that
    // the result is not empty.
    return box;
}

// Everything the view draws for the selected region on the image, from two renders:
// with the stage's regions and without them.
QRect DrawnForRegion(RegionEditRig& v)
{
    const QImage with = Rendered(v.view.get());
    // A reference into the live data: setting it to 0 hides the stage's regions for the second
    // render, and the saved value goes back before anything else reads it.
    int& count = v.R().roi_count[RegionEdit().edit_stage];
    const int saved = count;
    count = 0;
    const QImage without = Rendered(v.view.get());
    count = saved;
    // Below the caption lines, where the selected region's parameters are written too.
    const ViewGeometry& caption = ViewGeometryFor(gShowW);
    const int below = caption.tempTimeAt.y() + caption.countFont / 3 + 2;
    // The height is reduced by the same `below` the top is moved down by, so the searched area
    // still ends at the bottom of the image.
    return Differs(with, without, QRect(0, below, with.width(), with.height() - below));
}

// The drawn handle around a view position: what the view draws selected and not there.
QRect DrawnHandleAt(RegionEditRig& v, QPoint at, double zoom)
{
    const int s = RegionEdit().edit_stage, i = v.view->select_roi;
    const QImage selected = Rendered(v.view.get());
    // Sets the flag on all three shape arrays at this index, so the helper needs no look at the
    // region's type.
    const auto setSelected = [&](bool on) {
        v.R().rect_shape[s][i].SetSelected(on);
        v.R().circle_shape[s][i].SetSelected(on);
        v.R().polygon_shape[s][i].SetSelected(on);
    };
    // The first render was taken with the region selected, this one without, so their difference
    // is what selection adds. The flag must be on again afterwards for the checks that follow.
    setSelected(false);
    const QImage plain = Rendered(v.view.get());
    setSelected(true);
    // Half the side of the search window: 7 at zoom 1, and ceil(8.64) + 2 = 11 at zoom 1.728. That
    // holds one zoomed handle with some spare and keeps distant handles out of the result.
    const int reach = int(std::ceil(5 * zoom)) + 2;
    return Differs(selected, plain, QRect(at - QPoint(reach, reach), at + QPoint(reach, reach)));
}

// The panel's shown widgets, in view coordinates.
QRect PanelOnView(CammerWidget* view)
{
    QRect whole;
    const QList<QWidget*> parts{view->slider_sens, view->slider_area, view->slider_minwh, view->label_func,
                                view->btn_func,    view->btn_para,    view->combo_out,    view->btn_next,
                                view->btn_object,  view->btn_step[0], view->btn_step[1],  view->btn_step[2],
                                view->btn_step[3]};
    // isVisibleTo() asks whether the widget would show along with the view, so hidden parts, such
    // as the sliders a function doesn't use, add nothing to the union. With no part shown the
    // result is null.
    for (QWidget* w : parts)
        if (w->isVisibleTo(view))
            whole |= w->geometry();
    return whole;
}

QString Text(const QRect& q)
{
    return QStringLiteral("(%1, %2)-(%3, %4)").arg(q.left()).arg(q.top()).arg(q.right()).arg(q.bottom());
}

// Lets the view paint and run the placement a paint queues.
void Settle(CammerWidget* view)
{
    // repaint() paints at once, where update() would only ask for a paint later. The placement
    // that this paint queues is then delivered by the two calls below.
    view->repaint();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

}  // namespace

// The region parameter panel: what its sliders show and write, its function cycle, its
// controls and where it goes beside the region.
class TestRegionPanel : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data first and then calls the slot of the same name once for
    // each row it added, so the columns and the QFETCH names and types have to match.
    void packedSliders_data();
    void packedSliders();
    void functionCycle();
    void outputChoice_data();
    void outputChoice();
    void placement_data();
    void placement();
    void zoomedPlacement_data();
    void zoomedPlacement();
    void placedFromWhatIsDrawn_data();
    void placedFromWhatIsDrawn();
    void captionsFit_data();
    void captionsFit();
    void circleRadiiStaySound_data();
    void circleRadiiStaySound();
    void moveAllStopsAtAPolygonOnTheEdge();
    void cavityBoxesEditStageOne();
    void typedSensitivityStaysWithItsRegion_data();
    void typedSensitivityStaysWithItsRegion();
};

// Each row packs two numbers into one parameter. 12800 is 50 << 8 with a low byte of 0, so the
// slider shows 0 and then 50. 6553601 is 100 * 65536 + 1, so it shows 1 and then 100.
void TestRegionPanel::packedSliders_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("p0");
    QTest::addColumn<int>("p2");
    QTest::addColumn<bool>("onArea");  // the packed slider: P2's halves, else P0's bytes
    QTest::addColumn<int>("lowCaption");
    QTest::addColumn<int>("lowValue");
    QTest::addColumn<int>("highCaption");
    QTest::addColumn<int>("highValue");
    QTest::addColumn<int>("highSet");  // slider moved to this on the high half
    QTest::addColumn<int>("lowSet");   // then back on the low half to this
    QTest::addColumn<int>("stored");   // the packed word afterwards

    QTest::newRow("spot grey window") << int(kFuncSpot) << 12800 << 500 << false << 10 << 0 << 11 << 50 << 200 << 7
                                      << (200 << 8 | 7);
    QTest::newRow("white count") << int(kFuncWhiteNum) << 1 << 6553601 << true << 663 << 1 << 664 << 100 << 40 << 3
                                 << PackedParam::Halves(3, 40);
    // The low half is set to 0 last, which shows that a zero there leaves the 100 in the high half
    // alone.
    QTest::newRow("black count") << int(kFuncBlackNum) << 1 << PackedParam::Halves(2, 9) << true << 663 << 2 << 664
                                 << 9 << 100 << 0 << PackedParam::Halves(0, 100);
}

void TestRegionPanel::packedSliders()
{
    QFETCH(int, function);
    QFETCH(int, p0);
    QFETCH(int, p2);
    QFETCH(bool, onArea);
    QFETCH(int, lowCaption);
    QFETCH(int, lowValue);
    QFETCH(int, highCaption);
    QFETCH(int, highValue);
    QFETCH(int, highSet);
    QFETCH(int, lowSet);
    QFETCH(int, stored);

    RegionEditRig v({&WizardPara::enable_spot_detect});
    v.SetRectangle(0, kBox, function, p0, 128, p2);
    Select(v);
    // One parameter is packed per function: P2 is shown by slider_area, P0 by slider_minwh. The
    // row says which of the two to follow.
    Slider* slider = onArea ? v.view->slider_area : v.view->slider_minwh;
    QVERIFY(v.view->btn_para->isVisible());
    QCOMPARE(slider->objectName(), LanStr(lowCaption));
    QCOMPARE(slider->value(), lowValue);
    QCOMPARE(v.R().min_size[0][0], p0);  // showing the values writes nothing
    QCOMPARE(v.R().max_area[0][0], p2);

    // The button switches the same slider to the high half, with a new caption and value. The
    // caption is read back from the slider's object name.
    v.view->btn_para->click();
    QCOMPARE(slider->objectName(), LanStr(highCaption));
    QCOMPARE(slider->value(), highValue);
    slider->setValue(highSet);
    // Going back to the low half before writing again makes the order high, then low, so the final
    // word is right only if each write keeps the other half.
    v.view->btn_para->click();
    QCOMPARE(slider->objectName(), LanStr(lowCaption));
    slider->setValue(lowSet);
    QCOMPARE(onArea ? v.R().max_area[0][0] : v.R().min_size[0][0], stored);
    // The sensitivity lies between P0 and P2 in the parameter set and must come through both
    // writes unchanged.
    QCOMPARE(v.R().sensibility[0][0], 128);
}

void TestRegionPanel::functionCycle()
{
    {
        RegionEditRig v({&WizardPara::enable_defect_detect, &WizardPara::enable_spot_detect});
        v.SetRectangle(0, kBox, kFuncDefect, 9, 9, 9);
        Select(v);
        QVERIFY(v.view->btn_func->isVisible());
        QVERIFY(v.view->label_func->isVisible());
        QCOMPARE(v.view->btn_func->text(), LanStr(25));
        // Each list is function, P0, sensitivity, P2. The region starts as defect with 9, 9, 9, so
        // reading 3, 45, 100 after the second click shows that the cycle loads its own values and
        // doesn't bring back the old ones.
        const QList<int> expected[2] = {{kFuncSpot, 12800, 80, 500}, {kFuncDefect, 3, 45, 100}};
        // Four clicks go round the two enabled functions twice: even rounds land on spot, odd
        // rounds on defect.
        for (int round = 0; round < 4; ++round) {
            v.view->btn_func->click();
            const QList<int> now{v.R().algorithm[0][0], v.R().min_size[0][0], v.R().sensibility[0][0],
                                 v.R().max_area[0][0]};
            QCOMPARE(now, expected[round % 2]);
            QCOMPARE(v.view->btn_func->text(), LanStr(round % 2 ? 25 : 15));
        }
        // Similarity keeps P0 and P2 ("kept"), and has no P0 or P2 slider.
        v.rig.para.enable_defect_detect = 0;
        // The defect function is switched off and similarity on, so the next click from spot has
        // to skip defect.
        v.rig.para.enable_similarity = 1;
        // Only the function number is set here. P0 and P2 still hold defect's 3 and 100 from the
        // last round, so "kept" can be told apart from spot's own 12800 and 500.
        v.R().algorithm[0][0] = kFuncSpot;
        v.view->btn_func->click();
        QCOMPARE((QList<int>{v.R().algorithm[0][0], v.R().min_size[0][0], v.R().sensibility[0][0],
                             v.R().max_area[0][0]}),
                 (QList<int>{kFuncSimilarity, 3, 80, 100}));
        QVERIFY(!v.view->slider_minwh->isVisible());
        QVERIFY(!v.view->slider_area->isVisible());
        QCOMPARE(v.view->slider_sens->objectName(), LanStr(362));
    }
    // With a single enabled function there is nothing to cycle to, so both the button and its
    // label stay hidden.
    RegionEditRig one({&WizardPara::enable_spot_detect});
    one.SetRectangle(0, kBox, kFuncSpot, 12800, 80, 500);
    Select(one);
    QVERIFY(!one.view->btn_func->isVisible());
    QVERIFY(!one.view->label_func->isVisible());
}

// The choice shows at stage 0 when either option is on. The stage 1 row turns both on, so that
// only the stage can be what hides it.
void TestRegionPanel::outputChoice_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<bool>("stopNotAlarm");
    QTest::addColumn<bool>("separateOkNg");
    QTest::addColumn<bool>("shown");

    QTest::newRow("stage 0, neither") << 0 << false << false << false;
    QTest::newRow("stage 0, stop without alarm") << 0 << true << false << true;
    QTest::newRow("stage 0, OK and NG apart") << 0 << false << true << true;
    QTest::newRow("stage 1") << 1 << true << true << false;
}

void TestRegionPanel::outputChoice()
{
    QFETCH(int, stage);
    QFETCH(bool, stopNotAlarm);
    QFETCH(bool, separateOkNg);
    QFETCH(bool, shown);

    RegionEditRig v({&WizardPara::enable_defect_detect});
    v.rig.para.enable_stop_not_alarm = stopNotAlarm;
    v.rig.para.enable_separate_ok_ng = separateOkNg;
    // The region is entered by hand because it has to land in the row's stage: shape, type, count
    // and mask are all indexed by that stage.
    RegionEdit().edit_stage = stage;
    ClustomRect& r = v.R().rect_shape[stage][0];
    r.rect = kBox;
    r.setImageRect();
    v.R().roi_type[stage][0] = CammerSingleton::kRect;
    v.R().roi_count[stage] = 1;
    v.D().edit_mask[stage][0] = r.UpdateMask();
    v.Run("t 150 90");
    QCOMPARE(v.view->select_roi, 0);
    QCOMPARE(v.view->combo_out->isVisible(), shown);
    // Set from code, so this works on a hidden box too. The rows that don't show it still send the
    // change through its handler.
    v.view->combo_out->setCurrentIndex(2);  // "N3"
    // output_point is indexed by region alone, with no stage. A change made at stage 1 must
    // therefore leave it at 0, or it would overwrite the choice of the stage 0 region with the
    // same index.
    QCOMPARE(v.R().output_point[0], stage == 0 ? 2 : 0);
}

// The panel keeps 2 clear of the region. Under a region ending at 452 it starts at 454; over one
// starting at 600 it starts at 600 - 2 - 204 = 394.
void TestRegionPanel::placement_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRectF>("drawn");  // what is drawn for the region, in screen units
    QTest::addColumn<bool>("detail");
    QTest::addColumn<bool>("columnLeft");
    QTest::addColumn<QRect>("panel");   // x0, y0, width and the row height

    // 1920 x 1080, row 45, detail: 4 x 45 + 24 = 204 high; its lowest bottom 1010 would
    // reach the fixed move buttons (from y 1000): 998.
    QTest::newRow("large, below") << QSize(1920, 1080) << QRectF(QPointF(150, 150), QPointF(452, 452)) << true
                                  << false << QRect(400, 454, 985, 45);
    // Below doesn't fit: 902 + 2 + 204 = 1108 is past the limit of 998, so the panel goes above.
    QTest::newRow("large, above") << QSize(1920, 1080) << QRectF(QPointF(150, 600), QPointF(452, 902)) << true
                                  << false << QRect(400, 600 - 2 - 204, 985, 45);
    // Neither side fits: below would start at 978, and above would start at 150 - 206 = -56. The
    // panel is then set against the lower limit and covers part of the region.
    QTest::newRow("large, no room: ends above the move buttons")
        << QSize(1920, 1080) << QRectF(QPointF(150, 150), QPointF(452, 976)) << true << false
        << QRect(400, 998 - 204, 985, 45);
    // 1024 x 768, row 40, without detail 2 x 40 + 12 = 92 high, lowest bottom 718.
    QTest::newRow("small, below, at the region's left")
        << QSize(1024, 768) << QRectF(QPointF(160, 80), QPointF(321, 240)) << false << false
        << QRect(160, 242, 600, 40);
    // From the region's left edge the panel would reach 320 + 600 = 920. It is moved left to 264
    // so that it ends at 864, leaving 160 free at the right.
    QTest::newRow("small, pushed in from the right")
        << QSize(1024, 768) << QRectF(QPointF(320, 80), QPointF(481, 240)) << false << false
        << QRect(1024 - 760, 242, 600, 40);
    // The region starts at x 8, but the panel starts no further left than 80. With the column on
    // the left, as in the next row, that limit becomes 160.
    QTest::newRow("small, a region at the left edge: clear of the pan/zoom buttons")
        << QSize(1024, 768) << QRectF(QPointF(8, 80), QPointF(160, 240)) << false << false << QRect(80, 242, 600, 40);
    QTest::newRow("small, column on the left, a region at the left edge")
        << QSize(1024, 768) << QRectF(QPointF(8, 80), QPointF(160, 240)) << false << true << QRect(160, 242, 600, 40);
    // The limits swap sides with the column: the panel now ends at 344 + 600 = 944, leaving 80 at
    // the right where it left 160 before.
    QTest::newRow("small, column on the left, a region at the right: clear of the pan/zoom buttons")
        << QSize(1024, 768) << QRectF(QPointF(600, 80), QPointF(800, 240)) << false << true
        << QRect(1024 - 680, 242, 600, 40);
}

void TestRegionPanel::placement()
{
    QFETCH(QSize, screen);
    QFETCH(QRectF, drawn);
    QFETCH(bool, detail);
    QFETCH(bool, columnLeft);
    QFETCH(QRect, panel);

    // Zoom 1 and no pan make region units equal screen pixels, and the handle at (-100, -100) is
    // off the screen so that it has no part in the result.
    const RegionPanel::Drawn unzoomed =
        RegionPanel::DrawnRegion(drawn, drawn.left(), QPointF(-100, -100), 1, QPointF(0, 0));
    const RegionPanel::Geometry g =
        RegionPanel::GeometryFor(screen.width(), screen.height(), unzoomed, detail, 50, columnLeft);
    QCOMPARE(QRect(g.x0, g.y0, g.width, g.row), panel);
    QCOMPARE(g.sens, QRect(g.x0, g.y0, g.width, g.row));
    // With detail three slider rows stand above the buttons, otherwise one, each 5 apart. The
    // first large row gives 454 + 3 * 50 = 604, the first small one 242 + 45 = 287.
    const int buttonRow = g.y0 + (detail ? 3 : 1) * (g.row + 5);
    QCOMPARE(g.label.top(), buttonRow);
    // The last step button ends at x0 + 987 on the large screen and x0 + 601 on the small one, a
    // little past the slider width. The overlap checks below therefore use Extent and not g.width.
    QCOMPARE(g.step[3], screen.width() > 1024 ? QRect(g.x0 + 894, buttonRow, 93, 45)
                                              : QRect(g.x0 + 545, buttonRow, 56, 40));
    const RegionPanel::FixedGeometry fixed = RegionPanel::FixedGeometryFor(screen.width(), screen.height());
    const QRect whole = RegionPanel::Extent(g, detail);
    for (const QRect& button : fixed.move)
        QVERIFY(!whole.intersects(button));
    QVERIFY(!whole.intersects(fixed.moveAll));
}

void TestRegionPanel::zoomedPlacement_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("detail");
    QTest::addColumn<int>("steps");   // taps on the zoom-in button
    QTest::addColumn<QPoint>("pan");
    QTest::addColumn<QRect>("drawn");  // the rectangle dragged open on the screen
    QTest::addColumn<int>("corner");   // the object the step buttons move: 0 top-left, 1 bottom-right

    // Fractions let one table serve both screen sizes.
    struct Place {
        const char* name;
        double x1, y1, x2, y2;  // fractions of the screen
        int corner;
    };
    const Place places[] = {
        {"near the top", 0.30, 0.06, 0.50, 0.20, 0},
        {"in the middle", 0.40, 0.40, 0.55, 0.55, 1},
        {"near the bottom", 0.35, 0.74, 0.55, 0.86, 0},
        {"over the whole height, top-left corner", 0.25, 0.10, 0.60, 0.85, 0},
        {"over the whole height, bottom-right corner", 0.25, 0.10, 0.60, 0.85, 1},
    };
    for (const QSize screen : {QSize(1024, 768), QSize(1920, 1080)}) {
        for (const bool detail : {false, true}) {
            for (int steps = 0; steps <= 3; ++steps) {
                double zoom = 1;
                for (int k = 0; k < steps; ++k)
                    zoom *= 1.2;
                const QPoint centre(screen.width() / 2, screen.height() / 2);
                // The pan that leaves the screen's centre where it is: centre = pan + centre *
                // zoom. On 1024 x 768 with one step this is (512, 384) - (614, 461) = (-102, -77).
                const QPoint aboutCentre = centre - (QPointF(centre) * zoom).toPoint();
                QList<QPair<const char*, QPoint>> pans{{"about the top left", QPoint(0, 0)}};
                // Without zoom the pan about the centre is (0, 0) again and would only repeat the
                // first case.
                if (steps > 0) {
                    pans.push_back({"about the centre", aboutCentre});
                    pans.push_back({"about the centre, moved", aboutCentre + (QPointF(-40, 30) * zoom).toPoint()});
                }
                for (const auto& [panName, pan] : pans) {
                    for (const Place& at : places) {
                        // On 1024 x 768 "near the top" becomes (307, 46) to (512, 153), with
                        // fractions of a pixel cut off.
                        const QRect drawn(QPoint(int(at.x1 * screen.width()), int(at.y1 * screen.height())),
                                          QPoint(int(at.x2 * screen.width()), int(at.y2 * screen.height())));
                        // The loops give 2 screens x 2 detail settings x 10 zoom and pan pairs x 5
                        // places = 200 rows. The name holds every loop variable, so a failing row
                        // can be found from its name.
                        QTest::addRow("%dx%d%s, zoom %d steps %s, region %s", screen.width(), screen.height(),
                                      detail ? " detail" : "", steps, panName, at.name)
                            << screen << detail << steps << pan << drawn << at.corner;
                    }
                }
            }
        }
    }
    // Seen on both panels: zoomed in three steps, then Draw Rectangle.
    QTest::newRow("seen: compact, zoom 3 steps, Draw Rectangle")
        << QSize(1024, 768) << false << 3 << QPoint(0, 0) << QRect(QPoint(300, 330), QPoint(500, 480)) << 1;
    QTest::newRow("seen: wide, zoom 3 steps, Draw Rectangle")
        << QSize(1920, 1080) << true << 3 << QPoint(0, 0) << QRect(QPoint(600, 450), QPoint(1000, 750)) << 1;
}

void TestRegionPanel::zoomedPlacement()
{
    QFETCH(QSize, screen);
    QFETCH(bool, detail);
    QFETCH(int, steps);
    QFETCH(QPoint, pan);
    QFETCH(QRect, drawn);
    QFETCH(int, corner);

    // Has to come before the SetImageGeometry call below, since it remembers the sizes as it finds
    // them.
    const ScreenGuard guard;
    const int W = screen.width(), H = screen.height();
    SetImageGeometry(1280, 1024, W, H, false);
    double zoom = 1;
    for (int k = 0; k < steps; ++k)
        zoom *= 1.2;
    // The corners as the view reads the drag (view points in screen units).
    const auto unit = [&](QPoint p) { return QPoint(int((p.x() - pan.x()) / zoom), int((p.y() - pan.y()) / zoom)); };
    ClustomRect r;
    r.rect = QRect(unit(drawn.topLeft()), unit(drawn.bottomRight()));
    r.setImageRect();
    r.SetSelected(true);
    // This corner is the object the step buttons move, and the panel must not hide it.
    const QPoint handle = corner == 1 ? r.rect.bottomRight() : r.rect.topLeft();
    const RegionPanel::Drawn region =
        RegionPanel::DrawnRegion(r.DrawnExtent(), r.rect.left(), handle, zoom, QPointF(pan));
    const int topEdge = W > 1024 ? 100 : 50;
    const RegionPanel::Geometry g = RegionPanel::GeometryFor(W, H, region, detail, topEdge);
    const QRect panel = RegionPanel::Extent(g, detail);
    const auto text = [](const QRect& q) {
        return QStringLiteral("(%1, %2)-(%3, %4)").arg(q.left()).arg(q.top()).arg(q.right()).arg(q.bottom());
    };

    // On the screen, above the move buttons' row.
    const int lowest = H - (W > 1024 ? 70 : 50);
    // The panel's whole extent is tested, so no row of it may leave the screen or reach the bottom
    // strip of 50 or 70 pixels.
    QVERIFY2(QRect(0, 0, W, lowest).contains(panel), qPrintable(text(panel)));
    // Clear of the pan/zoom buttons on either side and of the editor's column at the right.
    const int band = std::max(StripHeight(W), ViewGeometryFor(W).legendUp);
    // GeometryFor was called without a column side, yet the panel has to miss the buttons in both
    // of their positions.
    for (const bool right : {false, true}) {
        const ZoomColumn column = LayOutZoomButtons(W, H, band, right);
        for (const QRect& button : column.button)
            QVERIFY2(!panel.intersects(button), qPrintable(text(panel) + QStringLiteral(" covers ") + text(button)));
    }
    QVERIFY(!panel.intersects(QRect(W - (W > 1024 ? 230 : 120), 0, W, H)));

    // Clear of the region and its handles where they are on the screen, wherever the
    // screen leaves room for the panel above or below them.
    const QRect shown = DrawnWithHandles(r.rect, zoom, pan) & QRect(0, 0, W, H);
    // A deliberately generous need: the panel's height plus 24, 14 zoomed units and 10. At zoom
    // 1.728 that is 24 + 24 + 10 = 58 on top of the height. The height comes from a geometry made
    // for an empty region, as only its size matters here.
    const int needs = RegionPanel::Extent(RegionPanel::GeometryFor(W, H, {}, detail, 0), detail).height() + 24 +
                      int(14 * zoom) + 10;
    // Space on one side is enough. If neither side has it, the test falls back to the weaker rule
    // that the selected handle stays uncovered.
    const bool room = shown.top() >= needs || lowest - shown.bottom() >= needs;
    if (room) {
        QVERIFY2(!panel.intersects(shown),
                 qPrintable(QStringLiteral("panel %1 over the region %2").arg(text(panel), text(shown))));
    } else {
        // The handle number has to match the corner that was passed to DrawnRegion above.
        const QRect selected = DrawnHandle(r.rect, corner == 1 ? 7 : 0, zoom, pan);
        QVERIFY2(!panel.intersects(selected),
                 qPrintable(QStringLiteral("panel %1 over the selected handle %2").arg(text(panel), text(selected))));
    }
}

void TestRegionPanel::placedFromWhatIsDrawn_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("tool");     // circle or rectangle tool
    QTest::addColumn<QRect>("drag");   // on the compact panel; scaled to the wide one
    // "", "step" (held 2.5 s, let go), "slide" (held 2.5 s, the finger slides off it),
    // "move" (Move D held 2.5 s)
    QTest::addColumn<QString>("then");

    // The two circle drags differ in which side is longer, since a circle can't fill a box that
    // isn't square. The drawn region then isn't the dragged box.
    const QRect tall(QPoint(350, 200), QPoint(550, 500));
    const QRect wide(QPoint(300, 250), QPoint(600, 400));
    const QRect rect(QPoint(300, 330), QPoint(500, 449));
    for (const QSize screen : {QSize(1024, 768), QSize(1920, 1080)}) {
        // Unzoomed, three and six steps of the zoom-in button.
        for (const double zoom : {1.0, 1.728, 2.986}) {
            // With 2 screens, 3 zooms, 4 follow-ups and 3 shapes this makes 72 rows.
            for (const QString& then :
                 {QString(), QStringLiteral("step"), QStringLiteral("slide"), QStringLiteral("move")}) {
                const auto row = [&](const char* what, int tool, QRect drag) {
                    QTest::addRow("%dx%d zoom %.3f, %s%s%s", screen.width(), screen.height(), zoom, what,
                                  then.isEmpty() ? "" : ", then ", qPrintable(then))
                        << screen << zoom << tool << drag << then;
                };
                row("circle from a tall drag", int(RegionDrawing::kCircleTool), tall);
                row("circle from a wide drag", int(RegionDrawing::kCircleTool), wide);
                row("rectangle", int(RegionDrawing::kRectTool), rect);
            }
        }
    }
}

void TestRegionPanel::placedFromWhatIsDrawn()
{
    QFETCH(QSize, screen);
    QFETCH(double, zoom);
    QFETCH(int, tool);
    QFETCH(QRect, drag);
    QFETCH(QString, then);

    const int W = screen.width(), H = screen.height();
    const bool large = W > 1024;
    // Before the rig: the step and move buttons take their repeat timers from it.
    FakeRepeatClock clock;
    // Built for the row's screen size. Both functions are enabled so that the function button and
    // its label are part of the panel.
    RegionEditRig v({&WizardPara::enable_defect_detect, &WizardPara::enable_spot_detect}, W, H);
    v.rig.para.enable_display_detail = 1;
    const ZoomGuard zoomed(zoom, QPointF(0, 0));
    // Drags are written for 1024 x 768. On the wide screen (350, 200) becomes (656, 281), in
    // integer arithmetic.
    const auto scaled = [&](QPoint p) { return QPoint(p.x() * W / 1024, p.y() * H / 768); };
    const QPoint from = scaled(drag.topLeft()), to = scaled(drag.bottomRight());
    RegionEdit().draw_tool = tool;
    v.Press(from);
    v.Move(from + QPoint(5, 5));
    v.Move(to);
    v.Release(to);
    QCOMPARE(v.view->select_roi, 0);
    QCOMPARE(v.R().roi_type[0][0], tool == RegionDrawing::kCircleTool ? int(CammerSingleton::kCircle)
                                                                        : int(CammerSingleton::kRect));
    Settle(v.view.get());
    const bool circle = tool == RegionDrawing::kCircleTool;
    if (circle) {
        // The handles stand on the circle: the bottom-middle one, dragged up, shrinks it.
        const Circle before = v.R().circle_shape[0][0];
        // Control point 6 is the bottom-middle one. On a circle it has to sit exactly one radius
        // under the centre, which the comparison below checks.
        const QPoint bottom = ShapeGeometry::CtrlPoint(before.rect, 6);
        const auto onView = [&](QPoint unit) { return (QPointF(unit) * zoom).toPoint(); };
        QCOMPARE(bottom.y(), before.centre_y + before.radius);
        v.Press(onView(bottom));
        // The drag is 20 region units upwards, about 35 view pixels at zoom 1.728. The mapping has
        // no pan because the guard above sets it to (0, 0).
        v.Move(onView(bottom - QPoint(0, 20)));
        v.Release(onView(bottom - QPoint(0, 20)));
        // `before` is a copy, so it keeps the old radius while the drag changes the stored circle.
        QVERIFY2(v.R().circle_shape[0][0].radius < before.radius, "the bottom-middle handle changed nothing");
        Settle(v.view.get());
    }

    if (!then.isEmpty()) {
        // Used as it stands only for "move". The two step cases replace it with a button of the
        // panel itself.
        ColorButton* button = v.view->btn_move[1];  // "Move D"
        const bool step = then != QLatin1String("move");
        if (step) {
            v.view->btn_object->click();  // rectangle "R-B Point", circle "Outer R"
            button = v.view->btn_step[circle ? 1 : 2];  // "+1" on the radius, "Y +1" on the corner
        }
        // Choosing another object can move the panel, so it has to settle before its position is
        // noted.
        Settle(v.view.get());
        const QRect placed = PanelOnView(v.view.get());
        // How far the region reaches down: what the held button grows.
        const auto reach = [&] {
            const Circle& c = v.R().circle_shape[0][0];
            return circle ? c.centre_y + c.radius : v.R().rect_shape[0][0].rect.bottom();
        };
        // One measure fits all the cases: growing the radius, pulling the lower corner down and
        // moving the region down all increase the lowest y.
        const int s0 = reach();
        QTest::mousePress(button, Qt::LeftButton);
        clock.advance(2500);
        Settle(v.view.get());
        const int s1 = reach();
        // A single press moves the region by one unit, so 40 or more shows that the repeat timer
        // really ran during the 2.5 s of fake time.
        QVERIFY2(s1 >= s0 + 40, qPrintable(QStringLiteral("held, the region went from %1 to %2").arg(s0).arg(s1)));
        if (step)
            QCOMPARE(PanelOnView(v.view.get()), placed);  // held, the panel stays under the finger
        if (then == QLatin1String("slide")) {
            // 20 pixels under the button's lower edge, in the button's own coordinates, so the
            // button sees the finger leave it.
            const QPoint off(button->width() / 2, button->height() + 20);
            // A move event names no button as its cause but still lists the left one as held,
            // which is how Qt reports a drag.
            QMouseEvent slide(QEvent::MouseMove, off, button->mapToGlobal(off), Qt::NoButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(button, &slide);
            QVERIFY(!button->isDown());
        }
        // After a slide the button is no longer down, so this release makes no click. The panel
        // still has to take its new place, the same as after an ordinary release.
        QTest::mouseRelease(button, Qt::LeftButton);
        // Let go, the panel is placed at once, not on some later paint of the view.
        const QRect released = PanelOnView(v.view.get());
        // A further paint must find nothing left to move. If the release only marked the panel for
        // later, the two rectangles would differ.
        Settle(v.view.get());
        QCOMPARE(PanelOnView(v.view.get()), released);
    }

    const int lowest = H - (large ? 70 : 50);
    const RegionPanel::FixedGeometry fixed = RegionPanel::FixedGeometryFor(W, H);
    const int band = std::max(StripHeight(W), ViewGeometryFor(W).legendUp);
    // The region is left as it is and only the column changes sides, so the panel has to be placed
    // again from the same shape.
    for (const bool columnLeft : {false, true}) {
        RegionEdit().column_left = columnLeft;
        Settle(v.view.get());
        const QString side = columnLeft ? QStringLiteral("column left: ") : QStringLiteral("column right: ");
        const QRect panel = PanelOnView(v.view.get());
        // Measured from pixels and not from the shape's own extent function, so an extent that is
        // too small can't hide an overlap.
        const QRect drawn = DrawnForRegion(v);
        // An empty rectangle intersects nothing, and every overlap check below would pass without
        // testing anything.
        QVERIFY(!panel.isEmpty() && !drawn.isEmpty());
        QVERIFY2(QRect(0, 0, W, lowest).contains(panel), qPrintable(side + Text(panel)));
        // On both screens the top 100 pixels don't count as room above. The 4 added to the panel's
        // height leave some space between panel and region.
        const bool room = drawn.top() - 100 >= panel.height() + 4 || lowest - drawn.bottom() >= panel.height() + 4;
        if (room) {
            QVERIFY2(!panel.intersects(drawn),
                     qPrintable(side + QStringLiteral("panel %1 over the region %2").arg(Text(panel), Text(drawn))));
        } else if (!circle) {
            // Without room a rectangle only has to keep its bottom-right handle visible. A circle
            // gets no such check in that case.
            const QPoint corner = v.R().rect_shape[0][0].rect.normalized().bottomRight();
            const QRect handle = DrawnHandleAt(v, (QPointF(corner) * zoom).toPoint(), zoom);
            QVERIFY(!handle.isEmpty());
            QVERIFY2(!panel.intersects(handle),
                     qPrintable(side + QStringLiteral("panel %1 over the handle %2").arg(Text(panel), Text(handle))));
        }
        for (const QRect& button : fixed.move)
            QVERIFY2(!panel.intersects(button), qPrintable(side + Text(panel) + QStringLiteral(" on a move button")));
        QVERIFY(!panel.intersects(fixed.moveAll));
        const int column = large ? 230 : 120;
        // The column takes the full height on its side, 230 wide on the large screen and 120 on
        // the small one, so no part of the panel may lie in that strip at any height.
        const QRect screenColumn = columnLeft ? QRect(0, 0, column, H) : QRect(W - column, 0, column, H);
        QVERIFY2(!panel.intersects(screenColumn), qPrintable(side + Text(panel) + QStringLiteral(" under the column")));
        for (const QRect& button : LayOutZoomButtons(W, H, band, columnLeft).button)
            QVERIFY2(!panel.intersects(button), qPrintable(side + Text(panel) + QStringLiteral(" on a zoom button")));
    }
}

// Two screen sizes and three languages give six rows. The text widths differ by language, the
// widget widths by screen.
void TestRegionPanel::captionsFit_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("language");
    for (const QSize screen : {QSize(1024, 768), QSize(1920, 1080)})
        for (int lan = 0; lan < 3; ++lan)
            QTest::addRow("%dx%d, language %d", screen.width(), screen.height(), lan) << screen << lan;
}

void TestRegionPanel::captionsFit()
{
    QFETCH(QSize, screen);
    QFETCH(int, language);

    RegionEditRig v({&WizardPara::enable_defect_detect, &WizardPara::enable_spot_detect,
                     &WizardPara::enable_ignore_area, &WizardPara::enable_manual_edit,
                     &WizardPara::enable_black_area, &WizardPara::enable_white_area,
                     &WizardPara::enable_similarity, &WizardPara::enable_white_number,
                     &WizardPara::enable_black_number, &WizardPara::enable_distance},
                    screen.width(), screen.height());
    // Set before the tap that opens the panel, so the captions are looked up in the row's
    // language.
    gLan = language;
    v.rig.para.enable_display_detail = 1;
    v.rig.para.enable_stop_not_alarm = 1;
    const int W = screen.width();
    // The box scales with the width so that the tap at W / 4 lies inside it: 204 to 341 with a tap
    // at 256, or 384 to 640 with a tap at 480.
    v.SetRectangle(0, QRect(QPoint(W / 5, 100), QPoint(W / 3, 200)), kFuncDefect);
    v.Run(QStringLiteral("t %1 150").arg(W / 4));
    QCOMPARE(v.view->select_roi, 0);
    const QFont sliderFont = KitFont(Kit().sliderFont);
    // Every caption that is too long is collected and reported in one message at the end, so one
    // run shows them all.
    QStringList cut;
    const auto check = [&](const QString& where) {
        // A slider's caption is its object name, so its width is measured in the slider font
        // against the space the kit reserves for it.
        for (Slider* slider : {v.view->slider_sens, v.view->slider_area, v.view->slider_minwh})
            if (slider->isVisibleTo(v.view.get()) &&
                QFontMetrics(sliderFont).horizontalAdvance(slider->objectName()) > Kit().sliderCaption)
                cut << where + QStringLiteral(": slider \"%1\"").arg(slider->objectName());
        const QLabel* label = v.view->label_func;
        if (label->isVisibleTo(v.view.get()) &&
            QFontMetrics(label->font()).horizontalAdvance(label->text()) > label->width())
            cut << where + QStringLiteral(": \"%1\"").arg(label->text());
        // This finds every ColorButton below the view, including the move buttons outside the
        // panel. Buttons without text are passed over.
        for (ColorButton* b : v.view->findChildren<ColorButton*>())
            if (b->isVisibleTo(v.view.get()) && !b->text().isEmpty() && !b->rect().contains(b->CaptionExtent()))
                cut << where + QStringLiteral(": button \"%1\" %2 wide").arg(b->text()).arg(b->width());
    };
    // The number is written straight into the region, past the function button, so nothing is
    // refreshed until ShowHideROIPara is called.
    for (int function = 0; function <= 9; ++function) {
        v.R().algorithm[0][0] = function;
        v.view->ShowHideROIPara();
        check(QStringLiteral("function %1").arg(function));
        // Only a function with a packed parameter shows this button. Its high half has a caption
        // of its own, which needs a check too.
        if (v.view->btn_para->isVisible()) {
            v.view->btn_para->click();
            check(QStringLiteral("function %1, high half").arg(function));
        }
    }
    // The object button's captions of every shape.
    for (int k = 0; k < 2; ++k) {
        v.view->btn_object->click();
        check(QStringLiteral("rectangle object %1").arg(k));
    }
    // The selected region is turned into a circle in place. Box and image rectangle are derived
    // from centre and radius, so they are updated after those are set.
    Circle& c = v.R().circle_shape[0][0];
    c.centre_x = W / 4, c.centre_y = 150, c.radius = 40, c.inner_radius = 10;
    c.UpdateRect();
    c.setImageRect();
    c.SetSelected(true);
    v.R().roi_type[0][0] = CammerSingleton::kCircle;
    for (int k = 0; k < 3; ++k) {
        v.view->btn_object->click();
        check(QStringLiteral("circle object %1").arg(k));
    }
    // The comma makes both calls the body of the loop, the click first. The checks then cover the
    // captions of the two move modes.
    for (int k = 0; k < 2; ++k)
        v.view->btn_move_all->click(), check(QStringLiteral("panel mode %1").arg(k + 1));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String("; "))));
}

// The rule behind the rows is 0 <= inner < outer. 5 - 10 stops at 0, 25 + 10 stops at 29 under an
// outer radius of 30, and 12 - 10 stops at 9 over an inner radius of 8.
void TestRegionPanel::circleRadiiStaySound_data()
{
    QTest::addColumn<int>("object");  // 0 inner radius, 1 outer radius
    QTest::addColumn<int>("button");  // +10, +1, -1, -10
    QTest::addColumn<int>("inner");
    QTest::addColumn<int>("outer");
    QTest::addColumn<int>("innerAfter");
    QTest::addColumn<int>("outerAfter");

    QTest::newRow("inner -10 from 5") << 0 << 3 << 5 << 30 << 0 << 30;
    QTest::newRow("inner +10 from 25") << 0 << 0 << 25 << 30 << 29 << 30;
    QTest::newRow("inner +1") << 0 << 1 << 5 << 30 << 6 << 30;
    QTest::newRow("outer -10 down to the ring") << 1 << 3 << 8 << 12 << 8 << 9;
    // Even without a hole the outer radius stops at 1, one above the inner radius of 0.
    QTest::newRow("outer -1 from 1") << 1 << 2 << 0 << 1 << 0 << 1;
    QTest::newRow("outer +10") << 1 << 0 << 8 << 12 << 8 << 22;
}

void TestRegionPanel::circleRadiiStaySound()
{
    QFETCH(int, object);
    QFETCH(int, button);
    QFETCH(int, inner);
    QFETCH(int, outer);
    QFETCH(int, innerAfter);
    QFETCH(int, outerAfter);

    RegionEditRig v({&WizardPara::enable_defect_detect});
    // A reference to the stored circle, so the comparisons at the end read what the button wrote.
    Circle& c = v.R().circle_shape[0][0];
    c.centre_x = 150;
    c.centre_y = 100;
    c.radius = outer;
    c.inner_radius = inner;
    c.UpdateRect();
    c.setImageRect();
    v.R().roi_type[0][0] = CammerSingleton::kCircle;
    v.R().roi_count[0] = 1;
    v.D().edit_mask[0][0] = c.UpdateMask();
    // The tap has to hit the ring and not its hole. For radii 25 and 30 it goes (25 + 30) / 2 = 27
    // above the centre, to y 73. Without a hole the centre itself will do.
    const int onRing = inner > 0 ? 100 - (inner + outer) / 2 : 100;
    v.Press(QPoint(150, onRing));
    v.Release(QPoint(150, onRing));
    QCOMPARE(v.view->select_roi, 0);
    // The inner radius is the object chosen at the start, and one click moves on to the outer one.
    // The captions below confirm which of them is active.
    for (int k = 0; k < object; ++k)
        v.view->btn_object->click();
    QCOMPARE(v.view->btn_object->text(), LanStr(object == 1 ? 26 : 28));
    QCOMPARE(v.view->btn_step[button]->text(), QString::fromLatin1(std::array{"+10", "+1", "-1", "-10"}[button]));
    v.view->btn_step[button]->click();
    QCOMPARE(c.inner_radius, innerAfter);
    QCOMPARE(c.radius, outerAfter);
    // Because outer stays above inner, the ring keeps some area. Equal radii would leave a mask
    // that no tap could hit.
    QVERIFY(cv::countNonZero(v.D().edit_mask[0][0]) > 0);
}

void TestRegionPanel::moveAllStopsAtAPolygonOnTheEdge()
{
    RegionEditRig v({&WizardPara::enable_defect_detect});
    v.SetRectangle(0, kBox, kFuncDefect);
    // The leftmost point starts at x 3, the smallest value this test lets it reach, so a move left
    // from here has to be refused.
    const QPoint pts[3] = {{3, 200}, {60, 200}, {30, 250}};
    // The polygon is assigned through the reference, which therefore still names the stored region
    // when its points are checked later.
    RePolygon& poly = v.R().polygon_shape[0][1];
    poly = RePolygon(3, pts);
    poly.setImageRect();
    v.R().roi_type[0][1] = CammerSingleton::kPolygon;
    v.D().edit_mask[0][1] = poly.UpdateMask();
    v.SetRectangle(2, QRect(QPoint(250, 60), QPoint(300, 120)), kFuncDefect);
    Select(v);
    // The first click leaves the parameter sliders for the move mode of one region, the second
    // goes on to moving all of them.
    v.view->btn_move_all->click();
    QCOMPARE(v.view->btn_move_all->text(), LanStr(32));
    QVERIFY(!v.view->slider_sens->isVisible());
    v.view->btn_move_all->click();
    QCOMPARE(v.view->btn_move_all->text(), LanStr(34));

    // One step right takes the box to x 101, the polygon's point to 4 and the last box to 251.
    v.view->btn_move[3]->click();  // "Move R": every region of the stage
    QCOMPARE(v.R().rect_shape[0][0].rect, kBox.translated(1, 0));
    QCOMPARE(poly.points[0], QPoint(4, 200));
    QCOMPARE(v.R().rect_shape[0][2].left, 251);
    v.view->btn_move[2]->click();  // "Move L"
    v.view->btn_move[2]->click();  // the polygon would reach x = 2: it and the regions after it stay
    // Region 0 comes before the polygon and has already moved when the polygon stops: +1 - 1 - 1
    // leaves it at -1. The earlier region isn't moved back.
    QCOMPARE(v.R().rect_shape[0][0].rect, kBox.translated(-1, 0));
    QCOMPARE(poly.points[0], QPoint(3, 200));
    QCOMPARE(v.R().rect_shape[0][2].rect, QRect(QPoint(250, 60), QPoint(300, 120)));
    // The mask is as wide as the box, 101, so moving a region must not change its size.
    QCOMPARE(v.D().edit_mask[0][0].cols, kBox.width());
}

void TestRegionPanel::cavityBoxesEditStageOne()
{
    RegionEditRig v;
    // A stage other than 1 is chosen on purpose: the click below has to write row 1 of
    // cavity_check and leave row 3 at 0.
    RegionEdit().edit_stage = 3;
    v.view->ShowHideCheckBox(true);
    QVERIFY(v.view->cavity_box[5]->isVisible());
    v.view->cavity_box[5]->click();
    QCOMPARE(v.R().cavity_check[1][5], 2);
    QCOMPARE(v.R().cavity_check[3][5], 0);
    // The other direction: a stored 2 has to show as a checked box once the state is loaded for
    // stage 1.
    v.R().cavity_check[1][9] = 2;
    v.view->SetCheckBoxState(1);
    QVERIFY(v.view->cavity_box[9]->isChecked());
}

void TestRegionPanel::typedSensitivityStaysWithItsRegion_data()
{
    QTest::addColumn<QString>("digits");
    // Taps on the view ("t x y; ..."), "again": the value box, "return": the region
    // screen's Return tapped, or "return clicked": its Return clicked without a press.
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("selected");    // the region selected afterwards (-1 none)
    QTest::addColumn<QString>("shown");   // the sensitivity box afterwards (hidden: empty)

    QTest::newRow("3 0 0, a tap on the region") << "300" << "t 150 150" << 0 << "255";
    // Tapping outside both regions clears the selection, so the slider is hidden and the expected
    // text is empty.
    QTest::newRow("3 0 0, a tap beside the regions") << "300" << "t 500 700" << -1 << "";
    // The first tap leaves the selection, the second selects the other region.
    QTest::newRow("3 0 0, two taps on another region") << "300" << "t 775 550; t 775 550" << 1 << "50";
    QTest::newRow("2 9 9, a second tap, Confirm") << "299" << "again" << 0 << "255";
    QTest::newRow("2 9 9, the region screen's Return") << "299" << "return" << -1 << "";
    QTest::newRow("2 9 9, the region screen's Return clicked") << "299" << "return clicked" << -1 << "";
}

// A sensitivity typed for region 0 past its range (0..255) and left by a tap on the view
// or a second tap on the box: 255 goes into region 0 before the tap selects anything,
// the other region keeps its own, and the box shows the selected region's value.
void TestRegionPanel::typedSensitivityStaysWithItsRegion()
{
    QFETCH(QString, digits);
    QFETCH(QString, ending);
    QFETCH(int, selected);
    QFETCH(QString, shown);

    RegionEditRig v({}, 1024, 768);
    // Declared before the screen that keeps working with it, so it is destroyed after that screen.
    FakeRegionScreenHost host;
    host.cameras[0] = v.view.get();
    DrawROIWidget screen(nullptr, &host);
    // The two regions start with different sensitivities, 128 and 50, so a value stored in the
    // wrong region shows up.
    v.SetRectangle(0, QRect(QPoint(100, 100), QPoint(200, 200)), kFuncDefect, 3, 128);
    v.SetRectangle(1, QRect(QPoint(700, 500), QPoint(850, 600)), kFuncDefect, 3, 50);
    v.Run("t 150 150");
    QCOMPARE(v.view->select_roi, 0);
    Slider* sens = v.view->slider_sens;
    QVERIFY(sens->isVisible());
    QCOMPARE(sens->value(), 128);
    QTest::mouseClick(sens, Qt::LeftButton, {}, sens->ValueBox().center());
    QVERIFY(gpNumPad->isVisible());
    for (const QChar d : digits)
        QTest::mouseClick(gpNumPad->DigitKey(d.digitValue()), Qt::LeftButton);
    // While typing the box shows the digits as entered, even past 255. The limit is applied only
    // when the entry ends.
    QCOMPARE(sens->ShownText(), digits);

    if (ending == QLatin1String("again")) {
        // The second tap on the box already stores the limited value, as the next two checks show
        // before Confirm is pressed. Confirm then has to leave it at 255.
        QTest::mouseClick(sens, Qt::LeftButton, {}, sens->ValueBox().center());
        QCOMPARE(v.R().sensibility[0][0], 255);
        QCOMPARE(sens->ShownText(), QStringLiteral("255"));
        QTest::mouseClick(gpNumPad->ConfirmKey(), Qt::LeftButton);
    } else if (ending.startsWith(QLatin1String("return"))) {
        // Leaving asks whether to save the edited regions: not here.
        DialogScript answers({[](QDialog*) { return 0; }, [](QDialog*) { return 0; }});
        // Shown first, so that the screen being invisible afterwards proves that Return closed it.
        screen.show();
        // Without a press no tap ends the entry first: Return stores it itself.
        if (ending == QLatin1String("return"))
            QTest::mouseClick(screen.btn_return, Qt::LeftButton);
        else
            screen.btn_return->click();
        QVERIFY(!screen.isVisible());
    } else {
        for (const QString& tap : ending.split(QLatin1Char(';'))) {
            // simplified() removes the space left after each semicolon, so the words are "t", x
            // and y for every tap.
            const QStringList w = tap.simplified().split(QLatin1Char(' '));
            const QPoint at(w[1].toInt(), w[2].toInt());
            // The tap is meant for the view itself. If a panel widget covered the point, the case
            // would test something else, so the test stops with that widget's class name.
            const QWidget* over = v.view->childAt(at);
            QVERIFY2(!over, over ? over->metaObject()->className() : "");
            v.Run(tap);
        }
    }
    QCOMPARE(v.view->select_roi, selected);
    // Whatever ended the entry, the limited value belongs to region 0, even when another region or
    // none is selected by now.
    QCOMPARE(v.R().sensibility[0][0], 255);
    QCOMPARE(v.R().sensibility[0][1], 50);
    QCOMPARE(sens->isVisible() ? sens->ShownText() : QString(), shown);
    // An entry left open could still store its digits later, when another region is selected.
    QVERIFY(!NumberField::OpenEntry());
}

// Supplies main() with a QApplication. As the class with Q_OBJECT is declared in a .cpp file, the
// moc code has to be included after it.
QTEST_MAIN(TestRegionPanel)
#include "test_regionpanel.moc"
