/*
 * Checks duration texts, the program clock, date differences and the arithmetic of quarters. The
 * duration cases are a table run through one parameterised test. Tests that depend on the present
 * moment create a FakeClock before they call the functions, which read it without being given it,
 * so the results do not vary with the real time. Language and translations are shared too, so the
 * test that changes them resets them.
 */
#include "core/modGlobals_time.h"

#include "CapturedMessages.h"
#include "support/FakeClock.h"

#include "strings/Localized.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// One row of the duration table; the expected text is read as UTF-8.
struct FormatCase {
    double seconds;
    bool showSeconds;
    const char* expected;
};

// GoogleTest finds this function through the argument's namespace and uses it to show a case in
// its output, so that {125, true} appears as 125/T instead of raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.seconds << (c.showSeconds ? "/T" : "/F");
}

class GetFormatSecondsTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(GetFormatSecondsTest, GivesTheDurationText) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(modGlobals::GetFormatSeconds(c.seconds, c.showSeconds), QString::fromUtf8(c.expected));
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// Units start at the largest one needed, and each is padded to two digits: 90061 is 86400 + 3600 +
// 60 + 1, hence "01d 01h 01m 01s". Without the flag the seconds are dropped, so 3599 gives "59m".
// Fractions are cut, not rounded: 59.9 gives "59s", and -0.5 gives "00s" without a sign. 5e9 is
// 57870 days and 32000 seconds, and that rest is 8 h 53 min 20 s.
INSTANTIATE_TEST_SUITE_P(
    Durations, GetFormatSecondsTest,
    ::testing::Values(FormatCase{60, false, "01m"}, FormatCase{60, true, "01m 00s"},
                      FormatCase{125, false, "02m"}, FormatCase{125, true, "02m 05s"},
                      FormatCase{3600, false, "01h 00m"}, FormatCase{3600, true, "01h 00m 00s"},
                      FormatCase{3661, false, "01h 01m"}, FormatCase{3661, true, "01h 01m 01s"},
                      FormatCase{86400, false, "01d 00h 00m"}, FormatCase{86400, true, "01d 00h 00m 00s"},
                      FormatCase{90061, false, "01d 01h 01m"}, FormatCase{90061, true, "01d 01h 01m 01s"},
                      FormatCase{864000, false, "10d 00h 00m"}, FormatCase{864000, true, "10d 00h 00m 00s"},
                      FormatCase{3599, false, "59m"}, FormatCase{60.9, true, "01m 00s"},
                      // Under a minute the flag is not consulted.
                      FormatCase{59, false, "59s"}, FormatCase{59, true, "59s"}, FormatCase{5, true, "05s"},
                      FormatCase{0, false, "00s"}, FormatCase{-5, false, "-05s"},
                      FormatCase{-60, true, "-60s"}, FormatCase{59.9, false, "59s"},
                      FormatCase{-0.5, false, "00s"},
                      // Below -60 (the error value -999 among them) a duration makes no sense.
                      FormatCase{-60.5, false, "*error*"}, FormatCase{-61, false, "*error*"},
                      FormatCase{-999, true, "*error*"},
                      // Three-digit days, and counts beyond 32 bits, still split exactly.
                      FormatCase{123 * 86400.0 + 7, true, "123d 00h 00m 07s"},
                      FormatCase{5e9, true, "57870d 08h 53m 20s"},
                      FormatCase{std::numeric_limits<double>::quiet_NaN(), true, "*error*"},
                      FormatCase{kInf, true, "*error*"}, FormatCase{-kInf, true, "*error*"}));

TEST(GetFormatSeconds, ErrorTextIsLocalized) {
    LocalizedStrings::setTranslation(QStringLiteral("xx"), QStringLiteral("mStrings.error"),
                                     QStringLiteral("*fehler*"));
    LocalizedStrings::setCurrentLanguage(QStringLiteral("xx"));
    const QString text = modGlobals::GetFormatSeconds(-999, false);
    // The reset comes before the check, so that later tests find the usual language and no added
    // translation. The text was already fetched while "xx" was active.
    LocalizedStrings::setCurrentLanguage({});
    LocalizedStrings::clearTranslations();
    EXPECT_EQ(text, QStringLiteral("*fehler*"));
}

