#pragma once

#include "reports/cReportBase.h"
#include "reports/cReportRecordSet.h"

// The sensor message log: one row per message the station received, its time and what the
// sensor's code means in words.
class cReport_CommLog : public cReportBase {
public:
    // An empty title becomes "Server Log".
    cReport_CommLog(cReportRecords rs, const QString& title, const QString& subtitle, const QString& font,
                    const QString& location);

    PageList& CreateReport() override;

    // The words for a sensor code: its table text, or the unrecognized text and the code.
    static QString CodeText(const QString& msg);

    cReportRecords mRS;

private:
    void SetupStyles();
    std::vector<GroupPtr> CreateRows(PXR_Pagrin::Page& page, const cReportRecordSet& rs,
                                     const std::vector<double>& widths);
    GroupPtr CreateRow(PXR_Pagrin::Page& page, const cReportRecordSet& rs, int row, int occurred, int msg,
                       const std::vector<double>& widths);
};

// The time text of the list reports: "yyyy-MM-dd HH:mm:ss", empty for a NULL or unreadable time.
QString cReportSqlDateTime(const QDateTime& moment);
