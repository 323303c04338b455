// The report manager's data work on a real data file:
// - the mode report's rows (both selects, the rows, the sort) over 100,000 or 10,000 messages
//   and 1,000 mode periods, beside the two selects stepped alone: the ratio shows what the
//   rows and the sort add, and the time per row should stay flat from 10,000 to 100,000.
//   Reading a local time costs a look at the zone file when TZ is not set (glibc): run it
//   both ways;
// - the raw comm log's tab-separated file of 100,000 rows on a worker thread, beside a
//   baseline that steps the same select through the bare SQLite C API and writes the same
//   bytes through a plain buffered file.
#include "datafile/gDataFile.h"
#include "records/Database.h"
#include "records/SQLiteDatabase.h"
#include "records/SqlDateText.h"
#include "reports/windows/ReportExportFile.h"
#include "reports/windows/ReportModeRows.h"
#include "reports/windows/ReportQueries.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace {

const char* const kCodes[] = {"UC", "UW", "UA", "UL", "UP", "UF", "UR", "UX"};
const QString kStart = QStringLiteral("2026-07-01 00:00:00");
const QString kEnd = QStringLiteral("2026-07-31 23:59:59");

QString Moment(qint64 second) {
    return QStringLiteral("2026-07-%1 %2:%3:%4")
        .arg(1 + second / 86400 % 28, 2, 10, QLatin1Char('0'))
        .arg(second / 3600 % 24, 2, 10, QLatin1Char('0'))
        .arg(second / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(second % 60, 2, 10, QLatin1Char('0'));
}

// `messages` sensor messages spread over 28 days, and `periods` closed mode periods of ten
// minutes each between them.
class BenchFile {
public:
    BenchFile(int messages, int periods) {
        qputenv("FULGARA_DATA_HOME", mHome.path().toUtf8());
        mOpen = gDataFile::dbOpen();
        if (!mOpen)
            return;
        SQLiteDatabase& db = *gDataFile::gDB();
        db.SQLExecute(QStringLiteral("BEGIN"));
        const qint64 messageStep = 28LL * 86400 / messages;
        for (int i = 0; i < messages; ++i)
            db.SQLExecute(
                QStringLiteral("INSERT INTO t_comm (occurred, location, msg, isTest) VALUES (?, '', ?, 0)"),
                {Moment(i * messageStep), QLatin1String(kCodes[i % 8])});
        const qint64 periodStep = 28LL * 86400 / periods;
        for (int i = 0; i < periods; ++i)
            db.SQLExecute(QStringLiteral("INSERT INTO t_mode (start, stop, mode, duration, location, isTest) "
                                         "VALUES (?, ?, ?, 600, '', 0)"),
                          {Moment(i * periodStep), Moment(i * periodStep + 600), 1 + i % 3});
        db.SQLExecute(QStringLiteral("COMMIT"));
    }
    ~BenchFile() { gDataFile::ResetForTesting(); }

    bool Open() const { return mOpen; }
    QString Path(const char* name) const { return mHome.filePath(QLatin1String(name)); }

private:
    QTemporaryDir mHome;
    bool mOpen = false;
};

QDateTime At(const QString& text) {
    return SqlDateText::Parse(text);
}

// Both selects of the mode report, stepped through the record layer with nothing built.
qint64 StepSelectsAlone() {
    SQLiteDatabase& db = *gDataFile::gDB();
    qint64 rows = 0;
    {
        RecordSet rs = db.SQLSelect(ReportModeRows::ModeSelectText(), {kEnd, kStart});
        for (; !rs.AfterLastRow(); rs.MoveNext())
            ++rows;
    }
    {
        RecordSet rs = db.SQLSelect(ReportModeRows::MessageSelectText(), {kStart, kEnd});
        for (; !rs.AfterLastRow(); rs.MoveNext())
            ++rows;
    }
    return rows;
}

void BM_ModeReportRows(benchmark::State& state) {
    BenchFile file(int(state.range(0)), int(state.range(1)));
    if (!file.Open()) {
        state.SkipWithError("no data file");
        return;
    }
    size_t rows = 0;
    double gatherSeconds = 0;
    double selectSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const clsReportModeDataArray data = ReportModeRows::Gather(At(kStart), At(kEnd));
        gatherSeconds = double(timer.nsecsElapsed()) / 1e9;
        rows = data->size();
        timer.restart();
        // The sort alone, on a copy of the rows it just ordered.
        benchmark::DoNotOptimize(ReportModeRows::SortModeArray(*data));
        state.counters["sort_copy_s"] = double(timer.nsecsElapsed()) / 1e9;
        timer.restart();
        benchmark::DoNotOptimize(StepSelectsAlone());
        selectSeconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(gatherSeconds);
    }
    state.counters["rows"] = double(rows);
    state.counters["gather_s"] = gatherSeconds;
    state.counters["selects_alone_s"] = selectSeconds;
    state.counters["ratio_to_selects"] = gatherSeconds / selectSeconds;
    state.counters["us_per_row"] = gatherSeconds * 1e6 / double(rows);
}
BENCHMARK(BM_ModeReportRows)
    ->Args({100000, 1000})
    ->Args({10000, 1000})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

