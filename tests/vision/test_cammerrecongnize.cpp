#include <QtTest>

#include <QSqlDatabase>
#include <QSqlQuery>

#include <memory>

#include <opencv2/imgproc.hpp>

#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "support/mouldscene.h"
#include "support/enginerig.h"
#include "support/visionfixture.h"
#include "support/workdir.h"
#include "vision/cameraslotdata.h"
#include "vision/cammerrecongnize.h"
#include "vision/cammersingleton.h"
#include "vision/paramroi.h"
#include "vision/regionfunctions.h"
#include "vision/regionverdict.h"

namespace {

constexpr int W = 160;
constexpr int H = 120;

using IntList = QList<int>;

cv::Rect ToCv(const QRect& r)
{
    return cv::Rect(r.x(), r.y(), r.width(), r.height());
}

// The engine's surroundings for one training test: the shared engine rig with a new
// record's display and defect settings, a search margin of 10 and template 0 of every
// stage a mould scene.
class Rig : public EngineRig {
public:
    explicit Rig(bool colour = false, int stages = 2, int templates = 8) : EngineRig(W, H, colour, stages, templates)
    {
        para.location_adge = 10;
        para.enable_display_detail = 0;
        for (int s = 0; s < stages; ++s)
            SetTemplate(s, 0, MouldScene(cv::Size(W, H), 7));
    }

    cv::Mat Template(int s, int t) const
    {
        return cv::Mat(H, W, CV_8UC1, slot->temp_image[s][t].data());
    }
};

}  // namespace

class TestCammerRecong : public QObject {
    Q_OBJECT
private slots:
    void regionFunctions_data();
    void regionFunctions();
    void trainingTemplates_data();
    void trainingTemplates();
    void defectModelLearnsChosenTemplates();
    void locatingAngle_data();
    void locatingAngle();
    void noLocatingModel_data();
    void noLocatingModel();
    void searchWindow_data();
    void searchWindow();
    void modelsByFunction();
    void examineMask();
    void distReference_data();
    void distReference();
    void trainsFromStoredFiles();
    void noTemplateBuffers();
};

void TestCammerRecong::regionFunctions_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("defectModel");
    QTest::addColumn<bool>("similarityModel");
    QTest::addColumn<bool>("located");
    QTest::addColumn<bool>("judged");
    QTest::addColumn<bool>("ignoresItsPixels");
    QTest::newRow("-1 takes no part") << -1 << false << false << false << false << false;
    QTest::newRow("0 Defect") << 0 << true << false << true << true << false;
    QTest::newRow("1 Spot") << 1 << false << false << true << true << false;
    QTest::newRow("2 Ignore Area") << 2 << false << false << false << false << true;
    QTest::newRow("3 Position") << 3 << false << false << false << false << false;
    QTest::newRow("4 black area") << 4 << false << false << true << true << false;
    QTest::newRow("5 white area") << 5 << false << false << true << true << false;
    QTest::newRow("6 Similarity") << 6 << false << true << true << true << false;
    QTest::newRow("7 white num") << 7 << false << false << true << true << false;
    QTest::newRow("8 black num") << 8 << false << false << true << true << false;
    QTest::newRow("9 Dist-Measure") << 9 << false << false << true << true << false;
    QTest::newRow("10 takes no part") << 10 << false << false << false << false << false;
}

// What training and judging do with each function code: the models it gets, whether it
// is judged (a result for the plant link) and whether its pixels are ignored.
void TestCammerRecong::regionFunctions()
{
    QFETCH(int, code);
    QFETCH(bool, defectModel);
    QFETCH(bool, similarityModel);
    QFETCH(bool, located);
    QFETCH(bool, judged);
    QFETCH(bool, ignoresItsPixels);

    Rig rig;
    rig.para.cnt_net_enable = 1;
    rig.trigger = 1;
    const cv::Rect box(40, 30, 60, 50);
    rig.SetRegion(0, 0, box, code, 0, 30, 100);
    CammerRecong& engine = rig.Train();
    QCOMPARE(engine.gray_match[0][0].IsValid(), defectModel);
    QCOMPARE(engine.surf_match[0][0].IsValid(), similarityModel);
    QCOMPARE(engine.find_shape[0][0].IsValid(), located);
    const cv::Mat whole(box.size(), CV_8UC1, cv::Scalar(255));
    QCOMPARE(cv::countNonZero(engine.Examined(0, whole, box)) == 0, ignoresItsPixels);
    // A stage that ignores nothing keeps no mask of the whole frame.
    QCOMPARE(engine.examine_mask[0].empty(), !ignoresItsPixels);
    QCOMPARE(engine.examines_all[0], !ignoresItsPixels);

    rig.SetFrame(rig.Template(0, 0));
    rig.Judge(0);
    QCOMPARE(g_listParamROI.size(), judged ? 1 : 0);
    if (judged)
        QCOMPARE(g_listParamROI.front().algorithm_type, code);
}

