#pragma once

#include "reports/cReportBase.h"

#include <utility>

// The dictionary of the time in mode and flash counts reports: entries in the order they
// were inserted (Caution, Warning, Alarm), keys compared without regard to letter case.
using cReportDictionary = std::vector<std::pair<QString, QString>>;
using cReportDictionaryPtr = std::shared_ptr<const cReportDictionary>;

// The time the station spent in each alert mode over the period, one row per mode.
class cReport_ModeMinutes : public cReportBase {
public:
    // An empty title becomes "Time In Mode".
    cReport_ModeMinutes(cReportDictionaryPtr dict, const QString& title, const QString& subtitle,
                        const QString& font, const QString& location);

    PageList& CreateReport() override;

    cReportDictionaryPtr dictData;

private:
    void SetupStyles();
};

// The rows of a dictionary report: the key, then its value, in the dictionary's order.
// (Shared by the two dictionary reports through their frame.)
std::vector<cReportBase::GroupPtr>
cReportDictionaryRows(const cReportDictionary& dict,
                      const std::function<cReportBase::GroupPtr(const QStringList&)>& row,
                      const std::function<void()>& yield);
