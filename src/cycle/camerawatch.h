#pragma once

class DaRoRodava;

// The camera duties of the main loop, kept apart so the loop calls them in its order:
// new frames moved from each slot's capture buffer into its work frame, a reported
// disconnection checked, the white balance once after start and after each loss, and a
// lost camera set retried every 3 s with the clamp held. Until the polling loop exists
// the main window runs it on a timer of its own. GUI thread only.
class CameraWatch {
public:
    // One pass; returns the delay to the next pass in milliseconds.
    int Pass(DaRoRodava& window);
    // Once a second: a camera that delivered nothing for more than 5 s in a row (and is
    // not externally triggered) is checked.
    void SecondTick(DaRoRodava& window);

private:
    int passes = 0;
    int last_count[8] = {};
};
