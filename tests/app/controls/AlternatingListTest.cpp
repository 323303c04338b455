/*
 * Checks the list's colours by grabbing its viewport and reading pixels. The fixture installs a
 * known highlight colour, fills five rows and shows the list; its helpers then sample a cell's
 * background near the right edge and its text near the left. Each test changes the list first and
 * renders afterwards, since an image shows only the state at the time of the grab. The last test
 * compares the colour helpers with the application palette directly.
 */
#include "app/controls/AlternatingList.h"
#include "app/controls/qovColors.h"
#include "support/TimeRoom.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {
constexpr QRgb kHighlight = 0x2050A0;

class AlternatingListTest : public ::testing::Test {
protected:
    // Declared before the list, so the palette is saved before the list is built.
    QPalette savedPalette = QApplication::palette();
    AlternatingList list;

    AlternatingListTest() {
        QPalette palette = savedPalette;
        palette.setColor(QPalette::Active, QPalette::Highlight, QColor(kHighlight));
        QApplication::setPalette(palette);

        list.setColumnCount(1);
        list.setRowCount(5);
        // The wide letters at the start put plenty of text into the 60 columns that textColours()
        // reads.
        for (int row = 0; row < 5; ++row)
            list.setItem(row, 0, new QTableWidgetItem(QStringLiteral("WWWW row %1").arg(row)));
        list.horizontalHeader()->hide();
        list.setColumnWidth(0, 180);
        list.resize(200, 200);
        list.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list, TimeRoom::ms(5000)));
    }
    // The palette belongs to the whole application, so it would otherwise carry over into later
    // tests.
    ~AlternatingListTest() override { QApplication::setPalette(savedPalette); }

    QImage rendered() { return list.viewport()->grab().toImage(); }
    // A point of the row's cell where no text is drawn.
    QColor background(const QImage& image, int row) {
        // Two pixels in from the right edge, at mid-height: the text must stay short enough not to
        // reach this point.
        const QRect cell = list.visualRect(list.model()->index(row, 0));
        return image.pixelColor(cell.right() - 2, cell.center().y());
    }
    // The colours drawn in the text area of a row.
    QList<QRgb> textColours(const QImage& image, int row) {
        const QRect cell = list.visualRect(list.model()->index(row, 0));
        QList<QRgb> colours;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x < cell.left() + 60; ++x)
                colours.append(image.pixel(x, y) & 0xFFFFFF);
        return colours;
    }
};

TEST_F(AlternatingListTest, TintsEvenRowsAndLeavesOddRowsToTheList) {
    const QImage image = rendered();
    const QColor base = list.viewport()->palette().color(QPalette::Base);
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(background(image, row), row % 2 == 0 ? QColor(0xED, 0xF4, 0xFF) : base) << row;
}

TEST_F(AlternatingListTest, SelectedRowsShowTheHighlightWithWhiteTextOthersBlackText) {
    // Row 2 is even and would be tinted, so this also shows that the highlight replaces the tint.
    list.selectRow(2);
    const QImage image = rendered();
    EXPECT_EQ(background(image, 2), QColor(kHighlight));
    EXPECT_EQ(background(image, 0), QColor(0xED, 0xF4, 0xFF));
    EXPECT_TRUE(textColours(image, 2).contains(0xFFFFFF));
    EXPECT_TRUE(textColours(image, 0).contains(0x000000));
    EXPECT_FALSE(textColours(image, 0).contains(0xFFFFFF));
}

TEST_F(AlternatingListTest, SelectedTextIsBold) {
    // Bold strokes cover more of the cell than the same text set normally.
    auto ink = [&](const QImage& image, int row) {
        // The fill is sampled from the same image because selecting the row changes its
        // background; a fixed colour would count the whole highlight as ink.
        const QColor fill = background(image, row);
        int count = 0;
        for (QRgb colour : textColours(image, row))
            count += QColor(colour) != fill;
        return count;
    };
    const int normal = ink(rendered(), 2);
    list.selectRow(2);
    const int selected = ink(rendered(), 2);
    // Without this, a row that drew no text at first could still pass the comparison.
    EXPECT_GT(normal, 0);
    EXPECT_GT(selected, normal);
}

TEST_F(AlternatingListTest, WithoutAlternateRowsEveryUnselectedRowGetsTheTint) {
    list.SetAlternatingRows(false);
    list.selectRow(1);
    const QImage image = rendered();
    EXPECT_EQ(background(image, 1), QColor(kHighlight));
    // Row 3 is odd, so with alternation on it would have kept the base colour.
    EXPECT_EQ(background(image, 3), QColor(0xED, 0xF4, 0xFF));
}

TEST_F(AlternatingListTest, SetAlternatingColorRepaintsWithTheNewTint) {
    list.SetAlternatingColor(QColor(0xFF, 0xEE, 0xDD));
    EXPECT_EQ(background(rendered(), 4), QColor(0xFF, 0xEE, 0xDD));
}

TEST_F(AlternatingListTest, HostHooksPaintOverTheBackgroundAndMayDrawTheTextThemselves) {
    QObject::connect(&list, &AlternatingList::cellBackgroundPaint, [&](QPainter& g, int row, int column) {
        if (row == 1)
            g.fillRect(list.visualRect(list.model()->index(row, column)), Qt::yellow);
    });
    QObject::connect(&list, &AlternatingList::CellTextPaint,
                     [](QPainter&, int row, int, int, int, bool& handled) { handled = row == 0; });
    const QImage image = rendered();
    EXPECT_EQ(background(image, 1), QColor(Qt::yellow));
    // Row 0's host drew nothing: no text of the list's own either.
    EXPECT_FALSE(textColours(image, 0).contains(0x000000));
    EXPECT_TRUE(textColours(image, 2).contains(0x000000));
}

TEST(qovColors, HighlightIsTheDesktopSelectionColour) {
    const QPalette saved = QApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0x01, 0x02, 0x03));
    QApplication::setPalette(palette);
    EXPECT_EQ(qovColors::iAppsHighLightColor(), QColor(0x01, 0x02, 0x03));
    // Index 13 must follow the palette's highlight as well.
    EXPECT_EQ(qovColors::rawThemeColor(13), QColor(0x01, 0x02, 0x03));
    // The checks above do not end the test when they fail, so the palette is restored either way.
    QApplication::setPalette(saved);
}
} // namespace
