/*
 * Checks how date texts, "2024-03-01" with an optional "10:20:30" after it, are read as local time
 * and written back. One table of texts goes through both the byte parser and the QString parser,
 * which must agree. A second table is read in named time zones through ReadUtf8, whose result
 * holds the moment and two flags telling whether writing it back gives the very same text. A zone
 * has to be set before such a text is read, since the moment it names depends on it.
 */
#include "support/LocalZone.h"

#include "records/SqlDateText.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char* name;
    // Ends at its first NUL when made into a QByteArray, so texts that hold one are tested
    // separately with an explicit length.
    const char* utf8;
    QDateTime expected; // invalid when the text is no date
};

QDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, mi, s));
}

// The blanks around a text take one, two or three bytes in UTF-8 (space, U+00A0 and U+0085,
// U+3000), so the byte parser has to know whole sequences. Inside, only ASCII digits count: "+3"
// fills two places but has a sign, U+FF11 is a digit to Unicode but not here, and \200 is a lone
// continuation byte followed by the digit 1.
const ParseCase kCases[] = {
    {"DateTime", "2024-03-01 10:20:30", at(2024, 3, 1, 10, 20, 30)},
    {"DateAloneIsMidnight", "2024-02-29", at(2024, 2, 29)},
    {"TSeparator", "2024-03-01T10:20:30", at(2024, 3, 1, 10, 20, 30)},
    {"AsciiBlanksAround", " \t2024-03-01 10:20:30\r\n", at(2024, 3, 1, 10, 20, 30)},
    {"NoBreakSpaceAround", "\u00a02024-03-01\u00a0", at(2024, 3, 1)},
    {"IdeographicSpaceBefore", "\u30002024-03-01 10:20:30", at(2024, 3, 1, 10, 20, 30)},
    {"NextLineAfter", "2024-03-01\u0085", at(2024, 3, 1)},
    {"Empty", "", QDateTime()},
    {"BlanksOnly", "   ", QDateTime()},
    {"NoLeapDay", "2023-02-29", QDateTime()},
    {"MonthOutOfRange", "2024-13-01", QDateTime()},
    {"HourOutOfRange", "2024-03-01 24:00:00", QDateTime()},
    {"BadDateSeparator", "2024/03/01", QDateTime()},
    {"BadTimeSeparator", "2024-03-01 10.20.30", QDateTime()},
    {"OtherDateTimeSeparator", "2024-03-01_10:20:30", QDateTime()},
    {"SignedField", "2024-+3-01", QDateTime()},
    {"NoSeconds", "2024-03-01 10:20", QDateTime()},
    {"Fraction", "2024-03-01 10:20:30.5", QDateTime()},
    {"FullWidthDigit", "2024-03-0\uff11", QDateTime()},
    {"LetterInside", "2024-0\u00e9-01", QDateTime()},
    {"BrokenUtf8Inside", "2024-03-\2001", QDateTime()},
    {"NonBlankBefore", "\u00e92024-03-01", QDateTime()},
};

class SqlDateTextParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SqlDateTextParse, BytesAndDecodedTextGiveTheSameMoment) {
    const ParseCase& c = GetParam();
    const QByteArray bytes(c.utf8);
    const QDateTime fromBytes = SqlDateText::ParseUtf8(bytes);
    const QDateTime fromText = SqlDateText::Parse(QString::fromUtf8(bytes));
    EXPECT_EQ(fromBytes.isValid(), c.expected.isValid());
    EXPECT_EQ(fromText.isValid(), c.expected.isValid());
    if (c.expected.isValid()) {
        EXPECT_EQ(fromBytes, c.expected);
        EXPECT_EQ(fromText, c.expected);
        // QDateTime compares moments, so equality alone would not show a result held in UTC.
        EXPECT_EQ(fromBytes.timeSpec(), Qt::LocalTime);
    }
}

// The name becomes part of the test's name, so it has to be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Texts, SqlDateTextParse, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ParseCase>& c) { return c.param.name; });

TEST(SqlDateTextParseUtf8, NulInsideCounts) {
    // The length 11 is passed because a plain char pointer would end at the NUL. In the second
    // text the first ten bytes are a valid date, so the trailing NUL must not be trimmed like a
    // blank.
    EXPECT_FALSE(SqlDateText::ParseUtf8(QByteArrayView("2024-03\0-01", 11)).isValid());
    EXPECT_FALSE(SqlDateText::ParseUtf8(QByteArrayView("2024-03-01\0", 11)).isValid());
}

TEST(SqlDateTextParseUtf8, NullViewIsNoDate) {
    EXPECT_FALSE(SqlDateText::ParseUtf8(QByteArrayView()).isValid());
}

TEST(SqlDateText, TextsRoundTrip) {
    // Whole seconds only: the text has no place for a fraction, so one would be lost on the way
    // back.
    const QDateTime moment = at(2024, 3, 1, 10, 20, 30);
    EXPECT_EQ(SqlDateText::DateTimeText(moment), "2024-03-01 10:20:30");
    EXPECT_EQ(SqlDateText::DateText(moment), "2024-03-01");
    EXPECT_EQ(SqlDateText::ParseUtf8(SqlDateText::DateTimeText(moment).toUtf8()), moment);
}

