/*
 * Checks how text runs, pictures and tabs show that they are selected. The tests set a selection
 * on the document, let an item draw itself into an image, and then read single pixels and the
 * rectangle the item recorded. Highlight colour depends on the control's focus and on whether the
 * run has its own background; printing leaves the highlight out.
 */
#include "ModelFixture.h"

#include "platform/paint/SystemColors.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

#include <QPainter>

namespace {

QImage solidImage(int width, int height, QColor color) {
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(color);
    return picture;
}

// How items show the document's selection.
class RXSelectionDrawing : public ModelFixture {
protected:
    RXSelectionDrawing() : picture(300, 60, QImage::Format_RGB32) { picture.fill(Qt::white); }

    // Returns the columns in row y that are not pure white, so the picture must be filled with
    // white before anything is drawn.
    QList<int> paintedColumns(int y) const {
        QList<int> columns;
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != 0xFFFFFFFFu)
                columns.append(x);
        return columns;
    }
    static QList<int> range(int first, int last) {
        QList<int> values;
        for (int v = first; v <= last; ++v)
            values.append(v);
        return values;
    }

    QImage picture;
};

// Eight characters of 10 pixels starting at 150 would reach 230, but the right limit of 200 cuts
// the highlight to columns 150 to 199. The recorded rectangle is the cut one, 50 wide.
TEST_F(RXSelectionDrawing, selectionHighlightIsClippedRecordedAndColouredByFocus) {
    auto paragraph =
        paragraphWith(1, {std::make_shared<RXStyleRun>(&control, QStringLiteral("abcdefgh"), true, -1)});
    auto run = std::static_pointer_cast<RXStyleRun>(paragraph->getItem(0));
    run->setFontSize(10);
    document->setSelectionRange(1, 0, 1, 8);

    const struct {
        bool focus;
        bool background;
        quint32 expected;
    } cases[] = {
        {true, false, SystemColors::toSystemValue(SystemColors::highlight()) & 0xFFFFFF},
        {false, false, 0xDADADA},
        {false, true, 0xA8A8A8},
    };
    // The cases share one run and a background stays once it is set, so the case with a background
    // has to come last.
    for (const auto& c : cases) {
        control.focusState = c.focus;
        if (c.background)
            run->changeBackgroundColor(0x0000FF);
        picture.fill(Qt::white);
        {
            // The painter lives in its own block so that it has finished before the image is saved
            // and read.
            QPainter g(&picture);
            run->drawSelectedBackground(&g, 150, 200, 10, 20, false);
        }
        savePicture(picture, QStringLiteral("_%1_%2").arg(c.focus).arg(c.background));
        EXPECT_EQ(paintedColumns(15), range(150, 199));
        EXPECT_EQ(picture.pixel(150, 15) & 0xFFFFFF, c.expected);
        qint64 x, y, w, h;
        run->getSelectionDimensions(x, y, w, h);
        EXPECT_EQ(QList<qint64>({x, y, w, h}), QList<qint64>({150, 10, 50, 20}));
        EXPECT_EQ(run->getObjectColor(), c.expected);
    }

    // Printing never shows the selection and keeps the last rectangle.
    run->saveSelectDimensions(1, 2, 3, 4);
    picture.fill(Qt::white);
    {
        QPainter g(&picture);
        run->drawSelectedBackground(&g, 150, 200, 10, 20, true);
    }
    EXPECT_TRUE(paintedColumns(15).isEmpty());
    qint64 x, y, w, h;
    run->getSelectionDimensions(x, y, w, h);
    // These numbers differ from the rectangle recorded above, so a print pass that wrote its own
    // would show up here.
    EXPECT_EQ(QList<qint64>({x, y, w, h}), QList<qint64>({1, 2, 3, 4}));
}

// The one-pixel picture covers 3 by 3 pixels on screen, with its bottom row just above the
// baseline: at baseline 20 it fills rows 17 to 19. In print at scale 4 it covers 12 by 12, columns
// 10 to 21 and rows 18 to 29.
TEST_F(RXSelectionDrawing, drawnOnScreenSelectedAndInPrint) {
    auto p = std::make_shared<RXPicture>(&control, solidImage(1, 1, Qt::red), true, false);
    auto paragraph = paragraphWith(0, {p});
    QImage screen(60, 40, QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        QPainter g(&screen);
        p->drawForeground(&g, 0, 10, 20, 0, 60, 0, 0, false, 1.0);
        document->setSelectionRange(0, 0, 0, 1);
        p->drawForeground(&g, 0, 30, 20, 0, 60, 0, 0, false, 1.0);
    }
    savePicture(screen, QStringLiteral("_screen"));
    EXPECT_EQ(screen.pixel(10, 17), 0xFFFF0000u);
    EXPECT_EQ(screen.pixel(12, 19), 0xFFFF0000u);
    EXPECT_EQ(screen.pixel(13, 19), 0xFFFFFFFFu);
    EXPECT_EQ(screen.pixel(10, 16), 0xFFFFFFFFu);
    // The overlay tints the picture with the unfocused grey at alpha 155.
    const QRgb tinted = screen.pixel(31, 18);
    // Red comes to (255 * 100 + 218 * 155) / 255 = 232 and green to 218 * 155 / 255 = 132; the
    // tolerance of 2 allows for rounding in the blend.
    EXPECT_NEAR(qRed(tinted), (0xFF * 100 + 0xDA * 155) / 255, 2);
    EXPECT_NEAR(qGreen(tinted), (0xDA * 155) / 255, 2);

    QImage print(60, 40, QImage::Format_RGB32);
    print.fill(Qt::white);
    {
        QPainter g(&print);
        // The item is still selected here, so the plain red expected below also shows that print
        // drops the overlay.
        p->drawForeground(&g, 0, 10, 30, 0, 60, 0, 0, true, 4.0);
    }
    savePicture(print, QStringLiteral("_print"));
    EXPECT_EQ(print.pixel(10, 18), 0xFFFF0000u);
    EXPECT_EQ(print.pixel(21, 29), 0xFFFF0000u);
    EXPECT_EQ(print.pixel(21, 30), 0xFFFFFFFFu);
    EXPECT_EQ(print.pixel(22, 29), 0xFFFFFFFFu);
    EXPECT_EQ(print.pixel(10, 17), 0xFFFFFFFFu);
}

TEST_F(RXSelectionDrawing, aSelectedTabIsHighlightedOnScreenAndRecordsItsRectangle) {
    auto tab = std::make_shared<RXTab>(&control, true);
    tab->setTabPosition(1.0);
    // The tab runs from its line offset to its stop. Position 1.0 lies at pixel 72, so a tab
    // starting at 41 is 31 wide and its last highlighted column is 71.
    tab->setLineOffset(41);
    auto paragraph = paragraphWith(0, {tab});
    document->setSelectionRange(0, 0, 0, 1);
    QImage screen(200, 40, QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        QPainter g(&screen);
        tab->drawBackground(&g, 41, 0, 0, 200, 5, 20, false, 1.0);
    }
    savePicture(screen);
    EXPECT_EQ(screen.pixel(41, 5), 0xFFDADADAu);
    EXPECT_EQ(screen.pixel(71, 5), 0xFFDADADAu);
    EXPECT_EQ(screen.pixel(72, 5), 0xFFFFFFFFu);
    qint64 x, y, w, h;
    tab->getSelectionDimensions(x, y, w, h);
    EXPECT_EQ(QList<qint64>({x, y, w, h}), QList<qint64>({41, 5, 31, 20}));
}

} // namespace
