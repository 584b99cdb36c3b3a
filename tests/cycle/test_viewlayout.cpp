// The camera views' layout for every camera count in both screen classes, and the zoom
// and pan steps of a single view.
#include <QtTest>

#include "cycle/cyclestate.h"
#include "cycle/viewlayout.h"

// The table columns are carried by the meta-type system, so the list of view rectangles must be
// registered before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(QList<QRect>)

class TestViewLayout : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls a slot ending in _data before the slot of the same name, then runs that slot
    // once for each row the table holds.
    void grid_data();
    void grid();
    void singleView_data();
    void singleView();
    void zoomButtons_data();
    void zoomButtons();
    void zoomKeepsTheCentre();
    void zoomLimits();
    void panOnlyWhileZoomed();
};

namespace {

// QRect built from two points includes both corners, so the right and bottom edges are one less
// than the size: Corners(0, 0, 511, 767) is 512 wide and 768 high.
QRect Corners(int l, int t, int r, int b)
{
    return QRect(QPoint(l, t), QPoint(r, b));
}

}  // namespace

// The views are listed in slot order, left to right and then down, with one entry per camera. The
// cell size is a double because grid() divides it to get the expected scales.
void TestViewLayout::grid_data()
{
    QTest::addColumn<int>("cameras");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<QList<QRect>>("views");
    QTest::addColumn<double>("cellW");
    QTest::addColumn<double>("cellH");

    QTest::newRow("2 small") << 2 << 1024 << 768
                             << QList<QRect>{Corners(0, 0, 511, 767), Corners(512, 0, 1023, 767)} << 512.0 << 768.0;
    QTest::newRow("2 large") << 2 << 1920 << 1080
                             << QList<QRect>{Corners(0, 0, 959, 1079), Corners(960, 0, 1919, 1079)} << 960.0
                             << 1080.0;
    QTest::newRow("3 small: 2 x 2, one cell empty")
        << 3 << 1024 << 768
        << QList<QRect>{Corners(0, 0, 511, 383), Corners(512, 0, 1023, 383), Corners(0, 384, 511, 767)} << 512.0
        << 384.0;
    QTest::newRow("4 large") << 4 << 1920 << 1080
                             << QList<QRect>{Corners(0, 0, 959, 539), Corners(960, 0, 1919, 539),
                                             Corners(0, 540, 959, 1079), Corners(960, 540, 1919, 1079)}
                             << 960.0 << 540.0;
    // W/3 = 341: cells 342 wide at 0, 342, 684.
    QTest::newRow("5 small: 3 x 2, W/3 + 1 wide")
        << 5 << 1024 << 768
        << QList<QRect>{Corners(0, 0, 341, 383), Corners(342, 0, 683, 383), Corners(684, 0, 1025, 383),
                        Corners(0, 384, 341, 767), Corners(342, 384, 683, 767)}
        << 342.0 << 384.0;
    // The extra pixel is there even when the width divides evenly: 1920 / 3 = 640 gives cells of
    // 641 at 0, 641 and 1282. The last column ends at 1922, three pixels past the screen's last
    // column at 1919.
    QTest::newRow("6 large") << 6 << 1920 << 1080
                             << QList<QRect>{Corners(0, 0, 640, 539), Corners(641, 0, 1281, 539),
                                             Corners(1282, 0, 1922, 539), Corners(0, 540, 640, 1079),
                                             Corners(641, 540, 1281, 1079), Corners(1282, 540, 1922, 1079)}
                             << 641.0 << 540.0;
    QTest::newRow("8 small") << 8 << 1024 << 768
                             << QList<QRect>{Corners(0, 0, 255, 383), Corners(256, 0, 511, 383),
                                             Corners(512, 0, 767, 383), Corners(768, 0, 1023, 383),
                                             Corners(0, 384, 255, 767), Corners(256, 384, 511, 767),
                                             Corners(512, 384, 767, 767), Corners(768, 384, 1023, 767)}
                             << 256.0 << 384.0;
    // Seven cameras take the same 4 x 2 cells as eight, 1920 / 4 = 480 wide, and leave the last
    // cell of the lower row empty.
    QTest::newRow("7 large") << 7 << 1920 << 1080
                             << QList<QRect>{Corners(0, 0, 479, 539), Corners(480, 0, 959, 539),
                                             Corners(960, 0, 1439, 539), Corners(1440, 0, 1919, 539),
                                             Corners(0, 540, 479, 1079), Corners(480, 540, 959, 1079),
                                             Corners(960, 540, 1439, 1079)}
                             << 480.0 << 540.0;
}

