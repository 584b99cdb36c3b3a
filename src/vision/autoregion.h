#pragma once

class CameraSlotData;
class CammerSingleton;
class WizardPara;

// A first region drawn by the system: where template 0 of stage 0 and template 0 of
// stage 1 of a camera differ (two states of the moulding cycle seen by the same
// camera), wrapped in a simplified convex polygon, becomes the only region of a stage
// of the editing record, a Defect region whose sensitivity follows the strength of the
// difference.
namespace AutoRegion {

enum class Outcome {
    Made,           // region 0 of the stage, count 1
    OneStage,       // fewer than two stages: nothing to compare
    NoTemplate,     // template 0 of stage 1 is not stored (a centre mask stands in)
    NoDifference,   // the two templates do not differ
};

// Generates the region into stage `stage` of edit (and its mask into the slot's
// edit_mask); colour templates are compared as grey. P0 and P2 are the settings'
// minimum_size and minimum_area. Nothing changes unless the result is Made.
Outcome Generate(CameraSlotData& slot, CammerSingleton& edit, int stage, const WizardPara& para);

}  // namespace AutoRegion
