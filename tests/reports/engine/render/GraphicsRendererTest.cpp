/*
 * Draws pages of items into small pictures and checks single pixels for edges, pens, fills, group
 * offsets and clipping. The fixture's draw puts the items on a page, paints it through a
 * GraphicsRenderer over a grey surround and notes the style depth left at the end. Text is checked
 * by looking for the columns that hold dark pixels, with a fixed measurer installed where a line's
 * width must be known beforehand. Cutting text to a width is also tested by itself, without
 * painting.
 */
#include "reports/engine/render/GraphicsRenderer.h"
#include "reports/engine/model/Document.h"
#include "reports/engine/model/GroupItem.h"
#include "reports/engine/model/ImageItem.h"
#include "reports/engine/model/LineItem.h"
#include "reports/engine/model/OvalItem.h"
#include "reports/engine/model/PXR_Pagrin.h"
#include "reports/engine/model/Page.h"
#include "reports/engine/model/RTFTextItem.h"
#include "reports/engine/model/RectItem.h"
#include "reports/engine/model/RoundRectItem.h"
#include "reports/engine/model/TextItem.h"
#include "reports/engine/render/RecordingDynaPDF.h"
#include "reports/engine/text/TextLineLayout.h"
#include "support/FixedTextMeasurer.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <limits>

using namespace PXR_Pagrin;

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0);
// Differs from the page's white, so a pixel that the page did not cover can be recognised. Its
// grey of 197 lies above the limit of 128 in inkColumns, so the surround never counts as ink.
const QRgb kSurround = qRgb(0xC5, 0xC5, 0xC5);

