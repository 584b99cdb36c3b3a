/*
 * Drives the template view of the region screen with scripted presses, moves and releases, and
 * checks what becomes of the regions, their masks and the selection. A test builds a
 * RegionEditRig, prepares the tool state that RegionEdit() shares with the view, sends the
 * gestures, and then reads the region record through R(), the camera slot through D() and the view
 * itself. During a drag the tests look at a shape's view box; the image bounds and the edit mask
 * are read after the release. The circle tests also render the view with and without the circle,
 * so the drawn outline is compared as well as the stored numbers.
 */
#include <QtTest>

#include <QApplication>
#include <QMouseEvent>

#include "camera/cameraglobals.h"
#include "camera/cammerwidget.h"
#include "camera/liveview.h"
#include "camera/regiondrawing.h"
#include "core/catalogue.h"
#include "core/cycleglobals.h"
#include "support/kitrig.h"
#include "support/regioneditrig.h"
#include "uikit/messagebox.h"
#include "uikit/slider.h"
#include "vision/cameraslotdata.h"
#include "vision/cammersingleton.h"
#include "vision/imageglobals.h"
#include "vision/imaging/shapegeometry.h"
#include "vision/packedparam.h"
#include "vision/regionfunctions.h"

using EditView = RegionEditRig;
constexpr int W = RegionEditRig::W;
constexpr int H = RegionEditRig::H;

