// The mail engine reads the e-mail setup afresh for every mail and every check of the
// queue, and the mode controllers read and write their state in the settings table on every
// flash. Reported: one Get of the setup row with a sealed password (it opens the seal each
// time), the same with no password, and one settings value written and read back; and with
// a password as long as an import allows, a Get that leaves it sealed, as the main window's
// update read the setup every second, beside one that opens it (`opened_per_get`); and with
// that password, the read of the server settings alone that the update makes now.

#include "datafile/SecretProtector.h"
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

void BM_SetupGetLongPassword(benchmark::State& state) {
    OpenDataFile file;
    const bool leaveSealed = state.range(1) != 0;
    auto setup = gDataFile::clsT_Setup::Get();
    setup->sEMailPassword = QString(state.range(0), u'p');
    setup->Save();
    const qint64 opened = gDataFile::SecretProtector::OpenCount();
    const auto secret =
        leaveSealed ? gDataFile::clsT_Setup::Secret::LeaveSealed : gDataFile::clsT_Setup::Secret::Open;
    for (auto _ : state)
        benchmark::DoNotOptimize(gDataFile::clsT_Setup::Get(secret));
    state.counters["opened_per_get"] =
        double(gDataFile::SecretProtector::OpenCount() - opened) / double(state.iterations());
    state.SetLabel(leaveSealed ? "left sealed" : "opened");
}
BENCHMARK(BM_SetupGetLongPassword)->Args({4'800'000, 1})->Args({4'800'000, 0})->Unit(benchmark::kMillisecond);

// The read that the checks made every second use: the server settings alone, the password
// only as stored or not.
void BM_SetupServerSettingsLongPassword(benchmark::State& state) {
    OpenDataFile file;
    auto setup = gDataFile::clsT_Setup::Get();
    setup->sEMailPassword = QString(state.range(0), u'p');
    setup->Save();
    const qint64 fullReads = gDataFile::clsT_Setup::FullReadCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(gDataFile::clsT_Setup::GetServerSettings());
    state.counters["full_reads_per_get"] =
        double(gDataFile::clsT_Setup::FullReadCount() - fullReads) / double(state.iterations());
}
BENCHMARK(BM_SetupServerSettingsLongPassword)->Arg(4'800'000)->Unit(benchmark::kMicrosecond);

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
