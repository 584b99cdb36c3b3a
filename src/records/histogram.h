#pragma once

#include <QList>
#include <QWidget>

// The hourly bar chart of the statistics screen: per hour a green OK bar left of the
// tick and a red NG bar right of it, the counts on the bars, the hours under the axis
// and the legend in the top right corner.
class Histogram : public QWidget {
    Q_OBJECT
public:
    Histogram(QWidget* parent, QList<int> axis, QList<int> ok, QList<int> ng);

    // Replaces the OK and NG values (the hours stay) and repaints; returns true.
    bool modifyDataAxisY(QList<int> ok, QList<int> ng);
    void clcMaxY();

    int barCount() const { return count; }
    int maxY() const { return maxValue; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<int> okValues;
    QList<int> ngValues;
    QList<int> axisLabels;
    int count = 0;
    int maxValue = 0;
};