TEST(Now, ReadsTheProgramClock) {
    FakeClock clock(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
    const double start = modGlobals::Now();
    // From 1904 to 2024 there are 120 years with 30 leap days, so 43830 days of 86400 seconds
    // each.
    EXPECT_DOUBLE_EQ(start, 3786912000.0); // 2024-01-01 00:00 UTC counted from 1904
    clock.advance(90.5);
    EXPECT_DOUBLE_EQ(modGlobals::Now() - start, 90.5);
}

TEST(GetDateDelta, IsPositiveWhenTheTestDateLiesBefore) {
    const QDateTime now(QDate(2024, 3, 10), QTime(12, 0), Qt::UTC);
    // The result is the first date minus the second: 125 seconds earlier gives 125, and 30 seconds
    // later gives -30.
    EXPECT_DOUBLE_EQ(modGlobals::GetDateDelta(now, now.addSecs(-125)), 125.0);
    EXPECT_DOUBLE_EQ(modGlobals::GetDateDelta(now, now.addSecs(30)), -30.0);
    // Absolute seconds: the same moment in another time zone form is no gap.
    EXPECT_DOUBLE_EQ(modGlobals::GetDateDelta(now, now.toLocalTime()), 0.0);
}

TEST(GetDateDelta, MissingDateGivesZeroAndALogLine) {
    const QDateTime date(QDate(2024, 3, 10), QTime(12, 0), Qt::UTC);
    {
        CapturedMessages log;
        // Both dates are missing, yet only one line is expected, so DateNow is tested first and
        // ends the call.
        EXPECT_EQ(modGlobals::GetDateDelta(QDateTime(), QDateTime()), 0.0);
        EXPECT_EQ(log.lines(), QStringList{QStringLiteral("modGlobals.GetDateDelta DateNow is nil")});
    }
    {
        CapturedMessages log;
        EXPECT_EQ(modGlobals::GetDateDelta(date, QDateTime()), 0.0);
        EXPECT_EQ(log.lines(), QStringList{QStringLiteral("modGlobals.GetDateDelta dTest is nil")});
    }
}

TEST(Quarter, MapsMonthsToQuarters) {
    // The dates lie on the edges of the quarters: 31 March still belongs to 1, and 1 April already
    // to 2.
    const struct {
        QDate date;
        int quarter;
    } cases[] = {{QDate(2024, 1, 1), 1},  {QDate(2024, 3, 31), 1}, {QDate(2024, 4, 1), 2},
                 {QDate(2024, 6, 30), 2}, {QDate(2024, 7, 1), 3},  {QDate(2024, 9, 30), 3},
                 {QDate(2024, 10, 1), 4}, {QDate(2024, 12, 31), 4}};
    // One minute before midnight, local time, would expose a conversion to UTC: west of Greenwich,
    // 31 March would turn into 1 April and give 2 instead of 1.
    for (const auto& c : cases)
        EXPECT_EQ(modGlobals::Quarter(QDateTime(c.date, QTime(23, 59), Qt::LocalTime)), c.quarter)
            << c.date.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(modGlobals::Quarter(QDateTime()), 0);
}

// The clock and the input date differ in year, month, day and time, so each part of a result shows
// where it came from.
class QuarterBoundsTest : public ::testing::Test {
protected:
    // The present moment: 29 February 2024, 14:35:10 local.
    FakeClock clock{QDateTime(QDate(2024, 2, 29), QTime(14, 35, 10), Qt::LocalTime)};
    const QDateTime date{QDate(2023, 5, 17), QTime(8, 0), Qt::LocalTime};
    const QTime presentTime{14, 35, 10};
};

TEST_F(QuarterBoundsTest, StartIsTheFirstDayOfTheQuarterAtThePresentTimeOfDay) {
    // Quarter q starts in month 3q - 2, so quarter 3 gives 7, found here at index 2.
    const int months[] = {1, 4, 7, 10};
    for (int quarter = 1; quarter <= 4; ++quarter) {
        const QDateTime start = modGlobals::QuarterStart(date, quarter);
        EXPECT_EQ(start.date(), QDate(2023, months[quarter - 1], 1)) << quarter;
        EXPECT_EQ(start.time(), presentTime);
    }
    EXPECT_EQ(date, QDateTime(QDate(2023, 5, 17), QTime(8, 0), Qt::LocalTime)); // left alone
}

TEST_F(QuarterBoundsTest, EndIsTheLastDayOfTheQuarterAtThePresentTimeOfDay) {
    const QDate ends[] = {QDate(2023, 3, 31), QDate(2023, 6, 30), QDate(2023, 9, 30), QDate(2023, 12, 31)};
    for (int quarter = 1; quarter <= 4; ++quarter) {
        const QDateTime end = modGlobals::QuarterEnd(date, quarter);
        EXPECT_EQ(end.date(), ends[quarter - 1]) << quarter;
        EXPECT_EQ(end.time(), presentTime);
    }
}

TEST_F(QuarterBoundsTest, OtherQuarterKeepsThePresentMonth) {
    // Numbers outside 1 to 4 choose no month, so February comes from the clock, while the year
    // 2023 still comes from the date passed in.
    EXPECT_EQ(modGlobals::QuarterStart(date, 0).date(), QDate(2023, 2, 1));
    EXPECT_EQ(modGlobals::QuarterStart(date, 5).date(), QDate(2023, 2, 1));
    // 29 February in a year without one rolls on, as a date given a missing day does.
    EXPECT_EQ(modGlobals::QuarterEnd(date, 0).date(), QDate(2023, 3, 1));
    const QDateTime leapDate(QDate(2028, 8, 1), QTime(0, 0), Qt::LocalTime);
    // 2028 has a 29 February, so nothing rolls over. The day is the clock's 29, not the 1 of the
    // date passed in.
    EXPECT_EQ(modGlobals::QuarterEnd(leapDate, 9).date(), QDate(2028, 2, 29));
}

} // namespace
