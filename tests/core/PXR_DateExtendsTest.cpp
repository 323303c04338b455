/*
 * Checks day stepping, month lengths and month abbreviations of PXR_DateExtends. Dates are built
 * as local times and compared as such, since the functions step by calendar day and keep the clock
 * time. The daylight saving test fixes the zone through its fixture, and the translation test
 * changes shared language state that it must put back.
 */
#include "core/PXR_DateExtends.h"

#include "strings/Localized.h"

#include <QDateTime>

#include "support/LocalZone.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Midnight unless a time is given, read in whatever zone is in force at the call.
QDateTime local(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

// Runs a test in a time zone with daylight saving, whatever the machine's zone is.
class DaylightSavingZone : public ::testing::Test {
private:
    // A fixture member, so the zone is set before the test body builds its first date and lasts
    // until the test is over.
    LocalZone mZone{"Europe/Berlin"};
};

TEST(PXR_DateExtends, StepsOverMonthAndYearEnds) {
    EXPECT_EQ(PXR_DateExtends::GetNextDay(local(2023, 1, 31, 13, 5)), local(2023, 2, 1, 13, 5));
    EXPECT_EQ(PXR_DateExtends::GetNextDay(local(2023, 12, 31)), local(2024, 1, 1));
    EXPECT_EQ(PXR_DateExtends::GetNextDay(local(2024, 2, 28)), local(2024, 2, 29));
    EXPECT_EQ(PXR_DateExtends::GetNextDay(local(2023, 2, 28)), local(2023, 3, 1));
    EXPECT_EQ(PXR_DateExtends::GetPreviousDay(local(2024, 3, 1, 23, 59)), local(2024, 2, 29, 23, 59));
    EXPECT_EQ(PXR_DateExtends::GetPreviousDay(local(2024, 1, 1)), local(2023, 12, 31));
}

TEST(PXR_DateExtends, AddDaysEqualsSingleSteps) {
    const QDateTime start = local(2024, 5, 30, 6, 30);
    EXPECT_EQ(PXR_DateExtends::AddDays(start, 0), start);
    QDateTime forward = start;
    QDateTime back = start;
    for (int i = 0; i < 3; ++i) {
        forward = PXR_DateExtends::GetNextDay(forward);
        back = PXR_DateExtends::GetPreviousDay(back);
    }
    EXPECT_EQ(PXR_DateExtends::AddDays(start, 3), forward);
    EXPECT_EQ(PXR_DateExtends::AddDays(start, -3), back);
    // Of the 400 days, 365 lead to 30 May 2025. The other 35 are one to 31 May, 30 through June
    // and 4 into July.
    EXPECT_EQ(PXR_DateExtends::AddDays(start, 400), local(2025, 7, 4, 6, 30));
}

TEST(PXR_DateExtends, WeekEndsSixDaysLater) {
    // Adds six days, not seven: the result is the last day of the week that begins on the given
    // date, here Monday the 1st to Sunday the 7th.
    EXPECT_EQ(PXR_DateExtends::AddWeek(local(2024, 1, 1)), local(2024, 1, 7));
    EXPECT_EQ(PXR_DateExtends::AddWeek(local(2024, 1, 1)).date().dayOfWeek(), Qt::Sunday);
    EXPECT_EQ(PXR_DateExtends::AddWeek(local(2023, 12, 28, 18, 0)), local(2024, 1, 3, 18, 0));
}

TEST(PXR_DateExtends, ResultIsLocalTime) {
    const QDateTime utc(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);
    const QDateTime next = PXR_DateExtends::GetNextDay(utc);
    EXPECT_EQ(next.timeSpec(), Qt::LocalTime);
    // The expected time is the input's own local time, worked out at run time, so the check is not
    // tied to one zone.
    EXPECT_EQ(next.toLocalTime().time(), utc.toLocalTime().time());
}

TEST_F(DaylightSavingZone, DaySteppingKeepsTheWallClockTime) {
    // Berlin: clocks go forward on 31 March 2024 and back on 27 October 2024.
    const QDateTime beforeSpring = local(2024, 3, 30);
    const QDateTime springDay = PXR_DateExtends::GetNextDay(beforeSpring);
    EXPECT_EQ(springDay, local(2024, 3, 31));
    const QDateTime afterSpring = PXR_DateExtends::GetNextDay(springDay);
    EXPECT_EQ(afterSpring.time(), QTime(0, 0));
    // One hour is skipped on this day. Adding a fixed 24 hours to its midnight would land at 01:00
    // on 1 April, not at 00:00.
    EXPECT_EQ(springDay.secsTo(afterSpring), 23 * 3600);

    const QDateTime autumnDay = local(2024, 10, 27);
    // One hour is repeated on this day, so a fixed 24 hours would only reach 23:00 of the same
    // date.
    EXPECT_EQ(autumnDay.secsTo(PXR_DateExtends::GetNextDay(autumnDay)), 25 * 3600);
    EXPECT_EQ(PXR_DateExtends::GetPreviousDay(local(2024, 10, 28, 12, 0)), local(2024, 10, 27, 12, 0));

    // A week of days across the change still starts and ends at midnight.
    EXPECT_EQ(PXR_DateExtends::AddWeek(local(2024, 3, 28)), local(2024, 4, 3));
    EXPECT_EQ(PXR_DateExtends::AddDays(local(2024, 4, 3), -6), local(2024, 3, 28));
}

TEST(PXR_DateExtends, DaysInMonth) {
    // Century years are leap years only when divisible by 400: February has 29 days in 2000 but 28
    // in 1900 and 2100. Months outside 1 to 12, negative ones included, give 0.
    const struct {
        qint64 month, year;
        int days;
    } cases[] = {{1, 2023, 31},  {2, 2000, 29}, {2, 1900, 28}, {2, 2024, 29},  {2, 2023, 28},
                 {2, 2100, 28},  {3, 2023, 31}, {4, 2023, 30}, {5, 2023, 31},  {6, 2023, 30},
                 {7, 2023, 31},  {8, 2023, 31}, {9, 2023, 30}, {10, 2023, 31}, {11, 2023, 30},
                 {12, 2023, 31}, {0, 2023, 0},  {13, 2023, 0}, {-2, 2023, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PXR_DateExtends::GetDaysInMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
}

TEST(PXR_DateExtends, MonthAbbreviations) {
    const char* english[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int month = 1; month <= 12; ++month)
        EXPECT_EQ(PXR_DateExtends::MonthNameAbbrevaited(local(2023, month, 15)),
                  QString::fromLatin1(english[month - 1]));
    // An invalid date has no month and gives an empty string.
    EXPECT_EQ(PXR_DateExtends::MonthNameAbbrevaited(QDateTime()), QString());
}

TEST(PXR_DateExtends, MonthAbbreviationsAreLookedUpUnderTheirKeys) {
    // Keys are matched letter by letter, so the spelling of the last one has to stay as the lookup
    // uses it.
    const char* keys[] = {"JanuaryAbbreviated", "FebruaryAbbreviated", "MarchAbbreviated",
                          "AprilAbbreviated",   "MayAbbreviated",      "JuneAbbreviated",
                          "JulyAbbreviated",    "AugustAbbreviated",   "SeptemberAbbreviated",
                          "OctoberAbbreviated", "NovemberAbbreviated", "DecemberAppreviated"};
    const QString language = QStringLiteral("xx");
    for (const char* key : keys) {
        // Each key is its own translation, so the text that comes back tells which key was looked
        // up.
        const QString fullKey = QStringLiteral("PXR_DateExtends.") + QString::fromLatin1(key);
        LocalizedStrings::setTranslation(language, fullKey, fullKey);
    }
    LocalizedStrings::setCurrentLanguage(language);
    // Gathered while the made-up language is set and compared after it is cleared, because
    // language and translations are shared with other tests.
    QStringList found;
    for (int month = 1; month <= 12; ++month)
        found << PXR_DateExtends::MonthNameAbbrevaited(local(2023, month, 1));
    const QString december = PXR_DateExtends::DecemberAppreviated(QStringLiteral("xx"));
    LocalizedStrings::setCurrentLanguage({});
    LocalizedStrings::clearTranslations();

    for (int month = 1; month <= 12; ++month)
        EXPECT_EQ(found.at(month - 1),
                  QStringLiteral("PXR_DateExtends.") + QString::fromLatin1(keys[month - 1]));
    EXPECT_EQ(december, QStringLiteral("PXR_DateExtends.DecemberAppreviated"));
}

} // namespace
