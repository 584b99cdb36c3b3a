// Cost of one frame hand-off (lock, copy of one whole frame into the capture buffer,
// flag, unlock) and of the cycle taking it, per processing size and frame layout.
#include <benchmark/benchmark.h>

#include <vector>

#include <QMutex>

#include "camera/framehandoff.h"
#include "core/globals.h"

namespace {

void EnsureLocks()
{
    for (auto& m : pMutex) {
        if (!m)
            m = new QMutex;
    }
}

void HandOff(benchmark::State& state)
{
    EnsureLocks();
    const size_t bytes = static_cast<size_t>(state.range(0)) * state.range(1) * state.range(2);
    std::vector<unsigned char> frame(bytes, 7), capture(bytes, 0);
    for (auto _ : state) {
        HandOffFrame(0, capture.data(), frame.data(), bytes);
        benchmark::DoNotOptimize(capture.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void Take(benchmark::State& state)
{
    EnsureLocks();
    const size_t bytes = static_cast<size_t>(state.range(0)) * state.range(1) * state.range(2);
    std::vector<unsigned char> frame(bytes, 7), capture(bytes, 0), target(bytes, 0);
    for (auto _ : state) {
        state.PauseTiming();
        HandOffFrame(0, capture.data(), frame.data(), bytes);
        state.ResumeTiming();
        benchmark::DoNotOptimize(TakeFrame(0, capture.data(), target.data(), bytes));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// width, height, bytes per pixel (1 grey, 4 colour)
BENCHMARK(HandOff)->Args({1280, 1024, 1})->Args({1280, 1024, 4})->Args({2448, 2048, 1})->Args({2448, 2048, 4})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Take)->Args({1280, 1024, 1})->Args({2448, 2048, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