const char* CodeText(const unsigned char* code, int bytes) {
    // The same texts as the export's table, for the codes the bench file holds.
    static const std::pair<const char*, const char*> table[] = {
        {"UC", "Flash Detected: Caution"},      {"UW", "Flash Detected: Warning"},
        {"UA", "Flash Detected: Alarm"},        {"UL", "Sensor Battery: Low"},
        {"UP", "Sensor Self Test: Pass"},       {"UF", "Sensor Self Test: Fail"},
        {"UR", "Unrecognized Sensor Data: UR"}, {"UX", "Unrecognized Sensor Data: UX"},
    };
    for (const auto& [known, text] : table)
        if (bytes == 2 && std::memcmp(code, known, 2) == 0)
            return text;
    return "";
}

// The plain way: the bare C API on a connection of the worker's own, and stdio's buffer.
qint64 RawExport(const QString& dataFile, const QString& target) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(dataFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = ReportQueries::SelectText(ReportQueries::RecordKind::CommLog).toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
    const QByteArray start = kStart.toUtf8();
    const QByteArray end = kEnd.toUtf8();
    sqlite3_bind_text(statement, 1, start.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(statement, 2, end.constData(), -1, SQLITE_STATIC);
    FILE* out = std::fopen(target.toUtf8().constData(), "wb");
    std::fputs("comm_id\toccurred\tmsg\r\n", out);
    qint64 rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::fputs(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), out);
        std::fputc('\t', out);
        std::fputs(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)), out);
        std::fputc('\t', out);
        std::fputs(CodeText(sqlite3_column_text(statement, 2), sqlite3_column_bytes(statement, 2)), out);
        std::fputs("\r\n", out);
        ++rows;
    }
    std::fclose(out);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

void BM_CommLogExport(benchmark::State& state) {
    constexpr int kRows = 100000;
    BenchFile file(kRows, 0);
    if (!file.Open()) {
        state.SkipWithError("no data file");
        return;
    }
    const QString target = file.Path("Raw Comm Log.txt");
    const QString baseline = file.Path("baseline.txt");
    const QString dataFile = gDataFile::gDB()->Path();
    double exportSeconds = 0;
    double rawSeconds = 0;
    bool sameBytes = false;
    for (auto _ : state) {
        ReportExportFile::Outcome outcome;
        QElapsedTimer timer;
        timer.start();
        std::thread worker([&] {
            outcome = ReportExportFile::Run({QStringLiteral("Raw Comm Log"), target, At(kStart), At(kEnd)},
                                            [] { return true; });
        });
        worker.join();
        exportSeconds = double(timer.nsecsElapsed()) / 1e9;
        if (!outcome.Written()) {
            state.SkipWithError(outcome.MessageText().toStdString().c_str());
            return;
        }
        timer.restart();
        std::thread raw([&] { RawExport(dataFile, baseline); });
        raw.join();
        rawSeconds = double(timer.nsecsElapsed()) / 1e9;
        sameBytes = QFileInfo(target).size() == QFileInfo(baseline).size();
        state.SetIterationTime(exportSeconds);
    }
    state.counters["rows_per_s"] = kRows / exportSeconds;
    state.counters["raw_rows_per_s"] = kRows / rawSeconds;
    state.counters["ratio_to_raw"] = exportSeconds / rawSeconds;
    state.counters["same_size"] = sameBytes ? 1 : 0;
}
BENCHMARK(BM_CommLogExport)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
