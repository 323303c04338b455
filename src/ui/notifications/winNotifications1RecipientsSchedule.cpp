// The weekly schedule of the shown recipient.
#include "ui/notifications/winNotifications1.h"

#include "app/controls/modGlobals_popup.h"
#include "core/modGlobals_dialogs.h"
#include "datafile/clsT_UserProfile.h"
#include "datafile/clsT_UserProfile_fields.h"
#include "platform/DialogService.h"
#include "strings/mStrings.h"

#include <QCheckBox>
#include <QTimeEdit>

namespace {
const gDataFile::UserProfileFields::Day* dayFields(int day) {
    const auto& days = gDataFile::UserProfileFields::Days();
    return day >= 0 && day < int(days.size()) ? &days[std::size_t(day)] : nullptr;
}
} // namespace

void winNotifications1::chkDay_Action(int day) {
    QCheckBox* box = dayCheckBox(day);
    const auto* fields = dayFields(day);
    if (!box || !fields || !box->isEnabled() || !oSelectedUserProfile)
        return;
    const bool on = box->isChecked();
    (*oSelectedUserProfile).*fields->flag = on;
    // Unchecking keeps the day's times: checking it again brings them back.
    dayStart(day)->setEnabled(on);
    dayEnd(day)->setEnabled(on);
}

void winNotifications1::tcDayStart_ValueChanged(int day) {
    QTimeEdit* control = dayStart(day);
    const auto* fields = dayFields(day);
    if (!control || !fields || !control->isEnabled() || !oSelectedUserProfile)
        return;
    (*oSelectedUserProfile).*fields->begin = control->time().hour();
    (*oSelectedUserProfile).*fields->beginMinutes = control->time().minute();
}

void winNotifications1::tcDayEnd_ValueChanged(int day) {
    QTimeEdit* control = dayEnd(day);
    const auto* fields = dayFields(day);
    if (!control || !fields || !control->isEnabled() || !oSelectedUserProfile)
        return;
    (*oSelectedUserProfile).*fields->end = control->time().hour();
    (*oSelectedUserProfile).*fields->endMinutes = control->time().minute();
}

void winNotifications1::btnDefaultTimes_Action() {
    const int answer =
        modGlobals::Alert(modGlobals::AlertTypes::Question, kResetTimesTitle(), kResetTimesMessage(),
                          mStrings::Cancel(), kDelete(), QString(), this);
    // Only the "Delete" button resets: Escape, closing and "Cancel" keep the times.
    if (answer != DialogService::kCancel)
        return;
    for (int day = 0; day < 7; ++day) {
        // Checked first, so that a day the user had switched off takes its new times.
        dayCheckBox(day)->setChecked(true);
        modGlobals::SetToMidnight(dayStart(day));
        modGlobals::SetToMidnight24(dayEnd(day));
    }
}
