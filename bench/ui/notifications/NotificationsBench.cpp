// What the notification window costs with many recipients (figures go into the benchmark's
// output, not into tests):
//   LoadEmailList with 10,000 recipients (the query, the rows with their check cells and
//     records, the first row selected and shown), and its ratio to the query alone.
//   Importing a recipients CSV file of 1,000 and of 10,000 rows (read, check every row,
//     replace the table in one transaction, read the list again); rows per second and the
//     cost per row at 10,000 against 1,000.

#include "ui/notifications/winNotifications1.h"

#include "app/controls/AlternatingList.h"
#include "datafile/clsT_UserProfile.h"
#include "datafile/gDataFile.h"
#include "monitor/cSystemSettings.h"
#include "monitor/itrMain.h"
#include "platform/DialogService.h"
#include "platform/ProcessEnvironment.h"
#include "prefs/Preferences.h"
#include "records/SQLiteDatabase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

// Times reading the recipients, filling the window's list from them and importing a CSV, all
// against a real data file. The benchmarks share one Station, built by the first that asks and
// dropped by main, so each finds the table as the one before left it. Registration order therefore
// matters: the list benchmarks count on the 10,000 rows from Fill and come before the imports that
// replace them. The probe passes calls on to the window, and Answers replies to its dialogs, so a
// run needs no user.
class winNotifications1Probe {
public:
    static void LoadEmailList(winNotifications1& w) { w.LoadEmailList(); }
    static void ImportUserProfiles(winNotifications1& w) { w.ImportUserProfiles(); }
};

namespace {

constexpr int kRecipients = 10000;

// On Linux /dev/shm is held in memory, which keeps disk speed out of the figures; elsewhere the
// usual temporary folder serves.
QString ShmRoot() {
    const QDir shm(QStringLiteral("/dev/shm"));
    return shm.exists() ? shm.path() : QDir::tempPath();
}

class Host : public itrMain {
public:
    // The settings receive a host whose own settings member is not yet set, so their constructor
    // must not call GetSysSettings.
    Host() : settings(std::make_unique<cSystemSettings>(*this)) {}
    QString Location() const override { return {}; }
    cSystemSettings* GetSysSettings() const override { return settings.get(); }
    std::unique_ptr<cSystemSettings> settings;
};

// Answers every file dialog with the file and every question with its action button.
class Answers final : public DialogService {
public:
    int ask(const Message&) override { return kAction; }
    void showSelfClosing(const QString&, const QString&, int) override {}
    void showPlain(const QString&) override {}
    QString openFileName(QObject*, const QString&, const QString&) override { return file; }
    QString saveFileName(QObject*, const QString&, const QString&, const QString&) override { return file; }
    QString file;
};

// Each row must give its 34 values in the heading's order: here Sunday to Thursday are on with
// hours 7 to 19, Friday and Saturday off with 0 to 23.
QByteArray csvRows(int rows) {
    QByteArray out =
        "Email,UseShortVersion,UseHTML,AlarmEnter,AlarmExit,WarningEnter,WarningExit,CautionEnter,"
        "CautionExit,"
        "FailureEnter,FailureExit,AlarmStatusFrequency,Sunday,Monday,Tuesday,Wednesday,Thursday,Friday,"
        "Saturday,"
        "SundayBegin,SundayEnd,MondayBegin,MondayEnd,TuesdayBegin,TuesdayEnd,WednesdayBegin,WednesdayEnd,"
        "ThursdayBegin,ThursdayEnd,FridayBegin,FridayEnd,SaturdayBegin,SaturdayEnd,TestEmail\r\n";
    for (int i = 0; i < rows; ++i) {
        out += QStringLiteral("user%1@x.com").arg(i, 5, 10, QLatin1Char('0')).toLatin1();
        out += ",False,True,True,True,False,False,True,True,True,True,5,True,True,True,True,True,False,False,"
               "7,19,7,19,7,19,7,19,7,19,0,23,0,23,False\r\n";
    }
    return out;
}

// A data home with 10,000 recipients and a window opened on it.
class Station {
public:
    Station() : dir(ShmRoot() + QStringLiteral("/fulgara-notifications-bench-XXXXXX")) {
        // The data home must be named before the data file is opened below.
        qputenv("FULGARA_DATA_HOME", dir.path().toUtf8());
        gDataFile::ResetForTesting();
        Preferences::Reset();
        if (!gDataFile::dbOpen())
            throw std::runtime_error("the data file did not open");
        Fill();
        DialogService::install(&answers);
        host = std::make_unique<Host>();
        window = std::make_unique<winNotifications1>(*host);
    }
    // The window goes first, while the dialog service and host it was given still exist; the
    // service is then uninstalled before answers is destroyed.
    ~Station() {
        window.reset();
        DialogService::install(nullptr);
    }

