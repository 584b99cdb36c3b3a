#include "support/mouldscene.h"
#include "vision/imaging/blobs.h"
#include "vision/imaging/findshape.h"
#include "vision/imaging/graymatch.h"
#include "vision/imaging/surf.h"
#include "vision/imaging/transforms.h"

#include <QtTest>
#include <opencv2/imgproc.hpp>

// Whether the matchers tell a clean mould from one with something left in it, on
// synthetic pictures: good cycles differ by lighting (+/-10 %), jitter (up to 2 px) and
// sensor noise; bad ones carry a 5 x 5 px foreign object, miss an ejector pin or show a
// bright stripe. A picture counts as flagged the way a defect region with sensitivity 30,
// filter size 3 and alarm area 10 judges it: the marked pixels opened with a 3 x 3
// ellipse, the blob areas summed, more than 10 is NG.

namespace {

const cv::Size kFrame(640, 480);
const cv::Rect kBox(100, 80, 400, 300);
const cv::Point2d kCentre(300, 230);
const int kSensitivity = 30;
const int kFilter = 3;
const int kAlarmArea = 10;

// Ejector pins the test knows about, inside the region.
const cv::Point kPins[] = {{180, 150}, {420, 300}, {300, 200}};

void DrawPin(cv::Mat& img, cv::Point c)
{
    cv::circle(img, c, 10, cv::Scalar(40), cv::FILLED, cv::LINE_AA);
    cv::circle(img, c, 8, cv::Scalar(215), cv::FILLED, cv::LINE_AA);
}

int JudgedArea(const cv::Mat& marked)
{
    cv::Mat opened;
    const cv::Mat k = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(kFilter, kFilter));
    cv::morphologyEx(marked, opened, cv::MORPH_OPEN, k);
    const CBlobResult blobs(opened, nullptr, 0);
    int area = 0;
    for (int i = 0; i < blobs.GetNumBlobs(); ++i)
        area += blobs.GetBlob(i).Area();
    return area;
}

struct Variant {
    double dx = 0, dy = 0, gain = 1.0;
    QString defect;  // "", "chip dark", "chip bright", "missing pin", "stripe"
    cv::Point at;
};

}  // namespace

class TestQuality : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void defectRegion_data();
    void defectRegion();
    void similarityRegion();
    void largeShiftThroughPositionCorrection();

private:
    cv::Mat Picture(const Variant& v, unsigned seed) const;
    void AddGoodTemplates();

    cv::Mat mould;       // the scene without pins
    cv::Mat withPins;    // the scene the templates show
    GrayMatch defect;
    SURF similarity;
};

cv::Mat TestQuality::Picture(const Variant& v, unsigned seed) const
{
    cv::Mat base = withPins;
    if (v.defect == "missing pin") {
        base = mould.clone();
        for (const cv::Point& p : kPins)
            if (p != v.at)
                DrawPin(base, p);
    }
    cv::Mat img = SceneVariant(base, cv::Point2d(v.dx, v.dy), 0, kCentre, v.gain, 0, 3, seed);
    if (v.defect.startsWith("chip")) {
        // 60 grey levels off the mould surface it lies on, as the picture shows that
        // surface (the chip sits at v.at of the template and has moved with the mould).
        const double under = v.gain * cv::mean(withPins(cv::Rect(v.at.x, v.at.y, 5, 5)))[0];
        const int value = v.defect == "chip dark" ? int(under) - 60 : v.defect == "chip bright" ? int(under) + 60 : 250;
        const cv::Point moved(int(std::lround(v.at.x + v.dx)), int(std::lround(v.at.y + v.dy)));
        cv::rectangle(img, cv::Rect(moved.x, moved.y, 5, 5), cv::Scalar(std::clamp(value, 0, 255)), cv::FILLED);
    } else if (v.defect == "stripe") {
        cv::Mat glare(img.size(), CV_8UC1, cv::Scalar(0));
        cv::line(glare, v.at, v.at + cv::Point(300, -40), cv::Scalar(60), 3);
        img += glare;
    }
    return img;
}

