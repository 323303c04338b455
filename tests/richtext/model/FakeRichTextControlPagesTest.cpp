/*
 * Drives the fake control directly and reads back the state it keeps: the two scales, the recorded
 * updates, the display picture and the log of calls. Only the zoom with update needs a laid-out
 * document, since it also resizes the clipping page and leaves dirty indexes behind.
 */
#include "PagesFixture.h"

#include <QImage>

// The test control's page side behaves as the control's: a zoom change, the inhibit state,
// the display picture and the page events.
class FakeRichTextControlPagesTest : public PagesFixture {};

TEST_F(FakeRichTextControlPagesTest, AZoomIsStoredOnlyWhereTheControlTakesOne) {
    struct Case {
        int mode;
        double asked;
        double scale;
        double displayScale;
    };
    // Mode 0 stores the zoom but leaves the display scale at 1, and mode 1 moves both. Zero, a
    // negative zoom and modes 2 and 3 end with both at 1.
    const Case cases[] = {
        {0, 0.5, 0.5, 1.0}, {1, 2.0, 2.0, 2.0}, {0, 0.0, 1.0, 1.0},
        {0, -1.0, 1.0, 1.0}, {2, 2.0, 1.0, 1.0}, {3, 0.5, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        control.mode = c.mode;
        control.scale = 1.0;
        control.displayScale = 1.0;
        control.setScale(c.asked, false);
        EXPECT_EQ(control.scale, c.scale) << c.mode << " " << c.asked;
        EXPECT_EQ(control.displayScale, c.displayScale) << c.mode << " " << c.asked;
    }
    EXPECT_TRUE(control.updates.isEmpty());
}

TEST_F(FakeRichTextControlPagesTest, AZoomWithUpdateRefitsTheClippingPageRescalesAndUpdates) {
    linesAt(0, 1);
    linesAt(1, 1);
    composeAll();
    control.setScale(1.5, true);
    ASSERT_NE(document->getClippingPage(), nullptr);
    // The page of 8.5 × 11 inches at 72 × 1.5 = 108 pixels an inch: 918 × 1188.
    EXPECT_EQ(document->getClippingPage()->size(), QSize(918, 1188));
    EXPECT_EQ(document->getDirtyIndexes().size(), 2);
    ASSERT_EQ(control.updates.size(), 1);
    EXPECT_TRUE(control.updates[0].compose && control.updates[0].draw);
}

TEST_F(FakeRichTextControlPagesTest, InhibitDisplayAndPageEventsAreRecorded) {
    // The call answers with the state before it, hence false and then true.
    EXPECT_FALSE(control.setInhibitUpdates(true));
    EXPECT_TRUE(control.setInhibitUpdates(false));
    control.displayWidth = 30;
    control.displayHeight = 20;
    QImage* display = control.getDisplay();
    EXPECT_EQ(display->size(), QSize(30, 20));
    EXPECT_EQ(display->pixel(3, 3) & 0xFFFFFF, 0xFFFFFFu);
    // An unchanged size gives the same picture again; a new height gives one of the new size.
    EXPECT_EQ(control.getDisplay(), display);
    control.displayHeight = 40;
    EXPECT_EQ(control.getDisplay()->size(), QSize(30, 40));

    EXPECT_EQ(control.callNewPage(), nullptr);
    // The whole log is compared, so it also shows that getDisplay records nothing.
    EXPECT_EQ(control.log, (QStringList{QStringLiteral("inhibit 1"), QStringLiteral("inhibit 0"),
                                        QStringLiteral("NewPage")}));
}
