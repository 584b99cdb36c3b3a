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

    int px(int compact, int wide) const { return s.wide ? wide : compact; }

    void heading(const QString& text, int x, int y, int boxWidth = 0)
    {
        const int w = boxWidth ? boxWidth : px(200, 300);
        add(SettingsPaintItem::Text, QRect(x, y, w, px(30, 50)), text, kHeading, px(18, 30), kLeft);
    }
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

    const SettingsPaintState& s;
    std::vector<SettingsPaintItem> items;
};

void CommonPage(Painter& p)
{
    const SettingsPaintState& s = p.s;
    p.heading(LanStr(219), 30, p.px(35, 60));
    if (s.systemFunction != 4) {
        p.line(30, p.px(65, 110));
        p.heading(LanStr(222), 30, p.px(140, 235));
        p.heading(LanStr(1001), 30, p.px(250, 420));
        p.line(30, p.px(280, 470));
        if (!s.detailChecked) {
            p.heading(LanStr(333), 30, p.px(320, 535), p.px(320, 870));
            p.line(30, p.px(350, 585));
        }
        p.heading(LanStr(228), p.px(380, 930), p.px(35, 60));
        p.line(p.px(380, 930), p.px(65, 110));
        return;
    }
    // Multi-detection: the left headings follow the delay boxes.
    const int n = s.customDetectNum;
    p.line(30, p.px(65, 103));
    const int redetect = p.px(70 + 35 * n, 115 + 53 * n);
    p.heading(LanStr(222), 30, redetect);
    const int alarm = redetect + p.px(105, 159);
    p.heading(LanStr(1001), 30, alarm);
    p.line(30, alarm + p.px(30, 43));
    if (!s.detailChecked) {
        const int filter = alarm + p.px(70, 108);
        p.heading(LanStr(333), 30, filter, p.px(320, 870));
        p.line(30, filter + p.px(30, 43));
    }
    p.heading(LanStr(228), p.px(380, 930), p.px(35, 53));
    p.line(p.px(380, 930), p.px(65, 103));
}

void CameraPage(Painter& p)
{
    const SettingsPaintState& s = p.s;
    p.heading(LanStr(221).arg(s.tuneCamera + 1), 30, p.px(35, 60));
    p.label(LanStr(214), QRect(p.px(130, 460), p.px(35, 60), p.px(200, 300), p.px(30, 50)), p.px(12, 25), kNote);
    p.line(30, p.px(65, 123));
}

void NetworkPage(Painter& p)
{
    const SettingsPaintState& s = p.s;
    if (s.usbCardNames.contains(s.cardText))
        p.add(SettingsPaintItem::Dot, s.wide ? QRect(700, 75, 20, 20) : QRect(400, 40, 20, 20), {}, kNote, 0, 0);
    const int size = p.px(18, 30);
    p.label(QStringLiteral("MAC:         %1").arg(s.cardMacText),
            s.wide ? QRect(40, 130, 500, 50) : QRect(30, 70, 320, 30), size);
    if (!s.linkBoxChecked)
        return;
    const int x = p.px(30, 40);
    const int w = p.px(120, 300);
    const int h = p.px(30, 50);
    p.label(LanStr(363), QRect(x, p.px(220, 380), w, h), size);
    p.label(s.testResultText, s.wide ? QRect(340, 500, 550, 50) : QRect(145, 290, 370, 30), size);
    p.label(LanStr(416), QRect(x, p.px(325, 560), w, h), size);
    p.label(LanStr(417), QRect(x, p.px(360, 620), w, h), size);
}

void IOPage(Painter& p)
{
    const SettingsPaintState& s = p.s;
    const bool mode4 = s.systemFunction == 4;
    const int top = s.wide ? (mode4 ? 500 : 540) : 210;
    const int pitch = s.wide ? (mode4 ? 46 : 49) : 35;
    QStringList labels = {LanStr(203), LanStr(334)};
    if (s.factoryChecked) {
        labels << LanStr(273) << LanStr(274) << LanStr(275) << LanStr(281);
        for (int k = 5; mode4 && k <= 9; ++k) {
            if (OutputHasInitialState(k, s.customDetectNum))
                labels << LanStr(496).arg(k);
        }
    }
    for (int i = 0; i < labels.size(); ++i)
        p.label(labels[i], QRect(30, top + pitch * i, p.px(200, 300), p.px(30, 49)), p.px(14, 28));
}

void AdvancedPage(Painter& p)
{
    p.heading(LanStr(261), 30, p.px(35, 60));
    p.line(30, p.px(65, 110));
    p.line(30, p.px(170, 310));
    p.heading(LanStr(225), p.px(380, 930), p.px(35, 60));
    p.line(p.px(380, 930), p.px(65, 110));
    const int size = p.px(14, 25);
    p.label(LanStr(226), QRect(p.px(380, 930), p.px(72, 117), p.px(200, 300), p.px(30, 50)), size);
    p.label(LanStr(227), QRect(p.px(550, 1280), p.px(72, 117), p.px(200, 300), p.px(30, 50)), size);
    p.line(p.px(380, 930), p.px(102, 170));
}

}  // namespace

int PageTitleEntry(int page)
{
    static const int titles[6] = {215, 260, 328, 259, 229, 206};
    return page >= 0 && page < 6 ? titles[page] : titles[0];
}

std::vector<SettingsPaintItem> SettingsPaintList(const SettingsPaintState& s)
{
    Painter p(s);
    const int height = p.px(500, 950);
    if (!s.simpleMode)
        p.add(SettingsPaintItem::Background, QRect(0, 0, s.width, height), {}, {}, 0, 0);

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
        const int versionX = s.width - p.px(170, 235);
        p.add(SettingsPaintItem::Text, QRect(versionX, 0, s.width - versionX, bar),
              QStringLiteral("%1%2").arg(QStringLiteral("V"), QLatin1String(kInterfaceVersion)), kLabel, p.px(20, 32),
              kLeft);
    }
    return p.items;
}
