// Cost of one named-text lookup: some callers look texts up on every repaint.
#include "strings/Localized.h"
#include "strings/mStrings.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ConstantWithEmptyLanguage(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(mStrings::CLICK_TO_SILENCE());
}
BENCHMARK(BM_ConstantWithEmptyLanguage);

void BM_LongMultiLineConstant(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(mStrings::Yesterday_Today_Tomorrow());
}
BENCHMARK(BM_LongMultiLineConstant);

void BM_ClassConstant(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Localized(QStringLiteral("App.Prefs"), QStringLiteral("Preferences...")));
}
BENCHMARK(BM_ClassConstant);

// With a translation store in use the lookup takes a read lock and two hash probes.
void BM_ConstantWithStoreInUse(benchmark::State& state) {
    LocalizedStrings::setTranslation(QStringLiteral("de"), QStringLiteral("mStrings.Help"),
                                     QStringLiteral("Hilfe"));
    for (auto _ : state)
        benchmark::DoNotOptimize(mStrings::Alarm(QStringLiteral("de")));
    LocalizedStrings::clearTranslations();
}
BENCHMARK(BM_ConstantWithStoreInUse);

void BM_ConstantFromSeveralThreads(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(mStrings::Alarm());
}
BENCHMARK(BM_ConstantFromSeveralThreads)->Threads(4);

} // namespace

BENCHMARK_MAIN();
