#include "richtext/rtf/RTFUtilities.h"
#include "richtext/rtf/RTFWriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

// Writing RTF. BM_WriteTenMegabytes feeds a writer paragraphs of runs (fonts, sizes, bold,
// italic, colours, text with escapes, hyperlinks) and ready picture groups until its
// output reaches about 10 MB, then calls getRTF. Besides MB/s of output it reports
// `vs_copy`: the time of feeding and writing divided by one copy of the same bytes
// (measured alternately in the same run).

namespace {

constexpr qsizetype kTargetBytes = 10 * 1000 * 1000;

QByteArray pictureGroup() {
    QImage image(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, qRgb(x * 16, y * 16, (x * y) & 0xFF));
    return RTFUtilities::convertPNG(image);
}

const QString& runText() {
    static const QString text = QString::fromUtf8("The station reports a strike at 12 km \xE2\x80\x94 "
                                                  "caf\xC3\xA9 {alarm} \\ level 3, \xE2\x82\xAC 5.\t");
    return text;
}

// One document of about kTargetBytes; the run count is fixed from a first sample so that
// every iteration does the same work.
QByteArray writeDocument(int paragraphs) {
    static const QByteArray picture = pictureGroup();
    static const QString fonts[] = {QStringLiteral("Arial"), QStringLiteral("Times New Roman"),
                                    QStringLiteral("Courier New"), QStringLiteral("Georgia")};
    RTFWriter writer;
    writer.setPageSize(8.5, 11);
    writer.setDocumentMargins(1, 1, 1, 1);
    for (int p = 0; p < paragraphs; ++p) {
        writer.newParagraph();
        writer.setAlignment(p % 4);
        writer.setBeforeSpace(0.1);
        for (int r = 0; r < 8; ++r) {
            writer.startGroup();
            writer.setFont(fonts[(p + r) % 4]);
            writer.setFontSize(9 + r);
            if (r % 2)
                writer.setBold();
            if (r % 3 == 0)
                writer.setItalic();
            writer.setForegroundColor(RTFUtilities::makeColor(r * 30, p % 256, 0));
            if (r == 7)
                writer.setHyperLink(QStringLiteral("http://example.invalid/strike?id=") + QString::number(p));
            writer.setText(runText());
            writer.endGroup();
        }
        if (p % 10 == 0) {
            writer.startGroup();
            writer.setPicture(picture);
            writer.endGroup();
        }
    }
    return writer.getRTF();
}

int paragraphsForTarget() {
    // The tables grow with the document, so a second estimate corrects the first.
    int paragraphs = int(qint64(kTargetBytes) * 100 / writeDocument(100).size());
    paragraphs = int(qint64(kTargetBytes) * paragraphs / writeDocument(paragraphs).size());
    return paragraphs;
}

void BM_WriteTenMegabytes(benchmark::State& state) {
    const int paragraphs = paragraphsForTarget();
    const QByteArray reference = writeDocument(paragraphs);
    QByteArray copy(reference.size(), Qt::Uninitialized);
    double writeSeconds = 0;
    double copySeconds = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QByteArray rtf = writeDocument(paragraphs);
        benchmark::DoNotOptimize(rtf.constData());
        const auto middle = std::chrono::steady_clock::now();
        std::memcpy(copy.data(), reference.constData(), size_t(reference.size()));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        const auto end = std::chrono::steady_clock::now();
        writeSeconds += std::chrono::duration<double>(middle - start).count();
        copySeconds += std::chrono::duration<double>(end - middle).count();
        bytes += rtf.size();
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    state.SetBytesProcessed(bytes);
    state.counters["output_mb"] = double(reference.size()) / 1e6;
    state.counters["vs_copy"] = copySeconds > 0 ? writeSeconds / copySeconds : 0;
}

} // namespace

BENCHMARK(BM_WriteTenMegabytes)->Unit(benchmark::kMillisecond)->UseManualTime();
