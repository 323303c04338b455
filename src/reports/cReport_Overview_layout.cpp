// The overview's pages: styles, grids, charts and their assembly.

#include "reports/cReport_Overview.h"

#include "core/RuntimeException.h"
#include "platform/Clock.h"
#include "platform/chart/BarChart.h"
#include "reports/cReport_Overview_RangeNames.h"
#include "reports/engine/model/GroupItem.h"
#include "reports/engine/model/ImageItem.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/model/RectItem.h"
#include "reports/engine/model/TextItem.h"
#include "strings/mStrings.h"

#include <QImage>

#include <cmath>

using namespace PXR_Pagrin;

namespace {

// The grid's columns: their left edges after the first (which follows the left margin), the
// header and data cell widths, and the height of every row.
constexpr double kColumnLeft[] = {85, 160, 235};
// After the first, the columns start 75 points apart, so a title 70 wide leaves 5 points before
// the next.
constexpr double kHeaderCellWidth = 70;
constexpr double kDataCellWidth = 60;
constexpr double kGridRowHeight = 12;
// The last column starts at 235 and its title is 70 wide, which makes 305. Widening or moving that
// column means changing this too.
constexpr double kBandWidth = 305;
constexpr Colour kBandGrey{0xE6E6E6};
constexpr Colour kBandWhite{0xFFFFFF};

// The charts are drawn with this many pixels to each of theirs, so that they stay sharp when
// printed and in the PDF, while they measure their own size to the page.
constexpr double kChartPixelRatio = 4.0;
// A point is 1/72 inch and a pixel here 1/96, so 100 pixels measure 75 points.
constexpr double kPointsPerPixel = 0.75;
constexpr int kRowStart = 60;
constexpr int kGridGap = 14;

StyleSetPtr NewStyle() {
    return std::make_shared<StyleSet>();
}

std::shared_ptr<TextItem> DataCell(const QString& text, double left, double top) {
    auto cell = std::make_shared<TextItem>();
    cell->Text(text);
    cell->Top(top);
    cell->Left(left);
    cell->Width(kDataCellWidth);
    cell->Height(kGridRowHeight);
    cell->Style()->TextAlign(TextAlignment::Center);
    return cell;
}

} // namespace

// Must run before NewPage and BuildGrid, which use these styles. A reduction of 2 turns the sizes
// 12, 10 and 9 into 10, 8 and 7; the two footer styles set no size, so it does not reach them
// here. New style sets are made each time, which drops changes such as the alignment BuildGrid
// writes into oHeaderStyle.
void cReport_Overview::SetupStyles() {
    const int r = FontReduction();
    oDefaultStyle = NewStyle();
    oDefaultStyle->TextFont(QStringLiteral("Arial"));
    oDefaultStyle->TextSize(10 - r);
    oTitleStyle = NewStyle();
    oTitleStyle->TextSize(12 - r);
    oTitleStyle->TextBold(true);
    oSubtitleStyle = NewStyle();
    oSubtitleStyle->TextBold(true);
    oSubtitleStyle->TextSize(10 - r);
    oSubtitleRightStyle = NewStyle();
    oSubtitleRightStyle->TextBold(true);
    oSubtitleRightStyle->TextSize(10 - r);
    oSubtitleRightStyle->TextAlign(TextAlignment::Right);
    oHeaderStyle = NewStyle();
    oHeaderStyle->TextSize(9 - r);
    oHeaderStyle->TextBold(true);
    oHeaderStyle->TextUnderline(true);
    oRowStyle = NewStyle();
    oRowStyle->TextSize(9 - r);
    oFooterStyle = NewStyle();
    oFooterStyle->TextBold(true);
    oFooterPageStyle = NewStyle();
    oFooterPageStyle->TextAlign(TextAlignment::Right);
}

void cReport_Overview::AppendPageHeader(Page& page) {
    cReportBase::AppendPageHeader(page, HeaderVariant::A);
}

// `figures` gives a period's caution, warning and alarm texts, in that order. Tops are counted
// from the grid's own origin, as AppendPage moves the whole group into place afterwards.
std::shared_ptr<GroupItem>
cReport_Overview::BuildGrid(const std::function<QStringList(const clsReport_OverView_Data&)>& figures) {
    auto grid = std::make_shared<GroupItem>(0, 0, oRowStyle);
    const double lefts[] = {double(kLeftMarginPt), kColumnLeft[0], kColumnLeft[1], kColumnLeft[2]};
    const QString titles[] = {kPeriodLabel(), kCautionLabel(), kWarningLabel(), kAlarmLabel()};
    for (int column = 0; column < 4; ++column) {
        grid->Append(std::make_shared<TextItem>(titles[column], lefts[column], 0, kHeaderCellWidth,
                                                kGridRowHeight, oHeaderStyle));
        oHeaderStyle->TextAlign(TextAlignment::Center);
    }
    // The titles take 0 to 12, so the rows start at 12, 24, 36 and so on; twelve periods make a
    // grid 156 points high.
    double top = kGridRowHeight;
    qint64 row = 0;
    for (const auto& period : aroData) {
        auto band = std::make_shared<RectItem>(kLeftMarginPt, top, kBandWidth, kGridRowHeight);
        // Rows alternate from grey. The outline takes the same colour so that no border shows, and
        // the band goes into the group ahead of its texts so that they lie over it.
        const Colour shade = row % 2 == 0 ? kBandGrey : kBandWhite;
        band->Style()->FillColor(shade);
        band->Style()->LineColor(shade);
        grid->Append(band);
        ++row;
        // The label and three figures make the four cells. value() yields an empty text for a
        // missing figure instead of reading past the end.
        const QStringList cells = QStringList{period->sLabel} + figures(*period);
        for (int column = 0; column < 4; ++column)
            grid->Append(DataCell(cells.value(column), lefts[column], top));
        top += std::trunc(kGridRowHeight);
        Yield(cReportCheckPoint::GridRow);
    }
    return grid;
}

