#include "PagesFixture.h"

#include <QImage>

#include <vector>

// The document drawn into the test control's display picture: pages of one paragraph each
// (54 lines of 12 points fill the 648-point text area), a light yellow page, red margin
// guides, the border shades of grey 0x808080 (16, 32, ... 112 a channel).
class RXDocumentDrawingTest : public PagesFixture {
protected:
    static constexpr quint32 kPage = 0xFFFFCC;
    static constexpr quint32 kWhite = 0xFFFFFF;
    static constexpr quint32 kGuide = 0xFF0000;
    static constexpr quint32 kGreen = 0x00FF00;
    // Where a paragraph's background starts across: the 72-point margin and 444 points of
    // paragraph margin before its 24-point wrap width.
    static constexpr int kInText = 530;

    RXDocumentDrawingTest() {
        control.displayWidth = 700;
        control.displayHeight = 2000;
        control.showMarginGuides = true;
        control.marginGuideColor = kGuide;
        document->setPageBackgroundColor(kPage);
    }

    void pages(qint64 count) {
        for (qint64 i = 0; i < count; ++i)
            linesAt(i, 54, 12);
        composeAll();
        ASSERT_EQ(document->getNumberOfPages(), count);
        // A new page count repaints the background: the next drawing puts borders around
        // the pages. Tests that want them ask.
        control.hasMoved = false;
    }
    QRgb at(int x, int y) const { return control.display.pixel(x, y) & 0xFFFFFF; }
    // The pages the host saw drawn, checking that each was drawn on screen at scale 1.
    std::vector<qint64> drawnPages() const {
        std::vector<qint64> out;
        for (const auto& event : control.pageEvents) {
            EXPECT_FALSE(event.printing);
            EXPECT_EQ(event.printScale, 1.0);
            if (event.kind == FakeRichTextControl::PageEvent::PrePageDraw)
                out.push_back(event.page->getAbsolutePage());
        }
        return out;
    }
    qint64 afterDrawEvents() const {
        qint64 count = 0;
        for (const auto& event : control.pageEvents)
            count += event.kind == FakeRichTextControl::PageEvent::PostPageDraw ? 1 : 0;
        return count;
    }
};

TEST_F(RXDocumentDrawingTest, PageViewDrawsEachVisiblePageWithItsColourGuideAndBorder) {
    pages(3);
    document->getParagraph(0)->setBackgroundColor(kGreen);
    document->getParagraph(1)->setBackgroundColor(kWhite);
    control.hasMoved = true;
    document->adjustClippingPage();
    document->draw(10, 0, 2000);
    savePicture(control.display);

    EXPECT_EQ(drawnPages(), (std::vector<qint64>{0, 1, 2}));
    EXPECT_EQ(afterDrawEvents(), 3);
    EXPECT_EQ(at(10 + 300, 5), kPage);
    EXPECT_EQ(at(10 + kInText, 100), kGreen);
    EXPECT_EQ(at(10 + kInText, 802 + 100), kPage); // a white paragraph leaves the page as it is
    EXPECT_EQ(at(10 + 300, 802 - 5), 0x707070u);   // the border's lower edge
    EXPECT_EQ(at(10 + 300, 802 - 3), kWhite);      // the rest of the space between pages
    // The guide, 2 pixels outside the 468 × 648 text area at (72, 72).
    EXPECT_EQ(at(10 + 70, 300), kGuide);
    EXPECT_EQ(at(10 + 71, 300), kPage);
    EXPECT_EQ(at(10 + 541, 300), kGuide);
    EXPECT_EQ(at(10 + 540, 300), kPage);
    EXPECT_EQ(at(10 + 300, 70), kGuide);
    EXPECT_EQ(at(10 + 300, 721), kGuide);
    EXPECT_EQ(at(10 + 300, 722), kPage);
    // The seven two-pixel outlines grow by one pixel each; the page covers the first ones.
    const quint32 shades[] = {0x303030, 0x404040, 0x505050, 0x606060, 0x707070, 0x707070};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(at(10 + 612 + k, 400), shades[k]) << k;
    EXPECT_EQ(at(10 + 618, 400), kWhite);

    // Unmoved, no border.
    control.hasMoved = false;
    control.display = QImage();
    document->draw(10, 0, 2000);
    EXPECT_EQ(at(10 + 612, 400), kWhite);
    EXPECT_EQ(at(10 + 617, 400), kWhite);
}

TEST_F(RXDocumentDrawingTest, BelowZoomOneEachPageIsShrunkToItsTop) {
    pages(3);
    document->getParagraph(0)->setBackgroundColor(kGreen);
    control.scale = 0.5;
    document->adjustClippingPage();
    document->draw(10, 0, 2000);
    savePicture(control.display);
    EXPECT_EQ(drawnPages(), (std::vector<qint64>{0, 1, 2}));
    EXPECT_EQ(at(10 + kInText / 2, 50), kGreen);
    EXPECT_EQ(at(10 + 305, 395), kPage);
    EXPECT_EQ(at(10 + 306, 395), kWhite);
    EXPECT_EQ(at(10 + 100, 405), kWhite);
    EXPECT_EQ(at(10 + 100, 406), kPage); // page 1 at 406
    EXPECT_EQ(at(10 + 100, 812), kPage); // page 2 at 812
}