    // Written once per row count and then reused, since the library may call a benchmark function
    // several times.
    QString csvFile(int rows) {
        const QString path = dir.filePath(QStringLiteral("recipients %1.csv").arg(rows));
        if (!QFile::exists(path)) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(csvRows(rows));
        }
        return path;
    }

    // Declared first, so destroyed last: the folder is removed only after the host and window are
    // gone.
    QTemporaryDir dir;
    Answers answers;
    std::unique_ptr<Host> host;
    std::unique_ptr<winNotifications1> window;

private:
    static void Fill() {
        sqlite3* db = gDataFile::gDB()->Handle();
        // One transaction around all inserts; otherwise SQLite would commit each row separately
        // and the setup would be slow.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(
            db, "INSERT INTO t_userprofiles (EMail, UseHTML, AlarmStatusFrequency) VALUES (?, 1, 5)", -1,
            &insert, nullptr);
        for (int i = 0; i < kRecipients; ++i) {
            const QByteArray address =
                QStringLiteral("user%1@x.com").arg(i, 5, 10, QLatin1Char('0')).toLatin1();
            // SQLITE_TRANSIENT makes SQLite copy the text, as address lives for one pass only.
            sqlite3_bind_text(insert, 1, address.constData(), int(address.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            // Without the reset, SQLite refuses to bind the next address to a statement already
            // stepped.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
};

std::unique_ptr<Station> gStation;

Station& station() {
    if (!gStation)
        gStation = std::make_unique<Station>();
    return *gStation;
}

void BM_UserProfileList(benchmark::State& state) {
    // Called ahead of the loop so that building the station is not timed.
    station();
    for (auto _ : state) {
        // The records are released at the end of each pass, so this figure includes freeing them.
        auto profiles = gDataFile::clsT_UserProfile::List();
        benchmark::DoNotOptimize(profiles.size());
    }
    state.SetItemsProcessed(state.iterations() * kRecipients);
}
BENCHMARK(BM_UserProfileList)->Unit(benchmark::kMillisecond);

// The query alone, the records it returns released outside the timing.
void BM_UserProfileListKept(benchmark::State& state) {
    station();
    for (auto _ : state) {
        auto profiles = gDataFile::clsT_UserProfile::List();
        state.PauseTiming();
        profiles.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecipients);
}
BENCHMARK(BM_UserProfileListKept)->Unit(benchmark::kMillisecond);

void BM_LoadEmailList(benchmark::State& state) {
    Station& s = station();
    // The query alone, timed on the same file, for the ratio.
    QElapsedTimer timer;
    timer.start();
    constexpr int kListRuns = 5;
    for (int i = 0; i < kListRuns; ++i)
        benchmark::DoNotOptimize(gDataFile::clsT_UserProfile::List().size());
    // Mean of the runs: 50 ms over five gives 10 ms. Freeing the records is included.
    const double listMs = double(timer.nsecsElapsed()) / 1e6 / kListRuns;
    double loadMs = 0;
    for (auto _ : state) {
        timer.restart();
        winNotifications1Probe::LoadEmailList(*s.window);
        loadMs += double(timer.nsecsElapsed()) / 1e6;
    }
    if (s.window->lstEmail->rowCount() != kRecipients)
        state.SkipWithError("the list does not hold every recipient");
    // With 200 passes taking 3,000 ms, a load costs 15 ms; against a list_ms of 10 the ratio is
    // 1.5.
    const double perLoad = loadMs / double(state.iterations());
    state.counters["list_ms"] = listMs;
    state.counters["ratio_to_List"] = perLoad / listMs;
}
BENCHMARK(BM_LoadEmailList)->Unit(benchmark::kMillisecond);

void BM_ImportRecipientsCSV(benchmark::State& state) {
    Station& s = station();
    const int rows = int(state.range(0));
    s.answers.file = s.csvFile(rows);
    for (auto _ : state)
        winNotifications1Probe::ImportUserProfiles(*s.window);
    // Each import replaces the table, so the count equals rows however many passes ran.
    if (s.window->lstEmail->rowCount() != rows)
        state.SkipWithError("the import did not store every row");
    state.SetItemsProcessed(state.iterations() * rows);
    // Rate and invert together give time divided by rows, in seconds: 10 passes of 1,000 rows in
    // 0.2 s give 0.00002, or 20 microseconds.
    state.counters["us_per_row"] = benchmark::Counter(
        double(state.iterations()) * rows, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ImportRecipientsCSV)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    ProcessEnvironment::init();
    // Qt picks its platform when QApplication is constructed, so this comes first; a value already
    // set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Dropped here because static destruction would come after the QApplication is gone, too late
    // for a window.
    gStation.reset();
    gDataFile::ResetForTesting();
    return 0;
}
