// Report builders read "UseSmallerFont" from worker threads while they lay out every line;
// Save runs on quit and whenever the preferences window closes.
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
// A store the size of a real one: every key of the vocabulary, a few kinds each.
void FillTypicalStore() {
    Preferences::Reset();
    for (const QString& key : PreferenceKeys::OldEMailKeys())
        Preferences::setStringValue(key, QStringLiteral("someone@example.com, other@example.com"));
    for (int i = 0; i < 20; ++i)
        Preferences::setIntegerValue(QStringLiteral("Integer%1").arg(i), 6784 + i);
    Preferences::setDoubleValue(PreferenceKeys::LastSensorSelfPass, 3782345678.25);
    Preferences::setBooleanValue(PreferenceKeys::UseSmallerFont, true);
    Preferences::setStringValue(PreferenceKeys::kPrintSettings, QStringLiteral("QUJD").repeated(200));
}

// The data folder of the whole run lives in a temporary folder.
struct TempHome {
    TempHome() { qputenv("FULGARA_DATA_HOME", dir.path().toLocal8Bit()); }
    QTemporaryDir dir;
};

void BM_BooleanValue(benchmark::State& state) {
    if (state.thread_index() == 0)
        FillTypicalStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(Preferences::BooleanValue(PreferenceKeys::UseSmallerFont, false));
}
BENCHMARK(BM_BooleanValue)->Threads(1)->Threads(4);

void BM_SaveTypicalStore(benchmark::State& state) {
    TempHome home;
    FillTypicalStore();
    for (auto _ : state)
        Preferences::Save();
    if (Preferences::pLastError() != Preferences::kNoError)
        state.SkipWithError("save failed");
}
BENCHMARK(BM_SaveTypicalStore)->Unit(benchmark::kMicrosecond);

void BM_LoadTypicalStore(benchmark::State& state) {
    TempHome home;
    FillTypicalStore();
    Preferences::Save();
    for (auto _ : state)
        Preferences::Load();
}
BENCHMARK(BM_LoadTypicalStore)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
