#include "platform/gui/CalendarControl.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QToolButton>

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

// The month name in the navigation bar of a calendar as small as the report manager's, in
// its small font, for every month: its button is wide enough for the longest name.
TEST(CalendarControl, TheMonthNameIsNeverClipped) {
    CalendarControl calendar;
    QFont font = calendar.font();
    font.setBold(false);
    font.setPixelSize(9);
    calendar.setFont(font);
    calendar.setGeometry(0, 0, 135, 143);
    calendar.show();
    auto* monthButton =
        calendar.calendar()->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(monthButton, nullptr);
    for (int month = 1; month <= 12; ++month) {
        calendar.setSelectedDate(QDate(2024, month, 15));
        QCoreApplication::processEvents();
        const QString name = monthButton->text();
        ASSERT_FALSE(name.isEmpty()) << month;
        EXPECT_GE(monthButton->width(), monthButton->sizeHint().width()) << name.toStdString();
        EXPECT_GE(monthButton->width(), QFontMetrics(monthButton->font()).horizontalAdvance(name))
            << name.toStdString();
        EXPECT_TRUE(calendar.rect().contains(
            monthButton->geometry().translated(monthButton->parentWidget()->mapTo(&calendar, QPoint(0, 0)))))
            << name.toStdString();
        if (month == 9) // the longest name, for a person to look at
            calendar.grab().save(QCoreApplication::applicationDirPath() +
                                 QStringLiteral("/calendar-september.png"));
    }
}

} // namespace
