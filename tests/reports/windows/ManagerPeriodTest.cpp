#include "ManagerFixture.h"

#include "platform/gui/CalendarControl.h"
#include "platform/gui/TimeControl.h"
#include "support/LocalZone.h"

#include <QCalendarWidget>

namespace {

constexpr const char* kFormat = "yyyy-MM-dd HH:mm:ss";

class ManagerPeriod : public ManagerFixture {
protected:
    // The period that Validate makes of the pickers, as the data file's texts.
    static QString Period(winReports& window) {
        window.Validate();
        return window.dtmStart.toString(QLatin1String(kFormat)) + QStringLiteral(" - ") +
               window.dtmEnd.toString(QLatin1String(kFormat));
    }
};

struct RangeCase {
    QDate today;
    const char* range;
    QDate first;
    QDate last;
};

void PrintTo(const RangeCase& c, std::ostream* out) {
    *out << c.range << " on " << c.today.toString(Qt::ISODate).toStdString();
}

class ManagerRanges : public ManagerPeriod, public testing::WithParamInterface<RangeCase> {};

TEST_P(ManagerRanges, ANamedRangeSetsBothDaysAndTheLayoutsTimesCoverThemWhole) {
    const RangeCase& c = GetParam();
    clock.set(QDateTime(c.today, QTime(14, 30)));
    winReports& window = Manager();
    ChooseRange(window, QString::fromLatin1(c.range));
    EXPECT_EQ(window.pmDates->currentText(), QString::fromLatin1(c.range));
    EXPECT_EQ(window.calStart->SelectedDate(), c.first);
    EXPECT_EQ(window.calEnd->SelectedDate(), c.last);
    EXPECT_TRUE(window.calStart->isEnabled());
    EXPECT_TRUE(window.calEnd->isEnabled());
    EXPECT_EQ(Period(window), c.first.toString(Qt::ISODate) + QStringLiteral(" 00:00:00 - ") +
                                  c.last.toString(Qt::ISODate) + QStringLiteral(" 23:59:59"));
}

INSTANTIATE_TEST_SUITE_P(Days, ManagerRanges,
                         testing::Values(
                             // A Wednesday, then each end of its week.
                             RangeCase{{2024, 7, 3}, "This Week", {2024, 6, 30}, {2024, 7, 6}},
                             RangeCase{{2024, 7, 3}, "Last Week", {2024, 6, 23}, {2024, 6, 29}},
                             RangeCase{{2024, 6, 30}, "This Week", {2024, 6, 30}, {2024, 7, 6}},
                             RangeCase{{2024, 6, 30}, "Last Week", {2024, 6, 23}, {2024, 6, 29}},
                             RangeCase{{2024, 7, 6}, "This Week", {2024, 6, 30}, {2024, 7, 6}},
                             RangeCase{{2024, 7, 1}, "This Week", {2024, 6, 30}, {2024, 7, 6}},
                             RangeCase{{2024, 7, 2}, "This Week", {2024, 6, 30}, {2024, 7, 6}},
                             RangeCase{{2024, 7, 4}, "This Week", {2024, 6, 30}, {2024, 7, 6}},
                             RangeCase{{2024, 7, 5}, "This Week", {2024, 6, 30}, {2024, 7, 6}},
                             // A week across the turn of the year.
                             RangeCase{{2025, 1, 2}, "This Week", {2024, 12, 29}, {2025, 1, 4}},
                             RangeCase{{2024, 7, 3}, "Today", {2024, 7, 3}, {2024, 7, 3}},
                             RangeCase{{2024, 7, 3}, "Yesterday", {2024, 7, 2}, {2024, 7, 2}},
                             RangeCase{{2024, 3, 1}, "Yesterday", {2024, 2, 29}, {2024, 2, 29}},
                             RangeCase{{2024, 1, 1}, "Yesterday", {2023, 12, 31}, {2023, 12, 31}},
                             // January, December, and February of a leap and of a common year.
                             RangeCase{{2025, 1, 15}, "Last Month", {2024, 12, 1}, {2024, 12, 31}},
                             RangeCase{{2025, 1, 15}, "Last Quarter", {2024, 10, 1}, {2024, 12, 31}},
                             RangeCase{{2025, 1, 15}, "This Month", {2025, 1, 1}, {2025, 1, 31}},
                             RangeCase{{2024, 12, 31}, "This Month", {2024, 12, 1}, {2024, 12, 31}},
                             RangeCase{{2024, 2, 10}, "This Month", {2024, 2, 1}, {2024, 2, 29}},
                             RangeCase{{2023, 2, 10}, "This Month", {2023, 2, 1}, {2023, 2, 28}},
                             RangeCase{{2024, 3, 31}, "Last Month", {2024, 2, 1}, {2024, 2, 29}},
                             RangeCase{{2100, 3, 15}, "Last Month", {2100, 2, 1}, {2100, 2, 28}},
                             // The last day of a quarter, and quarters that end on the 30th.
                             RangeCase{{2024, 7, 31}, "This Quarter", {2024, 7, 1}, {2024, 9, 30}},
                             RangeCase{{2024, 5, 31}, "This Quarter", {2024, 4, 1}, {2024, 6, 30}},
                             RangeCase{{2024, 3, 31}, "This Quarter", {2024, 1, 1}, {2024, 3, 31}},
                             RangeCase{{2024, 12, 31}, "This Quarter", {2024, 10, 1}, {2024, 12, 31}},
                             RangeCase{{2024, 9, 30}, "Last Quarter", {2024, 4, 1}, {2024, 6, 30}},
                             RangeCase{{2024, 7, 3}, "This Year", {2024, 1, 1}, {2024, 12, 31}},
                             RangeCase{{2024, 7, 3}, "Last Year", {2023, 1, 1}, {2023, 12, 31}},
                             RangeCase{{2024, 7, 3}, "All Time", {2010, 1, 1}, {2024, 7, 3}}));

TEST_F(ManagerPeriod, TheWindowOpensOnTodayWithTheFifteenRowsOfThePopup) {
    winReports& window = Manager();
    // Both bounds exist from the opening, as the present moment, until a check replaces them.
    EXPECT_EQ(window.dtmStart, clock.now());
    EXPECT_EQ(window.dtmEnd, clock.now());
    QStringList rows;
    for (int row = 0; row < window.pmDates->count(); ++row)
        rows << window.pmDates->itemText(row);
    EXPECT_EQ(rows, (QStringList{"Yesterday", "Today", "", "This Week", "This Month", "This Quarter",
                                 "This Year", "", "Last Week", "Last Month", "Last Quarter", "Last Year", "",
                                 "All Time", "Custom"}));
    for (int row : {2, 7, 12})
        EXPECT_EQ(window.pmDates->itemData(row, Qt::AccessibleDescriptionRole).toString(),
                  QStringLiteral("separator"));
    EXPECT_EQ(window.pmDates->currentText(), QStringLiteral("Today"));
    EXPECT_EQ(window.pmDates->toolTip(), QStringLiteral("Select a date range"));
    EXPECT_EQ(Period(window), QStringLiteral("2024-07-03 00:00:00 - 2024-07-03 23:59:59"));
}

TEST_F(ManagerPeriod, TheTimesStayWhenAnotherRangeIsChosen) {
    winReports& window = Manager();
    window.tmStart->setTime(QTime(8, 15));
    window.tmend->setTime(QTime(17, 5));
    ChooseRange(window, QStringLiteral("Yesterday"));
    EXPECT_EQ(Period(window), QStringLiteral("2024-07-02 08:15:00 - 2024-07-02 17:05:59"));
    ChooseRange(window, QStringLiteral("Last Year"));
    EXPECT_EQ(window.tmStart->time(), QTime(8, 15));
    EXPECT_EQ(Period(window), QStringLiteral("2023-01-01 08:15:00 - 2023-12-31 17:05:59"));
}

TEST_F(ManagerPeriod, APickedDaySwitchesToCustomAndKeepsTheOtherDay) {
    winReports& window = Manager();
    ChooseRange(window, QStringLiteral("This Month"));
    // What a click on a day does.
    window.calStart->calendar()->setSelectedDate(QDate(2024, 7, 10));
    EXPECT_EQ(window.pmDates->currentText(), QStringLiteral("Custom"));
    EXPECT_EQ(window.dtmStart.date(), QDate(2024, 7, 10));
    EXPECT_EQ(window.calEnd->SelectedDate(), QDate(2024, 7, 31));
    EXPECT_TRUE(window.calStart->isEnabled());

    window.calEnd->calendar()->setSelectedDate(QDate(2024, 8, 2));
    EXPECT_EQ(window.dtmEnd.date(), QDate(2024, 8, 2));
    // Choosing "Custom" again leaves both days.
    ChooseRange(window, QStringLiteral("Today"));
    ChooseRange(window, QStringLiteral("Custom"));
    EXPECT_EQ(window.calStart->SelectedDate(), QDate(2024, 7, 3));
    EXPECT_EQ(window.calEnd->SelectedDate(), QDate(2024, 7, 3));
    EXPECT_EQ(window.pmDates->currentText(), QStringLiteral("Custom"));
}

struct ValidationCase {
    const char* name;
    QDate startDay;
    QTime start;
    QDate endDay;
    QTime end;
    int row;         // -1: no kind selected
    const char* box; // empty: accepted
};

class ManagerValidation : public ManagerPeriod, public testing::WithParamInterface<ValidationCase> {};

TEST_P(ManagerValidation, ThePeriodIsCheckedBeforeTheKindAndOneBoxAtMostTellsWhy) {
    const ValidationCase& c = GetParam();
    winReports& window = Manager();
    window.calStart->calendar()->setSelectedDate(c.startDay);
    window.calEnd->calendar()->setSelectedDate(c.endDay);
    window.tmStart->setTime(c.start);
    window.tmend->setTime(c.end);
    window.setListIndex(c.row);
    const bool accepted = window.Validate();
    EXPECT_EQ(accepted, QString::fromLatin1(c.box).isEmpty());
    EXPECT_EQ(Boxes(), accepted ? QStringList() : QStringList{QString::fromLatin1(c.box)});
    // The period is written whatever the outcome.
    EXPECT_EQ(window.dtmStart, QDateTime(c.startDay, QTime(c.start.hour(), c.start.minute(), 0)));
    EXPECT_EQ(window.dtmEnd, QDateTime(c.endDay, QTime(c.end.hour(), c.end.minute(), 59)));
}

const char* const kEndBeforeStart =
    "Validation Error / End date/time is before start date/time.  Please correct.";

INSTANTIATE_TEST_SUITE_P(
    Periods, ManagerValidation,
    testing::Values(
        ValidationCase{"OneMinute", {2024, 7, 3}, {9, 30}, {2024, 7, 3}, {9, 30}, 0, ""},
        ValidationCase{"EndMinuteEarlier", {2024, 7, 3}, {9, 30}, {2024, 7, 3}, {9, 29}, 0, kEndBeforeStart},
        ValidationCase{"EndDayEarlier", {2024, 7, 3}, {0, 0}, {2024, 7, 2}, {23, 59}, 4, kEndBeforeStart},
        ValidationCase{
            "EndEarlierAndNoKind", {2024, 7, 3}, {0, 0}, {2024, 7, 2}, {23, 59}, -1, kEndBeforeStart},
        ValidationCase{"NoKind",
                       {2024, 7, 1},
                       {0, 0},
                       {2024, 7, 3},
                       {23, 59},
                       -1,
                       "Validation Error / Select a report type first."},
        ValidationCase{"LeapDay", {2024, 2, 29}, {0, 0}, {2024, 2, 29}, {23, 59}, 8, ""}),
    [](const testing::TestParamInfo<ValidationCase>& c) { return std::string(c.param.name); });

// On the day the clocks jump from 02:00 to 03:00 no local time lies between; a period given
// in such a time still holds the same local times.
TEST_F(ManagerPeriod, ATimeThatTheDaySkipsKeepsThePeriodsLocalTimes) {
    LocalZone zone("America/New_York");
    const QDate spring(2024, 3, 10);
    EXPECT_EQ(winReports::PeriodStart(spring, 2, 30), QDateTime(spring, QTime(3, 0)));
    EXPECT_EQ(winReports::PeriodEnd(spring, 2, 30), QDateTime(spring, QTime(1, 59, 59)));
    EXPECT_EQ(winReports::PeriodStart(spring, 1, 59), QDateTime(spring, QTime(1, 59)));
    EXPECT_EQ(winReports::PeriodEnd(spring, 3, 0), QDateTime(spring, QTime(3, 0, 59)));

    clock.set(QDateTime(spring, QTime(12, 0)));
    winReports& window = Manager();
    window.tmStart->setTime(QTime(2, 15));
    EXPECT_TRUE(window.Validate());
    EXPECT_EQ(window.dtmStart.toString(QLatin1String(kFormat)), QStringLiteral("2024-03-10 03:00:00"));
    EXPECT_EQ(window.dtmEnd.toString(QLatin1String(kFormat)), QStringLiteral("2024-03-10 23:59:59"));
}

} // namespace
