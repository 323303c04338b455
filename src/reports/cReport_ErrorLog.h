#pragma once

#include "reports/cReportBase.h"
#include "reports/cReportRecordSet.h"

// The application log: one row per entry, its time and its message wrapped over as many
// lines as it needs.
class cReport_ErrorLog : public cReportBase {
public:
    // An empty title becomes "Error Log".
    cReport_ErrorLog(cReportRecords rs, const QString& title, const QString& subtitle, const QString& font,
                     const QString& location);

    PageList& CreateReport() override;

    cReportRecords mRS;

private:
    void SetupStyles();
    std::vector<GroupPtr> CreateRows(PXR_Pagrin::Page& page, const cReportRecordSet& rs,
                                     const std::vector<double>& widths);
    GroupPtr CreateRow(const cReportRecordSet& rs, int row, int logdate, int logmessage,
                       const std::vector<double>& widths);
};