namespace {

// The image and screen sizes for one case, put back afterwards.
struct ScreenGuard {
    // The sizes are read when the guard is built, so it has to be declared before anything that
    // changes them. Declared ahead of the rig, it is also destroyed after it, and the old geometry
    // returns once the view is gone.
    int imageW = gImageW, imageH = gImageH, showW = gShowW, showH = gShowH;
    ~ScreenGuard() { SetImageGeometry(imageW, imageH, showW, showH, false); }
};

QImage Rendered(QWidget* view)
{
    QImage image(view->size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels. Without the fill, two renderings could differ where the
    // view paints nothing.
    image.fill(Qt::black);
    // DrawWindowBackground without DrawChildren leaves the child widgets out, so a slider or
    // button lying over the view cannot show up as a difference between two renderings.
    view->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// The outline the view draws for circle 0 of the stage, without its handles: the
// bounding box of the pixels that differ from the view drawn without the region, below
// the caption lines.
QRect DrawnCircle(EditView& v)
{
    Circle& c = v.R().circle_shape[0][0];
    const bool selected = c.IsSelected();
    // Deselected for the picture, because a selected circle has handles that would widen the
    // measured box. The old state goes back before the function returns, so a test can go on
    // dragging the same circle.
    c.SetSelected(false);
    const QImage with = Rendered(v.view.get());
    // A reference into the region record: setting it to 0 hides the regions of stage 0 without
    // touching their shapes, and the saved count brings them back.
    int& count = v.R().roi_count[0];
    const int saved = count;
    count = 0;
    const QImage without = Rendered(v.view.get());
    count = saved;
    c.SetSelected(selected);
    const ViewGeometry& caption = ViewGeometryFor(gShowW);
    // Rows above this one are not compared, so a change in the caption text cannot stretch the
    // box. A circle reaching up into those rows would be measured too short, so test circles have
    // to lie below them.
    const int below = caption.tempTimeAt.y() + caption.countFont / 3 + 2;
    // Starts as a null rectangle, and uniting that with a pixel's rectangle gives the pixel's
    // alone. If no pixel differs it stays empty, which circleSideHandles() checks before using the
    // result.
    QRect box;
    for (int y = below; y < with.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(with.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(without.constScanLine(y));
        for (int x = 0; x < with.width(); ++x)
            if (a[x] != b[x])
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

QString Text(const QRect& q)
{
    return QStringLiteral("(%1, %2)-(%3, %4)").arg(q.left()).arg(q.top()).arg(q.right()).arg(q.bottom());
}

// Draws a circle with the circle tool, from `from` to `to` (view points, zoom 1).
void DrawCircle(EditView& v, QPoint from, QPoint to)
{
    // Set for each circle, since finishing a figure puts the tool back to 0, as the rows of
    // gestures_data() expect.
    RegionEdit().draw_tool = RegionDrawing::kCircleTool;
    v.Press(from);
    v.Move(from + QPoint(1, 1));
    v.Move(to);
    v.Release(to);
}

// Drags control point ctrl of the selected circle by `by`, in one move or pixel by pixel.
void DragHandle(EditView& v, int ctrl, QPoint by, bool pixelByPixel)
{
    // The handle's place is taken from the circle's present box, so the press lands on it whatever
    // was drawn before.
    const QPoint at = ShapeGeometry::CtrlPoint(v.R().circle_shape[0][0].rect, ctrl);
    v.Press(at);
    // A failing QCOMPARE returns from this helper only: the failure is recorded, but the calling
    // test runs on with the handle not dragged.
    QCOMPARE(v.view->drawing, int(RegionDrawing::kDraggingCtrl));
    QCOMPARE(v.view->ctrl_index, ctrl);
    // The longer axis gives the number of steps: a drag of (0, -70) makes 70 moves of one pixel.
    // Each place is worked out from the start as by * i / steps, multiplied first, so rounding
    // does not add up and the last move lands exactly on at + by. A zero drag makes no move in
    // this mode and never divides.
    const int steps = pixelByPixel ? std::max(std::abs(by.x()), std::abs(by.y())) : 1;
    for (int i = 1; i <= steps; ++i)
        v.Move(at + by * i / steps);
    v.Release(at + by);
}

}  // namespace

// Drawing, selecting, moving, copying and deleting regions with the finger on the
// template view of the region screen.
class TestRegionDrawing : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls the slot ending in _data first and then the slot of the same name once for
    // each row it added. The columns are fetched by name and type, so a renamed or retyped column
    // must change in both.
    void gestures_data();
    void gestures();
    void fiftyRegionsAreTheLimit_data();
    void fiftyRegionsAreTheLimit();
    void selectMoveAndDeselect();
    void polygonMoveStaysOffTheEdge();
    void deleteShiftsRegionsMasksAndCounts();
    void copyPlacesTheRegionOnTheTap();
    void nextRegionUnderTheTap();
    void pixelReadOut();
    void circleSideHandles_data();
    void circleSideHandles();
    void circleSideHandleLimits_data();
    void circleSideHandleLimits();
};

void TestRegionDrawing::gestures_data()
{
    QTest::addColumn<QList<int>>("offered");  // indices into the offering table below
    QTest::addColumn<int>("tool");
    QTest::addColumn<bool>("freeHand");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("type");  // of region 0; 0 = no region made
    QTest::addColumn<QList<int>>("params");  // function, P0, P1, P2
    QTest::addColumn<int>("toolAfter");

    const QList<int> none;
    // The same order as the list built in gestures(): algorithm, min_size, sensibility, max_area.
    const QList<int> defect = {kFuncDefect, 3, 45, 100};
    // This drag is 100 pixels tall but only 5 wide, and makes no region. The tool still goes back
    // to 0, as it does in the next two rows: a rejected rectangle ends the drawing, unlike an
    // unfinished polygon, which keeps tool 2.
    QTest::newRow("rectangle too narrow") << none << 1 << false << "p 100 100; m 101 101; m 105 200; r 105 200" << 0
                                          << QList<int>() << 0;
    QTest::newRow("rectangle dragged up-left") << none << 1 << false << "p 200 200; m 199 199; m 150 150; r 150 150"
                                               << 0 << QList<int>() << 0;
    QTest::newRow("rectangle pressed, not dragged") << none << 1 << false << "p 200 200; r 200 200" << 0
                                                    << QList<int>() << 0;
    QTest::newRow("rectangle") << none << 1 << false << "p 100 100; m 101 101; m 180 160; r 180 160"
                               << int(CammerSingleton::kRect) << defect << 0;
    QTest::newRow("circle") << none << 4 << false << "p 100 100; m 101 101; m 180 160; r 180 160"
                            << int(CammerSingleton::kCircle) << defect << 0;
    // Both the spot and the white count functions are switched on here, and the new region must
    // take the spot function with its own starting values.
    QTest::newRow("rectangle, spot offered first") << QList<int>{1, 7} << 1 << false
                                                   << "p 100 100; m 101 101; m 180 160; r 180 160"
                                                   << int(CammerSingleton::kRect)
                                                   << QList<int>{kFuncSpot, 12800, 80, 500} << 0;
    QTest::newRow("rectangle, white count") << QList<int>{7} << 1 << false
                                            << "p 100 100; m 101 101; m 180 160; r 180 160"
                                            << int(CammerSingleton::kRect)
                                            << QList<int>{kFuncWhiteNum, 1, 128, 6553601} << 0;
    // The last number packs two limits: 131073 is 2 * 65536 + 1, while the rectangle's 6553601 is
    // 100 * 65536 + 1. The closing tap is 8 and 9 pixels from the first point. That is about 12 in
    // a straight line, so the 9 pixel reach holds for each axis by itself.
    QTest::newRow("polygon, white count") << QList<int>{7} << 2 << false
                                          << "t 100 100; t 200 100; t 200 200; t 108 109"
                                          << int(CammerSingleton::kPolygon)
                                          << QList<int>{kFuncWhiteNum, 1, 128, 131073} << 0;
    // Limits it can pass (minimum 1, maximum 100), not minimum 100 and maximum 0.
    QTest::newRow("polygon, black count") << QList<int>{8} << 2 << false
                                          << "t 100 100; t 200 100; t 200 200; t 91 91"
                                          << int(CammerSingleton::kPolygon)
                                          << QList<int>{kFuncBlackNum, 1, 128, 6553601} << 0;
    // The fourth tap is 10 pixels from the first point along x, one too many to close the outline,
    // so the polygon stays open and its tool active.
    QTest::newRow("polygon tap beyond 9 px adds a point") << none << 2 << false
                                                          << "t 100 100; t 200 100; t 200 200; t 110 100" << 0
                                                          << QList<int>() << 2;
    // The last tap is near enough to the first point to close the outline, but two points enclose
    // no area.
    QTest::newRow("polygon of two points is not closed") << none << 2 << false << "t 100 100; t 200 100; t 105 105"
                                                         << 0 << QList<int>() << 2;
    // The count in the name matches the moves: five here, six in the next row. The press is not
    // part of it, nor is the release, which repeats the last place.
    QTest::newRow("free hand, 5 points discarded")
        << none << 2 << true << "p 100 100; m 120 100; m 140 120; m 140 160; m 120 170; m 100 150; r 100 150" << 0
        << QList<int>() << 0;
    QTest::newRow("free hand, 6 points kept")
        << none << 2 << true << "p 100 100; m 120 100; m 140 120; m 140 160; m 120 170; m 100 150; m 95 120; r 95 120"
        << int(CammerSingleton::kPolygon) << defect << 0;
}

void TestRegionDrawing::gestures()
{
    QFETCH(QList<int>, offered);
    QFETCH(int, tool);
    QFETCH(bool, freeHand);
    QFETCH(QString, script);
    QFETCH(int, type);
    QFETCH(QList<int>, params);
    QFETCH(int, toolAfter);

    // The numbers in the offered column are positions in this table, so a change of order silently
    // changes what the rows test. For example, {1, 7} sets enable_spot_detect and
    // enable_white_number.
    static int WizardPara::* const offering[] = {
        &WizardPara::enable_defect_detect, &WizardPara::enable_spot_detect,  &WizardPara::enable_ignore_area,
        &WizardPara::enable_manual_edit,   &WizardPara::enable_black_area,   &WizardPara::enable_white_area,
        &WizardPara::enable_similarity,    &WizardPara::enable_white_number, &WizardPara::enable_black_number,
        &WizardPara::enable_distance};
    EditView v;
    for (int k : offered)
        v.rig.para.*offering[k] = 1;
    // Stale values at index 0 that a new region must not keep.
    v.R().roi_ng_count[0][0] = 7;
    v.R().output_point[0] = 3;
    v.D().roi_value[0][0] = 99;
    RegionEdit().draw_tool = tool;
    RegionEdit().free_hand = freeHand;

    v.Run(script);

    QCOMPARE(RegionEdit().draw_tool, toolAfter);
    // Rows that make no region stop here, since slot 0 then still holds the stale values planted
    // above and the checks below would fail on them.
    if (type == 0) {
        QCOMPARE(v.R().roi_count[0], 0);
        QCOMPARE(v.view->select_roi, -1);
        return;
    }
    QCOMPARE(v.R().roi_count[0], 1);
    QCOMPARE(v.R().roi_type[0][0], type);
    QCOMPARE(v.view->select_roi, 0);
    QCOMPARE((QList<int>{v.R().algorithm[0][0], v.R().min_size[0][0], v.R().sensibility[0][0], v.R().max_area[0][0]}),
             params);
    QCOMPARE(v.R().roi_ng_count[0][0], 0);
    QCOMPARE(v.R().output_point[0], 0);
    QCOMPARE(v.D().roi_value[0][0], 0);
    const cv::Mat& mask = v.D().edit_mask[0][0];
    QVERIFY(!mask.empty());
    // An allocated mask could still be blank; at least one set pixel shows that the shape was
    // filled in.
    QVERIFY(cv::countNonZero(mask) > 0);
    QCOMPARE(v.view->drawing, 0);
    if (type == CammerSingleton::kRect) {
        // The stored sides are inclusive, hence the + 1: 100 to 180 is 81 pixels wide, just as
        // QRect counts when built from two corner points.
        const ClustomRect& r = v.R().rect_shape[0][0];
        QCOMPARE(QRect(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1), QRect(QPoint(100, 100),
                                                                                          QPoint(180, 160)));
        QVERIFY(r.IsSelected());
    }
    // Three taps set points and the fourth closes the outline without becoming a point itself.
    if (type == CammerSingleton::kPolygon && !freeHand)
        QCOMPARE(v.R().polygon_shape[0][0].Count(), 3);
}

void TestRegionDrawing::fiftyRegionsAreTheLimit_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("copy");
    // The rectangle and the polygon show just the message that no more fit. The copy first asks
    // its question and then shows that message, which makes two.
    QTest::addColumn<int>("boxes");  // boxes run: the copy asks first
    QTest::addColumn<int>("toolAfter");

    // The tool stays at 1 after the refusal, unlike a rectangle rejected for its shape, which puts
    // it back to 0.
    QTest::newRow("rectangle") << 1 << "p 100 200; m 101 201; m 180 280; r 180 280" << false << 1 << 1;
    QTest::newRow("polygon end") << 2 << "t 100 200; t 200 200; t 200 280; t 101 201" << false << 1 << 2;
    QTest::newRow("copy") << 0 << "t 300 250" << true << 2 << 0;
}

void TestRegionDrawing::fiftyRegionsAreTheLimit()
{
    QFETCH(int, tool);
    QFETCH(QString, script);
    QFETCH(bool, copy);
    QFETCH(int, boxes);
    QFETCH(int, toolAfter);

    EditView v;
    v.AddRectangles(50);
    // A full copy taken before the gesture, so that the comparison afterwards covers the whole
    // record and not only the count.
    const CammerSingleton before = v.R();
    RegionEdit().draw_tool = tool;
    RegionEdit().copy_armed = copy;
    // In place before the gesture runs, because the boxes open while Run() is still at work. Two
    // answers are given for the copy; the other rows use one, and the runs count tells them apart.
    DialogScript answers({[](QDialog*) { return 1; }, [](QDialog*) { return 1; }});
    v.Run(script);

    QCOMPARE(answers.runs, boxes);
    QCOMPARE(answers.texts.last(), LanStr(36));
    QCOMPARE(v.R().roi_count[0], 50);
    QVERIFY(v.R() == before);
    QCOMPARE(RegionEdit().draw_tool, toolAfter);
    // A copy that is refused for want of room is disarmed too, so the next tap does not try again.
    QVERIFY(!RegionEdit().copy_armed);
}

void TestRegionDrawing::selectMoveAndDeselect()
{
    EditView v;
    v.AddRectangles(1);
    ClustomRect& r = v.R().rect_shape[0][0];
    r.rect.setCoords(100, 100, 200, 180);
    r.setImageRect();

    v.Press(QPoint(150, 140));
    QCOMPARE(v.view->select_roi, 0);
    QVERIFY(r.IsSelected());
    QCOMPARE(v.view->drawing, int(RegionDrawing::kMoving));
    v.Move(QPoint(152, 142));  // below 3 image pixels both ways: a shaky finger
    QCOMPARE(r.rect, QRect(QPoint(100, 100), QPoint(200, 180)));
    // The shift is counted from the press at (150, 140) and not from the last move: x grows by 10
    // and y by 0. Counted from the ignored (152, 142) it would be 8 and -2.
    v.Move(QPoint(160, 140));
    QCOMPARE(r.rect, QRect(QPoint(110, 100), QPoint(210, 180)));
    v.Release(QPoint(160, 140));
    // The release carries the moved box over to the image bounds, and the mask fits them: 210 -
    // 110 + 1 = 101 columns.
    QCOMPARE(r.left, 110);
    QCOMPARE(v.D().edit_mask[0][0].cols, 101);
    QVERIFY(v.view->slider_sens->isVisible());  // the panel beside the selection

    // A press outside the selected region only deselects it.
    v.Press(QPoint(300, 250));
    v.Release(QPoint(300, 250));
    QCOMPARE(v.view->select_roi, -1);
    // The deselected region's index is kept in last_select while select_roi goes to -1.
    QCOMPARE(v.view->last_select, 0);
    QVERIFY(!r.IsSelected());
    QVERIFY(!v.view->slider_sens->isVisible());

    // The corner's control point resizes it.
    v.Press(QPoint(150, 140));
    // Two presses are needed: this one, inside the region, selects it again, and the next one
    // takes hold of the corner of the region now selected.
    v.Release(QPoint(150, 140));
    v.Press(QPoint(210, 180));
    QCOMPARE(v.view->drawing, int(RegionDrawing::kDraggingCtrl));
    v.Move(QPoint(250, 230));
    v.Release(QPoint(250, 230));
    QCOMPARE(r.rect, QRect(QPoint(110, 100), QPoint(250, 230)));
    // The resized box runs from row 100 to row 230, both included, which makes 131 rows.
    QCOMPARE(v.D().edit_mask[0][0].rows, 131);
}

void TestRegionDrawing::polygonMoveStaysOffTheEdge()
{
    EditView v;
    const QPoint pts[4] = {{8, 50}, {60, 50}, {60, 100}, {8, 100}};
    // The polygon is put into the record by hand, so the steps that drawing would have done follow
    // here too: image bounds, type, count and mask.
    RePolygon& poly = v.R().polygon_shape[0][0];
    poly = RePolygon(4, pts);
    poly.setImageRect();
    v.R().roi_type[0][0] = CammerSingleton::kPolygon;
    v.R().roi_count[0] = 1;
    v.D().edit_mask[0][0] = poly.UpdateMask();

    v.Press(QPoint(30, 70));
    QCOMPARE(v.view->select_roi, 0);
    v.Move(QPoint(28, 71));  // dead zone
    QCOMPARE(poly.points[0], QPoint(8, 50));
    v.Move(QPoint(24, 70));  // the left points would reach x = 2
    QCOMPARE(poly.points[0], QPoint(8, 50));
    // A refused move leaves every point where it was. Holding back only the points at the edge
    // would squeeze the shape.
    QCOMPARE(poly.points[1], QPoint(60, 50));
    // A refused move does not change the starting point either: the shift is still counted from
    // the press at (30, 70), so (26, 75) gives -4 and +5, and (8, 50) goes to (4, 55).
    v.Move(QPoint(26, 75));  // x = 4 stays inside
    QCOMPARE(poly.points[0], QPoint(4, 55));
    QCOMPARE(poly.points[2], QPoint(56, 105));
    v.Release(QPoint(26, 75));
    QCOMPARE(v.R().polygon_shape[0][0].left, 4);
}

void TestRegionDrawing::deleteShiftsRegionsMasksAndCounts()
{
    EditView v;
    v.AddRectangles(5);
    std::vector<unsigned char>& drawn = *v.D().IgnoreMask(0);
    // Each pixel is marked as ignored, so whatever the deletion clears shows up as a 0.
    std::fill(drawn.begin(), drawn.end(), 1);
    const uchar* masks[5];
    for (int i = 0; i < 5; ++i)
        masks[i] = v.D().edit_mask[0][i].data;
    // A copy and not a reference, because after the deletion slot 1 holds the region that was
    // number 2.
    const ClustomRect gone = v.R().rect_shape[0][1];

    v.view->DeleteROI(1);

    QCOMPARE(v.R().roi_count[0], 4);
    const int expected[4] = {0, 2, 3, 4};
    for (int i = 0; i < 4; ++i) {
        const int from = expected[i];
        // The rig gives region i the minimum size 100 + i and the NG count 10 + i, so each value
        // tells which region it came from. The mask is compared by its data pointer: it has to be
        // the same buffer, moved along with its region.
        QCOMPARE(v.R().min_size[0][i], 100 + from);
        QCOMPARE(v.R().roi_ng_count[0][i], 10 + from);
        QVERIFY(v.D().edit_mask[0][i].data == masks[from]);
    }
    // The ignore points under the deleted region go, the others stay, and the mask is saved.
    const std::vector<unsigned char>& ignore = v.D().ignore_mask[0];
    int cleared = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool inside = x >= gone.left && x <= gone.right && y >= gone.top && y <= gone.bottom;
            const int value = ignore[size_t(y) * W + x];
            QVERIFY2(value == (inside ? 0 : 1), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            cleared += inside;
        }
    // Proves that the loop met the deleted region at all: its 21 by 21 pixels lie wholly inside
    // the image. Were the region outside, the comparisons above would pass without testing the
    // clearing.
    QCOMPARE(cleared, 21 * 21);
    QVERIFY(QFile::exists(CameraSlotData::IgnoreMaskPath(0, 0)));

    // An index beyond the count changes no region.
    const CammerSingleton before = v.R();
    // Four regions are left, so the valid indices are 0 to 3 and 4 is the first one past the end.
    v.view->DeleteROI(4);
    QVERIFY(v.R() == before);
}

void TestRegionDrawing::copyPlacesTheRegionOnTheTap()
{
    EditView v;
    v.AddRectangles(2);
    v.R().output_point[1] = 2;
    RegionEdit().copy_armed = true;
    {
        // The inner block ends this script before the next one is made, so the two sets of answers
        // are never active together.
        DialogScript no({[](QDialog*) { return 0; }});
        v.Run("t 300 250");
        QCOMPARE(no.texts, QStringList{LanStr(38)});
        QCOMPARE(v.R().roi_count[0], 2);
    }
    // Nothing selected: the last region is copied.
    RegionEdit().copy_armed = true;
    DialogScript yes({[](QDialog*) { return 1; }});
    v.Run("t 300 250");
    QCOMPARE(v.R().roi_count[0], 3);
    QCOMPARE(v.view->select_roi, 2);
    // The copy is centred on the tap and keeps its size: 10 pixels to each side of (300, 250), 21
    // in all.
    QCOMPARE(v.R().rect_shape[0][2].rect, QRect(QPoint(290, 240), QPoint(310, 260)));
    QCOMPARE(v.R().min_size[0][2], 101);
    // The settings come along with the copy, but not the history: min_size is region 1's 101 and
    // the output point its 2, while the NG count starts at 0 instead of 11.
    QCOMPARE(v.R().roi_ng_count[0][2], 0);
    QCOMPARE(v.R().output_point[2], 2);
    QCOMPARE(v.D().edit_mask[0][2].cols, 21);
}

void TestRegionDrawing::nextRegionUnderTheTap()
{
    EditView v;
    v.AddRectangles(3);
    // Regions 0 and 2 overlap at (60, 60).
    v.R().rect_shape[0][0].rect.setCoords(40, 40, 100, 100);
    v.R().rect_shape[0][2].rect.setCoords(50, 50, 120, 120);
    v.Run("t 60 60");
    // With two regions under the tap, the one with the lower index is selected first.
    QCOMPARE(v.view->select_roi, 0);
    v.view->SlotNextROI();
    QCOMPARE(v.view->select_roi, 2);
    QVERIFY(v.R().rect_shape[0][2].IsSelected());
    QVERIFY(!v.R().rect_shape[0][0].IsSelected());
    v.view->SlotNextROI();
    // After the last region under the tapped point the search starts again from the front, so
    // repeated calls go round between 0 and 2 and pass over region 1.
    QCOMPARE(v.view->select_roi, 0);
}

void TestRegionDrawing::pixelReadOut()
{
    EditView v;
    v.view->show_frame.assign(size_t(W) * H, 0);
    // The frame is stored row by row, W bytes each. Only this one pixel is not 0, so a read-out
    // that swapped x and y would find 0 instead of 201.
    v.view->show_frame[size_t(120) * W + 30] = 201;
    v.Run("t 30 120");
    QCOMPARE(RegionEdit().pixel_x, 30);
    QCOMPARE(RegionEdit().pixel_y, 120);
    QCOMPARE(RegionEdit().pixel_value, 201);
}

void TestRegionDrawing::circleSideHandles_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("ctrl");
    QTest::addColumn<int>("drag");  // view units, outward when positive
    QTest::addColumn<bool>("pixelByPixel");

    const struct {
        int ctrl;
        const char* name;
    } sides[] = {{1, "top"}, {3, "left"}, {4, "right"}, {6, "bottom"}};
    // Two screens, four sides, two directions and two ways of moving make 32 rows.
    for (const QSize screen : {QSize(1024, 768), QSize(1920, 1080)})
        for (const auto& side : sides)
            for (const int drag : {70, -70})
                for (const bool pixelByPixel : {false, true})
                    QTest::addRow("%dx%d, %s handle %s 70%s", screen.width(), screen.height(), side.name,
                                  drag > 0 ? "outward" : "inward", pixelByPixel ? ", pixel by pixel" : "")
                        << screen << side.ctrl << drag << pixelByPixel;
}

// A side handle changes the circle's diameter by the drag, outward or inward: the
// opposite side and the centre on the other axis stay where they were. Read from the
// outline the view draws; afterwards the stored box is the circle's square.
void TestRegionDrawing::circleSideHandles()
{
    QFETCH(QSize, screen);
    QFETCH(int, ctrl);
    QFETCH(int, drag);
    QFETCH(bool, pixelByPixel);

    ScreenGuard screenGuard;
    EditView v({&WizardPara::enable_defect_detect}, screen.width(), screen.height());
    // The points are given for a 1024 x 768 view and stretched to the screen under test: on 1920 x
    // 1080, (350, 200) becomes (656, 281) in whole numbers.
    const auto scaled = [&](QPoint p) { return QPoint(p.x() * screen.width() / 1024, p.y() * screen.height() / 768); };
    DrawCircle(v, scaled(QPoint(350, 200)), scaled(QPoint(550, 500)));
    QCOMPARE(v.R().roi_type[0][0], int(CammerSingleton::kCircle));
    QCOMPARE(v.view->select_roi, 0);
    // Copied, because the drag changes the circle in its slot. The drawn outline must likewise be
    // measured before the drag.
    const Circle before = v.R().circle_shape[0][0];
    const QRect drawnBefore = DrawnCircle(v);
    QVERIFY(!drawnBefore.isEmpty());

    const QPoint outward = ctrl == 1 ? QPoint(0, -1) : ctrl == 3 ? QPoint(-1, 0) : ctrl == 4 ? QPoint(1, 0)
                                                                                            : QPoint(0, 1);
    DragHandle(v, ctrl, outward * drag, pixelByPixel);

    // The dragged side moves by the drag, the opposite one stays, and the two sides
    // across grow or shrink by half of it each.
    const int half = drag / 2;
    // QMargins takes left, top, right, bottom, and negative values shrink the box. For the top
    // handle pulled out by 70, the top moves up 70, left and right move out 35 each and the bottom
    // stays, so the box grows by 70 both ways and remains a square.
    QMargins grown;
    if (ctrl == 1 || ctrl == 6)
        grown = ctrl == 1 ? QMargins(half, drag, half, 0) : QMargins(half, 0, half, drag);
    else
        grown = ctrl == 3 ? QMargins(drag, half, 0, half) : QMargins(0, half, drag, half);
    const QRect expected = drawnBefore.marginsAdded(grown);
    const QRect drawn = DrawnCircle(v);
    // One pixel of leeway for each side, since the outline on the screen comes from rounded
    // coordinates. The stored radius and centre below are compared exactly.
    const auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
    QVERIFY2(near(drawn.left(), expected.left()) && near(drawn.top(), expected.top())
                 && near(drawn.right(), expected.right()) && near(drawn.bottom(), expected.bottom()),
             qPrintable(QStringLiteral("drawn %1, expected %2 (before %3)")
                            .arg(Text(drawn), Text(expected), Text(drawnBefore))));

    const Circle& c = v.R().circle_shape[0][0];
    // The drag changes the diameter, so the radius takes half of it: with a drag of -70 it shrinks
    // by 35.
    QCOMPARE(c.radius, before.radius + half);
    if (ctrl == 1 || ctrl == 6)
        QCOMPARE(c.centre_x, before.centre_x);
    else
        QCOMPARE(c.centre_y, before.centre_y);
    QCOMPARE(ShapeGeometry::Normalised(c.rect),
             QRect(QPoint(c.centre_x - c.radius, c.centre_y - c.radius),
                   QPoint(c.centre_x + c.radius, c.centre_y + c.radius)));
    QVERIFY(!v.D().edit_mask[0][0].empty());
    // The mask follows the image bounds, which include both end columns. They are not the view
    // box's numbers when the screen and image sizes differ.
    QCOMPARE(v.D().edit_mask[0][0].cols, c.right - c.left + 1);
}

void TestRegionDrawing::circleSideHandleLimits_data()
{
    QTest::addColumn<QRect>("drawnFrom");  // the drag that draws the circle
    QTest::addColumn<int>("ctrl");
    QTest::addColumn<QPoint>("to");        // where the handle is let go
    QTest::addColumn<QPoint>("centre");
    QTest::addColumn<int>("radius");

    const QRect middle(QPoint(350, 200), QPoint(550, 500));  // centre (450, 350), radius 100
    // This circle spans rows 250 to 450. Pulled up past its top, the bottom handle leaves the top
    // at 250 and stops at radius 2, which puts the centre at 252.
    QTest::newRow("bottom past the top: the smallest circle under the top")
        << middle << 6 << QPoint(450, 100) << QPoint(450, 252) << 2;
    QTest::newRow("left past the right: the smallest circle at the right side")
        << middle << 3 << QPoint(700, 350) << QPoint(548, 350) << 2;
    // The side dragged stops at the view's edge, as a corner does.
    QTest::newRow("bottom beyond the view") << middle << 6 << QPoint(450, 900) << QPoint(450, 508) << 258;
    // The diameter is twice a whole radius, so the dragged side can stop one pixel short of the
    // edge. Here the bottom stays at 501, an odd distance from row 0, so the radius is 250 and the
    // top ends at 1. In the row before, the top at 250 and radius 258 put the bottom at 766, not
    // 767.
    QTest::newRow("top beyond the view, bottom side on an odd row")
        << QRect(QPoint(350, 301), QPoint(550, 501)) << 1 << QPoint(450, -100) << QPoint(450, 251) << 250;
    // Grown on the other axis no further than the view holds it, around the centre.
    QTest::newRow("right, held by the bottom edge")
        << QRect(QPoint(350, 600), QPoint(450, 700)) << 4 << QPoint(1000, 650) << QPoint(467, 650) << 117;
    // The circle spans x from 10 to 110 around 60, so the left edge allows a radius of 60 at most.
    // With the bottom held at 450 the centre goes to 390, far short of the handle's target. In the
    // row before, the centre at y = 650 leaves 767 - 650 = 117, and the left side held at 350
    // gives x = 467.
    QTest::newRow("top, held by the left edge")
        << QRect(QPoint(10, 300), QPoint(110, 500)) << 1 << QPoint(60, 100) << QPoint(60, 390) << 60;
}

// The smallest size and the view's edges hold a side handle as they hold a corner; the
// centre on the other axis stays put all the same.
void TestRegionDrawing::circleSideHandleLimits()
{
    QFETCH(QRect, drawnFrom);
    QFETCH(int, ctrl);
    QFETCH(QPoint, to);
    QFETCH(QPoint, centre);
    QFETCH(int, radius);

    ScreenGuard screenGuard;
    EditView v({&WizardPara::enable_defect_detect}, 1024, 768);
    DrawCircle(v, drawnFrom.topLeft(), drawnFrom.bottomRight());
    QCOMPARE(v.view->select_roi, 0);
    const QPoint at = ShapeGeometry::CtrlPoint(v.R().circle_shape[0][0].rect, ctrl);
    // The drag is the way from the handle to the target, so the release falls exactly on the row's
    // point, even where that lies outside the view.
    DragHandle(v, ctrl, to - at, false);
    const Circle& c = v.R().circle_shape[0][0];
    QCOMPARE(QPoint(c.centre_x, c.centre_y), centre);
    QCOMPARE(c.radius, radius);
    const QRect inView(0, 0, 1024, 768);
    QVERIFY2(inView.contains(ShapeGeometry::Normalised(c.rect)), qPrintable(Text(c.rect)));
}

QTEST_MAIN(TestRegionDrawing)
#include "test_regiondrawing.moc"
