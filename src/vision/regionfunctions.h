#pragma once

// The region functions: the `algorithm` code every region carries, and what the
// detection engine does with each. One table for training, correction and judging.
enum RegionFunction : int {
    kFuncDefect = 0,
    kFuncSpot = 1,
    kFuncIgnore = 2,
    kFuncPosition = 3,
    kFuncBlackArea = 4,
    kFuncWhiteArea = 5,
    kFuncSimilarity = 6,
    kFuncWhiteNum = 7,
    kFuncBlackNum = 8,
    kFuncDistMeasure = 9,
};

constexpr int kRegionFunctionCount = 10;

struct RegionFunctionInfo {
    int caption;        // catalogue entry of the function's name
    bool template_model;  // VarTrain builds a model from the templates (Defect, Similarity)
    bool locating;      // CreateShape builds a locating model for position correction
    bool judged;        // Run judges it
};

// The row of a function code; codes outside 0..9 take no part in the engine (no model,
// not located, not judged), like a Position region.
const RegionFunctionInfo& RegionFunctionOf(int code);
