#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXUtilities.h"
#include "support/FakeRichTextControl.h"

#include <benchmark/benchmark.h>

// Measuring a style run with the machine's fonts as line fitting does: many partial
// widths of one run (past its width cache), and the ascent and height after every reset.
// Items per second are measurements per second.

namespace {

void BM_RunPartialWidths(benchmark::State& state) {
    RXUtilities::initialize();
    FakeRichTextControl control;
    RXStyleRun run(&control, QStringLiteral("The quick brown fox jumps over the lazy dog again and again"),
                   true, -1);
    run.setPosition(1);
    qint64 last = 1;
    for (auto _ : state) {
        // Distinct ranges: the cache keeps only the first 21.
        benchmark::DoNotOptimize(RXUtilities::getStringWidth(&run, 1, last, 1.0));
        last = last % run.getLength() + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RunAscentAndHeight(benchmark::State& state) {
    RXUtilities::initialize();
    FakeRichTextControl control;
    RXStyleRun run(&control, QStringLiteral("Measured"), true, -1);
    for (auto _ : state) {
        run.reset();
        benchmark::DoNotOptimize(run.getAscent(1.0) + run.getHeight(1.0));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

} // namespace

BENCHMARK(BM_RunPartialWidths);
BENCHMARK(BM_RunAscentAndHeight);
