// Goal (the figure goes into the benchmark's output, not into tests): one "UA" handled the
// monitor container's way (logged, then given to the caution, warning and alarm
// controllers) keeps up with the fastest sensor, one message a second, by a wide margin on
// a real disk with synchronous writes. Reported: flashes per second, while the modes are
// running (each flash extends three periods) and from idle (each enters three).

#include "monitor/cSystemSettings.h"
#include "monitor/clsModeController.h"
#include "monitor/clsModeControllerCaution.h"
#include "monitor/clsModeControllerWarning.h"
#include "monitor/itrMain.h"

#include "datafile/clsT_Comm.h"
#include "datafile/gDataFile.h"
#include "platform/Clock.h"
#include "platform/ProcessEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

class SteppingClock final : public Clock {
public:
    QDateTime now() const override { return mNow; }
    void advance(qint64 seconds) { mNow = mNow.addSecs(seconds); }

private:
    QDateTime mNow = QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0)).toUTC();
};

class Main final : public itrMain {
public:
    QString Location() const override { return {}; }
    cSystemSettings* GetSysSettings() const override { return settings.get(); }
    std::unique_ptr<cSystemSettings> settings;
};

SteppingClock gClock;

// A data file in the working folder, so writes reach a real disk.
struct Station {
    Station() : dir(QDir::currentPath() + QStringLiteral("/fulgara-modes-bench-XXXXXX")) {
        qputenv("FULGARA_DATA_HOME", dir.path().toUtf8());
        if (!gDataFile::dbOpen())
            throw std::runtime_error("the data file did not open");
        main.settings = std::make_unique<cSystemSettings>(main, [] { return QStringLiteral("10.0.0.1"); });
        main.settings->LoadPrefs();
        caution = std::make_unique<clsModeControllerCaution>(main);
        warning = std::make_unique<clsModeControllerWarning>(main);
        alarm = std::make_unique<clsModeController>(1, main);
    }
    void Flash() {
        const QDateTime at = Clock::currentDateTime();
        gDataFile::clsT_Comm::AddComm(QString(), QStringLiteral("UA"), at, false);
        caution->SetFlash(at, true, true);
        warning->SetFlash(at, true);
        alarm->SetFlash(at, false);
    }
    QTemporaryDir dir;
    Main main;
    std::unique_ptr<clsModeControllerCaution> caution;
    std::unique_ptr<clsModeControllerWarning> warning;
    std::unique_ptr<clsModeController> alarm;
};

void BM_FlashWhileModesRun(benchmark::State& state) {
    Station station;
    station.Flash();
    for (auto _ : state) {
        gClock.advance(1);
        station.Flash();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlashWhileModesRun)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_FlashFromIdle(benchmark::State& state) {
    Station station;
    for (auto _ : state) {
        // Past every end, so this flash enters all three modes again.
        gClock.advance(3 * 3600);
        station.caution->TimeLeftInAlarm();
        station.warning->TimeLeftInAlarm();
        station.alarm->TimeLeftInAlarm();
        station.Flash();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlashFromIdle)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    ProcessEnvironment::init();
    QCoreApplication app(argc, argv);
    Clock::install(&gClock);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Clock::install(nullptr);
    return 0;
}