TEST_F(RXDocumentDrawingTest, NormalViewScrolledHalfAPageDrawsTheOnePageFromWhereTheDisplayIs) {
    control.mode = 1;
    control.displayHeight = 400;
    pages(1);
    linesAt(1, 54, 12);
    composeAll();
    document->getParagraph(0)->setBackgroundColor(kGreen);
    document->adjustClippingPage();
    document->draw(0, -396, 400);
    savePicture(control.display);
    EXPECT_EQ(drawnPages(), (std::vector<qint64>{0}));
    EXPECT_EQ(afterDrawEvents(), 1);
    // Content y is drawn at y + 72 - 396: the first paragraph ends at row 324.
    EXPECT_EQ(at(kInText, 0), kGreen);
    EXPECT_EQ(at(kInText, 323), kGreen);
    EXPECT_EQ(at(kInText, 330), kPage);
}

TEST_F(RXDocumentDrawingTest, NormalViewDrawsThePartsDownToTheDisplaysBottom) {
    control.mode = 1;
    control.displayHeight = 300;
    for (qint64 i = 0; i < 100; ++i)
        linesAt(i, 1, 12)->setBackgroundColor(0x0000FF);
    composeAll();
    document->adjustClippingPage();
    // Content 428 to 728 shows.
    document->draw(0, -500, 300);
    savePicture(control.display);
    EXPECT_EQ(at(kInText, 0), 0x0000FFu);
    EXPECT_EQ(at(kInText, 299), 0x0000FFu);
}

TEST_F(RXDocumentDrawingTest, PagesAreDrawnAtTheTopsThatPageLookUpsGive) {
    pages(4);
    // Zoom 0.9: page 3 at 2168, where a click finds it.
    control.scale = 0.9;
    control.displayHeight = 3000;
    document->adjustClippingPage();
    document->draw(10, 0, 3000);
    EXPECT_EQ(drawnPages(), (std::vector<qint64>{0, 1, 2, 3}));
    EXPECT_EQ(at(10 + 100, 2167), kWhite);
    EXPECT_EQ(at(10 + 100, 2168), kPage);
    EXPECT_EQ(document->findVisiblePage(2168), 3);

    // Zoom 1 scrolled by two pitches and 30: page 2 from -30, page 3 from 772.
    control.scale = 1.0;
    control.displayHeight = 800;
    control.pageEvents.clear();
    document->adjustClippingPage();
    document->draw(10, -1634, 800);
    EXPECT_EQ(drawnPages(), (std::vector<qint64>{2, 3}));
    EXPECT_EQ(at(10 + 100, 761), kPage);
    EXPECT_EQ(at(10 + 100, 762), kWhite);
    EXPECT_EQ(at(10 + 100, 771), kWhite);
    EXPECT_EQ(at(10 + 100, 772), kPage);
}

TEST_F(RXDocumentDrawingTest, WithoutAPageOrAPictureForItNothingFails) {
    control.mode = 1;
    control.displayHeight = 480;
    document->draw(0, 0, 480);
    EXPECT_EQ(at(5, 5), kPage);
    EXPECT_EQ(at(600, 400), kPage);
    EXPECT_TRUE(control.pageEvents.isEmpty());

    // A crafted page size asks for a clipping page of gigabytes: the page is not drawn.
    control.mode = 0;
    pages(1);
    document->setPageSize(1000.0, 1000.0);
    EXPECT_NO_THROW(document->draw(0, 0, 480));
    EXPECT_TRUE(control.pageEvents.isEmpty());
}

TEST_F(RXDocumentDrawingTest, NormalViewScrolledAcrossMovesTheTextOnce) {
    control.mode = 1;
    control.displayHeight = 400;
    pages(1);
    document->getParagraph(0)->setBackgroundColor(kGreen);
    // Scrolled 30 pixels right: the control passes its display position as x.
    control.xDisplayPosition = -30;
    document->adjustClippingPage();
    document->draw(control.xDisplayPosition, 0, 400);
    savePicture(control.display);
    // The paragraph's background from 516 at rest, and the guide at 541, 30 to the left.
    EXPECT_EQ(at(516 - 30, 205), kGreen);
    EXPECT_EQ(at(516 - 31, 205), kPage);
    EXPECT_EQ(at(538 - 30, 205), kGreen);
    EXPECT_EQ(at(539 - 30, 205), kPage);
    EXPECT_EQ(at(541 - 30, 205), kGuide);
}

TEST_F(RXDocumentDrawingTest, ExtremeZoomsAndAnEmptiedPageListDrawWithoutFailing) {
    pages(3);
    control.scale = 0.01;
    document->adjustClippingPage();
    EXPECT_NO_THROW(document->draw(0, 0, 2000));
    EXPECT_EQ(drawnPages(), (std::vector<qint64>{0, 1, 2}));

    // At zoom 50 one page would need a picture of 30,600 × 39,600 pixels: none is made.
    control.pageEvents.clear();
    control.scale = 50.0;
    control.displayScale = 50.0;
    document->adjustClippingPage();
    EXPECT_TRUE(document->getClippingPage()->isNull());
    EXPECT_NO_THROW(document->draw(0, 0, 2000));
    EXPECT_TRUE(control.pageEvents.isEmpty());

    control.scale = 1.0;
    control.displayScale = 1.0;
    document->adjustClippingPage();
    document->clearPages();
    EXPECT_NO_THROW(document->draw(0, 0, 2000));
    EXPECT_TRUE(control.pageEvents.isEmpty());
    EXPECT_EQ(document->getTotalPageLength(), 0.0);
}
