#pragma once

#include "reports/cReport_ModeMinutes.h"

// The number of flashes of each type over the period, one row per type. Its sizes never
// follow the smaller-font preference.
class cReport_StrikeCounts : public cReportDictionaryReport {
public:
    // An empty title becomes "Flash Counts".
    cReport_StrikeCounts(cReportDictionaryPtr dict, const QString& title, const QString& subtitle,
                         const QString& font, const QString& location);

private:
    void SetupStyles() override;
};
