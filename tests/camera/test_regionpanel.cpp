#include <QtTest>

#include <QLabel>

#include <array>

#include "camera/regionpanel.h"
#include "core/catalogue.h"
#include "support/regioneditrig.h"
#include "uikit/checkbox.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"
#include "uikit/slider.h"
#include "vision/cameraslotdata.h"
#include "vision/cammersingleton.h"
#include "vision/packedparam.h"
#include "vision/regionfunctions.h"

namespace {

const QRect kBox(QPoint(100, 60), QPoint(200, 120));

// Selects region 0 by a tap inside it.
void Select(RegionEditRig& v)
{
    v.Run("t 150 90");
    QVERIFY(v.view->select_roi == 0);
}

}  // namespace

// The region parameter panel: what its sliders show and write, its function cycle, its
// controls and where it goes beside the region.
class TestRegionPanel : public QObject {
    Q_OBJECT

private slots:
    void packedSliders_data();
    void packedSliders();
    void functionCycle();
    void outputChoice_data();
    void outputChoice();
    void placement_data();
    void placement();
    void circleRadiiStaySound_data();
    void circleRadiiStaySound();
    void moveAllStopsAtAPolygonOnTheEdge();
    void cavityBoxesEditStageOne();
};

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
    Slider* slider = onArea ? v.view->slider_area : v.view->slider_minwh;
    QVERIFY(v.view->btn_para->isVisible());
    QCOMPARE(slider->objectName(), LanStr(lowCaption));
    QCOMPARE(slider->value(), lowValue);
    QCOMPARE(v.R().min_size[0][0], p0);  // showing the values writes nothing
    QCOMPARE(v.R().max_area[0][0], p2);

    v.view->btn_para->click();
    QCOMPARE(slider->objectName(), LanStr(highCaption));
    QCOMPARE(slider->value(), highValue);
    slider->setValue(highSet);
    v.view->btn_para->click();
    QCOMPARE(slider->objectName(), LanStr(lowCaption));
    slider->setValue(lowSet);
    QCOMPARE(onArea ? v.R().max_area[0][0] : v.R().min_size[0][0], stored);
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
        const QList<int> expected[2] = {{kFuncSpot, 12800, 80, 500}, {kFuncDefect, 3, 45, 100}};
        for (int round = 0; round < 4; ++round) {
            v.view->btn_func->click();
            const QList<int> now{v.R().algorithm[0][0], v.R().min_size[0][0], v.R().sensibility[0][0],
                                 v.R().max_area[0][0]};
            QCOMPARE(now, expected[round % 2]);
            QCOMPARE(v.view->btn_func->text(), LanStr(round % 2 ? 25 : 15));
        }
        // Similarity keeps P0 and P2 ("kept"), and has no P0 or P2 slider.
        v.rig.para.enable_defect_detect = 0;
        v.rig.para.enable_similarity = 1;
        v.R().algorithm[0][0] = kFuncSpot;
        v.view->btn_func->click();
        QCOMPARE((QList<int>{v.R().algorithm[0][0], v.R().min_size[0][0], v.R().sensibility[0][0],
                             v.R().max_area[0][0]}),
                 (QList<int>{kFuncSimilarity, 3, 80, 100}));
        QVERIFY(!v.view->slider_minwh->isVisible());
        QVERIFY(!v.view->slider_area->isVisible());
        QCOMPARE(v.view->slider_sens->objectName(), LanStr(362));
    }
    RegionEditRig one({&WizardPara::enable_spot_detect});
    one.SetRectangle(0, kBox, kFuncSpot, 12800, 80, 500);
    Select(one);
    QVERIFY(!one.view->btn_func->isVisible());
    QVERIFY(!one.view->label_func->isVisible());
}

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
    v.view->combo_out->setCurrentIndex(2);  // "N3"
    QCOMPARE(v.R().output_point[0], stage == 0 ? 2 : 0);
}

void TestRegionPanel::placement_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<double>("scale");  // screen units per image pixel
    QTest::addColumn<QRect>("box");     // image box of the region (left, top .. bottom)
    QTest::addColumn<bool>("detail");
    QTest::addColumn<QRect>("panel");   // x0, y0, width and the row height

    // 1920 x 1080, row 45, detail: 4 x 45 + 24 = 204 high, lowest bottom 1010.
    QTest::newRow("large, below") << QSize(1920, 1080) << 1.5 << QRect(QPoint(100, 100), QPoint(300, 300)) << true
                                  << QRect(400, 451 + 5, 985, 45);
    QTest::newRow("large, above") << QSize(1920, 1080) << 1.5 << QRect(QPoint(100, 400), QPoint(300, 600)) << true
                                  << QRect(400, 600 - 204, 985, 45);
    QTest::newRow("large, no room: ends at the lowest bottom")
        << QSize(1920, 1080) << 1.5 << QRect(QPoint(100, 100), QPoint(300, 650)) << true
        << QRect(400, 1010 - 204, 985, 45);
    // 1024 x 768, row 40, without detail 2 x 40 + 12 = 92 high, lowest bottom 718.
    QTest::newRow("small, below, at the region's left") << QSize(1024, 768) << 0.8
                                                        << QRect(QPoint(200, 100), QPoint(400, 300)) << false
                                                        << QRect(160, 240 + 5, 600, 40);
    QTest::newRow("small, pushed in from the right") << QSize(1024, 768) << 0.8
                                                     << QRect(QPoint(400, 100), QPoint(600, 300)) << false
                                                     << QRect(1024 - 760, 245, 600, 40);
    QTest::newRow("small, a region at the left edge: clear of the pan/zoom buttons")
        << QSize(1024, 768) << 0.8 << QRect(QPoint(10, 100), QPoint(200, 300)) << false << QRect(80, 245, 600, 40);
}

