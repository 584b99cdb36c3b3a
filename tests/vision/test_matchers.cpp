/*
 * Checks two template matchers, one that counts and marks deviating pixels and one that returns a
 * similarity score, against pictures whose right answer is known beforehand. Both are driven
 * through the same sequence: Create with the region size, AddTemp for the good pictures, Train,
 * then Match. The lifecycle cases pin what happens when a step is skipped or when Clear undoes the
 * model. Flat grey pictures allow exact pixel counts, while generated mould scenes are held to
 * score bands or rough counts.
 */
#include "support/mouldscene.h"
#include "vision/imaging/graymatch.h"
#include "vision/imaging/surf.h"

#include <QtTest>
#include <opencv2/imgproc.hpp>

namespace {

// At (100, 80) in a 400 x 320 scene the box shares its centre (200, 160) with the scene, so the
// variants that are given that point stay centred on the region.
const cv::Rect kBox(100, 80, 200, 160);

cv::Mat Flat(int value)
{
    return cv::Mat(kBox.size(), CV_8UC1, cv::Scalar(value));
}

}  // namespace

// Each test builds its own matcher, so the tests can run in any order or alone. A slot with a
// _data twin runs once per row of that table.
class TestMatchers : public QObject {
    Q_OBJECT
private slots:
    void defectThreshold_data();
    void defectThreshold();
    void defectModelLifecycle();
    void defectMaskAndBorder();
    void lightingIsFollowedWithinItsBound_data();
    void lightingIsFollowedWithinItsBound();
    void similarityScores_data();
    void similarityScores();
    void similarityModelLifecycle();
};

void TestMatchers::defectThreshold_data()
{
    QTest::addColumn<int>("sensitivity");
    QTest::addColumn<int>("multiplier");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("deviation");
    QTest::addColumn<bool>("marked");
    QTest::newRow("at the sensitivity") << 30 << 0 << 100 << 30 << false;
    QTest::newRow("beyond it") << 30 << 0 << 100 << 31 << true;
    QTest::newRow("darker beyond it") << 30 << 0 << 100 << -31 << true;
    // A multiplier of 1 doubles the deviation and the comparison is strict: 16 x 2 = 32 exceeds 30
    // and is marked, while 15 x 2 = 30 only reaches it.
    QTest::newRow("amplified x2, marked") << 30 << 1 << 100 << 16 << true;
    QTest::newRow("amplified x2, not") << 30 << 1 << 100 << 15 << false;
    QTest::newRow("amplified x5") << 30 << 4 << 100 << 7 << true;
    // Half of 30 leaves a limit of 15, which a deviation of 16 exceeds.
    QTest::newRow("sensitivity scaled 50%") << 30 << 0 << 50 << 16 << true;
    QTest::newRow("sensitivity 0") << 0 << 0 << 100 << 1 << true;
}

void TestMatchers::defectThreshold()
{
    QFETCH(int, sensitivity);
    QFETCH(int, multiplier);
    QFETCH(int, percent);
    QFETCH(int, deviation);
    QFETCH(bool, marked);
    GrayMatch gm;
    QVERIFY(gm.Create(kBox.width, kBox.height, cv::Mat(), 0));
    QVERIFY(gm.AddTemp(Flat(100)));
    QVERIFY(gm.Train(sensitivity, multiplier, percent, 150));
    cv::Mat img = Flat(100);
    // A single pixel, well away from the border columns that are not examined, so the expected
    // count is exactly 1 or 0.
    img.at<uchar>(50, 60) = uchar(100 + deviation);
    cv::Mat out;
    QCOMPARE(gm.Match(img, out), marked ? 1 : 0);
    QCOMPARE(out.size(), kBox.size());
    QCOMPARE(int(out.at<uchar>(50, 60)), marked ? 255 : 0);
}

