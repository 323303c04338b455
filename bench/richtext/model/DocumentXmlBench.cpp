// A whole document saved as the editor's XML (RXDocument::getXML) and loaded from it
// (RXDocument::setXML): a generated document of about 100 pages, 2,500 paragraphs of a line
// of runs in two fonts and three sizes, tabs, ten pictures and five page breaks. Each
// reports its speed over the XML text's UTF-8 bytes (MB_per_s) and the text's size (MB).
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"
#include "richtext/model/RXUtilities.h"
#include "support/FakeRichTextControl.h"

#include <QImage>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kDocumentParagraphs = 2500;
constexpr int kPictureEvery = kDocumentParagraphs / 10;
constexpr int kPageBreakEvery = kDocumentParagraphs / 5;

// A control that takes pictures, and its document filled as described above.
struct GeneratedDocument {
    FakeRichTextControl control;
    std::unique_ptr<RXDocument> document;

    GeneratedDocument() {
        RXUtilities::initialize();
        control.allowPictures = true;
        document = std::make_unique<RXDocument>(&control);
        control.doc = document.get();
    }

    void fill() {
        const QStringList fonts{QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Serif")};
        const qint64 sizes[] = {10, 12, 14};
        const QString words = QStringLiteral("strike at %1 km; ");
        QImage pixels(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x)
                pixels.setPixel(x, y, qRgb(x * 4, y * 5, (x + y) * 2));
        for (int i = 0; i < kDocumentParagraphs; ++i) {
            const auto paragraph = document->addNewParagraph();
            paragraph->clearItems(-1);
            for (int r = 0; r < 4; ++r) {
                auto run = std::make_shared<RXStyleRun>(&control, words.arg(i * 4 + r), true, -1);
                run->setFont(fonts[(i + r) % 2]);
                run->setFontSize(sizes[(i + r) % 3]);
                if (r == 1)
                    run->changeStyle(1, true);
                paragraph->addObject(run);
                if (r == 1 && i % 4 == 0)
                    paragraph->addObject(std::make_shared<RXTab>(&control, true));
            }
            if (i % kPictureEvery == kPictureEvery / 2)
                paragraph->addObject(std::make_shared<RXPicture>(&control, pixels, true, false));
            if (i % kPageBreakEvery == kPageBreakEvery - 1)
                paragraph->setPageBreak(true);
        }
    }
};

void BM_DocumentGetXML(benchmark::State& state) {
    GeneratedDocument generated;
    generated.fill();
    // The first save merges runs and fills the pictures' caches; the saves timed here are
    // those of a document saved before, as the control's undo snapshots are.
    qsizetype bytes = generated.document->getXML().toUtf8().size();
    for (auto _ : state) {
        const QString text = generated.document->getXML();
        benchmark::DoNotOptimize(text.size());
    }
    state.counters["MB"] = double(bytes) / 1e6;
    state.counters["MB_per_s"] =
        benchmark::Counter(double(bytes) / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DocumentGetXML)->Unit(benchmark::kMillisecond);

void BM_DocumentSetXML(benchmark::State& state) {
    GeneratedDocument source;
    source.fill();
    const QString text = source.document->getXML();
    const qsizetype bytes = text.toUtf8().size();
    GeneratedDocument target;
    for (auto _ : state) {
        target.document->setXML(text);
        benchmark::DoNotOptimize(target.document->getParagraphCount());
    }
    if (target.document->getParagraphCount() != kDocumentParagraphs)
        state.SkipWithError("the loaded document lost paragraphs");
    state.counters["MB"] = double(bytes) / 1e6;
    state.counters["MB_per_s"] =
        benchmark::Counter(double(bytes) / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DocumentSetXML)->Unit(benchmark::kMillisecond);

} // namespace
