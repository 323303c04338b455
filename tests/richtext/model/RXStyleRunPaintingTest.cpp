/*
 * Checks how text runs are measured, broken into lines and painted. Apart from the last test, the
 * metrics are simple fixed ones: a character is as wide as the font size, the ascent is 0.8 and
 * the descent 0.2 of it, so expected pixels can be worked out by hand. Widths and ascents are
 * cached inside a run, which makes the order of calls at different scales matter. The last test
 * paints a mixed line with the installed fonts and saves it for viewing.
 */
#include "ModelFixture.h"

#include "platform/paint/SystemColors.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

#include <QPainter>

namespace {

// Fixed metrics that count the widths asked for.
class CountingMeasurer final : public TextMeasurer {
public:
    // Keeps only a reference, so the inner measurer has to outlive this one.
    explicit CountingMeasurer(const TextMeasurer& inner) : mInner(inner) {}
    double width(const QFont& font, const QString& text) const override {
        ++widths;
        return mInner.width(font, text);
    }
    double ascent(const QFont& font) const override { return mInner.ascent(font); }
    double descent(const QFont& font) const override { return mInner.descent(font); }
    double lineSpacing(const QFont& font) const override { return mInner.lineSpacing(font); }
    // Mutable because width() is const and still has to count.
    mutable int widths = 0;

private:
    const TextMeasurer& mInner;
};

class RXStyleRunPainting : public ModelFixture {
protected:
    std::shared_ptr<RXStyleRun> run(const QString& text, qint64 size) {
        auto r = std::make_shared<RXStyleRun>(&control, text, true, -1);
        r->setFontSize(size);
        // Character positions count from 1, and the ranges and line breaks in the tests below rely
        // on that start.
        r->setPosition(1);
        return r;
    }
    // The first row at or below `from` in column `x` that is not white.
    static int firstPaintedRow(const QImage& picture, int x, int from = 0) {
        // Gives -1 when nothing is painted in the column from the given row down.
        for (int y = from; y < picture.height(); ++y)
            if (picture.pixel(x, y) != 0xFFFFFFFFu)
                return y;
        return -1;
    }
};

// At size 10 the ascent is 8, the height 10 and five characters are 50 wide. Positions 2 to 3
// cover two characters, 20 pixels, whatever the horizontal start of 123.
TEST_F(RXStyleRunPainting, metricsAtAScaleAndTheirCaches) {
    auto r = run(QStringLiteral("Hello"), 10);
    EXPECT_EQ(r->getAscent(1.0), 8);
    EXPECT_EQ(r->getHeight(1.0), 10);
    EXPECT_EQ(r->getWidth(1.0, 0), 50);
    EXPECT_EQ(r->getWidth(2, 3, 1.0, 123), 20);
    // The order matters: this request still gets the width cached at scale 1.0. Asking for the
    // ascent next notices the new scale and empties the caches, and only then does the width
    // become 100.
    EXPECT_EQ(r->getWidth(2.0, 0), 50) << "the width cache ignores the scale until a reset";
    EXPECT_EQ(r->getAscent(2.0), 16) << "a new scale empties the caches";
    EXPECT_EQ(r->getWidth(2.0, 0), 100);
    EXPECT_EQ(r->getHeight(2.0), 20);
    r->callScaleChanged();
    EXPECT_TRUE(r->widthCache.isEmpty());
    EXPECT_EQ(r->textAscent, -1.0);
    EXPECT_EQ(r->getDescent(1.0), 2);
}

TEST_F(RXStyleRunPainting, widthsBelowAPixelAndHugeSizesMeasureWithoutHarm) {
    auto tiny = run(QStringLiteral("abc"), 1);
    EXPECT_EQ(tiny->getWidth(0.4, 0), 0) << "a size that rounds below one pixel measures 0";
    EXPECT_EQ(tiny->getAscent(0.4), 0);
    auto huge = run(QStringLiteral("abc"), 1000000000000);
    // The exact width is left open; the check is that a huge size does not turn it negative.
    EXPECT_GE(huge->getWidth(1.0, 0), 0);
    auto empty = run(QString(), 10);
    EXPECT_EQ(empty->getWidth(1.0, 0), 0);
    // An end before the start stands for an empty range.
    EXPECT_EQ(empty->getWidth(1, 0, 1.0, 0), 0);
    EXPECT_EQ(empty->widthCache.size(), 1) << "the empty range is cached like any other";
}

// Only the first 21 ranges are stored. Later ones are still measured correctly, at 22 * 10 = 220
// pixels, but anew each time, so three requests raise the count from 21 to 24.
TEST_F(RXStyleRunPainting, theWidthCacheStopsGrowingAt21Ranges) {
    // Declared before the object that installs it, so it is destroyed after it.
    CountingMeasurer counting(measurer);
    InstalledTextMeasurer counted(counting);
    auto r = run(QString(40, QLatin1Char('w')), 10);
    for (qint64 last = 1; last <= 21; ++last)
        r->getWidth(1, last, 1.0, 0);
    EXPECT_EQ(counting.widths, 21);
    EXPECT_EQ(r->widthCache.size(), 21);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r->getWidth(1, 22, 1.0, 0), 220);
    EXPECT_EQ(counting.widths, 24) << "the 22nd range is measured on every request";
    for (qint64 last = 1; last <= 21; ++last)
        r->getWidth(1, last, 1.0, 0);
    EXPECT_EQ(counting.widths, 24) << "the first 21 answer from the cache";
}

