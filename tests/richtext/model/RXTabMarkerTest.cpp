#include "ModelFixture.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXMarker.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

#include <QPainter>

namespace {

// A tab is measured through the base's width events, which are protected: the public
// getWidth raises them.
class RXTabTest : public ModelFixture {};

TEST_F(RXTabTest, widthReachesTheStopFromWhereTheTabStarts) {
    RXTab tab(&control, true);
    tab.setTabPosition(1.5);
    const struct {
        double scale;
        double x;
        double expected;
    } cases[] = {
        {1.0, 40, 68}, {2.0, 80, 136}, {1.0, 108, 0}, {1.0, 100.4, 8}, {1.0, 120, -12}, {0.5, 0, 54},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tab.getWidth(c.scale, c.x), c.expected) << c.scale << " " << c.x;
        EXPECT_EQ(tab.getWidth(5, 9, c.scale, c.x), c.expected) << "a part is the whole tab";
    }
    RXTab unplaced(&control, true);
    EXPECT_EQ(unplaced.getWidth(1.0, 30), -30);
    unplaced.doc = nullptr;
    EXPECT_THROW(unplaced.getWidth(1.0, 0), NilObjectException);
}

TEST_F(RXTabTest, aTabIsOnePositionOfTabText) {
    auto shared = std::make_shared<RXTab>(&control, true);
    RXTab& tab = *shared;
    EXPECT_EQ(tab.getLength(), 1);
    EXPECT_EQ(tab.getText(true), QStringLiteral("\t"));
    EXPECT_EQ(tab.getText(false), QStringLiteral("\t"));
    EXPECT_EQ(tab.getText(1, 1), QStringLiteral(" "));
    EXPECT_TRUE(tab.isMonolithic());
    EXPECT_EQ(tab.seekEndPosition(1, 0), 1);
    EXPECT_EQ(tab.clone().get(), &tab) << "lines share their paragraph's tabs";
    EXPECT_NE(tab.getId(), 0);
}

TEST_F(RXTabTest, ascentAndHeightAreThoseOfTheControlsDefaultFont) {
    control.defaultFontSize = 20;
    RXTab tab(&control, true);
    tab.underline = true;
    EXPECT_EQ(tab.getAscent(1.0), 16);
    EXPECT_EQ(tab.getAscent(2.0), 32);
    EXPECT_EQ(tab.getHeight(1.5), 30);
}

TEST_F(RXTabTest, paintingFillsDecoratesAndShowsTheDotOnScreenOnly) {
    RXTab tab(&control, true);
    tab.setTabPosition(1.0); // 72 pixels from the origin
    // Laid out at x 41 of a line whose stops count from 0: 72 - 41 = 31 wide, up to the stop.
    tab.setLineOffset(41);
    tab.changeBackgroundColor(0x00FF00);
    tab.underline = true;
    control.showInvisibles = true;
    QImage screen(200, 40, QImage::Format_RGB32);
    screen.fill(Qt::white);
    QImage print = screen;
    {
        QPainter g(&screen);
        g.setPen(Qt::black);
        tab.drawBackground(&g, 41, 0, 0, 60, 5, 20, false, 1.0);
        // The fill leaves its colour set; the line sets the text colour before the text.
        g.setPen(Qt::black);
        tab.drawForeground(&g, 0, 41, 20, 0, 60, 0, 0, false, 1.0);
    }
    {
        QPainter g(&print);
        g.setPen(Qt::black);
        tab.drawBackground(&g, 41, 0, 0, 200, 5, 20, true, 1.0);
        tab.drawForeground(&g, 0, 41, 20, 0, 200, 0, 0, true, 1.0);
    }
    savePicture(screen, QStringLiteral("_screen"));
    savePicture(print, QStringLiteral("_print"));
    // The fill stops at the right edge (60), from the top for the line's height.
    EXPECT_EQ(screen.pixel(50, 10), 0xFF00FF00u);
    EXPECT_EQ(screen.pixel(59, 5), 0xFF00FF00u);
    EXPECT_EQ(screen.pixel(60, 10), 0xFFFFFFFFu);
    EXPECT_EQ(screen.pixel(50, 25), 0xFFFFFFFFu);
    // The underline spans the clipped width under the baseline.
    EXPECT_EQ(screen.pixel(59, 21), 0xFF000000u);
    // The invisible dot, in the invisibles colour, lies near the start on screen only.
    int dotPixels = 0;
    int printDotPixels = 0;
    for (int y = 0; y < 21; ++y)
        for (int x = 41; x < 60; ++x) {
            dotPixels += screen.pixel(x, y) != 0xFF00FF00u && screen.pixel(x, y) != 0xFFFFFFFFu;
            printDotPixels += print.pixel(x, y) != 0xFF00FF00u && print.pixel(x, y) != 0xFFFFFFFFu;
        }
    EXPECT_GT(dotPixels, 0);
    EXPECT_EQ(printDotPixels, 0);
    // In print the background is shown over the whole width to the stop.
    EXPECT_EQ(print.pixel(71, 10), 0xFF00FF00u);
    EXPECT_EQ(print.pixel(72, 10), 0xFFFFFFFFu);
}

