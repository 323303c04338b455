#include "monitor/clsModeControllerWarning.h"

namespace {
constexpr qint64 kWarningModeNumber = 2;
}

clsModeControllerWarning::clsModeControllerWarning(itrMain& main) : clsModeController(kWarningModeNumber, main) {
}

void clsModeControllerWarning::SetFlash(const QDateTime& time, bool alarmFlash) {
    m_bAlarmFlash = alarmFlash;
    // Remembered for the entering test of an idle controller; a flash while active clears it.
    bExtendWarning = IsInAlarm() ? false : alarmFlash;
    const double whenActive = m_bAlarmFlash ? kAlarmFlashExtraSeconds : 0.0;
    const double whenEntering = (bExtendWarning && m_bAlarmFlash) ? kAlarmFlashExtraSeconds : 0.0;
    ApplyFlash(time, whenActive, whenEntering);
}