void TestRegionPanel::placement()
{
    QFETCH(QSize, screen);
    QFETCH(double, scale);
    QFETCH(QRect, box);
    QFETCH(bool, detail);
    QFETCH(QRect, panel);

    const RegionPanel::Geometry g = RegionPanel::GeometryFor(screen.width(), screen.height(), scale, scale,
                                                             box.left(), box.top(), box.bottom(), detail);
    QCOMPARE(QRect(g.x0, g.y0, g.width, g.row), panel);
    QCOMPARE(g.sens, QRect(g.x0, g.y0, g.width, g.row));
    const int buttonRow = g.y0 + (detail ? 3 : 1) * (g.row + 5);
    QCOMPARE(g.label.top(), buttonRow);
    QCOMPARE(g.step[3], screen.width() > 1024 ? QRect(g.x0 + 894, buttonRow, 93, 45)
                                              : QRect(g.x0 + 545, buttonRow, 56, 40));
}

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
    const int onRing = inner > 0 ? 100 - (inner + outer) / 2 : 100;
    v.Press(QPoint(150, onRing));
    v.Release(QPoint(150, onRing));
    QCOMPARE(v.view->select_roi, 0);
    for (int k = 0; k < object; ++k)
        v.view->btn_object->click();
    QCOMPARE(v.view->btn_object->text(), LanStr(object == 1 ? 26 : 28));
    QCOMPARE(v.view->btn_step[button]->text(), QString::fromLatin1(std::array{"+10", "+1", "-1", "-10"}[button]));
    v.view->btn_step[button]->click();
    QCOMPARE(c.inner_radius, innerAfter);
    QCOMPARE(c.radius, outerAfter);
    QVERIFY(cv::countNonZero(v.D().edit_mask[0][0]) > 0);
}

void TestRegionPanel::moveAllStopsAtAPolygonOnTheEdge()
{
    RegionEditRig v({&WizardPara::enable_defect_detect});
    v.SetRectangle(0, kBox, kFuncDefect);
    const QPoint pts[3] = {{3, 200}, {60, 200}, {30, 250}};
    RePolygon& poly = v.R().polygon_shape[0][1];
    poly = RePolygon(3, pts);
    poly.setImageRect();
    v.R().roi_type[0][1] = CammerSingleton::kPolygon;
    v.D().edit_mask[0][1] = poly.UpdateMask();
    v.SetRectangle(2, QRect(QPoint(250, 60), QPoint(300, 120)), kFuncDefect);
    Select(v);
    v.view->btn_move_all->click();
    QCOMPARE(v.view->btn_move_all->text(), LanStr(32));
    QVERIFY(!v.view->slider_sens->isVisible());
    v.view->btn_move_all->click();
    QCOMPARE(v.view->btn_move_all->text(), LanStr(34));

    v.view->btn_move[3]->click();  // "Move R": every region of the stage
    QCOMPARE(v.R().rect_shape[0][0].rect, kBox.translated(1, 0));
    QCOMPARE(poly.points[0], QPoint(4, 200));
    QCOMPARE(v.R().rect_shape[0][2].left, 251);
    v.view->btn_move[2]->click();  // "Move L"
    v.view->btn_move[2]->click();  // the polygon would reach x = 2: it and the regions after it stay
    QCOMPARE(v.R().rect_shape[0][0].rect, kBox.translated(-1, 0));
    QCOMPARE(poly.points[0], QPoint(3, 200));
    QCOMPARE(v.R().rect_shape[0][2].rect, QRect(QPoint(250, 60), QPoint(300, 120)));
    QCOMPARE(v.D().edit_mask[0][0].cols, kBox.width());
}

void TestRegionPanel::cavityBoxesEditStageOne()
{
    RegionEditRig v;
    RegionEdit().edit_stage = 3;
    v.view->ShowHideCheckBox(true);
    QVERIFY(v.view->cavity_box[5]->isVisible());
    v.view->cavity_box[5]->click();
    QCOMPARE(v.R().cavity_check[1][5], 2);
    QCOMPARE(v.R().cavity_check[3][5], 0);
    v.R().cavity_check[1][9] = 2;
    v.view->SetCheckBoxState(1);
    QVERIFY(v.view->cavity_box[9]->isChecked());
}

QTEST_MAIN(TestRegionPanel)
#include "test_regionpanel.moc"
