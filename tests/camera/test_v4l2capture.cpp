#include <QtTest>

#include <opencv2/core.hpp>

#include "camera/v4l2capture.h"
#include "support/workdir.h"

extern "C" {
#include <libavdevice/avdevice.h>
}

// The USB camera pipeline fed by FFmpeg's own test source: only the device open differs
// on the panel (the "video4linux2" input on "/dev/video%d").
class TestV4l2Capture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { avdevice_register_all(); }
    void framesArePlacedAtTheProcessingSize_data();
    void framesArePlacedAtTheProcessingSize();
    void filterChainGivesGrey();
    void badFilterLeavesFramesUnfiltered();
    void missingDeviceDoesNotOpen();
};

void TestV4l2Capture::framesArePlacedAtTheProcessingSize_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("colour");
    QTest::addColumn<QRect>("picture");  // where the camera's picture lands in 960 x 540
    QTest::newRow("640x480 grey centred") << "testsrc2=size=640x480:rate=30,format=yuyv422" << false
                                          << QRect(160, 30, 640, 480);
    QTest::newRow("640x480 colour centred") << "testsrc2=size=640x480:rate=30,format=yuyv422" << true
                                            << QRect(160, 30, 640, 480);
    // Larger than the processing size: scaled down to fit, never a negative offset.
    QTest::newRow("1280x1024 scaled to fit") << "testsrc2=size=1280x1024:rate=30,format=yuyv422" << false
                                             << QRect(142, 0, 675, 540);
}

void TestV4l2Capture::framesArePlacedAtTheProcessingSize()
{
    QFETCH(QString, source);
    QFETCH(bool, colour);
    QFETCH(QRect, picture);
    V4l2Capture capture;
    QVERIFY(capture.Open("lavfi", source));
    cv::Mat frame;
    int got = 0;
    for (int i = 0; i < 10 && got != 1; ++i)
        got = capture.ReadFrame(&frame, colour, 960, 540);
    QCOMPARE(got, 1);
    QCOMPARE(frame.cols, 960);
    QCOMPARE(frame.rows, 540);
    QCOMPARE(frame.channels(), colour ? 3 : 1);
    const cv::Rect inside(picture.x(), picture.y(), picture.width(), picture.height());
    cv::Mat outside = frame.clone();
    outside(inside).setTo(cv::Scalar::all(0));
    QCOMPARE(cv::countNonZero(outside.reshape(1)), 0);  // black around the picture
    // The test pattern fills its picture, right to its edges.
    QVERIFY(cv::countNonZero(frame(inside).reshape(1)) > inside.area() / 2);
    const cv::Mat lastColumn = frame(cv::Rect(inside.x + inside.width - 1, inside.y, 1, inside.height));
    QVERIFY(cv::countNonZero(lastColumn.reshape(1)) > 0);
}

void TestV4l2Capture::filterChainGivesGrey()
{
    V4l2Capture capture;
    QVERIFY(capture.Open("lavfi", "testsrc2=size=640x480:rate=30,format=yuyv422"));
    QVERIFY(capture.init_filters("eq=contrast=0.000000:gamma=4.060000,unsharp=5:5:0.000000") >= 0);
    QVERIFY(capture.HasFilters());
    // Rebuilding replaces the graph (the old one is freed, as every setter step does).
    for (int i = 0; i < 20; ++i)
        QVERIFY(capture.init_filters("eq=contrast=1.000000:gamma=1.000000,unsharp=5:5:0.500000") >= 0);
    cv::Mat frame;
    int got = 0;
    for (int i = 0; i < 10 && got != 1; ++i)
        got = capture.ReadFrame(&frame, false, 640, 480);
    QCOMPARE(got, 1);
    QCOMPARE(frame.type(), CV_8UC1);
    QVERIFY(cv::countNonZero(frame) > 0);
}

void TestV4l2Capture::badFilterLeavesFramesUnfiltered()
{
    V4l2Capture capture;
    QVERIFY(capture.Open("lavfi", "testsrc2=size=320x240:rate=30,format=yuyv422"));
    QVERIFY(capture.init_filters("nosuchfilter=1") < 0);
    QVERIFY(!capture.HasFilters());
    cv::Mat frame;
    int got = 0;
    for (int i = 0; i < 10 && got != 1; ++i)
        got = capture.ReadFrame(&frame, false, 320, 240);
    QCOMPARE(got, 1);
    capture.Close();
    QVERIFY(!capture.IsOpen());
    QVERIFY(capture.ReadFrame(&frame, false, 320, 240) < 0);
}

void TestV4l2Capture::missingDeviceDoesNotOpen()
{
    qunsetenv("MOULD_PANEL");
    WorkDir dir(false);
    QVERIFY(!V4l2HasVideoStream("/dev/video0"));  // looked up in the sandbox, not the host
    V4l2Capture capture;
    QVERIFY(!capture.Open("video4linux2", dir.file("sandbox/dev/video0")));
    QVERIFY(!capture.IsOpen());
}

QTEST_GUILESS_MAIN(TestV4l2Capture)
#include "test_v4l2capture.moc"
