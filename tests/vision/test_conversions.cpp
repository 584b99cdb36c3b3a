/*
 * Checks the conversions between camera pixels, view pixels, grey and hue on small images of one
 * uniform colour. Filled builds a source and PixelAt reads a pixel back as raw bytes, so channel
 * order is tested along with the values. One test chains the conversions for five colours, one
 * checks that output lands in memory the caller owns, and one that a refused source leaves the
 * output alone.
 */
#include "vision/imaging/conversions.h"

#include <QtTest>
#include <opencv2/core.hpp>

// Pixels as bytes in memory order, so the tests say what the views and cameras see.
using Bytes = QList<int>;
Q_DECLARE_METATYPE(Bytes)

namespace {

// px needs one value per channel of type, since it is indexed by channel without a length check.
cv::Mat Filled(int type, const Bytes& px, int w = 3, int h = 2)
{
    cv::Mat m(h, w, type);
    const int channels = m.channels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
                m.ptr<uchar>(y)[x * channels + c] = uchar(px[c]);
    return m;
}

Bytes PixelAt(const cv::Mat& m, int x, int y)
{
    Bytes b;
    for (int c = 0; c < m.channels(); ++c)
        b << m.ptr<uchar>(y)[x * m.channels() + c];
    return b;
}

}  // namespace

class TestConversions : public QObject {
    Q_OBJECT
private slots:
    void primaries_data();
    void primaries();
    void writesIntoTheCallersBuffer();
    void wrongSourceIsRefused();
};

void TestConversions::primaries_data()
{
    QTest::addColumn<Bytes>("rgb24");   // camera order R, G, B
    QTest::addColumn<Bytes>("rgb32");   // view order B, G, R, A
    QTest::addColumn<int>("grey");
    QTest::addColumn<int>("hue");
    // Grey is 0.299 R + 0.587 G + 0.114 B, so pure red gives 76.2, stored as 76. Hue spreads the
    // circle over 256 steps: blue at 240 degrees gives 240 * 256 / 360 = 170.67, stored as 171.
    QTest::newRow("red") << Bytes{255, 0, 0} << Bytes{0, 0, 255, 255} << 76 << 0;
    QTest::newRow("green") << Bytes{0, 255, 0} << Bytes{0, 255, 0, 255} << 150 << 85;
    QTest::newRow("blue") << Bytes{0, 0, 255} << Bytes{255, 0, 0, 255} << 29 << 171;
    QTest::newRow("yellow") << Bytes{255, 255, 0} << Bytes{0, 255, 255, 255} << 226 << 43;
    QTest::newRow("grey") << Bytes{128, 128, 128} << Bytes{128, 128, 128, 255} << 128 << 0;
}

void TestConversions::primaries()
{
    QFETCH(Bytes, rgb24);
    QFETCH(Bytes, rgb32);
    QFETCH(int, grey);
    QFETCH(int, hue);
    cv::Mat colour, g, h, back;
    QVERIFY(RGB2RGBA(colour, Filled(CV_8UC3, rgb24), 3, 2));
    QCOMPARE(colour.type(), CV_8UC4);
    QCOMPARE(PixelAt(colour, 2, 1), rgb32);
    QVERIFY(RGBA2Gray(g, colour, 3, 2));
    QCOMPARE(int(g.at<uchar>(1, 2)), grey);
    QVERIFY(RGBA2Hue(h, colour, 3, 2));
    QCOMPARE(int(h.at<uchar>(1, 2)), hue);
    // The source comes first here, while the three calls above take the destination first.
    QVERIFY(Gray2RGBA(g, back, 3, 2));
    QCOMPARE(PixelAt(back, 0, 0), (Bytes{grey, grey, grey, 255}));
}

void TestConversions::writesIntoTheCallersBuffer()
{
    // The camera views keep their frame buffers for the whole run and wrap them.
    std::vector<uchar> buffer(4 * 3 * 2, 7);
    cv::Mat view(2, 3, CV_8UC4, buffer.data());
    QVERIFY(Gray2RGBA(Filled(CV_8UC1, Bytes{200}), view, 3, 2));
    QCOMPARE(view.data, buffer.data());
    // Pixel 5 is the last of the 3 x 2 image, so these are the final two of 24 bytes, which
    // started as 7.
    QCOMPARE(int(buffer[4 * 5 + 2]), 200);
    QCOMPARE(int(buffer[4 * 5 + 3]), 255);
}

void TestConversions::wrongSourceIsRefused()
{
    // One destination serves the four refused calls, so a pixel written by one of them would
    // replace the 9 checked at the end.
    cv::Mat dst(1, 1, CV_8UC1, cv::Scalar(9));
    QVERIFY(!RGBA2Gray(dst, Filled(CV_8UC3, Bytes{1, 2, 3}), 3, 2));   // not RGB32
    QVERIFY(!RGBA2Gray(dst, Filled(CV_8UC4, Bytes{1, 2, 3, 4}), 4, 2)); // other size
    QVERIFY(!RGB2RGBA(dst, cv::Mat(), 3, 2));
    QVERIFY(!Gray2RGBA(cv::Mat(), dst, 3, 2));
    QCOMPARE(int(dst.at<uchar>(0, 0)), 9);
}

QTEST_GUILESS_MAIN(TestConversions)
#include "test_conversions.moc"
