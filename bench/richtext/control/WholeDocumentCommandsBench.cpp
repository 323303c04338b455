// Select all, then Bold and Copy on the 100-page document of the keystroke benchmarks.
// Both serialise the whole document: Bold builds its before and after snapshots as XML
// (and composes and draws everything again), Copy writes XML, RTF and text to the
// clipboard. Each is given in milliseconds and as a ratio to one XML build of the whole
// document (`vs_getXML`, `ms_getXML` the median of nine such builds on the same control).
//
// BM_SelectAllBold alternates: every second call finds everything bold and clears it, the
// same work either way. Its `ms_updateFull`: the control composing and drawing the whole
// document again on its own, the part of Bold that is no serialising.

#include "ShownControl.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace {

constexpr qint64 kCommandPages = 100;

double commandSeconds(const std::function<void()>& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median of nine builds: the machine's other work spreads single builds widely.
double getXmlSeconds(ShownControl& shown) {
    std::vector<double> seconds;
    for (int i = 0; i < 9; ++i)
        seconds.push_back(commandSeconds([&] { benchmark::DoNotOptimize(shown.doc().getXML()); }));
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

// Runs the command on the whole document selected; false (the run marked as failed) when
// the selection did not survive it.
bool runWholeDocumentCommand(benchmark::State& state, ShownControl& shown,
                             const std::function<void(ShownControl&)>& command) {
    shown.control().selectAll();
    const double getXml = getXmlSeconds(shown);
    double total = 0;
    for (auto _ : state) {
        const double seconds = commandSeconds([&] { command(shown); });
        state.SetIterationTime(seconds);
        total += seconds;
    }
    if (!shown.doc().isSelected()) {
        state.SkipWithError("the selection was lost");
        return false;
    }
    const double mean = total / double(state.iterations());
    state.counters["pages"] = double(shown.pageCount());
    state.counters["ms_getXML"] = getXml * 1000.0;
    state.counters["vs_getXML"] = mean / getXml;
    return true;
}

void BM_GetXmlWholeDocument(benchmark::State& state) {
    ShownControl shown(kCommandPages);
    for (auto _ : state)
        state.SetIterationTime(commandSeconds([&] { benchmark::DoNotOptimize(shown.doc().getXML()); }));
    state.counters["pages"] = double(shown.pageCount());
    state.counters["characters"] = double(shown.doc().getText().size());
}

void BM_SelectAllBold(benchmark::State& state) {
    ShownControl shown(kCommandPages);
    if (!runWholeDocumentCommand(state, shown, [](ShownControl& s) { s.control().changeBoldStyle(); }))
        return;
    state.counters["ms_updateFull"] = commandSeconds([&] { shown.control().updateFull(); }) * 1000.0;
}

void BM_SelectAllCopy(benchmark::State& state) {
    ShownControl shown(kCommandPages);
    if (!runWholeDocumentCommand(state, shown, [](ShownControl& s) { s.control().copySelected(); }))
        return;
    // The whole text went, a line end for each paragraph end.
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    if (!copied || copied->text().size() != shown.doc().getText().size())
        state.SkipWithError("the clipboard does not hold the document's text");
}

BENCHMARK(BM_GetXmlWholeDocument)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAllBold)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAllCopy)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace
