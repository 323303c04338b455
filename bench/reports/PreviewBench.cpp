// The preview of a 100,000-row Raw Comm Log from a real data file, offscreen: the request on
// the main thread (the select and its in-memory copy, beside stepping the same select through
// the bare SQLite C API), the build on the preview's worker up to the installed document, and
// the install with the first page drawn; then the main thread's event-loop latency (a 1 ms
// timer) while a build runs, beside the same with no build; and the same latency while the
// preview saves the log as PDF, from the press of Save As PDF until the desktop gets the file
// (goal: saving_p99_gap_ms under 20).
#include "core/PXR_Thread.h"
#include "datafile/gDataFile.h"
#include "platform/DesktopServices.h"
#include "platform/DialogService.h"
#include "platform/print/PrinterSetup.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "records/Database.h"
#include "records/SQLiteDatabase.h"
#include "reports/cReport_CommLog.h"
#include "reports/engine/model/Document.h"
#include "reports/engine/viewer/PXR_PagrinViewer.h"
#include "reports/windows/tbReports.h"
#include "reports/windows/winReport.h"
#include "support/RecordingDialogService.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

constexpr int kRows = 100000;
const char* const kCodes[] = {"UC", "UW", "UA", "UL", "UP", "UF", "UR", "UX"};
const QString kSelect = QStringLiteral(
    "Select comm_id, occurred, msg from t_comm WHERE occurred BETWEEN ? AND ? Order BY occurred");
const QString kFrom = QStringLiteral("2026-07-01 00:00:00");
const QString kTo = QStringLiteral("2026-07-31 23:59:59");

void fill(SQLiteDatabase& db) {
    db.SQLExecute(QStringLiteral("BEGIN"));
    for (int i = 0; i < kRows; ++i)
        db.SQLExecute(
            QStringLiteral("INSERT INTO t_comm (occurred, location, msg, isTest) VALUES (?, ?, ?, 0)"),
            {QStringLiteral("2026-07-%1 %2:%3:%4")
                 .arg(1 + i / 86400 % 28, 2, 10, QLatin1Char('0'))
                 .arg(i / 3600 % 24, 2, 10, QLatin1Char('0'))
                 .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                 .arg(i % 60, 2, 10, QLatin1Char('0')),
             QString(), QLatin1String(kCodes[i % 8])});
    db.SQLExecute(QStringLiteral("COMMIT"));
}

void storeLetterSetup() {
    QPrinter printer;
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                      QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch));
    Preferences::setStringValue(QString(PreferenceKeys::kPrintSettings),
                                QString::fromLatin1(PrinterSetup::SetupString(printer).toUtf8().toBase64()));
}

// The same select stepped through the C API, every column read as the copy reads it.
double bareSelectSeconds(SQLiteDatabase& db) {
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = kSelect.toUtf8();
    sqlite3_prepare_v2(db.Handle(), sql.constData(), int(sql.size()), &statement, nullptr);
    const QByteArray from = kFrom.toUtf8();
    const QByteArray to = kTo.toUtf8();
    sqlite3_bind_text(statement, 1, from.constData(), int(from.size()), SQLITE_STATIC);
    sqlite3_bind_text(statement, 2, to.constData(), int(to.size()), SQLITE_STATIC);
    qint64 sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        sum += sqlite3_column_int64(statement, 0);
        sum += sqlite3_column_bytes(statement, 1) + sqlite3_column_bytes(statement, 2);
        benchmark::DoNotOptimize(sqlite3_column_text(statement, 1));
        benchmark::DoNotOptimize(sqlite3_column_text(statement, 2));
    }
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(sum);
    return double(timer.nsecsElapsed()) / 1e9;
}

// The ticks of a 1 ms timer on the main thread while `running` holds (at most `limitMs`): each
// gap between two ticks, in milliseconds, with the moment (on `clock`) it ended.
struct Gap {
    double ms;
    qint64 endedAt;
};
template <typename Running>
std::vector<Gap> timerGaps(const QElapsedTimer& clock, Running running, int limitMs) {
    std::vector<Gap> gaps;
    qint64 last = clock.nsecsElapsed();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        gaps.push_back({double(now - last) / 1e6, now});
        last = now;
    });
    tick.start();
    QDeadlineTimer deadline(limitMs);
    while (running() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return gaps;
}

// The gaps that began after `from` and ended before `to`.
std::vector<double> gapsWithin(const std::vector<Gap>& gaps, qint64 from, qint64 to) {
    std::vector<double> within;
    for (const Gap& gap : gaps) {
        if (gap.endedAt - qint64(gap.ms * 1e6) >= from && gap.endedAt < to)
            within.push_back(gap.ms);
    }
    return within;
}

void reportGaps(benchmark::State& state, std::vector<double> gaps, const char* prefix) {
    if (gaps.empty())
        return;
    std::sort(gaps.begin(), gaps.end());
    state.counters[std::string(prefix) + "_max_gap_ms"] = gaps.back();
    state.counters[std::string(prefix) + "_p99_gap_ms"] =
        gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)];
}

struct DataFile {
    DataFile() {
        storeLetterSetup();
        qputenv("FULGARA_DATA_HOME", home.path().toUtf8());
        ok = gDataFile::dbOpen();
        if (ok)
            fill(*gDataFile::gDB());
    }
    ~DataFile() { gDataFile::ResetForTesting(); }
    QTemporaryDir home;
    bool ok = false;
};

