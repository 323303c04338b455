/*
 * Exercises a picture item from the source image it keeps to what is shown on screen, its resize
 * handles and its saved XML and RTF. The source is fitted to the page and multiplied by the
 * control's display scale to give the display picture; a set size or a drag puts a scaled picture
 * in front of it, and a drag back to the natural size or a reset drops that again. Sizes in points
 * and pixels on screen therefore differ once the scale is not 1. A picture takes the scale as it
 * is made, so the tests set the scale first or call callScaleChanged afterwards.
 */
#include "ModelFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/XmlElement.h"
#include "richtext/model/XmlElementTree.h"

#include <QPainter>

#include <cmath>
#include <functional>

namespace {

// The format has an alpha channel so that a transparent colour reaches the picture under test as
// transparent.
QImage solid(int width, int height, QColor color) {
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(color);
    return picture;
}

// The default page is 8.5 × 11 inches with 1-inch margins: 468 × 648 pixels at scale 1.
class RXPictureTest : public ModelFixture {
protected:
    // The picture is sized for the display scale the control has at this moment, so a test that
    // wants a zoom sets it before calling.
    std::shared_ptr<RXPicture> picture(int width, int height, QColor color = Qt::red) {
        return std::make_shared<RXPicture>(&control, solid(width, height, color), true, false);
    }
};

TEST_F(RXPictureTest, sizesOfTheDisplayPicture) {
    // The floor of 3 pixels a side applies to what is shown only: the source stays 1 × 1.
    auto tiny = picture(1, 1);
    EXPECT_EQ(tiny->getPicture().size(), QSize(3, 3));
    EXPECT_EQ(tiny->getOriginalPicture().size(), QSize(1, 1));
    EXPECT_EQ(tiny->getLength(), 1);
    EXPECT_EQ(tiny->getPicture().format(), QImage::Format_RGB32);

    // The page width decides: 468 / 1000 makes the height 46.8, rounded to 47. For the tall one
    // the page height decides: 648 / 1000 makes the width 64.8, rounded to 65.
    auto wide = picture(1000, 100);
    EXPECT_EQ(wide->getPicture().size(), QSize(468, 47));
    auto tall = picture(100, 1000);
    EXPECT_EQ(tall->getPicture().size(), QSize(65, 648));
    EXPECT_EQ(tall->currentWidth, 65);

    // At scale 2 the pixels on screen double to 20 × 40, while currentWidth stays at 10 because it
    // is in points.
    control.displayScale = 2.0;
    auto zoomed = picture(10, 20);
    EXPECT_EQ(zoomed->getPicture().size(), QSize(20, 40));
    EXPECT_EQ(zoomed->currentWidth, 10);
    EXPECT_EQ(zoomed->getPictureHeight(), 40);
    EXPECT_THROW(RXPicture(&control, QImage(), true, false), NilObjectException);
}

TEST_F(RXPictureTest, aTransparentSourceLandsOnWhite) {
    // The source kept is already flattened onto white, not just the picture shown, so whatever is
    // made from it later has no transparency to deal with.
    auto clear = picture(4, 4, Qt::transparent);
    EXPECT_EQ(clear->getOriginalPicture().pixel(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(clear->getPicture().pixel(1, 1), 0xFFFFFFFFu);
}

TEST_F(RXPictureTest, metricsFromTheCurrentSizeAndTheDescent) {
    auto p = picture(40, 30);
    // Widths follow the scale passed in, not the control's: 40 × 2.0 = 80, with the control still
    // at 1.
    EXPECT_EQ(p->getWidth(2.0, 17), 80);
    EXPECT_EQ(p->getWidth(1, 1, 2.0, 0), 80);
    EXPECT_EQ(p->getAscent(1.0), 30);
    EXPECT_EQ(p->getHeight(1.0), 30);
    // The descent enters the ascent as well as the height: the ascent becomes 30 + 4 = 34, and the
    // height is that ascent plus the descent, 34 + 4 = 38. getCurrentSize gives the same 38.
    p->setDescent(4);
    EXPECT_EQ(p->getAscent(1.0), 34);
    EXPECT_EQ(p->getHeight(1.0), 38);
    EXPECT_EQ(p->getDescent(1.0), 4);
    qint64 w, h;
    p->getCurrentSize(w, h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 38);
}

TEST_F(RXPictureTest, styleCodesToggleLinesOnly) {
    auto p = picture(5, 5);
    // Code 3 toggles underline and code 4 strike-through; code 1 leaves both as they were. The
    // second 3 below therefore turns underline off and leaves strike-through on.
    p->changeStyle(3);
    p->changeStyle(4);
    p->changeStyle(1);
    EXPECT_TRUE(p->underline && p->strikeThrough);
    p->changeStyle(3);
    EXPECT_FALSE(p->underline);
    p->changeColor(0x123456);
    // Code 0 clears what is still set, here the strike-through from code 4, and the text colour
    // reads 0 after it.
    p->changeStyle(0);
    EXPECT_FALSE(p->strikeThrough);
    EXPECT_EQ(p->textColor, 0u);
    // The paragraph's formatting sets a value through the base's form.
    p->changeStyle(3, true);
    // With the second argument the code sets instead of toggling, so applying it twice leaves
    // underline on.
    p->changeStyle(3, true);
    EXPECT_TRUE(p->underline);
}

TEST_F(RXPictureTest, cloneKeepsTheIdAndShowsTheDisplaySize) {
    auto p = picture(50, 40);
    // Twice the natural 50 × 40, which gives the width factor of 2.0 that the copy must carry.
    p->setPictureSize(100, 80);
    p->setDescent(3);
    p->hexPictureCache = QByteArrayLiteral("cached");
    auto copy = std::static_pointer_cast<RXPicture>(p->clone());
    EXPECT_NE(copy.get(), p.get());
    EXPECT_EQ(copy->getId(), p->getId());
    // The copy shows the natural size although it keeps the factor, and its descent starts again
    // at 0. The saved hex data goes along, so it need not be encoded again.
    EXPECT_EQ(copy->getPicture().size(), QSize(50, 40));
    EXPECT_EQ(copy->scaledWidthFactor, 2.0);
    EXPECT_EQ(copy->descent, 0);
    EXPECT_EQ(copy->hexPictureCache, QByteArrayLiteral("cached"));
    EXPECT_EQ(copy->getOriginalPicture().pixel(0, 0), p->getOriginalPicture().pixel(0, 0));
}

// A picture resized, and a copy taken at once (a copy, a drag and the RTF of a selection
// write clones), write the size shown, before any background refresh of the saved forms; a
// picture set back to its own size writes that again.
TEST_F(RXPictureTest, aResizedPictureAndItsCopyWriteTheSizeShownAtOnce) {
    // The first 40 bytes hold the whole header with its width and height; the picture data after
    // it does not matter here.
    const auto written = [](RXPicture& p) { return p.getPictureRTFData().left(40); };
    for (const bool dragEnded : {false, true}) {
        SCOPED_TRACE(dragEnded ? "resized as a handle drag ends" : "resized by size");
        auto p = picture(120, 90);
        // Fills the saved forms at 120 × 90 first, so that the resize has an outdated form to
        // replace. Without this the test could pass on a picture that never had one.
        p->updateData(true);
        ASSERT_TRUE(written(*p).startsWith("{\\pict \\pngblip \\picw120 \\pich90 "));
        p->setPictureSize(77, 58);
        // The end of a handle drag is a separate path from setting a size, and must leave the
        // saved forms just as current.
        if (dragEnded)
            p->callResized();
        // The copy is taken before the original is written, so it cannot profit from a form that
        // the writing itself brought up to date.
        auto copy = std::static_pointer_cast<RXPicture>(p->clone());
        EXPECT_TRUE(written(*p).startsWith("{\\pict \\pngblip \\picw77 \\pich58 ")) << written(*p).constData();
        EXPECT_TRUE(written(*copy).startsWith("{\\pict \\pngblip \\picw77 \\pich58 "))
            << written(*copy).constData();
        p->setPictureSize(120, 90);
        copy = std::static_pointer_cast<RXPicture>(p->clone());
        EXPECT_TRUE(written(*p).startsWith("{\\pict \\pngblip \\picw120 \\pich90 ")) << written(*p).constData();
        EXPECT_TRUE(written(*copy).startsWith("{\\pict \\pngblip \\picw120 \\pich90 "))
            << written(*copy).constData();
    }
}

TEST_F(RXPictureTest, markForUpdateEmptiesTheSavedFormsUnlessInhibited) {
    auto p = picture(5, 5);
    EXPECT_TRUE(p->needsUpdate);
    p->hexPictureCache = QByteArrayLiteral("x");
    p->rtfPictData = "y";
    // While updates are inhibited, marking must leave both saved forms alone; the same call
    // empties them once the flag is off.
    p->inhibitUpdates = true;
    p->markForUpdate();
    EXPECT_EQ(p->hexPictureCache, QByteArrayLiteral("x"));
    p->inhibitUpdates = false;
    p->markForUpdate();
    EXPECT_TRUE(p->hexPictureCache.isEmpty());
    EXPECT_TRUE(p->rtfPictData.isEmpty());
    p->updateData(false);
    EXPECT_FALSE(p->needsUpdate);
    auto cloned = std::static_pointer_cast<RXPicture>(p->clone());
    EXPECT_FALSE(cloned->needsUpdate) << "a clone is built without marking";
}

TEST_F(RXPictureTest, resizeModeDrawsHandlesAndFrame) {
    auto p = picture(40, 40, Qt::white);
    p->setResizeMode(true);
    EXPECT_TRUE(p->drawHandles);
    // Handles are switched off while the mode stays on, to show that setting the same mode again
    // does not run the code that turns them on.
    p->setDrawHandles(false);
    p->setResizeMode(true);
    EXPECT_FALSE(p->drawHandles) << "setting the mode it has changes nothing";
    p->setDrawHandles(true);
    QImage screen(80, 60, QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        // The block ends the painter before the image is saved and its pixels are read.
        QPainter g(&screen);
        // The picture's left edge is at 10 and its bottom at 50, so it covers 10 to 49 both ways.
        // The handles are 10 pixels square along the right and bottom sides: the corner one starts
        // at 40, 40, where its outline is read, and the other two are centred on 30. The pixel at
        // 20, 20 lies clear of them all.
        p->drawForeground(&g, 0, 10, 50, 0, 80, 0, 0, false, 1.0);
    }
    savePicture(screen);
    EXPECT_EQ(screen.pixel(10, 10), 0xFF000000u) << "frame";
    EXPECT_EQ(screen.pixel(49, 49), 0xFF000000u);
    EXPECT_EQ(screen.pixel(45, 45), 0xFFCACACAu) << "corner handle";
    EXPECT_EQ(screen.pixel(40, 40), 0xFF000000u) << "handle outline";
    EXPECT_EQ(screen.pixel(30, 45), 0xFFCACACAu) << "bottom handle";
    EXPECT_EQ(screen.pixel(45, 30), 0xFFCACACAu) << "right handle";
    EXPECT_EQ(screen.pixel(20, 20), 0xFFFFFFFFu);
}

TEST_F(RXPictureTest, handleHitTest) {
    // On a picture this small the handles overlap. The corner takes 10 to 20 both ways, the bottom
    // one x from 5 to 15, the right one y from 5 to 15, edges included. Where they meet the corner
    // wins: 10, 10 gives 8, while 9, 15 is just left of the corner and gives 7.
    auto p = picture(20, 20);
    const struct {
        qint64 x, y, handle;
    } cases[] = {
        {20, 20, 8}, {21, 20, 0}, {10, 10, 8}, {5, 20, 7}, {9, 15, 7},
        {10, 20, 8}, {4, 20, 0},  {15, 4, 0},  {15, 9, 5}, {-1, -1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p->isPointInHandle(c.x, c.y), c.handle) << c.x << "," << c.y;
    auto big = picture(100, 60);
    EXPECT_EQ(big->isPointInHandle(95, 30), 5);
    EXPECT_EQ(big->isPointInHandle(50, 55), 7);
    // The far edges count as inside, so a 100 wide picture accepts x = 100 and refuses 101.
    EXPECT_TRUE(big->isPointWithin(100, 60));
    EXPECT_FALSE(big->isPointWithin(101, 60));
    EXPECT_FALSE(big->isPointWithin(-1, 0));
}

TEST_F(RXPictureTest, dragSteps) {
    auto p = picture(200, 100);
    // The mouse proposes a width of 300, and its height of 100 implies 200 at 2:1. The mean is
    // 250, the height follows as 125, and the width factor is 250 / 200 = 1.25.
    p->resizePictureMouseDrag(8, 0, 0, 300, 100, true);
    EXPECT_EQ(p->getPicture().size(), QSize(250, 125));
    EXPECT_EQ(p->scaledWidthFactor, 1.25);
    EXPECT_EQ(p->getWidth(1.0, 0), 250);

    auto free = picture(200, 100);
    // Without proportions each side is limited by itself: 1000 is cut to the page's 468 and 150
    // stays. The slope is then the height over the width shown.
    free->resizePictureMouseDrag(8, 0, 0, 1000, 150, false);
    EXPECT_EQ(free->getPicture().size(), QSize(468, 150));
    EXPECT_DOUBLE_EQ(free->slope, 150.0 / 468.0);
    free->resizePictureMouseDrag(0, 0, 0, 10, 10, false);
    EXPECT_EQ(free->getPicture().size(), QSize(468, 150)) << "no handle, no change";
    free->resizePictureMouseDrag(8, 0, 0, 200, 100, false);
    EXPECT_TRUE(free->getScaledPicture().isNull()) << "back at the display size";
    EXPECT_EQ(free->getPicture().size(), QSize(200, 100));

    // The mouse is in display coordinates: the display position moves it on the page.
    control.xDisplayPosition = 50;
    auto scrolled = picture(200, 100);
    // The position on the page is 250 + 50 = 300, which the right edge takes as the new width.
    scrolled->resizePictureMouseDrag(5, 0, 0, 250, 0, false);
    EXPECT_EQ(scrolled->getPicture().width(), 300);
}

TEST_F(RXPictureTest, limits) {
    auto p = picture(300, 100);
    qint64 w = 5, h = 1;
    // In proportion the result keeps 3:1 and may leave the height at 1. The floor for that side
    // comes only with createNewPicture, which makes 3 × 3 of it.
    p->checkDimensions(w, h, 468, 648, true);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(RXPicture::createNewPicture(w, h).size(), QSize(3, 3));

    // In proportion the tighter limit decides: 1000 × 2000 within 600 × 300 would still be 1200
    // high at full width, so the height goes to 300 and the width to 150. Free sides are limited
    // one by one, 2 × 700 giving 3 × 300. A limit of 0 or below on either side leaves the size as
    // given, even with proportions kept.
    const struct {
        int pw, ph;
        qint64 w, h, maxW, maxH;
        bool keep;
        qint64 ew, eh;
    } cases[] = {
        {100, 400, 100, 400, 600, 300, true, 75, 300}, {1000, 2000, 1000, 2000, 600, 300, true, 150, 300},
        {100, 100, 2, 700, 600, 300, false, 3, 300},   {100, 100, 50, 60, 0, 300, true, 50, 60},
        {100, 100, 50, 60, 600, -1, false, 50, 60},    {200, 100, 1000, 500, 600, 700, true, 600, 300},
    };
    for (const auto& c : cases) {
        auto item = picture(c.pw, c.ph);
        qint64 cw = c.w, ch = c.h;
        item->checkDimensions(cw, ch, c.maxW, c.maxH, c.keep);
        EXPECT_EQ(cw, c.ew) << c.pw << "x" << c.ph;
        EXPECT_EQ(ch, c.eh) << c.pw << "x" << c.ph;
    }
    // Zero, negative and huge sides must still give an image: at least 3 pixels wide, and at most
    // 128 MB at 4 bytes a pixel.
    for (qint64 side : {qint64(0), qint64(-5), qint64(1000000000000)}) {
        const QImage made = RXPicture::createNewPicture(side, side);
        EXPECT_GE(made.width(), 3);
        // Widened before multiplying, so that the byte count cannot overflow an int.
        EXPECT_LE(qint64(made.width()) * made.height() * 4, qint64(128) * 1024 * 1024);
    }
}

TEST_F(RXPictureTest, settingASizeAndGoingBack) {
    auto p = picture(40, 20);
    p->setPictureSize(80, 30);
    EXPECT_EQ(p->getPicture().size(), QSize(80, 30));
    EXPECT_EQ(p->getPicture().pixel(40, 15), 0xFFFF0000u) << "drawn from the display picture";
    EXPECT_DOUBLE_EQ(p->slope, 30.0 / 80.0);
    p->resetSize();
    EXPECT_TRUE(p->getScaledPicture().isNull());
    EXPECT_EQ(p->getWidth(1.0, 0), 40);
    // A size of zero shows the 3 × 3 floor, yet the slope is 20 / 40 = 0.5, the picture's own, and
    // not the 1.0 of the square shown.
    p->setPictureSize(0, 0);
    EXPECT_EQ(p->getPicture().size(), QSize(3, 3));
    EXPECT_DOUBLE_EQ(p->slope, 0.5);
}

TEST_F(RXPictureTest, aNewDisplayScaleRebuildsThePictures) {
    auto p = picture(10, 10);
    p->setPictureSize(20, 10);
    control.displayScale = 3.0;
    // Changing the control's scale does not reach pictures already made; this call rebuilds them.
    // The display picture becomes 10 × 3 = 30 a side, and the scaled one keeps its factors of 2
    // and 1, giving 60 × 30. Its last pixel is red, so it is filled to the edge.
    p->callScaleChanged();
    EXPECT_EQ(p->display.size(), QSize(30, 30));
    EXPECT_EQ(p->getPicture().size(), QSize(60, 30));
    EXPECT_EQ(p->getPicture().pixel(59, 29), 0xFFFF0000u);
}

// What the XML and RTF forms of a picture of width × height shown at shownWidth ×
// shownHeight state, written at a zoom.
class RXPictureAtAZoomTest : public RXPictureTest {
protected:
    RXPictureAtAZoomTest() { control.allowPictures = true; }

    // Sets the zoom before making the picture and leaves it set on the control, so whatever the
    // caller writes next is written at that zoom. The shown size is in points. A size equal to the
    // source's is not set, which leaves such a picture without a scaled one.
    std::shared_ptr<RXPicture> shownAt(int width, int height, qint64 shownWidth, qint64 shownHeight, double zoom) {
        control.displayScale = zoom;
        auto p = picture(width, height);
        if (shownWidth != width || shownHeight != height)
            p->setPictureSize(shownWidth, shownHeight);
        return p;
    }
    // The element is written to text and parsed again, so the tests see what a saved file would
    // hold. It is returned by value, as the parsed tree is not kept.
    XmlElement xmlOf(RXPicture& p) {
        XmlElement paragraph(QStringLiteral("RXParagraph"));
        p.getXML(paragraph);
        return *XmlElementTree::read(XmlElementTree::write(paragraph)).child(0);
    }
    // Puts the picture in the document's first paragraph and writes the whole document at the
    // control's current scale.
    QByteArray rtfOf(const std::shared_ptr<RXPicture>& p) {
        paragraphWith(0, {p});
        return document->getRTF();
    }
    // Loads the RTF into the fixture's document and returns the first picture of its first
    // paragraph, or null when there is none, which the caller has to check.
    std::shared_ptr<RXPicture> readRtf(const QByteArray& rtf) {
        document->setRTF(rtf);
        const auto paragraph = document->getParagraph(0);
        for (qint64 i = 0; i < paragraph->getItemCount(); ++i)
            if (auto p = std::dynamic_pointer_cast<RXPicture>(paragraph->getItem(i)))
                return p;
        return nullptr;
    }
};

// A picture's size in points is the same whatever the zoom it is made, read or written at:
// the zoom decides only its pixels on screen.
TEST_F(RXPictureAtAZoomTest, aPicturesSizeInPointsIsTheSameAtEveryZoom) {
    // These forms are written once at zoom 1 and read below at each zoom; the last two paths go
    // the other way, written at the zoom and read at 1.
    const XmlElement stated = xmlOf(*shownAt(33, 21, 40, 25, 1.0));
    // 15 / 11 times 11 falls short of 15 in floating point.
    const XmlElement statedOddly = xmlOf(*shownAt(11, 9, 15, 12, 1.0));
    const QByteArray rtf = rtfOf(shownAt(33, 21, 33, 21, 1.0));
    // One way of coming by a picture, with the size in points it must have at whatever zoom it is
    // made.
    struct Path {
        const char* name;
        std::function<std::shared_ptr<RXPicture>(double zoom)> make;
        qint64 width;
        qint64 height;
    };
    const Path paths[] = {
        {"a picture of 33 x 21", [&](double) { return picture(33, 21); }, 33, 21},
        {"a picture wider than the page", [&](double) { return picture(1000, 100); }, 468, 47},
        {"a size set in points", [&](double zoom) { return shownAt(33, 21, 40, 25, zoom); }, 40, 25},
        {"XML stating 40 x 25", [&](double) { return std::make_shared<RXPicture>(&control, stated, true); }, 40, 25},
        {"XML stating 15 x 12", [&](double) { return std::make_shared<RXPicture>(&control, statedOddly, true); },
         15, 12},
        {"RTF of a picture of 33 x 21", [&](double) { return readRtf(rtf); }, 33, 21},
        {"a picture fitted by half",
         [&](double) {
             auto p = picture(100, 50);
             p->scalePicture(0.5);
             return p;
         },
         50, 25},
        {"XML written at the zoom, read at 1",
         [&](double zoom) {
             // The element has to be written before the scale goes back to 1, or the zoom would
             // play no part in it.
             const XmlElement element = xmlOf(*shownAt(33, 21, 40, 25, zoom));
             control.displayScale = 1.0;
             return std::make_shared<RXPicture>(&control, element, true);
         },
         40, 25},
        {"RTF written at the zoom, read at 1",
         [&](double zoom) {
             const QByteArray written = rtfOf(shownAt(33, 21, 40, 25, zoom));
             control.displayScale = 1.0;
             return readRtf(written);
         },
         40, 25},
    };
    // Fractional zooms show a size wrongly derived from pixels: 33 points at 1.25 are 41.25, shown
    // as 41, and 41 / 1.25 = 32.8 would come back as 32.
    const double zooms[] = {1.0, 1.25, 1.5, 2.0, 0.75, 3.0};
    for (const Path& path : paths) {
        for (const double zoom : zooms) {
            SCOPED_TRACE(testing::Message() << path.name << " at zoom " << zoom);
            control.displayScale = zoom;
            const auto p = path.make(zoom);
            ASSERT_TRUE(p);
            qint64 width = 0;
            qint64 height = 0;
            p->getCurrentSize(width, height);
            EXPECT_EQ(width, path.width);
            EXPECT_EQ(height, path.height);
            // Read back from the control because the paths that write at the zoom have set it to 1
            // by now.
            const double s = control.displayScale;
            // As a change of zoom shows it.
            EXPECT_EQ(p->getPicture().width(), std::max(3, int(double(path.width) * s)));
            // Pixels are cut, not rounded: 25 points at 0.75 are 18.75 and show as 18.
            EXPECT_EQ(p->getPicture().height(), std::max(3, int(double(path.height) * s)));
            const XmlElement again = xmlOf(*p);
            // Cutting the fraction is strict below and lenient above: a stated 14.99 would count
            // as 14 and fail, while a small excess over 15 passes.
            EXPECT_EQ(std::trunc(XmlElementTree::toNumber(again.attribute(u"sw"))), double(path.width));
            EXPECT_EQ(std::trunc(XmlElementTree::toNumber(again.attribute(u"sh"))), double(path.height));
        }
    }
}

// Fitting makes a new source from the old one, not from what the zoom shows of it: at a small
// zoom it would keep that zoom's few pixels for good, at a large one it would smooth them.
TEST_F(RXPictureAtAZoomTest, aPictureFittedKeepsThePixelsOfItsSourceAtEveryZoom) {
    // With single pixels alternating, the result depends on exactly which pixels were sampled. A
    // flat colour would compare equal even if the fitting had started from the zoomed picture.
    QImage checkerboard(100, 50, QImage::Format_RGB32);
    for (int y = 0; y < checkerboard.height(); ++y)
        for (int x = 0; x < checkerboard.width(); ++x)
            checkerboard.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    const auto fittedAt = [&](double zoom) {
        control.displayScale = zoom;
        RXPicture p(&control, checkerboard, true, false);
        p.scalePicture(0.5);
        return p.getOriginalPicture();
    };
    const QImage small = fittedAt(0.75);
    EXPECT_EQ(small.size(), QSize(50, 25));
    // Images are compared pixel by pixel, so the result at each zoom must be identical and not
    // merely of equal size.
    EXPECT_EQ(small, fittedAt(3.0));
    EXPECT_EQ(small, fittedAt(1.0));
}

TEST_F(RXPictureTest, cursorIsSetOnlyWhenItChanges) {
    auto p = picture(10, 10);
    p->setCursor(Qt::SizeFDiagCursor);
    EXPECT_EQ(control.MouseCursor(), std::optional<Qt::CursorShape>(Qt::SizeFDiagCursor));
    EXPECT_EQ(p->getCurrentCursor(), std::optional<Qt::CursorShape>(Qt::SizeFDiagCursor));
    // The control already shows this cursor, so the second picture's call has nothing to change
    // and the picture records no cursor of its own.
    control.mouseCursor = Qt::SizeHorCursor;
    auto other = picture(10, 10);
    other->setCursor(Qt::SizeHorCursor);
    EXPECT_FALSE(other->getCurrentCursor().has_value());
}

} // namespace
