#pragma once

#include "reports/cReportBase.h"
#include "reports/cReportRecordSet.h"

// The settings changes: the log entries that the system settings dialog wrote, each without
// its leading "System Settings ".
class cReport_SystemSettings : public cReportBase {
public:
    // An empty title becomes "Error Log", as it always has.
    cReport_SystemSettings(cReportRecords rs, const QString& title, const QString& subtitle,
                           const QString& font, const QString& location);

    PageList& CreateReport() override;

    // The message as the report prints it.
    static QString SettingText(const QString& logmessage);

    cReportRecords mRS;

private:
    void SetupStyles();
};
