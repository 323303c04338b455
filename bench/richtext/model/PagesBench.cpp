/*
 * Builds one large document on first use and shares it between the benchmarks, which compose,
 * edit, draw and print that same object. Composing marks everything dirty first, while the typing
 * benchmark edits one paragraph and composes without that marking, so its cost can be set against
 * a full pass. Because the document and its control outlive each benchmark, a change such as the
 * zoom carries over to the next one unless it is put back.
 */
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXParagraphProxy.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"
#include "richtext/model/RXUtilities.h"
#include "support/FakeRichTextControl.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

// A document of about 100 pages in page view with the machine's Liberation fonts: 2,500
// paragraphs of runs in two fonts and three sizes with tabs, ten pictures and five page
// breaks. Full composition (`pages` and pages per second), recomposition after one
// character typed into a paragraph on page 50 (`vs_full`: its time over the full
// composition's), every page drawn into the display picture at zoom 1 and at 50 % (shrunk
// smoothly), and every page printed to PDF (pages per second). Typing that costs a sizeable share of a full
// composition would mark an incremental path that re-places the whole document.

namespace {

// The picture and page break intervals are whole-number quotients of these counts, so neither of
// the other two may be zero or exceed kParagraphs: an interval of zero would make the remainder
// below undefined.
constexpr int kParagraphs = 2500;
constexpr int kPictures = 10;
constexpr int kPageBreaks = 5;

double pageSeconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

struct BenchDocument {
    // Declared before the document, which keeps a pointer to it, so that it is destroyed after the
    // document.
    FakeRichTextControl control;
    std::unique_ptr<RXDocument> document;

