#pragma once

class ControlPort;
class WizardPara;

// What closing the continuous-NG box does to the machine, outside the alarm display
// (displayState not 2): the clamp released when a pre-cut, the cut-mould alarm or the
// mould-no-alarm setting is on, the alarm output off, the word published, and the count
// of consecutive product NGs started anew. In the alarm display nothing happens. The
// port's flash guard keeps what a lost device forbids.
void ContinuousNgBoxClosed(ControlPort* port, const WizardPara* para, int displayState);
