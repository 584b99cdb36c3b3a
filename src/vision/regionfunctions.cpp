#include "vision/regionfunctions.h"

namespace {

constexpr RegionFunctionInfo kTable[kRegionFunctionCount] = {
    /* 0 Defect       */ {25, true, true, true},
    /* 1 Spot Det     */ {15, false, true, true},
    /* 2 Ignore Area  */ {17, false, false, false},
    /* 3 Position     */ {21, false, false, false},
    /* 4 black area   */ {392, false, true, true},
    /* 5 white area   */ {393, false, true, true},
    /* 6 Similarity   */ {398, true, true, true},
    /* 7 white num    */ {521, false, true, true},
    /* 8 black num    */ {662, false, true, true},
    /* 9 Dist-Measure */ {581, false, true, true},
};

constexpr RegionFunctionInfo kNoPart = {-1, false, false, false};

}  // namespace

const RegionFunctionInfo& RegionFunctionOf(int code)
{
    if (code < 0 || code >= kRegionFunctionCount)
        return kNoPart;
    return kTable[code];
}
