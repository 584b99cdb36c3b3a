#pragma once

class WizardPara;

// Which parts of the button bar show, by the show mode and the settings in force: the
// bar's visibility is separate from its buttons', so a hidden bar comes back with the
// buttons it had.
struct ButtonBarVisibility {
    bool bar = true;          // false: the whole bar hidden (mode 0)
    bool main = true;         // return, start/stop, settings, resample, regions, statistics, help
    bool skip = false;
    bool multiSnapshot = false;  // the snapshot button with its detection list (system function 4)
    bool mouldSnapshot = false;
    bool productSnapshot = false;
    bool captureMode = false;
};

// mode 0 hides the bar (its buttons set as for an expanded bar), mode 1 follows expanded,
// any other mode shows them.
ButtonBarVisibility BarVisibility(int mode, bool expanded, const WizardPara& para);