class ScreenTest : public ::testing::Test {
protected:
    // The page drawn alone, as the viewer draws it, into a picture of the page's size.
    QImage draw(const std::vector<ItemPtr>& items, double scale = 1, double width = 200, double height = 200,
                const StyleSetPtr& pageStyle = nullptr) {
        Page page(width, height, pageStyle ? pageStyle : std::make_shared<StyleSet>());
        for (const ItemPtr& item : items)
            page.Append(item);
        // The size is rounded up and four spare pixels are added, so there is surround to the
        // right of the page and below it, where drawing past the page's edge would show.
        QImage image(int(std::ceil(width * scale)) + 4, int(std::ceil(height * scale)) + 4,
                     QImage::Format_RGB32);
        image.fill(kSurround);
        QPainter painter(&image);
        GraphicsRenderer renderer(&painter);
        View view;
        view.Scale = scale;
        Render(&page, &renderer, view);
        // Read once the page is finished, when the style sets of its groups should be off the
        // renderer's stack again. Tests with a page style or nested groups expect 0 here.
        mDepth = renderer.StyleDepth();
        return image;
    }
    // The default fill is fully transparent, so unless a test passes a colour just the outline is
    // drawn and the page shows inside it.
    static std::shared_ptr<RectItem> rect(double l, double t, double w, double h, quint32 fill = 0xFF000000) {
        auto item = std::make_shared<RectItem>(l, t, w, h);
        item->Style()->FillColor(Colour{fill});
        return item;
    }
    static std::shared_ptr<TextItem> text(const QString& s, double l, double t, double w, double h) {
        return std::make_shared<TextItem>(s, l, t, w, h);
    }
    // Columns that hold ink in rows [top, bottom).
    static std::pair<int, int> inkColumns(const QImage& image, int top, int bottom, int left = 0,
                                          int right = -1) {
        // A negative right means up to the picture's own width.
        if (right < 0)
            right = image.width();
        // Both stay -1 when no column in the range holds ink, and tests compare with that to show
        // that an area is empty.
        int first = -1;
        int last = -1;
        for (int x = left; x < right; ++x)
            for (int y = top; y < bottom; ++y)
                if (qGray(image.pixel(x, y)) < 128) {
                    // The first inked column is kept while the last moves on with each later one.
                    // One dark pixel settles a column, so its remaining rows are skipped.
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }
    // The thickness of the outline at the left edge of a box starting at x, on row y.
    static int penAt(const QImage& image, int x, int y) {
        // Counts pixels of exactly black, so the box's inside must have another colour; with a
        // black fill the count would run on across the whole box.
        int n = 0;
        while (image.pixel(x + n, y) == kBlack)
            ++n;
        return n;
    }

    std::size_t mDepth = 0;
};

TEST_F(ScreenTest, RectanglesCoverTheWholePixelsTheyTouch) {
    // Near edges round down and far edges round up. The box from 10.2 to 10.3 thus becomes 10 to
    // 11, one full column, and by the same rule 30.5 to 30.5 becomes 30 to 31. The row below the
    // box, 30, stays white because 10 + 20 is a whole number.
    const QImage image = draw({rect(10.2, 10, 0.1, 20), rect(20, 10, 0, 20), rect(30.5, 10, 0, 20)});
    EXPECT_EQ(image.pixel(10, 15), kBlack);
    EXPECT_EQ(image.pixel(9, 15), kWhite);
    EXPECT_EQ(image.pixel(11, 15), kWhite);
    EXPECT_EQ(image.pixel(10, 29), kBlack);
    EXPECT_EQ(image.pixel(10, 30), kWhite);
    // Width 0 on a pixel edge draws nothing; between two pixels, one pixel.
    EXPECT_EQ(image.pixel(19, 15), kWhite);
    EXPECT_EQ(image.pixel(20, 15), kWhite);
    EXPECT_EQ(image.pixel(30, 15), kBlack);
    // The page is white exactly over its own size.
    EXPECT_EQ(image.pixel(199, 199), kWhite);
    EXPECT_EQ(image.pixel(200, 200), kSurround);
}

TEST_F(ScreenTest, OutlinesLieInsideTheirBoxWithThePensWidth) {
    struct Case {
        double lineWidth;
        double scale;
        int pen;
    };
    // No pen is thinner than one pixel, so widths of 0, 0.5 and -2 all give 1. A width of 1 at
    // scale 2.5 comes to 2.5 pixels and is drawn as 3.
    for (const Case c : {Case{0, 1, 1}, Case{0.5, 1, 1}, Case{1, 2.5, 3}, Case{-2, 1, 1}}) {
        auto box = rect(10, 10, 40, 40);
        box->Style()->LineWidth(c.lineWidth);
        const QImage image = draw({box}, c.scale);
        const int x = int(10 * c.scale);
        EXPECT_EQ(penAt(image, x, int(30 * c.scale)), c.pen) << c.lineWidth << " at " << c.scale;
        EXPECT_EQ(image.pixel(x - 1, int(30 * c.scale)), kWhite);
        // The far edge's pen ends on the box's last pixel.
        const int right = int(50 * c.scale) - 1;
        EXPECT_EQ(image.pixel(right, int(30 * c.scale)), kBlack);
        EXPECT_EQ(image.pixel(right + 1, int(30 * c.scale)), kWhite);
        // Shows that the right pen is no thicker than the left one. At scale 2.5 the box ends at
        // column 124 and a pen of 3 takes 122 to 124, so 121 must show the page.
        EXPECT_EQ(image.pixel(right - c.pen, int(30 * c.scale)), kWhite);
    }
}

TEST_F(ScreenTest, OnlyAFullyTransparentFillLeavesTheInsideEmpty) {
    // The first byte counts transparency: 0xFF leaves the page as it is, 0xFE is one step short of
    // that and must still tint it, and 0x00 is solid.
    const QImage image = draw({rect(10, 10, 40, 40, 0xFF00FF00), rect(60, 10, 40, 40, 0xFE00FF00),
                               rect(110, 10, 40, 40, 0x0000FF00), rect(10, 60, 40, 40, 0x80FF0000)});
    EXPECT_EQ(image.pixel(30, 30), kWhite);
    EXPECT_NE(image.pixel(80, 30), kWhite);
    EXPECT_EQ(image.pixel(130, 30), qRgb(0, 255, 0));
    // Half transparent red over the white page.
    const QColor half(image.pixel(30, 80));
    EXPECT_EQ(half.red(), 255);
    // Transparency 0x80 lets about half of the white through, so green comes to about half of 255.
    // Red stays at 255 because both the fill and the page have it in full.
    EXPECT_NEAR(half.green(), 127, 2);
}

TEST_F(ScreenTest, ThePageIsWhiteWhateverItsStyleSays) {
    auto style = std::make_shared<StyleSet>();
    style->FillColor(Colour{0x00FF0000});
    const QImage image = draw({}, 1, 100, 100, style);
    EXPECT_EQ(image.pixel(50, 50), kWhite);
    EXPECT_EQ(mDepth, 0u);
}

TEST_F(ScreenTest, GroupsAddTheirOriginsAndTheCascadeRunsThroughThem) {
    auto outer = std::make_shared<GroupItem>(10, 20);
    auto inner = std::make_shared<GroupItem>(5, 5);
    inner->Style()->FillColor(Colour{0x00FF0000});
    // Has no fill of its own, so the red found inside it can come from nowhere but the inner
    // group's style.
    inner->Append(std::make_shared<RectItem>(1, 1, 4, 4));
    outer->Append(inner);
    const QImage image = draw({outer});
    // The origins add up to 10 + 5 + 1 = 16 across and 20 + 5 + 1 = 26 down, so the 4 by 4 box
    // takes columns 16 to 19 and rows 26 to 29, its outline included.
    EXPECT_EQ(image.pixel(16, 26), kBlack);
    EXPECT_EQ(image.pixel(15, 25), kWhite);
    EXPECT_EQ(image.pixel(18, 28), kRed);
    EXPECT_EQ(image.pixel(19, 29), kBlack);
    EXPECT_EQ(image.pixel(20, 30), kWhite);
    EXPECT_EQ(mDepth, 0u);
}

TEST_F(ScreenTest, LinesRoundDownAndTheirPenRunsRightAndDown) {
    auto thick = std::make_shared<LineItem>(10, 50, 30, 50);
    // The pen of 3 extends from each point instead of lying around it: the line from 10 to 30 at
    // row 50 covers columns 10 to 32 and rows 50 to 52, and row 49 stays white.
    thick->Style()->LineWidth(3);
    // Both ends round down to (100, 100). A line without length must still leave its one pixel.
    auto dot = std::make_shared<LineItem>(100.7, 100.7, 100.2, 100.2);
    const QImage image = draw({std::make_shared<LineItem>(0, 0, 10.9, 10.9), thick, dot});
    EXPECT_EQ(image.pixel(0, 0), kBlack);
    EXPECT_EQ(image.pixel(5, 5), kBlack);
    EXPECT_EQ(image.pixel(10, 10), kBlack);
    EXPECT_EQ(image.pixel(11, 11), kWhite);
    EXPECT_EQ(image.pixel(10, 50), kBlack);
    EXPECT_EQ(image.pixel(32, 52), kBlack);
    EXPECT_EQ(image.pixel(33, 50), kWhite);
    EXPECT_EQ(image.pixel(10, 53), kWhite);
    EXPECT_EQ(image.pixel(10, 49), kWhite);
    EXPECT_EQ(image.pixel(100, 100), kBlack);
    EXPECT_EQ(image.pixel(101, 101), kWhite);
}

TEST_F(ScreenTest, OvalsAndRoundedCornersStayInsideTheirBox) {
    auto oval = std::make_shared<OvalItem>(10, 10, 40, 40);
    oval->Style()->FillColor(Colour{0x00FF0000});
    auto round = std::make_shared<RoundRectItem>(60, 10, 40, 40, 20, 20);
    round->Style()->FillColor(Colour{0x00FF0000});
    const QImage image = draw({oval, round});
    EXPECT_EQ(image.pixel(30, 30), kRed);
    // One pixel in from the box's corner the page still shows, because the curve passes further
    // inside; a plain rectangle would have its fill there.
    EXPECT_EQ(image.pixel(11, 11), kWhite);
    EXPECT_EQ(image.pixel(30, 10), kBlack);
    EXPECT_EQ(image.pixel(30, 9), kWhite);
    EXPECT_EQ(image.pixel(80, 30), kRed);
    EXPECT_EQ(image.pixel(61, 11), kWhite);
    EXPECT_EQ(image.pixel(80, 10), kBlack);
    // The box runs from 60 to 100, so its outline ends on column 99 and column 100 belongs to the
    // page.
    EXPECT_EQ(image.pixel(99, 30), kBlack);
    EXPECT_EQ(image.pixel(100, 30), kWhite);
}

TEST_F(ScreenTest, APictureIsStretchedOverItsBox) {
    auto picture = std::make_shared<QImage>(100, 50, QImage::Format_RGB32);
    picture->fill(Qt::red);
    // At scale 2 the box covers pixels 20 to 59 each way. The picture is twice as wide as high,
    // yet it fills the square completely, so its proportions are not kept. The item without a
    // picture leaves its place white.
    const QImage image = draw({std::make_shared<ImageItem>(picture, 10, 10, 20, 20),
                               std::make_shared<ImageItem>(nullptr, 50, 10, 20, 20)},
                              2);
    EXPECT_EQ(image.pixel(20, 20), kRed);
    EXPECT_EQ(image.pixel(59, 59), kRed);
    EXPECT_EQ(image.pixel(60, 60), kWhite);
    EXPECT_EQ(image.pixel(19, 19), kWhite);
    EXPECT_EQ(image.pixel(120, 40), kWhite);

    // One pixel fills its whole box; a transparent picture leaves the page as it was.
    auto dot = std::make_shared<QImage>(1, 1, QImage::Format_ARGB32);
    dot->fill(Qt::blue);
    auto clear = std::make_shared<QImage>(50, 50, QImage::Format_ARGB32);
    clear->fill(Qt::transparent);
    const QImage more = draw({std::make_shared<ImageItem>(dot, 10, 10, 30, 30),
                              std::make_shared<ImageItem>(clear, 50, 10, 30, 30)});
    // Both corner pixels must be pure blue: enlarging a single pixel must not blend its edges with
    // the page.
    EXPECT_EQ(more.pixel(10, 10), qRgb(0, 0, 255));
    EXPECT_EQ(more.pixel(39, 39), qRgb(0, 0, 255));
    EXPECT_EQ(more.pixel(60, 20), kWhite);
}

TEST_F(ScreenTest, NumbersTheDeviceCannotHoldDrawNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto thick = rect(10, 10, 10, 10);
    thick->Style()->LineWidth(1e300);
    auto nanPen = std::make_shared<LineItem>(0, 0, 10, 10);
    nanPen->Style()->LineWidth(nan);
    // Puts NaN, infinity and 1e300 into positions, sizes, pens and corner radii in turn. All these
    // items share one page, so the drawing must get past them to reach the item added last.
    std::vector<ItemPtr> items{rect(nan, 10, 10, 10),
                               rect(10, inf, 10, 10),
                               rect(1e300, 0, 10, 10),
                               rect(-1e300, -1e300, 1e300, 1e300, 0x00FF0000),
                               thick,
                               nanPen,
                               std::make_shared<LineItem>(nan, 0, 10, 10),
                               std::make_shared<RoundRectItem>(0, 0, 10, 10, inf, nan),
                               text(QStringLiteral("x"), nan, 0, 10, 10),
                               std::make_shared<RTFTextItem>(QStringLiteral("{\\rtf1 x}"), 0, 0, 50, 50)};
    // deep keeps the outermost group while group moves one level in at each turn. After the first,
    // the groups have no offset, so 10,000 levels test the depth of nesting without moving the
    // rectangle.
    auto deep = std::make_shared<GroupItem>(10, 10);
    auto group = deep;
    for (int i = 0; i < 10000; ++i) {
        auto next = std::make_shared<GroupItem>(0, 0);
        group->Append(next);
        group = next;
    }
    group->Append(rect(1, 1, 4, 4));
    items.push_back(deep);
    const QImage image = draw(items);
    EXPECT_EQ(image.pixel(15, 15), kWhite);
    EXPECT_EQ(image.pixel(100, 100), kWhite);
    // The outermost origin of 10 plus the rectangle's own 1 gives 11. Its 4 by 4 outline ends at
    // 14, which is why (15, 15) is white above.
    EXPECT_EQ(image.pixel(11, 11), kBlack); // the rectangle at the bottom of the deep groups
    EXPECT_EQ(image.pixel(12, 12), kWhite);
    // A scale can be just as unusable as an item's numbers. The same items are drawn again, and
    // all that is asked is that nothing is thrown.
    for (double scale : {0.0, -1.0, nan, inf, 1e300}) {
        QImage small(50, 50, QImage::Format_RGB32);
        small.fill(kSurround);
        QPainter painter(&small);
        GraphicsRenderer renderer(&painter);
        View view;
        view.Scale = scale;
        Page page(10, 10);
        for (const ItemPtr& item : items)
            page.Append(item);
        EXPECT_NO_THROW(page.Render(&renderer, view)) << scale;
    }
}

// Holds the fixed measurer without installing it. A test that needs known widths installs it for
// its own duration; the others measure with real fonts.
class TextScreenTest : public ScreenTest {
protected:
    FixedTextMeasurer mFixed;
};

TEST_F(TextScreenTest, NothingIsDrawnWhenTheTextIsTooSmallForTheDevice) {
    auto item = text(QStringLiteral("tiny"), 0, 0, 1000, 1000);
    item->Style()->FillColor(Colour{0x00FF0000});
    item->Border(true);
    // At scale 0.05 a 13-point font is 0.65 pixels high, less than one. The fill and the border
    // are then left out together with the letters, not just the text.
    const QImage tiny = draw({item}, 0.05, 1000, 1000);
    EXPECT_EQ(tiny.pixel(10, 10), kWhite);
    EXPECT_EQ(tiny.pixel(0, 0), kWhite);
    item->Style()->TextSize(0);
    EXPECT_EQ(draw({item}, 1, 100, 100).pixel(10, 10), kWhite);
    // Setting the size back to 13 brings the fill back on the same item, which shows that the text
    // size alone had kept it from being drawn.
    item->Style()->TextSize(13);
    EXPECT_EQ(draw({item}, 1, 100, 100).pixel(60, 60), kRed);
}

TEST_F(TextScreenTest, AlignedLinesStartWhereTheirWidthSays) {
    InstalledTextMeasurer fixed(mFixed);
    // Six characters of a 10-point font measure 30 points: 30 pixels at scale 1.
    struct Case {
        QString align;
        int start;
    };
    // The box runs from 100 to 300. Right alignment starts at 300 - 30 = 270 and centring at 100 +
    // (200 - 30) / 2 = 185. Case does not matter, and unknown words fall back to the left edge.
    for (const Case& c : {Case{QStringLiteral("right"), 270}, Case{QStringLiteral("RIGHT"), 270},
                          Case{QStringLiteral("center"), 185}, Case{QStringLiteral("Center"), 185},
                          Case{QStringLiteral("left"), 100}, Case{QStringLiteral("default"), 100},
                          Case{QString(), 100}, Case{QStringLiteral("justify"), 100}}) {
        auto item = text(QStringLiteral("||||||"), 100, 20, 200, 20);
        item->Style()->TextSize(10);
        // The null string stands for an alignment that was never stored. That differs from a
        // stored unknown word, since reading TextAlign() from such a set throws, and the drawing
        // must still start at the left.
        if (!c.align.isNull())
            item->Style()->Value(StyleKey::TextAlign, c.align);
        const QImage image = draw({item}, 1, 400, 100);
        const auto [first, last] = inkColumns(image, 20, 40);
        // The ink of the first bar begins a little inside its character cell, so up to 3 pixels
        // beyond the computed start are accepted.
        EXPECT_GE(first, c.start) << c.align.toStdString();
        EXPECT_LE(first, c.start + 3) << c.align.toStdString();
        EXPECT_LT(last, 300) << c.align.toStdString();
    }
}

TEST_F(TextScreenTest, EachLineOfAnAlignedTextStaysInItsBox) {
    // The middle line is far wider than the box and has no blank to break at. It must be cut to
    // the width before it is aligned, or it would start left of the box.
    auto item = text(QStringLiteral("nnn\nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn\nnnnnnn"), 50,
                     20, 100, 60);
    item->Style()->TextAlign(TextAlignment::Right);
    const QImage image = draw({item}, 1, 200, 100);
    const int lineHeight = int(TextLineLayout::pointFont(QStringLiteral("Arial"), 13).pointSizeF() * 1.15);
    for (int line = 0; line < 3; ++line) {
        const int top = 20 + line * lineHeight;
        // The three lines are searched in bands of equal height. The last row of each band is left
        // out, so that ink of the next line is less likely to be counted with this one.
        const auto [first, last] = inkColumns(image, top, top + lineHeight - 1);
        ASSERT_GE(first, 0) << line;
        // Right-aligned: every line ends at the box's right edge, none starts left of it.
        EXPECT_GT(first, 50) << line;
        EXPECT_GE(last, 145) << line;
        EXPECT_LT(last, 150) << line;
    }
}

TEST_F(TextScreenTest, TheFirstBaselineIsOneAscentBelowTheTopAndTextIsClipped) {
    auto item = text(QStringLiteral("HHHH HHHH HHHH HHHH"), 20, 20, 60, 100);
    item->WrapLines(true);
    auto clipped = text(QStringLiteral("HHHH\nHHHH\nHHHH"), 120, 20, 60, 20);
    // At scale 2 the first box covers columns 40 to 159 from row 40 down, and the second covers
    // columns 240 to 359 and ends at row 80. The search windows below are these pixel ranges.
    const QImage image = draw({item, clipped}, 2, 200, 200);
    // Capitals' tops lie a little below the box's top; nothing is drawn above it.
    const auto top = inkColumns(image, 40, 44, 40, 160);
    EXPECT_EQ(top.first, -1);
    EXPECT_GE(inkColumns(image, 44, 70, 40, 160).first, 40);
    // The non-wrapping box of three lines shows only what its 20 points hold.
    EXPECT_EQ(inkColumns(image, 80, 120, 240, 360).first, -1);
}

TEST_F(TextScreenTest, ABorderedBoxDrawsItsTextInsideTheBorder) {
    // Forty capitals without a blank are much wider than the 100-point box, so the text would run
    // over the right border if it were not held back.
    auto item = text(QStringLiteral("HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH"), 20, 20, 100, 30);
    item->Border(true);
    item->BorderStyle()->LineWidth(2);
    const QImage image = draw({item}, 1, 200, 100);
    // The stored height of 30 is not what is drawn: the border adds 2 × (2 + 2), making 38. The
    // lower and right limits are therefore taken from Bounds.
    const Rect b = item->Bounds();
    const int right = int(b.Left() + b.Width());
    // The pen is 2: the text starts 4 pixels in and never reaches past the border.
    EXPECT_EQ(image.pixel(20, 30), kBlack);
    EXPECT_EQ(image.pixel(21, 30), kBlack);
    EXPECT_EQ(image.pixel(22, 30), kWhite);
    // The window begins at column 22, just past the left pen, and stops short of the right and
    // bottom ones, so the black border itself is not taken for text.
    const auto [first, last] = inkColumns(image, 24, int(b.Top() + b.Height()) - 3, 22, right - 2);
    EXPECT_GE(first, 24);
    EXPECT_LT(last, right - 2);
}

TEST(FitTextToWidth, CutsEachLineAfterItsLastBlankTabOrHyphenThatFits) {
    FixedTextMeasurer fixed;
    InstalledTextMeasurer installed(fixed);
    const QFont font = TextLineLayout::pointFont(QStringLiteral("Arial"), 10); // 5 points a character
    struct Case {
        const char* name;
        QString text;
        double width;
        QString cut;
    };
    // A width of 40 holds eight characters, so "alpha be" would fit and the cut goes back to just
    // after the blank. Without such a place the line ends at the last character that fits: 22
    // points hold four, "abcd". Lines are cut one by one and their breaks stay, so width 0 turns
    // two lines into a lone line feed.
    const Case cases[] = {
        {"FitsWhole", QStringLiteral("alpha"), 25, QStringLiteral("alpha")},
        {"AfterTheBlank", QStringLiteral("alpha beta"), 40, QStringLiteral("alpha ")},
        {"AfterTheTab", QStringLiteral("alpha\tbeta"), 40, QStringLiteral("alpha\t")},
        {"AfterTheHyphen", QStringLiteral("well-known"), 40, QStringLiteral("well-")},
        {"NoBreakAfterTheLastCharacterThatFits", QStringLiteral("abcdefghij"), 22, QStringLiteral("abcd")},
        {"FirstCharacterTooWide", QStringLiteral("abc"), 4, QString()},
        {"OnlyTheLongLineCut", QStringLiteral("ab\nabcdefgh ij\ncd"), 30, QStringLiteral("ab\nabcdef\ncd")},
        {"LineEndsBecomeLineFeeds", QStringLiteral("ab\r\ncd\ref"), 30, QStringLiteral("ab\ncd\nef")},
        {"EmptyLinesStay", QStringLiteral("\n\n"), 30, QStringLiteral("\n\n")},
        {"WidthZero", QStringLiteral("ab\ncd"), 0, QStringLiteral("\n")},
        {"NegativeWidthStopsAtNothing", QStringLiteral("abc"), -50, QString()},
        {"NotANumber", QStringLiteral("abc"), std::numeric_limits<double>::quiet_NaN(), QString()},
        {"SurrogatePairKeptWhole", QStringLiteral("ab\U0001F600cd"), 14, QStringLiteral("ab")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GraphicsRenderer::FitTextToWidth(font, c.text, c.width), c.cut) << c.name;
}

TEST_F(TextScreenTest, ANonWrappingBoxCutsAtTheSameCharactersAtEveryZoom) {
    // With the real fonts: the cut is measured in points, so the ink's right end scales with
    // the zoom.
    auto item = text(QStringLiteral("Sensor north fence reported a strike"), 10, 10, 120, 20);
    double ends[2];
    int i = 0;
    for (double scale : {0.5, 2.0}) {
        const QImage image = draw({item}, scale, 200, 50);
        // Dividing by the scale turns the last inked column back into points, so the ends found at
        // the two zooms can be compared directly.
        ends[i++] = inkColumns(image, 0, image.height()).second / scale;
    }
    // The next word would add some 50 points.
    EXPECT_NEAR(ends[0], ends[1], 8);
    EXPECT_LT(ends[0], 125);
    EXPECT_LT(ends[1], 125);
    // Arial at 13 is the item's default font and 120 its width, with no zoom in the call. A cut
    // that ends in a blank shows that a whole word was dropped, not part of one.
    const QString cut = GraphicsRenderer::FitTextToWidth(
        TextLineLayout::pointFont(QStringLiteral("Arial"), 13), item->Text(), 120);
    EXPECT_TRUE(cut.endsWith(u' ')) << cut.toStdString();
}

} // namespace
