// Where a line starts, as drawing, the caret and a click each see it. Every character is a
// run of its own, so the drawing leaves the x of each character boundary in its item;
// the caret is read from the picture and each boundary is clicked back.
#include "ModelFixture.h"

#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraphProxy.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"

#include <QPainter>

#include <random>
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

    // One 10-point run per character (a tab as a tab), every other one bold so that tidying
    // keeps them apart.
    std::shared_ptr<RXParagraph> paragraphOf(const QString& text, qint64 alignment, double wrap,
                                             double indent) {
        std::vector<std::shared_ptr<RXObject>> runs;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('\t')) {
                runs.push_back(std::make_shared<RXTab>(&control, true));
                continue;
            }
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

    // The columns the caret's colour covers in the rows from top to bottom.
    std::set<int> caretColumns(int top = 0, int bottom = -1) const {
        std::set<int> columns;
        bottom = bottom < 0 ? picture.height() - 1 : std::min(bottom, picture.height() - 1);
        for (int y = std::max(top, 0); y <= bottom; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                if ((row[x] & 0xFFFFFF) == kCaretRed)
                    columns.insert(x);
            }
        }
        return columns;
    }

    // Draws the caret at every character boundary of the paragraph that the drawing left in
    // an item, and clicks each boundary back: the number of boundaries checked.
    qint64 expectCaretsAndClicksOnTheBoundaries(const std::shared_ptr<RXParagraph>& paragraph, double zoom) {
        draw();
        const auto proxy = paragraph->getProxyItem(0);
        const double right = (document->getPageWidthLength() - document->getRightMarginWidth()) * zoom;
        const double left = (document->getLeftMarginWidth() + paragraph->getLeftMarginWidth()) * zoom;
        qint64 checked = 0;
        for (qint64 i = 0; i < paragraph->getLineCount(); ++i) {
            const auto line = paragraph->getLine(i);
            const qint64 middle = (line->top + line->bottom) / 2;
            // A caret left of its line's own start (on blanks a right-aligned line carries past
            // it) stands at that start: the text edge, or the first indent's on the first line.
            const double lineStart = left + (i == 0 ? double(qint64(paragraph->getFirstIndentWidth(zoom))) : 0.0);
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
                const auto columns = caretColumns(int(line->top), int(line->bottom));
                EXPECT_EQ(columns.size(), 1u);
                if (columns.size() != 1u)
                    return checked;
                const int expected = double(drawnX) < lineStart ? int(qint64(lineStart)) : int(drawnX);
                EXPECT_LE(std::abs(*columns.begin() - expected), 1) << "caret at " << *columns.begin();

                bool bias = false;
                EXPECT_EQ(proxy->findOffset(drawnX, middle, 0, -1, bias), offset) << "clicked at " << drawnX;
                ++checked;
            }
        }
        return checked;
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
        // A hanging indent: the first line starts left of the text edge.
        {"left, hanging", "ab\tcdefgh ijkl mnop", 1, 100.0, -18.0, 1.0},
        {"left, hanging, zoomed", "ab\tcdefgh ijkl mnop", 1, 101.0, -21.5, 1.5},
        {"centred, hanging", "aaaaaaaaaaa bbbb cc", 2, 100.0, -20.0, 1.0},
        {"right-aligned, hanging", "aaaaaaaaaaa bbbb cc", 3, 100.0, -20.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control.scale = c.zoom;
        control.displayScale = c.zoom;
        auto paragraph = paragraphOf(QString::fromLatin1(c.text), c.alignment, c.wrap, c.indent);
        draw();
        ASSERT_GE(paragraph->getLineCount(), 2);
        EXPECT_GT(expectCaretsAndClicksOnTheBoundaries(paragraph, c.zoom), 10);
    }
}

TEST_F(RXParagraphLineStartTest, RandomParagraphsWithFirstIndentsEitherWay) {
    // Words, blanks and tabs in paragraphs of every alignment, first indents between -0.3
    // and 0.3 in, at two zooms.
    std::mt19937 random(20261216);
    std::uniform_real_distribution<double> indent(-0.3 * 72.0, 0.3 * 72.0);
    const QStringList pieces = {QStringLiteral("a"),   QStringLiteral("bb"), QStringLiteral("cccc"),
                                QStringLiteral("dddddddddd"), QStringLiteral(" "),  QStringLiteral("   "),
                                QStringLiteral("\t")};
    qint64 checked = 0;
    for (int round = 0; round < 48; ++round) {
        QString text;
        while (text.size() < 36)
            text += pieces[int(random() % quint32(pieces.size()))];
        const auto alignment = qint64(1 + random() % 3);
        const double wrap = 60.0 + double(random() % 120);
        const double zoom = random() % 2 == 0 ? 1.0 : 1.5;
        const double firstIndent = indent(random);
        SCOPED_TRACE("round " + std::to_string(round) + ": \"" + text.toStdString() + "\", alignment " +
                     std::to_string(alignment) + ", wrap " + std::to_string(wrap) + ", first indent " +
                     std::to_string(firstIndent) + ", zoom " + std::to_string(zoom));
        control.scale = zoom;
        control.displayScale = zoom;
        auto paragraph = paragraphOf(text, alignment, wrap, firstIndent);
        checked += expectCaretsAndClicksOnTheBoundaries(paragraph, zoom);
        if (HasFailure())
            return;
    }
    EXPECT_GT(checked, 1000);
}

} // namespace