void TestMatchers::defectModelLifecycle()
{
    GrayMatch gm;
    cv::Mat out(1, 1, CV_8UC1, cv::Scalar(9));
    QVERIFY(!gm.IsValid());
    // Without a model the result is -1, distinct from 0, which means examined and nothing marked.
    QCOMPARE(gm.Match(Flat(100), out), -1);
    QVERIFY(gm.Create(kBox.width, kBox.height, cv::Mat(), 0));
    QVERIFY(!gm.Train(30, 0, 100, 150));  // no template yet
    QVERIFY(!gm.IsValid());
    // The template is copied: the caller's buffer is overwritten by the next frame.
    cv::Mat buffer = Flat(100);
    QVERIFY(gm.AddTemp(buffer));
    buffer.setTo(200);
    QVERIFY(!gm.AddTemp(cv::Mat(10, 10, CV_8UC1)));  // wrong size
    QVERIFY(gm.Train(30, 0, 100, 150));
    QVERIFY(gm.IsValid());
    QCOMPARE(gm.Match(Flat(100), out), 0);
    QCOMPARE(gm.Match(cv::Mat(10, 10, CV_8UC1), out), -1);
    // Two templates: anything between them is good.
    QVERIFY(gm.AddTemp(Flat(160)));
    // The second template joins the first instead of replacing it, and another Train is needed to
    // take both in. Values from 100 to 160 are then good, plus the sensitivity of 10 at either
    // end.
    QVERIFY(gm.Train(10, 0, 100, 150));
    cv::Mat img = Flat(130);
    // 15 above the brighter template, so beyond the sensitivity. The other pixels, at 130, are 30
    // away from both templates and must still not count.
    img.at<uchar>(40, 40) = 175;
    QCOMPARE(gm.Match(img, out), 1);
    gm.Clear();
    QVERIFY(!gm.IsValid());
    QCOMPARE(gm.Match(Flat(100), out), -1);
}

void TestMatchers::defectMaskAndBorder()
{
    cv::Mat mask = Flat(255);
    mask(cv::Rect(0, 0, 100, 160)).setTo(0);  // left half not examined
    GrayMatch gm;
    QVERIFY(gm.Create(kBox.width, kBox.height, mask, 0));
    QVERIFY(gm.AddTemp(Flat(100)));
    QVERIFY(gm.Train(20, 0, 100, 150));
    cv::Mat img = Flat(100);
    img(cv::Rect(30, 30, 5, 5)).setTo(200);   // not examined
    img(cv::Rect(130, 30, 5, 5)).setTo(200);  // examined
    img(cv::Rect(198, 100, 2, 5)).setTo(200); // the two outermost columns of the box
    img(cv::Rect(195, 130, 3, 5)).setTo(200); // the third to fifth: seen
    cv::Mat out;
    // The examined 5 x 5 patch gives 25, and columns 195 to 197 over five rows give 15. The masked
    // patch and columns 198 and 199 add nothing, although they are just as far off the template.
    QCOMPARE(gm.Match(img, out), 25 + 15);
    QCOMPARE(cv::countNonZero(out(cv::Rect(0, 0, 100, 160))), 0);
    QCOMPARE(cv::countNonZero(out(cv::Rect(198, 0, 2, 160))), 0);
}

void TestMatchers::lightingIsFollowedWithinItsBound_data()
{
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("offset");
    QTest::addColumn<bool>("flagged");
    QTest::newRow("unchanged") << 1.0 << 0.0 << false;
    QTest::newRow("30% brighter") << 1.3 << 0.0 << false;
    QTest::newRow("30% darker") << 0.77 << 0.0 << false;
    QTest::newRow("offset +25") << 1.0 << 25.0 << false;
    // The bound matters as much as the compensation: without it a badly exposed picture would be
    // evened out and pass as good.
    QTest::newRow("twice as bright") << 2.0 << 0.0 << true;
    QTest::newRow("nearly black") << 0.3 << 0.0 << true;
}

void TestMatchers::lightingIsFollowedWithinItsBound()
{
    QFETCH(double, gain);
    QFETCH(double, offset);
    QFETCH(bool, flagged);
    const cv::Mat scene = MouldScene(cv::Size(400, 320), 3);
    GrayMatch gm;
    QVERIFY(gm.Create(kBox.width, kBox.height, cv::Mat(), 0));
    QVERIFY(gm.AddTemp(scene(kBox).clone()));
    QVERIFY(gm.Train(30, 0, 100, 150));
    cv::Mat img;
    scene(kBox).convertTo(img, CV_8U, gain, offset);
    cv::Mat out;
    const int marked = gm.Match(img, out);
    // A followed change may leave no mark at all. A rejected one must mark more than 1000 of the
    // 32000 pixels, so a few stray marks cannot satisfy the row.
    QVERIFY2(flagged ? marked > 1000 : marked == 0, qPrintable(QString::number(marked)));
}

