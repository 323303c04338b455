/*
 * Checks how a text is cut into lines at a given width, and where those lines stand, against a
 * measurer of fixed character sizes, so that the expected numbers can be worked out by hand. Most
 * tests lay out one text through the fixture and compare the visible pieces of its lines; others
 * read widths, tops, baselines and heights from the layout itself. Texts of several runs and odd
 * input such as control characters, lone surrogates or a width that is not a number go through the
 * same layout. The last test needs no fixture and checks how font sizes are clamped.
 */
#include "support/FixedTextMeasurer.h"

#include "reports/engine/text/TextLineLayout.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace TextLineLayout;

namespace {
// Fixed metrics at 10 points: characters 5 wide, ascent 8, descent 2, lines 10 apart.
class Lines : public ::testing::Test {
protected:
    FixedTextMeasurer metrics;
    QFont ten = pointFont(QStringLiteral("Arial"), 10);

    Layout lay(const QString& text, double width) { return layout(text, ten, width, metrics); }

    // The visible text of each line.
    QStringList texts(const QString& text, double width) {
        // Cuts the pieces out of the original text by start and visible length, so a wrong offset
        // shows up as a wrong string, and hanging blanks and line-end characters stay out of the
        // comparison.
        QStringList out;
        for (const Line& line : lay(text, width).lines)
            out << text.mid(line.start, line.visibleLength);
        return out;
    }
};
} // namespace

