// Resident memory per empty paragraph and per style run: the peak a document's load raises
// the resident memory by, composed and every page drawn, over the number of paragraphs or
// runs, each measured in a child process of its own so that nothing run before counts.
// The document is measured as a user's is: in a control that has already shown one, so the
// figure leaves out what the first document of a process costs once whatever it holds (the
// control's display, Qt's fonts and glyph caches); that part is `first_use_MB`. The input
// text is the caller's and is held before the load starts.
// BM_MemoryEmptyParagraphsRtf loads "\par" repeated, BM_MemoryEmptyParagraphsXml that many
// empty paragraph elements without attributes, BM_MemoryEmptyParagraphsOwnXml the XML that
// getXML writes for that many empty paragraphs, BM_MemoryAlternatingRuns one paragraph of
// that many runs that alternate between bold and plain. `bytes_per_item` is the figure,
// `peak_MB` the whole peak and `input_MB` the input's size; a load that does not give the
// paragraphs counted on is reported as an error.
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXUtilities.h"
#include "support/FakeRichTextControl.h"
#include "support/PeakMemory.h"

#include <QFile>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

// The test double keeps a log of every call the document makes on its control; the
// program's control keeps none, so the figures leave that log out.
class QuietControl final : public FakeRichTextControl {
public:
    void callDrawLine(RXParagraphProxy*, RXLine&, QPainter&, bool, qint64, qint64, double, double, qint64, qint64,
                      qint64, bool, double) override {}
    void callInsertionPointChangedEvent(const RXInsertionOffset&, RXInsertionOffset&) override {}
    void update(bool, bool) override {}
    std::shared_ptr<RXPage> callNewPage() override { return nullptr; }
    void callPrePageDraw(QPainter&, RXPage&, bool, double) override {}
    void callPostPageDraw(QPainter&, RXPage&, bool, double) override {}
};

// Loads the input into a new document of `control`, composes it whole and draws every page,
// as a control does; answers the number of paragraphs loaded.
qint64 loadComposeAndDraw(QuietControl& control, const std::function<void(RXDocument&)>& load) {
    RXDocument document(&control);
    control.doc = &document;
    document.deleteAll();
    load(document);
    document.markAllParagraphsDirty();
    document.markAllPagesDirty();
    document.compose();
    {
        QPainter g(control.getDisplay());
        for (qint64 i = 0; i < document.getNumberOfPages(); ++i)
            document.getPage(i)->drawPageViewMode(&g, &document, 0, 0, &document.getInsertionPoint(), false, 1.0);
    }
    control.doc = nullptr;
    return document.getParagraphCount();
}

// A control as a window shows it: page view in a 700 x 800 display.
void setUpControl(QuietControl& control) {
    control.mode = 0;
    control.displayWidth = 700;
    control.displayHeight = 800;
}

// Small documents from both readers, shown and dropped: what a process takes once, on the
// first document it shows, is taken by them.
void showSmallDocuments(QuietControl& control) {
    loadComposeAndDraw(control, [](RXDocument& d) { d.setRTF(QByteArray("{\\rtf1 {\\b a}\\par b}")); });
    loadComposeAndDraw(control, [](RXDocument& d) { d.setXML(d.getXML()); });
}

struct Peaks {
    long firstUse;
    long document;
    qint64 paragraphs;
};

void report(benchmark::State& state, qint64 items, qint64 paragraphs, qsizetype inputBytes,
            const std::function<void(RXDocument&)>& load) {
    Peaks peaks{-1, -1, -1};
    for (auto _ : state) {
        peaks = inChildProcess(
            [&] {
                RXUtilities::initialize();
                Peaks measured{};
                measured.firstUse = peakFromHere([] {
                    QuietControl first;
                    setUpControl(first);
                    showSmallDocuments(first);
                });
                QuietControl control;
                setUpControl(control);
                showSmallDocuments(control);
                measured.document = peakFromHere([&] { measured.paragraphs = loadComposeAndDraw(control, load); });
                return measured;
            },
            Peaks{-1, -1, -1});
    }
    if (peaks.paragraphs != paragraphs)
        state.SkipWithError("the input did not load as that many paragraphs");
    state.counters["bytes_per_item"] = double(peaks.document) / double(items);
    state.counters["peak_MB"] = double(peaks.document) / 1e6;
    state.counters["first_use_MB"] = double(peaks.firstUse) / 1e6;
    state.counters["input_MB"] = double(inputBytes) / 1e6;
}

void BM_MemoryEmptyParagraphsRtf(benchmark::State& state) {
    const qint64 count = state.range(0);
    QByteArray rtf = "{\\rtf1 ";
    // The text after the last paragraph mark is a paragraph too.
    rtf += QByteArray("\\par ").repeated(count - 1);
    rtf += "}";
    report(state, count, count, rtf.size(), [&](RXDocument& d) { d.setRTF(rtf); });
}

void BM_MemoryEmptyParagraphsXml(benchmark::State& state) {
    const qint64 count = state.range(0);
    const QString xml = QStringLiteral("<root><Paragraphs>") +
                        QStringLiteral("<RXParagraph><RXStyleRun/></RXParagraph>").repeated(count) +
                        QStringLiteral("</Paragraphs></root>");
    report(state, count, count, xml.toUtf8().size(), [&](RXDocument& d) { d.setXML(xml); });
}

// The XML the program itself writes for that many empty paragraphs, read back.
void BM_MemoryEmptyParagraphsOwnXml(benchmark::State& state) {
    const qint64 count = state.range(0);
    QString xml;
    {
        RXUtilities::initialize();
        QuietControl control;
        RXDocument document(&control);
        control.doc = &document;
        document.deleteAll();
        document.setRTF(QByteArray("{\\rtf1 ") + QByteArray("\\par ").repeated(count - 1) + QByteArray("}"));
        xml = document.getXML();
    }
    report(state, count, count, xml.toUtf8().size(), [&](RXDocument& d) { d.setXML(xml); });
}

void BM_MemoryAlternatingRuns(benchmark::State& state) {
    const qint64 count = state.range(0);
    QByteArray rtf = "{\\rtf1 ";
    rtf += QByteArray("{\\b a}{b}").repeated(count / 2);
    rtf += "}";
    report(state, count, 1, rtf.size(), [&](RXDocument& d) { d.setRTF(rtf); });
}

} // namespace

BENCHMARK(BM_MemoryEmptyParagraphsRtf)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_MemoryEmptyParagraphsXml)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_MemoryEmptyParagraphsOwnXml)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_MemoryAlternatingRuns)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);
