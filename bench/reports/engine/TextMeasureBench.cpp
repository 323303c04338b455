// 100,000 text items with AutoAdjustHeight on, as a list report's cells (widths 100 to 300
// points, texts of 10 to 400 characters, some with line ends): Bounds calls per second for a
// first call and a second call on unchanged items, with the real fonts and with fixed
// metrics (the line routine's own cost). The figures go into the benchmark's output; no
// test times them.

#include "reports/engine/model/TextItem.h"
#include "support/FixedTextMeasurer.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using PXR_Pagrin::TextItem;

// Items in each measured pass; `run` also multiplies by it to report items per second, so changing
// it keeps the rate right.
constexpr int kItems = 100000;

// The same texts and widths on every run.
class Lcg {
public:
    // The state wraps modulo 2^32 by unsigned arithmetic, which is what keeps the sequence
    // identical on every platform.
    quint32 next() { return mState = mState * 1664525u + 1013904223u; }
    // Both ends are included, and `high` must not be below `low`. The first length drawn by
    // `makeItems` is 10 + 87628868 % 391 = 304.
    int between(int low, int high) { return low + int(next() % quint32(high - low + 1)); }

private:
    quint32 mState = 12345;
};

const QStringList& words() {
    static const QStringList w =
        QStringLiteral(
            "lightning strike detected north east south west of the station sensor link lost restored alarm "
            "raised cleared operator informed by e-mail distance 12 km 4.5 seconds storm cell moving fast "
            "warning level three message log entry")
            .split(u' ');
    return w;
}

std::vector<std::shared_ptr<TextItem>> makeItems() {
    // A new generator with the fixed seed for each call, so the first-call and second-call runs
    // measure identical items. Adding or reordering a draw changes every text and width after it.
    Lcg random;
    auto rowStyle = std::make_shared<PXR_Pagrin::StyleSet>();
    std::vector<std::shared_ptr<TextItem>> items;
    items.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
        const int length = random.between(10, 400);
        QString text;
        while (text.size() < length) {
            text += words()[random.between(0, int(words().size()) - 1)];
            // About one separator in 31 is a line end, so longer texts usually hold some hard
            // breaks besides the wrapped ones.
            text += random.between(0, 30) == 0 ? QStringLiteral("\n") : QStringLiteral(" ");
        }
        // The loop overshoots by up to a word and its separator; the cut gives the exact length,
        // even in mid-word.
        text.truncate(length);
        auto style = std::make_shared<PXR_Pagrin::StyleSet>();
        style->TextFont(QStringLiteral("Arial"));
        style->TextSize(i % 3 == 0 ? 10 : 9);
        auto item = std::make_shared<TextItem>(text, 0, 0, random.between(100, 300), 12, style);
        item->AutoAdjustHeight(true);
        item->WrapLines(true);
        items.push_back(std::move(item));
    }
    return items;
}

double measureAll(const std::vector<std::shared_ptr<TextItem>>& items) {
    double total = 0;
    for (const auto& item : items)
        total += item->Bounds().Height();
    return total;
}

void run(benchmark::State& state, bool fixedMetrics, bool secondCall) {
    // Must outlive every measurement below, since `install` is given its address.
    FixedTextMeasurer fixed;
    if (fixedMetrics)
        TextMeasurer::install(&fixed);
    for (auto _ : state) {
        state.PauseTiming();
        auto items = makeItems();
        // An untimed pass over the same items, so that the timed one meets items whose bounds were
        // already asked for.
        if (secondCall)
            measureAll(items);
        state.ResumeTiming();
        benchmark::DoNotOptimize(measureAll(items));
        state.PauseTiming();
        // Freeing 100,000 items is kept off the clock too.
        items.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    // `fixed` ends with this function, so its address is withdrawn first; the next benchmark then
    // starts without it.
    TextMeasurer::install(nullptr);
}

void BM_BoundsFirstCallRealFonts(benchmark::State& state) {
    run(state, false, false);
}
void BM_BoundsSecondCallRealFonts(benchmark::State& state) {
    run(state, false, true);
}
void BM_BoundsFirstCallFixedMetrics(benchmark::State& state) {
    run(state, true, false);
}
void BM_BoundsSecondCallFixedMetrics(benchmark::State& state) {
    run(state, true, true);
}

BENCHMARK(BM_BoundsFirstCallRealFonts)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoundsSecondCallRealFonts)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoundsFirstCallFixedMetrics)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoundsSecondCallFixedMetrics)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Has to come before the application object, which picks its platform plugin when constructed.
    // A value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
