/*
 * Runs the station's periodic cycle and decides the system mode. Update fixes one moment in
 * mdtmNow, ages the sensor states, ends the insufficient-data period when it is due, lets
 * UpdateSystemMode choose the mode and then refreshes the display. The order counts: a decision
 * made before the ageing would rest on outdated sensor states, and a display drawn earlier would
 * show the old mode. A changed mode gets its sound first and is then stored by setOSystemMode,
 * which calls the Entering and Exiting methods.
 */
#include "ccMainSerial.h"

#include "core/modGlobals_time.h"
#include "app/shell/App.h"
#include "monitor/MonitorSounds.h"
#include "monitor/cSystemSettings.h"
#include "monitor/clsModeController.h"
#include "monitor/clsModeControllerCaution.h"
#include "monitor/clsModeControllerWarning.h"
#include "platform/Clock.h"
#include "strings/mStrings.h"

#include <QScopeGuard>

namespace {
QDateTime plusSeconds(const QDateTime& moment, double seconds) {
    return moment.addMSecs(static_cast<qint64>(seconds * 1000.0));
}
} // namespace

void ccMainSerial::Update(bool force) {
    const QDateTime now = Clock::currentDateTime();
    if (mdtmLastTimerAction.isValid() && !force) {
        // mdtmLastTimerAction holds the moment the next run is due, not the last run. With a
        // tolerance of 0.05, a tick 0.97 seconds after a run gives -0.03 and runs, one after 0.5
        // seconds gives -0.5 and waits, and a clock set back by 5 seconds gives about -6 and runs.
        const double sinceDue = modGlobals::GetDateDelta(now, mdtmLastTimerAction);
        // A clock set back before the previous run must not stop the cycle until it has
        // caught up again: such a moment runs at once.
        const bool clockWentBack = sinceDue < -(1.0 + kUpdateToleranceSeconds);
        if (sinceDue <= -kUpdateToleranceSeconds && !clockWentBack)
            return;
    }
    mdtmNow = now;
    mdtmLastTimerAction = plusSeconds(now, 1.0);

    UpdateSensorStatus();
    UpdateInsufficientDataState();
    UpdateSystemMode();

    DisplaySystemSettings();
    DisplaySystemDateTime();
    DisplaySensorStatus();
    DisplaySystemMode();
    DisplayLastFlashOccurred();
    DisplayModeChangeTimers();
}

void ccMainSerial::UpdateSensorStatus() {
    // A check time not set yet is started now, so a sensor that has not reported gets a full
    // report period before its state is dropped.
    const auto aged = [this](QDateTime& checked) {
        if (!checked.isValid())
            checked = Clock::currentDateTime();
        return modGlobals::GetDateDelta(mdtmNow, checked) > kSensorReportSeconds;
    };
    // Silence turns communication to 0, which UpdateSystemMode treats as a failure. The test and
    // battery states turn to -1, which it does not.
    if (aged(mdtmCheckSensorCommunication))
        iSensorCommunicationState = 0;
    if (aged(mdtmCheckSensorTest))
        iSensorTestState = -1;
    if (aged(mdtmCheckSensorBattery))
        iSensorBatteryState = -1;
}

void ccMainSerial::UpdateInsufficientDataState() {
    // Before the application has recorded its start (tests, benchmarks) the period never ends.
    if (!mbDataIsInsufficient || iSensorCommunicationState != 1 || !mSysSettings ||
        !modGlobals::dtmAppOpened.isValid())
        return;
    // The full timer must have passed since the start: with 900 seconds, 900 still counts as
    // insufficient and 901 does not.
    if (modGlobals::GetDateDelta(mdtmNow, modGlobals::dtmAppOpened) >
        mSysSettings->GetModeChangeTimerSeconds())
        mbDataIsInsufficient = false;
}

void ccMainSerial::RestoreMain() {
    const qint64 autoSize = mSysSettings ? mSysSettings->iAutoSize : 2;
    // A callback given in the options takes the place of the application's own window handling.
    if (mOptions.restoreMain) {
        mOptions.restoreMain(autoSize);
        return;
    }
    if (App* app = App::instance())
        app->RestoreMain(static_cast<int>(autoSize));
}

