// Goals (the figures go into the benchmark's output, not into tests):
//   count_ratio: one flash count over a 30-minute window with 1,000,000 rows in t_comm costs
//     at most 3x what it costs with 1,000 rows: the count seeks an index, it never scans.
//   A statistics refresh at 1,000,000 rows: the 4 counts of the statistics panel, the 39 of
//     the flash chart and the 3 times in mode today, for the default and the widest choices.
//   Inserting one sensor message in its own transaction (WAL, synchronous FULL): rows per
//     second, on a file in the working folder (a real disk, unlike the counts' /dev/shm).
//
// The messages come one every 2 seconds, so a window holds the same number of rows whatever
// the table's size and only the table's size differs between the two count figures.

#include "datafile/clsT_Comm.h"
#include "datafile/clsT_Mode.h"
#include "datafile/gDataFile.h"
#include "platform/Clock.h"
#include "platform/ProcessEnvironment.h"
#include "records/SqlDateText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <memory>

namespace {

// The newest message of every table; the clock stands here too.
const QDateTime kNewest(QDate(2026, 3, 1), QTime(12, 0, 0));

class StillClock final : public Clock {
public:
    QDateTime now() const override { return kNewest; }
};

QString ShmRoot() {
    const QDir shm(QStringLiteral("/dev/shm"));
    return shm.exists() ? shm.path() : QDir::tempPath();
}

// A data home whose t_comm holds `rows` messages ending at kNewest, and some mode periods.
class History {
public:
    History(qint64 rows, const QString& root)
        : mDir(root + QStringLiteral("/fulgara-history-bench-XXXXXX")), mRows(rows) {}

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
        static const char* const codes[] = {"UA", "UL", "UC", "UW", "UP", "UC", "UF", "UW"};
        for (qint64 i = mRows - 1; i >= 0; --i) {
            const QByteArray when = SqlDateText::DateTimeText(kNewest.addSecs(-2 * i)).toLatin1();
            sqlite3_bind_text(insert, 1, when.constData(), int(when.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, codes[i % 8], 2, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        // A period in each mode every few hours, as years of storms leave them.
        sqlite3_prepare_v2(db,
                           "INSERT INTO t_mode (start, stop, mode, duration, location, isTest) "
                           "VALUES (?, ?, ?, 1800, '', 0)",
                           -1, &insert, nullptr);
        for (qint64 i = 0; i < mRows / 1000; ++i) {
            const QDateTime start = kNewest.addSecs(-3 * 3600 * i);
            const QByteArray from = SqlDateText::DateTimeText(start).toLatin1();
            const QByteArray to = SqlDateText::DateTimeText(start.addSecs(1800)).toLatin1();
            sqlite3_bind_text(insert, 1, from.constData(), int(from.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, to.constData(), int(to.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 3, int(i % 3) + 1);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }

    QTemporaryDir mDir;
    qint64 mRows;
    bool mFilled = false;
};

History& HistoryOf(qint64 rows) {
    static std::map<qint64, std::unique_ptr<History>> histories;
    auto& history = histories[rows];
    if (!history)
        history = std::make_unique<History>(rows, ShmRoot());
    return *history;
}

void BM_FlashCount30Minutes(benchmark::State& state) {
    HistoryOf(state.range(0)).Use();
    qint64 count = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(count =
                                     gDataFile::clsT_Comm::CountLastXMinutes(QString(), 3, 30, kNewest, 0));
    state.counters["rows_counted"] = double(count);
}
BENCHMARK(BM_FlashCount30Minutes)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The two sizes side by side in one run, so the ratio is the program's own figure.
double MicrosecondsPerCount(qint64 rows, int counts) {
    HistoryOf(rows).Use();
    gDataFile::clsT_Comm::CountLastXMinutes(QString(), 3, 30, kNewest, 0); // warm the statement
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < counts; ++i)
        benchmark::DoNotOptimize(gDataFile::clsT_Comm::CountLastXMinutes(QString(), 3, 30, kNewest, 0));
    return double(timer.nsecsElapsed()) / 1000.0 / counts;
}

void BM_FlashCountRatio(benchmark::State& state) {
    constexpr int kCounts = 2000;
    double small = 0, large = 0;
    for (auto _ : state) {
        small = MicrosecondsPerCount(1000, kCounts);
        large = MicrosecondsPerCount(1000000, kCounts);
        state.SetIterationTime((small + large) * kCounts / 1e6);
    }
    state.counters["us_1k_rows"] = small;
    state.counters["us_1m_rows"] = large;
    state.counters["count_ratio"] = large / small;
}
BENCHMARK(BM_FlashCountRatio)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// One refresh: the statistics panel's 3 range counts and total over its period, the flash
// chart's 13 buckets of 3 range counts, and the 3 controllers' time in mode today.
void BM_StatisticsRefresh(benchmark::State& state) {
    HistoryOf(1000000).Use();
    const qint64 panelMinutes = state.range(0);
    const qint64 bucketSeconds = state.range(1);
    for (auto _ : state) {
        for (qint64 range : {3, 2, 1})
            benchmark::DoNotOptimize(
                gDataFile::clsT_Comm::CountLastXMinutes(QString(), range, panelMinutes, kNewest, 0));
        benchmark::DoNotOptimize(
            gDataFile::clsT_Comm::TotalCountForPeriod(QString(), panelMinutes, kNewest, 0));
        for (qint64 i = 0; i <= 12; ++i) {
            const QDateTime end = kNewest.addSecs(-i * bucketSeconds);
            const QDateTime start = kNewest.addSecs(-(i + 1) * bucketSeconds + 1);
            for (qint64 range : {3, 2, 1})
                benchmark::DoNotOptimize(
                    gDataFile::clsT_Comm::CountForPeriod(range, start, end, 0, QString()));
        }
        for (qint64 mode : {3, 2, 1})
            benchmark::DoNotOptimize(gDataFile::clsT_Mode::GetLast24Hours(QString(), mode));
    }
}
// Defaults (30 minutes, "12 Hours" chart of one-hour buckets) and the widest (24 hours, "24 Hours"
// chart of two-hour buckets).
BENCHMARK(BM_StatisticsRefresh)->Args({30, 3600})->Args({1440, 7200})->Unit(benchmark::kMillisecond);

void BM_InsertOneMessageDurably(benchmark::State& state) {
    static History onDisk(0, QDir::currentPath());
    onDisk.Use();
    for (auto _ : state)
        gDataFile::clsT_Comm::AddComm(QString(), QStringLiteral("UA"), kNewest, true);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InsertOneMessageDurably)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    ProcessEnvironment::init();
    QCoreApplication app(argc, argv);
    StillClock clock;
    Clock::install(&clock);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Clock::install(nullptr);
    return 0;
}
