#pragma once

#include "reports/cReportBase.h"
#include "reports/cReportRecordSet.h"

// The mode changes: one row per change the monitor recorded, its time and its description.
class cReport_TransitionLog : public cReportBase {
public:
    // An empty title becomes "Mode Change Log".
    cReport_TransitionLog(cReportRecords rs, const QString& title, const QString& subtitle,
                          const QString& font, const QString& location);

    PageList& CreateReport() override;

    cReportRecords mRS;

private:
    void SetupStyles();
};
