/*
 * Checks how a page converts between heights and the paragraph parts on it, drops parts singly or
 * in a gathered pass, marks paragraphs dirty and places its picture. Most tests fill paragraphs
 * with lines of known height, compose the document and then question the resulting page, so
 * expected values follow from simple sums. Two kinds of height occur: look-up positions count from
 * the first part, while a part's own Y position includes the top margin of 72. The control's mode
 * has to be set before composing, since it decides whether lines are divided among pages.
 */
#include "PagesFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXLine.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

// A page's checkpoints, look-ups, parts and marking; outside page view unless a test says
// otherwise, where the one page holds every paragraph.
class RXPageTest : public PagesFixture {
protected:
    RXPageTest() { control.mode = 1; }

    // `count` one-line paragraphs of 10 points, composed onto the single page.
    std::shared_ptr<RXPage> pageOfLines(qint64 count) {
        for (qint64 i = 0; i < count; ++i)
            linesAt(i, 1, 10);
        composeAll();
        return document->getPage(0);
    }
};

TEST_F(RXPageTest, ACheckpointHoldsTheHeightOfEachBlockOfTwentyFiveParts) {
    struct Case {
        qint64 parts;
        qint64 y;
        qint64 slot;
        double position;
    };
    // With lines of 10 points a block is 250 high, so slot 1 stands at 250 and slot 2 at 500. The
    // second slot needs a 26th part, which is why 25 parts stay in slot 0 even at 1000. Heights
    // past the end give the last slot and negative ones the first.
    const Case cases[] = {
        {25, 1000, 0, 0.0}, {26, 249, 0, 0.0}, {26, 250, 1, 250.0}, {26, 5000, 1, 250.0},
        {51, 499, 1, 250.0}, {51, 500, 2, 500.0}, {51, -3, 0, 0.0},
    };
    for (const Case& c : cases) {
        document->clearParagraphs();
        const auto page = pageOfLines(c.parts);
        ASSERT_EQ(page->getParagraphCount(), c.parts);
        // An impossible start value, so a look-up that failed to set the position would be
        // noticed.
        double position = -1.0;
        EXPECT_EQ(page->findPositionSlot(c.y, position), c.slot) << c.parts << " " << c.y;
        EXPECT_EQ(position, c.position) << c.parts << " " << c.y;
    }
    // The block's own heights take the look-ups the rest of the way.
    const auto page = document->getPage(0);
    // Uses the 51 parts left by the last case. Height 505 lies in slot 2, whose block begins with
    // part 50. Part 37 is reached from slot 1 at 250 plus 12 parts of 10, giving 370.
    EXPECT_EQ(page->findParagraphIndex(505), 50);
    EXPECT_EQ(page->findParagraphPosition(50), 500);
    EXPECT_EQ(page->findParagraphPosition(37), 370);
}

TEST_F(RXPageTest, HeightsTurnIntoPartsAndPartsIntoHeights) {
    linesAt(0, 1, 10);
    linesAt(1, 2, 10);
    linesAt(2, 3, 10);
    composeAll();
    const auto page = document->getPage(0);
    EXPECT_EQ(page->findParagraphPosition(2), 30);
    // One index past the last part is allowed and gives the total height, 10 + 20 + 30. Anything
    // beyond that throws.
    EXPECT_EQ(page->findParagraphPosition(3), 60);
    EXPECT_THROW(page->findParagraphPosition(4), OutOfBoundsException);
    EXPECT_THROW(page->findParagraphPosition(25), OutOfBoundsException);
    // The parts end at 10, 30 and 60, and a height exactly on a border belongs to the part above
    // it: 30 gives part 1, 31 gives part 2. Heights outside the content go to the nearest part.
    const std::pair<qint64, qint64> lookUps[] = {{30, 1}, {31, 2}, {1000, 2}, {-5, 0}, {0, 0}, {10, 0}, {11, 1}};
    for (const auto& [y, index] : lookUps)
        EXPECT_EQ(page->findParagraphIndex(y), index) << y;
    // The first part from the top margin, each after it below the one before.
    EXPECT_EQ(page->getParagraph(0)->getYPosition(), 72.0);
    EXPECT_EQ(page->getParagraph(2)->getYPosition(), 102.0);
    EXPECT_EQ(page->getPageLineCount(), 6);
    EXPECT_EQ(page->getFirstLineId(), document->getParagraph(0)->getLine(0)->getId());
}

