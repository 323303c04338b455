// A paragraph read from the editor's XML (XmlElementTree::read, then RXParagraph::addXmlNode),
// for element shapes once found to take time in the square of their count: tabs, style runs
// of two formats alternating (nothing joins) and style runs of one format (each joins the
// run before); and the tabs pasted at a caret inside a text (RXParagraph::insertXmlNode).
// Each reads element counts that make about 1, 2 and 4 MB of text and reports the time of
// each size (ms_1MB, ms_2MB, ms_4MB) and the ratios of the 2 and 4 MB times to the 1 MB time
// (ratio_2x, ratio_4x): near 2 and 4 for a linear read, near 4 and 16 for a quadratic one;
// each is the best of the iterations, each reading in a process of its own. `elements_1MB`
// is the count of the smallest.
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXUtilities.h"
#include "support/ChildProcess.h"
#include "richtext/model/XmlElement.h"
#include "richtext/model/XmlElementTree.h"
#include "support/FakeRichTextControl.h"

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

constexpr qsizetype kMegabyte = 1000 * 1000;

// A paragraph element holding `units` repeated (cycled) up to `bytes` of text.
QString paragraphText(const QStringList& units, qsizetype bytes, qint64& elements) {
    QString text = QStringLiteral("<RXParagraph ls=\"1\" a=\"1\">");
    const QString end = QStringLiteral("</RXParagraph>");
    elements = 0;
    while (text.size() + end.size() < bytes)
        text += units[elements++ % units.size()];
    return text + end;
}

// How the element comes in: read into a new paragraph, or pasted at a caret inside a text.
enum class Reading { Add, Paste };

double secondsToRead(const QString& text, Reading reading) {
    FakeRichTextControl control;
    RXDocument document(&control);
    control.doc = &document;
    const auto paragraph = document.addNewParagraph();
    if (reading == Reading::Paste)
        paragraph->addText(QStringLiteral("paste here"));
    const auto start = std::chrono::steady_clock::now();
    if (reading == Reading::Add)
        paragraph->addXmlNode(XmlElementTree::read(text));
    else
        paragraph->insertXmlNode(XmlElementTree::read(text), 5, false);
    const auto stop = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(paragraph->getItemCount());
    return std::chrono::duration<double>(stop - start).count();
}

// secondsToRead in a child process: every size starts from the same memory (a reading of
// hundreds of thousands of items touches hundreds of megabytes, which a size read before
// would have left to a smaller one).
double secondsToReadApart(const QString& text, Reading reading) {
    return inChildProcess([&] { return secondsToRead(text, reading); }, -1.0);
}

void measureGrowth(benchmark::State& state, const QStringList& units, Reading reading = Reading::Add) {
    RXUtilities::initialize();
    qint64 counts[3] = {0, 0, 0};
    const QString texts[] = {paragraphText(units, kMegabyte, counts[0]),
                             paragraphText(units, 2 * kMegabyte, counts[1]),
                             paragraphText(units, 4 * kMegabyte, counts[2])};
    // The best time of each size over the iterations: other work on the machine only ever
    // adds to a time.
    double best[3] = {0, 0, 0};
    for (auto _ : state) {
        double total = 0;
        for (int i = 0; i < 3; ++i) {
            const double s = secondsToReadApart(texts[i], reading);
            best[i] = best[i] == 0 ? s : std::min(best[i], s);
            total += s;
        }
        state.SetIterationTime(total);
    }
    state.SetItemsProcessed(state.iterations() * (counts[0] + counts[1] + counts[2]));
    state.counters["elements_1MB"] = double(counts[0]);
    state.counters["ms_1MB"] = best[0] * 1000;
    state.counters["ms_2MB"] = best[1] * 1000;
    state.counters["ms_4MB"] = best[2] * 1000;
    state.counters["ratio_2x"] = best[1] / best[0];
    state.counters["ratio_4x"] = best[2] / best[0];
}

void BM_GrowthXmlTabs(benchmark::State& state) {
    measureGrowth(state, {QStringLiteral("<RXTab/>")});
}

void BM_GrowthXmlAlternatingRuns(benchmark::State& state) {
    measureGrowth(state, {QStringLiteral("<RXStyleRun t=\"ten chars.\"/>"),
                          QStringLiteral("<RXStyleRun b=\"true\" t=\"ten chars.\"/>")});
}

void BM_GrowthXmlRunsOfOneFormat(benchmark::State& state) {
    measureGrowth(state, {QStringLiteral("<RXStyleRun t=\"ten chars.\"/>")});
}

void BM_GrowthXmlTabsPasted(benchmark::State& state) {
    measureGrowth(state, {QStringLiteral("<RXTab/>")}, Reading::Paste);
}

} // namespace

BENCHMARK(BM_GrowthXmlTabs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_GrowthXmlAlternatingRuns)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_GrowthXmlRunsOfOneFormat)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_GrowthXmlTabsPasted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
