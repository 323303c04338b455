/*
 * Draws underlines, strike-throughs, marks, link lines and backgrounds onto small images and reads
 * the pixels back. SizedItem answers a set width and ascent, so no font takes part and rows and
 * columns can be worked out from the baseline. The fixture's white image serves most tests through
 * scans for pixels that are not white; the link test uses transparent images instead, because it
 * also checks opacity. A last test reads a colour derived from the application's palette without
 * drawing.
 */
#include "ModelFixture.h"

#include "platform/paint/SystemColors.h"
#include "richtext/model/RXMarker.h"
#include "richtext/model/RXStyleRun.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

namespace {

// An item of a set width and ascent, to draw decorations with.
class SizedItem : public RXObject {
public:
    // The base is asked for an id with true; width and ascent are values at scale one.
    SizedItem(IRichTextControl* control, double w, double a) : RXObject(control, true), width(w), ascent(a) {}
    double width;
    double ascent;

protected:
    double Width(double scale, double) override { return width * scale; }
    // A range with something in it answers the full width, whichever part is asked for; an empty
    // range, with last below first, answers 0.
    double PartialWidth(qint64 first, qint64 last, double scale, double) override {
        return last < first ? 0.0 : width * scale;
    }
    double Ascent(double scale) override { return ascent * scale; }
};

class RXObjectDecorations : public ModelFixture {
protected:
    // RGB32 pixels read back with a full alpha byte, so untouched white is 0xFFFFFFFF, the value
    // the scans compare with.
    RXObjectDecorations() : picture(300, 60, QImage::Format_RGB32) { picture.fill(Qt::white); }

    // Rows of column `x` that are not white.
    QList<int> paintedRows(int x) const {
        QList<int> rows;
        for (int y = 0; y < picture.height(); ++y)
            if (picture.pixel(x, y) != 0xFFFFFFFFu)
                rows.append(y);
        return rows;
    }
    // Columns of row `y` that are not white.
    QList<int> paintedColumns(int y) const {
        QList<int> columns;
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != 0xFFFFFFFFu)
                columns.append(x);
        return columns;
    }
    // Both ends are included: range(10, 40) has 31 values.
    static QList<int> range(int first, int last) {
        QList<int> values;
        for (int v = first; v <= last; ++v)
            values.append(v);
        return values;
    }

    QImage picture;
};

TEST_F(RXObjectDecorations, underlineOnScreenAndInPrint) {
    SizedItem item(&control, 30, 12);
    item.underline = true;
    {
        // The inner block ends the painter before the image is saved and read.
        QPainter g(&picture);
        g.setPen(Qt::black);
        item.drawUnderline(&g, 30, 10, 20, false, 1.0);
        item.drawUnderline(&g, 30, 100, 20, true, 4.0);
    }
    savePicture(picture);
    // With the baseline at 20 the screen line is one row just below it, and its columns run from
    // 10 to 40 with both ends painted. The print line at scale four lies lower and is three rows
    // thick.
    EXPECT_EQ(paintedRows(10), QList<int>({21}));
    EXPECT_EQ(paintedColumns(21), range(10, 40));
    EXPECT_EQ(paintedRows(100), range(28, 30));
}

TEST_F(RXObjectDecorations, strikeThroughMarkAndTheirConditions) {
    SizedItem item(&control, 20, 12);
    item.strikeThrough = true;
    item.changeMark(0x00FF00);
    SizedItem thin(&control, 0, 12);
    thin.underline = true;
    // The marker has its lines and mark switched on, so only its missing length can keep them from
    // being drawn.
    RXMarker marker(&control, 1);
    marker.underline = marker.strikeThrough = true;
    marker.changeMark(0xFF0000);
    {
        QPainter g(&picture);
        g.setPen(QColor(0, 0, 255));
        item.drawStrikethrough(&g, 20, 10, 20, false, 1.0);
        item.drawMark(&g, 20, 50, 20, false, 1.0);
        thin.drawUnderline(&g, 0, 100, 20, false, 1.0);
        marker.drawUnderline(&g, 20, 150, 20, false, 1.0);
        marker.drawStrikethrough(&g, 20, 150, 20, false, 1.0);
        marker.drawMark(&g, 20, 150, 20, false, 1.0);
    }
    savePicture(picture);
    // The strike-through takes the painter's pen colour and lies four rows above the baseline for
    // an ascent of 12. The mark has its own green and fills the two rows below the baseline.
    EXPECT_EQ(paintedRows(10), QList<int>({16}));
    EXPECT_EQ(picture.pixel(10, 16), 0xFF0000FFu);
    EXPECT_EQ(paintedRows(50), QList<int>({21, 22}));
    EXPECT_EQ(picture.pixel(50, 21), 0xFF00FF00u);
    EXPECT_TRUE(paintedRows(100).isEmpty()) << "an underline needs a width of 1 or more";
    EXPECT_TRUE(paintedRows(155).isEmpty()) << "an item of no length draws no lines";
}