// "aaa<tab><tab>cc" in 9-point characters 9 wide, its tabs selected, marked in red and
// green behind, the text white so that only the tabs leave colour (the selection's on
// screen, the background in print): the tabs reach the stops
// at 36 and 72 points from where the line's text starts. Each tab's fill and mark are held
// against the room the line gave it: from where the tab is drawn to where the next item is.
class RXTabOnALineTest : public ModelFixture {
protected:
    struct Case {
        double firstIndent; // inches
        qint64 alignment;
        int mode; // 0 page view, 1 normal view
        bool printing;
        double zoom;
    };
    static constexpr quint32 kMark = 0xFF0000;
    static constexpr quint32 kBackground = 0x00FF00;

    RXTabOnALineTest() : picture(1400, 300, QImage::Format_RGB32) {
        document->addDefaultTabStops(1, 0.5);
        control.displayWidth = picture.width();
        control.displayHeight = picture.height();
    }

    std::shared_ptr<RXStyleRun> whiteRun(const QString& text) {
        auto run = std::make_shared<RXStyleRun>(&control, text, true, -1);
        run->setFontSize(9);
        run->textColor = 0xFFFFFF;
        // Undecorated text at the line's ends would have the line take the tabs' marks off.
        run->strikeThrough = true;
        return run;
    }
    // The paragraph's left edge falls between pixels at most zooms.
    std::shared_ptr<RXParagraph> tabbedParagraph(const Case& c) {
        std::vector<std::shared_ptr<RXObject>> items{whiteRun(QStringLiteral("aaa"))};
        for (int i = 0; i < 2; ++i) {
            auto tab = std::make_shared<RXTab>(&control, true);
            tab->marked = true;
            tab->markColor = kMark;
            tab->changeBackgroundColor(kBackground);
            items.push_back(tab);
        }
        items.push_back(whiteRun(QStringLiteral("cc")));
        auto paragraph = paragraphWith(0, items);
        paragraph->setLeftMargin(0.3);
        paragraph->setFirstIndent(c.firstIndent);
        paragraph->setAlignment(c.alignment);
        paragraph->setBeforeSpace(0.0);
        paragraph->setAfterSpace(0.0);
        return paragraph;
    }
    void draw(const Case& c) {
        control.mode = c.mode;
        control.scale = c.zoom;
        control.displayScale = c.zoom;
        // The page is drawn through a picture of its size at the zoom.
        document->adjustClippingPage();
        document->compose();
        document->setSelectionRange(0, 3, 0, 5);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        const auto page = document->getPage(0);
        if (c.mode == 0)
            page->drawPageViewMode(&painter, document.get(), 0, 0, &document->getInsertionPoint(), c.printing,
                                   c.zoom);
        else
            page->drawNormalViewMode(&painter, document.get(), 0, 0, &document->getInsertionPoint());
    }
    // The columns of row y in that colour, as runs "first..last" joined by blanks.
    std::string columnsOf(quint32 colour, int y) const {
        QStringList runs;
        int first = -1;
        for (int x = 0; x <= picture.width(); ++x) {
            const bool in = x < picture.width() && (picture.pixel(x, y) & 0xFFFFFF) == colour;
            if (in && first < 0)
                first = x;
            if (!in && first >= 0) {
                runs << QStringLiteral("%1..%2").arg(first).arg(x - 1);
                first = -1;
            }
        }
        return runs.join(QLatin1Char(' ')).toStdString();
    }
    static std::string span(qint64 first, qint64 last) {
        return QStringLiteral("%1..%2").arg(first).arg(last).toStdString();
    }

