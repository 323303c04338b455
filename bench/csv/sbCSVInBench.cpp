#include "csv/sbCSVIn.h"

#include <QByteArray>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

// Reads a recipients-shaped file of 10 MB with the default settings of the import (heading,
// delimiter ","). Besides MB/s it reports `vs_decode`: the time of a read divided by the
// time of decoding the same bytes as UTF-8 into a QString, measured alternately in the same
// run so that a busy machine weighs on both alike. Run with
//   --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// for the median of 5. With FULGARA_CSV_BENCH_FILE set, the file is written to that path
// too, so that other readers can be timed on the very same bytes
// (bench/csv/other_reader.py times Python's csv module).

namespace {

constexpr qsizetype kFileBytes = 10 * 1000 * 1000;

// Recipient-shaped rows of 34 cells; every fifth row has a quoted note holding the
// delimiter and a line end, so the quote-aware paths carry their share of the work.
QByteArray makeCsv() {
    QByteArray out = "Email";
    for (int column = 1; column < 34; ++column)
        out += ",Column" + QByteArray::number(column);
    out += "\r\n";
    for (int row = 0; out.size() < kFileBytes; ++row) {
        out += "person" + QByteArray::number(row) + "@example.com";
        for (int column = 1; column < 33; ++column)
            out += (column % 3 == 0) ? "," + QByteArray::number((row + column) % 24) : QByteArray(",True");
        out += (row % 5 == 0) ? ",\"Night shift, gate 4\r\ncall first\"\r\n" : QByteArray(",False\r\n");
    }
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        std::abort();
}

const QByteArray& csvBytes() {
    static const QByteArray bytes = makeCsv();
    return bytes;
}

const QString& csvFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("bench.csv"));
        writeFile(file, csvBytes());
        const QByteArray copy = qgetenv("FULGARA_CSV_BENCH_FILE");
        if (!copy.isEmpty())
            writeFile(QString::fromLocal8Bit(copy), csvBytes());
        return file;
    }();
    return path;
}

qint64 readOnce(const QString& file) {
    sbCSVIn reader;
    reader.setHasHeading(true);
    reader.setInFile(file);
    return reader.NumberLines();
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ReadTenMegabyteFile(benchmark::State& state) {
    const QString& file = csvFile();
    const QByteArray& bytes = csvBytes();
    // The first read of a process also pays for growing the heap; every later one finds it.
    qint64 rows = readOnce(file);
    double readSeconds = 0;
    double decodeSeconds = 0;
    for (auto _ : state) {
        const auto readStart = std::chrono::steady_clock::now();
        rows = readOnce(file);
        benchmark::DoNotOptimize(rows);
        readSeconds += secondsSince(readStart);

        state.PauseTiming();
        const auto decodeStart = std::chrono::steady_clock::now();
        {
            QStringDecoder decoder(QStringDecoder::Utf8);
            QString text = decoder.decode(bytes);
            benchmark::DoNotOptimize(text.constData());
        }
        decodeSeconds += secondsSince(decodeStart);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes.size()) / 1e6 * state.iterations(),
                                                benchmark::Counter::kIsRate);
    state.counters["vs_decode"] = decodeSeconds > 0 ? readSeconds / decodeSeconds : 0.0;
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ReadTenMegabyteFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
