#include "records/SQLiteDatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <vector>

// Start-up to a complete main window: the program started as a user starts it, timed from
// process start until it leaves after its main window has been shown, laid out and painted
// once with the data file's figures in its panels (FULGARA_EXIT_AFTER_START=1). Beside it,
// alternately in the same run, a bare main window with the same menu bar started and left
// the same way (fulgara_startup_bare_window): `ratio` is the program's median over the bare
// window's, and stays meaningful on a busy machine, which weighs on both alike.
//
// Three cases: a data folder that an earlier run has made (what every start but the first
// finds), the same with 10,000 e-mail rows another program left that no integer member can
// take (each run meets them and says each once), and a new, empty one each run (the first
// start: the folder, the data file and its tables are made).

namespace {
constexpr int kRuns = 20;
constexpr int kWaitMs = 30000;

class DataHome {
public:
    DataHome() { QDir(mRoot.path()).mkpath(QStringLiteral("run")); }

    QString dataFile() const {
        return mRoot.path() + QStringLiteral("/data/ombrel7/fulgara simulator/Fulgara Data.sqlite");
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("FULGARA_DATA_HOME"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), mRoot.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), mRoot.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), mRoot.path() + QStringLiteral("/run"));
        env.insert(QStringLiteral("HOME"), mRoot.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("FULGARA_DIALOGS"), QStringLiteral("log"));
        env.insert(QStringLiteral("FULGARA_EXIT_AFTER_START"), QStringLiteral("1"));
        return env;
    }

private:
    QTemporaryDir mRoot;
};

// Milliseconds from start to exit, or nothing when the process did not leave cleanly.
std::optional<double> timedRun(const QString& program, const QProcessEnvironment& env) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProgram(program);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start();
    if (!process.waitForFinished(kWaitMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Rows of the e-mail queue that the record layer cannot read: a real beyond the 64-bit range in
// an integer column.
bool addUnreadableRows(const QString& dataFile, int count) {
    auto db = SQLiteDatabase::Open(dataFile);
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    db->SQLExecute(QStringLiteral("BEGIN"));
    for (int i = 0; i < count; ++i)
        db->SQLExecute(
            QStringLiteral("INSERT INTO t_email (fromaddress, recipient, generated, subject, textbody, "
                           "wassent, count, servercode) VALUES ('station@x.com', 'a@x.com', ?, 's', "
                           "'t', 0, 0, 1e300)"),
            {now});
    db->SQLExecute(QStringLiteral("COMMIT"));
    return !db->Error();
}

void runStartups(benchmark::State& state, bool newDataFolder, int unreadableRows = 0) {
    const QString program = QStringLiteral(FULGARA_EXECUTABLE);
    const QString bare = QStringLiteral(FULGARA_BARE_WINDOW);
    std::optional<DataHome> kept;
    if (!newDataFolder) {
        kept.emplace();
        if (!timedRun(program, kept->environment())) {
            state.SkipWithError("the program did not start and leave cleanly");
            return;
        }
        if (unreadableRows > 0 && !addUnreadableRows(kept->dataFile(), unreadableRows)) {
            state.SkipWithError("the rows could not be added");
            return;
        }
    }
    std::vector<double> programMs;
    std::vector<double> bareMs;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<DataHome> fresh;
        if (newDataFolder)
            fresh.emplace();
        const QProcessEnvironment env = (newDataFolder ? *fresh : *kept).environment();
        const std::optional<double> bareRun = timedRun(bare, env);
        state.ResumeTiming();
        const std::optional<double> programRun = timedRun(program, env);
        if (!programRun || !bareRun) {
            state.SkipWithError("a process did not start and leave cleanly");
            return;
        }
        state.SetIterationTime(*programRun / 1000.0);
        programMs.push_back(*programRun);
        bareMs.push_back(*bareRun);
    }
    const double programMedian = median(programMs);
    const double bareMedian = median(bareMs);
    state.counters["program_ms"] = programMedian;
    state.counters["bare_ms"] = bareMedian;
    state.counters["ratio"] = programMedian / bareMedian;
}

void BM_StartupExistingDataFolder(benchmark::State& state) {
    runStartups(state, false);
}
void BM_StartupWith10000UnreadableRows(benchmark::State& state) {
    runStartups(state, false, 10000);
}
void BM_StartupNewDataFolder(benchmark::State& state) {
    runStartups(state, true);
}
BENCHMARK(BM_StartupExistingDataFolder)->Unit(benchmark::kMillisecond)->Iterations(kRuns)->UseManualTime();
BENCHMARK(BM_StartupWith10000UnreadableRows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRuns)
    ->UseManualTime();
BENCHMARK(BM_StartupNewDataFolder)->Unit(benchmark::kMillisecond)->Iterations(kRuns)->UseManualTime();
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
