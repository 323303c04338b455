/*
 * Serves the mode report: gathers its rows for the period held in dtmStart and dtmEnd, then hands
 * them to the export file or to a new preview.
 */
#include "reports/windows/winReports.h"

#include "reports/windows/ReportModeRows.h"
#include "reports/windows/ReportQueries.h"
#include "reports/windows/winReport.h"

void winReports::RunModeReport(bool bExport) {
    // Both tables are read and the rows put in report order here, on the connection's thread.
    const clsReportModeDataArray rows = ReportModeRows::Gather(dtmStart, dtmEnd);
    if (bExport) {
        ExportModeReport(kModeLogType, *rows);
        return;
    }
    ShowDictionaryPreview(kModeLogType, QStringLiteral("ModeArray"), QVariant::fromValue(rows));
}

std::vector<clsReportModeData> winReports::SortModeArray(const std::vector<clsReportModeData>& rows) {
    return ReportModeRows::SortModeArray(rows);
}

void winReports::ExportModeReport(const QString&, const std::vector<clsReportModeData>& rows) {
    // With no file chosen nothing is written and no outcome is shown, although RunModeReport has
    // read the rows by then.
    if (fExport.isEmpty())
        return;
    ShowExportOutcome(ReportExportFile::WriteModeRows(rows, fExport));
}