void TestViewLayout::grid()
{
    QFETCH(int, cameras);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QList<QRect>, views);
    QFETCH(double, cellW);
    QFETCH(double, cellH);
    // The layout call can change this argument, so it needs a variable. A value equal to the
    // camera count, one past the last index, selects the grid when there are two or more cameras.
    int shown = cameras;
    const ViewLayout l = LayOutCameraViews(cameras, shown, w, h, 1280, 1024);
    QCOMPARE(shown, cameras);
    // All eight slots are checked, so a view left visible beyond the camera count fails. The
    // expected list has only as many entries as cameras and must not be read past them.
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(l.visible[i], i < cameras);
        if (i < cameras)
            QCOMPARE(l.view[i], views[i]);
    }
    QCOMPARE(l.zoomButtonsMode, 0);
    QVERIFY(l.setsScales);
    // The scales of the two axes are independent, so the image's proportions are not kept. With
    // two cameras at 1024 x 768, a 512 x 768 cell gives 512 / 1280 = 0.4 across and 768 / 1024 =
    // 0.75 down.
    QCOMPARE(l.viewScaleX, cellW / 1280);
    QCOMPARE(l.viewScaleY, cellH / 1024);
    // These scales relate the cell to the whole screen instead of the image: the same cell gives
    // 0.5 across and 1.0 down.
    QCOMPARE(l.layoutScaleX, cellW / w);
    QCOMPARE(l.layoutScaleY, cellH / h);
}

void TestViewLayout::singleView_data()
{
    QTest::addColumn<int>("cameras");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("expectShown");
    QTest::addColumn<bool>("setsScales");

    QTest::newRow("one camera, small") << 1 << 0 << 1024 << 768 << 0 << false;
    // Here shown equals the camera count, which would mean the grid for more cameras; a lone
    // camera gets the full screen and the index comes back as 0.
    QTest::newRow("one camera, large") << 1 << 1 << 1920 << 1080 << 0 << false;
    QTest::newRow("none opened: the first slot") << 0 << 0 << 1280 << 1024 << 0 << false;
    // The shown index counts from 0, so camera 3 is index 2. With several cameras the single view
    // also sets the scales.
    QTest::newRow("camera 3 of 4, small") << 4 << 2 << 1024 << 768 << 2 << true;
    QTest::newRow("camera 8 of 8, large") << 8 << 7 << 1920 << 1080 << 7 << true;
}

void TestViewLayout::singleView()
{
    QFETCH(int, cameras);
    QFETCH(int, shown);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, expectShown);
    QFETCH(bool, setsScales);
    const ViewLayout l = LayOutCameraViews(cameras, shown, w, h, 1280, 1024);
    QCOMPARE(shown, expectShown);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(l.visible[i], i == expectShown);
    QCOMPARE(l.view[expectShown], QRect(0, 0, w, h));
    QCOMPARE(l.zoomButtonsMode, 1);
    QCOMPARE(l.setsScales, setsScales);
    // The scales are compared only where the layout reports that it sets them. At 1024 wide the
    // view scale is 1024 / 1280 = 0.8, and the layout scale is 1 because the view fills the
    // screen.
    if (setsScales) {
        QCOMPARE(l.viewScaleX, double(w) / 1280);
        QCOMPARE(l.layoutScaleX, 1.0);
    }
}

void TestViewLayout::zoomButtons_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("adjust");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("result");
    // In the first three rows the current value differs from the result, so merely handing back
    // the current mode would fail.
    QTest::newRow("zoom-in only") << 1 << true << 0 << 1;
    QTest::newRow("all seven") << 2 << true << 1 << 2;
    QTest::newRow("hidden") << 0 << true << 2 << 0;
    QTest::newRow("unknown mode keeps") << 5 << true << 2 << 2;
    QTest::newRow("no image adjustment: never shown") << 2 << false << 1 << 0;
    QTest::newRow("no image adjustment, zoom-in") << 1 << false << 0 << 0;
}

