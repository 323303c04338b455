#include "ModelFixture.h"

#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

#include <QPainter>

// A composed paragraph drawn line under line, then asked where each caret offset is
// drawn and which offset lies under that place.
class RXParagraphHitTest : public ModelFixture {
protected:
    std::shared_ptr<RXStyleRun> sized(const QString& text, qint64 size, bool bold = false) {
        auto item = std::make_shared<RXStyleRun>(&control, text, true, -1);
        item->setFontSize(size);
        item->bold = bold;
        return item;
    }
    // Draws every line left-aligned from (10, 10) at the display scale.
    void drawLines(RXParagraph& paragraph, QImage& picture) {
        QPainter g(&picture);
        const double scale = control.getDisplayScale();
        const qint64 indent = qint64(paragraph.getFirstIndentWidth(scale));
        double y = 10;
        for (const auto& line : paragraph.lines)
            y += double(line->draw(nullptr, &g, line == paragraph.lines.front(), indent, 0, 10, y, 10,
                                   picture.width(), 1, false, 1.0, false, false));
    }
    // For every offset: the caret drawn from getInsertionPoint, clicked at its x on its
    // line, gives the offset back; at a wrapped line's start with the bias.
    void expectRoundTrip(RXParagraph& paragraph) {
        const double scale = control.getDisplayScale();
        const qint64 length = paragraph.getLength();
        for (qint64 offset = 0; offset <= length; ++offset) {
            for (const bool bias : {false, true}) {
                qint64 line = 0;
                qint64 inLine = 0;
                paragraph.findLine(0, offset, bias, line, inLine);
                if (bias && inLine != 0)
                    continue;
                RXInsertionPoint caret(&control, document.get(), false);
                caret.io = RXInsertionOffset(document.get(), 0, offset, bias);
                double x = 0;
                double y = 0;
                double ascent = 0;
                double descent = 0;
                paragraph.getInsertionPoint(0, caret, x, y, ascent, descent);
                const auto& drawn = paragraph.lines[size_t(line)];
                // Anchored at the first line's top plus its ascent, as a page part draws
                // it, the caret sits on its line's drawn baseline.
                const auto& first = paragraph.lines.front();
                EXPECT_NEAR(double(first->top) + first->getAscent(scale) + y, double(drawn->yPos), 1.0) << offset;
                const double textX = line == 0 ? x - paragraph.getFirstIndentWidth(scale) : x;
                EXPECT_TRUE(drawn->isPointInLine(drawn->xPos + qint64(textX), drawn->top + 1, false)) << offset;
                const qint64 found = paragraph.findOffsetInLine(line, qint64(textX), scale);
                EXPECT_EQ(drawn->getParagraphOffset() - 1 + std::min(found, drawn->getLength()), offset)
                    << "offset " << offset << " bias " << bias;
            }
        }
    }
};

TEST_F(RXParagraphHitTest, EveryDrawnCaretIsFoundAgainAtEachZoom) {
    document->addDefaultTabStops(1, 0.5);
    for (const bool realFonts : {false, true}) {
        for (const double zoom : {1.0, 2.0}) {
            SCOPED_TRACE(QStringLiteral("real fonts %1 zoom %2").arg(realFonts).arg(zoom).toStdString());
            TextMeasurer::install(realFonts ? nullptr : &measurer);
            control.displayScale = zoom;
            auto paragraph = paragraphWith(
                0, {sized(QStringLiteral("Lorem ipsum dolor sit amet, consectetur "), 10),
                    std::make_shared<RXTab>(&control, true), sized(QStringLiteral("adipiscing elit sed do "), 14, true),
                    sized(QStringLiteral("eiusmod tempor incididunt ut labore et dolore magna aliqua."), 9)});
            paragraph->setLeftMargin(3.0);
            paragraph->setFirstIndent(0.3);
            paragraph->setBeforeSpace(0.2);
            paragraph->composeLines();
            ASSERT_GE(paragraph->getLineCount(), 3);
            QImage picture(int(500 * zoom), int(400 * zoom), QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::white);
            drawLines(*paragraph, picture);
            savePicture(picture, QStringLiteral("_%1_%2").arg(realFonts ? "real" : "fixed").arg(zoom));
            expectRoundTrip(*paragraph);
        }
    }
}