    BenchDocument() {
        RXUtilities::initialize();
        control.mode = 0;
        control.displayWidth = 700;
        control.displayHeight = 800;
        document = std::make_unique<RXDocument>(&control);
        control.doc = document.get();
        const QString fonts[] = {QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Serif")};
        const qint64 sizes[] = {10, 11, 12};
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(QColor(40, 120, 200));
        for (int i = 0; i < kParagraphs; ++i) {
            auto paragraph = document->addNewParagraph();
            paragraph->items.clear();
            paragraph->setAfterSpace(0.0);
            for (int r = 0; r < 2; ++r) {
                auto run = std::make_shared<RXStyleRun>(
                    &control, QStringLiteral("Strike %1, station %2 ").arg(i).arg(r),
                    true, -1);
                // Font and size step at different periods: paragraph 0 has Sans 10 then Serif 11,
                // paragraph 1 Serif 11 then Sans 12, and the pattern repeats every six paragraphs.
                run->setFont(fonts[(i + r) % 2]);
                run->setFontSize(sizes[(i + r) % 3]);
                paragraph->addObjectFast(run);
                if (r == 0)
                    paragraph->addObjectFast(std::make_shared<RXTab>(&control, true));
            }
            // With an interval of 250 the pictures fall in the middle of each stretch, at
            // paragraphs 125, 375 and so on to 2375.
            if (i % (kParagraphs / kPictures) == kParagraphs / kPictures / 2)
                paragraph->addObjectFast(std::make_shared<RXPicture>(&control, picture, true, false));
            // With an interval of 500 the breaks land on paragraphs 499, 999, 1499, 1999 and 2499,
            // the last one being the final paragraph.
            if (i % (kParagraphs / kPageBreaks) == kParagraphs / kPageBreaks - 1)
                paragraph->setPageBreak(true);
            // Positions are brought up to date once, after the last item is in, rather than after
            // each addition.
            paragraph->makeDirty();
            paragraph->updatePositions(true);
        }
        composeAll();
        document->adjustClippingPage();
    }

    // Both kinds of mark are set before composing so that earlier results are not reused; without
    // them a repeated call would not measure a full composition.
    void composeAll() {
        document->markAllParagraphsDirty();
        document->markAllPagesDirty();
        document->compose();
    }
};

// A function-local static is built at the first call, when main has already created the GUI
// application that fonts need; a namespace-scope object would be built before main.
BenchDocument& benchDocument() {
    static BenchDocument built;
    return built;
}

void BM_PagesComposeAll(benchmark::State& state) {
    BenchDocument& bench = benchDocument();
    for (auto _ : state)
        bench.composeAll();
    const double pages = double(bench.document->getNumberOfPages());
    state.counters["pages"] = pages;
    // The rate divides the total by the elapsed time: 100 pages over 20 iterations in 2 seconds
    // give 1000.
    state.counters["pages_per_second"] = benchmark::Counter(pages * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PagesRecomposeAfterTyping(benchmark::State& state) {
    BenchDocument& bench = benchDocument();
    RXDocument& document = *bench.document;
    // This untimed pass settles the shared document at the current zoom, so the timed one after it
    // starts from an already composed state.
    bench.composeAll();
    const auto full0 = std::chrono::steady_clock::now();
    bench.composeAll();
    const double full = pageSeconds(std::chrono::steady_clock::now() - full0);
    // Page indexes start at 0; a document of 30 pages would use index 29 instead of 50.
    const auto page = document.getPage(std::min<qint64>(50, document.getNumberOfPages() - 1));
    RXParagraph& paragraph = *page->getParagraph(page->getParagraphCount() / 2)->getParent();
    double typing = 0;
    bool insert = true;
    // Taken once, before any edit, so each insertion goes to the same offset; the deletion passes
    // the offset just after the typed letter, 21 for an insertion at 20.
    const qint64 at = paragraph.getLength() / 2;
    for (auto _ : state) {
        // Typed, then taken back, so that every turn starts from the same document.
        if (insert) {
            paragraph.insertString(at, QStringLiteral("x"));
        } else {
            paragraph.deleteCharacter(at + 1);
            paragraph.makeDirty();
        }
        paragraph.setComposeLinesHint(at);
        insert = !insert;
        // The clock starts after the edit and the hint, so only the composition is counted; the
        // registration's UseManualTime makes the library use this figure.
        const auto t0 = std::chrono::steady_clock::now();
        document.compose();
        const double elapsed = pageSeconds(std::chrono::steady_clock::now() - t0);
        typing += elapsed;
        state.SetIterationTime(elapsed);
    }
    // Mean time per turn over one full pass: 0.5 s over 100 turns against 0.1 s gives 0.05.
    state.counters["vs_full"] = full > 0 ? typing / double(state.iterations()) / full : 0;
}

void drawAllAt(benchmark::State& state, double zoom) {
    BenchDocument& bench = benchDocument();
    RXDocument& document = *bench.document;
    // The zoom reaches the drawing through the control, as the draw call below passes 1.0 in
    // either case; it is set before composing, which stays outside the timed loop.
    bench.control.scale = zoom;
    bench.composeAll();
    for (auto _ : state) {
        QPainter g(bench.control.getDisplay());
        for (qint64 i = 0; i < document.getNumberOfPages(); ++i)
            document.getPage(i)->drawPageViewMode(&g, &document, 0, 0, &document.getInsertionPoint(), false, 1.0);
    }
    bench.control.scale = 1.0;
    state.counters["pages_per_second"] = benchmark::Counter(
        double(document.getNumberOfPages()) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PagesDrawAll(benchmark::State& state) {
    drawAllAt(state, 1.0);
}

void BM_PagesDrawAllAtHalfZoom(benchmark::State& state) {
    drawAllAt(state, 0.5);
}

void BM_PagesPrintToPdf(benchmark::State& state) {
    BenchDocument& bench = benchDocument();
    RXDocument& document = *bench.document;
    RXDocument::PrinterSetup setup;
    // Lengths are in dots at 600 per inch and must agree with the writer's resolution: the paper
    // is 8.5 by 11 inches, the printable area 8 by 10.5, and the offsets of -150 are the
    // quarter-inch margin left on each side.
    setup.horizontalResolution = 600;
    setup.printableWidth = 4800;
    setup.printableHeight = 6300;
    setup.paperWidth = 5100;
    setup.paperHeight = 6600;
    setup.paperLeft = -150;
    setup.paperTop = -150;
    qint64 printed = 0;
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QPdfWriter writer(&out);
        writer.setResolution(600);
        QPainter g(&writer);
        document.print(g, setup, 0, 1000);
        // Ending the painter finishes the PDF, so the buffer holds the whole output when its size
        // is read.
        g.end();
        printed += document.getNumberOfPages();
        benchmark::DoNotOptimize(out.data().size());
    }
    // The pages were already summed over the iterations, so no multiplication by their number is
    // needed here.
    state.counters["pages_per_second"] = benchmark::Counter(double(printed), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_PagesComposeAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagesRecomposeAfterTyping)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagesDrawAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagesDrawAllAtHalfZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagesPrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);