// Positions 1 to 3 hold abc, 4 a space, 5 to 9 defgh, 10 and 11 spaces, 12 and 13 ij. A line ends
// at the last word that fits, and the spaces after it go along even beyond the width: 30 pixels
// from 1 gives 4, and 50 from 5 gives 11. If no whole word fits, the start comes back.
TEST_F(RXStyleRunPainting, seekEndPositionWithTenPixelCharacters) {
    auto r = run(QStringLiteral("abc defgh  ij"), 10);
    const struct {
        qint64 start;
        qint64 width;
        qint64 expected;
    } cases[] = {
        {1, 0, 1},    {1, -5, 1},
        {1, 30, 4},   {1, 35, 4},
        {1, 40, 4},   {1, 45, 4},
        {1, 9, 1},    {5, 50, 11},
        {5, 55, 11},  {5, 60, 11},
        {5, 10, 5},   {1, 1000, 14},
        {12, 20, 13}, {1, 1000000000000, 14},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r->seekEndPosition(c.start, c.width), c.expected) << c.start << " " << c.width;
    // Text of no width fits whatever the width.
    auto marks = run(QString(3, QChar(0x0301)), 10);
    EXPECT_EQ(marks->seekEndPosition(1, 10), 3);
}

// A superscript hangs from the ascent of the original size: 12 - 8 = 4 rows up puts its baseline
// at 96. A subscript sits on the original descent: 4 - 2 = 2 rows down gives 102. The underlines
// follow one row below, at 97 and 103, against 101 for normal text.
TEST_F(RXStyleRunPainting, decorationsFollowTheScriptLevelsBaseline) {
    QImage picture(200, 140, QImage::Format_RGB32);
    picture.fill(Qt::white);
    auto super = run(QStringLiteral("ab"), 10);
    super->originalFontSize = 15; // ascent 12 at that size
    super->scriptLevel = 1;
    super->underline = true;
    auto sub = run(QStringLiteral("ab"), 10);
    sub->originalFontSize = 20; // descent 4 at that size
    sub->scriptLevel = -1;
    sub->underline = true;
    auto normal = run(QStringLiteral("ab"), 10);
    normal->underline = true;
    {
        QPainter g(&picture);
        super->drawForeground(&g, 0, 10, 100, 0, 200, 0, 0, false, 1.0);
        sub->drawForeground(&g, 0, 60, 100, 0, 200, 0, 0, false, 1.0);
        normal->drawForeground(&g, 0, 110, 100, 0, 200, 0, 0, false, 1.0);
    }
    savePicture(picture);
    // The underline lies one row under the baseline the text was drawn on.
    EXPECT_EQ(firstPaintedRow(picture, 29, 90), 97);
    EXPECT_EQ(firstPaintedRow(picture, 79, 90), 103);
    EXPECT_EQ(firstPaintedRow(picture, 129, 90), 101);
    EXPECT_EQ(super->fontSize(), 10) << "measuring at the original size gives the size back";
}

