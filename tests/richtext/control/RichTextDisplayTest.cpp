/*
 * Exercises the picture the control draws its document into: its size, when it is redrawn, and how
 * painting the widget brings it to the screen. The work has two steps: a draw fills the display
 * picture and runs the draw hooks, then a paint copies that picture into the widget and adds the
 * border, the white gaps and the host's own painting. Tests of the first step plant a pixel and
 * see whether a draw wipes it, or count draws after recordEvents. Tests of the second set a hook,
 * force an update where the picture must change, and grab the widget.
 */
#include "ControlFixture.h"

#include "core/UnhandledExceptions.h"
#include "platform/paint/SystemColors.h"
#include "support/PixelRatioGrab.h"

#include <QPainter>

#include <stdexcept>

namespace {

class RichTextDisplay : public ControlFixture {};

// The picture is the control less one pixel of border on each side, and at least 1 × 1. So 300 × 3
// gives 298 × 1, while 2 × 2, which would leave 0, gives 1 × 1.
struct PictureCase {
    int width;
    int height;
    int pictureWidth;
    int pictureHeight;
};

class RichTextDisplayPicture : public ControlFixture, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(RichTextDisplayPicture, IsTheControlLessItsBorder) {
    open();
    resizeControl(GetParam().width, GetParam().height);
    // This holds for the 0 × 0 control too: it still has a picture, of one pixel.
    ASSERT_NE(control->getDisplay(), nullptr);
    EXPECT_EQ(control->getDisplayWidth(), GetParam().pictureWidth);
    EXPECT_EQ(control->getDisplayHeight(), GetParam().pictureHeight);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RichTextDisplayPicture,
                         ::testing::Values(PictureCase{10, 10, 8, 8}, PictureCase{2, 2, 1, 1}, PictureCase{1, 1, 1, 1},
                                           PictureCase{0, 0, 1, 1}, PictureCase{300, 3, 298, 1}));

// On a screen of high density the control shows its page where and as large as at ratio 1:
// its display picture, of one pixel to a logical pixel, is scaled once, by the painter.
TEST_F(RichTextDisplay, ShowsAtHigherPixelRatiosWhatItShowsAtOne) {
    open();
    control->setText(QStringLiteral("The station's alarm log\nCaution, Warning, Alarm"));
    const QImage atOne = control->grab().toImage();
    // A true answer ends the test here, before any ratio is compared.
    if (PixelRatioGrab::handBack(atOne))
        return;
    for (const double ratio : PixelRatioGrab::kRatios)
        PixelRatioGrab::expectSame(atOne, PixelRatioGrab::grabAt(ratio), ratio);
}

TEST_F(RichTextDisplay, ShownControlRefitsItsPictureWhenResized) {
    // There is no open() here: showing the window has to initialise the control by itself.
    window->show();
    ASSERT_TRUE(control->isInitialized());
    // The control is visible, so Qt delivers the resize at once; for a hidden widget the event
    // would wait until it is shown.
    control->resize(120, 90);
    EXPECT_EQ(control->getDisplayWidth(), 118);
    EXPECT_EQ(control->getDisplayHeight(), 88);
}

TEST_F(RichTextDisplay, VisibleBarsAreLeftOutOfThePicture) {
    giveScrollbars();
    open();
    // The control lies at (20, 10) in its window: the bars 2 pixels inside its border.
    EXPECT_EQ(QRect(verticalBar->mapTo(window.get(), QPoint(0, 0)), verticalBar->size()), QRect(302, 12, 16, 180));
    // The bars stop short of each other: 22 + 280 = 302 is where the vertical one starts and 12 +
    // 180 = 192 where the horizontal one does, which leaves a free square of 16 in the corner.
    EXPECT_EQ(QRect(horizontalBar->mapTo(window.get(), QPoint(0, 0)), horizontalBar->size()),
              QRect(22, 192, 280, 16));
    // Each bar lies 2 pixels inside the border, 16 thick: 17 pixels from the edge to the
    // bar, and the picture 1 pixel inside the border.
    EXPECT_EQ(control->getDisplayWidth(), 300 - 17 - 2);
    EXPECT_EQ(control->getDisplayHeight(), 200 - 17 - 2);
    // Hiding one bar gives back only its own side: the width grows from 281 to 298, the height
    // stays 181.
    control->showVerticalScrollbar(false);
    EXPECT_EQ(control->getDisplayWidth(), 298);
    EXPECT_EQ(control->getDisplayHeight(), 200 - 17 - 2);
}

TEST_F(RichTextDisplay, PictureOfTheSameSizeKeepsItsContent) {
    open();
    QImage* picture = control->getDisplay();
    picture->setPixelColor(3, 4, Qt::green);
    // constBits does not detach the image, so this is the address of the buffer in use. Taking it
    // through bits could copy shared data and spoil the comparison.
    const uchar* bits = picture->constBits();
    control->adjustDisplayPicture();
    control->adjustDisplayPicture();
    EXPECT_EQ(control->getDisplay()->constBits(), bits);
    // The same address would not rule out a refill in place; the planted pixel does.
    EXPECT_EQ(control->getDisplay()->pixelColor(3, 4), QColor(Qt::green));
}

TEST_F(RichTextDisplay, PaintCopiesThePictureInsideTheBorder) {
    open();
    // The hook paints in the picture's coordinates. The picture starts at (1, 1) of the control,
    // so the red pixels 0 to 4 appear at 1 to 5: (5, 5) is red and (6, 6) is not.
    control->events.PostDisplayDraw = [](QPainter& g) { g.fillRect(0, 0, 5, 5, Qt::red); };
    control->update(false, true);
    const QImage shown = control->grab().toImage();
    savePicture(shown);
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_NE(shown.pixelColor(6, 6), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(0, 0), SystemColors::fromSystemValue(0xA0A0A0));
    EXPECT_EQ(shown.pixelColor(299, 199), SystemColors::fromSystemValue(0xA0A0A0));

    control->setDrawControlBorder(false);
    EXPECT_EQ(control->grab().toImage().pixelColor(1, 1), QColor(Qt::red));
}

TEST_F(RichTextDisplay, CornerBetweenTwoBarsIsWhite) {
    giveScrollbars();
    open();
    // Filling the painter's whole window makes the picture black to its edges, so white in the
    // grab can only lie outside it.
    control->events.PostDisplayDraw = [](QPainter& g) { g.fillRect(g.window(), Qt::black); };
    control->update(false, true);
    const QImage shown = control->grab().toImage();
    savePicture(shown);
    // The picture is 281 × 181 and starts at 1, so it ends at (281, 181). The corner between the
    // bars runs from 282 to 297 across and from 182 to 197 down.
    EXPECT_EQ(shown.pixelColor(290, 190), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(297, 197), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(280, 180), QColor(Qt::black));
}

// The control paints opaquely, so every pixel of it is its own: the border, the picture,
// or white where the picture leaves room (beside the bars, and the rim when no border is
// drawn).
TEST_F(RichTextDisplay, EveryPixelBesideThePictureIsPainted) {
    giveScrollbars();
    open();
    control->events.PostDisplayDraw = [](QPainter& g) { g.fillRect(g.window(), Qt::black); };
    const QColor border = SystemColors::fromSystemValue(0xA0A0A0);
    for (const bool withBorder : {true, false}) {
        control->setDrawControlBorder(withBorder);
        control->update(false, true);
        const QImage shown = control->grab().toImage();
        savePicture(shown, withBorder ? QStringLiteral("_border") : QStringLiteral("_plain"));
        // The picture starts at (1, 1) in both rounds: without a border it does not move into the
        // rim, which is then expected to be white.
        const QRect picture(QPoint(1, 1), control->getDisplayPicture()->size());
        // The bars, children of the control, paint themselves.
        const QRegion bars = control->childrenRegion();
        // Without visible bars there would be no gaps beside them to check.
        ASSERT_FALSE(bars.isEmpty());
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                if (bars.contains(QPoint(x, y)))
                    continue;
                const bool rim = x == 0 || y == 0 || x == shown.width() - 1 || y == shown.height() - 1;
                const QColor expected = picture.contains(x, y) ? QColor(Qt::black)
                                        : rim && withBorder    ? border
                                                               : QColor(Qt::white);
                // An assertion ends the test at the first wrong pixel; a shifted picture would
                // otherwise report thousands.
                ASSERT_EQ(shown.pixelColor(x, y), expected) << x << ", " << y << (withBorder ? " border" : "");
            }
    }
}

