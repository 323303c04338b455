#include "ControlFixture.h"

#include "core/RuntimeException.h"
#include "core/UnhandledExceptions.h"
#include "richtext/model/RXInsertionOffset.h"
#include "richtext/model/RXScrollbar.h"

#include <limits>

namespace {

// The control with the host's two bars (16 pixels thick), its scroll events recorded as
// "vertical,horizontal" display positions.
class RichTextScrollbars : public ControlFixture {
protected:
    RichTextScrollbars() { giveScrollbars(); }

    void recordScrolls() {
        control->events.ScrollChanged = [this](qint64 y, qint64 x) {
            scrolls << QStringLiteral("%1,%2").arg(y).arg(x);
        };
    }

    // Without margins, paragraph k of the text holds "abcdefghij" on one line, its top at
    // 20 k and its text 10 high; the display picture is 281 × 181 beside the two bars
    // (edit view hides the horizontal one).
    void openWithParagraphs(int count, RichText::ViewMode mode = RichText::NormalView) {
        control->setMode(mode);
        open();
        control->setMargins(0, 0, 0, 0);
        QStringList lines;
        for (int i = 0; i < count; ++i)
            lines << QStringLiteral("abcdefghij");
        doc().insertString(lines.join(QLatin1Char('\r')), nullptr);
        control->update(true, true);
        if (control->getHScrollbar() && mode != RichText::EditView) {
            ASSERT_EQ(control->getDisplayHeight(), 181);
        }
    }

