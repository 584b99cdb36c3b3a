/*
 * Works out where the strip's lamps, names and texts go, without painting. The screen width picks
 * one of two sets of measures; system function 4 makes the input lamps follow the settings and, on
 * a large screen, gives the outputs their own row. A running x then passes through inputs, outputs
 * and texts, so the order of these steps fixes the picture.
 */
#include "cycle/iostriplayout.h"

#include <algorithm>

#include "core/catalogue.h"
#include "core/modesetup.h"
#include "core/wizardpara.h"

namespace {

// Pixel sizes, filled by position in kSmall and kLarge, so the order of the members matters. lw by
// lh is a lamp, nh the height of a name box.
struct StripMetrics {
    int h, lw, lh, nameFont, nh, groupFont, loginFont, gap, baseline;
};

constexpr StripMetrics kSmall{50, 30, 40, 10, 12, 20, 16, 40, 40};
constexpr StripMetrics kLarge{180, 70, 80, 16, 18, 45, 35, 150, 155};

const StripMetrics& MetricsFor(int showW)
{
    return showW <= 1024 ? kSmall : kLarge;
}

}  // namespace

int StripHeight(int showW)
{
    return MetricsFor(showW).h;
}

StripPicture LayOutStrip(const WizardPara& p, const StripInputs& in)
{
    const StripMetrics& m = MetricsFor(in.showW);
    const bool large = in.showW > 1024;
    const bool multi = p.system_function == 4;
    // Two rows fit only the tall strip: with kSmall upperY would be 50 - 80 - 10 = -40.
    const bool twoRows = large && multi;
    StripPicture pic;
    pic.height = m.h;
    pic.nameFont = m.nameFont;

    // Which inputs have lamps.
    bool lit[10] = {};
    if (multi) {
        lit[1] = true;
        for (int i = 0; i < 8; ++i)
            if (p.detect_input[i] >= 0 && p.detect_input[i] <= 9)
                lit[p.detect_input[i]] = true;
        const int choice = p.custom_input[0];
        if (choice >= 0 && choice < 8) {
            // TriginNo counts inputs from 1, lit from 0: an entry of 3 lights input 2.
            const int input = TriginNo[choice] - 1;
            if (input >= 0 && input <= 9)
                lit[input] = true;
        }
    } else {
        lit[0] = lit[1] = lit[2] = lit[3] = true;
    }

    // On the large strip the lower row starts at 179 - 80 - 4 = 95, just below the upper one,
    // which runs from 10 to 90.
    const int rowY = (m.h - 1) - m.lh - 4;
    const int upperY = m.h - 2 * m.lh - 10;
    const int inputY = twoRows ? upperY : rowY;
    int nameTop = (m.h - 1) - 16;
    if (large)
        nameTop = multi ? (m.h - 1) - m.lh - 29 : (m.h - 1) - 22;
    const int outputNameTop = twoRows ? (m.h - 1) - m.nh - 7 : nameTop;
    const auto name = [&](int index) {
        return in.names && index >= 0 && index < 18 ? in.names[index] : QString();
    };
    const auto state = [&](bool output, int index) { return in.state && in.state(output, index); };
    const auto add = [&](bool output, int index, int x, int y, int top, const QString& text) {
        StripPicture::Lamp lamp;
        lamp.output = output;
        lamp.index = index;
        lamp.on = state(output, index);
        lamp.lamp = QRect(x, y, m.lw, m.lh);
        lamp.nameBox = QRect(x, top, m.lw, m.nh);
        lamp.name = text;
        pic.lamps << lamp;
    };

    // Input lamps: input 0 at 7, input 1 always at lw + 12, each further one lw + 5 to the
    // right of the previous lamp (no room kept for an input without one).
    if (lit[0])
        add(false, 0, 7, inputY, nameTop, name(0));
    // With lw = 70 this is 82, one normal step of 75 after input 0 at 7.
    int x = m.lw + 12;
    add(false, 1, x, inputY, nameTop, name(1));
    for (int k = 2; k < (multi ? 9 : 4); ++k) {
        // Terminals from 4 on need an io_count of at least their number: 4 allows input 4 but not
        // 5. The outputs below follow the same rule.
        if (!lit[k] || (k >= 4 && p.io_count < k))
            continue;
        x += m.lw + 5;
        add(false, k, x, inputY, nameTop, name(k));
    }

    // Output lamps after the inputs (the lower row of their own in the two-row layout).
    x = twoRows ? 7 : x + m.lw + 20;
    int last = -1;
    for (int k = 0; k < (multi ? 9 : 4); ++k) {
        if (k >= 4 && p.io_count < k)
            continue;
        if (last >= 0)
            x += m.lw + 5;
        // Output names follow the input names, nine with function 4, otherwise four: output 2 is
        // names[11] or names[6].
        add(true, k, x, rowY, outputNameTop, name(multi ? 9 + k : 4 + k));
        last = k;
    }
    if (p.enable_stop_not_alarm || p.enable_separate_ok_ng) {
        for (int n = 1; n <= 4; ++n) {
            x += m.lw + 5;
            // Numbering goes on after the last output drawn: after output 3 these are outputs 4 to
            // 7.
            add(true, last + n, x, rowY, outputNameTop, QStringLiteral(" N %1 ").arg(n));
        }
    }

    // Parameter group, then the login state.
    int textX = (pic.lamps.isEmpty() ? 0 : pic.lamps.last().nameBox.x()) + m.gap;
    const int textY = m.baseline;
    if (p.para_group >= 0 && p.para_group < in.groups.size() && in.groups[p.para_group] != QLatin1String("default")) {
        pic.group = LanStr(557) + QLatin1Char(':') + in.groups[p.para_group];
        pic.groupFont = m.groupFont;
        pic.groupAt = QPoint(textX, textY);
        // The text width is estimated, not measured: 10 characters at size 45 give 11 * 45 * 0.55
        // + 45, cut to 317. With no group the login text takes this place.
        textX += int((pic.group.size() + 1) * m.groupFont * 0.55 + m.groupFont);
    }
    if (p.is_psw_used) {
        pic.login = in.loginLevel == 0 ? LanStr(156) : LanStr(308);
        pic.loginColour = in.loginLevel == 0 ? QColor(Qt::red) : QColor(Qt::green);
        pic.loginFont = m.loginFont;
        pic.loginAt = QPoint(textX, textY);
    }
    pic.disk = in.diskMounted;
    // The first arg fills the date, the second the time in seconds, padded to four places: 123
    // tenths give 12.3.
    pic.clock = LanStr(110)
                    .arg(in.now.toString(QStringLiteral("yyyy-MM-dd hh.mm.ss")))
                    .arg(in.cycleTenths / 10.0, 4, 'f', 1);
    return pic;
}
