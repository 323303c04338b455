#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXUtilities.h"
#include "support/FakeRichTextControl.h"

#include "platform/paint/TextMeasurer.h"

#include <QFont>

#include <benchmark/benchmark.h>

#include <array>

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

// The platform measurer alone, as a line of mixed runs asks it: a short word's width and
// the line metrics in turn, in eight fonts (two families, two sizes, bold or not).
void BM_MeasurerMixedFonts(benchmark::State& state) {
    std::array<QFont, 8> fonts;
    for (size_t i = 0; i < fonts.size(); ++i) {
        fonts[i] = QFont(i % 2 ? QStringLiteral("Arial") : QStringLiteral("Times New Roman"));
        fonts[i].setPixelSize(i % 4 < 2 ? 12 : 18);
        fonts[i].setBold(i >= 4);
    }
    const QString word = QStringLiteral("lightning");
    const TextMeasurer& measurer = TextMeasurer::instance();
    size_t i = 0;
    for (auto _ : state) {
        const QFont& font = fonts[i++ % fonts.size()];
        benchmark::DoNotOptimize(measurer.width(font, word) + measurer.ascent(font) +
                                 measurer.lineSpacing(font));
    }
    state.SetItemsProcessed(state.iterations() * 3);
}

} // namespace

BENCHMARK(BM_MeasurerMixedFonts);
BENCHMARK(BM_RunPartialWidths);
BENCHMARK(BM_RunAscentAndHeight);
