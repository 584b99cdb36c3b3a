#pragma once

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

// Spread of a benchmark's samples, in milliseconds: the median, the 99th percentile and
// the worst, reported as counters beside the benchmark's own mean.
inline double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

inline void Report(benchmark::State& state, const std::vector<double>& ms)
{
    state.counters["median_ms"] = Percentile(ms, 0.50);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    state.counters["max_ms"] = Percentile(ms, 1.0);
}
