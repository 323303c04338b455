// The overview for "Last Year" over a data file that holds that year: 1,000,000 sensor
// messages and 50,000 mode periods. Reported: the 72 figure queries of its twelve periods
// (BuildReportData with the period cut), the whole CreateReport with its two charts, and
// saving the two pages as PDF with the engine's PDF renderer.

#include "datafile/gDataFile.h"
#include "platform/ProcessEnvironment.h"
#include "records/SQLiteDatabase.h"
#include "reports/cReport_Overview.h"
#include "reports/engine/model/Document.h"
#include "reports/engine/render/PXR_PagrinDynaPDF.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

class cReport_OverviewTestAccess {
public:
    static void BuildData(cReport_Overview& report) { report.ReadRequestAndBuildData(); }
};

namespace {

// A private data home whose data file holds a year of flashes and mode periods.
class YearOfData {
public:
    YearOfData() {
        qputenv("FULGARA_DATA_HOME", mDir.path().toLocal8Bit());
        gDataFile::ResetForTesting();
        if (!gDataFile::dbOpen())
            throw std::runtime_error("the data file did not open");
        SQLiteDatabase& db = *gDataFile::gDB();
        db.SQLExecute(QStringLiteral("PRAGMA cache_size = -262144"));
        // A message every 31.5 seconds of 2023, the codes in turn.
        db.SQLExecute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999999) "
                           "INSERT INTO t_comm (occurred, location, msg, isTest) "
                           "SELECT datetime('2023-01-01 00:00:00', '+' || (i * 63 / 2) || ' seconds'), '', "
                           "CASE i % 3 WHEN 0 THEN 'UC' WHEN 1 THEN 'UW' ELSE 'UA' END, 0 FROM n"));
        // A period of 5 minutes every 630 seconds, the modes in turn.
        db.SQLExecute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49999) "
            "INSERT INTO t_mode (start, stop, mode, duration, location, isTest) "
            "SELECT datetime('2023-01-01 00:00:00', '+' || (i * 630) || ' seconds'), "
            "datetime('2023-01-01 00:05:00', '+' || (i * 630) || ' seconds'), 1 + i % 3, 300, '', 0 FROM n"));
        if (db.Error())
            throw std::runtime_error(db.ErrorMessage().toStdString());
    }
    ~YearOfData() { gDataFile::ResetForTesting(); }

private:
    QTemporaryDir mDir;
};

const QVariantMap kLastYear = {{"dtmStart", QDateTime(QDate(2023, 1, 1), QTime(0, 0))},
                               {"dtmEnd", QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))},
                               {"DateRange", "Last Year"},
                               {"iMode", -1}};

YearOfData& Data() {
    static YearOfData data;
    return data;
}

void BM_OverviewLastYearFigures(benchmark::State& state) {
    Data();
    const QVariantMap& request = kLastYear;
    qint64 flashes = 0;
    for (auto _ : state) {
        cReport_Overview report(request, {}, {}, {}, {});
        cReport_OverviewTestAccess::BuildData(report);
        flashes = 0;
        for (const auto& period : report.Periods())
            flashes += period->iCaution;
    }
    if (flashes != 1000000)
        state.SkipWithError("the periods did not count every flash");
    state.counters["queries"] = 72;
}
BENCHMARK(BM_OverviewLastYearFigures)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OverviewLastYearCreateReport(benchmark::State& state) {
    Data();
    for (auto _ : state) {
        cReport_Overview report(kLastYear, {}, {}, {}, {});
        benchmark::DoNotOptimize(report.CreateReport().size());
    }
}
BENCHMARK(BM_OverviewLastYearCreateReport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OverviewLastYearSavePdf(benchmark::State& state) {
    Data();
    cReport_Overview report(kLastYear, {}, {}, {}, {});
    PXR_Pagrin::Document document;
    for (const auto& page : report.CreateReport())
        document.AppendPage(page);
    QTemporaryDir folder;
    for (auto _ : state)
        PXR_PagrinDynaPDF::Renderer::Save(document, folder.filePath(QStringLiteral("overview.pdf")));
}
BENCHMARK(BM_OverviewLastYearSavePdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    ProcessEnvironment::init();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The charts draw text, which needs the GUI application.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
