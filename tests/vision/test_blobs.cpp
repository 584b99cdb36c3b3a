/*
 * Checks how CBlobResult splits an 8-bit image into connected regions, using small pictures drawn
 * as text. Picture() turns the rows into a matrix, and the table-driven test compares the blobs'
 * count, areas and bounding boxes in the order the class returns them. Two further tests cover the
 * choice of foreground by mask and background value, and indices or images that hold no blob.
 */
#include "vision/imaging/blobs.h"

#include <QtTest>
#include <opencv2/imgproc.hpp>

using Rects = QList<QRect>;
using Areas = QList<int>;
Q_DECLARE_METATYPE(Rects)
Q_DECLARE_METATYPE(Areas)

namespace {

// A picture drawn as text: '#' foreground (255), '+' other foreground value (7), '.' 0.
cv::Mat Picture(const QStringList& rows)
{
    // The first row sets the width, so the list must not be empty and later rows need at least as
    // many characters.
    cv::Mat m(int(rows.size()), int(rows.first().size()), CV_8UC1, cv::Scalar(0));
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x) {
            const QChar c = rows[y][x];
            m.at<uchar>(y, x) = c == '#' ? 255 : c == '+' ? 7 : 0;
        }
    return m;
}

}  // namespace

class TestBlobs : public QObject {
    Q_OBJECT
private slots:
    void blobsOfPictures_data();
    void blobsOfPictures();
    void maskAndBackgroundChooseTheForeground();
    void outOfRangeBlobIsEmpty();
};

void TestBlobs::blobsOfPictures_data()
{
    QTest::addColumn<QStringList>("picture");
    QTest::addColumn<Areas>("areas");  // in raster order of each blob's first pixel
    QTest::addColumn<Rects>("boxes");
    QTest::newRow("empty") << QStringList{"....", "...."} << Areas{} << Rects{};
    QTest::newRow("one pixel") << QStringList{"....", "..#."} << Areas{1} << Rects{QRect(2, 1, 1, 1)};
    QTest::newRow("square and bar") << QStringList{"##....", "##..##", "......"} << Areas{4, 2}
                                    << Rects{QRect(0, 0, 2, 2), QRect(4, 1, 2, 1)};
    // Corner contact joins: a diagonal chain is one blob.
    QTest::newRow("diagonal") << QStringList{"#...", ".#..", "..#.", "...#"} << Areas{4} << Rects{QRect(0, 0, 4, 4)};
    QTest::newRow("anti-diagonal") << QStringList{"...#", "..#.", ".#..", "#..."} << Areas{4} << Rects{QRect(0, 0, 4, 4)};
    // Any non-zero value is foreground.
    QTest::newRow("mixed values") << QStringList{"#+..", "...."} << Areas{2} << Rects{QRect(0, 0, 2, 1)};
    // Raster order by first pixel: the blob that starts higher comes first even when it
    // reaches further left lower down.
    QTest::newRow("order") << QStringList{"...##", "#..#.", "#.##.", "#...."} << Areas{5, 3}
                           << Rects{QRect(2, 0, 3, 3), QRect(0, 1, 1, 3)};
    // The ring has 25 - 9 = 16 pixels. Zeros surround the core even diagonally, so the two stay
    // apart although the ring's box encloses the core's.
    QTest::newRow("ring and its core") << QStringList{"#####", "#...#", "#.#.#", "#...#", "#####"} << Areas{16, 1}
                                       << Rects{QRect(0, 0, 5, 5), QRect(2, 2, 1, 1)};
}

void TestBlobs::blobsOfPictures()
{
    QFETCH(QStringList, picture);
    QFETCH(Areas, areas);
    QFETCH(Rects, boxes);
    const CBlobResult blobs(Picture(picture), nullptr, 0);
    // A failed QCOMPARE leaves the function, so a wrong count cannot lead the loop past the end of
    // the expected lists.
    QCOMPARE(blobs.GetNumBlobs(), int(areas.size()));
    for (int i = 0; i < blobs.GetNumBlobs(); ++i) {
        QCOMPARE(blobs.GetBlob(i).Area(), areas[i]);
        const cv::Rect b = blobs.GetBlob(i).GetBoundingBox();
        QCOMPARE(QRect(b.x, b.y, b.width, b.height), boxes[i]);
    }
}

void TestBlobs::maskAndBackgroundChooseTheForeground()
{
    const cv::Mat img = Picture({"##..##", "##..##"});
    cv::Mat mask(img.size(), CV_8UC1, cv::Scalar(0));
    // colRange excludes its end, so columns 0 to 2 pass: the left square keeps its 4 pixels and
    // the right one, at columns 4 and 5, drops out.
    mask.colRange(0, 3).setTo(255);
    const CBlobResult masked(img, &mask, 0);
    QCOMPARE(masked.GetNumBlobs(), 1);
    QCOMPARE(masked.GetBlob(0).Area(), 4);
    // With background 255 the zero pixels are the blobs.
    const CBlobResult inverse(img, nullptr, 255);
    QCOMPARE(inverse.GetNumBlobs(), 1);
    QCOMPARE(inverse.GetBlob(0).Area(), 4);
    QCOMPARE(inverse.GetBlob(0).GetBoundingBox(), cv::Rect(2, 0, 2, 2));
}

void TestBlobs::outOfRangeBlobIsEmpty()
{
    // Index 0 is the sole valid one here; 1 and -1 lie just outside either end.
    const CBlobResult blobs(Picture({"#."}), nullptr, 0);
    QCOMPARE(blobs.GetBlob(1).Area(), 0);
    QCOMPARE(blobs.GetBlob(-1).Area(), 0);
    QCOMPARE(CBlobResult(cv::Mat(), nullptr, 0).GetNumBlobs(), 0);
}

QTEST_GUILESS_MAIN(TestBlobs)
#include "test_blobs.moc"
