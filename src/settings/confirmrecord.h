#pragma once

#include <QString>

class WizardPara;

// The operation-record line of a confirmed settings change: entry 235 "Modify the
// system parameters" followed by one clause per changed setting, in the order of the
// clause table, in the language in force. Settings without a clause add nothing.
QString SettingsChangeLine(const WizardPara& old, const WizardPara& now);

// The label of the mould-side combo, which has no caption of its own: its three
// choices joined.
QString MoldSideLabel();
