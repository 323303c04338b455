#include "core/modGlobals_time.h"

#include <benchmark/benchmark.h>

// The statistics panel and the report builders format a duration per row and per refresh.
static void BM_GetFormatSeconds(benchmark::State& state) {
    const double samples[] = {5, -5, 59, 125, 3661, 90061, 864000, -999};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(modGlobals::GetFormatSeconds(samples[i % std::size(samples)], (i & 1) != 0));
        ++i;
    }
}
BENCHMARK(BM_GetFormatSeconds);

BENCHMARK_MAIN();
