#include "records/SqlDateText.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char* name;
    const char* utf8;
    QDateTime expected; // invalid when the text is no date
};

QDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, mi, s));
}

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
        EXPECT_EQ(fromBytes.timeSpec(), Qt::LocalTime);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, SqlDateTextParse, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ParseCase>& c) { return c.param.name; });

TEST(SqlDateTextParseUtf8, NulInsideCounts) {
    EXPECT_FALSE(SqlDateText::ParseUtf8(QByteArrayView("2024-03\0-01", 11)).isValid());
    EXPECT_FALSE(SqlDateText::ParseUtf8(QByteArrayView("2024-03-01\0", 11)).isValid());
}

TEST(SqlDateTextParseUtf8, NullViewIsNoDate) {
    EXPECT_FALSE(SqlDateText::ParseUtf8(QByteArrayView()).isValid());
}

TEST(SqlDateText, TextsRoundTrip) {
    const QDateTime moment = at(2024, 3, 1, 10, 20, 30);
    EXPECT_EQ(SqlDateText::DateTimeText(moment), "2024-03-01 10:20:30");
    EXPECT_EQ(SqlDateText::DateText(moment), "2024-03-01");
    EXPECT_EQ(SqlDateText::ParseUtf8(SqlDateText::DateTimeText(moment).toUtf8()), moment);
}

} // namespace
