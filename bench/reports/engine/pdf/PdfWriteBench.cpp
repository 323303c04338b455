// A list report of 100,000 rows written to PDF through the engine, beside the same texts,
// bands and rules drawn straight on QPdfWriter. The engine's write time over the raw time is
// the figure to watch (goal: at most 2).
#include "reports/engine/model/Document.h"
#include "reports/engine/model/GroupItem.h"
#include "reports/engine/model/LineItem.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/model/RectItem.h"
#include "reports/engine/model/TextItem.h"
#include "reports/engine/render/PXR_PagrinDynaPDF.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace PXR_Pagrin;

namespace {

// At 33 rows a page this makes 3031 pages, the last holding 100000 - 3030 * 33 = 10 rows.
constexpr int kRows = 100000;
// 33 rows of 18 points from 72 end at 666, clear of the footer rule at 700.
constexpr int kRowsPerPage = 33;
constexpr double kPageWidth = 612;
constexpr double kPageHeight = 792;
constexpr double kTop = 72;
constexpr double kRowHeight = 18;
constexpr double kLeft = 36;
constexpr double kRowWidth = 540;

// Day, hour, minute and second are each taken from the row number on their own, so the day changes
// with every row: row 3661 gives day 22 at 01:01:01. Days stay within 1 to 28. Both writers call
// this, so their texts are equal.
QString timeCell(int row) {
    return QStringLiteral("2026-07-%1 %2:%3:%4")
        .arg(1 + row % 28, 2, 10, QLatin1Char('0'))
        .arg(row / 3600 % 24, 2, 10, QLatin1Char('0'))
        .arg(row / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(row % 60, 2, 10, QLatin1Char('0'));
}
// 40 and 7 share no factor, so the messages repeat after 280 rows.
QString messageCell(int row) {
    return QStringLiteral("Strike %1 km north-east of the station, sensor %2").arg(row % 40).arg(row % 7);
}
// Rounds up, so that a partly filled last page counts: (100000 + 32) / 33 = 3031.
int pages() {
    return (kRows + kRowsPerPage - 1) / kRowsPerPage;
}

// Built as the list reports build it: a row is a group of one shared style set holding its
// band and its two cells; pages have a header and a footer of texts and rules.
std::unique_ptr<Document> buildList() {
    auto document = std::make_unique<Document>();
    auto rowStyle = std::make_shared<StyleSet>();
    rowStyle->TextSize(10);
    auto shaded = std::make_shared<StyleSet>();
    // The alpha byte counts transparency: 0x00 is an opaque grey, and 0xFF in the line colours
    // leaves the bands without a visible border, as in `writeRaw`.
    shaded->FillColor(Colour{0x00E6E6E6});
    shaded->LineColor(Colour{0xFF000000});
    auto plain = std::make_shared<StyleSet>();
    plain->LineColor(Colour{0xFF000000});
    PagePtr page;
    for (int row = 0; row < kRows; ++row) {
        const int onPage = row % kRowsPerPage;
        // True for row 0, so `page` is set before the first group is appended to it.
        if (onPage == 0) {
            page = std::make_shared<Page>(kPageWidth, kPageHeight);
            page->Append(
                std::make_shared<TextItem>(QStringLiteral("Lightning messages"), kLeft, 36, 300, 20));
            page->Append(std::make_shared<LineItem>(kLeft, 60, kLeft + kRowWidth, 60));
            page->Append(std::make_shared<LineItem>(kLeft, 700, kLeft + kRowWidth, 700));
            page->Append(std::make_shared<TextItem>(
                QStringLiteral("Page %1 of %2").arg(row / kRowsPerPage + 1).arg(pages()), kLeft, 710, 200,
                20));
            // The page joins the document still empty; its rows follow through the same shared
            // pointer.
            document->AppendPage(page);
        }
        // The group carries the row's position and its children are placed relative to it. Row 34
        // is second on its page, so its top is 72 + 18 = 90 and its texts start at 92.
        auto group = std::make_shared<GroupItem>(kLeft, kTop + onPage * kRowHeight, rowStyle);
        group->Append(std::make_shared<RectItem>(0, 0, kRowWidth, kRowHeight, row % 2 ? shaded : plain));
        group->Append(std::make_shared<TextItem>(timeCell(row), 4, 2, 130, 14));
        group->Append(std::make_shared<TextItem>(messageCell(row), 140, 2, 396, 14));
        page->Append(group);
    }
    return document;
}

// The same drawing straight on QPdfWriter: texts in the same fonts at the same places.
void writeRaw(const QString& path) {
    // Declared before the painter, so the painter is destroyed first and finishes the PDF while
    // the writer still exists. That happens before the return, and so within the caller's raw
    // time.
    QPdfWriter writer(path);
    // At 72 dpi one device unit is one point, which lets the engine's coordinates be used
    // unchanged. Resolution and layout are set before painting begins so that they hold for the
    // first page.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(kPageWidth, kPageHeight), QPageSize::Point),
                                     QPageLayout::Portrait, QMarginsF()));
    QPainter p(&writer);
    QFont title(QStringLiteral("Arial"));
    title.setPointSizeF(13);
    QFont cell(QStringLiteral("Arial"));
    cell.setPointSizeF(10);
    // `drawText` at a point takes the baseline, while the engine's items are placed by their top
    // edge; adding the ascent converts one to the other. The metrics are taken for the writer, at
    // its resolution.
    const double ascent13 = QFontMetricsF(title, &writer).ascent();
    const double ascent10 = QFontMetricsF(cell, &writer).ascent();
    for (int row = 0; row < kRows; ++row) {
        const int onPage = row % kRowsPerPage;
        if (onPage == 0) {
            // The writer opens with a page of its own; a new one at row 0 would leave a blank
            // sheet in front.
            if (row > 0)
                writer.newPage();
            p.setPen(QPen(Qt::black, 1));
            p.setFont(title);
            p.drawText(QPointF(kLeft, 36 + ascent13), QStringLiteral("Lightning messages"));
            p.drawLine(QPointF(kLeft, 60), QPointF(kLeft + kRowWidth, 60));
            p.drawLine(QPointF(kLeft, 700), QPointF(kLeft + kRowWidth, 700));
            p.drawText(QPointF(kLeft, 710 + ascent13),
                       QStringLiteral("Page %1 of %2").arg(row / kRowsPerPage + 1).arg(pages()));
        }
        const double top = kTop + onPage * kRowHeight;
        // Filled before the texts, which would otherwise be covered. Even rows need no band.
        if (row % 2)
            p.fillRect(QRectF(kLeft, top, kRowWidth, kRowHeight), QColor(0xE6, 0xE6, 0xE6));
        // Set again for each row because the page header leaves the title font in the painter.
        p.setFont(cell);
        p.drawText(QPointF(kLeft + 4, top + 2 + ascent10), timeCell(row));
        p.drawText(QPointF(kLeft + 140, top + 2 + ascent10), messageCell(row));
    }
}

