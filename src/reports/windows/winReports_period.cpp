#include "reports/windows/winReports.h"

#include "app/controls/AlternatingList.h"
#include "app/controls/PopupMenuPXR.h"
#include "app/controls/modGlobals_popup.h"
#include "core/PXR_DateExtends.h"
#include "core/modGlobals_dialogs.h"
#include "core/modGlobals_time.h"
#include "platform/Clock.h"
#include "platform/gui/CalendarControl.h"
#include "platform/gui/TimeControl.h"
#include "strings/mStrings.h"

namespace {

// The first year of "All Time", which begins on its 1 January.
constexpr int kAllTimeYear = 2010;

bool sameName(const QString& text, const QString& name) {
    return text.compare(name, Qt::CaseInsensitive) == 0;
}

QDate lastDayOfMonth(const QDate& day) {
    return QDate(day.year(), day.month(), day.daysInMonth());
}

// The Sunday that begins the week of `day` (the day itself on a Sunday).
QDate weekStart(const QDateTime& now) {
    QDateTime day = now;
    while (day.date().dayOfWeek() != Qt::Sunday)
        day = PXR_DateExtends::AddDays(day, -1);
    return day.date();
}

std::pair<QDate, QDate> quarterDays(const QDateTime& inYear, int quarter) {
    return {modGlobals::QuarterStart(inYear, quarter).date(), modGlobals::QuarterEnd(inYear, quarter).date()};
}

// A local moment that exists: a wall-clock time that a daylight-saving jump skips gives a
// moment with another time of day.
bool exists(const QDate& day, const QTime& time) {
    const QDateTime moment(day, time);
    return moment.isValid() && moment.date() == day && moment.time() == time;
}

} // namespace

std::pair<QDate, QDate> winReports::RangeDays(const QString& rangeName, const QDate& today) {
    // The working date keeps the present time of day, as the quarter helpers give it.
    const QDateTime now(today, Clock::currentDateTime().time());
    if (sameName(rangeName, Today()))
        return {today, today};
    if (sameName(rangeName, Yesterday())) {
        const QDate yesterday = PXR_DateExtends::AddDays(now, -1).date();
        return {yesterday, yesterday};
    }
    if (sameName(rangeName, ThisWeek())) {
        const QDate sunday = weekStart(now);
        return {sunday, sunday.addDays(6)};
    }
    if (sameName(rangeName, LastWeek())) {
        const QDate sunday = weekStart(now).addDays(-7);
        return {sunday, sunday.addDays(6)};
    }
    if (sameName(rangeName, ThisMonth())) {
        const QDate first(today.year(), today.month(), 1);
        return {first, lastDayOfMonth(first)};
    }
    if (sameName(rangeName, LastMonth())) {
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
        return {first, lastDayOfMonth(first)};
    }
    if (sameName(rangeName, ThisQuarter()))
        return quarterDays(now, modGlobals::Quarter(now));
    if (sameName(rangeName, LastQuarter())) {
        const int quarter = modGlobals::Quarter(now);
        if (quarter == 1)
            return quarterDays(QDateTime(QDate(today.year() - 1, 1, 1), now.time()), 4);
        return quarterDays(now, quarter - 1);
    }
    if (sameName(rangeName, ThisYear()))
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    if (sameName(rangeName, LastYear()))
        return {QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31)};
    if (sameName(rangeName, AllTime()))
        return {QDate(kAllTimeYear, 1, 1), today};
    return {};
}

void winReports::LoadTimeRange() {
    // Emptying and filling the popup is no choice of a range.
    const QSignalBlocker quiet(pmDates);
    pmDates->clear();
    pmDates->addItems({Yesterday(), Today()});
    pmDates->insertSeparator(pmDates->count());
    pmDates->addItems({ThisWeek(), ThisMonth(), ThisQuarter(), ThisYear()});
    pmDates->insertSeparator(pmDates->count());
    pmDates->addItems({LastWeek(), LastMonth(), LastQuarter(), LastYear()});
    pmDates->insertSeparator(pmDates->count());
    pmDates->addItems({AllTime(), Custom()});
    pmDates->setCurrentIndex(-1);
}

void winReports::pmDates_Open() {
    LoadTimeRange();
    pmDates->setCurrentIndex(kTodayRow);
}

void winReports::pmDates_Change() {
    // Turned off while the popup sets them, so that their notifications are not taken for a
    // day the user picked.
    calStart->setEnabled(false);
    calEnd->setEnabled(false);
    const auto [first, last] = RangeDays(pmDates->currentText(), Clock::currentDateTime().date());
    if (first.isValid()) {
        calStart->setSelectedDate(first);
        calEnd->setSelectedDate(last);
    }
    calStart->setEnabled(true);
    calEnd->setEnabled(true);
}

void winReports::calStart_SelectedChanged(CalendarControl* calendar) {
    SelectedChanged(calendar, dtmStart);
}

void winReports::calEnd_SelectedChanged(CalendarControl* calendar) {
    SelectedChanged(calendar, dtmEnd);
}

void winReports::SelectedChanged(CalendarControl* calendar, QDateTime& day) {
    if (!calendar || !calendar->isEnabled())
        return;
    day = QDateTime(calendar->SelectedDate(), QTime(0, 0));
    modGlobals::SetText(pmDates, Custom());
}

QDateTime winReports::PeriodStart(const QDate& day, int hours, int minutes) {
    QTime time(hours, minutes, 0);
    // Forward to the first minute that the day has: the end of the jump.
    for (int step = 0; step < 24 * 60 && !exists(day, time) && time.isValid(); ++step)
        time = time.addSecs(60);
    return QDateTime(day, time);
}

QDateTime winReports::PeriodEnd(const QDate& day, int hours, int minutes) {
    QTime time(hours, minutes, 59);
    // Back to the last minute before the jump.
    for (int step = 0; step < 24 * 60 && !exists(day, time) && time.isValid(); ++step)
        time = time.addSecs(-60);
    return QDateTime(day, time);
}

bool winReports::Validate() {
    dtmStart = PeriodStart(calStart->SelectedDate(), tmStart->Hours(), tmStart->Minutes());
    dtmEnd = PeriodEnd(calEnd->SelectedDate(), tmend->Hours(), tmend->Minutes());
    if (dtmStart > dtmEnd) {
        modGlobals::MessageBox(mStrings::Validation_Error(), mStrings::End_date_time_is_before());
        return false;
    }
    if (ListIndex() < 0) {
        modGlobals::MessageBox(mStrings::Validation_Error(), mStrings::SelectAReportTypeFirst());
        return false;
    }
    return true;
}
