// The document's RTF transfer. BM_SetRtf loads a 1 MB RTF that the document's own writer
// made (about 5,000 paragraphs of runs in three fonts, four sizes and four colours, with
// accented, euro and CJK characters that the writer escapes, tabs and a few PNG pictures)
// into an emptied document: MB/s, and `vs_counting_parse`, the time of a load divided by the
// RTF library's parse of the same bytes with a listener that only counts events (measured
// alternately in the same run), which is the builder's share. BM_InsertRtfInTheMiddle
// inserts the same text with insertRtfString into the middle of a paragraph halfway down a
// document of 2,500 paragraphs: MB/s. BM_GetRtf writes that document's RTF: MB/s of RTF
// written. `rtf_bytes` and `paragraphs` give the text's size.
//
// The BM_Growth... benchmarks load one crafted shape of RTF at two sizes and report the
// time of each (ms_small, ms_large, the large twice the small) and their ratio (ratio_2x),
// each the best of the iterations: near 2 for a load linear in its input, near 4 for one
// in its square. Shapes: paragraph marks alone into an emptied document, and the same
// inserted with insertRtfString in the middle of a document of 2,000 paragraphs.
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"
#include "richtext/model/RXUtilities.h"
#include "richtext/rtf/RTFReader.h"
#include "support/ChildProcess.h"
#include "support/FakeRichTextControl.h"

#include <QImage>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

constexpr qint64 kTransferParagraphs = 5000;
constexpr qint64 kTransferPictures = 5;

// A document on its own fake control, pictures allowed, emptied as a control empties it.
struct TransferDocument {
    TransferDocument() : document(&control) {
        control.allowPictures = true;
        control.doc = &document;
        document.deleteAll();
    }
    FakeRichTextControl control;
    RXDocument document;
};

std::shared_ptr<RXStyleRun> transferRun(IRichTextControl& control, const QString& text, qint64 k) {
    static const QStringList fonts = {QStringLiteral("Arial"), QStringLiteral("Times New Roman"),
                                      QStringLiteral("Courier New")};
    static const qint64 sizes[] = {10, 12, 14, 18};
    static const quint32 colours[] = {0x000000, 0xC00000, 0x0060A0, 0x208020};
    auto run = std::make_shared<RXStyleRun>(&control, text, true, -1);
    run->setFont(fonts[k % fonts.size()]);
    run->setFontSize(sizes[k % 4]);
    run->bold = k % 3 == 0;
    run->italic = k % 5 == 0;
    run->changeColor(colours[k % 4]);
    return run;
}

QImage transferPicture(int seed) {
    QImage image(48, 32, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 5 + seed) & 0xFF, (y * 7) & 0xFF, (x * y + seed) & 0xFF));
    return image;
}

// The document the benchmarks load and write, made once.
TransferDocument& sourceDocument() {
    static TransferDocument* made = [] {
        auto* source = new TransferDocument;
        RXDocument& document = source->document;
        IRichTextControl& control = source->control;
        document.clearParagraphs();
        const QString words[] = {
            QStringLiteral("Lightning alarm at the station, "),
            QStringLiteral("caf\u00E9 d\u00E9j\u00E0 vu \u20AC 12,50 "),
            QStringLiteral("\u96F7\u96FB\u8B66\u5831 "),
            QStringLiteral("strike distance \u00B1 3 km; "),
        };
        for (qint64 i = 0; i < kTransferParagraphs; ++i) {
            auto paragraph = document.addNewParagraph();
            paragraph->clearItems(-1);
            for (qint64 k = 0; k < 3; ++k) {
                paragraph->addObjectFast(transferRun(control, words[(i + k) % 4], i + k));
                if (k == 1)
                    paragraph->addObjectFast(std::make_shared<RXTab>(&control, true));
            }
            paragraph->updatePositions(false);
            if (i % (kTransferParagraphs / kTransferPictures) == kTransferParagraphs / kTransferPictures / 2)
                paragraph->insertPicture(paragraph->getLength(), transferPicture(int(i)));
        }
        return source;
    }();
    return *made;
}

const QByteArray& sourceRtf() {
    static const QByteArray rtf = sourceDocument().document.getRTF();
    return rtf;
}

qint64 countingParse(const QByteArray& rtf) {
    RTFReader reader;
    qint64 events = 0;
    reader.TextSegment = [&](const QByteArray&) { ++events; };
    reader.EscapedCharacter = [&](const QByteArray&) { ++events; };
    reader.NewParagraph = [&] { ++events; };
    reader.AddPicture = [&](const QImage&) { ++events; };
    reader.parse(rtf);
    return events;
}