TEST_F(RichTextDisplay, HostPaintComesAfterThePicture) {
    open();
    // These are the control's coordinates: (1, 1) is the first pixel the picture covers, so blue
    // there shows that the hook painted over it.
    control->events.Paint = [](QPainter& g) { g.fillRect(1, 1, 1, 1, Qt::blue); };
    EXPECT_EQ(control->grab().toImage().pixelColor(1, 1), QColor(Qt::blue));
}

TEST_F(RichTextDisplay, PaintThatThrowsReachesTheUnhandledExceptionsOnly) {
    open();
    int handled = 0;
    // The handler refers to the local count, so it has to be replaced before the test returns.
    UnhandledExceptions::setHandler([&](const std::exception*) { ++handled; });
    // Qt does not support exceptions that leave an event handler, so the control has to catch this
    // one within its own paint.
    control->events.Paint = [](QPainter&) { throw std::runtime_error("host paint failed"); };
    EXPECT_NO_THROW(control->grab());
    UnhandledExceptions::setHandler({});
    EXPECT_EQ(handled, 1);
}

TEST_F(RichTextDisplay, PageViewRefillsItsBackgroundOnlyAfterAMove) {
    open();
    resizeControl(800, 300);
    QImage& picture = *control->getDisplay();
    const QColor background = SystemColors::fromSystemValue(control->BackgroundColor());
    // Right of the Letter page (612 pixels and its border at scale 1).
    ASSERT_EQ(picture.pixelColor(780, 10), background);
    // The green pixel lies in the background beside the page. If it survives a draw, the
    // background was left alone; if it is gone after invalidateBackground and another draw, it was
    // refilled.
    picture.setPixelColor(780, 10, Qt::green);
    control->draw();
    EXPECT_EQ(picture.pixelColor(780, 10), QColor(Qt::green));
    control->invalidateBackground();
    control->draw();
    EXPECT_EQ(picture.pixelColor(780, 10), background);
    savePicture(picture);
}