std::shared_ptr<GroupItem> cReport_Overview::BuildStrikeGrid() {
    return BuildGrid([](const clsReport_OverView_Data& p) {
        return QStringList{QString::number(p.iCaution), QString::number(p.iWarning),
                           QString::number(p.iAlarm)};
    });
}

// Lists the times as the period's ready-made texts, whereas the chart of the same page works from
// the figures in seconds.
std::shared_ptr<GroupItem> cReport_Overview::BuildTimeInModeGrid() {
    return BuildGrid([](const clsReport_OverView_Data& p) {
        return QStringList{p.sCautionTime, p.sWarningTime, p.sAlarmTime};
    });
}

// The height is halved to leave room for the grid below the chart. A page of 613 × 793 points with
// margins of 19 left, 36 top and 12 bottom leaves 537 and 690 points, which round down to 715 and
// 919 pixels, and so to a chart of 715 × 459.
QSize cReport_Overview::ChartSize() const {
    const int width = PointsToPixels(kPageWidthPt - 4 * kLeftMarginPt);
    const int height = PointsToPixels(kPageHeightPt - kTopMarginPt - kBottomMarginPt - 55) / 2;
    if (width <= 0 || height <= 0)
        throw RuntimeException(QStringLiteral("The page set-up leaves no room for the overview's charts "
                                              "(%1 × %2 points of paper, left margin %3 points).")
                                   .arg(kPageWidthPt)
                                   .arg(kPageHeightPt)
                                   .arg(kLeftMarginPt));
    return {width, height};
}

int cReport_Overview::CreateChart(
    Page& page, int top, const QString& title, const QString& yTitle,
    const std::function<std::array<double, 3>(const clsReport_OverView_Data&)>& values) {
    // Labels and series grow together, so that entry n of each series belongs to label n.
    QStringList labels;
    QList<double> series[3];
    for (const auto& period : aroData) {
        labels << period->sLabel;
        const std::array<double, 3> v = values(*period);
        for (int k = 0; k < 3; ++k)
            series[k] << v[size_t(k)];
        Yield(cReportCheckPoint::ChartValue);
    }
    const QSize size = ChartSize();
    const int W = size.width();
    const int H = size.height();
    // These two ranges get the 22.0 label setting and 25 pixels less plot height, which leaves
    // more room under the axis. The names are compared in the current language. A custom range
    // already cut into hours is called "Day" by now and is drawn like the others.
    const bool wide = sDateRange.compare(winReportsRange::Custom(), Qt::CaseInsensitive) == 0 ||
                      sDateRange.compare(winReportsRange::AllTime(), Qt::CaseInsensitive) == 0;
    const QString bold = QStringLiteral("arialbd.ttf");

    BarChart chart(W, H, ChartColors::paletteBackground(), ChartColors::transparent());
    chart.setTitle(title, ChartFont::fromFile(bold, 11), ChartColors::paletteText());
    chart.setBackground(ChartColors::rgb(0xFFFFFF), ChartColors::transparent());
    const QBrush gradient = BarChart::linearGradient(
        QPointF(0, 55), QPointF(0, 335), ChartColors::rgb(0xFFFFFF), ChartColors::rgb(0xECE9D8), false);
    const int plotHeight = wide ? H - 100 : H - 75;
    // The plot starts at 45, 40 and runs to the right edge. A chart 459 high has a plot of 384, or
    // 359 for the wide ranges, with 35 or 60 pixels below it.
    chart.setPlotArea(QRect(45, 40, W - 45, plotHeight), gradient, Qt::NoBrush, ChartColors::rgb(0xCCCCCC),
                      ChartColors::rgb(0xCCCCCC), ChartColors::transparent());
    chart.addLegend(QPoint(50, 15), false, ChartFont::fromFile(bold, 10))
        .setBackground(ChartColors::transparent(), QColor());
    chart.xAxis().setLabels(labels);
    chart.xAxis().setTickOffset(0.5);
    const ChartFont labelFont = ChartFont::fromFile(bold, 8);
    chart.xAxis().setLabelStyle(labelFont, ChartColors::paletteText(), wide ? 22.0 : 0.0);
    chart.yAxis().setLabelStyle(labelFont, ChartColors::paletteText());
    chart.xAxis().setTitle(kPeriodLabel(), ChartFont::fromFile(bold, 10), ChartColors::rgb(0x333333));
    chart.yAxis().setTitle(yTitle, ChartFont::fromFile(bold, 10), ChartColors::rgb(0x333333));
    // Keeps the ticks at least one apart, so that small flash counts get no fractional steps.
    chart.yAxis().setMinTickStep(1);
    chart.xAxis().setWidth(2);
    chart.yAxis().setWidth(2);
    ChartBarLayer& bars = chart.addBarLayer(BarArrangement::SideBySide);
    // The order must match the arrays that the two callers return: caution, warning, alarm.
    bars.addDataSet(series[0], ChartColors::rgb(0xCC9900), mStrings::Caution());
    bars.addDataSet(series[1], ChartColors::rgb(0xFF6600), mStrings::Warning());
    bars.addDataSet(series[2], ChartColors::rgb(0xFF0000), mStrings::Alarm());
    bars.setBorder(ChartColors::rgb(0x000000), BarLighting{0.75, 1.75});
    bars.setBarGap(0.2, ChartBarLayer::kTouching);

    auto picture = std::make_shared<QImage>(chart.makePicture(kChartPixelRatio));
    if (picture->isNull())
        throw RuntimeException(
            QStringLiteral("The overview's chart of %1 × %2 pixels could not be drawn.").arg(W).arg(H));
    // This size has the pixel ratio divided out, so a 715 × 459 chart goes onto the page as 536.25
    // × 344.25 points and the method returns 344.
    const QSizeF measure = picture->deviceIndependentSize();
    auto item = std::make_shared<ImageItem>(picture, kLeftMarginPt, top, measure.width() * kPointsPerPixel,
                                            measure.height() * kPointsPerPixel, NewStyle());
    page.Append(item);
    return int(std::trunc(item->Bounds().Height()));
}

