#pragma once

#include "monitor/clsModeController.h"

// Caution mode: entered by the first flash of any range; closer flashes keep it 60 s
// (warning range) or 120 s (alarm range) beyond the timer, so it ends after Warning.
class clsModeControllerCaution : public clsModeController {
public:
    explicit clsModeControllerCaution(itrMain& main);

    void SetFlash(const QDateTime& time, bool alarmFlash, bool warningFlash);

    static constexpr double kWarningFlashExtraSeconds = 60.0;
    static constexpr double kAlarmFlashExtraSeconds = 120.0;

private:
    bool m_bAlarmFlash = false;
    bool m_bWarningFlash = false;
};
