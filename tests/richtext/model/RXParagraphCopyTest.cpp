/*
 * Checks how a paragraph is copied, compared, dumped, filled with sample text and audited. Each
 * test builds its paragraphs with paragraphOf from a bracket notation, where a bracket pair is one
 * item and the letters after a bar are its formatting. Results are read back through itemsOf in
 * the same notation, or through getText when only the characters matter. The suite name is an
 * alias of ParagraphContentFixture, so the tests run on that shared fixture and its control.
 */
#include "ParagraphContentFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXParagraphProxy.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXTab.h"
#include "richtext/model/RXTabStop.h"

#include <QStringList>

namespace {

using RXParagraphCopyTest = ParagraphContentFixture;

// A full clone must be independent of its source in both directions: values are carried over, but
// items and tab stops are separate objects.
TEST_F(RXParagraphCopyTest, ACopyHoldsItsOwnItemsAttributesStopsAndTag) {
    control.allowPictures = true;
    auto paragraph = paragraphOf(QStringLiteral("[run|bu][TAB][PIC]"), 0);
    paragraph->pa.alignment = 2;
    paragraph->pa.leftMargin = 0.5;
    paragraph->pa.afterSpace = 0.3;
    paragraph->addTabStop(1, 1.25);
    paragraph->tag = QStringLiteral("host data");
    paragraph->getItem(1)->changeColor(0x00FF00);
    // Cleared after the setup edits, so that the check at the end can only fail if formatting the
    // copy reaches back to the source.
    paragraph->dirty = false;

    auto copy = paragraph->clone();
    EXPECT_EQ(itemsOf(*copy), QStringLiteral("[run|bu][TAB][PIC]"));
    EXPECT_NE(copy->getId(), paragraph->getId());
    // The source was built at index 0, but the copy does not inherit that place and reports -1.
    EXPECT_EQ(copy->getAbsoluteIndex(), -1);
    EXPECT_EQ(copy->pa.alignment, 2);
    EXPECT_EQ(copy->pa.leftMargin, 0.5);
    EXPECT_EQ(copy->pa.afterSpace, 0.3);
    // An assertion rather than an expectation, because the next lines index into tabStops and must
    // not run on an empty list.
    ASSERT_EQ(copy->tabStops.size(), 1u);
    EXPECT_EQ(copy->tabStops[0]->getTabStop(), 1.25);
    EXPECT_NE(copy->tabStops[0], paragraph->tabStops[0]);
    EXPECT_EQ(copy->tag.toString(), QStringLiteral("host data"));
    // Three characters of "run", plus one each for the tab and the picture.
    EXPECT_EQ(copy->getLength(), 5);
    EXPECT_EQ(copy->getText(true), paragraph->getText(true));

    for (qint64 i = 0; i < 3; ++i) {
        EXPECT_NE(copy->getItem(i), paragraph->getItem(i)) << "item " << i << " is the copy's own";
        EXPECT_EQ(copy->getItem(i)->getParagraph(), copy.get());
        EXPECT_EQ(paragraph->getItem(i)->getParagraph(), paragraph.get());
    }
    EXPECT_EQ(copy->getItem(1)->textColor, 0x00FF00u) << "the tab's attributes come along";

    // Formatting the copy leaves the source as it was.
    copy->changeStyle(3, false);
    copy->changeColor(0x0000FF);
    EXPECT_EQ(itemsOf(*paragraph), QStringLiteral("[run|bu][TAB][PIC]"));
    EXPECT_TRUE(paragraph->getItem(1)->underline == false);
    EXPECT_EQ(paragraph->getItem(1)->textColor, 0x00FF00u);
    EXPECT_FALSE(paragraph->dirty);
}

// The range is 1-based and includes both ends, so 3 to 5 of "abcdefghij" gives "cde". Bounds
// outside the text are clamped, as 0 to 99 gives all ten characters, and a first bound past the
// last gives an empty paragraph.
TEST_F(RXParagraphCopyTest, APartialCopyKeepsTheCharactersOfItsRange) {
    struct Case {
        const char* items;
        qint64 first, last;
        const char* text;
    };
    const Case cases[] = {
        {"[abcdefghij]", 3, 5, "cde"},
        {"[abcdefghij]", 1, 10, "abcdefghij"},
        {"[abcdefghij]", 0, 99, "abcdefghij"},
        {"[abcdefghij]", 8, 10, "hij"},
        {"[abcdefghij]", 6, 3, ""},
        {"[ab][TAB][cd|b]", 2, 4, "b\tc"},
        {"[]", 1, 1, ""},
    };
    for (const Case& c : cases) {
        auto paragraph = paragraphOf(QString::fromUtf8(c.items));
        // Taken before cloning, because a range that starts or ends inside a run must not split
        // the source's own items.
        const QString before = itemsOf(*paragraph);
        auto copy = paragraph->clone(c.first, c.last);
        EXPECT_EQ(copy->getText(false), QString::fromUtf8(c.text))
            << c.items << " " << c.first << ".." << c.last;
        EXPECT_EQ(itemsOf(*paragraph), before) << "the source keeps its items";
    }
    auto formatted = paragraphOf(QStringLiteral("[ab][TAB][cd|b]"));
    auto part = formatted->clone(2, 4);
    // Items are compared only after optimizing. The loop above fixes just the characters, not how
    // a fresh partial copy is cut into runs.
    part->optimizeParagraph();
    EXPECT_EQ(itemsOf(*part), QStringLiteral("[b][TAB][c|b]"));
}

TEST_F(RXParagraphCopyTest, ALineSharesPicturesAndCopiesEverythingElse) {
    auto paragraph = paragraphOf(QStringLiteral("[ab|i][PIC][TAB]"));
    // cloneItem hands back the same picture object, unlike clone() in the first test, whose
    // picture is a separate item.
    EXPECT_EQ(RXParagraph::cloneItem(paragraph->getItem(1)), paragraph->getItem(1));
    const auto run = RXParagraph::cloneItem(paragraph->getItem(0));
    EXPECT_NE(run, paragraph->getItem(0));
    EXPECT_EQ(ParagraphNotation::print({run}), QStringLiteral("[ab|i]"));
    EXPECT_THROW(RXParagraph::cloneItem(nullptr), NilObjectException);
}

// The result says equal or not, and gives no order: "[abc]" against "[ab]" is -1 although the left
// side is longer. Formatting and item order count, letter case does not.
TEST_F(RXParagraphCopyTest, ParagraphsCompareByContentWithoutRegardToCase) {
    struct Case {
        const char* left;
        const char* right;
        int result;
    };
    const Case cases[] = {
        {"[Hello]", "[hello]", 0},
        {"[ab][cd]", "[abcd]", 0}, // cut differently, merged before the comparison
        {"[ab][PIC]", "[ab][PIC]", 0},
        {"[ab][PIC]", "[ab][TAB]", -1},
        {"[ab|b]", "[ab]", -1},
        {"[abc]", "[ab]", -1},
        {"[ab][TAB][c]", "[ab][c][TAB]", -1},
        {"[a b]", "[a][TAB][b]", -1},
        {"[]", "[]", 0},
        {"[ab][MARK]", "[ab]", -1},
    };
    for (const Case& c : cases) {
        auto left = paragraphOf(QString::fromUtf8(c.left), 0);
        // The two sides get different indexes, so a result of 0 also shows that position plays no
        // part.
        auto right = paragraphOf(QString::fromUtf8(c.right), 1);
        EXPECT_EQ(left->operator_compare(right.get()), c.result) << c.left << " against " << c.right;
    }
    auto paragraph = paragraphOf(QStringLiteral("[One ][two|b][TAB][PIC]"), 0);
    EXPECT_EQ(paragraph->operator_compare(paragraph->clone().get()), 0);
    EXPECT_THROW(paragraph->operator_compare(nullptr), NilObjectException);
}

TEST_F(RXParagraphCopyTest, TheDumpFramesTheItemsLines) {
    auto paragraph = paragraphOf(QStringLiteral("[ab][TAB]"), 4);
    const QStringList lines = paragraph->dump().split(QLatin1Char('\n'));
    const QString rule(39, QLatin1Char('-'));
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines.mid(0, 4), (QStringList{rule, QStringLiteral("Paragraph index: 4"), rule, QString()}));
    EXPECT_TRUE(lines.contains(QStringLiteral("text: \"ab\"")));
    // "ab" fills positions 1 and 2, so the tab starts at 3.
    EXPECT_TRUE(lines.contains(QStringLiteral("Start Position: 3")));
    // The dump ends with a line break, which split turns into a final empty string.
    EXPECT_EQ(lines.last(), QString());
}

