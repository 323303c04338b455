// Where a line starts, as drawing, the caret and a click each see it. Every character is a
// run of its own, so the drawing leaves the x of each character boundary in its item;
// the caret is read from the picture and each boundary is clicked back.
#include "ModelFixture.h"

#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraphProxy.h"
#include "richtext/model/RXStyleRun.h"

#include <QPainter>

#include <set>

namespace {

constexpr quint32 kCaretRed = 0xFF0000;

class RXParagraphLineStartTest : public ModelFixture {
protected:
    RXParagraphLineStartTest() : picture(1400, 300, QImage::Format_ARGB32_Premultiplied) {
        control.displayWidth = picture.width();
        control.displayHeight = picture.height();
        control.caretColor = kCaretRed;
        control.focusState = true;
    }

    // One 10-point run per character, every other one bold so that tidying keeps them apart.
    std::shared_ptr<RXParagraph> paragraphOf(const QString& text, qint64 alignment, double wrap,
                                             double indent) {
        std::vector<std::shared_ptr<RXObject>> runs;
        for (qsizetype i = 0; i < text.size(); ++i) {
            auto run = std::make_shared<RXStyleRun>(&control, text.mid(i, 1), true, -1);
            run->setFontSize(10);
            run->bold = i % 2 == 1;
            runs.push_back(run);
        }
        auto paragraph = paragraphWith(0, runs);
        paragraph->setLeftMargin((468.0 - wrap) / 72.0);
        paragraph->setFirstIndent(indent / 72.0);
        paragraph->setAlignment(alignment);
        paragraph->setBeforeSpace(0.0);
        paragraph->setAfterSpace(0.0);
        return paragraph;
    }

    void draw() {
        document->compose();
        picture.fill(Qt::white);
        QPainter painter(&picture);
        document->getPage(0)->drawNormalViewMode(&painter, document.get(), 0, 0,
                                                 &document->getInsertionPoint());
    }

    // The columns the caret's colour covers.
    std::set<int> caretColumns() const {
        std::set<int> columns;
        for (int y = 0; y < picture.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                if ((row[x] & 0xFFFFFF) == kCaretRed)
                    columns.insert(x);
            }
        }
        return columns;
    }

    QImage picture;
};

TEST_F(RXParagraphLineStartTest, CaretsAndClicksMeetTheDrawnCharacterBoundaries) {
    struct Case {
        const char* name;
        const char* text;
        qint64 alignment;
        double wrap, indent, zoom;
    };
    const Case cases[] = {
        // The blanks after the break stay on the first line, which is wider than the wrap.
        {"centred, blanks past the wrap", "aaaaaaaaaa      bbbb cc", 2, 100.0, 0.0, 1.0},
        {"centred, blanks past the wrap, first indent", "aaaaaaa      bbbb cc dd", 2, 100.0, 20.0, 1.0},
        {"centred, blanks past the wrap, zoomed", "aaaaaaaaaa      bbbb cc", 2, 101.0, 0.0, 1.5},
        {"centred, second line past the wrap", "aa bbbbbbbb          cc", 2, 100.0, 0.0, 1.0},
        {"right-aligned", "ab cdefghijkl  mn op", 3, 50.0, 0.0, 1.0},
        {"right-aligned, zoomed", "aaaa bbbbbbbbbbbb cc", 3, 101.0, 0.0, 1.5},
        // Justified text reads as left-aligned.
        {"left, blanks past the wrap", "aaaaaaaaaa      bbbb cc", 1, 100.0, 20.0, 1.0},
        {"left, zoomed", "aaaa      bbbb cc", 1, 101.0, 7.5, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control.scale = c.zoom;
        control.displayScale = c.zoom;
        auto paragraph = paragraphOf(QString::fromLatin1(c.text), c.alignment, c.wrap, c.indent);
        draw();
        ASSERT_GE(paragraph->getLineCount(), 2);
        const auto proxy = paragraph->getProxyItem(0);
        const double right = (document->getPageWidthLength() - document->getRightMarginWidth()) * c.zoom;
        const double left = (document->getLeftMarginWidth() + paragraph->getLeftMarginWidth()) * c.zoom;
        qint64 checked = 0;
        for (qint64 i = 0; i < paragraph->getLineCount(); ++i) {
            const auto line = paragraph->getLine(i);
            const qint64 middle = (line->top + line->bottom) / 2;
            for (qint64 k = 0; k < line->getItemCount(); ++k) {
                qint64 page = 0;
                qint64 drawnX = 0;
                qint64 drawnY = 0;
                line->getItem(k)->getLastDrawnCoordinates(page, drawnX, drawnY);
                // The caret stops short of the right edge.
                if (double(drawnX) >= right - 1.0)
                    continue;
                const qint64 offset = line->getParagraphOffset() - 1 + k;
                SCOPED_TRACE("line " + std::to_string(i) + ", offset " + std::to_string(offset));
                // A line's start belongs to that line, not to the end of the one above.
                document->getInsertionPoint().setInsertionPoint(0, offset, true, k == 0 && i > 0);
                document->getInsertionPoint().setCaretState(true);
                draw();
                const auto columns = caretColumns();
                ASSERT_EQ(columns.size(), 1u);
                // Left of the text edge (blanks a right-aligned line carries) it stands at the edge.
                const int expected = double(drawnX) < left ? int(qint64(left)) : int(drawnX);
                EXPECT_LE(std::abs(*columns.begin() - expected), 1) << "caret at " << *columns.begin();

                bool bias = false;
                EXPECT_EQ(proxy->findOffset(drawnX, middle, 0, -1, bias), offset) << "clicked at " << drawnX;
                ++checked;
            }
        }
        EXPECT_GT(checked, 10);
    }
}

} // namespace
