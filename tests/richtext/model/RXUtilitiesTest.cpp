/*
 * Checks the small helpers of the rich text model in groups: conversions between text and values,
 * word borders, script levels, IDs, lengths, text files and two platform queries. Most tests walk
 * a table of inputs and expected results and print the input when a row fails. Two of them touch
 * state shared by the whole process: the ID counter stays where its test leaves it, while the
 * double-click interval is put back.
 */
#include "richtext/model/RXUtilities.h"
#include "richtext/model/GraphicsStuff.h"
#include "richtext/model/modHiDPT.h"

#include "core/RuntimeException.h"

#include <QGuiApplication>
#include <QImage>
#include <QStyleHints>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace RXUtilities;

namespace {

TEST(RXUtilitiesConversions, booleansReadOnlyTrueInAnyCase) {
    EXPECT_EQ(booleanToString(true), QStringLiteral("true"));
    EXPECT_EQ(booleanToString(false), QStringLiteral("false"));
    for (const char* yes : {"true", "TRUE", "tRuE"})
        EXPECT_TRUE(stringToBoolean(QString::fromLatin1(yes))) << yes;
    // The text is compared whole and untrimmed, so a leading blank or a trailing letter makes it
    // false, and so do other common words for yes.
    for (const char* no : {"", "false", "1", " true", "yes", "truex"})
        EXPECT_FALSE(stringToBoolean(QString::fromLatin1(no))) << no;
}

TEST(RXUtilitiesConversions, colorsReadFieldByFieldAndHoldComponentsInRange) {
    constexpr quint32 kDefault = 0x123456;
    // Fields are split at single blanks. An empty first field gives the default, while an empty or
    // unreadable later one counts as 0: "1  3" is 1, 0, 3. Numbers lose their fraction and are
    // held to 0..255, so "999 -5 x" becomes 255, 0, 0 and "12.9 7e1 0" becomes 12, 70, 0, which is
    // 0x0C4600. Fields after the third are ignored.
    const struct {
        const char* text;
        quint32 expected;
    } cases[] = {
        {"255 0 128", 0xFF0080}, {"", kDefault},          {" 10", kDefault},        {"10", 0x0A0000},
        {"1  3", 0x010003},      {"999 -5 x", 0xFF0000},  {"12.9 7e1 0", 0x0C4600}, {"NaN 1 2", 0x000102},
        {"1e300 2 3", 0xFF0203}, {"4 5 6 7 8", 0x040506},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stringToColor(QString::fromLatin1(c.text), kDefault), c.expected) << c.text;
}

TEST(RXUtilitiesConversions, colorTextDropsAlphaAndReadsBack) {
    EXPECT_EQ(colorToString(0xFF0080), QStringLiteral("255 0 128"));
    // The last colour has its top byte set: 0xAB123456 must come back as 0x123456. The default
    // passed below equals none of the expected colours, so a text that failed to read would show.
    for (quint32 color : {0x000000u, 0xFFFFFFu, 0x7F1E2Du, 0xAB123456u}) {
        const QString text = colorToString(color);
        EXPECT_EQ(stringToColor(text, 0x999999), color & 0xFFFFFF) << text.toStdString();
    }
}

// Drawn positions live in narrow fields; a drawing far out (an absurd scale) must land at
// the edge, never wrap round to the other side of the page.
TEST(RXUtilitiesConversions, narrowedHoldsValuesAtTheLimits) {
    // 2147483647 is the last value that passes unchanged; one more is held there. The lower limit
    // is spelled as a subtraction because 2147483648 does not fit an int before the minus sign is
    // applied.
    const struct {
        qint64 value;
        qint32 narrow;
    } cases[] = {{0, 0},
                 {-11, -11},
                 {2147483647, 2147483647},
                 {2147483648LL, 2147483647},
                 {5000000000LL, 2147483647},
                 {-2147483648LL, -2147483647 - 1},
                 {-5000000000LL, -2147483647 - 1}};
    for (const auto& c : cases)
        EXPECT_EQ(RXUtilities::narrowed(c.value), c.narrow) << c.value;
}

TEST(RXUtilitiesWords, dividersAreAsciiPunctuationAndControlsExceptTheApostrophe) {
    for (const char16_t c : {u'-', u'_', u'@', u'~', u' ', u'.', u'\t', u'\0', u'[', u'{', char16_t(127)})
        EXPECT_TRUE(isWordDivider(QString(QChar(c)))) << int(c);
    // The apostrophe keeps a word such as "don't" in one piece. 128 is the first code past ASCII,
    // so it marks the upper border of the divider range.
    for (const char16_t c : {u'\'', u'a', u'Z', u'7', u'\u00e9', char16_t(128), u'\u4e00'})
        EXPECT_FALSE(isWordDivider(QString(QChar(c)))) << int(c);
    EXPECT_FALSE(isWordDivider(QString()));
    // A surrogate pair is part of a word.
    EXPECT_FALSE(isWordDivider(QString::fromUtf8("\xF0\x9F\x98\x80")));
}

TEST(RXUtilitiesWords, findEndOfWordStopsBeforeTheDividerInTheDirectionOfTravel) {
    const QString text = QStringLiteral("hello world");
    // Positions count from 1, so "hello" is 1 to 5, the blank is 6 and "world" is 7 to 11. Going
    // forward gives the last letter of the word, going backward its first. From the blank itself
    // the result lies on the side the search came from: 5 forward, 7 backward. Starts outside the
    // text are held to its ends.
    const struct {
        qint64 start;
        bool forward;
        qint64 expected;
    } cases[] = {
        {1, true, 5},
        {7, false, 7},
        {3, true, 5},
        {9, false, 7},
        {7, true, 11},
        {3, false, 1},
        {6, true, 5},
        {6, false, 7},
        {-5, true, 5},
        {0, false, 1},
        {1000000000000, false, 7},
        {1000000000000, true, 11},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findEndOfWord(text, c.start, c.forward), c.expected) << c.start << " " << c.forward;
    // An empty text gives end 0 and start 1, a range with nothing in it.
    EXPECT_EQ(findEndOfWord(QString(), 1, true), 0);
    EXPECT_EQ(findEndOfWord(QString(), 1, false), 1);
}

// The flag picks the level asked for, -1 for true and 1 for false. Asking for the level already
// set goes back to 0, and asking for the opposite one goes straight across without stopping at 0.
TEST(RXUtilitiesScript, flipScriptLevelToggles) {
    EXPECT_EQ(flipScriptLevel(0, true), -1);
    EXPECT_EQ(flipScriptLevel(-1, true), 0);
    EXPECT_EQ(flipScriptLevel(1, true), -1);
    EXPECT_EQ(flipScriptLevel(1, false), 0);
    EXPECT_EQ(flipScriptLevel(-1, false), 1);
    EXPECT_EQ(flipScriptLevel(0, false), 1);
}

TEST(RXUtilitiesIds, idsWrapToOneAfterTheLargest) {
    // Starts one below the largest 32-bit value, so the first new ID is the largest and the next
    // must wrap. It wraps to 1, so neither 0 nor a negative number is given out.
    setLastID(2147483646);
    EXPECT_EQ(getNewID(), 2147483647);
    EXPECT_EQ(getNewID(), 1);
    EXPECT_EQ(getNewID(), 2);
}

TEST(RXUtilitiesLengths, scaledLengthIsInchesTimesResolutionTimesScale) {
    EXPECT_DOUBLE_EQ(getScaledLength(1.5, 2.0, 72.0), 216.0);
    EXPECT_DOUBLE_EQ(getScaledLength(0.0, 2.0, 72.0), 0.0);
}

// The suffix comes without its dot and keeps its case. A name without a dot and one ending in a
// dot both give an empty text, and a name that starts with its only dot is all suffix.
TEST(RXUtilitiesFiles, suffixIsWhatFollowsTheLastDot) {
    EXPECT_EQ(getSuffix(QStringLiteral("a.b.TXT")), QStringLiteral("TXT"));
    EXPECT_EQ(getSuffix(QStringLiteral("name")), QString());
    EXPECT_EQ(getSuffix(QStringLiteral("name.")), QString());
    EXPECT_EQ(getSuffix(QStringLiteral(".rtf")), QStringLiteral("rtf"));
}

TEST(RXUtilitiesFiles, readTextFileDecodesUtf8ElseLatin1) {
    QTemporaryDir folder;
    // The file is closed, and its bytes flushed, when the lambda returns, so the path handed back
    // can be read at once.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    QString text;
    // The three leading bytes are the UTF-8 byte order mark, which must not show up in the text.
    EXPECT_TRUE(readTextFile(write("utf8.txt", "\xEF\xBB\xBFgr\xC3\xBC\xC3\x9F"), text));
    EXPECT_EQ(text, QString::fromUtf8("grüß"));
    // 0xFC cannot occur in valid UTF-8, so these bytes force the fallback to Latin-1.
    EXPECT_TRUE(readTextFile(write("latin1.txt", "gr\xFC\xDF"), text));
    EXPECT_EQ(text, QString::fromUtf8("grüß"));
    EXPECT_TRUE(readTextFile(write("empty.txt", ""), text));
    EXPECT_EQ(text, QString());
    // An empty path returns false and leaves the caller's text alone; a path to a file that does
    // not exist throws instead.
    text = QStringLiteral("kept");
    EXPECT_FALSE(readTextFile(QString(), text));
    EXPECT_EQ(text, QStringLiteral("kept"));
    EXPECT_THROW(readTextFile(folder.filePath(QStringLiteral("missing.txt")), text), RuntimeException);
}

TEST(RXUtilitiesText, prepareTextEndsLinesWithCrAndDropsEveryControlRun) {
    initialize();
    // A CR LF pair gives one CR, not two, and a lone LF gives one as well; tabs stay. The first
    // literal is split because "\x02c" would be read as one longer hexadecimal escape.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("a\nb\x01\x02"
                        "c\x03"
                        "d\r\n"),
         QStringLiteral("a\rbcd\r")},
        {QStringLiteral("tab\tstays\rand\r\ncr"), QStringLiteral("tab\tstays\rand\rcr")},
        {QString(QChar(0)) + QStringLiteral("x") + QChar(0x1F), QStringLiteral("x")},
        {QStringLiteral("\n\n"), QStringLiteral("\r\r")},
        {QString::fromUtf8("\xF0\x9F\x98\x80\x0B"), QString::fromUtf8("\xF0\x9F\x98\x80")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(prepareText(c.in), c.out) << c.in.toStdString();
}

TEST(RXUtilitiesSystem, doubleClickTimeIsTheIntervalInTicks) {
    // The style hints belong to the whole application, so the old interval is restored for the
    // tests that run later.
    QStyleHints* hints = QGuiApplication::styleHints();
    const int saved = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(500);
    // A tick is a sixtieth of a second: 500 ms are 30 ticks, and 499 ms are 29.94, cut down to 29.
    EXPECT_EQ(getDoubleClickTime(), 30);
    hints->setMouseDoubleClickInterval(499);
    EXPECT_EQ(getDoubleClickTime(), 29);
    hints->setMouseDoubleClickInterval(saved);
}

TEST(RXUtilitiesSystem, shadowsAndHighDensityAreNeverOn) {
    QImage picture(4, 4, QImage::Format_ARGB32);
    EXPECT_FALSE(GraphicsStuff::GetPictureShadow(picture, 0, 3.0, 0.5f).has_value());
    EXPECT_EQ(modHiDPT::ScalingFactor(nullptr), 1.0f);
}

} // namespace
