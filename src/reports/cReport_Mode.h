#pragma once

#include "reports/cReportBase.h"
#include "reports/clsReportModeData.h"

// The mode periods and sensor events of a range, in the order the caller sorted them, with
// start, end, description and duration.
class cReport_Mode : public cReportBase {
public:
    // An empty title becomes "Mode Log".
    cReport_Mode(clsReportModeDataArray data, const QString& title, const QString& subtitle,
                 const QString& font, const QString& location);

    PageList& CreateReport() override;

    clsReportModeDataArray m_aroData;

private:
    void SetupStyles();
    GroupPtr CreateRow(const clsReportModeData& data, const std::vector<double>& widths);
};
