#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class WizardPara;

// What the I/O status strip draws, worked out from the settings, the I/O states and the
// main window's state, in strip coordinates: one lamp per terminal with its name, the
// parameter group, the login state, the disk icon and the clock with the cycle time.
struct StripPicture {
    struct Lamp {
        bool output = false;
        int index = 0;  // terminal number
        bool on = false;
        QRect lamp;
        QRect nameBox;
        QString name;
    };
    int height = 0;  // the strip's height
    int nameFont = 0;
    QList<Lamp> lamps;
    QString group;  // empty: none drawn
    int groupFont = 0;
    QPoint groupAt;
    QString login;  // empty: none drawn
    QColor loginColour;
    int loginFont = 0;
    QPoint loginAt;
    bool disk = false;
    QRect diskRect{1080, 120, 50, 50};
    QString clock;
    QPoint clockAt{1150, 155};
};

struct StripInputs {
    int showW = 1280;
    // Logical state of an input (output false) or output (true).
    std::function<bool(bool output, int index)> state;
    const QString* names = nullptr;  // the 18 terminal names
    int loginLevel = 0;
    qint64 cycleTenths = 0;
    QStringList groups;  // the settings screen's parameter groups
    bool diskMounted = false;
    QDateTime now;
};

// The strip's height for the screen class (small: at most 1024 pixels wide).
int StripHeight(int showW);

StripPicture LayOutStrip(const WizardPara& para, const StripInputs& in);
