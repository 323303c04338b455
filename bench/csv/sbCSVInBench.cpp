#include "csv/sbCSVIn.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Reads a recipients-shaped file of 10 MB with the default settings of the import (heading,
// delimiter ","). Besides MB/s it reports `vs_decode`: the time of a read divided by the
// time of decoding the same bytes as UTF-8 into a QString, measured alternately in the same
// run so that a busy machine weighs on both alike. Run with
//   --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// for the median of 5. With FULGARA_CSV_BENCH_FILE set, the file is written to that path
// too, so that other readers can be timed on the very same bytes
// (bench/csv/other_reader.py times Python's csv module).
//
// BM_ReadTenMegabyteFile is the warm figure: a read in a process that has read the file
// before. BM_FirstReadInNewProcess is what an import costs in a program that has not: each
// iteration starts this program again as a child that reads the file once and reports the
// time of that one read (the file itself is in the page cache, as one just written is).
// `vs_warm` is that first read over the warm read of the same run.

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

constexpr char kFirstReadArgument[] = "--first-read-of";
double gWarmReadSeconds = 0;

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
    gWarmReadSeconds = readSeconds / double(state.iterations());
}
BENCHMARK(BM_ReadTenMegabyteFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The child's side: one read, its seconds on stdout.
int firstReadOf(const char* path) {
    const auto start = std::chrono::steady_clock::now();
    const qint64 rows = readOnce(QString::fromLocal8Bit(path));
    const double seconds = secondsSince(start);
    std::printf("%.9f %lld\n", seconds, static_cast<long long>(rows));
    return rows > 0 ? 0 : 1;
}

void BM_FirstReadInNewProcess(benchmark::State& state) {
    const QString& file = csvFile();
    const qsizetype bytes = csvBytes().size();
    double firstSeconds = 0;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kFirstReadArgument), file});
        bool ok = false;
        double seconds = 0;
        if (child.waitForFinished(120000) && child.exitStatus() == QProcess::NormalExit &&
            child.exitCode() == 0)
            seconds = child.readAllStandardOutput().split(' ').value(0).toDouble(&ok);
        if (!ok) {
            state.SkipWithError("the reading child failed");
            return;
        }
        state.SetIterationTime(seconds);
        firstSeconds += seconds;
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    const double perRead = firstSeconds / double(state.iterations());
    state.counters["MB/s"] = double(bytes) / 1e6 / perRead;
    state.counters["vs_warm"] = gWarmReadSeconds > 0 ? perRead / gWarmReadSeconds : 0.0;
}
BENCHMARK(BM_FirstReadInNewProcess)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kFirstReadArgument) == 0)
        return firstReadOf(argv[2]);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
