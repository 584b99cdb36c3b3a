/*
 * Turns a snapshot of the settings screen's state into a list of paint items, without drawing
 * anything itself. SettingsPaintList puts the background first, lets one page function append its
 * headings, lines and labels, then adds title bar, title and version, so that these lie over the
 * page when the list is drawn in order. A Painter carries the state and the growing list through
 * the page functions and chooses between compact and wide coordinates. In simple mode the list
 * holds the camera page's items alone.
 */
#include "settings/settingspaint.h"

#include "core/catalogue.h"
#include "core/logmanager.h"
#include "settings/settingscontrols.h"

#include <Qt>

namespace {

const QColor kHeading(0, 255, 255);
const QColor kLabel(Qt::yellow);
const QColor kNote(Qt::green);
constexpr int kLeft = Qt::AlignLeft | Qt::AlignVCenter;

// Collects the items of one paint in drawing order.
class Painter {
public:
    explicit Painter(const SettingsPaintState& s) : s(s) {}

    // The choice hangs on the wide flag, not on the width in the state: px(30, 50) is 30 compact
    // and 50 wide.
    int px(int compact, int wide) const { return s.wide ? wide : compact; }

    void heading(const QString& text, int x, int y, int boxWidth = 0)
    {
        // A boxWidth of 0 stands for the default of 200 or 300; headings with longer texts pass
        // their own width.
        const int w = boxWidth ? boxWidth : px(200, 300);
        add(SettingsPaintItem::Text, QRect(x, y, w, px(30, 50)), text, kHeading, px(18, 30), kLeft);
    }
    // A separator is carried by its rectangle alone: no text, an invalid colour, size and
    // alignment 0.
    void line(int x, int y) { add(SettingsPaintItem::Line, QRect(x, y, px(320, 870), 5), {}, {}, 0, 0); }
    void label(const QString& text, QRect rect, int size, QColor colour = kLabel)
    {
        add(SettingsPaintItem::Text, rect, text, colour, size, kLeft);
    }
    void add(SettingsPaintItem::Kind kind, QRect rect, const QString& text, QColor colour, int size, int align)
    {
        SettingsPaintItem item;
        item.kind = kind;
        item.rect = rect;
        item.text = text;
        item.colour = colour;
        item.pixelSize = size;
        item.align = align;
        items.push_back(item);
    }