void BM_SetRtf(benchmark::State& state) {
    RXUtilities::initialize();
    const QByteArray& rtf = sourceRtf();
    double loading = 0;
    double parsing = 0;
    qint64 paragraphs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<TransferDocument>();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        target->document.setRTF(rtf);
        const auto loaded = std::chrono::steady_clock::now();
        paragraphs = target->document.getParagraphCount();
        state.PauseTiming();
        target.reset();
        const auto parseStart = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(countingParse(rtf));
        const auto parsed = std::chrono::steady_clock::now();
        state.ResumeTiming();
        loading += std::chrono::duration<double>(loaded - start).count();
        parsing += std::chrono::duration<double>(parsed - parseStart).count();
    }
    state.SetBytesProcessed(qint64(state.iterations()) * rtf.size());
    state.counters["vs_counting_parse"] = parsing > 0 ? loading / parsing : 0;
    state.counters["rtf_bytes"] = double(rtf.size());
    state.counters["paragraphs"] = double(paragraphs);
}
BENCHMARK(BM_SetRtf)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_InsertRtfInTheMiddle(benchmark::State& state) {
    RXUtilities::initialize();
    const QByteArray& rtf = sourceRtf();
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<TransferDocument>();
        for (qint64 i = 0; i < 2500; ++i)
            target->document.addNewParagraph()->addText(QStringLiteral("Strike recorded at the station"));
        target->document.setInsertionPoint(1250, 10, false);
        state.ResumeTiming();
        target->document.insertRtfString(rtf);
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(qint64(state.iterations()) * rtf.size());
}
BENCHMARK(BM_InsertRtfInTheMiddle)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_GetRtf(benchmark::State& state) {
    RXUtilities::initialize();
    RXDocument& document = sourceDocument().document;
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray rtf = document.getRTF();
        bytes += rtf.size();
        benchmark::DoNotOptimize(rtf.constData());
    }
    state.SetBytesProcessed(bytes);
    state.counters["rtf_bytes"] = double(sourceRtf().size());
}
BENCHMARK(BM_GetRtf)->Unit(benchmark::kMillisecond)->MinTime(2.0);

enum class RtfLoad { SetIntoEmptied, InsertInTheMiddle };

double secondsToLoad(const QByteArray& rtf, RtfLoad load) {
    TransferDocument target;
    if (load == RtfLoad::InsertInTheMiddle) {
        for (qint64 i = 0; i < 2000; ++i)
            target.document.addNewParagraph()->addText(QStringLiteral("paragraph text"));
        target.document.setInsertionPoint(1000, 4, false);
    }
    const auto start = std::chrono::steady_clock::now();
    if (load == RtfLoad::SetIntoEmptied)
        target.document.setRTF(rtf);
    else
        target.document.insertRtfString(rtf);
    const auto stop = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(target.document.getParagraphCount());
    return std::chrono::duration<double>(stop - start).count();
}

// secondsToLoad in a child process, so that each size starts from the same memory.
double secondsToLoadApart(const QByteArray& rtf, RtfLoad load) {
    return inChildProcess([&] { return secondsToLoad(rtf, load); }, -1.0);
}

void growthOfParagraphMarks(benchmark::State& state, RtfLoad load) {
    RXUtilities::initialize();
    const auto marks = [](qint64 count) { return "{\\rtf1 " + QByteArray("x\\par ").repeated(count) + "}"; };
    const QByteArray small = marks(50000);
    const QByteArray large = marks(100000);
    double bestSmall = 1e9;
    double bestLarge = 1e9;
    for (auto _ : state) {
        bestSmall = std::min(bestSmall, secondsToLoadApart(small, load));
        bestLarge = std::min(bestLarge, secondsToLoadApart(large, load));
    }
    state.counters["ms_small"] = bestSmall * 1000;
    state.counters["ms_large"] = bestLarge * 1000;
    state.counters["ratio_2x"] = bestLarge / bestSmall;
}

void BM_GrowthParagraphMarksSet(benchmark::State& state) {
    growthOfParagraphMarks(state, RtfLoad::SetIntoEmptied);
}
BENCHMARK(BM_GrowthParagraphMarksSet)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GrowthParagraphMarksInserted(benchmark::State& state) {
    growthOfParagraphMarks(state, RtfLoad::InsertInTheMiddle);
}
BENCHMARK(BM_GrowthParagraphMarksInserted)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
