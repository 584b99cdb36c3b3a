// Figures of one detection stage of one camera: position correction and judging of 20
// regions that mix every judged function, on grey frames of 1280 x 1024 and
// 2448 x 2048, on one core. Training is not timed.
//
// Run: taskset -c 2 bench_judging   (OpenCV's own threads are switched off by its main)
//
// Arguments of each case: frame width, the search margin of the locating models
// (location_adge; 8000, the setting's new value, searches the whole frame) and the
// turns searched (rotate_angle, 0 for shifts only).

#include <benchmark/benchmark.h>

#include "support/judgedstage.h"

namespace {

using Stage = JudgedStage;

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
