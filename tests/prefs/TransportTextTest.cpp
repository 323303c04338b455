/*
 * Checks that numbers survive the trip to text and back, and that text XML cannot hold is turned
 * away. Integer reading takes a number at the start of the text, cuts its fraction, limits what is
 * too large and yields 0 when there is nothing to read. Doubles are written, read back and
 * compared exactly. The last test tries the edges of XML's character set.
 */
#include "prefs/TransportText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
struct IntegerCase {
    const char* text;
    qint64 expected;
};

class ReadIntegerTest : public testing::TestWithParam<IntegerCase> {};

TEST_P(ReadIntegerTest, ReadsTheNumberAtTheStart) {
    EXPECT_EQ(TransportText::ReadInteger(QString::fromUtf8(GetParam().text)), GetParam().expected)
        << GetParam().text;
}

// Fractions are cut toward zero, so -12.9 gives -12 and not -13. 9007199254740993 is 2^53 + 1,
// which a detour through double would turn into 9007199254740992. Values past either end of the
// 64-bit range stop at that end.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadIntegerTest,
    testing::Values(IntegerCase{"2", 2}, IntegerCase{"-5", -5}, IntegerCase{"+7", 7}, IntegerCase{"12.9", 12},
                    IntegerCase{"-12.9", -12}, IntegerCase{"abc", 0}, IntegerCase{"", 0},
                    IntegerCase{"  42", 42}, IntegerCase{"42abc", 42}, IntegerCase{"1e3", 1000},
                    // Beyond 2^53 a plain integer is still read digit for digit.
                    IntegerCase{"9007199254740993", 9007199254740993LL},
                    IntegerCase{"-9223372036854775808", std::numeric_limits<qint64>::min()},
                    IntegerCase{"9223372036854775807", std::numeric_limits<qint64>::max()},
                    IntegerCase{"99999999999999999999", std::numeric_limits<qint64>::max()},
                    IntegerCase{"-1e30", std::numeric_limits<qint64>::min()}, IntegerCase{"nan", 0},
                    IntegerCase{"\xd9\xa3", 0})); // Arabic-Indic three is no number here

TEST(TransportTextTest, DoublesWriteTheShortestExactText) {
    const double values[] = {2.7,           -2.7,   3.0,     0.1,    1e300, -1e-300,
                             123456789.125, 3.5e15, 1.0 / 3, 5e-324, 0.0,   1e21};
    for (double value : values) {
        const QString text = TransportText::WriteDouble(value);
        // Exact equality, with no tolerance: the text must carry enough digits to give back the
        // same value, down to 5e-324, the smallest positive double.
        EXPECT_EQ(TransportText::ReadDouble(text), value) << text.toStdString();
    }
    EXPECT_EQ(TransportText::WriteDouble(2.7), QStringLiteral("2.7"));
    EXPECT_EQ(TransportText::WriteDouble(3.0), QStringLiteral("3"));
    EXPECT_EQ(TransportText::WriteDouble(-3.0), QStringLiteral("-3"));
}

TEST(TransportTextTest, DoublesReadOldWholeNumbersAndOddTexts) {
    EXPECT_EQ(TransportText::ReadDouble(QStringLiteral("3")), 3.0);
    EXPECT_EQ(TransportText::ReadDouble(QStringLiteral("-3")), -3.0);
    EXPECT_EQ(TransportText::ReadDouble(QStringLiteral("2.5kg")), 2.5);
    EXPECT_EQ(TransportText::ReadDouble(QStringLiteral("x2")), 0.0);
    EXPECT_EQ(TransportText::ReadDouble(QString()), 0.0);
    EXPECT_TRUE(std::isinf(TransportText::ReadDouble(QStringLiteral("1e999"))));
    EXPECT_EQ(TransportText::ReadDouble(QStringLiteral("1e-999")), 0.0);
    EXPECT_TRUE(std::isinf(TransportText::ReadDouble(TransportText::WriteDouble(-INFINITY))));
    // NaN is unequal even to itself, so EXPECT_EQ could not confirm it.
    EXPECT_TRUE(std::isnan(TransportText::ReadDouble(TransportText::WriteDouble(NAN))));
}

TEST(TransportTextTest, XmlTextRejectsWhatXmlCannotCarry) {
    EXPECT_TRUE(TransportText::IsXmlText(QStringLiteral("a\tb\r\nc <&> \"'")));
    // A character above U+FFFF takes two UTF-16 units. The whole pair passes here, while half a
    // pair is refused below.
    EXPECT_TRUE(TransportText::IsXmlText(QString::fromUtf8("\xf0\x9f\x98\x80"))); // surrogate pair
    EXPECT_FALSE(TransportText::IsXmlText(QStringLiteral("a\x01")));
    EXPECT_FALSE(TransportText::IsXmlText(QString(QChar(0xD800))));
    EXPECT_FALSE(TransportText::IsXmlText(QString(QChar(0xDC00)) + QLatin1Char('x')));
    // U+FFFF is a noncharacter, outside the range XML 1.0 permits.
    EXPECT_FALSE(TransportText::IsXmlText(QString(QChar(0xFFFF))));
}
} // namespace
