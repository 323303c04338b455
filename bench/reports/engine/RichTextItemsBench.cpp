// A report page of 20 rich-text items beside the same page of 20 text items of the same
// size and words, drawn by the screen and printer renderer at scale 1 (the viewer), at the
// preview's 50 % and at 300 dpi (a printed sheet): the time per item, and the rich-text
// item's time as a ratio to the text item's (counter "ratio" of the rich-text runs, computed
// against the text run at the same scale). Every rich-text item reads its source, composes
// and paints again at every rendering, as the viewer and the printer do. The figures go
// into the benchmark's output; no test times them.

#include "reports/engine/model/Page.h"
#include "reports/engine/model/RTFTextItem.h"
#include "reports/engine/model/TextItem.h"
#include "reports/engine/render/GraphicsRenderer.h"
#include "reports/engine/render/richtext/GraphicsRendererRichText.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

namespace {

using namespace PXR_Pagrin;

constexpr int kItems = 20;

QString wordsOf(int i) {
    return QStringLiteral("Strike %1 reported 12 km north east of the station, moving fast").arg(i);
}

std::shared_ptr<Page> pageOf(bool richText) {
    auto page = std::make_shared<Page>(612, 792);
    for (int i = 0; i < kItems; ++i) {
        const double top = 36 + i * 36;
        if (richText)
            page->Append(std::make_shared<RTFTextItem>(
                QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 %1\\par}").arg(wordsOf(i)), 36, top,
                540, 30));
        else
            page->Append(std::make_shared<TextItem>(wordsOf(i), 36, top, 540, 30));
    }
    return page;
}

// Seconds per item of the text runs, by scale, for the rich-text runs' ratio.
std::map<double, double>& textSecondsPerItem() {
    static std::map<double, double> seconds;
    return seconds;
}

void drawPage(benchmark::State& state, bool richText, double scale) {
    const auto page = pageOf(richText);
    QImage picture(int(612 * scale), int(792 * scale), QImage::Format_ARGB32_Premultiplied);
    View view;
    view.Scale = scale;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QPainter g(&picture);
        GraphicsRenderer renderer(&g);
        page->Render(&renderer, view);
        g.end();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perItem = total / double(state.iterations()) / kItems;
    state.counters["ms_per_item"] = perItem * 1000.0;
    if (!richText)
        textSecondsPerItem()[scale] = perItem;
    else if (textSecondsPerItem().count(scale) && textSecondsPerItem()[scale] > 0)
        state.counters["ratio"] = perItem / textSecondsPerItem()[scale];
}

void BM_TextItemsOnScreen(benchmark::State& state) {
    drawPage(state, false, 1.0);
}
void BM_RichTextItemsOnScreen(benchmark::State& state) {
    drawPage(state, true, 1.0);
}
void BM_TextItemsInPreviewAtHalf(benchmark::State& state) {
    drawPage(state, false, 0.5);
}
void BM_RichTextItemsInPreviewAtHalf(benchmark::State& state) {
    drawPage(state, true, 0.5);
}
void BM_TextItemsPrinted300dpi(benchmark::State& state) {
    drawPage(state, false, 300.0 / 72.0);
}
void BM_RichTextItemsPrinted300dpi(benchmark::State& state) {
    drawPage(state, true, 300.0 / 72.0);
}

// Text runs first: the rich-text runs divide by them.
BENCHMARK(BM_TextItemsOnScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichTextItemsOnScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextItemsInPreviewAtHalf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichTextItemsInPreviewAtHalf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextItemsPrinted300dpi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichTextItemsPrinted300dpi)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    GraphicsRendererRichText::install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
