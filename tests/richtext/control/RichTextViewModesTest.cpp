/*
 * Checks how the view mode governs scale, page size, margins and scroll bars, and when a setter
 * raises TextChanged or draws. Page size and margins are compared with the document's current
 * values, so handing those back is no change. Recording starts after the document is open, which
 * keeps the events of opening out of the log. Widths convert at 72 picture pixels to one page
 * unit.
 */
#include "ControlFixture.h"

#include "richtext/model/RXTabStop.h"

#include <cmath>

namespace {

class RichTextViewModes : public ControlFixture {};

// One request for a scale in a given mode, with the stored scale and the display scale expected
// from it. In these cases the display scale never drops below 1.0: a request for 0.5 is stored as
// 0.5 but displayed at 1.0.
struct ScaleCase {
    int mode;
    double requested;
    double scale;
    double displayScale;
};

class RichTextScale : public ControlFixture, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(RichTextScale, IsStoredOnlyWhereTheRulesAllow) {
    control->setMode(GetParam().mode);
    open();
    log.clear();
    recordEvents();
    control->setScale(GetParam().requested, true);
    EXPECT_EQ(control->getScale(), GetParam().scale);
    EXPECT_EQ(control->getDisplayScale(), GetParam().displayScale);
    // A refused request leaves 1.0 and raises nothing, as with -1.0. Asking for 1.0 itself is
    // accepted and raises one event although the scale stays the same.
    const bool changed = GetParam().scale != 1.0 || GetParam().requested == 1.0;
    EXPECT_EQ(log.count(QStringLiteral("TextChanged")), changed ? 1 : 0);
}

// Page and normal view take the finite scales above zero. Zero, negative, NaN and infinite
// requests leave 1.0, and edit and single view stay at 1.0 whatever is asked.
INSTANTIATE_TEST_SUITE_P(
    Rules, RichTextScale,
    ::testing::Values(ScaleCase{RichText::PageView, 0.5, 0.5, 1.0}, ScaleCase{RichText::PageView, 2.0, 2.0, 2.0},
                      ScaleCase{RichText::PageView, 1.0, 1.0, 1.0}, ScaleCase{RichText::PageView, -1.0, 1.0, 1.0},
                      ScaleCase{RichText::PageView, 0.0, 1.0, 1.0},
                      ScaleCase{RichText::PageView, std::nan(""), 1.0, 1.0},
                      ScaleCase{RichText::PageView, INFINITY, 1.0, 1.0},
                      ScaleCase{RichText::NormalView, 0.25, 0.25, 1.0},
                      ScaleCase{RichText::EditView, 2.0, 1.0, 1.0}, ScaleCase{RichText::EditView, 0.5, 1.0, 1.0},
                      ScaleCase{RichText::SingleView, 3.0, 1.0, 1.0}));

TEST_F(RichTextViewModes, ScaleWithoutUpdateNeitherRaisesNorDraws) {
    open();
    recordEvents();
    control->setScale(1.5, false);
    EXPECT_EQ(control->getScale(), 1.5);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(displayDraws, 0);
}

TEST_F(RichTextViewModes, PageSizeAndMarginsChangeOnlyWhenDifferent) {
    open();
    recordEvents();
    control->setPageSize(doc().getPageWidth(), doc().getPageHeight());
    control->setMargins(doc().getLeftMargin(), doc().getRightMargin(), doc().getTopMargin(),
                        doc().getBottomMargin());
    // NaN is unequal to everything, itself included, so a mere test for difference would take it
    // for a change. One value that is not finite is enough to make the call do nothing here, even
    // with good values beside it.
    control->setPageSize(std::nan(""), 5.0);
    control->setMargins(1.0, -INFINITY, 1.0, 1.0);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(displayDraws, 0);

    control->setPageSize(6.0, doc().getPageHeight());
    EXPECT_EQ(log, QStringList{QStringLiteral("TextChanged")});
    EXPECT_EQ(doc().getPageWidth(), 6.0);
    EXPECT_EQ(displayDraws, 1);
    // The settings only feed the opening.
    EXPECT_EQ(control->PageWidth(), 8.5);

    log.clear();
    // Three margins are handed back unchanged: a single different one is enough for one event and
    // one draw.
    control->setMargins(doc().getLeftMargin(), doc().getRightMargin(), 0.5, doc().getBottomMargin());
    EXPECT_EQ(log, QStringList{QStringLiteral("TextChanged")});
    EXPECT_EQ(doc().getTopMargin(), 0.5);
    EXPECT_EQ(displayDraws, 2);
}

TEST_F(RichTextViewModes, EditViewMakesThePageAsWideAsThePicture) {
    giveScrollbars();
    open();
    // Moves the scale off 1.0 first, so that the check below shows edit view resetting it.
    control->setScale(2.0, true);
    control->setEditViewMode(0.06);
    EXPECT_TRUE(control->isEditViewMode());
    EXPECT_EQ(control->getScale(), 1.0);
    EXPECT_TRUE(horizontalBar->isHidden());
    EXPECT_FALSE(verticalBar->isHidden());
    EXPECT_EQ(doc().getLeftMargin(), 0.06);
    // The horizontal bar is gone, so the picture reaches down to the border.
    EXPECT_EQ(control->getDisplayHeight(), 198);
    // A picture 360 pixels wide, for example, makes the page 5.0 wide. The page then never exceeds
    // the picture, which is why only the horizontal bar is hidden.
    EXPECT_DOUBLE_EQ(doc().getPageWidth(), double(control->getDisplayWidth()) / 72.0);

    // The page follows the control's width.
    resizeControl(500, 200);
    EXPECT_DOUBLE_EQ(doc().getPageWidth(), double(control->getDisplayWidth()) / 72.0);

    control->setPageViewMode();
    EXPECT_TRUE(control->isPageViewMode());
    // Leaving edit view does not bring back the 2.0 set before it.
    EXPECT_EQ(control->getScale(), 1.0);
    EXPECT_FALSE(horizontalBar->isHidden());
    EXPECT_FALSE(verticalBar->isHidden());
}

TEST_F(RichTextViewModes, EditViewWrapsTheTextAnewAtTheControlsWidth) {
    open();
    control->setEditViewMode(0.0);
    // 35 characters of 10 pixels: two lines in a 298-pixel picture, one in a 498-pixel one.
    doc().insertString(QStringLiteral("aaaa bbbb cccc dddd eeee ffff gggg "), nullptr);
    control->update(true, true);
    ASSERT_EQ(doc().getParagraph(0)->getLineCount(), 2);
    resizeControl(500, 200);
    EXPECT_EQ(doc().getParagraph(0)->getLineCount(), 1);
    // Narrowing again proves that lines are split anew as well as joined: the 350 pixels of text
    // fit into 498 but not into 298.
    resizeControl(300, 200);
    EXPECT_EQ(doc().getParagraph(0)->getLineCount(), 2);
}

TEST_F(RichTextViewModes, EachSetterSwitchesTheModeAndItsBars) {
    giveScrollbars();
    open();
    // Starts from edit view, where the horizontal bar is hidden, so that seeing it afterwards
    // proves normal view shows it.
    control->setEditViewMode(0.1);
    control->setNormalViewMode();
    EXPECT_TRUE(control->isNormalViewMode());
    EXPECT_FALSE(horizontalBar->isHidden());
    // The order is left, right, top, bottom. Four different values make any mix-up between them
    // show.
    control->setSingleViewMode(0.2, 0.3, 0.4, 0.5);
    EXPECT_TRUE(control->isSingleViewMode());
    EXPECT_EQ(doc().getLeftMargin(), 0.2);
    EXPECT_EQ(doc().getRightMargin(), 0.3);
    EXPECT_EQ(doc().getTopMargin(), 0.4);
    EXPECT_EQ(doc().getBottomMargin(), 0.5);
    EXPECT_FALSE(horizontalBar->isHidden());
    EXPECT_FALSE(control->getInhibitUpdates());
}

TEST_F(RichTextViewModes, InhibitingUpdatesNests) {
    open();
    // The setter returns the state it replaces, and the caller hands that back when done. The
    // inner pair thus restores true and leaves updates inhibited; only the outer one lifts it.
    const bool outer = control->setInhibitUpdates(true);
    const bool inner = control->setInhibitUpdates(true);
    EXPECT_FALSE(outer);
    EXPECT_TRUE(inner);
    control->setInhibitUpdates(inner);
    EXPECT_TRUE(control->getInhibitUpdates());
    control->setInhibitUpdates(outer);
    EXPECT_FALSE(control->getInhibitUpdates());
}

TEST_F(RichTextViewModes, DefaultTabStopLaysTheDocumentsStopsOut) {
    open();
    control->setDefaultTabStop(1.0);
    const auto stops = doc().getDefaultTabStops();
    ASSERT_GE(stops.size(), 2u);
    // Measures the distance between two neighbouring stops, so the result does not depend on where
    // the first one lies.
    EXPECT_DOUBLE_EQ(stops[1]->getTabStop() - stops[0]->getTabStop(), 1.0);
}

} // namespace
