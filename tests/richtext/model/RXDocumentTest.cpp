/*
 * Checks the values a document has when it is built from a fake control, and how its margins,
 * style sheets, default tab stops and selection range answer. Defaults are read from the control,
 * so tests that vary them change the control first and then build a document of their own beside
 * the fixture's. The remaining tests drive the fixture's document through its setters and read the
 * result back. Several inputs are deliberately unusable (null, NaN, negative, out of range),
 * because what happens on them is part of what is pinned down.
 */
#include "DocumentFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXTabStop.h"

#include <limits>

namespace {

using RXDocumentTest = DocumentFixture;

// Packs three channels as 0xRRGGBB with a zero top byte, so rgb(200, 100, 50) is 0xC86432. Nothing
// is clamped: a channel above 255 would spill into its neighbour.
constexpr quint32 rgb(int r, int g, int b) {
    return (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

TEST_F(RXDocumentTest, ANewDocumentHasALetterPageWithInchMarginsAtTheControlsResolution) {
    EXPECT_EQ(document->getResolution(), 72.0);
    EXPECT_EQ(document->getPageWidth(), 8.5);
    EXPECT_EQ(document->getPageHeight(), 11.0);
    EXPECT_EQ(document->getLeftMargin(), 1.0);
    EXPECT_EQ(document->getRightMargin(), 1.0);
    EXPECT_EQ(document->getTopMargin(), 1.0);
    EXPECT_EQ(document->getBottomMargin(), 1.0);
    // The text area is the page less both margins: 8.5 - 1 - 1 = 6.5 across and 11 - 1 - 1 = 9
    // down.
    EXPECT_EQ(document->getMarginWidth(), 6.5);
    EXPECT_EQ(document->getMarginHeight(), 9.0);
    EXPECT_EQ(document->getPageSpace(), 10);
    EXPECT_EQ(document->getPageBackgroundColor(), 0xFFFFFFu);
    EXPECT_EQ(document->getParagraphCount(), 0);
    EXPECT_FALSE(document->isSelected());
    EXPECT_FALSE(document->hasDirtyParagraphs());
    EXPECT_TRUE(document->getDefaultTabStops().empty());
}

TEST_F(RXDocumentTest, TheResolutionIsTheControlsInWholePixels) {
    // The fraction is dropped rather than rounded: 144.9 gives 144, not 145.
    control.resolution = 144.9;
    const RXDocument highDensity(&control);
    EXPECT_EQ(highDensity.getResolution(), 144.0);
}

// Setters accept any number and the text area is plain subtraction, so callers must cope with
// negative sizes: 8.5 - 5 - 4 = -0.5, and a top margin of -1 gives 11 + 1 - 1 = 11. With a page
// width of 0 the result is 0 - 5 - 4 = -9.
TEST_F(RXDocumentTest, MarginsAreNotValidated) {
    document->setLeftMargin(5);
    document->setRightMargin(4);
    document->setTopMargin(-1);
    EXPECT_EQ(document->getMarginWidth(), -0.5);
    EXPECT_EQ(document->getMarginHeight(), 11.0);
    document->setPageWidth(0);
    document->setPageHeight(0);
    EXPECT_EQ(document->getMarginWidth(), -9.0);
}

TEST_F(RXDocumentTest, PageBordersAreSevenShadesOfTheGivenColour) {
    const RXDocument white(&control, 0xFFFFFF);
    // The expected shades follow channel * (i + 1) / 8 in whole numbers: 255 / 8 = 31 for index 0
    // and 255 * 7 / 8 = 223 for index 6.
    const quint32 greys[] = {31, 63, 95, 127, 159, 191, 223};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(white.getPageBorderColor(i), rgb(greys[i], greys[i], greys[i])) << i;

    // The set top byte must not leak into the shades. Each channel is scaled on its own and
    // rounded down: index 0 gives 200 / 8 = 25, 100 / 8 = 12 and 50 / 8 = 6, and index 6 gives
    // 175, 87 and 43.
    const RXDocument coloured(&control, rgb(200, 100, 50) | 0xFF000000u);
    EXPECT_EQ(coloured.getPageBorderColor(0), rgb(25, 12, 6));
    EXPECT_EQ(coloured.getPageBorderColor(6), rgb(175, 87, 43));

    const RXDocument black(&control, 0);
    EXPECT_EQ(black.getPageBorderColor(3), 0u);

    // Valid indexes run from 0 to 6; one step outside on either side throws instead of being
    // clamped.
    EXPECT_THROW(white.getPageBorderColor(7), OutOfBoundsException);
    EXPECT_THROW(white.getPageBorderColor(-1), OutOfBoundsException);
}

TEST_F(RXDocumentTest, AMissingControlIsANilObject) {
    EXPECT_THROW(RXDocument(nullptr), NilObjectException);
}

TEST_F(RXDocumentTest, TheDefaultParagraphStyleTakesTheControlsFontSizeAndColour) {
    control.textColor = 0x336699;
    control.defaultFontSize = 14;
    // The control's values are set before this construction because the default style is made from
    // them.
    const RXDocument fresh(&control);
    const auto style = fresh.getDefaultParagraphStyle();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->getId(), 0);
    EXPECT_TRUE(style->getStyleName().isEmpty());
    EXPECT_EQ(style->getFontName(), QStringLiteral("Arial"));
    EXPECT_EQ(style->getFontSize(), 14);
    EXPECT_EQ(style->getTextColor(), 0x336699u);
    EXPECT_EQ(style->getAfterSpace(), 0.15);
    EXPECT_TRUE(style->isFontNameDefined() && style->isFontSizeDefined() && style->isTextColorDefined() &&
                style->isAfterSpaceDefined());
    // A property that was never set stays undefined although its getter still answers: -1 for
    // alignment and 1.0 for line spacing. A caller must ask the isXDefined() methods to tell such
    // a fallback from a real value.
    EXPECT_FALSE(style->isBoldDefined() || style->isAlignmentDefined() || style->isLineSpacingDefined());
    EXPECT_EQ(style->getAlignment(), -1);
    EXPECT_EQ(style->getLineSpacing(), 1.0);
}

TEST_F(RXDocumentTest, AHostsDefaultParagraphStyleIsTakenAsItIsUnderId0) {
    control.hostDefaultStyle = std::make_shared<RXParagraphStyle>(&control, QStringLiteral("Host"));
    control.hostDefaultStyle->setFontSize(30);
    const RXDocument fresh(&control);
    // The same object is shared, not copied, and the document does not fill its gaps: the space
    // after, which the built-in default defines, stays undefined here.
    EXPECT_EQ(fresh.getDefaultParagraphStyle(), control.hostDefaultStyle);
    EXPECT_EQ(fresh.getDefaultParagraphStyle()->getId(), 0);
    EXPECT_EQ(fresh.getDefaultParagraphStyle()->getStyleName(), QStringLiteral("Host"));
    EXPECT_EQ(fresh.getDefaultParagraphStyle()->getFontSize(), 30);
    EXPECT_FALSE(fresh.getDefaultParagraphStyle()->isAfterSpaceDefined());
}

TEST_F(RXDocumentTest, CharacterStylesAreKeptByIdAndFoundByNameInAnyCase) {
    auto first = std::make_shared<RXCharacterStyle>(&control, QStringLiteral("Strong"));
    first->setId(7);
    auto second = std::make_shared<RXCharacterStyle>(&control, QStringLiteral("Quote"));
    // The same id as "Strong", so that adding this style has to replace the first one.
    second->setId(7);
    auto other = std::make_shared<RXCharacterStyle>(&control, QStringLiteral("Code"));
    other->setId(8);

    document->addCharacterStyle(first);
    document->addCharacterStyle(second);
    document->addCharacterStyle(other);

    EXPECT_EQ(document->getCharacterStyle(qint64(7)), second);
    EXPECT_EQ(document->getCharacterStyle(qint64(99)), nullptr);
    EXPECT_EQ(document->getCharacterStyle(QStringLiteral("CODE")), other);
    EXPECT_TRUE(document->hasCharacterStyle(QStringLiteral("quote")));
    // Replacement by id also removes the old name: once "Quote" has taken id 7, looking up
    // "Strong" finds nothing, and a miss gives null rather than a default.
    EXPECT_FALSE(document->hasCharacterStyle(QStringLiteral("Strong")));
    EXPECT_EQ(document->getCharacterStyle(QStringLiteral("Strong")), nullptr);
    // The sheet hands out its own object: a change through it is a change of the sheet.
    document->getCharacterStyle(qint64(8))->setBold(true);
    EXPECT_TRUE(other->getBold());

    document->clearCharacterStyles();
    EXPECT_EQ(document->getCharacterStyle(qint64(8)), nullptr);
    EXPECT_THROW(document->addCharacterStyle(nullptr), NilObjectException);
}

TEST_F(RXDocumentTest, ParagraphStylesAreKeptByNameAndMissesGiveTheDefault) {
    auto body = std::make_shared<RXParagraphStyle>(&control, QStringLiteral("Body"));
    // Differs from "Body" in case alone, which makes it the same key: the later style replaces the
    // earlier one for lookups by name and by id.
    auto bodyAgain = std::make_shared<RXParagraphStyle>(&control, QStringLiteral("BODY"));
    auto heading = std::make_shared<RXParagraphStyle>(&control, QStringLiteral("Heading"));
    document->addParagraphStyle(body);
    document->addParagraphStyle(bodyAgain);
    document->addParagraphStyle(heading);
    const auto fallback = document->getDefaultParagraphStyle();

    EXPECT_EQ(document->getParagraphStyle(QStringLiteral("body")), bodyAgain);
    EXPECT_TRUE(document->hasParagraphStyle(QStringLiteral("Heading")));
    EXPECT_FALSE(document->hasParagraphStyle(QStringLiteral("Title")));
    EXPECT_EQ(document->getParagraphStyle(QStringLiteral("Title")), fallback);
    // An empty name and an unknown id count as misses too, so callers get the default style and
    // not null.
    EXPECT_EQ(document->getParagraphStyle(QString()), fallback);
    EXPECT_EQ(document->getParagraphStyle(heading->getId()), heading);
    EXPECT_EQ(document->getParagraphStyle(body->getId()), fallback); // replaced by "BODY"
    EXPECT_EQ(document->getParagraphStyle(qint64(-3)), fallback);

    // Clearing the sheet leaves the default style alone, because it is held apart from the named
    // styles.
    document->clearParagraphStyles();
    EXPECT_EQ(document->getParagraphStyle(QStringLiteral("Heading")), fallback);
    EXPECT_EQ(document->getDefaultParagraphStyle(), fallback);

    // With the default taken away a miss has nothing to fall back on and returns null, so the
    // fallback is only as good as the default that is set.
    document->setDefaultParagraphStyle(nullptr);
    EXPECT_EQ(document->getParagraphStyle(QStringLiteral("Heading")), nullptr);
    EXPECT_THROW(document->addParagraphStyle(nullptr), NilObjectException);
}

TEST_F(RXDocumentTest, NoIntervalLeavesNoDefaultStops) {
    for (double interval : {0.0, -1.0}) {
        // A valid interval first, so that an empty list afterwards proves the second call
        // discarded the old stops rather than just adding none.
        document->addDefaultTabStops(1, 0.5);
        document->addDefaultTabStops(1, interval);
        EXPECT_TRUE(document->getDefaultTabStops().empty()) << interval;
    }
}

TEST_F(RXDocumentTest, AHugePageStillGetsABoundedListOfDefaultStops) {
    // At this width and interval the number of stops that fit is far beyond memory, so the count
    // is capped at 100000. A NaN width cannot serve as an end either, and there the list stops at
    // 200.
    document->setPageWidth(1e300);
    document->addDefaultTabStops(1, 1e-9);
    EXPECT_EQ(document->getDefaultTabStops().size(), 100000u);
    document->setPageWidth(std::numeric_limits<double>::quiet_NaN());
    document->addDefaultTabStops(1, 0.25);
    EXPECT_EQ(document->getDefaultTabStops().size(), 200u);
}

TEST_F(RXDocumentTest, ASingleDefaultStopGoesAfterTheFirstPairThatBracketsIt) {
    // Reads the list afresh on each call, so it shows the state after the latest insertion.
    auto positions = [&] {
        QList<double> list;
        for (const auto& stop : document->getDefaultTabStops())
            list.append(stop->getTabStop());
        return list;
    };
    document->addDefaultTabStop(1, 2.0);
    EXPECT_EQ(positions(), (QList<double>{2.0}));
    document->addDefaultTabStop(1, 3.0); // beyond the last: appended
    document->addDefaultTabStop(1, 2.5); // between
    document->addDefaultTabStop(1, 2.5); // equal: after the first stop of the first bracketing pair
    document->addDefaultTabStop(1, 1.0); // before the first: to the front, the list stays in order
    EXPECT_EQ(positions(), (QList<double>{1.0, 2.0, 2.5, 2.5, 3.0}));
    EXPECT_TRUE(document->getDefaultTabStops().front()->isDefault());

    // The list is the document's own.
    document->getDefaultTabStops().clear();
    // The clear() above went through the returned reference, so it emptied the document's list and
    // not a copy.
    EXPECT_TRUE(document->getDefaultTabStops().empty());

    // A single stop brackets nothing either.
    document->addDefaultTabStop(1, 0.5);
    document->addDefaultTabStop(1, 0.25);
    EXPECT_EQ(positions(), (QList<double>{0.25, 0.5}));
}

TEST_F(RXDocumentTest, WithoutASelectionTheRangeIsTwoCopiesOfClearedEnds) {
    // Both ends start with values that differ from the expected ones (4, 4, true), so zeros
    // afterwards can only have been written by the call.
    RXInsertionOffset start(document.get(), 4, 4, true);
    RXInsertionOffset end(document.get(), 4, 4, true);
    document->getSelectionRange(start, end);
    EXPECT_EQ(start.paragraph, 0);
    EXPECT_EQ(start.offset, 0);
    EXPECT_FALSE(start.bias);
    EXPECT_EQ(end.operator_compare(&start), 0);
    EXPECT_FALSE(document->isSelected());
}

} // namespace
