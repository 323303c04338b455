// XML and RTF text pasted on the first line of a document that already holds a quarter as
// much text, all of it after the caret, as the control pastes them (RXDocument::insertXml,
// RXDocument::insertRtfString) and then composed. The pasted text is the document's own XML
// or RTF of short lines of words, one paragraph a line.
//
// BM_PasteXmlInFrontOfText/1 and /4, BM_PasteRtfInFrontOfText/1 and /4: 1 MB and 4 MB of
// plain text's worth of lines. Each reports `MB`, `paragraphs` of the document after the
// paste and `pasted_bytes`; the 4 MB run adds `ratio_4x`, its time over the 1 MB run's:
// about 4 when the paste takes time linear in its size. Machine-independent figures: run one
// case under callgrind with --toggle-collect='pasteAndCompose*'.
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXUtilities.h"
#include "support/FakeRichTextControl.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <random>

namespace {

const char* const kPastedWords[] = {
    "lightning", "alarm",   "station", "strike",  "distance", "kilometres", "storm",   "cell",
    "the",       "of",      "and",     "a",       "to",       "within",     "sensor",  "field",
    "mill",      "reading", "clear",   "warning", "zone",     "after",      "minutes", "thunder",
};

// About `bytes` characters of lines of 4 to 15 words, each ended by a line end.
QString pastedLines(qint64 bytes, std::uint32_t seed) {
    std::mt19937 engine(seed);
    QString text;
    text.reserve(bytes + 128);
    while (text.size() < bytes) {
        const std::uint32_t words = 4 + engine() % 12;
        for (std::uint32_t w = 0; w < words; ++w) {
            if (w > 0)
                text += QLatin1Char(' ');
            text += QLatin1String(kPastedWords[engine() % std::size(kPastedWords)]);
        }
        text += QLatin1Char('\n');
    }
    return text;
}

struct PasteDocument {
    PasteDocument() : document(&control) {
        RXUtilities::initialize();
        control.doc = &document;
        document.deleteAll();
    }
    FakeRichTextControl control;
    RXDocument document;
};

enum class Format { Xml, Rtf };

// The document's own XML or RTF of the lines.
QByteArray pasted(Format format, qint64 bytes) {
    PasteDocument source;
    source.document.setText(pastedLines(bytes, 41));
    return format == Format::Xml ? source.document.getXML().toUtf8() : source.document.getRTF();
}

// Kept out of line so that an instruction count can be taken over it alone.
[[gnu::noinline]] void pasteAndCompose(RXDocument& document, Format format, const QByteArray& text) {
    if (format == Format::Xml)
        document.insertXml(QString::fromUtf8(text), false, false);
    else
        document.insertRtfString(text);
    document.compose();
}

std::optional<double>& oneMegabyteSeconds(Format format) {
    static std::optional<double> seconds[2];
    return seconds[format == Format::Xml ? 0 : 1];
}

void pasteInFront(benchmark::State& state, Format format) {
    const qint64 megabytes = state.range(0);
    const QByteArray text = pasted(format, megabytes * 1024 * 1024);
    const QString held = pastedLines(megabytes * 1024 * 1024 / 4, 7);
    double seconds = 0;
    qint64 paragraphs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<PasteDocument>();
        target->document.setText(held);
        target->document.compose();
        target->document.setInsertionPoint(0, 0, false);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        pasteAndCompose(target->document, format, text);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        paragraphs = target->document.getParagraphCount();
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.counters["MB"] = double(megabytes);
    state.counters["paragraphs"] = double(paragraphs);
    state.counters["pasted_bytes"] = double(text.size());
    if (megabytes == 1)
        oneMegabyteSeconds(format) = seconds;
    else if (megabytes == 4 && oneMegabyteSeconds(format))
        state.counters["ratio_4x"] = seconds / *oneMegabyteSeconds(format);
}

void BM_PasteXmlInFrontOfText(benchmark::State& state) {
    pasteInFront(state, Format::Xml);
}
BENCHMARK(BM_PasteXmlInFrontOfText)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PasteRtfInFrontOfText(benchmark::State& state) {
    pasteInFront(state, Format::Rtf);
}
BENCHMARK(BM_PasteRtfInFrontOfText)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
