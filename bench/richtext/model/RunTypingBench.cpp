#include "richtext/model/RXStyleRun.h"
#include "support/FakeRichTextControl.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <chrono>

// Typing into a style run: 10,000 characters inserted one at a time through the run's
// insertText, each right behind the one before, at the end of the run and at a fixed
// place inside a run of 10,000 characters. Each reports the time per character and
// `vs_qstring`, the time of the run's insertions divided by that of inserting the same
// characters one by one into a plain QString at the same offsets (measured alternately
// in the same run). A ratio that grows with the run's length would mark a typing path
// that copies more than the plain string does.

namespace {

constexpr int kCharacters = 10000;

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void typeInto(benchmark::State& state, qsizetype startLength, qsizetype place) {
    FakeRichTextControl control;
    double runTime = 0;
    double plainTime = 0;
    for (auto _ : state) {
        RXStyleRun run(&control, QString(startLength, QLatin1Char('x')), true, -1);
        run.setPosition(1);
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kCharacters; ++i)
            run.insertText(place + i, QStringLiteral("a"));
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(run.text.constData());

        QString plain(startLength, QLatin1Char('x'));
        const auto t2 = std::chrono::steady_clock::now();
        for (int i = 0; i < kCharacters; ++i)
            plain.insert(place + i, QLatin1Char('a'));
        const auto t3 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(plain.constData());
        runTime += seconds(t1 - t0);
        plainTime += seconds(t3 - t2);
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
    state.counters["vs_qstring"] = plainTime > 0 ? runTime / plainTime : 0;
}

void BM_RunTypingAtTheEnd(benchmark::State& state) {
    typeInto(state, 0, 0);
}

void BM_RunTypingInsideALongRun(benchmark::State& state) {
    typeInto(state, kCharacters, kCharacters / 2);
}

} // namespace

BENCHMARK(BM_RunTypingAtTheEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunTypingInsideALongRun)->Unit(benchmark::kMillisecond);
