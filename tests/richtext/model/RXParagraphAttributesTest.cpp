/*
 * Checks how a paragraph stores its formatting: single setters, whole attribute records, paragraph
 * styles, margin checks and tab stops. The fixture puts one paragraph into the document, and the
 * tests write to it, or to paragraphs built on the spot with the same control, and then read back
 * the values. Next to the values they watch three pieces of state: the dirty flag, the cached wrap
 * width and the flag that says default tab stops are still to be merged. The tests often set that
 * state by hand just before a call, so that what they read afterwards comes from that call alone.
 */
#include "ModelFixture.h"
#include "ParagraphNotation.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTabStop.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {

// The control and the document come from ModelFixture. The tests reach directly into paragraph
// members such as dirty, wrapWidthCache and tabStops, so renaming those or changing their meaning
// breaks the tests here.
class RXParagraphAttributesTest : public ModelFixture {
protected:
    // The paragraph must be added before it is fetched, since index 0 is expected to be the one
    // just created.
    RXParagraphAttributesTest() {
        document->addNewParagraph();
        paragraph = document->getParagraph(0);
    }

    // The style is registered with the document because setParagraphStyle is given only an id and
    // has to look the style up there. The returned pointer lets a test go on changing the style
    // after it is registered.
    std::shared_ptr<RXParagraphStyle> addStyle(const QString& name) {
        auto style = std::make_shared<RXParagraphStyle>(&control, name);
        document->addParagraphStyle(style);
        return style;
    }

    // Returns fewer than `count` positions when the list is shorter. A small count compares just
    // the front of a merged list, while a count above the expected size also proves that nothing
    // follows.
    static std::vector<double> positionsOf(const RXParagraph::TabStopList& stops, size_t count) {
        std::vector<double> out;
        for (size_t i = 0; i < std::min(count, stops.size()); ++i)
            out.push_back(stops[i]->getTabStop());
        return out;
    }

    std::shared_ptr<RXParagraph> paragraph;
};

