// The flash chart's rebuild (CreateGraph at "24 Hours", drawn at the design size) with
// 1,000,000 messages in t_comm, in two shapes: spread evenly over a year, and all of them
// inside the chart's 26 hours. The parts are timed apart too: the 39 counts alone and the
// drawing alone. The figures go into the benchmark's output; no test times them.

#include "ui/main/ccGraph.h"

#include "datafile/gDataFile.h"
#include "monitor/cSystemSettings.h"
#include "monitor/itrMain.h"
#include "platform/Clock.h"
#include "platform/ProcessEnvironment.h"
#include "platform/chart/BarChart.h"
#include "records/SQLiteDatabase.h"
#include "records/SqlDateText.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <stdexcept>

namespace {

constexpr qint64 kRows = 1000000;
const QDateTime kNow(QDate(2026, 3, 1), QTime(12, 0, 0));

class StillClock final : public Clock {
public:
    QDateTime now() const override { return kNow; }
};

class BenchMain final : public itrMain {
public:
    BenchMain() : settings(std::make_unique<cSystemSettings>(*this)) {}
    QString Location() const override { return {}; }
    cSystemSettings* GetSysSettings() const override { return settings.get(); }
    std::unique_ptr<cSystemSettings> settings;
};

QString ShmRoot() {
    const QDir shm(QStringLiteral("/dev/shm"));
    return shm.exists() ? shm.path() : QDir::tempPath();
}

// A data home holding kRows messages that end at kNow and reach back `spanSeconds`.
class Log {
public:
    explicit Log(qint64 spanSeconds)
        : mDir(ShmRoot() + QStringLiteral("/fulgara-chart-bench-XXXXXX")), mSpan(spanSeconds) {}

    void Use() {
        qputenv("FULGARA_DATA_HOME", mDir.path().toUtf8());
        if (!gDataFile::dbOpen())
            throw std::runtime_error("the data file did not open");
        if (!mFilled) {
            Fill();
            mFilled = true;
        }
    }

private:
    void Fill() {
        sqlite3* db = gDataFile::gDB()->Handle();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t_comm (occurred, location, msg, isTest) VALUES (?, '', ?, 1)",
                           -1, &insert, nullptr);
        // Flashes of every range, and the other messages a sensor sends between them.
        static const char* const codes[] = {"UA", "UL", "UC", "UW", "UP", "UC", "UF", "UW"};
        for (qint64 i = kRows - 1; i >= 0; --i) {
            const qint64 msAgo = i * mSpan * 1000 / kRows;
            const QByteArray when = SqlDateText::DateTimeText(kNow.addMSecs(-msAgo)).toLatin1();
            sqlite3_bind_text(insert, 1, when.constData(), int(when.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, codes[i % 8], 2, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }

    QTemporaryDir mDir;
    qint64 mSpan;
    bool mFilled = false;
};

constexpr qint64 kYear = 365LL * 24 * 3600;
constexpr qint64 kChartSpan = 26LL * 3600 - 1;

Log& LogOf(qint64 span) {
    static std::map<qint64, std::unique_ptr<Log>> logs;
    auto& log = logs[span];
    if (!log)
        log = std::make_unique<Log>(span);
    return *log;
}

void Report(benchmark::State& state, const ccGraph::FlashBuckets& buckets) {
    double flashes = 0;
    for (double count : buckets.caution)
        flashes += count;
    state.counters["flashes_charted"] = flashes;
}

// The whole rebuild as the timer, a flash or a settings refresh runs it.
void BM_CreateGraph(benchmark::State& state) {
    LogOf(state.range(0)).Use();
    BenchMain main;
    ccGraph panel;
    panel.setOMain(&main);
    panel.ensurePolished(); // fills the popup at "24 Hours" and builds once
    for (auto _ : state)
        panel.CreateGraph();
    if (panel.lastBuckets())
        Report(state, *panel.lastBuckets());
}

// The 39 counts alone.
void BM_CountBuckets(benchmark::State& state) {
    LogOf(state.range(0)).Use();
    ccGraph::FlashBuckets buckets;
    for (auto _ : state)
        benchmark::DoNotOptimize(buckets = ccGraph::CountBuckets(120, kNow, 1, QString()));
    Report(state, buckets);
}

// The drawing alone, at the canvas's design size, with the counts of the 26-hour log.
void BM_DrawChart(benchmark::State& state) {
    LogOf(kChartSpan).Use();
    const ccGraph::FlashBuckets buckets = ccGraph::CountBuckets(120, kNow, 1, QString());
    for (auto _ : state) {
        const auto chart = ccGraph::MakeChart(buckets, QSize(457, 260));
        benchmark::DoNotOptimize(chart->makePicture());
    }
}

BENCHMARK(BM_CreateGraph)->ArgName("span_s")->Arg(kYear)->Arg(kChartSpan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountBuckets)->ArgName("span_s")->Arg(kYear)->Arg(kChartSpan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawChart)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    ProcessEnvironment::init();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    StillClock clock;
    Clock::install(&clock);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Clock::install(nullptr);
    return 0;
}
