// Figures of one detection stage of one camera: position correction and judging of 20
// regions that mix every judged function, on grey frames of 1280 x 1024 and
// 2448 x 2048, on one core. Training is not timed.
//
// Run: taskset -c 2 bench_judging   (OpenCV's own threads are switched off by its main)
//
// Arguments of each case: frame width, the search margin of the locating models
// (location_adge; 8000, the setting's new value, searches the whole frame) and the
// turns searched (rotate_angle, 0 for shifts only).

#include <array>

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include "support/enginerig.h"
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

// A trained stage and a frame of a later cycle: moved by (3, -2), brighter by 2 %, with
// sensor noise and a few chips.
struct Stage {
    EngineRig rig;

    Stage(int width, int edge, int turn) : rig(width, width == 2448 ? 2048 : 1024)
    {
        const cv::Size size(rig.NewFrame().cols, rig.NewFrame().rows);
        rig.para.location_adge = edge;
        rig.para.rotate_angle = turn;
        const cv::Mat scene = MouldScene(size, 5);
        for (int t = 0; t < 5; ++t)
            rig.SetTemplate(0, t, SceneVariant(scene, {0.3 * (t % 3) - 0.3, 0.2 * (t % 2)}, 0, {0, 0},
                                               0.98 + 0.01 * t, 0, 2.0, 20 + t));
        const int cw = size.width / 5, ch = size.height / 4;
        for (int i = 0; i < 20; ++i) {
            const cv::Rect cell((i % 5) * cw, (i / 5) * ch, cw, ch);
            const cv::Rect box(cell.x + cw * 15 / 100, cell.y + ch * 15 / 100, cw * 70 / 100, ch * 70 / 100);
            const Params p = ParamsOf(kFunctions[size_t(i)]);
            rig.SetRegion(0, i, box, kFunctions[size_t(i)], p.p0, p.p1, p.p2);
        }
        rig.Train();

        cv::Mat frame = SceneVariant(scene, {3, -2}, turn ? 2.0 : 0.0, {size.width / 2.0, size.height / 2.0}, 1.02,
                                     0, 2.0, 99);
        cv::RNG rng(7);
        for (int c = 0; c < 12; ++c)
            cv::circle(frame, cv::Point(rng.uniform(0, size.width), rng.uniform(0, size.height)), 3,
                       cv::Scalar(rng.uniform(0, 2) ? 250 : 10), cv::FILLED);
        rig.SetFrame(frame);
    }
};

void Report(benchmark::State& state, const Stage& s)
{
    int ng = 0;
    for (int i = 0; i < 20; ++i)
        ng += s.rig.slot->roi_ok[0][i] ? 0 : 1;
    state.counters["regions_ng"] = ng;
}

void BM_CorrectAndJudge(benchmark::State& state)
{
    Stage s(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    for (auto _ : state) {
        s.rig.Judge(0);
        benchmark::DoNotOptimize(s.rig.slot->camera_ok);
    }
    Report(state, s);
}

void BM_Correct(benchmark::State& state)
{
    Stage s(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    for (auto _ : state) {
        s.rig.engine->ShapeMatch();
        benchmark::DoNotOptimize(s.rig.slot->detect_frame.data());
    }
}

void BM_Judge(benchmark::State& state)
{
    Stage s(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    s.rig.engine->ShapeMatch();
    for (auto _ : state) {
        s.rig.engine->Run(0);
        benchmark::DoNotOptimize(s.rig.slot->camera_ok);
    }
    Report(state, s);
}

void Cases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"width", "edge", "turn"});
    for (const int width : {1280, 2448}) {
        b->Args({width, 50, 0});
        b->Args({width, 50, 10});
        b->Args({width, 8000, 0});
    }
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_CorrectAndJudge)->Apply(Cases);
BENCHMARK(BM_Correct)->Apply(Cases);
BENCHMARK(BM_Judge)->Args({1280, 50, 0})->Args({2448, 50, 0})->ArgNames({"width", "edge", "turn"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