TEST_F(RXParagraphCopyTest, TestItemsFillThePlainTextOrNineRuns) {
    const QString s1 = QStringLiteral("This is some test text for testing purposes. ");
    const QString s2 = QStringLiteral("This is some test text for testing purposes.");
    const QString s3 = QStringLiteral(" This is some test text for testing purposes.");

    auto plain = paragraphOf(QStringLiteral("[]"), 0);
    plain->addTestItems(true, QString(), 0);
    // A count of 0 gives seven sentences: six of 45 characters with their trailing space and a
    // last one of 44, so 270 + 44 = 314.
    EXPECT_EQ(plain->getLength(), 314);
    EXPECT_EQ(plain->getText(false), s1.repeated(6) + s2);

    auto prefixed = paragraphOf(QStringLiteral("[]"), 1);
    prefixed->addTestItems(true, QStringLiteral(">> "), 2);
    // A count of 2 gives two spaced sentences plus the closing one, three in all, after the
    // prefix.
    EXPECT_EQ(prefixed->getText(false), QStringLiteral(">> ") + s1 + s1 + s2);

    auto formatted = paragraphOf(QStringLiteral("[]"), 2);
    // The formatted variant has a fixed layout: the count of 99 does not change its seven
    // sentences.
    formatted->addTestItems(false, QStringLiteral("X"), 99);
    EXPECT_EQ(formatted->getText(false), QStringLiteral("X") + s1 + s1 + s1 + s2 + QStringLiteral(" ") + s2 +
                                             QStringLiteral(" ") + s2 + s3);
    EXPECT_EQ(itemsOf(*formatted).count(QLatin1Char('[')), 9) << itemsOf(*formatted).toStdString();
    EXPECT_EQ(runAt(*formatted, 1).fontSize(), 20);
    EXPECT_TRUE(runAt(*formatted, 1).bold);
}

TEST_F(RXParagraphCopyTest, AuditChangesNothing) {
    auto paragraph = paragraphOf(QStringLiteral("[ab][TAB]"));
    // Audited once without proxies and once with two, since both states must pass through
    // unchanged.
    paragraph->audit();
    paragraph->proxies.push_back(std::make_shared<RXParagraphProxy>(&control, paragraph.get(), 0, 0, 0, 0.0));
    paragraph->proxies.push_back(std::make_shared<RXParagraphProxy>(&control, paragraph.get(), 1, 0, 0, 0.0));
    paragraph->audit();
    EXPECT_EQ(paragraph->proxies.size(), 2u);
    EXPECT_EQ(itemsOf(*paragraph), QStringLiteral("[ab][TAB]"));
    EXPECT_FALSE(paragraph->dirty);
}

} // namespace
