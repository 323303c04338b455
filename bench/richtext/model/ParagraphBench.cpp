#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXUtilities.h"
#include "support/FakeRichTextControl.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

// The paragraph's own costs.
//
// Typing: 10,000 characters typed one at a time as the document does it (insertString at
// the caret, then renumbering), at the end of a paragraph and at a fixed place inside a
// run of 10,000 characters. `vs_qstring` is the paragraph's time divided by that of
// inserting the same characters one by one into a plain QString at the same offsets.
//
// Tidying: optimizeParagraph on paragraphs of N runs of ten characters, all in one format
// (they join into one), in two formats alternating (nothing joins), and with an empty
// run between every two (they go, nothing joins). Items per second are runs per second;
// `vs_qstring` compares with joining the same texts into one QString. A ratio that grows
// with N would mark a pass that is not linear. Times are those of the typing or the
// tidying alone, without building the paragraph.

namespace {

double paragraphSeconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

struct Model {
    Model() {
        RXUtilities::initialize();
        document = std::make_unique<RXDocument>(&control);
        control.doc = document.get();
    }
    FakeRichTextControl control;
    std::unique_ptr<RXDocument> document;
};

constexpr int kTyped = 10000;

void typeIntoParagraph(benchmark::State& state, qsizetype startLength, qint64 place) {
    Model model;
    double paragraphTime = 0;
    double plainTime = 0;
    for (auto _ : state) {
        RXParagraph paragraph(&model.control, 0);
        paragraph.insertString(0, QString(startLength, QLatin1Char('x')));
        paragraph.updatePositions(false);
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kTyped; ++i) {
            paragraph.insertString(place + i, QStringLiteral("a"));
            paragraph.updatePositions(false);
        }
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(paragraph.getLength());

        QString plain(startLength, QLatin1Char('x'));
        const auto t2 = std::chrono::steady_clock::now();
        for (int i = 0; i < kTyped; ++i)
            plain.insert(place + i, QLatin1Char('a'));
        const auto t3 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(plain.constData());
        paragraphTime += paragraphSeconds(t1 - t0);
        plainTime += paragraphSeconds(t3 - t2);
        state.SetIterationTime(paragraphSeconds(t1 - t0));
    }
    state.SetItemsProcessed(state.iterations() * kTyped);
    state.counters["vs_qstring"] = plainTime > 0 ? paragraphTime / plainTime : 0;
}

void BM_ParagraphTypingAtTheEnd(benchmark::State& state) {
    typeIntoParagraph(state, 0, 0);
}

void BM_ParagraphTypingInsideALongRun(benchmark::State& state) {
    typeIntoParagraph(state, kTyped, kTyped / 2);
}

enum class Runs { OneFormat, Alternating, EmptyBetween };

void tidy(benchmark::State& state, Runs kind) {
    Model model;
    const auto count = int(state.range(0));
    double optimizeTime = 0;
    double plainTime = 0;
    for (auto _ : state) {
        RXParagraph paragraph(&model.control, 0);
        paragraph.clearItems(-1);
        QStringList texts;
        for (int i = 0; i < count; ++i) {
            const QString text = QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0'));
            texts << text;
            auto run = std::make_shared<RXStyleRun>(&model.control, text, true, -1);
            if (kind != Runs::OneFormat && i % 2 == 1)
                run->changeStyle(1, true);
            paragraph.addObjectFast(run);
            if (kind == Runs::EmptyBetween)
                paragraph.addObjectFast(std::make_shared<RXStyleRun>(&model.control, true));
        }
        const auto t0 = std::chrono::steady_clock::now();
        paragraph.optimizeParagraph();
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(paragraph.getItemCount());

        const auto t2 = std::chrono::steady_clock::now();
        QString joined;
        for (const QString& text : texts)
            joined += text;
        const auto t3 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(joined.constData());
        optimizeTime += paragraphSeconds(t1 - t0);
        plainTime += paragraphSeconds(t3 - t2);
        state.SetIterationTime(paragraphSeconds(t1 - t0));
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * count * 10 * qint64(sizeof(QChar)));
    state.counters["vs_qstring"] = plainTime > 0 ? optimizeTime / plainTime : 0;
}

void BM_ParagraphTidyOneFormat(benchmark::State& state) {
    tidy(state, Runs::OneFormat);
}

void BM_ParagraphTidyAlternating(benchmark::State& state) {
    tidy(state, Runs::Alternating);
}

void BM_ParagraphTidyEmptyBetween(benchmark::State& state) {
    tidy(state, Runs::EmptyBetween);
}

} // namespace

BENCHMARK(BM_ParagraphTypingAtTheEnd)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ParagraphTypingInsideALongRun)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ParagraphTidyOneFormat)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ParagraphTidyAlternating)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ParagraphTidyEmptyBetween)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