TEST_F(Lines, LineEndsEndLines) {
    struct Case {
        QString text;
        QStringList lines;
    };
    // A line end closes one line and opens the next, so n ends give n + 1 lines: "a\n" is "a" and
    // an empty last line. CR LF counts as one end, a lone CR or LF as one each.
    const Case cases[] = {
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n", {"a", ""}},
        {"\n\n", {"", "", ""}},
        {"\r\n", {"", ""}},
        {"one line", {"one line"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(texts(c.text, kNoWrap), c.lines) << c.text.toStdString();
        // The widest case is 8 characters, 40 wide, so at 1000 wrapping has nothing to do and must
        // agree with no wrapping.
        EXPECT_EQ(texts(c.text, 1000), c.lines) << c.text.toStdString();
    }
}

TEST_F(Lines, EmptyTextHasNoLinesAndMeasuresZero) {
    EXPECT_TRUE(lay(QString(), 100).lines.empty());
    EXPECT_EQ(lay(QString(), 100).height, 0);
    EXPECT_EQ(height(QString(), ten, 100, metrics), 0);
    EXPECT_EQ(height(std::vector<TextLineLayout::Run>{}, 100, metrics), 0);
}

TEST_F(Lines, BreaksAtOpportunitiesWithBlanksHanging) {
    // "alpha " is 6 characters, 30 wide; the hanging blank does not count.
    EXPECT_EQ(texts(QStringLiteral("alpha beta gamma"), 50), (QStringList{"alpha beta", "gamma"}));
    // "alpha beta" is 10 characters, 50 wide: it fits a width of exactly 50 but not 49. "beta
    // gamma" is just as wide and parts too.
    EXPECT_EQ(texts(QStringLiteral("alpha beta gamma"), 49), (QStringList{"alpha", "beta", "gamma"}));
    EXPECT_EQ(texts(QStringLiteral("alpha   beta"), 25), (QStringList{"alpha", "beta"}));
    // A hyphen allows a break but stays visible: "self-" is 25 wide and fits, "self-test" would be
    // 45.
    EXPECT_EQ(texts(QStringLiteral("self-test done"), 30), (QStringList{"self-", "test", "done"}));
    const Layout l = lay(QStringLiteral("alpha beta"), 30);
    ASSERT_EQ(l.lines.size(), 2u);
    EXPECT_EQ(l.lines[0].length, 6); // the blank stays with the line it ends
    EXPECT_EQ(l.lines[0].visibleLength, 5);
    EXPECT_EQ(l.lines[0].width, 25);
}

TEST_F(Lines, LongWordsBreakBetweenGraphemes) {
    EXPECT_EQ(texts(QStringLiteral("abcdefghij"), 20), (QStringList{"abcd", "efgh", "ij"}));
    // The long word starts on a fresh line instead of filling the space after "ab", and "cd" moves
    // on because "ij cd" would be 25 wide.
    EXPECT_EQ(texts(QStringLiteral("ab abcdefghij cd"), 20), (QStringList{"ab", "abcd", "efgh", "ij", "cd"}));
    // A combining mark stays with its letter; a surrogate pair is never split.
    const QString marked = QStringLiteral("e\u0301e\u0301e\u0301");
    EXPECT_EQ(texts(marked, 5), (QStringList{"e\u0301", "e\u0301", "e\u0301"}));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
    // The size is asserted first because the next check indexes both units of the pair.
    for (const QString& line : texts(emoji, 5)) {
        ASSERT_EQ(line.size(), 2);
        EXPECT_TRUE(line[0].isHighSurrogate() && line[1].isLowSurrogate());
    }
}

TEST_F(Lines, EveryWidthEndsWithAtLeastOneGraphemeALine) {
    // A line takes one grapheme even when it does not fit; without that the layout would make no
    // progress at these widths.
    const double widths[] = {0.5, 0, -10, std::nan("")};
    for (double w : widths) {
        EXPECT_EQ(texts(QStringLiteral("ab c"), w), (QStringList{"a", "b", "c"})) << w;
    }
    EXPECT_EQ(texts(QStringLiteral("abc"), 1), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(texts(QStringLiteral("abc"), 4.9), (QStringList{"a", "b", "c"}));
}

TEST_F(Lines, MetricsPlaceBaselinesAndRoundTheHeightUp) {
    const Layout l = lay(QStringLiteral("a\nb"), 100);
    ASSERT_EQ(l.lines.size(), 2u);
    EXPECT_EQ(l.lines[0].top, 0);
    EXPECT_EQ(l.lines[0].baseline, 8);
    EXPECT_EQ(l.lines[1].top, 10);
    EXPECT_EQ(l.lines[1].baseline, 18);
    EXPECT_EQ(l.height, 20);
    // Factors of the font size: at 10 points a line is 10.5 high, so one line rounds up to 11 and
    // three, 31.5, to 32.
    FixedTextMeasurer fractional({0.5, 0.8, 0.2, 1.05});
    EXPECT_EQ(height(QStringLiteral("a\nb\nc"), ten, 100, fractional), 32); // 31.5 up
    EXPECT_EQ(layout(QStringLiteral("a"), ten, 100, fractional).height, 11);
}

TEST_F(Lines, RunsBreakAliveAndTheTallestRunSetsTheLine) {
    const QFont twenty = pointFont(QStringLiteral("Arial"), 20);
    const std::vector<TextLineLayout::Run> runs{{QStringLiteral("small "), ten},
                                                {QStringLiteral("BIG"), twenty},
                                                {QStringLiteral(" tail\nnext"), ten}};
    const Layout l = layout(runs, 70, metrics);
    // "small BIG" = 30 + 30 wide; " tail" would pass 70.
    ASSERT_EQ(l.lines.size(), 3u);
    // The 20 point run sets the height and the baseline, 0.8 × 20 = 16, for the small run beside
    // it too.
    EXPECT_EQ(l.lines[0].height, 20);
    EXPECT_EQ(l.lines[0].baseline, 16);
    ASSERT_EQ(l.lines[0].fragments.size(), 2u);
    EXPECT_EQ(l.lines[0].fragments[1].run, 1);
    EXPECT_EQ(l.lines[0].fragments[1].x, 30);
    EXPECT_EQ(l.lines[0].width, 60);
    EXPECT_EQ(l.lines[1].height, 10);
    EXPECT_EQ(l.lines[1].top, 20);
    // A fragment's start counts within its own run, not the whole text: " tail\n" takes the first
    // 6 characters.
    EXPECT_EQ(l.lines[2].fragments[0].start, 6); // "next" in the third run
    EXPECT_EQ(l.height, 40);
    EXPECT_EQ(height(runs, 70, metrics), 40);
}

TEST_F(Lines, NoWrapKeepsLinesWhole) {
    const Layout l = lay(QStringLiteral("a long line that would wrap"), kNoWrap);
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_EQ(l.lines[0].width, 27 * 5);
}

TEST_F(Lines, HostileTextEnds) {
    const QString controls =
        QStringLiteral("a\tb") + QChar(0) + QStringLiteral("c\x01\x1b[0m\u202Eabc\u2028d");
    EXPECT_GE(lay(controls, 10).lines.size(), 1u);
    const QString word(10000, u'x');
    // A width of 100 holds 20 characters, and 10000 / 20 = 500.
    EXPECT_EQ(lay(word, 100).lines.size(), 500u);
    QString huge;
    huge.reserve(1 << 20);
    while (huge.size() < (1 << 20))
        huge += QStringLiteral("lightning strike 12 km north\n");
    EXPECT_GT(height(huge, ten, 200, metrics), 0);
    // A high surrogate with no partner and a low one after a letter, at a width that forces breaks
    // around them.
    const QString lone = QString(QChar(0xD800)) + QStringLiteral("x") + QChar(0xDC00);
    EXPECT_GE(lay(lone, 1).lines.size(), 1u);
}

TEST(PointFont, SizesInPointsAndClamped) {
    EXPECT_EQ(pointFont(QStringLiteral("Arial"), 13).pointSizeF(), 13);
    EXPECT_EQ(pointFont(QStringLiteral("Arial"), 0.5).pointSizeF(), 0.5);
    // Zero, negative and not-a-number become 1, although the smaller but positive 0.5 above is
    // kept as asked.
    EXPECT_EQ(pointFont(QStringLiteral("Arial"), 0).pointSizeF(), 1);
    EXPECT_EQ(pointFont(QStringLiteral("Arial"), -4).pointSizeF(), 1);
    EXPECT_EQ(pointFont(QStringLiteral("Arial"), std::nan("")).pointSizeF(), 1);
    EXPECT_EQ(pointFont(QStringLiteral("Arial"), 1e9).pointSizeF(), kMaxFontSize);
    const QFont f = pointFont(QStringLiteral("Arial"), 10, true, true, true);
    EXPECT_TRUE(f.bold() && f.italic() && f.underline());
}
