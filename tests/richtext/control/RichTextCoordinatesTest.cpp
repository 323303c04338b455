/*
 * Pins down how the control translates between its window, its display picture and its pages, and
 * what it answers when there is nothing to translate. A test opens the control, gives it a size,
 * scale, alignment or scroll position, then asks for a point, an offset or a rectangle and
 * compares pixels. Those settings have to come before the question, since the answers depend on
 * them. Inserted pictures and selections also go through an update first, so that they have a
 * place on a page when the control is asked for it.
 */
#include "ControlFixture.h"

#include "richtext/model/RXPage.h"
#include "richtext/model/RXPicture.h"

#include <QRect>

namespace {

// The control at (20, 10), 300 × 200 in its window.
class RichTextCoordinates : public ControlFixture {
protected:
    // The four values come back through references; joined in a QRect they can be compared at
    // once. QRect keeps a zero or negative size as given, so a rectangle cut down to nothing can
    // still be examined.
    QRect selectionRectangle() {
        qint64 x = 0;
        qint64 y = 0;
        qint64 width = 0;
        qint64 height = 0;
        control->findSelectionRectangle(x, y, width, height);
        return QRect(int(x), int(y), int(width), int(height));
    }

    // Two paragraphs of "abcdefghij" without margins, one line each, 20 apart; a character
    // is 10 pixels wide.
    void openWithTwoParagraphs(RichText::ViewMode mode) {
        control->setMode(mode);
        open();
        // Without margins a character's left edge is its offset times 10: offset 3 starts at 30.
        control->setMargins(0, 0, 0, 0);
        doc().insertString(QStringLiteral("abcdefghij\rabcdefghij"), nullptr);
        control->update(true, true);
    }

