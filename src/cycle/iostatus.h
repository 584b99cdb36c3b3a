#pragma once

#include <QPixmap>
#include <QWidget>

class DaRoRodava;

// The I/O status strip along the bottom of the main screen: a lamp and name per machine
// terminal, the parameter group, the login state, the disk icon and the clock with the
// last cycle time, all read at paint time (LayOutStrip). A tap logs out.
class IOStatusWidget : public QWidget {
public:
    explicit IOStatusWidget(DaRoRodava* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override {}

private:
    DaRoRodava* window;
    QPixmap disk_icon;
};