void TestQuality::AddGoodTemplates()
{
    cv::RNG rng(5);
    for (int t = 0; t < 5; ++t) {
        Variant v;
        v.dx = rng.uniform(-1.0, 1.0);
        v.dy = rng.uniform(-1.0, 1.0);
        v.gain = rng.uniform(0.97, 1.03);
        const cv::Mat img = Picture(v, 100 + t);
        QVERIFY(defect.AddTemp(img(kBox)));
        QVERIFY(similarity.AddTemp(img(kBox).clone(), 1, 50, 80));
    }
}

void TestQuality::initTestCase()
{
    mould = MouldScene(kFrame, 11);
    withPins = mould.clone();
    for (const cv::Point& p : kPins)
        DrawPin(withPins, p);
    QVERIFY(defect.Create(kBox.width, kBox.height, cv::Mat(), 0));
    QVERIFY(similarity.Create(kBox.width, kBox.height, cv::Mat()));
    AddGoodTemplates();
    QVERIFY(defect.Train(kSensitivity, 0, 100, 150));
    QVERIFY(similarity.Train(0, 0, 0, 0));
}

void TestQuality::defectRegion_data()
{
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<double>("gain");
    QTest::addColumn<QString>("defect");
    QTest::addColumn<QPoint>("at");
    const QPoint none;
    QTest::newRow("good") << 0.0 << 0.0 << 1.0 << "" << none;
    QTest::newRow("good 10% darker") << 0.0 << 0.0 << 0.9 << "" << none;
    QTest::newRow("good 10% brighter") << 0.0 << 0.0 << 1.1 << "" << none;
    const double jitter[][2] = {{2, 2}, {-2, 2}, {2, -2}, {-2, -2}, {2, 0}, {0, -2}, {1.5, -1.5}, {-0.5, 1.5}};
    for (const auto& j : jitter)
        QTest::addRow("good moved %g,%g", j[0], j[1]) << j[0] << j[1] << 1.0 << "" << none;
    QTest::newRow("good moved 2,-2, 10% darker") << 2.0 << -2.0 << 0.9 << "" << none;
    QTest::newRow("good moved -2,1, 10% brighter") << -2.0 << 1.0 << 1.1 << "" << none;
    // Foreign objects of 5 x 5 px, 60 grey levels off the surface under them: on plain
    // and on textured steel, on an ejector pin's head, in a dark cavity, 4 px inside the
    // region's edge. A white chip across a dark parting line.
    const QPoint chips[] = {{150, 120}, {330, 250}, {272, 175}, {470, 350}, {410, 213}, {104, 300}};
    for (const QPoint& c : chips) {
        QTest::addRow("chip dark at %d,%d", c.x(), c.y()) << 0.0 << 0.0 << 1.0 << "chip dark" << c;
        QTest::addRow("chip bright at %d,%d", c.x(), c.y()) << 0.0 << 0.0 << 1.0 << "chip bright" << c;
    }
    QTest::newRow("dark chip on a pin's head") << 0.0 << 0.0 << 1.0 << "chip dark" << QPoint(176, 146);
    QTest::newRow("white chip across a line") << 0.0 << 0.0 << 1.0 << "chip white" << QPoint(258, 180);
    QTest::newRow("chip, moved and darker") << 2.0 << -1.0 << 0.9 << "chip dark" << QPoint(330, 250);
    QTest::newRow("chip, moved and brighter") << -2.0 << 2.0 << 1.1 << "chip bright" << QPoint(150, 120);
    for (const cv::Point& p : kPins)
        QTest::addRow("missing pin at %d,%d", p.x, p.y) << 0.0 << 0.0 << 1.0 << "missing pin" << QPoint(p.x, p.y);
    QTest::newRow("missing pin, moved and brighter") << -1.5 << 2.0 << 1.1 << "missing pin" << QPoint(300, 200);
    QTest::newRow("stripe") << 0.0 << 0.0 << 1.0 << "stripe" << QPoint(150, 250);
    QTest::newRow("stripe, moved") << 2.0 << 2.0 << 1.0 << "stripe" << QPoint(120, 350);
}

