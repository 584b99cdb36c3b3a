#include <QtTest>

#include <opencv2/imgproc.hpp>

#include "vision/imaging/opening.h"

namespace {

cv::Mat Speckled(cv::Size size, double share, unsigned seed)
{
    cv::Mat noise(size, CV_8UC1);
    cv::RNG rng(seed);
    rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
    cv::Mat out = noise < 256 * share;
    // A few solid patches, so that large elements leave something standing.
    cv::rectangle(out, cv::Rect(size.width / 4, size.height / 4, size.width / 2, size.height / 2), cv::Scalar(255),
                  cv::FILLED);
    return out;
}

cv::Mat LibraryOpening(const cv::Mat& in, int k)
{
    cv::Mat out;
    cv::morphologyEx(in, out, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(k, k)));
    return out;
}

}  // namespace

class TestOpening : public QObject {
    Q_OBJECT
private slots:
    void sameAsTheLibrary_data();
    void sameAsTheLibrary();
    void hugeElementsAreBounded_data();
    void hugeElementsAreBounded();
};

void TestOpening::sameAsTheLibrary_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("k");
    QTest::addColumn<double>("share");
    for (int k : {1, 3, 15, 16, 17, 24, 41}) {
        QTest::addRow("60 x 40, k %d", k) << QSize(60, 40) << k << 0.7;
        QTest::addRow("23 x 71, k %d, sparse", k) << QSize(23, 71) << k << 0.3;
    }
    QTest::newRow("k beyond the box") << QSize(30, 20) << 80 << 0.9;
}

// Large elements are applied row by row on running counts; the pixels must be the
// library's, image edges included.
void TestOpening::sameAsTheLibrary()
{
    QFETCH(QSize, size);
    QFETCH(int, k);
    QFETCH(double, share);
    const cv::Mat in = Speckled(cv::Size(size.width(), size.height()), share, unsigned(k));
    cv::Mat out;
    OpenBinary(in, out, k);
    const cv::Mat expected = k <= 1 ? in : LibraryOpening(in, k);
    QCOMPARE(cv::countNonZero(out != expected), 0);
}

void TestOpening::hugeElementsAreBounded_data()
{
    QTest::addColumn<bool>("full");
    QTest::newRow("all set") << true;
    QTest::newRow("one pixel unset") << false;
}

// An element far larger than the image (a region parameter of a million) gives what
// one just covering the image from every pixel gives, without allocating its area.
void TestOpening::hugeElementsAreBounded()
{
    QFETCH(bool, full);
    cv::Mat in(40, 60, CV_8UC1, cv::Scalar(255));
    if (!full)
        in.at<uchar>(17, 3) = 0;
    const int covering = 2 * int(std::ceil(std::hypot(60.0, 40.0))) + 3;
    const cv::Mat expected = LibraryOpening(in, covering);
    QCOMPARE(cv::countNonZero(expected), full ? 2400 : 0);
    for (int k : {covering, 5000, 1000000, 2000001}) {
        cv::Mat out;
        OpenBinary(in, out, k);
        QCOMPARE(cv::countNonZero(out != expected), 0);
    }
}

QTEST_GUILESS_MAIN(TestOpening)
#include "test_opening.moc"