void TestCammerRecong::trainingTemplates_data()
{
    QTest::addColumn<IntList>("valid");
    QTest::addColumn<int>("count");
    QTest::addColumn<IntList>("expected");

    QTest::newRow("0, 2 and 5 of 3") << IntList{0, 2, 5} << 3 << IntList{0, 2, 5};
    QTest::newRow("stops at the count") << IntList{0, 2, 5, 7} << 3 << IntList{0, 2, 5};
    QTest::newRow("template 0 alone") << IntList{0} << 1 << IntList{0};
    QTest::newRow("fewer present than counted") << IntList{0, 3} << 5 << IntList{0, 3};
}

void TestCammerRecong::trainingTemplates()
{
    QFETCH(IntList, valid);
    QFETCH(int, count);
    QFETCH(IntList, expected);
    Rig rig;
    for (int t : valid)
        rig.slot->temp_valid[0][t] = 1;
    rig.slot->temp_count[0] = count;
    CammerRecong& engine = rig.Train();
    const std::vector<int> chosen = engine.TrainingTemplates(0);
    QCOMPARE(IntList(chosen.begin(), chosen.end()), expected);
    QVERIFY(engine.TrainingTemplates(5).empty());  // a stage without buffers
}

// Templates 0, 2 and 5 of a count of 3 are learned; template 1 (absent) and template 7
// (present, beyond the count) are not: images like them deviate.
void TestCammerRecong::defectModelLearnsChosenTemplates()
{
    Rig rig;
    const cv::Mat scene = MouldScene(cv::Size(W, H), 7);
    const cv::Mat other = 255 - scene;
    for (int t : {2, 5})
        rig.SetTemplate(0, t, SceneVariant(scene, {0, 0}, 0, {0, 0}, 1.0, 0, 2.0, t));
    rig.SetTemplate(0, 7, other);
    std::memcpy(rig.slot->TemplateBuffer(0, 1)->data(), other.data, W * H);  // flag stays 0
    rig.slot->temp_count[0] = 3;
    const cv::Rect box(20, 20, 100, 70);
    rig.SetRegion(0, 0, box, kFuncDefect, 3, 25, 100);

    CammerRecong& engine = rig.Train();
    const GrayMatch& model = engine.gray_match[0][0];
    QVERIFY(model.IsValid());
    for (int t : {0, 2, 5}) {
        cv::Mat out;
        QVERIFY2(model.Match(rig.Template(0, t)(box), out) == 0, qPrintable(QString::number(t)));
    }
    for (int t : {1, 7}) {
        cv::Mat out;
        QVERIFY2(model.Match(rig.Template(0, t)(box), out) > box.area() / 4, qPrintable(QString::number(t)));
    }
}

void TestCammerRecong::locatingAngle_data()
{
    QTest::addColumn<int>("rotateAngle");
    QTest::addColumn<int>("expected");
    QTest::newRow("0: shifts only") << 0 << 0;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("180") << 180 << 180;
    QTest::newRow("181: shifts only") << 181 << 0;
    QTest::newRow("negative: shifts only") << -5 << 0;
}

