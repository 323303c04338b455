// Figures of the monitor container (reported by the benchmark itself, never asserted):
// - a key handled by the container until its line has reached a connected TCP peer, median
//   and worst over 1,000 keys, the clock moving one second per key;
// - one update tick with 1,000,000 rows in the message log;
// - resident memory after 10,000 and 100,000 simulated keys, which should stay flat.

#include "monitor/ccMainSerial.h"

#include "datafile/clsT_Settings.h"
#include "datafile/gDataFile.h"
#include "mail/clsMail.h"
#include "monitor/ISoundPlayer.h"
#include "monitor/SettingsKeys.h"
#include "platform/Clock.h"
#include "platform/ProcessEnvironment.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "records/SQLiteDatabase.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Drives a complete ccMainSerial with simulated keys and ticks and measures its latency, tick cost
// and memory. Time comes from one global clock that main installs and that moves only when a
// benchmark advances it, so simulated time carries on from one benchmark to the next. Each
// benchmark builds its own Station, puts preferences or rows in place where it needs them, and
// only then calls start(), which creates and initializes the container.
class SteppingClock final : public Clock {
public:
    QDateTime now() const override { return mNow; }
    // Fractions below a millisecond are cut off: 1.0 adds 1000 ms, 0.0005 adds nothing.
    void advance(double seconds) { mNow = mNow.addMSecs(static_cast<qint64>(seconds * 1000)); }

private:
    // Nine o'clock local time turned into UTC, so the instant depends on the machine's time zone
    // while the local hour does not.
    QDateTime mNow = QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0)).toUTC();
};

class SilentPlayer final : public ISoundPlayer {
public:
    void play(MonitorSound, int) override {}
    void stop(MonitorSound) override {}
};

SteppingClock gClock;

// A data folder of its own with the data file open; `folder` is where it lives.
struct Station {
    // Opens the data file but creates no container, which leaves the caller room to prepare
    // preferences and rows before start().
    explicit Station(const QString& folder)
        : dir(folder + QStringLiteral("/fulgara-container-bench-XXXXXX")) {
        qputenv("FULGARA_DATA_HOME", dir.path().toUtf8());
        if (!gDataFile::dbOpen())
            throw std::runtime_error("the data file did not open");
        Preferences::setBooleanValue(PreferenceKeys::FirstRun, false);
    }
    void start() {
        ccMainSerial::Options options;
        // The container is given a pointer to this member, so `player` has to outlive it.
        options.soundPlayer = &player;
        options.connections.listenAddress = QHostAddress::LocalHost;
        options.restoreMain = [](qint64) {
        };
        container = std::make_unique<ccMainSerial>(std::move(options), nullptr);
        // Stopped before any events are processed, so the mail pump cannot fire in the middle of a
        // measurement.
        container->oMail()->timer()->stop();
        container->Initialize(false);
    }
    // The container is closed and destroyed here, while the player and the data folder still
    // exist. It is null if start() was never called.
    ~Station() {
        if (container)
            container->Event_Close();
        container.reset();
    }
    QTemporaryDir dir;
    SilentPlayer player;
    std::unique_ptr<ccMainSerial> container;
};