    // Walks the first paragraph's items and returns the first that is a picture; the cast gives
    // null for other items. A null result means no picture went in, so callers assert on it before
    // dereferencing.
    std::shared_ptr<RXPicture> insertedPicture() {
        auto paragraph = doc().getParagraph(0);
        for (qint64 i = 0; i < paragraph->getItemCount(); ++i) {
            if (auto picture = std::dynamic_pointer_cast<RXPicture>(paragraph->getItem(i)))
                return picture;
        }
        return nullptr;
    }
};

// The page shifts only where its scaled width leaves room. A control of 802 has a picture of 800:
// 800 - 612 = 188 is the offset for alignment 2 and half of it, 94, for alignment 1, while 0 and 7
// shift nothing. At scale 1.5 the page is 918 wide, and a control of 502 has only 500 to offer, so
// both give 0.
struct PageAlignmentCase {
    int controlWidth;
    double scale;
    int alignment;
    qint64 offset;
};

class RichTextAlignmentOffset : public ControlFixture, public ::testing::WithParamInterface<PageAlignmentCase> {};

TEST_P(RichTextAlignmentOffset, MovesOnlyAPageNarrowerThanThePicture) {
    open();
    resizeControl(GetParam().controlWidth, 300);
    control->setScale(GetParam().scale, true);
    EXPECT_EQ(control->calculateDisplayAlignmentOffset(GetParam().alignment), GetParam().offset);
}

// A Letter page, 612 pixels wide at scale 1, in a picture 2 pixels narrower than the control.
INSTANTIATE_TEST_SUITE_P(Pictures, RichTextAlignmentOffset,
                         ::testing::Values(PageAlignmentCase{802, 1.0, 1, 94}, PageAlignmentCase{802, 1.0, 2, 188},
                                           PageAlignmentCase{802, 1.0, 0, 0}, PageAlignmentCase{802, 1.0, 7, 0},
                                           PageAlignmentCase{502, 1.0, 1, 0}, PageAlignmentCase{502, 1.0, 2, 0},
                                           PageAlignmentCase{802, 1.5, 1, 0}, PageAlignmentCase{802, 1.5, 2, 0}));

TEST_F(RichTextCoordinates, SettingTheAlignmentRecomposesAndRedrawsEvenWhenUnchanged) {
    open();
    recordEvents();
    // Dirty paragraphs are the probe: the setter is given the value it already holds, and finding
    // them clean afterwards shows that it recomposed all the same.
    doc().markAllParagraphsDirty();
    control->setDisplayAlignment(control->getDisplayAlignment());
    EXPECT_FALSE(doc().hasDirtyParagraphs());
    EXPECT_EQ(displayDraws, 1);
    control->setDisplayAlignment(2);
    EXPECT_EQ(control->getDisplayAlignment(), 2);
    // The count runs on from the first call, so 2 means one draw for each call.
    EXPECT_EQ(displayDraws, 2);
}

TEST_F(RichTextCoordinates, PageViewPointsGoToTheirPageAndBack) {
    open();
    resizeControl(802, 300);
    control->setDisplayAlignment(1);
    control->vScroll(1000);
    // Scrolling down moves the document up, so at scale 1 the position is the negated scroll
    // value. The sums below rest on it.
    ASSERT_EQ(control->getYDisplayPosition(), -1000);
    int page = 0;
    int pageX = 0;
    int pageY = 0;
    control->convertDisplayToPageCoordinates(150, 20, page, pageX, pageY);
    // 1020 down is 218 into the second page (792 high, 10 between); 150 across less the
    // centring of 94.
    EXPECT_EQ(page, 1);
    EXPECT_EQ(pageX, 56);
    EXPECT_EQ(pageY, 218);
    qint64 displayX = 0;
    qint64 displayY = 0;
    control->convertPageToDisplayCoordinates(page, pageX, pageY, displayX, displayY);
    // The centring is not added back.
    EXPECT_EQ(displayX, 56);
    // The second page starts at 792 + 10 = 802, and 802 + 218 - 1000 gives back the 20.
    EXPECT_EQ(displayY, 20);
    EXPECT_EQ(control->convertDisplayToAbsoluteCoordinates(25), 1025);
}

TEST_F(RichTextCoordinates, NormalViewBelowScaleOneUnshrinksThePoint) {
    control->setMode(RichText::NormalView);
    open();
    control->setScale(0.5, true);
    control->hScroll(40);
    control->vScroll(150);
    // The vertical position is held in unscaled units: 150 / 0.5 = 300.
    ASSERT_EQ(control->getYDisplayPosition(), -300);
    // Starts at a value that is no page, so the 0 expected below must have been written by the
    // call.
    int page = -1;
    int pageX = 0;
    int pageY = 0;
    control->convertDisplayToPageCoordinates(100, 50, page, pageX, pageY);
    EXPECT_EQ(page, 0);
    // 100 / 0.5 = 200, plus the horizontal scroll of 40, which counts as given and is not divided
    // by the scale.
    EXPECT_EQ(pageX, 240);
    // 50 / 0.5 = 100, plus the 300 scrolled.
    EXPECT_EQ(pageY, 400);
}

// A bar takes its 16 from its own side only: the vertical one from the width, the horizontal one
// from the height. Cutting at the left or top moves the origin and takes the same amount off the
// size: from 5 to 20 turns a width of 50 into 35.
struct ClipCase {
    int left;
    bool verticalBarShown;
    bool horizontalBarShown;
    QRect in;
    QRect out;
};

class RichTextConstrainToDisplay : public ControlFixture, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(RichTextConstrainToDisplay, CutsToTheControlLessItsVisibleBars) {
    const ClipCase& c = GetParam();
    giveScrollbars();
    control->move(c.left, 10);
    open();
    control->showVerticalScrollbar(c.verticalBarShown);
    control->showHorizontalScrollbar(c.horizontalBarShown);
    qint64 x = c.in.x();
    qint64 y = c.in.y();
    qint64 width = c.in.width();
    qint64 height = c.in.height();
    control->constrainToDisplay(x, y, width, height);
    // The size may be negative: a start at 400 with the limit at 304 gives 304 - 400 = -96.
    EXPECT_EQ(QRect(int(x), int(y), int(width), int(height)), c.out);
}

// Window coordinates of a control 300 × 200 at (left, 10), with bars 16 thick.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, RichTextConstrainToDisplay,
    ::testing::Values(ClipCase{0, false, false, QRect(-10, 20, 50, 30), QRect(0, 20, 40, 30)},
                      ClipCase{20, false, false, QRect(5, 20, 50, 30), QRect(20, 20, 35, 30)},
                      ClipCase{20, false, false, QRect(30, 0, 10, 30), QRect(30, 10, 10, 20)},
                      // Past the right edge: cut at 320, or at 304 beside a visible bar.
                      ClipCase{20, true, false, QRect(250, 20, 200, 30), QRect(250, 20, 54, 30)},
                      ClipCase{20, false, false, QRect(250, 20, 200, 30), QRect(250, 20, 70, 30)},
                      // Past the bottom: cut at 210, or at 194 above a visible bar.
                      ClipCase{20, false, true, QRect(30, 150, 10, 100), QRect(30, 150, 10, 44)},
                      ClipCase{20, true, false, QRect(30, 150, 10, 100), QRect(30, 150, 10, 60)},
                      ClipCase{20, true, true, QRect(30, 20, 10, 10), QRect(30, 20, 10, 10)},
                      // Wholly outside: nothing is left, and the rest is not made up.
                      ClipCase{20, true, true, QRect(400, 20, 10, 10), QRect(400, 20, -96, 10)}));

