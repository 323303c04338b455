// The data file is opened again each time the system settings or the preferences are
// confirmed: creation checks, column upgrades, registrations and the write test on a file
// that is already current. Goal: the cost does not grow with the application log (the
// write test removes its own row by its id), reported as log_ratio = time with 100,000 log
// rows / time with 1,000 (at most 1.5).

#include "datafile/gDataFile.h"
#include "platform/ProcessEnvironment.h"
#include "records/SQLiteDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// A private data home holding a current data file whose log has `rows` rows.
class DataHome {
public:
    explicit DataHome(int rows) {
        qputenv("FULGARA_DATA_HOME", mDir.path().toLocal8Bit());
        gDataFile::ResetForTesting();
        if (!gDataFile::dbOpen())
            throw std::runtime_error("the data file did not open");
        SQLiteDatabase& db = *gDataFile::gDB();
        db.SQLExecute(QStringLiteral("BEGIN"));
        for (int i = 0; i < rows; ++i)
            db.SQLExecute(QStringLiteral("INSERT INTO t_log (logdate, logmessage, isTest) VALUES (?, ?, 0)"),
                          {QStringLiteral("2024-01-01 00:00:00"), QStringLiteral("Serial port opened")});
        db.SQLExecute(QStringLiteral("COMMIT"));
        // The first reopen closes the filling connection, which writes its log back into the
        // file: a cost of the filling, not of opening.
        gDataFile::dbOpen();
    }
    ~DataHome() {
        gDataFile::ResetForTesting();
        qunsetenv("FULGARA_DATA_HOME");
    }

private:
    QTemporaryDir mDir;
};

double openMs() {
    const auto start = std::chrono::steady_clock::now();
    if (!gDataFile::dbOpen())
        throw std::runtime_error("the data file did not open again");
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_ReopenCurrentFile(benchmark::State& state) {
    DataHome home(int(state.range(0)));
    for (auto _ : state)
        state.SetIterationTime(openMs() / 1000.0);
}
BENCHMARK(BM_ReopenCurrentFile)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();

// The median of many opens: each one waits for its writes to reach the disk, which varies.
double medianOpenMs(int logRows) {
    DataHome home(logRows);
    std::vector<double> times;
    for (int i = 0; i < 21; ++i)
        times.push_back(openMs());
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void BM_ReopenLogRatio(benchmark::State& state) {
    const double small = medianOpenMs(1000);
    const double large = medianOpenMs(100000);
    for (auto _ : state)
        state.SetIterationTime((small + large) / 1000.0);
    state.counters["log_ratio"] = large / small;
}
BENCHMARK(BM_ReopenLogRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace
