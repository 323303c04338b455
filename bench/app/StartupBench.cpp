#include <QCoreApplication>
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
// Two cases: a data folder that an earlier run has made (what every start but the first
// finds), and a new, empty one each run (the first start: the folder, the data file and its
// tables are made).

namespace {
constexpr int kRuns = 20;
constexpr int kWaitMs = 30000;

class DataHome {
public:
    DataHome() { QDir(mRoot.path()).mkpath(QStringLiteral("run")); }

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

void runStartups(benchmark::State& state, bool newDataFolder) {
    const QString program = QStringLiteral(FULGARA_EXECUTABLE);
    const QString bare = QStringLiteral(FULGARA_BARE_WINDOW);
    std::optional<DataHome> kept;
    if (!newDataFolder) {
        kept.emplace();
        if (!timedRun(program, kept->environment())) {
            state.SkipWithError("the program did not start and leave cleanly");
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
void BM_StartupNewDataFolder(benchmark::State& state) {
    runStartups(state, true);
}
BENCHMARK(BM_StartupExistingDataFolder)->Unit(benchmark::kMillisecond)->Iterations(kRuns)->UseManualTime();
BENCHMARK(BM_StartupNewDataFolder)->Unit(benchmark::kMillisecond)->Iterations(kRuns)->UseManualTime();
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
