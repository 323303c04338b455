#pragma once

#include "reports/cReportBase.h"
#include "reports/cReportRecordSet.h"

// The e-mails the station generated: when, to whom, subject, body and how sending went.
// Every cell wraps and its row grows with the tallest.
class cReport_EMailLog : public cReportBase {
public:
    // An empty title becomes "Server Log", as it always has.
    cReport_EMailLog(cReportRecords rs, const QString& title, const QString& subtitle, const QString& font,
                     const QString& location);

    PageList& CreateReport() override;

    // The recipients as stored ("a,b,c") as the report shows them: joined by ", ", and past
    // fifteen the first fifteen then a line "and N others".
    static QString RecipientsText(const QString& stored);

    cReportRecords mRS;
    PXR_Pagrin::StyleSetPtr oRowEMailStyle;

private:
    void SetupStyles();
    GroupPtr CreateRow(const cReportRecordSet& rs, int row, const std::vector<int>& columns,
                       const std::vector<double>& widths);
};
