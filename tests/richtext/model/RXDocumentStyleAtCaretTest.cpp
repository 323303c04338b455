// The style run at the caret, its format copied into a run, and an empty run placed where
// text is to take a character style.
#include "FormattingFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXParagraph.h"

namespace styleAtCaret {

constexpr quint32 kRed = 0xFF0000;

// Paragraphs are written and printed in a bracket notation with one pair of brackets per item.
// Letters behind the bar give the format: "[ab|b]" is a bold run and "[|b]" an empty bold one,
// with i for italic and u for underline.
class RXDocumentStyleAtCaret : public FormattingFixture {
protected:
    // An attribute passed as false is left undefined, not defined as off. An italic style
    // therefore does not take bold away from the text it is applied to.
    std::shared_ptr<RXCharacterStyle> styleDefining(bool bold, bool italic) {
        auto style = std::make_shared<RXCharacterStyle>(&control, QStringLiteral("Style"));
        if (bold)
            style->setBold(true);
        if (italic)
            style->setItalic(true);
        return style;
    }
    // "abc" in red Courier New of 10 points.
    RXParagraph& plainAbc() {
        // The reference that is returned stays valid only as long as the document keeps this
        // paragraph.
        setParagraphs({"[abc]"});
        auto abc = run(0, 0);
        abc->setFont(QStringLiteral("Courier New"));
        abc->setFontSize(10);
        abc->textColor = kRed;
        return *document->getParagraph(0);
    }
};

TEST_F(RXDocumentStyleAtCaret, TheRunAtTheCaretIsTheOneHoldingTheCharacterBeforeIt) {
    struct Case {
        const char* notation;
        qint64 offset;
        qint64 expectedItem; // -1: none
    };
    // At offset 3 in "[abc][def|b]" the character before the caret is "c", so the first run is
    // found, and at 4 it is the second. Offset 0 takes the first item if it is a run, 7 lies past
    // the end and takes the last run, and behind a tab the run before the tab is found.
    const Case cases[] = {
        {"[abc][def|b]", 3, 0}, {"[abc][def|b]", 4, 1},   {"[abc][def|b]", 0, 0}, {"[abc][def|b]", 6, 1},
        {"[abc][def|b]", 7, 1}, {"[ab][TAB][cd]", 3, 0}, {"[PIC][abc]", 0, -1}, {"[]", 0, 0},
    };
    for (const Case& c : cases) {
        setParagraphs({c.notation});
        putCaret(0, c.offset);
        const auto found = document->getCurrentStyleRun();
        if (c.expectedItem < 0)
            EXPECT_EQ(found, nullptr) << c.notation << " at " << c.offset;
        else
            EXPECT_EQ(found, item(0, c.expectedItem)) << c.notation << " at " << c.offset;
    }

    // The caret inside "ab" would give the first run, but in resize mode there is no current run.
    setParagraphs({"[ab][PIC][cd]"});
    putCaret(0, 1);
    enterResizeMode(0);
    EXPECT_EQ(document->getCurrentStyleRun(), nullptr);
}

TEST_F(RXDocumentStyleAtCaret, TheFormatAtTheCaretIsCopiedIntoARun) {
    setParagraphs({"[ab|b][cd|i]"});
    // The run belongs to no paragraph. Its text shows that copying a format leaves the characters
    // alone.
    RXStyleRun target(&control, QStringLiteral("keep"), false, -1);

    putCaret(0, 3);
    document->copyStyleAtInsertion(&target);
    EXPECT_TRUE(target.italic);
    EXPECT_FALSE(target.bold);
    EXPECT_EQ(target.text, QStringLiteral("keep"));

    // Bold comes back and italic goes, so a copy replaces the attributes and does not add to them.
    putCaret(0, 0);
    document->copyStyleAtInsertion(&target);
    EXPECT_TRUE(target.bold);
    EXPECT_FALSE(target.italic);

    // An empty paragraph's caret stands in its empty run.
    setParagraphs({"[|u]"});
    putCaret(0, 0);
    document->copyStyleAtInsertion(&target);
    EXPECT_TRUE(target.underline);

    // A tab first, or no paragraph at the caret, leave the run as it is.
    setParagraphs({"[TAB][xy|b]"});
    // The underline is still the one copied from the empty run above, which makes these checks
    // depend on the order of the steps.
    putCaret(0, 0);
    document->copyStyleAtInsertion(&target);
    EXPECT_TRUE(target.underline);
    document->clearParagraphs();
    document->copyStyleAtInsertion(&target);
    EXPECT_TRUE(target.underline);
}

TEST_F(RXDocumentStyleAtCaret, ABoldOnlyStyleAddsOneEmptySavedBoldRunWithBlackText) {
    RXParagraph& paragraph = plainAbc();

    // Offset 2 falls inside the run, which is divided into "ab" and "c" around the new empty run.
    document->insertStyleAtInsertion(&paragraph, 2, styleDefining(true, false).get());

    EXPECT_EQ(printed(), "[ab][|b][c]");
    const auto styled = run(0, 1);
    EXPECT_TRUE(styled->isSaved());
    EXPECT_EQ(styled->font(), QStringLiteral("Courier New"));
    EXPECT_EQ(styled->getFontSize(), 10);
    // Font and size come from the surrounding run, but its red does not: the style defines no
    // colour, and the text becomes black.
    EXPECT_EQ(styled->textColor, 0u);
    // Start positions count from 1: "ab" takes 1 and 2, so the run inserted at offset 2 starts at
    // 3.
    EXPECT_EQ(styled->getStartPosition(), 3);

    // The paragraph's tidying keeps it for the text to come.
    paragraph.optimizeParagraph();
    EXPECT_EQ(printed(), "[ab][|b][c]");
}

TEST_F(RXDocumentStyleAtCaret, ASecondStyleAtTheSamePlaceBuildsOnTheFirst) {
    RXParagraph& paragraph = plainAbc();

    document->insertStyleAtInsertion(&paragraph, 2, styleDefining(true, false).get());
    document->insertStyleAtInsertion(&paragraph, 2, styleDefining(false, true).get());

    // The items are "ab", the empty bold run, the second empty run and "c". The second run goes
    // behind the first and takes bold from it, with italic from its own style.
    ASSERT_EQ(paragraph.getItemCount(), 4);
    const auto second = run(0, 2);
    EXPECT_TRUE(second->text.isEmpty());
    EXPECT_TRUE(second->italic);
    EXPECT_TRUE(second->bold);
}

TEST_F(RXDocumentStyleAtCaret, NothingIsAddedWhereTheStyleAlreadyHoldsOrIsMissing) {
    RXParagraph& paragraph = plainAbc();
    auto same = std::make_shared<RXCharacterStyle>(&control, QStringLiteral("Same"));
    // The run's font is "Courier New", so names must be compared without regard to case for the
    // style to count as already present.
    same->setFontName(QStringLiteral("courier new"));
    same->setTextColor(kRed);

    document->insertStyleAtInsertion(&paragraph, 2, same.get());
    // A missing style is quietly ignored, unlike a missing paragraph, which throws.
    document->insertStyleAtInsertion(&paragraph, 2, nullptr);
    EXPECT_EQ(printed(), "[abc]");

    // Right after a tab the copy would be a tab: nothing goes in.
    setParagraphs({"[ab][TAB][cd]"});
    document->insertStyleAtInsertion(document->getParagraph(0).get(), 3, styleDefining(true, false).get());
    EXPECT_EQ(printed(), "[ab][TAB][cd]");
}

TEST_F(RXDocumentStyleAtCaret, AnOffsetPastTheEndIsTheEnd) {
    RXParagraph& paragraph = plainAbc();

    // The text has three characters, so 4 is taken as 3. The new run goes last, and no empty
    // remainder is left behind it.
    document->insertStyleAtInsertion(&paragraph, 4, styleDefining(true, false).get());

    EXPECT_EQ(printed(), "[abc][|b]");

    // Typing just after the end with a style puts the text in that style.
    setParagraphs({"[abc]"});
    putCaret(0, 4);
    document->insertString(QStringLiteral("!"), styleDefining(true, false).get());
    EXPECT_EQ(printed(), "[abc][!|b]");
}

TEST_F(RXDocumentStyleAtCaret, AParagraphWithoutItemsOrNoneAtAllIsAnError) {
    setParagraphs({"[abc]"});
    auto paragraph = document->getParagraph(0);
    // Without items there is no run whose format could be copied. The call throws before it adds
    // anything, as the count afterwards shows.
    paragraph->items.clear();
    paragraph->makeDirty();
    const auto bold = styleDefining(true, false);

    EXPECT_THROW(document->insertStyleAtInsertion(paragraph.get(), 0, bold.get()), NilObjectException);
    EXPECT_EQ(paragraph->getItemCount(), 0);
    EXPECT_THROW(document->insertStyleAtInsertion(nullptr, 0, bold.get()), NilObjectException);
}

TEST_F(RXDocumentStyleAtCaret, TypedTextTakesTheStyleAndMoreTypingJoinsIt) {
    setParagraphs({"[abc]"});
    run(0, 0)->setFontSize(10);
    putCaret(0, 2);
    const auto bold = styleDefining(true, false);

    // The styled run is placed at the caret and the text goes into it. The caret then moves from 2
    // to 4, behind the two characters typed.
    document->insertString(QStringLiteral("XY"), bold.get());

    EXPECT_EQ(printed(), "[ab][XY|b][c]");
    EXPECT_EQ(document->getInsertionOffset().offset, 4);
    const auto typed = run(0, 1);
    EXPECT_EQ(typed->textColor, 0u);
    EXPECT_EQ(typed->font(), run(0, 0)->font());
    EXPECT_EQ(typed->getFontSize(), 10);
    // The character before the caret is now "Y", so the current run is the typed one and no longer
    // "ab".
    EXPECT_EQ(document->getCurrentStyleRun(), typed);

    // The style already holds at the caret, so the text joins the bold run and no further run is
    // made.
    document->insertString(QStringLiteral("Z"), bold.get());
    EXPECT_EQ(printed(), "[ab][XYZ|b][c]");
}

} // namespace styleAtCaret