TEST_F(RichTextDisplay, OtherViewsDrawOnWhiteEveryTime) {
    control->setMode(RichText::NormalView);
    open();
    resizeControl(800, 300);
    QImage& picture = *control->getDisplay();
    picture.setPixelColor(780, 290, Qt::green);
    // A plain draw wipes the planted pixel here, with no invalidateBackground before it.
    control->draw();
    EXPECT_EQ(picture.pixelColor(780, 290), QColor(Qt::white));
}

TEST_F(RichTextDisplay, NothingDrawsWhileUpdatesAreInhibited) {
    open();
    recordEvents();
    control->setInhibitUpdates(true);
    control->update(true, true);
    control->draw();
    control->update();
    control->setInhibitUpdates(false);
    // Requests made while inhibited are dropped, not postponed: if the update() above were still
    // pending, this call would draw.
    control->updateDraw();
    EXPECT_EQ(displayDraws, 0);
}

TEST_F(RichTextDisplay, DeferredRequestsBetweenTwoTicksGiveOneUpdate) {
    open();
    recordEvents();
    // Without arguments update only notes that work is wanted, so three calls leave one request.
    control->update();
    control->update();
    control->update();
    EXPECT_EQ(displayDraws, 0);
    // Runs the timer's action directly, so the test does not depend on the clock.
    control->getUpdateTimer()->Action();
    EXPECT_EQ(displayDraws, 1);
    // The first tick used up the request; the second finds nothing to do.
    control->getUpdateTimer()->Action();
    EXPECT_EQ(displayDraws, 1);
}