int cReport_Overview::CreateStrikesChart(Page& page, int top) {
    return CreateChart(
        page, top, kStrikesChartTitle(), mStrings::FLASHES(), [](const clsReport_OverView_Data& p) {
            return std::array<double, 3>{double(p.iCaution), double(p.iWarning), double(p.iAlarm)};
        });
}

int cReport_Overview::CreateTimeInModeChart(Page& page, int top) {
    return CreateChart(page, top, kModeChartTitle(), kHours(), [](const clsReport_OverView_Data& p) {
        // Seconds to hours: 5400 becomes 1.5.
        const auto hours = [](double seconds) {
            return seconds == 0 ? 0.0 : seconds / 60.0 / 60.0;
        };
        return std::array<double, 3>{hours(p.dCautionTime), hours(p.dWarningTime), hours(p.dAlarmTime)};
    });
}

// The chart is drawn first because its height decides where the grid goes: a chart of 344 points
// puts the grid at 344 + 60 + 14 = 418. The grid methods are virtual, and a call through a member
// pointer still reaches an override. The page joins aroPage last, once it holds both parts.
void cReport_Overview::AppendPage(int (cReport_Overview::*chart)(Page&, int),
                                  std::shared_ptr<GroupItem> (cReport_Overview::*grid)()) {
    PagePtr page = NewPage();
    AppendPageHeader(*page);
    const int height = (this->*chart)(*page, kRowStartPt);
    std::shared_ptr<GroupItem> group = (this->*grid)();
    group->Top(height + kRowStartPt + kGridGap);
    group->Left(kLeftMarginPt);
    page->Append(group);
    aroPage.push_back(page);
}

// The order matters: PageSetup gives the sizes that the width test, the charts and NewPage read,
// the styles must exist before the first page, and the periods before the first chart. The print
// time is taken once, so both footers show the same moment.
cReportBase::PageList& cReport_Overview::CreateReport() {
    try {
        const QDateTime printTime = Clock::currentDateTime();
        PageSetup();
        if (PrintableWidth() <= 0)
            throw RuntimeException(QStringLiteral("The page set-up leaves no printable width."));
        SetupStyles();
        aroPage.clear();
        kRowStartPt = kRowStart;
        ReadRequestAndBuildData();
        AppendPage(&cReport_Overview::CreateStrikesChart, &cReport_Overview::BuildStrikeGrid);
        AppendPage(&cReport_Overview::CreateTimeInModeChart, &cReport_Overview::BuildTimeInModeGrid);
        const int pageCount = int(aroPage.size());
        // Footers wait until both pages exist, since each prints the total.
        for (int i = 0; i < pageCount; ++i) {
            AppendPageFooter(*aroPage[size_t(i)], i + 1, pageCount, printTime);
            Yield(cReportCheckPoint::PageFooter);
        }
    } catch (...) {
        // Nothing half-built is handed on.
        aroPage.clear();
        throw;
    }
    return aroPage;
}
