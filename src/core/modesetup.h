#pragma once

#include <QString>

class WizardPara;

// What the system function (0 Standard, 1 Two-color, 2 Turntable, 3 Auto parts,
// 4 multi-Det, 5 nothing) makes of the machine: stages per moulding cycle, which
// stages run, the input that triggers each, and the names of the I/O terminals.

// 1-based terminal of each selectable trigger input of a custom detection; input 1
// (the safety door) cannot be chosen.
extern const int TriginNo[8];
// Names of the selectable input and output functions, [row][language] as UTF-8.
extern const char* const gInName[16][3];
extern const char* const gOutName[14][3];

// What the set-up writes outside the record: gDNum and the main window's
// current_mold_left.
struct ModeStages {
    int dNum = 0;
    int currentMoldLeft = 1;
};

// Derives gDNum, io_count, detect_enable, detect_input, output_initial_state 4..7,
// output_order, mold_side and current_mold_left from the record's system function.
// Stored values that index the constant tables are checked: a custom detection
// that names no valid detection or trigger input is off.
void SetupStagesBySystemFunction(WizardPara& para, ModeStages& stages);

// name.txt: lines 1..8 name terminals 0..7 (a missing line gives an empty name).
// False when the file does not open; the names are then left alone.
bool ReadTerminalNames(const QString& path, QString names[18]);

// The names used without name.txt, in language lan. Nothing for system function 5.
// A stored name order outside the name tables gives an empty name.
void DefaultTerminalNames(const WizardPara& para, int lan, QString names[18]);

// Retrains every enabled stage below dNum of every camera that exists
// (numCamera cameras) through the hook the camera subsystem installs; nothing
// happens while no hook is installed or no camera exists.
using StageRetrainHook = void (*)(int camera, int stage);
extern StageRetrainHook gStageRetrain;
void RetrainExistingCameras(const WizardPara& para, int dNum);