TEST_F(RichTextDisplay, DeferredUpdateComposesOnlyDirtyParagraphs) {
    open();
    recordEvents();
    doc().insertString(QStringLiteral("abc"), nullptr);
    ASSERT_TRUE(doc().hasDirtyParagraphs());
    control->update();
    // Carries out the pending request at once, without a tick, and composes as well as draws.
    control->updateDraw();
    EXPECT_FALSE(doc().hasDirtyParagraphs());
    EXPECT_EQ(displayDraws, 1);
}

TEST_F(RichTextDisplay, ChangedParagraphCountMarksAllPagesDirty) {
    open();
    // Leaves the pages clean, so the dirty state found at the end arose after this point.
    control->update(true, false);
    ASSERT_FALSE(doc().areAllPagesDirty());
    doc().addNewParagraph();
    control->update(false, false);
    EXPECT_TRUE(doc().areAllPagesDirty());
}

TEST_F(RichTextDisplay, RefreshRecomposesAndRedrawsWhateverItsArgument) {
    open();
    recordEvents();
    for (const bool erase : {false, true}) {
        // Marked anew in each round, since the first refresh has already cleaned the paragraphs.
        doc().markAllParagraphsDirty();
        control->Refresh(erase);
        EXPECT_FALSE(doc().hasDirtyParagraphs());
    }
    EXPECT_EQ(displayDraws, 2);
}

TEST_F(RichTextDisplay, UpdatePartialRedrawsThePagesInView) {
    open();
    recordEvents();
    control->updatePartial(1, 1);
    EXPECT_FALSE(doc().hasDirtyParagraphs());
    EXPECT_EQ(displayDraws, 1);
}

TEST_F(RichTextDisplay, TextDrawsThroughTheLineAndPageHooks) {
    open();
    resizeControl(800, 300);
    int lines = 0;
    QStringList pages;
    control->events.DrawLine = [&](RXParagraphProxy*, RXLine&, QPainter&, bool, qint64, qint64, double, double,
                                   qint64, qint64, qint64, bool, double) { ++lines; };
    // Both hooks add to one list, which keeps their order along with the printing flag and the
    // scale.
    control->events.PrePageDraw = [&](QPainter&, RXPage&, bool printing, double scale) {
        pages << QStringLiteral("pre %1 %2").arg(printing).arg(scale);
    };
    control->events.PostPageDraw = [&](QPainter&, RXPage&, bool printing, double scale) {
        pages << QStringLiteral("post %1 %2").arg(printing).arg(scale);
    };
    doc().insertString(QStringLiteral("Hello"), nullptr);
    control->invalidateBackground();
    control->update(true, true);
    EXPECT_GE(lines, 1);
    // The exact list shows one page drawn, on screen (0) and at scale 1, with the first hook
    // before the second. The picture is 298 high and the page 792, so no second page comes into
    // view.
    EXPECT_EQ(pages, (QStringList{QStringLiteral("pre 0 1"), QStringLiteral("post 0 1")}));
    savePicture(*control->getDisplay());
}

TEST_F(RichTextDisplay, MisspellingMarkIsTwoPixelsHigh) {
    // The control is not opened: the mark needs only the painter it is given.
    QImage picture(20, 10, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    {
        // The block ends the painter before the pixels are read.
        QPainter g(&picture);
        // Both ends count: the mark covers 2 to 9 across, on rows 4 and 5. The checks below take
        // two of its corners and a pixel just past its right, lower and upper edges.
        control->drawMisspelledIndicator(g, 2, 4, 9, 4);
    }
    const QColor mark(0xFF, 0x7F, 0x7F);
    EXPECT_EQ(picture.pixelColor(2, 4), mark);
    EXPECT_EQ(picture.pixelColor(9, 5), mark);
    EXPECT_EQ(picture.pixelColor(10, 4), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(5, 6), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(5, 3), QColor(Qt::white));
}

} // namespace