    QStringList scrolls;
};

// Counts what reaches the application's unhandled-exception handling while it lives.
class CaughtErrors {
public:
    CaughtErrors() {
        UnhandledExceptions::setHandler([this](const std::exception* error) {
            ++count;
            if (dynamic_cast<const NilObjectException*>(error))
                ++missingObjects;
        });
    }
    ~CaughtErrors() { UnhandledExceptions::setHandler({}); }
    int count = 0;
    int missingObjects = 0;
};

struct DirectionCase {
    int width;
    int height;
    bool horizontal;
};

class RXCScrollbarDirection : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(RXCScrollbarDirection, IsJudgedFromItsSizeWhenItOpens) {
    RXCScrollbar bar;
    bar.resize(GetParam().width, GetParam().height);
    int opened = 0;
    bar.events.Open = [&] { ++opened; };
    bar.ensurePolished();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(bar.horizontalScroll, GetParam().horizontal);
    // A later size does not turn it.
    bar.resize(GetParam().height, GetParam().width);
    bar.ensurePolished();
    EXPECT_EQ(bar.horizontalScroll, GetParam().horizontal);
    EXPECT_EQ(opened, 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RXCScrollbarDirection,
                         ::testing::Values(DirectionCase{100, 16, true}, DirectionCase{16, 16, false},
                                           DirectionCase{16, 100, false}, DirectionCase{17, 16, true}));

TEST(RXCScrollbarAlone, ChangeWithoutAControlIsReportedAndRaisesNothing) {
    CaughtErrors errors;
    RXCScrollbar bar;
    int changes = 0;
    bar.events.ValueChanged = [&] { ++changes; };
    bar.setValue(5);
    EXPECT_EQ(bar.Value(), 5);
    EXPECT_EQ(errors.missingObjects, 1);
    EXPECT_EQ(changes, 0);
}

TEST(RXCScrollbarAlone, ModelSideIsTheSlidersOwnRange) {
    RXCScrollbar bar;
    RXScrollbar& model = bar;
    model.setMaximum(600);
    EXPECT_EQ(bar.maximum(), 600);
    bar.setMaximum(700);
    EXPECT_EQ(model.Maximum(), 700);
    {
        CaughtErrors errors;
        model.setValue(650);
        EXPECT_EQ(bar.value(), 650);
        // Qt keeps the value within the range, whatever side sets it.
        model.setValue(qint64(1) << 40);
        EXPECT_EQ(model.Value(), 700);
        model.setValue(-3);
        EXPECT_EQ(model.Value(), 0);
    }
}

TEST_F(RichTextScrollbars, HostsBarsAreBoundToTheControlAndJudgedBeforeTheyArePlaced) {
    // So narrow that the horizontal bar ends up higher than wide once placed; hidden by
    // the host and kept hidden by edit view, so that nothing shows it, and polishes it,
    // on the way.
    control->resize(30, 300);
    control->setMode(RichText::EditView);
    horizontalBar->hide();
    open();
    EXPECT_TRUE(horizontalBar->isHidden());
    EXPECT_EQ(horizontalBar->target, control);
    EXPECT_EQ(verticalBar->target, control);
    EXPECT_EQ(horizontalBar->parentWidget(), control);
    ASSERT_LT(horizontalBar->width(), horizontalBar->height());
    EXPECT_TRUE(horizontalBar->horizontalScroll);
    EXPECT_FALSE(verticalBar->horizontalScroll);
}

TEST_F(RichTextScrollbars, ModelMovesTheHostsVerticalBar) {
    open();
    recordScrolls();
    EXPECT_EQ(control->getVScrollbar(), static_cast<RXScrollbar*>(verticalBar));
    doc().insertPageBreak(doc().newInsertionOffset(0, 0));
    control->update(true, true);
    ASSERT_GE(verticalBar->maximum(), 802);
    doc().moveToPage(1);
    // One page of 792 and the gap of 10 below it.
    EXPECT_EQ(verticalBar->value(), 802);
    EXPECT_EQ(control->getYDisplayPosition(), -802);
    EXPECT_EQ(scrolls, QStringList{QStringLiteral("-802,0")});
}

struct ValueCase {
    RichText::ViewMode mode;
    double scale;
    int value;
    qint64 y;
};

class RichTextBarValue : public RichTextScrollbars, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(RichTextBarValue, BecomesTheDisplayPosition) {
    openWithParagraphs(40, GetParam().mode);
    control->setScale(GetParam().scale, true);
    recordScrolls();
    verticalBar->setValue(GetParam().value);
    EXPECT_EQ(control->getYDisplayPosition(), GetParam().y);
    horizontalBar->setValue(30);
    EXPECT_EQ(control->getXDisplayPosition(), -30);
    EXPECT_EQ(scrolls, (QStringList{QStringLiteral("%1,0").arg(GetParam().y),
                                    QStringLiteral("%1,-30").arg(GetParam().y)}));
}

// Below scale 1 outside page view the bar counts shrunken pixels of an unshrunken text.
INSTANTIATE_TEST_SUITE_P(Views, RichTextBarValue,
                         ::testing::Values(ValueCase{RichText::NormalView, 0.5, 100, -200},
                                           ValueCase{RichText::PageView, 0.5, 100, -100},
                                           ValueCase{RichText::NormalView, 1.0, 100, -100},
                                           ValueCase{RichText::PageView, 2.0, 100, -100}));

TEST_F(RichTextScrollbars, ChangesWhileOpeningScrollNothing) {
    recordScrolls();
    CaughtErrors errors;
    // The view mode is applied, and announced, after the bars are bound.
    control->events.TextChanged = [this] {
        if (!control->isInitialized())
            horizontalBar->setValue(40);
    };
    open();
    EXPECT_EQ(errors.count, 0);
    EXPECT_EQ(horizontalBar->value(), 40);
    EXPECT_EQ(control->getXDisplayPosition(), 0);
    EXPECT_TRUE(scrolls.isEmpty());
}

TEST_F(RichTextScrollbars, BarClosesWithItsWindowOnceAndThenScrollsNothing) {
    open();
    int closes = 0;
    verticalBar->events.Close = [&] { ++closes; };
    window->close();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(verticalBar->target, nullptr);
    {
        CaughtErrors errors;
        verticalBar->setValue(10);
        EXPECT_EQ(errors.missingObjects, 1);
    }
    window.reset();
    EXPECT_EQ(closes, 1);
}

struct RangeCase {
    double scale;
    int width;
    int height;
    int verticalMaximum;
    int verticalPageStep;
    int horizontalMaximum;
    int horizontalPageStep;
};

class RichTextBarRanges : public RichTextScrollbars, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RichTextBarRanges, FollowTheDocumentsSize) {
    const RangeCase& c = GetParam();
    open();
    resizeControl(c.width, c.height);
    control->setScale(c.scale, true);
    EXPECT_EQ(verticalBar->maximum(), c.verticalMaximum);
    EXPECT_EQ(verticalBar->pageStep(), c.verticalPageStep);
    EXPECT_EQ(horizontalBar->maximum(), c.horizontalMaximum);
    EXPECT_EQ(horizontalBar->pageStep(), c.horizontalPageStep);
}

// An empty Letter page in page view: 792 high and 612 wide at scale 1, 10 between pages;
// the picture is the control less 19 pixels each way beside two bars.
INSTANTIATE_TEST_SUITE_P(
    Sizes, RichTextBarRanges,
    ::testing::Values(
        // 247.6 long over 100; 193.6 wide over 100, half the width a page.
        RangeCase{0.3, 119, 119, 147, 75, 93, 96},
        // 1000.6 long over 400; 775.46 wide over 600.
        RangeCase{990.6 / 792.0, 619, 419, 600, 300, 175, 387},
        // 1198 long; 928 wide over 600.
        RangeCase{1.5, 619, 119, 1098, 75, 328, 464},
        // Exactly as long and as wide as the picture: nothing to scroll.
        RangeCase{1.0, 641, 821, 0, 0, 0, 0}));

TEST_F(RichTextScrollbars, ShrinkingRangeTakesTheDisplayBackWithTheBar) {
    openWithParagraphs(40);
    verticalBar->setValue(600);
    recordScrolls();
    // 800 of text over a picture 681 high.
    resizeControl(300, 700);
    EXPECT_EQ(verticalBar->maximum(), 119);
    EXPECT_EQ(verticalBar->value(), 119);
    EXPECT_EQ(control->getYDisplayPosition(), -119);
    EXPECT_EQ(scrolls, QStringList{QStringLiteral("-119,0")});
}

TEST_F(RichTextScrollbars, BarsThatHideThemselvesComeBackWhenNeeded) {
    control->setVScrollbarAutoHide(true);
    control->setHScrollbarAutoHide(true);
    open();
    resizeControl(641, 821);
    control->updateFull();
    EXPECT_TRUE(verticalBar->isHidden());
    EXPECT_TRUE(horizontalBar->isHidden());
    EXPECT_EQ(control->getDisplayWidth(), 639);
    EXPECT_EQ(control->getDisplayHeight(), 819);
    control->setScale(2.0, true);
    EXPECT_FALSE(verticalBar->isHidden());
    EXPECT_FALSE(horizontalBar->isHidden());
    EXPECT_EQ(control->getDisplayWidth(), 622);
    EXPECT_EQ(control->getDisplayHeight(), 802);
    EXPECT_GT(verticalBar->maximum(), 0);
}

struct ScrollToCase {
    qint64 request;
    // The request counts from the bar's maximum, and so does the expected value.
    bool fromMaximum;
    int expected;
    bool scrolls;
};

class RichTextScrollTo : public RichTextScrollbars, public ::testing::WithParamInterface<ScrollToCase> {};

TEST_P(RichTextScrollTo, HoldsTheBarInItsRange) {
    openWithParagraphs(40);
    verticalBar->setValue(100);
    recordScrolls();
    const ScrollToCase& c = GetParam();
    const int base = c.fromMaximum ? verticalBar->maximum() : 0;
    control->vScrollTo(base + c.request);
    EXPECT_EQ(verticalBar->value(), base + c.expected);
    EXPECT_EQ(scrolls.size(), c.scrolls ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Positions, RichTextScrollTo,
                         ::testing::Values(ScrollToCase{-5, false, 0, true}, ScrollToCase{50, true, 0, true},
                                           ScrollToCase{100, false, 100, false}, ScrollToCase{60, false, 60, true}));

TEST_F(RichTextScrollbars, ScrollingAcrossToAPlaceHoldsTheBarInItsRange) {
    openWithParagraphs(40);
    control->hScrollTo(-5);
    EXPECT_EQ(horizontalBar->value(), 0);
    control->hScrollTo(horizontalBar->maximum() + 50);
    EXPECT_EQ(horizontalBar->value(), horizontalBar->maximum());
    EXPECT_EQ(control->getXDisplayPosition(), -horizontalBar->maximum());
}

TEST_F(RichTextScrollbars, WithoutBarsScrollingToAPlaceDoesNothing) {
    control->events.GetHorizontalScrollbar = nullptr;
    control->events.GetVerticalScrollbar = nullptr;
    openWithParagraphs(40);
    recordScrolls();
    control->vScrollTo(50);
    control->hScrollTo(50);
    control->scrollToMouse(-50, -50);
    control->scrollToCaret();
    EXPECT_EQ(control->getYDisplayPosition(), 0);
    EXPECT_EQ(control->getXDisplayPosition(), 0);
    EXPECT_TRUE(scrolls.isEmpty());
    // The display still moves by value.
    control->vScroll(50);
    EXPECT_EQ(control->getYDisplayPosition(), -50);
}

TEST_F(RichTextScrollbars, WheelMovesEachBarByStepTimesItsDelta) {
    openWithParagraphs(40);
    verticalBar->setValue(100);
    horizontalBar->setValue(20);
    control->mouseWheelScroll(horizontalBar, verticalBar, 0, 3, 12);
    EXPECT_EQ(verticalBar->value(), 136);
    EXPECT_EQ(horizontalBar->value(), 20);
    control->mouseWheelScroll(horizontalBar, verticalBar, -1, -2, 12);
    EXPECT_EQ(verticalBar->value(), 112);
    EXPECT_EQ(horizontalBar->value(), 8);
    EXPECT_EQ(control->getYDisplayPosition(), -112);
    // A burst stops at the ends; bars left out are skipped.
    control->mouseWheelScroll(nullptr, verticalBar, 5, std::numeric_limits<qint64>::max(), 120);
    EXPECT_EQ(verticalBar->value(), verticalBar->maximum());
    control->mouseWheelScroll(horizontalBar, nullptr, std::numeric_limits<qint64>::min(), 9, 120);
    EXPECT_EQ(horizontalBar->value(), 0);
    EXPECT_EQ(verticalBar->value(), verticalBar->maximum());
}

struct ScrollCaretCase {
    int start;
    qint64 paragraph;
    int expected;
};

class RichTextScrollToCaret : public RichTextScrollbars, public ::testing::WithParamInterface<ScrollCaretCase> {};

TEST_P(RichTextScrollToCaret, KeepsTheCaretsLineThirtyPixelsInside) {
    openWithParagraphs(40);
    verticalBar->setValue(GetParam().start);
    doc().setInsertionPoint(GetParam().paragraph, 0, true);
    control->scrollToCaret();
    EXPECT_EQ(verticalBar->value(), GetParam().expected);
}

// The caret's line in paragraph k runs from 20 k to 20 k + 10; the display is 181 high.
INSTANTIATE_TEST_SUITE_P(Lines, RichTextScrollToCaret,
                         ::testing::Values(
                             // Above the top band: its top comes 30 below the top.
                             ScrollCaretCase{205, 10, 170},
                             // Inside: no scroll.
                             ScrollCaretCase{150, 10, 150},
                             // Ending 150, not below 181 - 30: no scroll.
                             ScrollCaretCase{0, 7, 0},
                             // Ending 170: its bottom comes 30 above the bottom.
                             ScrollCaretCase{0, 8, 19}));

TEST_F(RichTextScrollbars, ScrollingToTheCaretAcross) {
    openWithParagraphs(2);
    doc().setInsertionPoint(0, 0, true);
    doc().insertString(QStringLiteral("abcdefghijabcdefghij"), nullptr);
    control->update(true, true);
    // The caret at 200 of a 281-wide display: within 30 of neither edge.
    control->scrollToCaret();
    EXPECT_EQ(horizontalBar->value(), 0);
    doc().setInsertionPoint(0, 26, true);
    control->scrollToCaret();
    EXPECT_EQ(horizontalBar->value(), 260 + 30 - 281);
    doc().setInsertionPoint(0, 2, true);
    control->scrollToCaret();
    EXPECT_EQ(horizontalBar->value(), 0);
}

TEST_F(RichTextScrollbars, EditViewNeverScrollsAcrossToTheCaret) {
    openWithParagraphs(40, RichText::EditView);
    horizontalBar->setValue(horizontalBar->maximum());
    ASSERT_GT(horizontalBar->value(), 0);
    doc().setInsertionPoint(0, 0, true);
    control->scrollToCaret();
    EXPECT_EQ(horizontalBar->value(), horizontalBar->maximum());
}

struct MouseCase {
    qint64 x;
    qint64 y;
    int vertical;
    int horizontal;
};

class RichTextScrollToMouse : public RichTextScrollbars, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(RichTextScrollToMouse, BringsThePointJustInside) {
    openWithParagraphs(40);
    verticalBar->setValue(100);
    horizontalBar->setValue(20);
    control->scrollToMouse(GetParam().x, GetParam().y);
    EXPECT_EQ(verticalBar->value(), GetParam().vertical);
    EXPECT_EQ(horizontalBar->value(), GetParam().horizontal);
}

// Scrolled to (20, 100) over a 281 × 181 display.
INSTANTIATE_TEST_SUITE_P(Points, RichTextScrollToMouse,
                         ::testing::Values(MouseCase{50, -10, 90, 20}, MouseCase{50, 0, 100, 20},
                                           MouseCase{50, 181, 100, 20}, MouseCase{50, 200, 119, 20},
                                           MouseCase{-5, 50, 100, 15}, MouseCase{290, 50, 100, 29},
                                           MouseCase{281, 50, 100, 20}, MouseCase{-500, -500, 0, 0}));

TEST_F(RichTextScrollbars, ScrollingToTheSelectionKeepsIt) {
    openWithParagraphs(40);
    recordScrolls();
    control->scrollToSelection();
    EXPECT_TRUE(scrolls.isEmpty());

    doc().selectSegment(30, 2, 31, 5);
    control->scrollToSelection();
    // The start's line ends at 610: it comes 30 above the display's bottom.
    EXPECT_EQ(verticalBar->value(), 610 + 30 - 181);
    RXInsertionOffset start(&doc());
    RXInsertionOffset end(&doc());
    doc().getSelectionRange(start, end);
    EXPECT_EQ(start.paragraph, 30);
    EXPECT_EQ(start.offset, 2);
    EXPECT_EQ(end.paragraph, 31);
    EXPECT_EQ(end.offset, 5);
}

TEST_F(RichTextScrollbars, TinyControlsPlaceTheirBarsWithoutFailing) {
    open();
    for (const QSize size : {QSize(1, 1), QSize(0, 0), QSize(10, 3)}) {
        CaughtErrors errors;
        resizeControl(size.width(), size.height());
        control->scrollToMouse(-100, 1000);
        control->vScrollTo(1 << 30);
        EXPECT_EQ(errors.count, 0) << size.width() << "x" << size.height();
        EXPECT_GE(control->getDisplayWidth(), 1);
        EXPECT_GE(control->getDisplayHeight(), 1);
    }
}

TEST_F(RichTextScrollbars, DocumentLongerThanABarCountsStopsTheBarAtItsEnd) {
    open();
    // 30 million inches: more pixels than an int holds.
    control->setPageSize(8.5, 3.0e7);
    EXPECT_EQ(verticalBar->minimum(), 0);
    EXPECT_EQ(verticalBar->maximum(), std::numeric_limits<int>::max());
    verticalBar->setValue(verticalBar->maximum());
    EXPECT_EQ(control->getYDisplayPosition(), -qint64(std::numeric_limits<int>::max()));
}

} // namespace
