#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

// A synthetic shop-floor set: one camera's view of an open four-cavity mould as it looks
// over many cycles on a real machine, with the acceptance defects of the trade placed in
// known cavities. Deterministic for its seed.
//
// Between cycles (and between the template captures too): LEDs aged down to -30 %, a
// light gradient from an open bay door (up to 15 % across the frame), camera shake up to
// +/- 6 px and +/- 1 degree, sensor noise of sigma 2..5, and small specular glints on the
// cavity rims that show in some cycles and move by a pixel.
namespace ShopFloor {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kCavities = 4;
constexpr int kTemplates = 20;  // template captures of the stage: enough that every glint shows in some

enum class Defect {
    None,
    PartLeft,      // a moulded part left in the cavity
    MetalSheet,    // a 0.5 mm sheet: a bright sliver 2-3 px wide, 30-80 px long
    PinNotBack,    // an ejector pin not back: a bright disc in its dark hole
    Chip,          // a 2-4 px chip, 25-60 grey levels (as seen) off the surface it covers
    Flash,         // flash along the cavity's edge
};
constexpr int kDefectClasses = 5;
const char* DefectName(Defect d);

// The region watching cavity c (image pixels): the cavity, its rim and a margin.
cv::Rect CavityRegion(int cavity);

struct Frame {
    cv::Mat image;          // 8-bit grey, kWidth x kHeight
    Defect defect = Defect::None;
    int cavity = -1;        // where the defect is
};

// Template capture t of the set (good, disturbed as a cycle).
cv::Mat Template(unsigned seed, int t);
// Frame i of the set: good frames first (goodCount), then perClass frames of each defect
// class in turn, the cavity cycling 0..3.
Frame MakeFrame(unsigned seed, int i, int goodCount, int perClass);

}  // namespace ShopFloor