void TestCammerRecong::locatingAngle()
{
    QFETCH(int, rotateAngle);
    QFETCH(int, expected);
    Rig rig;
    rig.para.rotate_angle = rotateAngle;
    rig.SetRegion(0, 0, cv::Rect(40, 30, 48, 40), kFuncSpot);
    CammerRecong& engine = rig.Train();
    QCOMPARE(CammerRecong::LocatingAngle(), expected);
    QVERIFY(engine.find_shape[0][0].IsValid());
    QCOMPARE(engine.find_shape[0][0].AngleRange(), double(expected));
    QCOMPARE(engine.find_shape[0][0].Centre(), cv::Point(64, 50));
}

void TestCammerRecong::noLocatingModel_data()
{
    QTest::addColumn<bool>("colour");
    QTest::addColumn<int>("enableCorrect");
    QTest::newRow("correction off") << false << -1;
    QTest::newRow("colour processing") << true << 0;
}

void TestCammerRecong::noLocatingModel()
{
    QFETCH(bool, colour);
    QFETCH(int, enableCorrect);
    Rig rig(colour);
    rig.para.enable_correct = enableCorrect;
    rig.SetRegion(0, 0, cv::Rect(40, 30, 48, 40), kFuncDefect);
    CammerRecong& engine = rig.Train();
    QVERIFY(!engine.find_shape[0][0].IsValid());
    QCOMPARE(engine.search_rect[0][0], cv::Rect());
    QCOMPARE(engine.ref_x[0][0], 0);
    QVERIFY(engine.gray_match[0][0].IsValid());  // the defect model does not depend on it

    if (colour)
        return;
    // A model built while correction was on stays as it is when it goes off.
    rig.para.enable_correct = 0;
    engine.CreateShape(0);
    QVERIFY(engine.find_shape[0][0].IsValid());
    rig.para.enable_correct = -1;
    rig.SetRegion(0, 0, cv::Rect(0, 0, 20, 20), kFuncDefect);
    engine.CreateShape(0);
    QVERIFY(engine.find_shape[0][0].IsValid());
    QCOMPARE(engine.search_rect[0][0], cv::Rect(30, 20, 68, 60));
}

void TestCammerRecong::searchWindow_data()
{
    QTest::addColumn<QRect>("box");
    QTest::addColumn<int>("edge");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<bool>("model");

    QTest::newRow("inside") << QRect(40, 30, 20, 16) << 10 << QRect(30, 20, 40, 36) << true;
    QTest::newRow("clipped top left") << QRect(0, 0, 20, 16) << 10 << QRect(0, 0, 30, 26) << true;
    QTest::newRow("clipped bottom right") << QRect(140, 104, 20, 16) << 10 << QRect(130, 94, 30, 26) << true;
    QTest::newRow("default edge: whole image") << QRect(40, 30, 20, 16) << 8000 << QRect(0, 0, W, H) << true;
    QTest::newRow("outside") << QRect(200, 10, 20, 16) << 10 << QRect(0, 0, 0, 0) << false;
    QTest::newRow("half outside") << QRect(150, 10, 20, 16) << 10 << QRect(140, 0, 20, 36) << false;
}

void TestCammerRecong::searchWindow()
{
    QFETCH(QRect, box);
    QFETCH(int, edge);
    QFETCH(QRect, expected);
    QFETCH(bool, model);
    Rig rig;
    rig.para.location_adge = edge;
    rig.SetRegion(0, 0, ToCv(box), kFuncSpot);
    CammerRecong& engine = rig.Train();
    QCOMPARE(engine.search_rect[0][0], ToCv(expected));
    QCOMPARE(engine.find_shape[0][0].IsValid(), model);
    QCOMPARE(engine.ref_x[0][0], box.x() + box.width() / 2);
    QCOMPARE(engine.ref_y[0][0], box.y() + box.height() / 2);
}