    QImage picture;
};

TEST_F(RXTabOnALineTest, aTabsFillAndDecorationsCoverTheRoomTheLineGaveIt) {
    const Case cases[] = {
        {-0.25, 1, 0, false, 1.0}, {0.0, 1, 0, false, 1.0},  {0.25, 1, 0, false, 1.0}, {-0.25, 1, 1, false, 1.5},
        {0.25, 1, 1, false, 1.5},  {0.0, 1, 1, false, 1.3},  {-0.25, 2, 0, false, 1.0}, {0.25, 2, 1, false, 1.5},
        {0.0, 2, 0, false, 1.3},   {-0.25, 3, 0, false, 1.5}, {0.25, 3, 1, false, 1.0}, {0.0, 3, 1, false, 1.3},
        {-0.25, 1, 0, true, 1.5},  {0.25, 2, 0, true, 2.0},  {0.25, 3, 0, true, 1.3},
    };
    for (const Case& c : cases) {
        const QString name = QStringLiteral("indent %1 alignment %2 mode %3 printing %4 zoom %5")
                                 .arg(c.firstIndent)
                                 .arg(c.alignment)
                                 .arg(c.mode)
                                 .arg(c.printing)
                                 .arg(c.zoom);
        SCOPED_TRACE(name.toStdString());
        auto paragraph = tabbedParagraph(c);
        draw(c);
        savePicture(picture, QStringLiteral("_%1_%2_%3_%4_%5")
                                 .arg(c.firstIndent)
                                 .arg(c.alignment)
                                 .arg(c.mode)
                                 .arg(c.printing)
                                 .arg(c.zoom));
        const auto line = paragraph->getLine(0);
        ASSERT_EQ(paragraph->getLineCount(), 1);
        ASSERT_EQ(line->getItemCount(), 4);
        qint64 starts[4];
        qint64 page = 0;
        qint64 baseline = 0;
        for (int i = 0; i < 4; ++i)
            line->getItem(i)->getLastDrawnCoordinates(page, starts[i], baseline);
        // The layout's rooms: the stops lie 36 and 72 points past where the text starts.
        const qint64 lineStart = starts[0];
        EXPECT_NEAR(double(starts[2] - lineStart), 36 * c.zoom, 1.0);
        EXPECT_NEAR(double(starts[3] - lineStart), 72 * c.zoom, 1.0);

        const quint32 fill = c.printing ? kBackground : line->getItem(1)->getObjectColor() & 0xFFFFFF;
        EXPECT_EQ(columnsOf(fill, int(baseline) - 1), span(starts[1], starts[3] - 1));
        if (!c.printing)
            for (int i = 1; i <= 2; ++i) {
                qint64 x, y, w, h;
                line->getItem(i)->getSelectionDimensions(x, y, w, h);
                EXPECT_EQ(x, starts[i]) << "tab " << i;
                EXPECT_EQ(w, starts[i + 1] - starts[i]) << "tab " << i;
            }
        // A decoration line covers both its end columns, as a run's does.
        const int markRow = int(baseline) + (c.printing ? int(c.zoom) : 1);
        EXPECT_EQ(columnsOf(kMark, markRow), span(starts[1], starts[3]));
    }
}

TEST_F(RXTabTest, aMarkerHasNoLengthNoIdAndDrawsNothing) {
    RXMarker marker(&control, 2);
    EXPECT_EQ(marker.getLength(), 0);
    EXPECT_EQ(marker.getId(), 0);
    EXPECT_EQ(marker.type, 2);
    EXPECT_TRUE(marker.isMonolithic());
    marker.underline = true;
    auto copy = std::static_pointer_cast<RXMarker>(marker.clone());
    EXPECT_NE(copy.get(), &marker);
    EXPECT_EQ(copy->type, 0);
    EXPECT_FALSE(copy->underline);
    EXPECT_EQ(copy->parentControl, &control);
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter g(&picture);
        marker.drawBackground(&g, 0, 0, 0, 20, 0, 20, false, 1.0);
        marker.drawForeground(&g, 0, 0, 15, 0, 20, 0, 0, false, 1.0);
    }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(picture.pixel(x, y), 0xFFFFFFFFu);
}

} // namespace