TEST_F(RXParagraphAttributesTest, SettersHoldValuesToTheirRangesAndMarkTheParagraph) {
    // NaN fails every ordered comparison, so a range check that only rejects values at or below
    // zero would let it through. The row using it expects the fallback of 1.0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One row per call: what to set, how to read it back, the value expected and whether the call
    // marks the paragraph. Alignments 0, 4 and -1 all end as 1, while negative side margins end as
    // 0. Space before and the first indent may be negative and are kept, so -2 stays -2.
    const struct {
        const char* name;
        std::function<void(RXParagraph&)> set;
        std::function<double(const RXParagraph&)> get;
        double stored;
        bool marks;
    } cases[] = {
        {"alignment 0", [](auto& p) { p.setAlignment(0); }, [](auto& p) { return double(p.getAlignment()); },
         1, true},
        {"alignment 4", [](auto& p) { p.setAlignment(4); }, [](auto& p) { return double(p.getAlignment()); },
         1, true},
        {"alignment -1", [](auto& p) { p.setAlignment(-1); },
         [](auto& p) { return double(p.getAlignment()); }, 1, true},
        {"alignment 2", [](auto& p) { p.setAlignment(2); }, [](auto& p) { return double(p.getAlignment()); },
         2, true},
        {"alignment 3", [](auto& p) { p.setAlignment(3); }, [](auto& p) { return double(p.getAlignment()); },
         3, true},
        {"spacing 0", [](auto& p) { p.setLineSpacing(0); }, [](auto& p) { return p.getLineSpacing(); }, 1.0,
         true},
        {"spacing -1.5", [](auto& p) { p.setLineSpacing(-1.5); }, [](auto& p) { return p.getLineSpacing(); },
         1.0, true},
        {"spacing NaN", [nan](auto& p) { p.setLineSpacing(nan); }, [](auto& p) { return p.getLineSpacing(); },
         1.0, true},
        {"spacing 0.5", [](auto& p) { p.setLineSpacing(0.5); }, [](auto& p) { return p.getLineSpacing(); },
         0.5, true},
        {"left -0.25", [](auto& p) { p.setLeftMargin(-0.25); }, [](auto& p) { return p.getLeftMargin(); }, 0,
         true},
        {"left 0.5", [](auto& p) { p.setLeftMargin(0.5); }, [](auto& p) { return p.getLeftMargin(); }, 0.5,
         true},
        {"right -3", [](auto& p) { p.setRightMargin(-3); }, [](auto& p) { return p.getRightMargin(); }, 0,
         true},
        {"right 1.5", [](auto& p) { p.setRightMargin(1.5); }, [](auto& p) { return p.getRightMargin(); }, 1.5,
         true},
        {"before -2", [](auto& p) { p.setBeforeSpace(-2); },
         [](auto& p) { return p.getBeforeParagraphSpace(); }, -2, true},
        {"after 0.3", [](auto& p) { p.setAfterSpace(0.3); },
         [](auto& p) { return p.getAfterParagraphSpace(); }, 0.3, true},
        {"indent -0.5", [](auto& p) { p.setFirstIndent(-0.5); }, [](auto& p) { return p.getFirstIndent(); },
         -0.5, true},
        {"background", [](auto& p) { p.setBackgroundColor(0x123456); },
         [](auto& p) { return double(p.getBackgroundColor()); }, double(0x123456), false},
        {"no background",
         [](auto& p) {
             // A colour is set first so that the call without an argument has something to
             // replace; it must leave 0xFFFFFF.
             p.setBackgroundColor(0x123456);
             p.setBackgroundColor();
         },
         [](auto& p) { return double(p.getBackgroundColor()); }, double(0xFFFFFF), false},
        {"page break", [](auto& p) { p.setPageBreak(true); },
         [](auto& p) { return double(p.getPageBreak()); }, 1, false},
    };
    for (const auto& c : cases) {
        // A new paragraph for each row keeps one row's values out of the next. It is never added
        // to the document, yet a marking setter must still make the document report dirty
        // paragraphs.
        RXParagraph p(&control, 0);
        // Both the paragraph's flag and the document's record are cleared, otherwise a mark left
        // from construction or from the row before would hide a setter that marks nothing.
        p.dirty = false;
        document->clearDirtyParagraphs();
        c.set(p);
        EXPECT_EQ(c.get(p), c.stored) << c.name;
        EXPECT_EQ(p.isDirty(), c.marks) << c.name;
        EXPECT_EQ(document->hasDirtyParagraphs(), c.marks) << c.name;
    }
}

TEST_F(RXParagraphAttributesTest, AWholeRecordIsTakenUncheckedAndUnmarked) {
    // The setters would turn these values into alignment 1, spacing 1.0 and left margin 0. Taken
    // as a record they must come back exactly as given, and the style id 44 is stored without any
    // style being applied.
    RXUtilities::ParagraphAttributes attributes;
    attributes.alignment = 7;
    attributes.lineSpacing = -2;
    attributes.leftMargin = -1;
    attributes.paragraphStyle = 44;
    paragraph->dirty = false;
    paragraph->setParagraphAttributes(attributes);
    EXPECT_EQ(paragraph->getAlignment(), 7);
    EXPECT_EQ(paragraph->getLineSpacing(), -2);
    EXPECT_EQ(paragraph->getLeftMargin(), -1);
    EXPECT_EQ(paragraph->getParagraphStyle(), 44);
    EXPECT_EQ(paragraph->getParagraphAttributes().alignment, 7);
    EXPECT_FALSE(paragraph->isDirty());
}

