#pragma once

#include <QTabWidget>
#include <QWidget>

class Histogram;
class QLabel;

// The statistics screen is laid out for 1920 x 1080. On a smaller panel (the 1024 px
// class above all) it keeps its grid with every size scaled by this factor, so that it
// fits the screen whole; 1 on a screen of 1920 x 1080 or more.
double StatisticsScale();
// A size of the 1920 x 1080 layout on the screen in force.
int StatisticsPx(int pixels);

// One stage page of a camera tab: day-shift, night-shift and whole-day figures, the NG
// rate and the hourly charts of both shifts, all from the statistics store's shown
// record. Camera and stage 8 mean all.
class CameraStatisticsWidget : public QWidget {
    Q_OBJECT
public:
    CameraStatisticsWidget(int camera, int stage, QWidget* parent);

    // Rereads the figures and both charts' series from the store and repaints; no figure
    // and no chart while the shown day did not read.
    void updateData();

    int camera() const { return m_camera; }
    int stage() const { return m_stage; }
    Histogram* dayChart() const { return m_dayChart; }
    Histogram* nightChart() const { return m_nightChart; }
    // The seven figures: day OK, day NG, night OK, night NG, whole-day production,
    // whole-day NG, NG rate.
    QString figure(int index) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Histogram* m_dayChart;
    Histogram* m_nightChart;
    QLabel* m_values[7];
    int m_stage;
    int m_camera;
};

// One camera tab: a page for all stages, then one per stage in use.
class CamereaTabWidget : public QTabWidget {
    Q_OBJECT
public:
    CamereaTabWidget(int camera, QWidget* parent);

    // Refreshes the page shown.
    void updateData();
    CameraStatisticsWidget* page(int index) const;

private:
    CameraStatisticsWidget* pages[9] = {};
};

// The NG rate as the screen writes it: NG x 100 / (OK + NG), four significant digits
// and "%"; "0%" for a day without results.
QString NgRateText(int ok, int ng);