// Each function gets its own models; stale regions beyond the count and empty boxes get
// none; a region whose function changes loses its model at the next training.
void TestCammerRecong::modelsByFunction()
{
    Rig rig;
    for (int f = 0; f < kRegionFunctionCount; ++f)
        rig.SetRegion(0, f, cv::Rect(4 + (f % 5) * 30, 4 + (f / 5) * 50, 28, 40), f, 0, 30, 100);
    rig.SetRegion(0, 10, cv::Rect(0, 0, 0, 0), kFuncDefect);     // empty box
    rig.SetRegion(0, 11, cv::Rect(10, 10, 30, 30), kFuncDefect);
    rig.record->roi_count[0] = 11;                                // region 11 is stale
    rig.slot->roi_mask[0][2] = cv::Mat();                         // an Ignore region without a mask is skipped

    CammerRecong& engine = rig.Train();
    for (int f = 0; f < kRegionFunctionCount; ++f) {
        const QByteArray what = QByteArray::number(f);
        QVERIFY2(engine.gray_match[0][f].IsValid() == (f == kFuncDefect), what);
        QVERIFY2(engine.surf_match[0][f].IsValid() == (f == kFuncSimilarity), what);
        QVERIFY2(engine.find_shape[0][f].IsValid() == RegionFunctionOf(f).locating, what);
    }
    QVERIFY(!engine.gray_match[0][10].IsValid());
    QVERIFY(!engine.find_shape[0][10].IsValid());
    QVERIFY(!engine.gray_match[0][11].IsValid());
    QVERIFY(!engine.find_shape[0][11].IsValid());
    QVERIFY(engine.examine_mask[1].empty() && !engine.examines_all[1]);  // stage 1 is not enabled

    rig.record->algorithm[0][0] = kFuncSpot;
    rig.record->algorithm[0][6] = kFuncWhiteArea;
    engine.VarTrain(0);
    QVERIFY(!engine.gray_match[0][0].IsValid());
    QVERIFY(!engine.surf_match[0][6].IsValid());
}

// The examine mask, pixel by pixel: the operator's ignore points (any non-zero byte) and
// a circular Ignore region are ignored; the ignore points inside the region's box but
// outside its circle stay ignored.
void TestCammerRecong::examineMask()
{
    Rig rig;
    rig.para.detect_enable[1] = 1;
    cv::Mat points(H, W, CV_8UC1, rig.slot->IgnoreMask(0)->data());
    points(cv::Rect(20, 10, 3, 3)).setTo(255);    // corner of the circle's box, outside the circle
    points(cv::Rect(34, 24, 2, 2)).setTo(255);    // inside the circle
    points(cv::Rect(100, 60, 30, 1)).setTo(255);  // far from any region
    points.at<uchar>(90, 5) = 1;                  // any non-zero byte is an ignore point
    std::memcpy(rig.slot->IgnoreMask(1)->data(), points.data, W * H);

    const cv::Rect box(20, 10, 31, 31);
    cv::Mat circle(box.size(), CV_8UC1, cv::Scalar(0));
    cv::circle(circle, cv::Point(15, 15), 15, cv::Scalar(255), cv::FILLED);
    rig.SetRegion(0, 0, box, kFuncIgnore, 0, 0, 0, CammerSingleton::kCircle, circle);
    rig.SetRegion(0, 1, cv::Rect(60, 50, 40, 30), kFuncDefect);
    rig.SetRegion(0, 2, cv::Rect(0, 0, 10, 10), kFuncIgnore);
    rig.record->roi_count[0] = 2;  // the third region is stale

    CammerRecong& engine = rig.Train();
    cv::Mat ignored = points != 0;
    cv::Mat inBox = ignored(box);
    inBox.setTo(255, circle);
    const cv::Mat expected = 255 - ignored;
    const cv::Mat& actual = engine.examine_mask[0];
    QCOMPARE(actual.size(), cv::Size(W, H));
    QCOMPARE(actual.type(), CV_8UC1);
    QCOMPARE(cv::countNonZero(actual != expected), 0);
    QCOMPARE(int(actual.at<uchar>(10, 20)), 0);     // ignore point in the box, outside the circle
    QCOMPARE(int(actual.at<uchar>(25, 35)), 0);     // inside the circle
    QCOMPARE(int(actual.at<uchar>(11, 49)), 255);   // box corner without ignore point: examined
    QCOMPARE(int(actual.at<uchar>(90, 5)), 0);

    // A stage without regions: the inverted ignore points.
    QCOMPARE(cv::countNonZero(engine.examine_mask[1] != (255 - (points != 0))), 0);

    // Its ignore points all erased: it ignores nothing and keeps no mask.
    std::vector<unsigned char>& erased = *rig.slot->IgnoreMask(1);
    std::fill(erased.begin(), erased.end(), 0);
    engine.VarTrain(1);
    QVERIFY(engine.examine_mask[1].empty() && engine.examines_all[1]);
}

