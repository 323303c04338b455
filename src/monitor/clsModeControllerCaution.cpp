/*
 * Turns the two range flags of a flash into the extra seconds for the Caution period's end, then
 * leaves the stamping, counting and saving to ApplyFlash().
 */
#include "monitor/clsModeControllerCaution.h"

namespace {
constexpr qint64 kCautionModeNumber = 3;
}

clsModeControllerCaution::clsModeControllerCaution(itrMain& main) : clsModeController(kCautionModeNumber, main) {
}

void clsModeControllerCaution::SetFlash(const QDateTime& time, bool alarmFlash, bool warningFlash) {
    m_bAlarmFlash = alarmFlash;
    m_bWarningFlash = warningFlash;
    double whenActive = 0.0;
    // With the alarm flag alone, a running period gets 0 extra and a new one 120.
    if (m_bAlarmFlash && m_bWarningFlash)
        whenActive = kAlarmFlashExtraSeconds;
    else if (m_bWarningFlash)
        whenActive = kWarningFlashExtraSeconds;
    double whenEntering = 0.0;
    if (m_bAlarmFlash)
        whenEntering = kAlarmFlashExtraSeconds;
    else if (m_bWarningFlash)
        whenEntering = kWarningFlashExtraSeconds;
    ApplyFlash(time, whenActive, whenEntering);
}
