// Figures of the region preview: what one slider step of the region panel costs the
// engine (clearing the found pixels, thresholding, opening and measuring the one
// region on the shown template), on grey templates of 1280 x 1024 and 2448 x 2048, on
// one core. The repaint that follows is bench_liveview's.
//
// Run: taskset -c 2 bench_regionpreview
//
// Arguments of each case: template width, region function and the side of the region's
// square box (image pixels).

#include <benchmark/benchmark.h>

#include "support/enginerig.h"
#include "support/mouldscene.h"
#include "vision/packedparam.h"
#include "vision/regionfunctions.h"

namespace {

void BM_Preview(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = width == 1280 ? 1024 : 2048;
    const int function = int(state.range(1));
    const int side = int(state.range(2));
    EngineRig rig(width, height);
    rig.SetTemplate(0, 0, MouldScene(cv::Size(width, height), 5));
    const int p0 = function == kFuncSpot ? (180 | 255 << 8) : 1;
    const int p2 = function == kFuncWhiteNum ? PackedParam::Halves(1, 100) : 500;
    rig.SetRegion(0, 0, cv::Rect((width - side) / 2, (height - side) / 2, side, side), function, p0, 200, p2);
    rig.Train();
    CammerSingleton edited = *rig.record;
    rig.slot->edit_roi = &edited;
    rig.slot->edit_mask[0][0] = rig.slot->roi_mask[0][0];
    int step = 0;
    for (auto _ : state) {
        // The slider moves: the grey bound changes each time.
        edited.sensibility[0][0] = 150 + (step++ % 80);
        benchmark::DoNotOptimize(rig.engine->RunTest(0, 0));
    }
    state.counters["value"] = rig.slot->roi_value[0][0];
}

void Cases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"width", "function", "side"});
    for (const int width : {1280, 2448})
        for (const int function : {int(kFuncSpot), int(kFuncWhiteArea), int(kFuncWhiteNum), int(kFuncDistMeasure)})
            for (const int side : {200, 600})
                b->Args({width, function, side});
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_Preview)->Apply(Cases);