TEST_F(RXParagraphAttributesTest, InSingleViewAMarginIsStoredWithoutMarkingThoughTheWrapWidthGoes) {
    control.mode = 3;
    paragraph->dirty = false;
    // Any value other than -1.0 would do here; the setter has to throw it away, because the width
    // available to text depends on the margins.
    paragraph->wrapWidthCache = 400;
    paragraph->setLeftMargin(0.5);
    EXPECT_EQ(paragraph->getLeftMargin(), 0.5);
    EXPECT_EQ(paragraph->wrapWidthCache, -1.0);
    EXPECT_FALSE(paragraph->isDirty());
    // The range still holds in this mode: -1 is stored as 0, although nothing is marked.
    paragraph->setRightMargin(-1);
    EXPECT_EQ(paragraph->getRightMargin(), 0);
    EXPECT_FALSE(paragraph->isDirty());
}

TEST_F(RXParagraphAttributesTest, AParagraphStyleSetsItsValuesAndDefaultsTheUndefinedOnes) {
    auto style = addStyle(QStringLiteral("Indented"));
    style->setLeftMargin(1.0);
    style->setFirstIndent(0.25);
    style->setAlignment(7);
    style->setBeforeSpace(0.1);
    style->setLineSpacing(2.0);
    style->setBold(true);
    // Set beforehand so that the reset shows: the style defines no right margin, and 0.5 must fall
    // back to 0.0 rather than survive.
    paragraph->setRightMargin(0.5);

    // With true the style's character format reaches the items as well, which is why the paragraph
    // prints as bold below.
    paragraph->setParagraphStyle(style->getId(), true);
    EXPECT_EQ(paragraph->getParagraphStyle(), style->getId());
    EXPECT_EQ(paragraph->getLeftMargin(), 1.0);
    EXPECT_EQ(paragraph->getFirstIndent(), 0.25);
    EXPECT_EQ(paragraph->getRightMargin(), 0.0) << "undefined in the style";
    EXPECT_EQ(paragraph->getAlignment(), 7) << "a style's alignment is taken as it is";
    EXPECT_EQ(paragraph->getBeforeParagraphSpace(), 0.1);
    EXPECT_EQ(paragraph->getAfterParagraphSpace(), 0.0);
    EXPECT_EQ(paragraph->getLineSpacing(), 2.0);
    EXPECT_EQ(ParagraphNotation::print(*paragraph), QStringLiteral("[|b]"));
    EXPECT_TRUE(paragraph->isDirty());

    // A style without alignment or margins; the items keep their format.
    auto plain = addStyle(QStringLiteral("Plain"));
    plain->setAfterSpace(0.4);
    // Values of the earlier style must not linger: alignment goes from 7 to 1, left margin from
    // 1.0 to 0.0 and spacing from 2.0 to 1.0. With false the items are left alone, so the bold
    // given by the first style remains.
    paragraph->setParagraphStyle(plain->getId(), false);
    EXPECT_EQ(paragraph->getAlignment(), 1);
    EXPECT_EQ(paragraph->getLeftMargin(), 0.0);
    EXPECT_EQ(paragraph->getFirstIndent(), 0.0);
    EXPECT_EQ(paragraph->getAfterParagraphSpace(), 0.4);
    EXPECT_EQ(paragraph->getLineSpacing(), 1.0);
    EXPECT_EQ(ParagraphNotation::print(*paragraph), QStringLiteral("[|b]"));
}

TEST_F(RXParagraphAttributesTest, AnUnknownStyleIdIsStoredButTheDefaultStyleApplies) {
    // Differs from the default style's 0.15, so the checks below fail if the unknown id leaves the
    // paragraph's values untouched.
    paragraph->setAfterSpace(2);
    paragraph->setParagraphStyle(987654, true);
    EXPECT_EQ(paragraph->getParagraphStyle(), 987654);
    EXPECT_EQ(paragraph->getAfterParagraphSpace(), document->getDefaultParagraphStyle()->getAfterSpace());
    EXPECT_EQ(paragraph->getAfterParagraphSpace(), 0.15);
}

