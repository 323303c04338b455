// The mail engine reads the e-mail setup afresh for every mail and every check of the
// queue, and the mode controllers read and write their state in the settings table on every
// flash. Reported: one Get of the setup row with a sealed password (it opens the seal each
// time), the same with no password, and one settings value written and read back.

#include "datafile/clsT_Settings.h"
#include "datafile/clsT_Setup.h"
#include "datafile/gDataFile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

// A private data home with a freshly opened data file.
class OpenDataFile {
public:
    OpenDataFile() {
        qputenv("FULGARA_DATA_HOME", mDir.path().toLocal8Bit());
        gDataFile::ResetForTesting();
        if (!gDataFile::dbOpen())
            throw std::runtime_error("the data file did not open");
    }
    ~OpenDataFile() {
        gDataFile::ResetForTesting();
        qunsetenv("FULGARA_DATA_HOME");
    }

private:
    QTemporaryDir mDir;
};

void BM_SetupGet(benchmark::State& state) {
    OpenDataFile file;
    const bool sealed = state.range(0) != 0;
    auto setup = gDataFile::clsT_Setup::Get();
    setup->sEMailPassword = sealed ? QStringLiteral("a password of ordinary length") : QString();
    setup->Save();
    for (auto _ : state)
        benchmark::DoNotOptimize(gDataFile::clsT_Setup::Get());
    state.SetLabel(sealed ? "sealed password" : "no password");
}
BENCHMARK(BM_SetupGet)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_SettingsWriteAndRead(benchmark::State& state) {
    OpenDataFile file;
    double value = 0;
    for (auto _ : state) {
        gDataFile::clsT_Settings::setDoubleValue(QStringLiteral("LastAlarmFlash"), QString(), value);
        benchmark::DoNotOptimize(
            gDataFile::clsT_Settings::DoubleValue(QStringLiteral("LastAlarmFlash"), QString(), 0));
        value += 1;
    }
}
BENCHMARK(BM_SettingsWriteAndRead)->Unit(benchmark::kMicrosecond);

} // namespace