void TestViewLayout::zoomButtons()
{
    QFETCH(int, mode);
    QFETCH(bool, adjust);
    QFETCH(int, current);
    QFETCH(int, result);
    QCOMPARE(ZoomButtonsMode(mode, adjust, current), result);
}

void TestViewLayout::zoomKeepsTheCentre()
{
    // The image point under the zoom centre, (centre - pan) / zoom, stays in place at
    // every step in and out, within the pan's whole-pixel rounding at the new zoom.
    CycleState s;
    s.zoomCentreX = 400;
    s.zoomCentreY = 300;
    // Four steps in come before the first step out, which keeps the zoom clear of the reset near 1
    // that would drop the pan. The first step takes the zoom to 1.2 and panX to 400 - 1.2 * 400 =
    // -80, and (400 + 80) / 1.2 is 400 again.
    for (int step : {1, 1, 1, 1, -1, 1, 1, -1}) {
        const double px = (s.zoomCentreX - s.panX) / s.zoom;
        const double py = (s.zoomCentreY - s.panY) / s.zoom;
        ScaleView(s, step);
        // One screen pixel of pan covers 1 / zoom image pixels, so the tolerance must use the zoom
        // after the step; at zoom 2 it is about half an image pixel.
        const double slack = 1.0 / s.zoom + 1e-3;
        QVERIFY2(std::abs((s.zoomCentreX - s.panX) / s.zoom - px) <= slack, qPrintable(QString::number(s.zoom)));
        QVERIFY(std::abs((s.zoomCentreY - s.panY) / s.zoom - py) <= slack);
    }
    QVERIFY(s.zoom > 1.4 && s.zoom < 3.1);
    QVERIFY(s.panX < 0 && s.panY < 0);

    // Back to the origin.
    ScaleView(s, 0);
    QCOMPARE(s.zoom, 1.0);
    QCOMPARE(s.panX, 0);
    QCOMPARE(s.panY, 0);
}

void TestViewLayout::zoomLimits()
{
    CycleState s;
    s.zoomCentreX = 100;
    ScaleView(s, 1);
    QCOMPARE(s.zoom, 1.2);
    ScaleView(s, 1);
    QCOMPARE(s.zoom, 1.2 * 1.2);
    for (int i = 0; i < 40; ++i)
        ScaleView(s, 1);
    // 1.2 to the power 19 is about 31.9 and to the power 20 about 38.3, so the 42 steps taken run
    // well into the upper limit.
    QCOMPARE(s.zoom, 32.0);

    // Out from 1.2 lands below 1.1: back to 1 and the pan reset.
    CycleState t;
    t.zoomCentreX = 500;
    t.zoomCentreY = 200;
    ScaleView(t, 1);
    // Makes sure there is a pan to reset; otherwise the zero checks below would pass without
    // proving anything.
    QVERIFY(t.panX != 0);
    ScaleView(t, -1);
    QCOMPARE(t.zoom, 1.0);
    QCOMPARE(t.panX, 0);
    QCOMPARE(t.panY, 0);
    ScaleView(t, -1);
    // A further step out at zoom 1 leaves it there, which is the lower limit.
    QCOMPARE(t.zoom, 1.0);
}

void TestViewLayout::panOnlyWhileZoomed()
{
    CycleState s;
    QVERIFY(!MoveView(s, 1, 0));
    QCOMPARE(s.panX, 0);
    // The zoom is set directly, so the pan is still 0 and the values below come from the moves
    // alone.
    s.zoom = 2.0;
    QVERIFY(MoveView(s, 1, 0));
    QVERIFY(MoveView(s, 0, -1));
    // Each move changes only its own axis, and the sign of the step gives the direction.
    QCOMPARE(s.panX, 2);
    QCOMPARE(s.panY, -2);
}

// The tests work on plain numbers and state without any widget, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestViewLayout)
#include "test_viewlayout.moc"
