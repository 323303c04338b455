/*
 * Formats the station's state as plain text: the next mode with remaining and last-flash times,
 * the sensor states with their check times, and the time spent in each mode today. Values are read
 * from the controllers, the members and the views at the moment of the call, and small helpers
 * turn numbers, moments and flags into text. Nothing is stored between calls.
 */
#include "ccMainSerial.h"

#include "monitor/clsModeController.h"
#include "monitor/clsModeControllerCaution.h"
#include "monitor/clsModeControllerWarning.h"
#include "platform/Clock.h"
#include "ui/main/ccReport.h"
#include "ui/main/cvsMode.h"

#include <QStringList>

#include <cmath>

namespace {
const QString kLineEnd = QStringLiteral("\r\n");

// The number pattern "#": the nearest whole number, digits only, a minus sign in front of a
// negative one; 0 is "0".
QString wholeNumber(double value) {
    // Infinity and NaN have no whole number to round to, so they are shown as 0.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Going through an integer also
    // keeps -0.4 from appearing as "-0".
    const qint64 rounded = std::llround(value);
    return QString::number(rounded);
}

// A moment as its total seconds; a moment not set yet shows 0.
QString momentNumber(const QDateTime& moment) {
    return moment.isValid() ? wholeNumber(TotalSeconds::fromDateTime(moment)) : QStringLiteral("0");
}

QString boolText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}
} // namespace

QString ccMainSerial::GetPushNextModeData() {
    const double alarm = GetAlarmTimeLeft();
    const double warning = GetWarningTimeLeft();
    const double caution = GetCautionTimeLeft();
    // A controller that does not exist reports 0, just as the time-left getters do.
    const auto lastFlash = [](const clsModeController* c) {
        return c ? c->LastFlash() : 0.0;
    };
    const QStringList items = {
        QStringLiteral("Next Mode:") + mModeIndicator->sNextMode(),
        QStringLiteral("AlarmTime:") + wholeNumber(alarm),
        QStringLiteral("WarningTime:") + wholeNumber(warning),
        QStringLiteral("CautionTime:") + wholeNumber(caution),
        QStringLiteral("DataInSufficient:") + boolText(mbDataIsInsufficient),
        QStringLiteral("AlarmLastFlash:") + wholeNumber(lastFlash(oAlarmController.get())),
        QStringLiteral("WarningLastFlash:") + wholeNumber(lastFlash(oWarningController.get())),
        QStringLiteral("CautionLastFlash:") + wholeNumber(lastFlash(oCautionController.get())),
    };
    return items.join(kLineEnd);
}

QString ccMainSerial::GetPushSensorMode() const {
    const QStringList items = {
        QStringLiteral("iSensorCommunicationState:") + QString::number(iSensorCommunicationState),
        QStringLiteral("iSensorTestState:") + QString::number(iSensorTestState),
        QStringLiteral("iSensorBatteryState:") + QString::number(iSensorBatteryState),
        QStringLiteral("dtmCheckSensorCommunication:") + momentNumber(mdtmCheckSensorCommunication),
        QStringLiteral("dtmCheckSensorTest:") + momentNumber(mdtmCheckSensorTest),
        QStringLiteral("dtmCheckSensorBattery:") + momentNumber(mdtmCheckSensorBattery),
        QStringLiteral("dtmSensorStartup:") + momentNumber(mdtmSensorStartup),
    };
    // The values are whole numbers with at most a minus sign, so the percent sign cannot occur
    // inside an item.
    return items.join(QLatin1Char('%'));
}

// The three lines carry no labels, so their order, alarm, warning, caution, is all that tells them
// apart; the report fills them in the opposite order. The argument is ignored.
QString ccMainSerial::GetPushModeElapsedTimeData(qint64) const {
    QString caution;
    QString warning;
    QString alarm;
    mReport->GetTimeInModeToday(caution, warning, alarm);
    return QStringList{alarm, warning, caution}.join(kLineEnd);
}