struct ReadingCase {
    const char* name;
    const char* zone;
    const char* utf8;
    const char* momentUtc; // the moment the text names
    bool sameAsDateTimeText;
    bool sameAsDateText;
};

// In the Berlin gap 02:30 at +01:00 is 01:30 UTC, which clocks there show as 03:30. Writing it
// back gives 03:30:00, so the flag is false, while the text 03:30:00 names the same moment and is
// true. Midnight in Sao Paulo at -03:00 is 03:00 UTC, shown as 01:00: the date is unchanged, so
// the date alone comes back but the text with a time does not. A T or a blank around the text
// makes both flags false.
const ReadingCase kReadings[] = {
    // Clocks go from 02:00 to 03:00: the offset before the gap applies.
    {"BerlinGap", "Europe/Berlin", "2024-03-31 02:30:00", "2024-03-31T01:30:00", false, false},
    {"BerlinAfterGap", "Europe/Berlin", "2024-03-31 03:30:00", "2024-03-31T01:30:00", true, false},
    {"NewYorkGap", "America/New_York", "2024-03-10 02:15:00", "2024-03-10T07:15:00", false, false},
    // Midnight does not exist: the day is still the day.
    {"SaoPauloMidnight", "America/Sao_Paulo", "2018-11-04", "2018-11-04T03:00:00", false, true},
    {"SaoPauloMidnightWithTime", "America/Sao_Paulo", "2018-11-04 00:00:00", "2018-11-04T03:00:00", false,
     false},
    {"Ordinary", "Europe/Berlin", "2024-03-01 10:20:30", "2024-03-01T09:20:30", true, false},
    {"DateAlone", "Europe/Berlin", "2024-03-01", "2024-02-29T23:00:00", false, true},
    {"TSeparator", "Europe/Berlin", "2024-03-01T10:20:30", "2024-03-01T09:20:30", false, false},
    {"BlankBefore", "Europe/Berlin", " 2024-03-01", "2024-02-29T23:00:00", false, false},
    {"BlankAfter", "Europe/Berlin", "2024-03-01 10:20:30\n", "2024-03-01T09:20:30", false, false},
    {"NoBreakSpaceAround", "Europe/Berlin", "\u00a02024-03-01", "2024-02-29T23:00:00", false, false},
};

class SqlDateTextReading : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(SqlDateTextReading, MomentAndWhetherWritingItBackGivesTheText) {
    const ReadingCase& c = GetParam();
    // Has to live to the end of the test, because reading, writing back and parsing again all
    // depend on the local zone.
    LocalZone zone(c.zone);
    const SqlDateText::Reading reading = SqlDateText::ReadUtf8(QByteArray(c.utf8));
    ASSERT_TRUE(reading.moment.isValid());
    EXPECT_EQ(reading.moment.timeSpec(), Qt::LocalTime);
    // The text carries no offset and is read as local time. setTimeSpec keeps the date and clock
    // reading and declares them UTC, where toUTC would shift them.
    QDateTime expected = QDateTime::fromString(QLatin1String(c.momentUtc), Qt::ISODate);
    expected.setTimeSpec(Qt::UTC);
    EXPECT_EQ(reading.moment.toUTC(), expected);
    EXPECT_EQ(reading.sameAsDateTimeText, c.sameAsDateTimeText);
    EXPECT_EQ(reading.sameAsDateText, c.sameAsDateText);
    // The flags tell the truth about the texts written.
    const QString text = QString::fromUtf8(c.utf8);
    EXPECT_EQ(SqlDateText::DateTimeText(reading.moment) == text, c.sameAsDateTimeText);
    EXPECT_EQ(SqlDateText::DateText(reading.moment) == text, c.sameAsDateText);
    EXPECT_EQ(SqlDateText::Parse(text), reading.moment);
}

INSTANTIATE_TEST_SUITE_P(Texts, SqlDateTextReading, ::testing::ValuesIn(kReadings),
                         [](const ::testing::TestParamInfo<ReadingCase>& c) { return c.param.name; });

TEST(SqlDateText, OnlyFourDigitYearsHaveTexts) {
    struct Case {
        QDate date;
        const char* dateText; // nullptr: none
    };
    // The years at both edges of the range 1 to 9999. QDate has no year 0, so the year before 1 is
    // -1.
    const Case cases[] = {
        {QDate(-1, 12, 31), nullptr},
        {QDate(1, 1, 1), "0001-01-01"},
        {QDate(9999, 12, 31), "9999-12-31"},
        {QDate(10000, 1, 1), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.year());
        const QDateTime moment(c.date, QTime(12, 0));
        if (c.dateText) {
            EXPECT_EQ(SqlDateText::DateText(moment), c.dateText);
            EXPECT_EQ(SqlDateText::DateTimeText(moment), QString::fromLatin1(c.dateText) + " 12:00:00");
        } else {
            // The result is a null string, so a caller can tell that there is no text for this
            // date.
            EXPECT_TRUE(SqlDateText::DateText(moment).isNull());
            EXPECT_TRUE(SqlDateText::DateTimeText(moment).isNull());
        }
    }
    EXPECT_FALSE(SqlDateText::ParseUtf8("0000-01-01").isValid()) << "there is no year 0";
}

} // namespace