TEST_F(RXObjectDecorations, hyperlinkUnderlineInTheLinkColourWithItsOpacity) {
    SizedItem item(&control, 20, 12);
    item.ChangeHyperLink(QStringLiteral("http://x/"), false);
    QImage transparent(60, 30, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    {
        QPainter g(&transparent);
        item.drawHyperLink(&g, 20, 0, 10, false, 1.0);
        item.ChangeOpacity(50);
        item.drawHyperLink(&g, 20, 30, 10, false, 1.0);
    }
    savePicture(transparent);
    // The top byte of the system value grows with transparency: the untouched item draws opaque,
    // 00, and an opacity of 50 gives 7F. The blue comes from the link, as the painter's pen was
    // not set.
    EXPECT_EQ(SystemColors::toSystemValue(QColor::fromRgba(transparent.pixel(5, 11))), 0x000000FFu);
    EXPECT_EQ(SystemColors::toSystemValue(QColor::fromRgba(transparent.pixel(35, 11))), 0x7F0000FFu);

    QImage none(60, 30, QImage::Format_ARGB32);
    none.fill(Qt::transparent);
    {
        QPainter g(&none);
        item.rareForWrite().noHyperlinkUlNormal = true;
        item.drawHyperLink(&g, 20, 0, 10, false, 1.0);
        // The flag is taken back before the link is emptied, so the missing link alone stops the
        // second drawing.
        item.rareForWrite().noHyperlinkUlNormal = false;
        item.rareForWrite().HyperLink.clear();
        item.drawHyperLink(&g, 20, 0, 10, false, 1.0);
    }
    EXPECT_EQ(none.pixel(5, 11), 0u);
}

TEST_F(RXObjectDecorations, backgroundFillStopsAtTheRightEdgeAndANarrowItemFillsFive) {
    SizedItem wide(&control, 80, 12);
    SizedItem empty(&control, 0, 12);
    SizedItem plain(&control, 30, 12);
    wide.changeBackgroundColor(0xFF0000);
    empty.changeBackgroundColor(0x00FF00);
    {
        QPainter g(&picture);
        wide.drawObjectBackground(&g, 10, 50, 5.7, 10.9, false, 1.0);
        empty.drawObjectBackground(&g, 100, 300, 5, 10, false, 1.0);
        plain.drawObjectBackground(&g, 200, 300, 5, 10, false, 1.0);
    }
    savePicture(picture);
    // The wide item would reach column 89 but stops before the right edge of 50. The item of width
    // 0 fills the five columns from 100, and the one without a background colour leaves 200
    // untouched.
    EXPECT_EQ(paintedColumns(7), range(10, 49) + range(100, 104));
    // Fractions are dropped: 5.7 and 10.9 become a top of 5 and a height of 10, so rows 5 to 14.
    EXPECT_EQ(paintedRows(10), range(5, 14));
}

TEST_F(RXObjectDecorations, darkeningStopsAtZero) {
    SizedItem item(&control, 10, 10);
    item.changeBackgroundColor(0xFFFFFF);
    control.focusState = true;
    QPalette palette = QGuiApplication::palette();
    // The palette belongs to the whole application, so it is put back at the end; the EXPECT in
    // between does not leave the test early.
    const QPalette saved = palette;
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0x20, 0x80, 0x10));
    QGuiApplication::setPalette(palette);
    // Each part of the highlight 208010 is lowered by 0x32: 0x80 becomes 0x4E, while 0x20 and 0x10
    // would fall below zero and stop at 0.
    EXPECT_EQ(item.getObjectColor(), 0x004E00u);
    QGuiApplication::setPalette(saved);
}

} // namespace
