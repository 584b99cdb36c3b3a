// The hourly bar chart drawn on an offscreen image: bar places, sizes and colours.

#include "records/histogram.h"

#include <QImage>
#include <QtTest>

namespace {

constexpr int kW = 1000;
constexpr int kH = 300;

QImage Draw(Histogram& chart)
{
    chart.resize(kW, kH);
    QImage image(kW, kH, QImage::Format_RGB32);
    image.fill(Qt::white);
    chart.render(&image);
    return image;
}

bool Greenish(QRgb c) { return qGreen(c) > 200 && qRed(c) < 80 && qBlue(c) < 80; }
bool Reddish(QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80; }

// Columns of row y whose pixel passes the test, as [first, last].
QPair<int, int> Span(const QImage& image, int y, int from, int to, bool (*test)(QRgb))
{
    int first = -1;
    int last = -1;
    for (int x = from; x < to; ++x) {
        if (test(image.pixel(x, y))) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

QList<int> Hours() { return {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}; }

}  // namespace

class TestHistogram : public QObject {
    Q_OBJECT
private slots:
    void barsStandAtTheirTicks()
    {
        QList<int> ok(12, 0);
        QList<int> ng(12, 0);
        ok[0] = 10;
        ng[0] = 5;
        ok[1] = 3;
        Histogram chart(nullptr, Hours(), ok, ng);
        QCOMPARE(chart.barCount(), 12);
        QCOMPARE(chart.maxY(), 10);
        const QImage image = Draw(chart);
        // step 960 / 13 = 73: ticks at 93 and 166; OK bar 36 px left of the tick, NG right.
        const int y = kH - 35;  // above the ticks
        // Left edges are 93 - 36.5 and 166 - 36.5, truncated.
        QCOMPARE(Span(image, y, 40, 120, Greenish), qMakePair(56, 91));
        QCOMPARE(Span(image, y, 40, 150, Reddish), qMakePair(93, 128));
        QCOMPARE(Span(image, y, 120, 166, Greenish), qMakePair(129, 164));
        // The largest value spans from y 40 to the axis.
        QVERIFY(Greenish(image.pixel(60, 40)));
        QVERIFY(!Greenish(image.pixel(60, 39)));
        QVERIFY(Greenish(image.pixel(60, kH - 21)));
    }

    void allZeroDrawsNoBars()
    {
        Histogram chart(nullptr, Hours(), QList<int>(12, 0), QList<int>(12, 0));
        const QImage image = Draw(chart);
        for (int y = 40; y < kH - 20; ++y) {
            QCOMPARE(Span(image, y, 21, kW, Greenish).first, -1);
            QCOMPARE(Span(image, y, 21, kW, Reddish).first, -1);
        }
    }

    void shortestListDecidesAndDataCanChange()
    {
        Histogram chart(nullptr, Hours(), QList<int>(12, 1), QList<int>(10, 1));
        QCOMPARE(chart.barCount(), 10);
        QVERIFY(chart.modifyDataAxisY(QList<int>(12, 2), QList<int>(12, 7)));
        QCOMPARE(chart.barCount(), 12);
        QCOMPARE(chart.maxY(), 7);
    }

    void legendReadsRedThenGreen()
    {
        Histogram chart(nullptr, Hours(), QList<int>(12, 0), QList<int>(12, 0));
        const QImage image = Draw(chart);
        // Swatches 36 px wide: green at 860 - 41.5 = 818, red at 713 - 41.5 = 671, truncated.
        QCOMPARE(Span(image, 20, 600, kW, Greenish), qMakePair(818, 853));
        QCOMPARE(Span(image, 20, 600, 800, Reddish), qMakePair(671, 706));
    }
};

QTEST_MAIN(TestHistogram)
#include "test_histogram.moc"
