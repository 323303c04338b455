// The editor's XML text: writing and reading element trees whose size grows, to show that
// both stay linear in the text (a paragraph's tab stops arrive as one long attribute; a
// long document as many small elements).
#include "richtext/model/XmlElement.h"
#include "richtext/model/XmlElementTree.h"

#include <benchmark/benchmark.h>

namespace {

// Joins the stops with single spaces and none at the end, so a count of 3 gives three "1:"
// entries, for 0.5, 1 and 1.5.
XmlElement paragraphWithStops(int count) {
    QString stops;
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            stops += u' ';
        stops += QStringLiteral("1:") + XmlElementTree::fromNumber(i * 0.5);
    }
    XmlElement paragraph(QStringLiteral("RXParagraph"));
    paragraph.setAttribute(QStringLiteral("ls"), QStringLiteral("1"));
    paragraph.setAttribute(QStringLiteral("ts"), stops);
    return paragraph;
}

// Every run is a sibling under one paragraph, so a larger count makes the tree wider while its
// depth stays the same.
XmlElement documentWithRuns(int count) {
    XmlElement root(QStringLiteral("root"));
    // Must stay a reference: runs added to a copy would not reach the returned root.
    XmlElement& paragraph =
        root.appendChild(QStringLiteral("Paragraphs")).appendChild(QStringLiteral("RXParagraph"));
    for (int i = 0; i < count; ++i) {
        XmlElement& run = paragraph.appendChild(QStringLiteral("RXStyleRun"));
        run.setAttribute(QStringLiteral("cuto"), QStringLiteral("0"));
        run.setAttribute(QStringLiteral("f"), QStringLiteral("Arial"));
        run.setAttribute(QStringLiteral("s"), QStringLiteral("12"));
        run.setAttribute(QStringLiteral("t"), QStringLiteral("SGVsbG8gd29ybGQ="));
    }
    return root;
}

// The text is written before the loop, so only the reading is timed.
void BM_ReadLongStopList(benchmark::State& state) {
    const QString text = XmlElementTree::write(paragraphWithStops(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(XmlElementTree::read(text));
    // QString's size counts UTF-16 units of two bytes each, hence the doubling.
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
    state.SetComplexityN(state.range(0));
}
// Runs 1,000, 10,000 and 100,000 stops, then fits the times to a line; a poor fit shows in the
// reported RMS but fails nothing.
BENCHMARK(BM_ReadLongStopList)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

void BM_ReadManyRuns(benchmark::State& state) {
    const QString text = XmlElementTree::write(documentWithRuns(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(XmlElementTree::read(text));
    // Items are runs, so a linear read keeps items per second roughly level from 100 to 10,000
    // runs.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadManyRuns)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);

// The tree is built once, outside the timing, and each iteration writes it whole again.
void BM_WriteManyRuns(benchmark::State& state) {
    const XmlElement root = documentWithRuns(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(XmlElementTree::write(root));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WriteManyRuns)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);

} // namespace