TEST_F(RXStyleRunPainting, onScreenTheDisplayScaleRulesInPrintThePassedScale) {
    control.displayScale = 2.0;
    auto r = run(QStringLiteral("abc"), 10);
    r->underline = true;
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter g(&picture);
        // The passed scale of 5.0 has no effect on screen; the control's display scale of 2.0
        // decides.
        r->drawForeground(&g, 0, 0, 30, 0, 200, 0, 0, false, 5.0);
    }
    savePicture(picture);
    // 3 characters at 20 pixels: the underline covers 0..60.
    EXPECT_NE(picture.pixel(60, 31), 0xFFFFFFFFu);
    EXPECT_EQ(picture.pixel(61, 31), 0xFFFFFFFFu);

    picture.fill(Qt::white);
    // Drops the metrics cached at the screen scale, since cached widths do not notice a new scale
    // by themselves.
    r->reset();
    {
        QPainter g(&picture);
        r->drawForeground(&g, 0, 0, 30, 0, 200, 0, 0, true, 4.0);
    }
    // 3 characters at 40 pixels; a 3-pixel pen from row 38.
    EXPECT_NE(picture.pixel(120, 38), 0xFFFFFFFFu);
    EXPECT_EQ(picture.pixel(121, 38), 0xFFFFFFFFu);
    EXPECT_EQ(firstPaintedRow(picture, 119, 31), 38);
}

// A link is underlined in its link colour without the run's own underline being set. An opacity of
// 40 percent gives alpha 255 * 0.4 = 102, or 0x66.
TEST_F(RXStyleRunPainting, linkColourWithOpacityAndPlainRunsDoNotMeasureWhilePainting) {
    auto link = run(QStringLiteral("ab"), 10);
    link->ChangeHyperLink(QStringLiteral("http://x/"), false);
    link->ChangeHyperLinkColor(0x00AA00, 0xFF0000, 0x800080, 0xC0C0C0, true, true, true, true);
    QImage picture(100, 40, QImage::Format_ARGB32);
    // On a transparent ground the pixels keep the alpha they were painted with, so the opacity can
    // be read back.
    picture.fill(Qt::transparent);
    {
        QPainter g(&picture);
        link->drawForeground(&g, 0, 0, 20, 0, 100, 0, 0, false, 1.0);
        link->ChangeOpacity(40);
        link->drawForeground(&g, 0, 50, 20, 0, 100, 0, 0, false, 1.0);
    }
    savePicture(picture);
    // Opaque colours have a zero top byte in this form; translucent ones carry their alpha there.
    EXPECT_EQ(SystemColors::toSystemValue(QColor::fromRgba(picture.pixel(5, 21))), 0x0000AA00u);
    EXPECT_EQ(SystemColors::toSystemValue(QColor::fromRgba(picture.pixel(55, 21))), 0x6600AA00u);

    CountingMeasurer counting(measurer);
    InstalledTextMeasurer counted(counting);
    auto plain = run(QStringLiteral("plain"), 10);
    // Left unfilled because its pixels are never read; only the number of width requests counts.
    QImage other(100, 40, QImage::Format_RGB32);
    QPainter g(&other);
    plain->drawForeground(&g, 0, 0, 20, 0, 100, 0, 0, false, 1.0);
    // Without an underline or other decoration, the run is painted without asking for its width.
    EXPECT_EQ(counting.widths, 0);
}

TEST_F(RXStyleRunPainting, misspellingsAreMarkedOnScreenOnly) {
    auto r = run(QStringLiteral("wrod"), 10);
    r->misspelled = true;
    QImage picture(100, 40, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter g(&picture);
        r->drawForeground(&g, 0, 5, 20, 0, 100, 0, 0, false, 1.0);
        r->drawForeground(&g, 0, 5, 20, 0, 100, 0, 0, true, 1.0);
    }
    savePicture(picture);
    // The run is drawn once for the screen and once for print, yet one mark is expected. Stopping
    // here on a wrong count also keeps first() from running on an empty list.
    ASSERT_EQ(control.misspelledMarks.size(), 1);
    const auto mark = control.misspelledMarks.first();
    // Four characters of 10 pixels from x 5 end at 45, and the mark lies one row below the
    // baseline at 20.
    EXPECT_EQ(QList<int>({mark.x1, mark.y1, mark.x2, mark.y2}), QList<int>({5, 21, 45, 21}));
    EXPECT_EQ(picture.pixel(45, 22), 0xFFFF7F7Fu);
}

