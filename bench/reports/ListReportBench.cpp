// The sensor message log of 100,000 rows from a real data file: the select and its in-memory
// copy, CreateReport, and saving its pages as PDF through the engine. Beside it in the same
// run, the floor: the same select and copy, then each row's two texts (its time and its
// code's words, made from the copy as the report makes them) drawn with QPainter on a
// QPdfWriter of the report's page size, as many rows a page as the report has. `vs_raw` is
// the report's total over that floor's.
#include "datafile/gDataFile.h"
#include "platform/print/PrinterSetup.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "records/Database.h"
#include "records/SQLiteDatabase.h"
#include "reports/cReport_CommLog.h"
#include "reports/engine/model/Document.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/render/PXR_PagrinDynaPDF.h"

#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

// Each row is one second later than the one before, so all rows fall inside the July range that
// both selects ask for; a count beyond 28 days of seconds would wrap round to the first day again.
constexpr int kRows = 100000;
const char* const kCodes[] = {"UC", "UW", "UA", "UL", "UP", "UF", "UR", "UX"};

// The high-water mark of the whole process, so it takes in the inserts and the floor's drawing as
// well as the report, and it never falls. Linux gives ru_maxrss in kilobytes: 204800 becomes 200.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void fill(SQLiteDatabase& db) {
    // One transaction round all the inserts; without it SQLite would commit every row on its own
    // and the setup would take far longer.
    db.SQLExecute(QStringLiteral("BEGIN"));
    // Row 99999 is 86400 + 13599 seconds in, which gives 2026-07-02 03:46:39. The zero-padded
    // fields keep text order equal to time order, which BETWEEN and Order BY rely on. The codes
    // cycle by i % 8, so each one gets 12500 rows.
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
    // QPrinter needs the application object, so this can run only after main has built it.
    QPrinter printer;
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                      QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch));
    Preferences::setStringValue(QString(PreferenceKeys::kPrintSettings),
                                QString::fromLatin1(PrinterSetup::SetupString(printer).toUtf8().toBase64()));
}

// The floor: the rows' texts drawn straight, without the engine's model or layout.
double drawRowTextsSeconds(const cReportRecordSet& rs, double pageWidth, double pageHeight, int rowsPerPage,
                           const QString& path) {
    // Started before the writer exists, so that opening the file counts towards the floor.
    QElapsedTimer timer;
    timer.start();
    QPdfWriter writer(path);
    // At 72 dots per inch one painter unit is one point, so the page size, the row height and the
    // offsets below can all be used as points. Both this and the page layout have to be set before
    // the painter begins.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(pageWidth, pageHeight), QPageSize::Point),
                                     QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    painter.setFont(font);
    // Measured against the writer, not the screen, so the ascent is in the same units as the
    // positions.
    const double ascent = QFontMetricsF(font, &writer).ascent();
    const int occurred = rs.RequiredFieldIndex(QStringLiteral("occurred"));
    const int msg = rs.RequiredFieldIndex(QStringLiteral("msg"));
    const double rowHeight = 16;
    const double top = 55;
    for (int row = 0; row < rs.RecordCount(); ++row) {
        const int onPage = row % rowsPerPage;
        // The painter starts on a first page of its own, so row 0 must not ask for one. With 33
        // rows a page, row 33 is the first to start a new page.
        if (onPage == 0 && row > 0)
            writer.newPage();
        // drawText takes the baseline, hence the ascent added to the row's top: row 34 at 33 rows
        // a page is second on its page, at 55 + 16 + ascent.
        const double y = top + onPage * rowHeight + ascent;
        painter.drawText(QPointF(40, y), cReportSqlDateTime(rs.DateTimeValue(row, occurred)));
        painter.drawText(QPointF(40 + pageWidth / 4, y), cReport_CommLog::CodeText(rs.StringValue(row, msg)));
    }
    // Ending the painter finishes the PDF, so that work is done before the time is read.
    painter.end();
    return double(timer.nsecsElapsed()) / 1e9;
}

void BM_CommLogToPdf(benchmark::State& state) {
    storeLetterSetup();
    QTemporaryDir home;
    // Set before the data file is opened, so that the rows go into the temporary directory.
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
        const double total = selectSeconds + buildSeconds + pdfSeconds;
        // Taken before the floor runs, so the reported time is the report's three phases alone.
        state.SetIterationTime(total);

        // The floor repeats the select and the copy instead of borrowing the report's, so both
        // sides of the ratio pay for them.
        timer.restart();
        RecordSet rawRs = db.SQLSelect(
            QStringLiteral(
                "Select comm_id, occurred, msg from t_comm WHERE occurred BETWEEN ? AND ? Order BY occurred"),
            {QStringLiteral("2026-07-01 00:00:00"), QStringLiteral("2026-07-31 23:59:59")});
        const cReportRecords rawCopy = cReportRecordSet::CopyOf(rawRs);
        const double rawSelectSeconds = double(timer.nsecsElapsed()) / 1e9;
        // Rounds up, and needs at least one page: 100000 rows on 3031 pages give (100000 + 3030) /
        // 3031 = 33.
        const int rowsPerPage =
            int((rawCopy->RecordCount() + qsizetype(pages.size()) - 1) / qsizetype(pages.size()));
        const double rawDrawSeconds =
            drawRowTextsSeconds(*rawCopy, pages.front()->Width(), pages.front()->Height(), rowsPerPage,
                                home.filePath(QStringLiteral("raw.pdf")));
        state.counters["raw_draw_s"] = rawDrawSeconds;
        // 1 would mean the report costs no more than the floor; 3 s against 0.2 s + 0.8 s gives 3.
        state.counters["vs_raw"] = total / (rawSelectSeconds + rawDrawSeconds);
        state.counters["select_copy_s"] = selectSeconds;
        state.counters["build_s"] = buildSeconds;
        state.counters["pdf_s"] = pdfSeconds;
        state.counters["pages"] = double(pages.size());
    }
    state.counters["peak_MB"] = peakMegabytes();
    // Comes after the loop, whose record sets are gone by then, and before `home` deletes its
    // directory.
    gDataFile::ResetForTesting();
}
BENCHMARK(BM_CommLogToPdf)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    // Lets the bench run without a display, while a platform chosen by the caller still wins. Qt
    // reads the variable when the application is constructed, so it has to be set first.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
