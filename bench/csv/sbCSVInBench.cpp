#include "csv/sbCSVIn.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

const QString& csvFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("bench.csv"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(makeCsv()) < kFileBytes)
            std::abort();
        return file;
    }();
    return path;
}

void BM_ReadTenMegabyteFile(benchmark::State& state) {
    const QString& file = csvFile();
    const qint64 bytes = QFile(file).size();
    qint64 rows = 0;
    for (auto _ : state) {
        sbCSVIn reader;
        reader.setHasHeading(true);
        reader.setInFile(file);
        rows = reader.NumberLines();
        benchmark::DoNotOptimize(rows);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) / 1e6 * state.iterations(),
                                                benchmark::Counter::kIsRate);
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ReadTenMegabyteFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
