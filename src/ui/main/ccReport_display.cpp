// The columns the host refreshes every second: last-flash ages, time in mode today and the
// mode-change timers, with the blinking of the range label of the last flash.
#include "ui/main/ccReport.h"

#include "ui/main/ccBlinkerText.h"

#include "app/controls/FlowLabel.h"
#include "app/controls/SimpleButton.h"
#include "core/modGlobals_time.h"
#include "monitor/clsModeController.h"
#include "monitor/clsModeControllerCaution.h"
#include "monitor/clsModeControllerWarning.h"
#include "monitor/itrMain.h"
#include "platform/Clock.h"
#include "prefs/Preferences.h"
#include "strings/mStrings.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTimerError = -999;
// The preference "LastFlash" numbers the ranges as the range labels do.
constexpr qint64 kLastFlashCaution = 1;
constexpr qint64 kLastFlashWarning = 2;
constexpr qint64 kLastFlashAlarm = 3;

// The three controllers as the host has them now; any may be missing before its start-up.
struct Controllers {
    clsModeController* caution = nullptr;
    clsModeController* warning = nullptr;
    clsModeController* alarm = nullptr;
};

Controllers controllersOf(const itrMain* main) {
    if (!main)
        return {};
    return {main->GetCautionController(), main->GetWarningController(), main->GetAlarmController()};
}

double lastFlashOf(const clsModeController* controller) {
    return controller ? controller->LastFlash() : 0.0;
}

bool lastFlashIs(qint64 range) {
    return Preferences::IntegerValue(QStringLiteral("LastFlash"), 0) == range;
}
} // namespace

QString ccReport::AgeText(double flash, double now) {
    return modGlobals::GetFormatSeconds(now - flash, false);
}

void ccReport::SetHistorical(const QDateTime&) {
    // Ages run from the clock, not from the caller's tick, so a late tick shows no stale age.
    const double now = Clock::totalSecondsNow();
    const Controllers c = controllersOf(moMain);
    double latest = 0;
    const std::pair<clsModeController*, FlowLabel*> rows[] = {
        {c.caution, stLastCautionFlash}, {c.warning, stLastWarningFlash}, {c.alarm, stLastAlarmFlash}};
    for (const auto& [controller, cell] : rows) {
        const double flash = lastFlashOf(controller);
        if (flash != 0) {
            latest = std::max(latest, flash);
            cell->setText(AgeText(flash, now));
        } else {
            cell->setText(NoValue());
        }
    }
    stLastAlarmAll->setText(latest > 0 ? AgeText(latest, now) : NoValue());
}

void ccReport::SetTimers(double caution, double warning, double alarm) {
    bInAlarm = false;
    const std::pair<double, FlowLabel*> timers[] = {
        {caution, stModeChangeTmrCaution}, {warning, stModeChangeTmrWarning}, {alarm, stModeChangeTmrAlarm}};
    for (const auto& [left, cell] : timers) {
        QString text;
        if (left > 0) {
            text = modGlobals::GetFormatSeconds(left, true);
            bInAlarm = true;
        } else if (left == kTimerError) {
            text = mStrings::error();
        } else {
            text = NoValue();
        }
        SetCellText(cell, text);
    }

    const Controllers c = controllersOf(moMain);
    const std::pair<clsModeController*, FlowLabel*> durations[] = {
        {c.caution, stTimeInCaution}, {c.warning, stTimeInWarning}, {c.alarm, stTimeInAlarm}};
    double* kept[] = {&dValueCaution, &dValueWarning, &dValueAlarm};
    for (int i = 0; i < 3; ++i) {
        const auto& [controller, cell] = durations[i];
        const double d = controller ? controller->GetDuration() : 0.0;
        *kept[i] = d;
        SetCellText(cell, d > 0 ? modGlobals::GetFormatSeconds(d, false) : NoValue());
    }

    SetDistanceLabels();

    if (!bInAlarm) {
        ccAlarmBlinker->SetBlinkStatus(false);
        ccWarningBlinker->SetBlinkStatus(false);
        ccCautionBlinker->SetBlinkStatus(false);
    } else {
        const double a = lastFlashOf(c.alarm);
        const double w = lastFlashOf(c.warning);
        const double cc = lastFlashOf(c.caution);
        // The alarm controller also takes the outer ranges' flashes when the alarm rule
        // counts them, so when it holds the latest time the preference names the range.
        if (a >= w && a >= cc) {
            ccAlarmBlinker->SetBlinkStatus(lastFlashIs(kLastFlashAlarm));
            ccWarningBlinker->SetBlinkStatus(lastFlashIs(kLastFlashWarning));
            ccCautionBlinker->SetBlinkStatus(lastFlashIs(kLastFlashCaution));
        } else if (w >= a && w >= cc) {
            ccAlarmBlinker->SetBlinkStatus(false);
            ccWarningBlinker->SetBlinkStatus(true);
            ccCautionBlinker->SetBlinkStatus(false);
        } else {
            ccAlarmBlinker->SetBlinkStatus(false);
            ccWarningBlinker->SetBlinkStatus(false);
            ccCautionBlinker->SetBlinkStatus(true);
        }
    }

    cSimpleButton1->setVisible(true);
}

void ccReport::GetTimeInModeToday(QString& caution, QString& warning, QString& alarm) const {
    // Whole seconds in plain digits; 0 shows as "0" so that a reader of the figures always
    // finds a number.
    auto figure = [](double seconds) {
        return QString::number(static_cast<qint64>(std::llround(seconds)));
    };
    caution = figure(dValueCaution);
    warning = figure(dValueWarning);
    alarm = figure(dValueAlarm);
}
