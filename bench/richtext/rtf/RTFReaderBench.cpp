#include "richtext/rtf/RTFReader.h"
#include "support/PeakMemory.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sys/resource.h>

// Reading RTF. BM_ReadTenMegabytes reads a generated 10 MB text (fonts, sizes, bold, italic,
// colours, escapes, tabs, hyperlink fields, a style sheet and PNG pictures wrapped at 128
// columns) with a listener that counts events. Besides MB/s it reports `vs_brace_count`,
// the time of a read divided by one plain pass over the same bytes that counts braces
// (measured alternately in the same run), and `peak_memory_x`, the reader's peak resident
// memory above the input's, as a multiple of the input (measured once, in a child
// process). The BM_Hostile... benchmarks read 10 MB of input made to be slow; their MB/s
// far below the plain text's would mark a pass that is not linear.
//
// The BM_Growth... benchmarks read one shape of input, each once found to take time in the
// square of its length, at 1, 2 and 4 MB, and report the time of each size (ms_1MB,
// ms_2MB, ms_4MB) and the ratios of the 2 and 4 MB times to the 1 MB time (ratio_2x,
// ratio_4x), each the best of the iterations: near 2 and 4 for a linear read, near 4 and 16
// for a quadratic one.

namespace {

constexpr qsizetype kBytes = 10 * 1000 * 1000;

QByteArray pngHex() {
    QImage image(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, qRgb(x * 16, y * 16, (x * y) & 0xFF));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QByteArray hex = bytes.toHex().toUpper();
    QByteArray wrapped;
    for (qsizetype i = 0; i < hex.size(); i += 128)
        wrapped += hex.mid(i, 128) + "\r\n";
    return wrapped;
}

QByteArray makeDocument() {
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (int f = 0; f < 50; ++f)
        out += "{\\f" + QByteArray::number(f) + "\\fnil\\fcharset0 Font " + QByteArray::number(f) + ";}";
    out += "}\r\n{\\colortbl;";
    for (int c = 0; c < 100; ++c)
        out += "\\red" + QByteArray::number(c * 2) + "\\green" + QByteArray::number(255 - c) + "\\blue" +
               QByteArray::number(c) + ";";
    out += "}\r\n{\\stylesheet{\\s0\\ql\\fs22 Normal;}{\\s1\\qc\\b\\fs32 Title;}{\\s2\\li720\\i Quote;}}\r\n";
    const QByteArray picture = "{\\pict\\pngblip\\picw16\\pich16\r\n" + pngHex() + "}";
    for (int p = 0; out.size() < kBytes; ++p) {
        out += "\\pard\\s" + QByteArray::number(p % 3) + "\\sa120\\f" + QByteArray::number(p % 50) + "\\fs" +
               QByteArray::number(20 + p % 10) +
               " Plain words of a paragraph, {\\b bold} and {\\i italic}, "
               "{\\cf" +
               QByteArray::number(p % 100) +
               " coloured text}, caf\\'e9 \\u8364\\'80 euro\\tab tab, "
               "{\\field{\\*\\fldinst HYPERLINK \"http://example.com/" +
               QByteArray::number(p) + "\"}{\\fldrslt \\ul link}} and more words to make a line.\\par\r\n";
        if (p % 40 == 0)
            out += picture + "\\par\r\n";
    }
    out += "}";
    return out;
}

const QByteArray& document() {
    static const QByteArray bytes = makeDocument();
    return bytes;
}

qint64 readOnce(const QByteArray& rtf, bool applyStyles = true) {
    RTFReader reader(applyStyles);
    qint64 events = 0;
    reader.TextSegment = [&](const QByteArray&) {
        ++events;
    };
    reader.EscapedCharacter = [&](const QByteArray&) {
        ++events;
    };
    reader.CommandSegment = [&](const QByteArray&, const QByteArray&) {
        ++events;
    };
    reader.NewParagraph = [&] {
        ++events;
    };
    reader.GroupStart = [&] {
        ++events;
    };
    reader.GroupEnd = [&] {
        ++events;
    };
    reader.AddPicture = [&](const QImage&) {
        ++events;
    };
    reader.parse(rtf);
    return events;
}

qint64 countBraces(const QByteArray& rtf) {
    qint64 depth = 0;
    for (const char c : rtf) {
        if (c == '{')
            ++depth;
        else if (c == '}')
            --depth;
    }
    return depth;
}

double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ReadTenMegabytes(benchmark::State& state) {
    const QByteArray& rtf = document();
    double readSeconds = 0;
    double braceSeconds = 0;
    for (auto _ : state) {
        readSeconds += secondsOf([&] { benchmark::DoNotOptimize(readOnce(rtf)); });
        state.PauseTiming();
        braceSeconds += secondsOf([&] { benchmark::DoNotOptimize(countBraces(rtf)); });
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * rtf.size());
    state.counters["vs_brace_count"] = readSeconds / braceSeconds;
    state.counters["peak_memory_x"] =
        double(peakAbove([&] { benchmark::DoNotOptimize(readOnce(rtf)); })) / double(rtf.size());
    state.counters["input_MB"] = double(rtf.size()) / 1e6;
}
BENCHMARK(BM_ReadTenMegabytes)->Unit(benchmark::kMillisecond)->UseRealTime();

QByteArray repeatedTo(const QByteArray& prefix, const QByteArray& unit, const QByteArray& suffix) {
    QByteArray out = prefix;
    out.reserve(kBytes + prefix.size() + suffix.size());
    while (out.size() < kBytes)
        out += unit;
    return out + suffix;
}

void readHostile(benchmark::State& state, const QByteArray& rtf) {
    for (auto _ : state)
        benchmark::DoNotOptimize(readOnce(rtf));
    state.SetBytesProcessed(int64_t(state.iterations()) * rtf.size());
    state.counters["peak_memory_x"] =
        double(peakAbove([&] { benchmark::DoNotOptimize(readOnce(rtf)); })) / double(rtf.size());
}

void BM_HostileNestedBraces(benchmark::State& state) {
    static const QByteArray rtf =
        "{\\rtf1 " + QByteArray(kBytes / 2, '{') + "x" + QByteArray(kBytes / 2, '}') + "}";
    readHostile(state, rtf);
}
BENCHMARK(BM_HostileNestedBraces)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HostileSkipCount(benchmark::State& state) {
    static const QByteArray rtf = repeatedTo("{\\rtf1 \\uc2000000000", "\\u65 ", "}");
    readHostile(state, rtf);
}
BENCHMARK(BM_HostileSkipCount)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HostileUnicodeWords(benchmark::State& state) {
    static const QByteArray rtf = repeatedTo("{\\rtf1 \\uc1", "\\u65?", "}");
    readHostile(state, rtf);
}
BENCHMARK(BM_HostileUnicodeWords)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HostileFieldsWithoutResult(benchmark::State& state) {
    static const QByteArray rtf = repeatedTo("{\\rtf1 ", "{\\field{\\*\\fldinst HYPERLINK \"u\"}}", "}");
    readHostile(state, rtf);
}
BENCHMARK(BM_HostileFieldsWithoutResult)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HostileStyleWords(benchmark::State& state) {
    static const QByteArray rtf = [] {
        QByteArray definition;
        for (int i = 0; i < 100000; ++i)
            definition += "\\b\\i ";
        return repeatedTo("{\\rtf1 {\\stylesheet{\\s1 " + definition + "Long;}}", "\\s1 ", "}");
    }();
    readHostile(state, rtf);
}
BENCHMARK(BM_HostileStyleWords)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HostileLongNumbers(benchmark::State& state) {
    static const QByteArray rtf = repeatedTo("{\\rtf1 ", "\\fs123456789012345678901234567890 ", "}");
    readHostile(state, rtf);
}
BENCHMARK(BM_HostileLongNumbers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HostileTopLevelGroups(benchmark::State& state) {
    static const QByteArray rtf = repeatedTo("{\\rtf1 ", "{}{\\info}{x}", "}");
    readHostile(state, rtf);
}
BENCHMARK(BM_HostileTopLevelGroups)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HostileOneControlWord(benchmark::State& state) {
    static const QByteArray rtf = repeatedTo("{\\rtf1 ", "\\zz", "}");
    readHostile(state, rtf);
}
BENCHMARK(BM_HostileOneControlWord)->Unit(benchmark::kMillisecond)->UseRealTime();

// Times `read` on `make`(1, 2 and 4 MB) and reports the times and their ratios.
void measureGrowth(benchmark::State& state, const std::function<QByteArray(qsizetype)>& make,
                   const std::function<void(const QByteArray&)>& read) {
    constexpr qsizetype kMegabyte = 1000 * 1000;
    const QByteArray inputs[] = {make(kMegabyte), make(2 * kMegabyte), make(4 * kMegabyte)};
    // The best time of each size over the iterations: other work on the machine only ever
    // adds to a time.
    double best[3] = {0, 0, 0};
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            const double s = secondsOf([&] { read(inputs[i]); });
            best[i] = best[i] == 0 ? s : std::min(best[i], s);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            (inputs[0].size() + inputs[1].size() + inputs[2].size()));
    state.counters["ms_1MB"] = best[0] * 1000;
    state.counters["ms_2MB"] = best[1] * 1000;
    state.counters["ms_4MB"] = best[2] * 1000;
    state.counters["ratio_2x"] = best[1] / best[0];
    state.counters["ratio_4x"] = best[2] / best[0];
}

// `unit` repeated to `bytes` between `prefix` and `suffix`.
QByteArray repeatedToSize(const QByteArray& prefix, const QByteArray& unit, const QByteArray& suffix,
                          qsizetype bytes) {
    QByteArray out = prefix;
    out.reserve(bytes + unit.size() + suffix.size());
    while (out.size() + suffix.size() < bytes)
        out += unit;
    return out + suffix;
}

void growthOfRtf(benchmark::State& state, const QByteArray& prefix, const QByteArray& unit,
                 const QByteArray& suffix) {
    measureGrowth(
        state, [&](qsizetype bytes) { return repeatedToSize(prefix, unit, suffix, bytes); },
        [](const QByteArray& rtf) { benchmark::DoNotOptimize(readOnce(rtf)); });
}

// Braces that never match: the text between them is gathered across them.
void BM_GrowthUnbalancedBraces(benchmark::State& state) {
    growthOfRtf(state, "{\\rtf1 ", "x}{", "}");
}
BENCHMARK(BM_GrowthUnbalancedBraces)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// One-byte binary runs, each written as two hexadecimal digits after the ones before.
void BM_GrowthBinaryRuns(benchmark::State& state) {
    growthOfRtf(state, "{\\rtf1 ", "\\bin1 1", "}");
}
BENCHMARK(BM_GrowthBinaryRuns)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The words of a Symbol field's instruction repeated inside one field result.
void BM_GrowthSymbolWordsInOneResult(benchmark::State& state) {
    growthOfRtf(state, "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt ",
                "SYMBOL 183 \\\\f \"Symbol\" \\\\s 10 ", "}}}");
}
BENCHMARK(BM_GrowthSymbolWordsInOneResult)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// One font name of Unicode words, fallbacks and escapes in turn: decoded characters and
// written bytes alternate all through it.
void BM_GrowthUnicodeWordsInOneFontName(benchmark::State& state) {
    growthOfRtf(state, "{\\rtf1 {\\fonttbl{\\f0\\fcharset0 ", "\\u128 a\\'e9b", ";}}\\f0 x}");
}
BENCHMARK(BM_GrowthUnicodeWordsInOneFontName)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
