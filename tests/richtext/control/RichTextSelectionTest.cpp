/*
 * Pins how the control's selection, caret, read-only switch and word count behave, and how many
 * redraws each step costs. Each test opens a document from a list of paragraph texts, acts through
 * the control and mostly compares the state as text: "(paragraph, offset)" for a caret, two of
 * these joined by "-" for a selection, both counted from 0. The redraw counter adds up over a
 * test, so setup that may draw is followed by a reset to 0.
 */
#include "EditingFixture.h"

namespace {

class RichTextSelection : public EditingFixture {};

TEST_F(RichTextSelection, SelectAllOfAnEmptyDocumentSelectsItsOnlyParagraph) {
    openWith({});
    control->selectAll();
    // A document opened from no texts still has one paragraph, so the result is an empty range at
    // its start and not "none".
    EXPECT_EQ(selection(), QStringLiteral("(0, 0)-(0, 0)"));
    EXPECT_EQ(displayDraws, 1);
}

TEST_F(RichTextSelection, SelectAllRedrawsEvenWhenSelectionsAreInhibited) {
    openWith({QStringLiteral("abc")});
    control->setInhibitSelections(true);
    control->selectAll();
    EXPECT_EQ(selection(), QStringLiteral("none"));
    EXPECT_EQ(displayDraws, 1);
}

TEST_F(RichTextSelection, SelectSegmentOrdersReversedEnds) {
    openWith({QStringLiteral("abcdef"), QStringLiteral("gh"), QStringLiteral("ijklmno")});
    control->selectSegment(2, 5, 0, 1);
    EXPECT_EQ(selection(), QStringLiteral("(0, 1)-(2, 5)"));
    RXInsertionOffset start = at(1, 2);
    RXInsertionOffset end = at(0, 3);
    // The overload taking positions orders them too. The paragraph decides before the offset: (1,
    // 2) lies after (0, 3) although 2 is less than 3.
    control->selectSegment(&start, &end);
    EXPECT_EQ(selection(), QStringLiteral("(0, 3)-(1, 2)"));
}

TEST_F(RichTextSelection, SelectSegmentWithAMissingEndKeepsTheSelectionAndStillRedraws) {
    openWith({QStringLiteral("abcdef")});
    control->selectSegment(0, 1, 0, 3);
    // Drops what the first selection drew, so the count below belongs to the call with the null
    // end alone.
    displayDraws = 0;
    RXInsertionOffset start = at(0, 2);
    control->selectSegment(&start, nullptr);
    EXPECT_EQ(selection(), QStringLiteral("(0, 1)-(0, 3)"));
    EXPECT_EQ(displayDraws, 1);
}

TEST_F(RichTextSelection, DeselectAllRedrawsOnlyWhenSomethingWasSelected) {
    openWith({QStringLiteral("abcdef")});
    control->deselectAll();
    EXPECT_EQ(displayDraws, 0);
    control->selectSegment(0, 1, 0, 3);
    displayDraws = 0;
    control->deselectAll();
    EXPECT_EQ(selection(), QStringLiteral("none"));
    EXPECT_EQ(displayDraws, 1);
}

struct CaretCase {
    const char* name;
    qint64 paragraph;
    qint64 offset;
    const char* expected;
};

class CaretPlacement : public RichTextSelection, public ::testing::WithParamInterface<CaretCase> {};

TEST_P(CaretPlacement, ClampsIntoTheDocumentWithoutRedrawing) {
    openWith({QStringLiteral("abc"), QStringLiteral("defg"), QStringLiteral("hijkl")});
    control->setInsertionPoint(GetParam().paragraph, GetParam().offset, true);
    EXPECT_EQ(caret(), QLatin1String(GetParam().expected));
    EXPECT_EQ(displayDraws, 0);
}

// The texts are 3, 4 and 5 characters long, so the last position is (2, 5). A paragraph out of
// range overrides the offset: -3 with 7 gives (0, 0), not the end of paragraph 0, and 99 with 0
// gives (2, 5), not (2, 0). In a valid paragraph only the offset is clamped.
const CaretCase kCaretCases[] = {
    {"Inside", 1, 2, "(1, 2)"},
    {"ParagraphBeforeTheFirst", -3, 7, "(0, 0)"},
    {"ParagraphPastTheLast", 99, 0, "(2, 5)"},
    {"NegativeOffset", 1, -4, "(1, 0)"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CaretPlacement, ::testing::ValuesIn(kCaretCases),
                         [](const ::testing::TestParamInfo<CaretCase>& param) { return param.param.name; });

TEST_F(RichTextSelection, PlacingTheCaretKeepsTheSelection) {
    openWith({QStringLiteral("abcdef")});
    control->selectSegment(0, 1, 0, 3);
    control->setInsertionPoint(qint64(0), qint64(5), true);
    EXPECT_EQ(selection(), QStringLiteral("(0, 1)-(0, 3)"));
    EXPECT_EQ(caret(), QStringLiteral("(0, 5)"));
}

TEST_F(RichTextSelection, NoPositionAndTheBeginningPutTheCaretAtTheStart) {
    openWith({QStringLiteral("abc"), QStringLiteral("def")});
    control->setInsertionPoint(qint64(1), qint64(2), true);
    // A null position means the document's start, not "leave the caret alone", which is why the
    // caret is first moved away to (1, 2).
    control->setInsertionPoint(static_cast<const RXInsertionOffset*>(nullptr), true);
    EXPECT_EQ(caret(), QStringLiteral("(0, 0)"));
    EXPECT_TRUE(doc().getInsertionOffset().bias);
    control->setInsertionPoint(doc().getParagraph(1), 2, true);
    EXPECT_EQ(caret(), QStringLiteral("(1, 2)"));
    control->moveCaretToBeginning();
    EXPECT_EQ(caret(), QStringLiteral("(0, 0)"));
}

TEST_F(RichTextSelection, SetReadOnlyWorksOnlyOnAChangeAndReleasesAResizedPicture) {
    control->setAllowPictures(true);
    openWith({QStringLiteral("ab")});
    control->setInsertionPoint(qint64(0), qint64(1), false);
    control->insertPicture(filledPicture(20, 10, qRgb(0, 0, 255)));
    const auto picture = picturesOf(0).at(0);
    doc().setResizePicture(picture, doc().getParagraph(0));
    ASSERT_TRUE(doc().isInResizeMode());
    displayDraws = 0;

    // The control is already writable, so this call changes nothing and must not draw.
    control->setReadOnly(false);
    EXPECT_EQ(displayDraws, 0);
    // Turning read-only on has to end the resize begun above, and the whole switch costs a single
    // draw.
    control->setReadOnly(true);
    EXPECT_TRUE(control->ReadOnly());
    EXPECT_FALSE(doc().isInResizeMode());
    EXPECT_EQ(displayDraws, 1);
    control->setReadOnly(true);
    EXPECT_EQ(displayDraws, 1);
    control->setReadOnly(false);
    EXPECT_FALSE(control->ReadOnly());
    EXPECT_EQ(displayDraws, 2);
}

TEST_F(RichTextSelection, CountsWordsBetweenDividers) {
    openWith({QStringLiteral("Don't stop\u2014now"), QStringLiteral("a,b c"), QString()});
    EXPECT_EQ(control->getWordCount(), 5);
    control->deleteAll();
    // An emptied document counts 0, not 1 for a paragraph without text.
    EXPECT_EQ(control->getWordCount(), 0);
}

} // namespace
