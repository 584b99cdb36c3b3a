#pragma once

#include <QRect>
#include <QString>

class WizardPara;

// What the cycle start, the judging, the stage decision and the output timers all ask
// in the same words: stage class, last stage, position outputs, the named output
// predicates and the alarm line.

// Output terminal of each detection position in system function 4 (position j drives
// output OutputNo[j] - 1).
extern const int OutputNo[8];

// The class of a stage: the stage itself, except in system functions 1 and 2 where the
// four stages are worked as the pairs 0/1 and 2/3 (0 product, 1 mould).
int StageClass(int systemFunction, int stage);

// The last stage of a moulding cycle: gDNum - 1 in system function 4, else the mould stage.
int LastStage(int systemFunction, int dNum);

// Logical output of detection position pos in system function 4; the last position
// (dNum - 1) drives the last terminal of the table whatever its index.
int PositionOutput(int pos, int dNum);

// The next position after pos (up to position 7) whose trigger input is not -1;
// -1 when none follows.
int NextActivePosition(const WizardPara& para, int pos);

// The next position after pos (below dNum) whose custom detection is not -1; position
// 0 when none follows. Positions from dNum on are not in use, whatever they hold.
int NextOrderedPosition(const WizardPara& para, int pos, int dNum);

// The output predicates the Parts repeat, one row each of the table in cyclerules.cpp:
// a row holds when any (or none) of its settings is on.
enum class OutputRule {
    ClampMayBeForcedAtStart,   // pre-cut, cut-mould alarm and mould-no-alarm all off
    ProductStageDoesNotStop,   // product NG gives pulses (stop-not-alarm or separate OK/NG)
    EjectorControlled,         // product detection drives the ejector interlock
    MouldStageStops,           // a mould NG stops with an alarm
    ProductCutsEjectorAtStart, // the ejector and cavity outputs are released at cycle start
    ManualNgForcesClamp,       // a manual-trigger alarm forbids clamping
    ProductNgForcesClamp,      // a product NG forbids clamping at once
};

bool Holds(OutputRule rule, const WizardPara& para);

// Whether an NG of a stage of this class stops detection with an alarm.
bool StopsWithAlarm(const WizardPara& para, int stageClass);

// The operation-record line of an alarm: "Camera %1 " per NG camera (numbered from 1),
// joined, its last character removed, "Alarm" appended; prefixed when a manual
// trigger caused the NG. cameraOk holds count flags.
QString AlarmLine(const bool* cameraOk, int count, bool manualCause);

// The countdown area of a camera view, repainted on every tick of a stage delay.
QRect CountdownArea(double layoutScaleX, double layoutScaleY, bool narrowScreen);

// One 100 ms tick of a countdown kept in seconds: true when it has run out, else it
// is decreased by 0.1 s. The 0.11 margin absorbs the float steps, so a delay of d
// tenths runs out on the d-th or (d+1)-th tick.
bool CountdownRunsOut(float& seconds);
