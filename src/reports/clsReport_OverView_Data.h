#pragma once

#include <QDateTime>
#include <QString>

// One period of the overview report: its label and bounds, given by the period builders,
// and the figures that BuildReportData fills in.
class clsReport_OverView_Data {
public:
    QString sLabel;
    // First and last second of the period, both included.
    QDateTime dtmStart;
    QDateTime dtmEnd;

    qint64 iCaution = 0;
    qint64 iWarning = 0;
    qint64 iAlarm = 0;

    double dCautionTime = 0;
    double dWarningTime = 0;
    double dAlarmTime = 0;

    QString sCautionTime;
    QString sWarningTime;
    QString sAlarmTime;
};
