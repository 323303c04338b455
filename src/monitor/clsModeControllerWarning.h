#pragma once

#include "monitor/clsModeController.h"

// Warning mode: entered by the first warning- or alarm-range flash; an alarm-range flash
// keeps Warning 60 s beyond the timer, so Alarm always ends first.
class clsModeControllerWarning : public clsModeController {
public:
    explicit clsModeControllerWarning(itrMain& main);

    void SetFlash(const QDateTime& time, bool alarmFlash);

    static constexpr double kAlarmFlashExtraSeconds = 60.0;

private:
    bool m_bAlarmFlash = false;
    bool bExtendWarning = false;
};