    // Held by reference, so the state must outlive the Painter; SettingsPaintList keeps its
    // Painter as a local for that reason.
    const SettingsPaintState& s;
    std::vector<SettingsPaintItem> items;
};

void CommonPage(Painter& p)
{
    const SettingsPaintState& s = p.s;
    p.heading(LanStr(219), 30, p.px(35, 60));
    if (s.systemFunction != 4) {
        // Each heading ends above the row it heads, its line just above the row's box.
        p.line(30, p.px(65, 110));
        p.heading(LanStr(222), 30, p.px(135, 225));
        p.heading(LanStr(1001), 30, p.px(238, 400), p.px(320, 870));
        p.line(30, p.px(262, 447));
        if (!s.detailChecked) {
            p.heading(LanStr(333), 30, p.px(308, 520), p.px(348, 870));
            p.line(30, p.px(332, 567));
        }
        // Compact: under the tools' row.
        p.heading(LanStr(228), p.px(380, 930), p.px(68, 60));
        // The right column starts past the left lines, which end at 30 + 320 = 350 compact and 30
        // + 870 = 900 wide.
        p.line(p.px(380, 930), p.px(98, 110));
        return;
    }
    // Multi-detection: the headings follow the rows they head.
    const CommonRows rows = MultiDetectionRows(s.customDetectNum, s.wide);
    p.line(30, p.px(65, 103));
    // Only the corner of each heading rectangle is taken from the rows; the size comes from
    // heading(), and the line's y is a separate value of the rows.
    p.heading(LanStr(222), rows.redetectHeading.x(), rows.redetectHeading.y());
    p.heading(LanStr(1001), rows.alarmHeading.x(), rows.alarmHeading.y(), p.px(320, 870));
    p.line(rows.alarmHeading.x(), rows.alarmLine);
    if (!s.detailChecked) {
        p.heading(LanStr(333), rows.filterHeading.x(), rows.filterHeading.y(), p.px(348, 870));
        p.line(rows.filterHeading.x(), rows.filterLine);
    }
    p.heading(LanStr(228), p.px(380, 930), p.px(68, 53));
    p.line(p.px(380, 930), p.px(98, 103));
}

void CameraPage(Painter& p)
{
    const SettingsPaintState& s = p.s;
    // tuneCamera counts from 0 and the text from 1: camera 0 is shown as 1.
    p.heading(LanStr(221).arg(s.tuneCamera + 1), 30, p.px(35, 60));
    p.label(LanStr(214), QRect(p.px(130, 460), p.px(35, 60), p.px(200, 300), p.px(30, 50)), p.px(12, 25), kNote);
    p.line(30, p.px(65, 123));
}

void NetworkPage(Painter& p)
{
    const SettingsPaintState& s = p.s;
    // The dot appears only when the combo's text equals one of the USB card names exactly, case
    // included.
    if (s.usbCardNames.contains(s.cardText))
        p.add(SettingsPaintItem::Dot, s.wide ? QRect(700, 75, 20, 20) : QRect(380, 40, 20, 20), {}, kNote, 0, 0);
    const int size = p.px(18, 30);
    p.label(QStringLiteral("MAC:         %1").arg(s.cardMacText),
            s.wide ? QRect(40, 130, 500, 50) : QRect(30, 70, 320, 30), size);
    // The MAC line above is drawn in either case; the address labels and the test result need the
    // link box.
    if (!s.linkBoxChecked)
        return;
    const int x = p.px(30, 40);
    const int w = p.px(120, 300);
    const int h = p.px(30, 50);
    p.label(LanStr(363), QRect(x, p.px(220, 380), w, h), size);
    // Beside the "Test connection" button, clear of its right edge (compact: x 30..149), and
    // wide enough for the longest result with the mark of a test running.
    p.label(s.testResultText, s.wide ? QRect(340, 500, 700, 50) : QRect(160, 290, 370, 30), size);
    p.label(LanStr(416), QRect(x, p.px(325, 560), w, h), size);
    p.label(LanStr(417), QRect(x, p.px(360, 620), w, h), size);
}

void IOPage(Painter& p)
{
    const SettingsPaintState& s = p.s;
    const bool mode4 = s.systemFunction == 4;
    // The place in this list is the column index given to IOComboColumn below, so the order here
    // must follow the order of the combos.
    QStringList labels = {LanStr(203), LanStr(334)};
    if (s.factoryChecked) {
        labels << LanStr(273) << LanStr(274) << LanStr(275) << LanStr(281);
        // Outputs without an initial state leave no gap: six labels stand before them, so if only
        // outputs 5 and 7 qualify they take columns 6 and 7. Outside mode 4 the loop ends at its
        // first test.
        for (int k = 5; mode4 && k <= 9; ++k) {
            if (OutputHasInitialState(k, s.customDetectNum))
                labels << LanStr(496).arg(k);
        }
    }
    // Beside their combos; the compact labels wrap onto a second line.
    for (int i = 0; i < labels.size(); ++i) {
        // label() sets kLeft and nothing else, so the word wrap is added afterwards to the item
        // just appended.
        p.label(labels[i], IOComboColumn(i, mode4, s.wide).label, p.px(11, 28));
        if (!s.wide)
            p.items.back().align |= Qt::TextWordWrap;
    }
}

void AdvancedPage(Painter& p)
{
    p.heading(LanStr(261), 30, p.px(35, 60));
    p.line(30, p.px(62, 110));
    p.line(30, p.px(129, 310));
    p.heading(LanStr(225), p.px(345, 930), p.px(35, 60));
    const int size = p.px(14, 25);
    // Each label ends before its field.
    if (p.s.wide) {
        p.line(930, 110);
        p.label(LanStr(226), QRect(930, 117, 108, 50), size);
        p.label(LanStr(227), QRect(1275, 117, 133, 50), size);
        p.line(930, 170);
        return;
    }
    // Compact: the labels sit between the fields of the one password row.
    p.label(LanStr(226), QRect(345, 66, 58, 28), size);
    p.label(LanStr(227), QRect(465, 66, 72, 28), size);
    // Added directly because line() would make it 320 by 5; this one is 345 by 4 and runs under
    // the whole password row.
    p.add(SettingsPaintItem::Line, QRect(345, 97, 345, 4), {}, {}, 0, 0);
}

}  // namespace

int PageTitleEntry(int page)
{
    // Catalogue entries indexed by page number; a page outside 0..5 gets the title of page 0.
    static const int titles[6] = {215, 260, 328, 259, 229, 206};
    return page >= 0 && page < 6 ? titles[page] : titles[0];
}

std::vector<SettingsPaintItem> SettingsPaintList(const SettingsPaintState& s)
{
    Painter p(s);
    const int height = p.px(500, 950);
    if (!s.simpleMode)
        p.add(SettingsPaintItem::Background, QRect(0, 0, s.width, height), {}, {}, 0, 0);

    // Simple mode shows the camera page whatever the page number says. A page outside 0..4 adds
    // nothing here and gets just the background and the title bar items.
    if (s.simpleMode || s.page == 1)
        CameraPage(p);
    else if (s.page == 0)
        CommonPage(p);
    else if (s.page == 2)
        NetworkPage(p);
    else if (s.page == 3)
        IOPage(p);
    else if (s.page == 4)
        AdvancedPage(p);

    if (!s.simpleMode) {
        const int bar = p.px(30, 50);
        p.add(SettingsPaintItem::TitleBar, QRect(0, 0, s.width, bar), {}, {}, 0, 0);
        p.add(SettingsPaintItem::Text, QRect(0, 0, s.width, bar), LanStr(PageTitleEntry(s.page)), kHeading,
              p.px(20, 30), Qt::AlignCenter);
        // The version takes the right end of the bar: a wide screen of 1800 puts it at 1565, 235
        // wide.
        const int versionX = s.width - p.px(170, 235);
        p.add(SettingsPaintItem::Text, QRect(versionX, 0, s.width - versionX, bar),
              QStringLiteral("%1%2").arg(QStringLiteral("V"), QLatin1String(kInterfaceVersion)), kLabel, p.px(20, 32),
              kLeft);
    }
    return p.items;
}
