#pragma once

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// One line of the mode report: a mode period (start, end when it has ended, its stored
// length) or a sensor event (start only).
class clsReportModeData {
public:
    clsReportModeData(QDateTime start, std::optional<QDateTime> end, QString description, double duration,
                      bool flash)
        : dtmStart(std::move(start)), dtmEnd(std::move(end)), sDescription(std::move(description)),
          dDuration(duration), bFlash(flash) {}

    QDateTime dtmStart;
    std::optional<QDateTime> dtmEnd;
    QString sDescription;
    double dDuration = 0;
    bool bFlash = false;
};

using clsReportModeDataArray = std::shared_ptr<const std::vector<clsReportModeData>>;