// Listening on port 0 makes the system choose a free port. The probe closes on return, which
// releases the port for the container to listen on.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Polls without sleeping, so a measured latency is not rounded up to a timer step. It gives up
// after 5 seconds without telling the caller: a line that never arrives would count as roughly
// 5,000,000 microseconds.
void waitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// Resident memory in KiB, from the kernel's own account of the process.
qint64 residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // A line such as "VmRSS:   20480 kB" loses its six-character label, is trimmed, and gives
        // 20480 as its first word. Without such a line the result is -1.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void BM_KeyToPeerLine(benchmark::State& state) {
    Station station(QDir::currentPath());
    // The container takes the server side here, so the test's own socket can connect to it as the
    // peer. These values are set before start() so that they are there when the container is
    // initialized.
    Preferences::setIntegerValue(PreferenceKeys::ConnectionMethod, PreferenceKeys::kSimulatorServer);
    Preferences::setIntegerValue(PreferenceKeys::SIMPORT, freePort());
    gDataFile::clsT_Settings::setIntegerValue(SettingsKeys::data_mod, QString(), 2);
    station.start();
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, station.container->connections()->simulatorPort());
    // Waits for the container to see the connection, since a key handled earlier would have no
    // peer to reach.
    waitUntil([&] { return station.container->connections()->simulatorClientConnected(); });

    const QString keys[] = {QStringLiteral("C"), QStringLiteral("P"), QStringLiteral("W"),
                            QStringLiteral("B")};
    std::vector<double> micros;
    for (auto _ : state) {
        micros.clear();
        for (int i = 0; i < 1000; ++i) {
            // The clock moves before the timer starts, so this step is not part of the latency.
            gClock.advance(1.0);
            QByteArray got;
            QElapsedTimer timer;
            timer.start();
            station.container->HandleKeyDown(keys[i % 4]);
            // A line may arrive in pieces, so they are gathered until the line ending shows up.
            waitUntil([&] {
                got += peer.readAll();
                return got.endsWith("\r\n");
            });
            micros.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
        }
    }
    std::sort(micros.begin(), micros.end());
    // With 1,000 sorted samples this is index 500, the upper of the two middle values.
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["worst_us"] = micros.back();
}
BENCHMARK(BM_KeyToPeerLine)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UpdateTickWithMillionMessages(benchmark::State& state) {
    Station station(QDir::currentPath());
    {
        // One transaction and one prepared statement: the rows are there in seconds.
        sqlite3* db = gDataFile::gDB()->Handle();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t_comm (occurred, location, msg, IsTest) VALUES (?, '', ?, 1)",
                           -1, &insert, nullptr);
        // The rows lie one second apart and end one second before the clock's present time, so the
        // log reaches right up to the first tick.
        const QDateTime start = gClock.now().toLocalTime().addSecs(-1000000);
        static const char* const kCodes[] = {"UC", "UW", "UA", "UP"};
        for (int i = 0; i < 1000000; ++i) {
            const QByteArray at = start.addSecs(i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
            // `at` dies at the end of each pass, so SQLite is told to copy it. The codes are
            // static and can be bound without a copy.
            sqlite3_bind_text(insert, 1, at.constData(), static_cast<int>(at.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, kCodes[i % 4], 2, SQLITE_STATIC);
            sqlite3_step(insert);
            // A stepped statement has to be reset before new values can be bound to it.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    station.start();
    for (auto _ : state) {
        // Gives each tick a new second, as a running clock would.
        gClock.advance(1.0);
        station.container->Update(false);
    }
    state.counters["rows"] = 1000000;
}
BENCHMARK(BM_UpdateTickWithMillionMessages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResidentMemoryOverKeys(benchmark::State& state) {
    // Memory, not the disk, is measured: the data file lives in memory-backed storage when
    // there is one.
    const QString folder =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    Station station(folder);
    station.start();
    const QString keys[] = {QStringLiteral("C"), QStringLiteral("P"), QStringLiteral("W"),
                            QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("F"),
                            QStringLiteral("Q"), QStringLiteral("E")};
    qint64 at10k = 0;
    qint64 at100k = 0;
    for (auto _ : state) {
        for (int i = 1; i <= 100000; ++i) {
            gClock.advance(1.0);
            station.container->HandleKeyDown(keys[i % 8]);
            // Lets pending events be handled along the way instead of piling up over 100,000 keys.
            if (i % 64 == 0)
                QCoreApplication::processEvents();
            // The baseline is taken after 10,000 keys, so what the container allocates while
            // warming up does not count as growth.
            if (i == 10000)
                at10k = residentKiB();
        }
        at100k = residentKiB();
    }
    state.counters["rss_10k_KiB"] = static_cast<double>(at10k);
    state.counters["rss_100k_KiB"] = static_cast<double>(at100k);
    // If the memory could not be read, both samples are -1 and the growth shows 0, so read it
    // together with the two figures above.
    state.counters["growth_KiB"] = static_cast<double>(at100k - at10k);
}
BENCHMARK(BM_ResidentMemoryOverKeys)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    ProcessEnvironment::init();
    // Lets the benchmark run without a display, unless the caller has chosen a platform.
    // QApplication reads the variable when constructed, so it must be set first.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Installed before any benchmark runs, so every Station starts on simulated time.
    Clock::install(&gClock);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Clock::install(nullptr);
    return 0;
}
