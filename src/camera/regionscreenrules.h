#pragma once

#include <QString>
#include <QStringList>

class WizardPara;

// The region screen's decisions as plain functions of the state they read: the stage it
// opens on, which of its controls show, the template library's slot and file choices,
// the browsing steps and the alarm-clearing rules. The screen applies them.
namespace RegionScreen {

// The stage edited when the screen opens, from the stage judged last (cur_stage).
// During an alarm (display state 2) it is that stage as it is.
int EditStageOnOpen(int curStage, const WizardPara& para, int dNum, bool alarm);

// The controls of the screen's column.
enum Control {
    kSide, kSource, kCamera, kStage, kReturn, kPage, kRect, kCircle, kPolygon, kHand, kCopy, kDelete, kDeleteAll,
    kNoCheck, kReCheck, kHelp, kAuto, kPrev, kNext, kDelTemp, kAddTemp, kControlCount
};
// Which controls show for an image source (0 template .. 4 NG record), the template
// source's page (0 templates, 1 drawing), the alarm state and the number of cameras.
// The result has one bit per Control.
unsigned VisibleControls(int source, int page, bool alarm, int cameras);

// Template library of one stage, files "template<n>.bmp" in folder.
// The slot a new template takes when the library (size tempNum) is full: the oldest
// file's, or the second oldest's when the oldest is template 0. A file numbered at or
// beyond tempNum (left from a larger library) is deleted, named in *removed, and the
// last slot is taken. -1 when the folder holds no template to replace.
int SlotForFullLibrary(const QString& folder, int tempNum, QString* removed);
// Deletes every template file of the folder but the first by name (template 0 when it
// is there); returns the names deleted.
QStringList DeleteAllTemplateFiles(const QString& folder);

// Browsing: the next valid template from index (step +1 or -1, wrapping over tempNum
// slots); index itself when no other slot is valid.
int StepTemplate(const int* valid, int tempNum, int index, int step);
// The recent NG frame after index in a ring holding count frames (at most 3 kept).
int StepRecentNg(int index, int count, int step);
// A stored-image index stepped with wrap-around over count images.
int StepRecord(int index, int count, int step);

// Alarm clearing.
// "Don't Detect": what happens first. door: the safety door was opened since the cycle
// start; shownAll: all cameras are shown; shownOk: the shown camera is OK; anyNg: some
// camera is NG.
enum class NoCheckStep { DoorFirst, SwitchToAlarmCamera, AskAll, AskOne };
NoCheckStep NoCheckFirstStep(const WizardPara& para, bool door, bool shownAll, bool shownOk, bool anyNg);

// Re-judge: the stage slot whose pending cameras are reset and the output switched on
// (0 clamping allowed, 1 ejector, -1 none) for the running stage.
struct ReCheckPlan {
    int slot = 0;
    int output = -1;
};
ReCheckPlan ReCheckPlanFor(const WizardPara& para, int stage, int dNum);

}  // namespace RegionScreen