double peakMegabytes() {
    // Linux gives `ru_maxrss` in kilobytes. It is the highest mark of the whole process, so it
    // covers the build, the engine's write and the raw write together.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_ListReportToPdf(benchmark::State& state) {
    QTemporaryDir dir;
    const QString engineFile = dir.filePath(QStringLiteral("engine.pdf"));
    const QString rawFile = dir.filePath(QStringLiteral("raw.pdf"));
    double build = 0, write = 0, raw = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Lives until the end of the iteration, so freeing the document falls into none of the
        // three times.
        auto document = buildList();
        build = double(timer.nsecsElapsed()) / 1e9;
        timer.restart();
        PXR_PagrinDynaPDF::Renderer::Save(*document, engineFile);
        write = double(timer.nsecsElapsed()) / 1e9;
        timer.restart();
        writeRaw(rawFile);
        raw = double(timer.nsecsElapsed()) / 1e9;
        // Only the engine's write counts as the benchmark's time; build and raw times appear as
        // counters alone.
        state.SetIterationTime(write);
    }
    state.counters["build_s"] = build;
    state.counters["write_s"] = write;
    state.counters["raw_s"] = raw;
    state.counters["write_over_raw"] = write / raw;
    // File sizes are read while `dir` still exists, as its destructor removes the files.
    state.counters["engine_MB"] = double(QFileInfo(engineFile).size()) / 1e6;
    state.counters["raw_MB"] = double(QFileInfo(rawFile).size()) / 1e6;
    state.counters["peak_MB"] = peakMegabytes();
    state.counters["pages"] = pages();
}
// `UseManualTime` makes the library take the value given to `SetIterationTime`. With one
// iteration, the counters describe that same run.
BENCHMARK(BM_ListReportToPdf)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    // Lets the benchmark run without a display; it must precede the application object, which the
    // fonts need.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