void TestQuality::defectRegion()
{
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(double, gain);
    QFETCH(QString, defect);
    QFETCH(QPoint, at);
    Variant v{dx, dy, gain, defect, cv::Point(at.x(), at.y())};
    const cv::Mat img = Picture(v, 999);
    cv::Mat marked;
    QVERIFY(this->defect.Match(img(kBox), marked) >= 0);
    const int area = JudgedArea(marked);
    if (qEnvironmentVariableIsSet("QUALITY_FIGURES"))
        qInfo("%s: judged area %d", QTest::currentDataTag(), area);
    if (defect.isEmpty())
        QVERIFY2(area <= kAlarmArea, qPrintable(QString("good picture judged NG, area %1").arg(area)));
    else
        QVERIFY2(area > kAlarmArea, qPrintable(QString("bad picture judged OK, area %1").arg(area)));
}

void TestQuality::similarityRegion()
{
    // The score keeps every good picture high; marks show the defects.
    double lowestGood = 100;
    const double jitter[][3] = {{0, 0, 1}, {2, 2, 0.9}, {-2, 2, 1.1}, {2, -2, 1}, {-2, -2, 0.9}, {1.5, 0, 1.1}};
    for (const auto& j : jitter) {
        cv::Mat marks;
        const double s = similarity.Match(Picture(Variant{j[0], j[1], j[2], "", {}}, 7)(kBox).clone(), marks);
        lowestGood = std::min(lowestGood, s);
        QCOMPARE(JudgedArea(marks), 0);
    }
    QVERIFY2(lowestGood >= 97, qPrintable(QString::number(lowestGood)));
    cv::Mat marks;
    similarity.Match(Picture(Variant{0, 0, 1, "missing pin", kPins[0]}, 7)(kBox).clone(), marks);
    QVERIFY(JudgedArea(marks) > 25);
    similarity.Match(Picture(Variant{0, 0, 1, "stripe", {150, 250}}, 7)(kBox).clone(), marks);
    QVERIFY(JudgedArea(marks) > 25);
    // A different mould scores far below every good picture.
    const double other = similarity.Match(MouldScene(kFrame, 12)(kBox).clone(), marks);
    QVERIFY2(other < 50, qPrintable(QString::number(other)));
}

void TestQuality::largeShiftThroughPositionCorrection()
{
    // A mould shifted by (+12, -5): judged directly it is NG all over; after the
    // position correction the good picture is OK and a chip is still NG.
    FindShape locate;
    const cv::Point c(kBox.x + kBox.width / 2, kBox.y + kBox.height / 2);
    QVERIFY(locate.CreateShape(withPins(kBox), 0.0, 0, 0, c.x, c.y, false, 255, cv::Mat(), 5, 0));
    const cv::Rect search(kBox.x - 30, kBox.y - 30, kBox.width + 60, kBox.height + 60);
    for (const QString& defect : {QString(), QString("chip dark")}) {
        const cv::Mat img = Picture(Variant{12, -5, 1.0, defect, cv::Point(272, 175)}, 5);
        cv::Mat marked;
        if (defect.isEmpty()) {
            QVERIFY(this->defect.Match(img(kBox), marked) >= 0);
            QVERIFY(JudgedArea(marked) > 1000);
        }
        double x, y, score, angle;
        QVERIFY(locate.Find(img(search).clone(), 0, &x, &y, &score, &angle));
        const cv::Point2d back = locate.ShiftBack(x, y, search.tl());
        cv::Mat corrected;
        MoveImage(img, corrected, int(std::lround(back.x)), int(std::lround(back.y)), kBox);
        QVERIFY(this->defect.Match(corrected, marked) >= 0);
        const int area = JudgedArea(marked);
        QVERIFY2(defect.isEmpty() ? area <= kAlarmArea : area > kAlarmArea, qPrintable(QString::number(area)));
    }
}

QTEST_GUILESS_MAIN(TestQuality)
#include "test_quality.moc"