void TestCammerRecong::distReference_data()
{
    QTest::addColumn<bool>("colour");
    QTest::addColumn<QRect>("bright");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("value");
    QTest::addColumn<QPoint>("first");
    QTest::addColumn<QPoint>("last");

    // Box (10, 10, 70, 40): centre (45, 30).
    QTest::newRow("no edge") << false << QRect() << 0 << 0 << 0 << QPoint(-7, -7) << QPoint(-7, -7);
    QTest::newRow("one edge: its x") << false << QRect(50, 0, 110, 120) << 0 << 1 << 50 << QPoint(50, 30)
                                     << QPoint(-7, -7);
    QTest::newRow("two edges: their distance") << false << QRect(30, 0, 30, 120) << 0 << 2 << 30
                                               << QPoint(30, 30) << QPoint(60, 30);
    QTest::newRow("two edges along y") << false << QRect(0, 20, 160, 15) << 1 << 2 << 15 << QPoint(45, 20)
                                       << QPoint(45, 35);
    QTest::newRow("colour template, grey reduction") << true << QRect(30, 0, 30, 120) << 0 << 2 << 30
                                                     << QPoint(30, 30) << QPoint(60, 30);
}

void TestCammerRecong::distReference()
{
    QFETCH(bool, colour);
    QFETCH(QRect, bright);
    QFETCH(int, direction);
    QFETCH(int, count);
    QFETCH(int, value);
    QFETCH(QPoint, first);
    QFETCH(QPoint, last);

    Rig rig(colour);
    cv::Mat templ(H, W, CV_8UC1, cv::Scalar(60));
    if (!bright.isNull())
        templ(ToCv(bright)).setTo(190);
    rig.SetTemplate(0, 0, templ);
    rig.SetRegion(0, 3, cv::Rect(10, 10, 70, 40), kFuncDistMeasure, direction, 20, 100);
    rig.slot->roi_value[0][3] = 99;
    CameraSlotData::RoiDetail& detail = rig.slot->roi_detail[0][3];
    detail[2] = {-7, -7, 5, 5};
    detail[3] = {-7, -7, 5, 5};

    rig.Train();
    QCOMPARE(rig.slot->roi_value[0][3], value);
    QCOMPARE(detail[1][0], count);
    QCOMPARE(QPoint(detail[2][0], detail[2][1]), first);
    QCOMPARE(QPoint(detail[3][0], detail[3][1]), last);
    QCOMPARE(detail[2][2], 5);  // the measured words belong to judging
}