TEST_F(RXStyleRunPainting, backgroundAndSelectionOfARun) {
    auto r = run(QStringLiteral("abcd"), 10);
    r->changeBackgroundColor(0x0000FF);
    QImage picture(100, 40, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter g(&picture);
        // The fill is as wide as the text, columns 10 to 49, and not as wide as the limit of 60.
        // Its rows come from the top of 2 and the height of 30, so the 999 must not move it.
        r->drawBackground(&g, 10, 999, 0, 60, 2, 30, false, 1.0);
    }
    EXPECT_EQ(picture.pixel(49, 2), 0xFF0000FFu);
    EXPECT_EQ(picture.pixel(50, 2), 0xFFFFFFFFu);
    EXPECT_EQ(picture.pixel(49, 31), 0xFF0000FFu);
    EXPECT_EQ(picture.pixel(49, 32), 0xFFFFFFFFu);
}

// The same scene with the machine's fonts, kept for a person to look at; real metrics are
// only compared with each other.
TEST(RXStyleRunRealFonts, aSceneDrawnWithTheInstalledFonts) {
    // This test has no fixture, so it does the setup itself and links the control and the document
    // to each other.
    RXUtilities::initialize();
    FakeRichTextControl control;
    RXDocument document(&control, 0x808080);
    control.doc = &document;
    QImage picture(400, 120, QImage::Format_RGB32);
    picture.fill(Qt::white);
    auto plain = std::make_shared<RXStyleRun>(&control, QStringLiteral("Plain "), true, -1);
    auto bold = std::make_shared<RXStyleRun>(&control, QStringLiteral("bold "), true, -1);
    bold->bold = true;
    bold->underline = true;
    auto super = std::make_shared<RXStyleRun>(&control, QStringLiteral("sup"), true, -1);
    // Set by hand to the state of a superscript: reduced to 7, with 12 as the original size that
    // its raised baseline is worked out from.
    super->originalFontSize = 12;
    super->setFontSize(7);
    super->scriptLevel = 1;
    auto link = std::make_shared<RXStyleRun>(&control, QStringLiteral(" link"), true, -1);
    link->ChangeHyperLink(QStringLiteral("http://x/"), false);
    auto tab = std::make_shared<RXTab>(&control, true);
    tab->setTabPosition(4.0);
    tab->strikeThrough = true;
    auto tail = std::make_shared<RXStyleRun>(&control, QStringLiteral("after tab"), true, -1);
    tail->strikeThrough = true;
    const std::vector<std::shared_ptr<RXObject>> items = {plain, bold, super, link, tab, tail};
    double x = 4;
    {
        QPainter g(&picture);
        g.setPen(Qt::black);
        for (const auto& item : items) {
            // Measured at the current x because a tab's width depends on where it starts. The sum
            // stays fractional and is cut to whole pixels only for drawing.
            const double w = item->getWidth(1.0, x);
            item->drawBackground(&g, qint64(x), 20, 0, 400, 20, 20, false, 1.0);
            item->drawForeground(&g, 0, qint64(x), 36, 0, 400, 0, 0, false, 1.0);
            x += w;
        }
    }
    const QDir folder(QStringLiteral(FULGARA_MODEL_PICTURE_DIR));
    // Creates the folder if needed, since saving does not create missing folders.
    folder.mkpath(QStringLiteral("."));
    EXPECT_TRUE(picture.save(folder.filePath(QStringLiteral("RXStyleRunRealFonts_scene.png"))));
    EXPECT_GT(plain->getWidth(1.0, 0), 0);
    EXPECT_GT(bold->getWidth(1.0, 0), 0);
    EXPECT_LT(super->getAscent(1.0), plain->getAscent(1.0));
    EXPECT_LE(plain->getAscent(1.0), plain->getHeight(1.0));
    EXPECT_GT(plain->getWidth(2.0, 0) + plain->getAscent(2.0), 0);
}

} // namespace
