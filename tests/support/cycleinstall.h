#pragma once

#include <vector>

#include <QSize>
#include <QString>

#include "support/gridmould.h"
#include "support/simcameras.h"

class WizardPara;

// Whole machine cycles of the real program in an installation folder: the mould stage
// of every camera watched by the grid mould's regions, stored in the units of the
// window's screen as the region editor stores them, trained from templates on disk, and
// simulated cameras that serve the later cycle's clean frame as image 1 and the frame
// with a foreign object in the first region as image 2 ("show all 2" switches them).
namespace CycleInstall {

// The mould stage: the standard function without product detection starts it on
// input 0 and judges it after its delay.
constexpr int kMouldStage = 1;

// Mono simulated cameras serving the clean frame (1) and the defect frame (2).
std::vector<SimCameras::Camera> Cameras(const GridMould& mould, int count);

// Writes the region table of every camera into dir's PARAM.db and the mould stage's
// templates into dir; screen: the window's screen size. False when anything failed.
bool Write(const QString& dir, const GridMould& mould, int cameras, QSize screen);

// Settings for whole cycles: standard function, product detection off, the mould stage
// on input 0 judged mouldDelay tenths after the edge, shifts corrected within 50 px,
// no automatic re-check, template update or input watchdog, NG and OK images kept and
// counted, cycle times stored, inputs and outputs not inverted.
void Settings(WizardPara& p, int mouldDelay);
// The same written into dir's PARAM.db over what it holds.
bool WriteSettings(const QString& dir, int mouldDelay);

}  // namespace CycleInstall