// Unlike setParagraphStyle, which took alignment 7 as it was, this path corrects what the style
// holds: a left margin of -1 becomes 0 and a line spacing of 0 becomes 1.0.
TEST_F(RXParagraphAttributesTest, UpdateSettingsGoesThroughTheSetters) {
    auto style = addStyle(QStringLiteral("Wide"));
    style->setAfterSpace(0.2);
    style->setLeftMargin(-1);
    style->setLineSpacing(0);
    style->setRightMargin(0.3);
    paragraph->setBackgroundColor(0x010101);
    paragraph->updateSettings(style.get());
    EXPECT_EQ(paragraph->getAfterParagraphSpace(), 0.2);
    EXPECT_EQ(paragraph->getAlignment(), 1) << "the style's -1 meets the setter's range";
    EXPECT_EQ(paragraph->getLeftMargin(), 0.0);
    EXPECT_EQ(paragraph->getLineSpacing(), 1.0);
    EXPECT_EQ(paragraph->getRightMargin(), 0.3);
    EXPECT_EQ(paragraph->getBackgroundColor(), 0x010101u) << "no background in the style";

    // The same style now defines a background, so a second update replaces the colour that the
    // first one had to leave alone.
    style->setBackgroundColor(0xABCDEF);
    paragraph->updateSettings(style.get());
    EXPECT_EQ(paragraph->getBackgroundColor(), 0xABCDEFu);
    EXPECT_THROW(paragraph->updateSettings(nullptr), NilObjectException);
}

TEST_F(RXParagraphAttributesTest, CopyingAParagraphStyleGivesOwnStopsAndTheWholeRecord) {
    auto style = addStyle(QStringLiteral("Source"));
    RXParagraph source(&control, 0, style->getId());
    source.setAlignment(3);
    source.setFirstIndent(0.7);
    source.setPageBreak(true);
    // The first argument is the stop's type and the second its position. The stops are added out
    // of order, so the source holds them as 0.5, then 1.5, and the copy must match that order.
    source.addTabStop(2, 1.5);
    source.addTabStop(1, 0.5);
    // Adding stops left this flag true in the source, so a copy that carried it over would be
    // caught by the check after the loop.
    paragraph->addDefaultTabStops = false;

    paragraph->copyParagraphStyle(&source, false);

    EXPECT_EQ(paragraph->getParagraphStyle(), style->getId());
    EXPECT_EQ(paragraph->getAlignment(), 3);
    EXPECT_EQ(paragraph->getFirstIndent(), 0.7);
    EXPECT_TRUE(paragraph->getPageBreak());
    ASSERT_EQ(paragraph->tabStops.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // The pointers must differ while position and type agree: with shared stops, a change to
        // one paragraph's stop would alter the other.
        EXPECT_NE(paragraph->tabStops[i], source.tabStops[i]);
        EXPECT_EQ(paragraph->tabStops[i]->getTabStop(), source.tabStops[i]->getTabStop());
        EXPECT_EQ(paragraph->tabStops[i]->getTabType(), source.tabStops[i]->getTabType());
        EXPECT_FALSE(paragraph->tabStops[i]->isDefault());
    }
    EXPECT_FALSE(paragraph->addDefaultTabStops) << "the merge state stays the paragraph's";
    EXPECT_THROW(paragraph->copyParagraphStyle(nullptr, true), NilObjectException);
}