TEST_F(RichTextCoordinates, PictureOnNoPageIsNowhere) {
    open();
    RXPicture loose(control, QImage(4, 4, QImage::Format_ARGB32), true, false);
    // The outputs start as a real page and 7, so the null and the zeros below must come from the
    // call.
    std::shared_ptr<RXPage> page = doc().getPage(0);
    qint64 x = 7;
    qint64 y = 7;
    EXPECT_FALSE(control->findPictureCoordinates(loose, page, x, y));
    EXPECT_EQ(page, nullptr);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(RichTextCoordinates, PictureIsFoundByItsTopLeftCornerOnItsPage) {
    control->setAllowPictures(true);
    open();
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::red);
    doc().insertString(QStringLiteral("ab"), nullptr);
    doc().insertPicture(image);
    control->update(true, true);
    const auto picture = insertedPicture();
    ASSERT_NE(picture, nullptr);
    std::shared_ptr<RXPage> page;
    qint64 x = 0;
    qint64 y = 0;
    // The answer is relative to the page; the control's own place at (20, 10) is not part of it,
    // unlike in the selection rectangle.
    EXPECT_TRUE(control->findPictureCoordinates(*picture, page, x, y));
    EXPECT_EQ(page, doc().getPage(0));
    // After two characters, on the first line, whose bottom the picture's 30 set.
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 0);
}

TEST_F(RichTextCoordinates, WithoutSelectionTheRectangleIsTheControls) {
    open();
    EXPECT_EQ(selectionRectangle(), QRect(20, 10, 300, 200));
}

TEST_F(RichTextCoordinates, SelectionThatNoLineShowsGivesTheControlsRectangle) {
    openWithTwoParagraphs(RichText::NormalView);
    // An empty range, then only the first paragraph's end: selected, with no text.
    struct Range {
        qint64 startParagraph, startOffset, endParagraph, endOffset;
    };
    for (const Range& range : {Range{0, 3, 0, 3}, Range{0, 10, 1, 0}}) {
        doc().selectSegment(range.startParagraph, range.startOffset, range.endParagraph, range.endOffset);
        control->update(false, true);
        // Even the empty range counts as a selection, so the fallback below comes from having no
        // text to highlight.
        ASSERT_TRUE(doc().isSelected());
        EXPECT_EQ(selectionRectangle(), QRect(20, 10, 300, 200));
    }
}

TEST_F(RichTextCoordinates, SelectionRectangleCoversTheSelectedLinesAsShown) {
    openWithTwoParagraphs(RichText::NormalView);
    // The first line's highlight runs from 30 to 101, the second's from 0 to 21; the rectangle
    // around both runs from 0 to 101.
    doc().selectSegment(0, 3, 1, 2);
    control->update(false, true);
    // "defghij" from 30 and "ab" from 0, each highlight a pixel wider than its text; two
    // lines 20 high.
    EXPECT_EQ(selectionRectangle(), QRect(20, 10, 101, 40));
    control->vScroll(5);
    // The top rises from 10 to 5, above the control's own edge, and the height stays 40: nothing
    // is cut here.
    EXPECT_EQ(selectionRectangle(), QRect(20, 5, 101, 40));
}

TEST_F(RichTextCoordinates, SelectionRectangleFollowsTheCentredPage) {
    openWithTwoParagraphs(RichText::NormalView);
    // The page needs room to be centred: (800 - 612) / 2 = 94.
    resizeControl(802, 300);
    control->setDisplayAlignment(1);
    doc().selectSegment(0, 3, 1, 2);
    control->update(false, true);
    EXPECT_EQ(selectionRectangle(), QRect(20 + 94, 10, 101, 40));
}

TEST_F(RichTextCoordinates, PictureBeingResizedGivesItsOwnRectangleCut) {
    control->setAllowPictures(true);
    giveScrollbars();
    open();
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::red);
    doc().insertString(QStringLiteral("ab"), nullptr);
    doc().insertPicture(image);
    control->update(true, true);
    const auto picture = insertedPicture();
    ASSERT_NE(picture, nullptr);
    doc().setResizePicture(picture, doc().getParagraph(0));
    control->update(false, true);
    // 20 for the control's left edge and 20 for the two characters before the picture.
    EXPECT_EQ(selectionRectangle(), QRect(20 + 20, 10, 40, 30));
    // Scrolled 100 down the picture is above the control: nothing of it is left.
    control->vScroll(100);
    const QRect scrolled = selectionRectangle();
    EXPECT_EQ(scrolled.y(), 10);
    // The picture would start at -90; moving its top down to 10 leaves 30 - 100 = -70. The test
    // asks only that no height remains.
    EXPECT_LE(scrolled.height(), 0);
}

} // namespace
