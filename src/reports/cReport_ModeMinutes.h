#pragma once

#include "reports/cReportBase.h"

#include <utility>

// The dictionary of the time in mode and flash counts reports: entries in the order they
// were inserted (Caution, Warning, Alarm), keys compared without regard to letter case.
using cReportDictionary = std::vector<std::pair<QString, QString>>;
using cReportDictionaryPtr = std::shared_ptr<const cReportDictionary>;

// A report of one dictionary, one row per entry (key, then value) in the dictionary's
// order, under header B. The two dictionary reports differ only in texts and sizes.
class cReportDictionaryReport : public cReportBase {
public:
    PageList& CreateReport() override;

    cReportDictionaryPtr dictData;

protected:
    explicit cReportDictionaryReport(cReportDictionaryPtr dict) : dictData(std::move(dict)) {}
    virtual void SetupStyles() = 0;
};

// The time the station spent in each alert mode over the period, one row per mode.
class cReport_ModeMinutes : public cReportDictionaryReport {
public:
    // An empty title becomes "Time In Mode".
    cReport_ModeMinutes(cReportDictionaryPtr dict, const QString& title, const QString& subtitle,
                        const QString& font, const QString& location);

private:
    void SetupStyles() override;
};