// A camera slot filled from its stored files and its region table trains every enabled
// stage, without a camera or a screen.
void TestCammerRecong::trainsFromStoredFiles()
{
    WorkDir dir(false);
    QVERIFY(dir.isValid());
    // The rig puts the globals and the settings in force back whatever the checks do;
    // the slot and the record come from the stored files.
    EngineRig rig(W, H, false, 3, 4);
    WizardPara& para = rig.para;
    for (int& on : para.detect_enable)
        on = 0;
    para.detect_enable[0] = 1;
    para.detect_enable[2] = 1;
    para.enable_correct = 0;
    para.location_adge = 16;

    const cv::Mat scene = MouldScene(cv::Size(W, H), 11);
    for (int s = 0; s < 3; ++s) {
        for (int t = 0; t < 2; ++t)
            QVERIFY(WriteImageFile(CameraSlotData::TemplatePath(0, s, t),
                                   SceneVariant(scene, {0, 0}, 0, {0, 0}, 1.0, 0, 1.5, 10 * s + t)));
    }
    cv::Mat ignore(H, W, CV_8UC1, cv::Scalar(0));
    ignore(cv::Rect(30, 30, 5, 5)).setTo(255);
    QVERIFY(WriteImageFile(CameraSlotData::IgnoreMaskPath(0, 0), ignore));

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("engine"));
        db.setDatabaseName(dir.file(QStringLiteral("PARAM.db")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("create table cammer0(name TEXT, value TEXT)")));
        const QList<QPair<QString, QString>> rows = {
            {"detect0", "2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"},
            {"ROI0-0", "3 30 100 0 1 0 0 20 20 79 69 "},   // Defect
            {"ROI0-1", "0 0 0 2 1 0 0 90 20 119 49 "},    // Ignore Area
            {"detect2", "1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"},
            {"ROI2-0", "0 60 0 6 4 0 0 80 60 25 "},       // Similarity on a circle
        };
        for (const auto& row : rows) {
            q.prepare(QStringLiteral("insert into cammer0 values(?, ?)"));
            q.addBindValue(row.first);
            q.addBindValue(row.second);
            QVERIFY(q.exec());
        }

        CameraSlotData slot(0);
        slot.LoadTemplates();
        slot.LoadIgnorePoint();
        CammerSingleton record(0);
        QVERIFY(record.LoadDatafromFile(db, slot.roi_mask));
        QCOMPARE(record.roi_count[0], 2);
        QCOMPARE(slot.temp_count[0], 2);

        CammerRecong engine(&record, &slot);
        QVERIFY(engine.gray_match[0][0].IsValid());
        QVERIFY(engine.find_shape[0][0].IsValid());
        QCOMPARE(engine.search_rect[0][0], cv::Rect(4, 4, 92, 82));
        QCOMPARE(int(engine.examine_mask[0].at<uchar>(32, 32)), 0);    // ignore point
        QCOMPARE(int(engine.examine_mask[0].at<uchar>(30, 100)), 0);   // Ignore Area
        QCOMPARE(int(engine.examine_mask[0].at<uchar>(50, 50)), 255);
        QVERIFY(engine.examine_mask[1].empty());                        // stage 1 is off
        QVERIFY(engine.surf_match[2][0].IsValid());
        QVERIFY(engine.find_shape[2][0].IsValid());

        cv::Mat out;
        const cv::Mat good = SceneVariant(scene, {0, 0}, 0, {0, 0}, 1.0, 0, 1.5, 99);
        QCOMPARE(engine.gray_match[0][0].Match(good(cv::Rect(20, 20, 60, 50)), out), 0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("engine"));
}

// A slot that keeps no templates (gTempNum 0) trains nothing from them and judges
// without them, instead of reading a template that is not there.
void TestCammerRecong::noTemplateBuffers()
{
    EngineRig rig(W, H, false, 2, 0);
    rig.para.rotate_angle = 10;
    rig.SetRegion(0, 0, cv::Rect(10, 10, 40, 40), kFuncDefect);
    rig.SetRegion(0, 1, cv::Rect(60, 10, 40, 40), kFuncSimilarity, 0, 60);
    rig.SetRegion(0, 2, cv::Rect(110, 10, 40, 40), kFuncDistMeasure, 0, 20, 4);
    rig.SetRegion(0, 3, cv::Rect(10, 60, 3, 5), kFuncSpot, 0 | 255 << 8, 0, 100);
    CammerRecong& engine = rig.Train();
    for (int i = 0; i < 4; ++i) {
        QVERIFY(!engine.gray_match[0][i].IsValid());
        QVERIFY(!engine.surf_match[0][i].IsValid());
        QVERIFY(!engine.find_shape[0][i].IsValid());
    }
    QCOMPARE(ReferenceEdgeCount(rig.slot->roi_detail[0][2]), 0);

    rig.SetFrame(MouldScene(cv::Size(W, H), 7));
    rig.Judge(0);
    QVERIFY(rig.slot->roi_ok[0][0]);   // no model: finds nothing
    QVERIFY(!rig.slot->roi_ok[0][1]);  // no model: scores 0
    QVERIFY(!rig.slot->roi_ok[0][2]);  // no reference
    QVERIFY(rig.slot->roi_ok[0][3]);   // judged where it lies: 15 pixels in 0..255
    QCOMPARE(rig.slot->roi_value[0][3], 15);
}

QTEST_GUILESS_MAIN(TestCammerRecong)
#include "test_cammerrecongnize.moc"