void ccMainSerial::UpdateSystemMode() {
    // Bringing the window forward runs the event loop: a key or tick delivered there must not
    // start a second decision in the middle of this one. The next run decides afresh.
    if (mbDeciding)
        return;
    mbDeciding = true;
    // Clears the flag on every way out, the early return and exceptions included; left set, it
    // would block all later decisions.
    const auto done = qScopeGuard([this] { mbDeciding = false; });
    qint64 mode = kAllClear;
    // The first mode with time left wins. With alarm 0, warning 120 and caution 300 the result is
    // Warning, even if communication is lost; a sensor failure shows only when all three times
    // have run out.
    if (GetAlarmTimeLeft() > 0)
        mode = kAlarm;
    else if (GetWarningTimeLeft() > 0)
        mode = kWarning;
    else if (GetCautionTimeLeft() > 0)
        mode = kCaution;
    else if (iSensorCommunicationState == 0 ||
             (iSensorCommunicationState == 1 && (iSensorTestState == 0 || iSensorBatteryState == 0)))
        mode = kFailure;

    if (mode == kFailure) {
        // Lost communication outranks the other reasons, and a low battery outranks a failed test
        // when both states are 0.
        if (iSensorCommunicationState == 0)
            msFailureReason = mStrings::SensorCommFail();
        else if (iSensorBatteryState == 0)
            msFailureReason = mStrings::SensorBatteryLow();
        else
            msFailureReason = mStrings::SensorTestFail();
    }
    const qint64 current = GetSystemMode();
    if (current == mode) {
        // Called even without a change, so that FollowAlarmState also runs on ordinary passes.
        setOSystemMode(mode);
        return;
    }
    // Bringing the window forward is a courtesy: when it fails the change still happens.
    Step([this] { RestoreMain(); });
    Step([this, mode, current] {
        if (mode == kFailure)
            mSounds->PlayEnteringFailure();
        else if (mode == kAllClear)
            mSounds->PlayLeavingMode(static_cast<int>(current));
        else
            mSounds->PlayEnteringMode(static_cast<int>(mode));
    });
    setOSystemMode(mode);
}

void ccMainSerial::setOSystemMode(qint64 mode) {
    if (mode == kFailure) {
        if (iSystemMode != kFailure) {
            EnteringFailure();
            iSystemMode = kFailure;
        }
    } else if (mode >= kAllClear && mode <= kCaution) {
        if (iSystemMode == kFailure)
            ExitingFailure();
        if (iSystemMode != mode) {
            // Set before the Entering method runs, because the Exiting methods it calls put
            // iSystemMode into their e-mails as the new mode.
            iSystemMode = mode;
            switch (mode) {
            case kAllClear:
                EnteringAllClear();
                break;
            case kAlarm:
                EnteringAlarm();
                break;
            case kWarning:
                EnteringWarning();
                break;
            default:
                EnteringCaution();
                break;
            }
        }
    } else {
        // A value outside the known modes changes nothing and leaves the reminders alone.
        return;
    }
    // Reminders belong to Alarm alone, whatever route left it (System Failure included).
    Step([this] { FollowAlarmState(); });
}

double ccMainSerial::GetAlarmTimeLeft() {
    return oAlarmController ? oAlarmController->TimeLeftInAlarm() : 0.0;
}

double ccMainSerial::GetWarningTimeLeft() {
    return oWarningController ? oWarningController->TimeLeftInAlarm() : 0.0;
}

double ccMainSerial::GetCautionTimeLeft() {
    return oCautionController ? oCautionController->TimeLeftInAlarm() : 0.0;
}

// mdtmSensorStartup is the moment the watch ends, so the result is the time from now until then,
// and 0 once it has passed.
double ccMainSerial::GetSensorTimeLeft() const {
    if (!mdtmSensorStartup.isValid())
        return 0.0;
    return qMax(0.0, modGlobals::GetDateDelta(mdtmSensorStartup, Clock::currentDateTime()));
}

// Measured against mdtmNow, so all calls within one pass agree. With a timer of 900 seconds, a
// moment 200 seconds ago leaves 700, and one 900 or more seconds ago leaves 0.
double ccMainSerial::CalcTimeLeft(const QDateTime& from) const {
    if (!from.isValid() || !mSysSettings)
        return 0.0;
    const double total = mSysSettings->GetModeChangeTimerSeconds();
    const double elapsed = modGlobals::GetDateDelta(mdtmNow, from);
    return elapsed < total ? total - elapsed : 0.0;
}
