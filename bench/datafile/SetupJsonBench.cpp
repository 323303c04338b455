// The e-mail settings file read back with a long password, at two sizes near the file's cap.
// Reported per import: the time, and the peak memory the import adds as bytes per byte of the
// file ("peak_per_file_byte"), which stays a small constant whatever the password's length.

#include "datafile/SetupJson.h"
#include "datafile/clsT_Setup.h"
#include "datafile/gDataFile.h"
#include "support/PeakMemory.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

class DataHomeWithFile {
public:
    DataHomeWithFile() {
        qputenv("FULGARA_DATA_HOME", mDir.path().toLocal8Bit());
        gDataFile::ResetForTesting();
        if (!gDataFile::dbOpen())
            throw std::runtime_error("the data file did not open");
    }
    ~DataHomeWithFile() {
        gDataFile::ResetForTesting();
        qunsetenv("FULGARA_DATA_HOME");
    }
    QString path(const QString& name) const { return mDir.filePath(name); }

private:
    QTemporaryDir mDir;
};

// A password of the given length in characters: letters, an accented one and a character
// outside the basic plane, as a long passphrase might hold.
QString longPassword(qsizetype characters) {
    const QString pattern = QStringLiteral("Pass wörd-\U0001F512 ");
    QString password;
    password.reserve(characters + pattern.size());
    while (password.size() < characters)
        password += pattern;
    return password;
}

void BM_ImportLongPassword(benchmark::State& state) {
    DataHomeWithFile data;
    auto setup = gDataFile::clsT_Setup::Get();
    setup->sEMailPassword = longPassword(state.range(0));
    const QByteArray text = gDataFile::SetupJson::ExportText(*setup, true);
    if (text.size() > gDataFile::SetupJson::kMaxFileBytes)
        throw std::runtime_error("the file would be refused as too large");
    const QString path = data.path(QStringLiteral("settings.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        throw std::runtime_error("the settings file was not written");
    file.close();

    qint64 peakKiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakMemory();
        const qint64 before = statusKilobytes("VmRSS:");
        state.ResumeTiming();
        if (!gDataFile::SetupJson::ImportFromFile(path))
            state.SkipWithError("the import failed");
        state.PauseTiming();
        peakKiB = std::max(peakKiB, statusKilobytes("VmHWM:") - before);
        state.ResumeTiming();
    }
    state.counters["file_MB"] = double(text.size()) / 1e6;
    state.counters["peak_per_file_byte"] = double(peakKiB) * 1024 / double(text.size());
}
// About 5 MB and 10 MB of file, the second just under the cap: twice the file, twice the time.
BENCHMARK(BM_ImportLongPassword)
    ->Arg(2'800'000)
    ->Arg(5'600'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