TEST_F(RXPageTest, AnEmptyPageAnswersNothing) {
    RXPage page(&control);
    EXPECT_EQ(page.computePositions(), 0.0);
    double position = -1.0;
    EXPECT_EQ(page.findPositionSlot(40, position), 0);
    EXPECT_EQ(position, 0.0);
    EXPECT_EQ(page.findParagraphIndex(40), 0);
    EXPECT_EQ(page.getParagraphCount(), 0);
    EXPECT_EQ(page.getPageLineCount(), 0);
    EXPECT_EQ(page.getFirstLineId(), -1);
    EXPECT_FALSE(page.isPointBeforeParagraphs(5));
    EXPECT_FALSE(page.isPointAfterParagraphs(5));
    EXPECT_EQ(page.getParagraph(0), nullptr);
    EXPECT_EQ(page.getParagraph(-1), nullptr);
    EXPECT_FALSE(page.containsPicture(nullptr));
    // Values other than zero, to show that a failed search resets both coordinates.
    qint64 x = 7;
    qint64 y = 7;
    EXPECT_FALSE(page.findPictureCoordinates(nullptr, x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(qint64(0), qint64(0)));
    EXPECT_EQ(page.findParagraph(10, 10, 1.0, true), nullptr);

    // Drawn, it shows the page colour, raises its events and outlines the margins.
    control.showMarginGuides = true;
    control.marginGuideColor = 0xFF0000;
    QImage picture(640, 480, QImage::Format_ARGB32_Premultiplied);
    // Black, so that white found in the middle later must have been painted by the page.
    picture.fill(Qt::black);
    {
        // The painter ends with this block, before any pixel is read.
        QPainter painter(&picture);
        page.drawNormalViewMode(&painter, document.get(), 0, 0, nullptr);
    }
    EXPECT_EQ(control.pageEvents.size(), 2);
    EXPECT_EQ(picture.pixel(300, 300) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(picture.pixel(70, 70) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(RXPageTest, RemovingAPartTakesItOnceAndKeepsTheNext) {
    const auto page = pageOfLines(3);
    const qint64 secondId = page->getParagraph(1)->getProxyId();
    page->removeParagraph(0);
    ASSERT_EQ(page->getParagraphCount(), 2);
    EXPECT_EQ(page->getParagraph(0)->getProxyId(), secondId);
    // Removal works on both sides: the paragraph no longer lists the part either.
    EXPECT_EQ(document->getParagraph(0)->getProxyItemCount(), 0);
    page->removeParagraph(5);
    EXPECT_EQ(page->getParagraphCount(), 2);

    page->removeProxy(-42);
    EXPECT_EQ(page->getParagraphCount(), 2);
    // The page now holds second, third, second. Removing by id takes the first match only, leaving
    // third, second.
    page->addParagraph(page->getParagraph(0));
    page->removeProxy(secondId);
    ASSERT_EQ(page->getParagraphCount(), 2);
    EXPECT_EQ(page->getParagraph(1)->getProxyId(), secondId);
}

TEST_F(RXPageTest, GatheredRemovalsGoInOnePassAsOneByOneRemovalsWould) {
    const auto page = pageOfLines(5);
    std::vector<qint64> ids;
    for (qint64 j = 0; j < 5; ++j)
        ids.push_back(page->getParagraph(j)->getProxyId());
    // Adds a duplicate at the end, making the order 0, 1, 2, 3, 4, 1.
    page->addParagraph(page->getParagraph(1));
    auto onPage = [&] {
        std::vector<qint64> out;
        for (qint64 j = 0; j < page->getParagraphCount(); ++j)
            out.push_back(page->getParagraph(j)->getProxyId());
        return out;
    };

    page->gatherRemovals();
    page->removeProxy(ids[1]);
    page->removeProxy(ids[3]);
    page->removeProxy(-42);
    // Nothing leaves while removals are being gathered, so indexes remain valid until they are
    // applied.
    EXPECT_EQ(page->getParagraphCount(), 6);
    page->applyRemovals();
    // Of two parts with one id only the first went.
    EXPECT_EQ(onPage(), (std::vector<qint64>{ids[0], ids[2], ids[4], ids[1]}));
    // With the gathering over, a removal acts at once and takes the remaining duplicate.
    page->removeProxy(ids[1]);
    EXPECT_EQ(onPage(), (std::vector<qint64>{ids[0], ids[2], ids[4]}));

    // Emptying the page forgets what was gathered: a part added again stays.
    const auto kept = page->getParagraph(1);
    page->gatherRemovals();
    page->removeProxy(ids[2]);
    page->clear();
    page->addParagraph(kept);
    page->applyRemovals();
    EXPECT_EQ(onPage(), (std::vector<qint64>{ids[2]}));
}

TEST_F(RXPageTest, PartsClearedWhileRemovalsAreGatheredLeaveThePageWhenTheGatheringEnds) {
    const auto page = pageOfLines(4);
    const qint64 lastId = page->getParagraph(3)->getProxyId();
    {
        // Gathering lasts as long as this object lives, and its destructor applies the removals.
        // Until then the page still counts all four parts.
        const RXPageRemovals removals({page});
        document->getParagraph(0)->clearProxies(-1);
        document->getParagraph(2)->clearProxies(-1);
        EXPECT_EQ(page->getParagraphCount(), 4);
    }
    ASSERT_EQ(page->getParagraphCount(), 2);
    EXPECT_EQ(page->getParagraph(1)->getProxyId(), lastId);

    // Also when the work in between fails.
    try {
        // The exception unwinds this scope, so the destructor still applies what was gathered and
        // ends the gathering.
        const RXPageRemovals removals({page});
        document->getParagraph(1)->clearProxies(-1);
        throw NilObjectException(QStringLiteral("failed midway"));
    } catch (const NilObjectException&) {
    }
    ASSERT_EQ(page->getParagraphCount(), 1);
    EXPECT_EQ(page->getParagraph(0)->getProxyId(), lastId);
    // Removals are immediate again.
    document->getParagraph(3)->clearProxies(-1);
    EXPECT_EQ(page->getParagraphCount(), 0);
}

TEST_F(RXPageTest, TheFirstLineIdIsThatOfTheFirstPartsFirstLine) {
    control.mode = 0;
    linesAt(0, 60, 12); // 53 lines on page 0, then 7
    composeAll();
    const auto second = document->getPage(1);
    // Lines are numbered from 0 within the paragraph, so 0 to 52 stay on the first page and 53
    // opens the second.
    EXPECT_EQ(second->getFirstLineId(), document->getParagraph(0)->getLine(53)->getId());
    EXPECT_EQ(second->getPageLineCount(), 7);
}

TEST_F(RXPageTest, MarkingReachesThePagesParagraphsOrTheBandLastDrawn) {
    const auto page = pageOfLines(100);
    page->markAllParagraphsDirty();
    EXPECT_EQ(document->getDirtyIndexes().size(), 100);
    // Cleared so that the later count comes from the visible marking alone.
    document->clearDirtyParagraphs();

    // Scrolled 500 pixels down onto a display 200 high: content 428 to 628 shows.
    control.displayHeight = 200;
    document->adjustClippingPage();
    document->draw(0, -500, 200);
    // From the part holding 428 to the one holding 628, and two more.
    EXPECT_EQ(page->getStartParagraphNormalMode(), 42);
    EXPECT_EQ(page->getEndParagraphNormalMode(), 64);
    page->markVisibleNormalModeParagraphsDirty();
    auto dirty = document->getDirtyIndexes();
    // Sorted because the test makes no assumption about the order in which paragraphs were marked.
    std::sort(dirty.begin(), dirty.end());
    ASSERT_EQ(dirty.size(), 23);
    EXPECT_EQ(dirty.front(), 42);
    EXPECT_EQ(dirty.back(), 64);

    // A point outside the band is found searching outward from it.
    const auto above = page->getParagraph(10);
    EXPECT_EQ(page->findParagraph(0, qint64(above->getYPosition()) + 5, 1.0, true), above);
    const auto below = page->getParagraph(90);
    EXPECT_EQ(page->findParagraph(0, qint64(below->getYPosition()) + 5, 1.0, true), below);
    EXPECT_EQ(page->findParagraph(0, 100000, 1.0, true), nullptr);
}

TEST_F(RXPageTest, ThePagePictureIsPlacedShrunkOrStretchedBelowZoomOne) {
    QImage picture(100, 80, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    RXPage page(&control);
    // Green differs from both the blue picture and the black surface, so each checked pixel tells
    // what painted it.
    document->setPageBackgroundColor(0x00FF00);
    struct Case {
        int mode;
        double scale;
        QPoint inside;
        QPoint outside;
        QRgb outsideColor;
    };
    // In the first three rows the inside point is the picture's last pixel and the outside point
    // lies just beyond its corner, so an error of one pixel shows. A width of 100 from x 10 ends
    // at 109; at half scale, 50 ends at 59. In mode 0 the surroundings keep the surface's black,
    // whereas mode 1 fills them with the page colour and ignores the vertical offset.
    const Case cases[] = {
        {0, 1.0, {109, 89}, {110, 90}, 0x000000},  // unscaled at (10, 10)
        {0, 0.5, {59, 49}, {60, 50}, 0x000000},    // half as large
        {1, 1.0, {109, 79}, {110, 80}, 0x00FF00},  // at (10, 0), the page colour around
        {1, 0.5, {199, 149}, {5, 5}, 0x00FF00},    // stretched over the surface from x 10
    };
    for (const Case& c : cases) {
        control.mode = c.mode;
        QImage surface(200, 150, QImage::Format_ARGB32_Premultiplied);
        surface.fill(Qt::black);
        {
            QPainter painter(&surface);
            page.drawPage(&painter, picture, 10, 10, c.scale);
        }
        EXPECT_EQ(surface.pixel(c.inside) & 0xFFFFFF, 0x0000FFu) << c.mode << " " << c.scale;
        EXPECT_EQ(surface.pixel(c.outside) & 0xFFFFFF, c.outsideColor) << c.mode << " " << c.scale;
    }
}
