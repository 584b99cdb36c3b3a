/*
 * Hands the mould's templates and regions to the engine as stage 0, trains it and then loads the
 * chipped frame, so the rig is ready to judge.
 */
#include "support/judgedstage.h"

// Any width but 2448 gets a height of 1024.
JudgedStage::JudgedStage(int width, int edge, int turn, bool okVerdicts)
    : rig(width, width == 2448 ? 2048 : 1024),
      mould(cv::Size(width, width == 2448 ? 2048 : 1024), okVerdicts, turn != 0)
{
    rig.para.location_adge = edge;
    rig.para.rotate_angle = turn;
    for (int t = 0; t < int(mould.templates.size()); ++t)
        rig.SetTemplate(0, t, mould.templates[size_t(t)]);
    for (int i = 0; i < int(mould.regions.size()); ++i) {
        const GridRegion& r = mould.regions[size_t(i)];
        rig.SetRegion(0, i, r.box, r.function, r.p0, r.p1, r.p2);
    }
    rig.Train();
    rig.SetFrame(mould.chipped);
}
