// What the statistics panel costs the main thread on a large data file (the figures go into
// the benchmark's output, not into tests):
//   A full refresh (UpdateCounts, SetHistorical, SetTimers) and each of its parts with
//     1,000,000 messages in t_comm, spread over a year and all within the last 26 hours,
//     for the default period (30 minutes) and the widest (24 hours).
//   The once-a-second part (SetHistorical then SetTimers) with 100,000 periods in t_mode.

#include "ui/main/ccReport.h"

#include "app/controls/PopupMenuPXR.h"
#include "app/controls/modGlobals_popup.h"
#include "datafile/gDataFile.h"
#include "monitor/cSystemSettings.h"
#include "monitor/clsModeController.h"
#include "monitor/clsModeControllerCaution.h"
#include "monitor/clsModeControllerWarning.h"
#include "monitor/itrMain.h"
#include "platform/Clock.h"
#include "platform/ProcessEnvironment.h"
#include "prefs/Preferences.h"
#include "records/SQLiteDatabase.h"
#include "records/SqlDateText.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

const QDateTime kNow(QDate(2026, 3, 1), QTime(12, 0, 0));

class StillClock final : public Clock {
public:
    QDateTime now() const override { return kNow; }
};

QString ShmRoot() {
    const QDir shm(QStringLiteral("/dev/shm"));
    return shm.exists() ? shm.path() : QDir::tempPath();
}

enum class Spread { Year, Day26Hours, ModePeriods };

// The container's part: a loaded settings object and the three controllers, one of each mode
// running, built on the open data file.
class Host : public itrMain {
public:
    Host() {
        settings = std::make_unique<cSystemSettings>(*this, [] { return QStringLiteral("10.0.0.57"); });
        settings->LoadPrefs();
        caution = std::make_unique<clsModeControllerCaution>(*this);
        warning = std::make_unique<clsModeControllerWarning>(*this);
        alarm = std::make_unique<clsModeController>(1, *this);
        caution->SetFlash(kNow.addSecs(-30), true, true);
        warning->SetFlash(kNow.addSecs(-30), true);
        alarm->SetFlash(kNow.addSecs(-30), false);
    }
    QString Location() const override { return {}; }
    cSystemSettings* GetSysSettings() const override { return settings.get(); }
    clsModeController* GetAlarmController() const override { return alarm.get(); }
    clsModeControllerCaution* GetCautionController() const override { return caution.get(); }
    clsModeControllerWarning* GetWarningController() const override { return warning.get(); }

    std::unique_ptr<cSystemSettings> settings;
    std::unique_ptr<clsModeControllerCaution> caution;
    std::unique_ptr<clsModeControllerWarning> warning;
    std::unique_ptr<clsModeController> alarm;
};

// A data home filled once, and a panel opened on it.
class Station {
public:
    explicit Station(Spread spread) : dir(ShmRoot() + QStringLiteral("/fulgara-statistics-bench-XXXXXX")) {
        qputenv("FULGARA_DATA_HOME", dir.path().toUtf8());
        gDataFile::ResetForTesting();
        Preferences::Reset();
        if (!gDataFile::dbOpen())
            throw std::runtime_error("the data file did not open");
        Fill(spread);
        host = std::make_unique<Host>();
        panel = std::make_unique<ccReport>();
        QObject::connect(panel.get(), &ccReport::Open, panel.get(), [this] { panel->setOMain(host.get()); });
        // Shown, as the main window shows it: the panel asks for its host only on its first
        // show, and without one every refresh returns before it reads anything.
        panel->show();
        panel->tmr->stop();
        if (panel->oMain() != host.get())
            throw std::runtime_error("the panel did not take its host when shown");
        QObject::connect(panel.get(), &ccReport::CountsUpdated, panel.get(), [this] { ++recounts; });
    }

    void Period(const QString& text) { modGlobals::SetFromText(panel->pmRange, text); }
    void Timers() {
        panel->SetTimers(host->caution->TimeLeftInAlarm(), host->warning->TimeLeftInAlarm(),
                         host->alarm->TimeLeftInAlarm());
    }