void TestMatchers::similarityScores_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<double>("least");
    QTest::addColumn<double>("most");
    QTest::newRow("the template") << "same" << 99.5 << 100.0;
    QTest::newRow("brighter and noisy") << "brighter" << 97.0 << 100.0;
    QTest::newRow("jittered 2 px") << "jitter" << 97.0 << 100.0;
    QTest::newRow("another mould") << "other" << 0.0 << 40.0;
    // Inversion keeps the edges in place and reverses their contrast. The band 0 to 0 demands a
    // score of exactly zero, not merely a low one.
    QTest::newRow("inverted") << "inverted" << 0.0 << 0.0;
    QTest::newRow("blank") << "blank" << 0.0 << 30.0;
}

void TestMatchers::similarityScores()
{
    QFETCH(QString, image);
    QFETCH(double, least);
    QFETCH(double, most);
    const cv::Mat scene = MouldScene(cv::Size(400, 320), 3);
    SURF sf;
    QVERIFY(sf.Create(kBox.width, kBox.height, cv::Mat()));
    QVERIFY(sf.AddTemp(scene(kBox).clone(), 1, 50, 80));
    QVERIFY(sf.Train(0, 0, 0, 0));
    cv::Mat img;
    const cv::Point2d c(200, 160);
    // The names must match the rows of the data function; one without a branch of its own ends in
    // the flat picture, which is how "blank" gets its image.
    if (image == "same")
        img = scene(kBox).clone();
    else if (image == "brighter")
        img = SceneVariant(scene, {0, 0}, 0, c, 1.1, 5, 3, 1)(kBox).clone();
    else if (image == "jitter")
        img = SceneVariant(scene, {2, -2}, 0, c, 1.0, 0, 3, 1)(kBox).clone();
    else if (image == "other")
        img = MouldScene(cv::Size(400, 320), 4)(kBox).clone();
    else if (image == "inverted")
        img = 255 - scene(kBox);
    else
        img = Flat(128);
    cv::Mat out;
    const double score = sf.Match(img, out);
    QVERIFY2(score >= least && score <= most, qPrintable(QString::number(score)));
    QCOMPARE(out.size(), kBox.size());
}

void TestMatchers::similarityModelLifecycle()
{
    // A featureless region that stays featureless is similar; new structure is not, and
    // its pixels are marked.
    cv::Mat noise(kBox.size(), CV_8UC1);
    cv::randn(noise, 120, 3);
    SURF sf;
    cv::Mat out;
    // Here an unusable model scores 0, where GrayMatch reports -1.
    QCOMPARE(sf.Match(noise, out), 0.0);
    QVERIFY(sf.Create(kBox.width, kBox.height, cv::Mat()));
    QVERIFY(!sf.Train(0, 0, 0, 0));
    cv::Mat buffer = noise.clone();
    QVERIFY(sf.AddTemp(buffer, 1, 50, 80));
    buffer.setTo(0);  // copied, not referenced
    QVERIFY(sf.Train(0, 0, 0, 0));
    QCOMPARE(sf.MinScore(), 80);
    cv::Mat other(kBox.size(), CV_8UC1);
    // randn continues the same random sequence, so this picture shares mean and spread with the
    // template but not its pixels.
    cv::randn(other, 120, 3);
    QVERIFY(sf.Match(other, out) > 95);
    QCOMPARE(cv::countNonZero(out), 0);
    cv::Mat marked = other.clone();
    cv::rectangle(marked, cv::Rect(40, 40, 60, 30), cv::Scalar(250), cv::FILLED);
    QVERIFY(sf.Match(marked, out) < 80);
    // The block is about 130 levels brighter than the noise around it, so its 1800 pixels, and
    // none outside, must be marked.
    QCOMPARE(cv::countNonZero(out), 60 * 30);
    sf.Clear();
    QVERIFY(!sf.IsValid());
}

QTEST_GUILESS_MAIN(TestMatchers)
#include "test_matchers.moc"
