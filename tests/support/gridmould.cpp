/*
 * Builds one scene and derives all images from it: five slightly varied templates, and a shifted
 * later frame that is kept clean, given a foreign object, or strewn with chips. A 5 x 4 grid of
 * boxes gets its function and parameters from the table above the constructor. The chips come from
 * a fixed seed, so the same size gives the same chips.
 */
#include "support/gridmould.h"

#include <array>

#include <opencv2/imgproc.hpp>

#include "support/mouldscene.h"
#include "vision/regionfunctions.h"

namespace {

// 20 regions on a 5 x 4 grid: 5 Defect, 3 Similarity and 2 of each other judged function.
constexpr std::array<int, 20> kFunctions = {
    kFuncDefect,   kFuncSpot,       kFuncBlackArea, kFuncWhiteArea,   kFuncSimilarity,
    kFuncWhiteNum, kFuncBlackNum,   kFuncDefect,    kFuncDistMeasure, kFuncSimilarity,
    kFuncDefect,   kFuncSpot,       kFuncBlackArea, kFuncWhiteArea,   kFuncDefect,
    kFuncWhiteNum, kFuncBlackNum,   kFuncDistMeasure, kFuncSimilarity, kFuncDefect,
};

struct Params {
    int p0, p1, p2;
};

// Some values pack two numbers into one int: 60 | 120 << 8 holds 60 in the low byte and 120 in the
// next, 30780 in all.
Params ParamsOf(int function)
{
    switch (function) {
    case kFuncDefect: return {3, 30, 100};
    case kFuncSpot: return {60 | 120 << 8, 10, 5000};
    case kFuncBlackArea: return {0, 60, 5000};
    case kFuncWhiteArea: return {0, 200, 5000};
    case kFuncSimilarity: return {0, 60, 0};
    case kFuncWhiteNum: return {2, 200, 50 << 16};
    case kFuncBlackNum: return {2, 60, 50 << 16};
    case kFuncDistMeasure: return {0, 20, 5000};
    default: return {0, 0, 0};
    }
}

}  // namespace

GridMould::GridMould(cv::Size size, bool okVerdicts, bool turn)
{
    const cv::Mat scene = MouldScene(size, 5);
    for (int t = 0; t < 5; ++t)
        templates.push_back(SceneVariant(scene, {0.3 * (t % 3) - 0.3, 0.2 * (t % 2)}, 0, {0, 0},
                                         0.98 + 0.01 * t, 0, 2.0, 20 + t));
    const int cw = size.width / 5, ch = size.height / 4;
    for (int i = 0; i < 20; ++i) {
        const cv::Rect cell((i % 5) * cw, (i / 5) * ch, cw, ch);
        // Leaves about 15 % of the cell free on each side, in whole pixels: a 256 px cell gives a
        // box starting 38 px in and 179 px wide.
        const cv::Rect box(cell.x + cw * 15 / 100, cell.y + ch * 15 / 100, cw * 70 / 100, ch * 70 / 100);
        int function = kFunctions[size_t(i)];
        if (okVerdicts && function == kFuncDistMeasure)
            function = kFuncDefect;
        const Params p = ParamsOf(function);
        regions.push_back({box, function, p.p0, p.p1, p.p2});
    }
    clean = SceneVariant(scene, {3, -2}, turn ? 2.0 : 0.0, {size.width / 2.0, size.height / 2.0}, 1.02, 0, 2.0, 99);
    // A plain cv::Mat copy shares its pixels, so without clone() the drawing below would also
    // change the clean frame.
    defect = clean.clone();
    const cv::Rect object(cw / 2 - 10, ch / 2 - 10, 20, 20);
    // The object takes the far end of the grey scale: surroundings of 90 give 250, of 200 give 5.
    const double around = cv::mean(clean(object))[0];
    cv::rectangle(defect, object, cv::Scalar(around < 128 ? 250 : 5), cv::FILLED);
    chipped = clean.clone();
    cv::RNG rng(7);
    for (int c = 0; c < 12; ++c)
        cv::circle(chipped, cv::Point(rng.uniform(0, size.width), rng.uniform(0, size.height)), 3,
                   cv::Scalar(rng.uniform(0, 2) ? 250 : 10), cv::FILLED);
}