TEST_F(RXParagraphAttributesTest, MarginsThatLeaveNoTextWidthAreGivenUp) {
    // The page's text area is 6.5 inches wide.
    const struct {
        // With 3.0 and 3.5 the whole 6.5 inches are used up. Alignment 1 then keeps the left
        // margin and drops the right, 3 does the reverse, and 2 or 9 drops both. If the margin to
        // be kept is itself too wide, as 7.0 is, both go. With 3.0 and 3.4 a width of 0.1 remains,
        // so both stay.
        qint64 alignment;
        double left, right;
        double leftAfter, rightAfter;
    } cases[] = {
        {1, 3.0, 3.5, 3.0, 0.0}, {1, 7.0, 1.0, 0.0, 0.0}, {2, 3.0, 3.5, 0.0, 0.0}, {3, 3.0, 3.5, 0.0, 3.5},
        {3, 1.0, 7.0, 0.0, 0.0}, {9, 3.0, 3.5, 0.0, 0.0}, {1, 3.0, 3.4, 3.0, 3.4}, {2, 0.0, 0.0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        RXUtilities::ParagraphAttributes attributes;
        attributes.alignment = c.alignment;
        attributes.leftMargin = c.left;
        attributes.rightMargin = c.right;
        // The record brings in alignment 9 unchecked; setAlignment would have held it to its
        // range.
        paragraph->setParagraphAttributes(attributes);
        paragraph->dirty = false;
        paragraph->wrapWidthCache = 99;

        paragraph->verifyAttibutes();

        EXPECT_EQ(paragraph->getLeftMargin(), c.leftAfter) << c.alignment << " " << c.left << " " << c.right;
        EXPECT_EQ(paragraph->getRightMargin(), c.rightAfter)
            << c.alignment << " " << c.left << " " << c.right;
        // The cache is emptied in every row, including those whose margins did not change.
        EXPECT_EQ(paragraph->wrapWidthCache, -1.0);
        EXPECT_FALSE(paragraph->isDirty());
    }
}

TEST_F(RXParagraphAttributesTest, OwnStopsStayInPositionOrderEqualOnesAfterTheFirstOfThem) {
    paragraph->dirty = false;
    paragraph->addTabStop(1, 2.0);
    paragraph->addTabStop(1, 1.0);
    paragraph->addTabStop(1, 3.0);
    EXPECT_EQ(positionsOf(paragraph->tabStops, 10), (std::vector<double>{1.0, 2.0, 3.0}));
    // Positions alone cannot tell two stops at 2.0 apart, so the old object is kept to show which
    // side the new one lands on.
    const auto oldTwo = paragraph->tabStops[1];
    paragraph->addTabStop(2, 2.0);
    EXPECT_EQ(positionsOf(paragraph->tabStops, 10), (std::vector<double>{1.0, 2.0, 2.0, 3.0}));
    EXPECT_EQ(paragraph->tabStops[1]->getTabType(), 2) << "between 1.0 and the old 2.0";
    EXPECT_EQ(paragraph->tabStops[2], oldTwo);
    paragraph->addTabStop(1, 0.5);
    paragraph->addTabStop(1, 9.0);
    EXPECT_EQ(positionsOf(paragraph->tabStops, 10), (std::vector<double>{0.5, 1.0, 2.0, 2.0, 3.0, 9.0}));
    EXPECT_FALSE(paragraph->isDirty());

    // When the only stop in the list has the same position, the new one goes behind it, unlike the
    // case above where it went in front of the old 2.0.
    RXParagraph single(&control, 0);
    single.addTabStop(1, 2.0);
    const auto first = single.tabStops[0];
    single.addTabStop(2, 2.0);
    EXPECT_EQ(single.tabStops[0], first);
    EXPECT_EQ(single.tabStops[1]->getTabType(), 2);
}

TEST_F(RXParagraphAttributesTest, ManyStopsInOrderStayInOrder) {
    // Each stop lies beyond all those before it, so every insertion belongs at the very end of a
    // growing list.
    for (int i = 1; i <= 100000; ++i)
        paragraph->addTabStop(1, i * 0.01);
    ASSERT_EQ(paragraph->tabStops.size(), 100000u);
    EXPECT_TRUE(
        std::is_sorted(paragraph->tabStops.begin(), paragraph->tabStops.end(),
                       [](const auto& a, const auto& b) { return a->getTabStop() < b->getTabStop(); }));
}

TEST_F(RXParagraphAttributesTest, TheDocumentsDefaultStopsAreMergedBeyondTheLastOwnStopOnce) {
    document->addDefaultTabStops(1, 0.5);
    const auto& defaults = document->getDefaultTabStops();

    RXParagraph none(&control, 0);
    // A paragraph without stops of its own gets the full default list, sharing the document's
    // objects instead of copying them.
    EXPECT_EQ(none.getTabStops().size(), defaults.size());
    EXPECT_EQ(none.getTabStops().front(), defaults.front()) << "the document's own objects";

    paragraph->addTabStop(1, 1.0);
    paragraph->addTabStop(1, 3.3);
    EXPECT_EQ(positionsOf(paragraph->getTabStops(), 5), (std::vector<double>{1.0, 3.3, 3.5, 4.0, 4.5}));
    const size_t merged = paragraph->getTabStops().size();
    // The defaults at 0.5, 1.0, 1.5, 2.0, 2.5 and 3.0 lie before the last own stop at 3.3, so six
    // are left out and 3.5 is the first one merged.
    EXPECT_EQ(merged, 2 + defaults.size() - 6);
    EXPECT_FALSE(paragraph->addDefaultTabStops);
    EXPECT_EQ(paragraph->getTabStops().size(), merged) << "asked again, nothing more is merged";

    // A new own stop first has to remove the merged defaults, or they would count as own stops
    // from then on. It also raises the flag again, so the next getTabStops merges afresh.
    paragraph->addTabStop(1, 2.0);
    EXPECT_EQ(positionsOf(paragraph->tabStops, 10), (std::vector<double>{1.0, 2.0, 3.3}));
    EXPECT_TRUE(paragraph->addDefaultTabStops);
    EXPECT_EQ(positionsOf(paragraph->getTabStops(), 4), (std::vector<double>{1.0, 2.0, 3.3, 3.5}));
}

TEST_F(RXParagraphAttributesTest, ClearingStopsMarksOnlyWhenThereWereAny) {
    // Lowered by hand because clearing an empty list must leave the flag as it is; if it were
    // already true, the check could not tell.
    paragraph->addDefaultTabStops = false;
    paragraph->dirty = false;
    paragraph->clearTabStops();
    EXPECT_FALSE(paragraph->addDefaultTabStops);
    EXPECT_FALSE(paragraph->isDirty());

    paragraph->addTabStop(1, 1.0);
    // addTabStop has just raised the flag, so it is lowered again to show that clearing is what
    // raises it. Adding a stop does not mark the paragraph, so the dirty flag below comes from
    // clearing too.
    paragraph->addDefaultTabStops = false;
    paragraph->clearTabStops();
    EXPECT_TRUE(paragraph->tabStops.empty());
    EXPECT_TRUE(paragraph->addDefaultTabStops);
    EXPECT_TRUE(paragraph->isDirty());
}

TEST_F(RXParagraphAttributesTest, WithoutADocumentWhatAsksItIsANilObject) {
    FakeRichTextControl detached;
    // The new parent has no document, so calls that need styles, page size or default stops have
    // nothing to ask and must throw.
    paragraph->changeParent(&detached);
    EXPECT_THROW(paragraph->setParagraphStyle(0, true), NilObjectException);
    EXPECT_THROW(paragraph->verifyAttibutes(), NilObjectException);
    EXPECT_THROW(paragraph->getTabStops(), NilObjectException);
    // With the flag down getTabStops returns the paragraph's own list without asking for the
    // document, so the same call that threw above now succeeds.
    paragraph->addDefaultTabStops = false;
    EXPECT_NO_THROW(paragraph->getTabStops()) << "nothing to merge";
    // This setter normally marks the paragraph in the document as well; without one it must still
    // go through.
    EXPECT_NO_THROW(paragraph->setAlignment(2));
}

} // namespace