void BM_PreviewRawCommLog(benchmark::State& state) {
    DataFile file;
    if (!file.ok) {
        state.SkipWithError("no data file");
        return;
    }
    SQLiteDatabase& db = *gDataFile::gDB();
    std::atomic<qint64> buildStarted{0};
    QElapsedTimer clock;
    clock.start();
    winReport::installBuildHook([&](PXR_Thread&, const QString&) { buildStarted = clock.nsecsElapsed(); });
    for (auto _ : state) {
        const double bare = bareSelectSeconds(db);

        const qint64 requestStart = clock.nsecsElapsed();
        RecordSet rs = db.SQLSelect(kSelect, {kFrom, kTo});
        const cReportRecords copy = cReportRecordSet::CopyOf(rs);
        const double requestSeconds = double(clock.nsecsElapsed() - requestStart) / 1e9;

        auto* window = new winReport;
        window->ShowMe(QStringLiteral("Communications Log"), copy, QStringLiteral("Raw Comm Log"),
                       QStringLiteral("7/1/26 12:00 AM - 7/31/26 11:59 PM"), QStringLiteral("Arial"), true,
                       QString());
        const std::vector<Gap> gaps = timerGaps(
            clock, [&] { return window->document() == nullptr; }, 10 * 60 * 1000);
        const qint64 installed = clock.nsecsElapsed();
        // While the build runs: after its start and before the gap that holds the install.
        const qint64 lastTick = gaps.empty() ? installed : gaps.back().endedAt - qint64(gaps.back().ms * 1e6);
        const std::vector<double> busyGaps = gapsWithin(gaps, buildStarted, lastTick);
        const double buildSeconds = double(installed - buildStarted) / 1e9;
        const double toInstalledSeconds = double(installed - requestStart) / 1e9;

        // The install alone, on a viewer of the preview's size: the hand-over, the fit and the
        // first page drawn.
        const winReport::DocumentPtr doc = window->document();
        PXR_PagrinViewer viewer;
        viewer.resize(838, 685);
        const qint64 installStart = clock.nsecsElapsed();
        viewer.Document(doc);
        viewer.SetScaleFitWidth();
        benchmark::DoNotOptimize(viewer.grab());
        const double installSeconds = double(clock.nsecsElapsed() - installStart) / 1e9;

        const std::vector<Gap> idle = timerGaps(
            clock, [] { return true; }, 1000);
        const std::vector<double> idleGaps = gapsWithin(idle, 0, clock.nsecsElapsed());
        state.SetIterationTime(toInstalledSeconds);
        state.counters["request_s"] = requestSeconds;
        state.counters["bare_select_s"] = bare;
        state.counters["request_to_bare"] = requestSeconds / bare;
        state.counters["build_on_worker_s"] = buildSeconds;
        state.counters["install_first_page_s"] = installSeconds;
        state.counters["pages"] = double(doc ? doc->PageCount() : 0);
        reportGaps(state, busyGaps, "building");
        reportGaps(state, gapsWithin(gaps, requestStart, installed + 1), "request_to_installed");
        reportGaps(state, idleGaps, "idle");
        delete window;
    }
    winReport::installBuildHook({});
    PXR_Thread::WaitForStoppingRuns();
}
BENCHMARK(BM_PreviewRawCommLog)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_PreviewSavePdf(benchmark::State& state) {
    DataFile file;
    if (!file.ok) {
        state.SkipWithError("no data file");
        return;
    }
    SQLiteDatabase& db = *gDataFile::gDB();
    QTemporaryDir output;
    RecordingDialogService dialogs;
    DialogService::install(&dialogs);
    bool opened = false;
    DesktopServices::installOpener([&](const QUrl&) {
        opened = true;
        return true;
    });
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        RecordSet rs = db.SQLSelect(kSelect, {kFrom, kTo});
        const cReportRecords copy = cReportRecordSet::CopyOf(rs);
        auto* window = new winReport;
        window->ShowMe(QStringLiteral("Communications Log"), copy, QStringLiteral("Raw Comm Log"),
                       QStringLiteral("7/1/26 12:00 AM - 7/31/26 11:59 PM"), QStringLiteral("Arial"), true,
                       QString());
        timerGaps(
            clock, [&] { return window->document() == nullptr; }, 10 * 60 * 1000);

        opened = false;
        dialogs.queueFileName(output.filePath(QStringLiteral("sensor log.pdf")));
        const qint64 pressed = clock.nsecsElapsed();
        // Pressed from the loop, as a click is, so that the press's own time is among the gaps.
        QTimer::singleShot(0, window,
                           [window] { window->toolbar()->item(QStringLiteral("tbiPDF"))->trigger(); });
        const std::vector<Gap> gaps = timerGaps(
            clock, [&] { return !opened; }, 10 * 60 * 1000);
        const qint64 handedOver = clock.nsecsElapsed();
        const double saveSeconds = double(handedOver - pressed) / 1e9;
        state.SetIterationTime(saveSeconds);
        state.counters["save_to_desktop_s"] = saveSeconds;
        state.counters["pages"] = double(window->document() ? window->document()->PageCount() : 0);
        state.counters["saved"] = opened ? 1 : 0;
        reportGaps(state, gapsWithin(gaps, pressed, handedOver + 1), "saving");
        delete window;
    }
    DesktopServices::installOpener({});
    DialogService::install(nullptr);
    PXR_Thread::WaitForStoppingRuns();
}
BENCHMARK(BM_PreviewSavePdf)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PXR_Thread::WaitForStoppingRuns();
    return 0;
}
