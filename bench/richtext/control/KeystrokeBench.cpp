// From a typed key to the repainted control, as a user at the keyboard waits for it: 1,000
// characters typed one by one into the caret's paragraph on the middle page, each a key
// press and release sent through the application (so the keyboard watcher sees them) to a
// control whose host forwards keys to its own operations (typing: insertText, which
// composes and draws at once), then the update timer's pending work run directly (its
// 55 ms wait left out) and a synchronous repaint of the control.
//
// BM_KeystrokeOnePage and BM_KeystrokeHundredPages: the latency of each key in
// milliseconds (`ms_median`, `ms_p99`, `ms_worst`, `ms_mean`); the 100-page run adds its
// figures as ratios to the 1-page run's (`median_vs_1_page`, `p99_vs_1_page`), which show
// whether a key's cost grows with the document, and `p99_vs_tick`, its 99th percentile
// over the update timer's period. The time of an iteration is that of all 1,000 keys.
//
// BM_RepaintUnchanged: the same tick and repaint without a key, on the 100-page document.

#include "ShownControl.h"

#include "richtext/control/RXUpdateTimer.h"
#include "support/richtext/ForwardingHost.h"

#include <QApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr int kTypedKeys = 1000;
const QString kTypedSentence = QStringLiteral("strike reported near the mill ");

// The 1-page run's figures, for the 100-page run's ratios.
std::optional<LatencyFigures>& onePageFigures() {
    static std::optional<LatencyFigures> figures;
    return figures;
}

Qt::Key keyOf(QChar character) {
    if (character >= QLatin1Char('a') && character <= QLatin1Char('z'))
        return Qt::Key(Qt::Key_A + (character.unicode() - 'a'));
    return Qt::Key_Space;
}

void typeKey(RichText& control, QChar character) {
    const Qt::Key key = keyOf(character);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
    QApplication::sendEvent(&control, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
    QApplication::sendEvent(&control, &release);
}

// Each step's seconds, the step run `count` times: a tick and a repaint after `before`.
std::vector<double> timedRepaints(ShownControl& shown, int count, const std::function<void(int)>& before) {
    std::vector<double> seconds;
    seconds.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        before(i);
        shown.tick();
        shown.control().repaint();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return seconds;
}

void setLatencyCounters(benchmark::State& state, const LatencyFigures& figures) {
    state.counters["ms_median"] = figures.median;
    state.counters["ms_p99"] = figures.p99;
    state.counters["ms_worst"] = figures.worst;
    state.counters["ms_mean"] = figures.mean;
}

// The figures of the last iteration; none (the run marked as failed) when the typing did
// not all arrive.
std::optional<LatencyFigures> typeIntoPages(benchmark::State& state, qint64 pages) {
    std::optional<LatencyFigures> figures;
    for (auto _ : state) {
        ShownControl shown(pages);
        ForwardingHost::install(shown.control());
        const qint64 before = shown.doc().getText().size();
        state.counters["pages"] = double(shown.pageCount());
        state.counters["caret_page"] = double(shown.caretPage());
        const std::vector<double> seconds = timedRepaints(shown, kTypedKeys, [&](int i) {
            typeKey(shown.control(), kTypedSentence.at(i % kTypedSentence.size()));
        });
        double total = 0;
        for (const double s : seconds)
            total += s;
        state.SetIterationTime(total);
        if (shown.doc().getText().size() != before + kTypedKeys) {
            state.SkipWithError("not every key was typed");
            return std::nullopt;
        }
        figures = latencyFigures(seconds);
    }
    if (figures)
        setLatencyCounters(state, *figures);
    return figures;
}

void BM_KeystrokeOnePage(benchmark::State& state) {
    onePageFigures() = typeIntoPages(state, 1);
}

void BM_KeystrokeHundredPages(benchmark::State& state) {
    const std::optional<LatencyFigures> figures = typeIntoPages(state, 100);
    if (!figures)
        return;
    state.counters["p99_vs_tick"] = figures->p99 / double(RXUpdateTimer::kPeriodMs);
    if (const std::optional<LatencyFigures>& small = onePageFigures(); small && small->median > 0) {
        state.counters["median_vs_1_page"] = figures->median / small->median;
        state.counters["p99_vs_1_page"] = figures->p99 / small->p99;
    }
}

void BM_RepaintUnchanged(benchmark::State& state) {
    ShownControl shown(100);
    std::vector<double> seconds;
    for (auto _ : state) {
        seconds = timedRepaints(shown, kTypedKeys, [](int) {});
        double total = 0;
        for (const double s : seconds)
            total += s;
        state.SetIterationTime(total);
    }
    setLatencyCounters(state, latencyFigures(seconds));
}

// The 1-page run first: the 100-page run divides by it.
BENCHMARK(BM_KeystrokeOnePage)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeHundredPages)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintUnchanged)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
