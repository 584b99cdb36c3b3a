#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

// What the settings screen draws besides its controls, as a list: background, title bar,
// page title, version, headings, separator lines, labels and the network marks. The
// screen's paintEvent draws the list in order; the tests read it.
struct SettingsPaintItem {
    enum Kind { Background, TitleBar, Line, Text, Dot };
    Kind kind = Text;
    QRect rect;
    QString text;
    QColor colour;
    int pixelSize = 0;
    int align = 0;  // Qt::Alignment of a text
};

struct SettingsPaintState {
    bool wide = true;
    int width = 1800;
    int page = 0;
    bool simpleMode = false;
    int tuneCamera = 0;
    bool linkBoxChecked = false;
    QString testResultText;
    QString cardMacText;
    QStringList usbCardNames;
    QString cardText;             // the network card combo's current text
    bool detailChecked = false;   // "Display all the parameters", current state
    bool factoryChecked = false;  // "Display factory param", current state
    int systemFunction = 0;       // of the record in force
    int customDetectNum = 2;      // of the edit copy
};

std::vector<SettingsPaintItem> SettingsPaintList(const SettingsPaintState& s);

// The title of each page (0..5) as drawn in the title bar.
int PageTitleEntry(int page);
