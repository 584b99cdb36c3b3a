/*
 * Paints pairs of bars, scaled to the widget's current size at each repaint. The constructor and
 * modifyDataAxisY store the lists and call clcMaxY, which derives the bar count and the largest
 * value. paintEvent relies on both, so a change to the lists needs clcMaxY before the next paint.
 */
#include "records/histogram.h"

#include "records/statisticstexts.h"

#include <QPainter>

#include <algorithm>

namespace {

const QColor kOkColour(0, 255, 0, 200);
const QColor kNgColour(255, 0, 0, 200);

}  // namespace

Histogram::Histogram(QWidget* parent, QList<int> axis, QList<int> ok, QList<int> ng)
    : QWidget(parent), okValues(std::move(ok)), ngValues(std::move(ng)), axisLabels(std::move(axis))
{
    clcMaxY();
}

bool Histogram::modifyDataAxisY(QList<int> ok, QList<int> ng)
{
    okValues = std::move(ok);
    ngValues = std::move(ng);
    clcMaxY();
    update();
    return true;
}

void Histogram::clcMaxY()
{
    // The shortest list sets the count, which keeps the at(i) calls in paintEvent in range; the
    // maximum below still covers the full lists.
    count = int(std::min({okValues.size(), ngValues.size(), axisLabels.size()}));
    maxValue = 0;
    for (int v : okValues)
        maxValue = std::max(maxValue, v);
    for (int v : ngValues)
        maxValue = std::max(maxValue, v);
}

void Histogram::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    p.setPen(Qt::black);
    QFont font(QStringLiteral("wqy-microhei"));
    font.setPixelSize(15);
    p.setFont(font);
    p.drawLine(0, h - 20, w, h - 20);
    p.drawLine(20, 40, 20, h);
    // Leaves 20 pixels under the axis and 40 above the tallest bar: height 360 and maximum 50 give
    // 6 pixels per count. All zeros give scale 0 instead of a division by zero.
    const float scale = maxValue > 0 ? float(h - 60) / float(maxValue) : 0.0f;
    // The extra slot keeps the divisor above zero for empty lists. Width 540 with 24 bars gives
    // step 20, ticks at 40 to 500.
    const int step = (w - 40) / (count + 1);
    const float half = float(step) / 2.0f;
    for (int i = 0; i < count; ++i) {
        const int x = 20 + (i + 1) * step;
        p.drawLine(x, h - 30, x, h - 20);
        p.drawText(QRectF(x - half, h - 20, step, 20), Qt::AlignCenter, QString::number(axisLabels.at(i)));

        const float okHeight = float(okValues.at(i)) * scale;
        const float okTop = float(h) - okHeight - 20.0f;
        p.fillRect(QRect(int(float(x) - half), int(okTop), int(half), int(okHeight)), kOkColour);
        // The count sits at the bar's top, but no lower than h - 40, so a low bar's number stays
        // above the axis.
        p.drawText(QRectF(x - half, std::min(okTop, float(h - 40)), half, 20), Qt::AlignCenter,
                   QString::number(okValues.at(i)));

        const float ngHeight = float(ngValues.at(i)) * scale;
        const float ngTop = float(h) - ngHeight - 20.0f;
        p.fillRect(QRect(x, int(ngTop), int(half), int(ngHeight)), kNgColour);
        p.drawText(QRectF(x, std::min(ngTop, float(h - 40)), half, 20), Qt::AlignCenter,
                   QString::number(ngValues.at(i)));
    }
    QFont legend(QStringLiteral("wqy-microhei"));
    legend.setPointSize(10);
    p.setFont(legend);
    p.drawText(QRect(w - 140, 5, 100, 30), Qt::AlignCenter, QString::fromUtf8(StatisticsText::kOkLegend));
    // The legend is laid out from right to left, each swatch as wide as a bar.
    const int g = int(float(w - 140) - (half + 5.0f));
    p.fillRect(QRect(g, 5, int(half), 30), kOkColour);
    p.drawText(QRect(g - 105, 5, 100, 30), Qt::AlignCenter, QString::fromUtf8(StatisticsText::kNgLegend));
    p.fillRect(QRect(int(float(g - 105) - (half + 5.0f)), 5, int(half), 30), kNgColour);
}
