#include "platform/gui/CalendarControl.h"

#include <QCalendarWidget>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(CalendarControl, WeeksStartOnSundayAndTheYearCanBeStepped) {
    CalendarControl calendar;
    EXPECT_EQ(calendar.calendar()->firstDayOfWeek(), Qt::Sunday);
    EXPECT_TRUE(calendar.calendar()->isNavigationBarVisible());
}

// A host that sets the day itself relies on hearing of it, turned off or not, and on
// hearing nothing when the day stays.
TEST(CalendarControl, EveryNewDayIsReportedOnceWhoeverSetsIt) {
    CalendarControl calendar;
    calendar.setSelectedDate(QDate(2024, 7, 3));
    QSignalSpy spy(&calendar, &CalendarControl::SelectedChanged);

    calendar.setSelectedDate(QDate(2024, 2, 29));
    calendar.setEnabled(false);
    calendar.setSelectedDate(QDate(2024, 12, 31));
    calendar.setSelectedDate(QDate(2024, 12, 31));
    calendar.setEnabled(true);
    // What a click on a day does.
    calendar.calendar()->setSelectedDate(QDate(2025, 1, 1));

    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).value<CalendarControl*>(), &calendar);
    EXPECT_EQ(calendar.SelectedDate(), QDate(2025, 1, 1));
}

} // namespace