    // Declared first, so it goes last: the panel and the host still use the data file.
    QTemporaryDir dir;
    std::unique_ptr<Host> host;
    std::unique_ptr<ccReport> panel;
    // Recounts that reached the data file: a measured loop that returns early would show a
    // figure of nothing, so each loop checks that every one of its refreshes counted.
    qint64 recounts = 0;

private:
    void Fill(Spread spread) {
        sqlite3* db = gDataFile::gDB()->Handle();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t_comm (occurred, location, msg, isTest) VALUES (?, '', ?, 1)",
                           -1, &insert, nullptr);
        static const char* const codes[] = {"UA", "UL", "UC", "UW", "UP", "UC", "UF", "UW"};
        const qint64 rows = spread == Spread::ModePeriods ? 1000 : 1000000;
        const double spacingMs =
            spread == Spread::Year ? 365.0 * 86400 * 1000 / double(rows) : 26.0 * 3600 * 1000 / double(rows);
        for (qint64 i = 0; i < rows; ++i) {
            const QDateTime when = kNow.addMSecs(-qint64(double(i) * spacingMs));
            const QByteArray text = SqlDateText::DateTimeText(when).toLatin1();
            sqlite3_bind_text(insert, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, codes[i % 8], 2, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        if (spread == Spread::ModePeriods) {
            // A two-minute period every five minutes, of each mode in turn, back over a year.
            sqlite3_prepare_v2(db,
                               "INSERT INTO t_mode (start, stop, mode, duration, location, isTest) "
                               "VALUES (?, ?, ?, 120, '', 0)",
                               -1, &insert, nullptr);
            for (qint64 i = 1; i <= 100000; ++i) {
                const QDateTime start = kNow.addSecs(-300 * i);
                const QByteArray from = SqlDateText::DateTimeText(start).toLatin1();
                const QByteArray to = SqlDateText::DateTimeText(start.addSecs(120)).toLatin1();
                sqlite3_bind_text(insert, 1, from.constData(), int(from.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 2, to.constData(), int(to.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int(insert, 3, int(i % 3) + 1);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
            sqlite3_finalize(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
};

// One station at a time: the data file connection is the program's one. Dropped before the
// application object goes, since the panel is a widget.
std::unique_ptr<Station> gStation;
Spread gCurrent = Spread::Year;

Station& StationOf(Spread spread) {
    if (!gStation || gCurrent != spread) {
        gStation.reset();
        gStation = std::make_unique<Station>(spread);
        gCurrent = spread;
    }
    return *gStation;
}

const QString kPeriods[] = {QStringLiteral("30 Minutes"), QStringLiteral("24 Hours")};

std::string SpreadName(Spread spread) {
    return spread == Spread::Year ? "1M rows over a year" : "1M rows in 26 hours";
}

void Label(benchmark::State& state, Spread spread) {
    state.SetLabel(SpreadName(spread) + ", " + kPeriods[state.range(1)].toStdString());
}

void CheckRecounts(benchmark::State& state, const Station& s, qint64 before) {
    if (s.recounts - before != qint64(state.iterations()))
        state.SkipWithError("a refresh returned before it counted");
}

void BM_FullRefresh(benchmark::State& state) {
    const auto spread = static_cast<Spread>(state.range(0));
    Station& s = StationOf(spread);
    s.Period(kPeriods[state.range(1)]);
    const qint64 before = s.recounts;
    for (auto _ : state) {
        s.panel->UpdateCounts();
        s.panel->SetHistorical();
        s.Timers();
    }
    CheckRecounts(state, s, before);
    Label(state, spread);
}

void BM_UpdateCounts(benchmark::State& state) {
    const auto spread = static_cast<Spread>(state.range(0));
    Station& s = StationOf(spread);
    s.Period(kPeriods[state.range(1)]);
    const qint64 before = s.recounts;
    for (auto _ : state)
        s.panel->UpdateCounts();
    CheckRecounts(state, s, before);
    Label(state, spread);
}

void BM_SetHistorical(benchmark::State& state) {
    const auto spread = static_cast<Spread>(state.range(0));
    Station& s = StationOf(spread);
    for (auto _ : state)
        s.panel->SetHistorical();
    state.SetLabel(SpreadName(spread));
}

void BM_SetTimers(benchmark::State& state) {
    const auto spread = static_cast<Spread>(state.range(0));
    Station& s = StationOf(spread);
    for (auto _ : state)
        s.Timers();
    state.SetLabel(SpreadName(spread));
}

// Year and 26-hour spreads, each with the default and the widest period.
void Spreads(benchmark::internal::Benchmark* b) {
    for (int spread : {int(Spread::Year), int(Spread::Day26Hours)})
        for (int period : {0, 1})
            b->Args({spread, period});
}
BENCHMARK(BM_FullRefresh)->Apply(Spreads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateCounts)->Apply(Spreads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetHistorical)
    ->Arg(int(Spread::Year))
    ->Arg(int(Spread::Day26Hours))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetTimers)->Arg(int(Spread::Year))->Arg(int(Spread::Day26Hours))->Unit(benchmark::kMicrosecond);

void BM_PerSecondWithModePeriods(benchmark::State& state) {
    Station& s = StationOf(Spread::ModePeriods);
    for (auto _ : state) {
        s.panel->SetHistorical();
        s.Timers();
    }
    state.SetLabel("100,000 periods in t_mode");
}
BENCHMARK(BM_PerSecondWithModePeriods)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    ProcessEnvironment::init();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    StillClock clock;
    Clock::install(&clock);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gStation.reset();
    gDataFile::ResetForTesting();
    Clock::install(nullptr);
    return 0;
}
