// The sensor message log of 100,000 rows from a real data file: the select and its in-memory
// copy, CreateReport, and saving its pages as PDF through the engine. Compare the total with
// the raw QPdfWriter time of fulgara_report_pdf_bench (the same rows drawn straight).
#include "platform/print/PrinterSetup.h"
#include "datafile/gDataFile.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "records/Database.h"
#include "records/SQLiteDatabase.h"
#include "reports/cReport_CommLog.h"
#include "reports/engine/model/Document.h"
#include "reports/engine/render/PXR_PagrinDynaPDF.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr int kRows = 100000;
const char* const kCodes[] = {"UC", "UW", "UA", "UL", "UP", "UF", "UR", "UX"};

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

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

// Letter with quarter-inch margins, stored as the page-setup command stores it: 33 rows a page.
void storeLetterSetup() {
    QPrinter printer;
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                      QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch));
    Preferences::setStringValue(QString(PreferenceKeys::kPrintSettings),
                                QString::fromLatin1(PrinterSetup::SetupString(printer).toUtf8().toBase64()));
}

void BM_CommLogToPdf(benchmark::State& state) {
    storeLetterSetup();
    QTemporaryDir home;
    qputenv("FULGARA_DATA_HOME", home.path().toUtf8());
    if (!gDataFile::dbOpen()) {
        state.SkipWithError("no data file");
        return;
    }
    SQLiteDatabase& db = *gDataFile::gDB();
    fill(db);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        RecordSet rs = db.SQLSelect(
            QStringLiteral(
                "Select comm_id, occurred, msg from t_comm WHERE occurred BETWEEN ? AND ? Order BY occurred"),
            {QStringLiteral("2026-07-01 00:00:00"), QStringLiteral("2026-07-31 23:59:59")});
        const cReportRecords copy = cReportRecordSet::CopyOf(rs);
        const double selectSeconds = double(timer.nsecsElapsed()) / 1e9;
        timer.restart();
        cReport_CommLog report(copy, QStringLiteral("Raw Comm Log"), QString(), QStringLiteral("Arial"),
                               QString());
        const auto& pages = report.CreateReport();
        const double buildSeconds = double(timer.nsecsElapsed()) / 1e9;
        timer.restart();
        PXR_Pagrin::Document document;
        for (const auto& page : pages)
            document.AppendPage(page);
        PXR_PagrinDynaPDF::Renderer::Save(document, home.filePath(QStringLiteral("report.pdf")));
        const double pdfSeconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(selectSeconds + buildSeconds + pdfSeconds);
        state.counters["select_copy_s"] = selectSeconds;
        state.counters["build_s"] = buildSeconds;
        state.counters["pdf_s"] = pdfSeconds;
        state.counters["pages"] = double(pages.size());
    }
    state.counters["peak_MB"] = peakMegabytes();
    gDataFile::ResetForTesting();
}
BENCHMARK(BM_CommLogToPdf)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
