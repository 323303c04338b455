#pragma once

#include "reports/cReportBase.h"
#include "reports/clsReport_OverView_Data.h"

#include <QDateTime>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// The builder of the two-page overview report: the requested range cut into up to twelve
// periods, each period's flash counts and times in mode, drawn as a chart and listed in a
// grid on each page.
//
// A builder serves one build on one thread. Its counts and times are read on that thread
// through the thread's own connection to the data file, and only read.
class cReport_Overview : public cReportBase {
public:
    // `request` holds "dtmStart" and "dtmEnd" (dates), "DateRange" (the range's name) and
    // "iMode"; its keys are matched without regard to case. An empty title becomes Overview().
    cReport_Overview(const QVariantMap& request, const QString& title, const QString& subtitle,
                     const QString& font, const QString& location);
    ~cReport_Overview() override;

    // The grids, each a group at (0, 0): a header row and one row per period.
    virtual std::shared_ptr<PXR_Pagrin::GroupItem> BuildStrikeGrid();
    virtual std::shared_ptr<PXR_Pagrin::GroupItem> BuildTimeInModeGrid();
    // Always two pages: the flash counts, then the times in mode. A failure or a kill ends it
    // with an exception and leaves no pages.
    PageList& CreateReport() override;

    // The periods with their figures, in order, as the last build left them.
    const std::vector<std::shared_ptr<clsReport_OverView_Data>>& Periods() const { return aroData; }
    // The range's name as the build used it: "Day" once a custom range within one date was
    // cut into hours.
    const QString& DateRange() const { return sDateRange; }

    // The class's texts.
    static QString kAlarmLabel();
    static QString kCautionLabel();
    static QString kHours();
    static QString kModeChartTitle();
    static QString kPeriodLabel();
    static QString kStrikesChartTitle();
    static QString kWarningLabel();
    static QString Overview();

protected:
    // Reads the range from the request, cuts it into periods and fills their figures.
    void ReadRequestAndBuildData();

    // The request entry of that name, letter case not counting; raises KeyNotFoundException
    // naming the entry when the request lacks it.
    QVariant RequestEntry(const QString& name) const;
    QDateTime RequestDate(const QString& name) const;

private:
    friend class cReport_OverviewTestAccess;

    void BuildDateRanges();
    void BuildPeriodsDay();
    void BuildPeriodsWeek();
    void BuildPeriodsMonth();
    void BuildPeriodsQtr();
    void BuildPeriodsYear();
    void BuildPeriodsCustom();
    void BuildReportData();

    void AppendPeriod(const QString& label, const QDateTime& start, const QDateTime& end);
    // Months `first` to `first` + count - 1 of the year, rolling into the next year.
    void AppendMonths(int year, int first, int count);

    void SetupStyles();
    void AppendPageHeader(PXR_Pagrin::Page& page);
    std::shared_ptr<PXR_Pagrin::GroupItem>
    BuildGrid(const std::function<QStringList(const clsReport_OverView_Data&)>& figures);
    // The charts' size in pixels; raises when the page set-up leaves none.
    QSize ChartSize() const;
    // Draws a chart onto the page at `top` and returns its height in whole points.
    int CreateChart(PXR_Pagrin::Page& page, int top, const QString& title, const QString& yTitle,
                    const std::function<std::array<double, 3>(const clsReport_OverView_Data&)>& values);
    int CreateStrikesChart(PXR_Pagrin::Page& page, int top);
    int CreateTimeInModeChart(PXR_Pagrin::Page& page, int top);
    void AppendPage(int (cReport_Overview::*chart)(PXR_Pagrin::Page&, int),
                    std::shared_ptr<PXR_Pagrin::GroupItem> (cReport_Overview::*grid)());

    std::vector<std::shared_ptr<clsReport_OverView_Data>> aroData;
    QVariantMap dictData;
    QDateTime m_dtmEnd;
    QDateTime m_dtmStart;
    QString sDateRange;
};
