// A page part draws its paragraph's background, its lines and the caret.
#include "richtext/model/RXParagraphProxy.h"

#include "core/RuntimeException.h"
#include "platform/paint/SystemColors.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXParagraph.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace {

constexpr quint32 kUnpaintedBackground = 0xFFFFFF;
constexpr quint32 kAutoCompleteMarkColor = 0x666666;
constexpr qint64 kDrawAlignLeft = 1;

} // namespace

qint64 RXParagraphProxy::drawNormalView(QPainter* g, bool drawBefore, double y, const RXInsertionPoint* caret) {
    drawBeforeSpace = drawBefore;
    return drawLines(g, y, false, 1.0, caret);
}

qint64 RXParagraphProxy::drawPageView(QPainter* g, bool drawBefore, double y, const RXInsertionPoint* caret,
                                      bool printing, double scale) {
    drawBeforeSpace = drawBefore;
    return drawLines(g, y, printing, scale, caret);
}

qint64 RXParagraphProxy::drawLines(QPainter* g, double y, bool printing, double scale, const RXInsertionPoint* caret) {
    RXParagraph& paragraph = *checked(parent, "paragraph");
    RXDocument& document = *checked(doc, "document");
    IRichTextControl& owner = control();
    if (paragraph.getLineCount() == 0)
        return 0;
    const bool lastParagraph = paragraph.getAbsoluteIndex() == document.getParagraphCount() - 1;
    const double effective = printing ? scale : owner.getDisplayScale();
    double x0 = (document.getLeftMarginWidth() + paragraph.getLeftMarginWidth()) * effective;
    if (owner.isNormalViewMode() || owner.isSingleViewMode())
        x0 += double(owner.getXDisplayPosition());
    const double right = (document.getPageWidthLength() - document.getRightMarginWidth()) * effective;
    const double firstIndent = paragraph.getFirstIndentWidth(effective);

    setXPosition(x0);
    if (owner.isPageViewMode())
        setYPosition(y);
    if (lineStart <= lineEnd)
        drawBackground(g, qint64(xPos), qint64(y), printing, scale);

    const auto first = paragraph.getLine(lineStart);
    const double caretX = x0 + 1.0;
    const double caretY = y + (first ? first->getAscent(effective) : 0.0);

    // Any other alignment (a style may hold justified text) is drawn flush left from the
    // text edge, where its caret and its clicks are placed.
    const qint64 alignment = paragraph.getAlignment();
    qint64 total = 0;
    for (qint64 i = lineStart; i <= lineEnd; ++i) {
        const auto line = paragraph.getLine(i);
        if (!line)
            break;
        // A left-aligned line adds its first indent itself.
        const double lineX = alignment == kDrawAlignLeft ? x0 : x0 + paragraph.getLineTextStart(i, effective);
        const qint64 h = line->draw(this, g, drawBeforeSpace, qint64(firstIndent), page, lineX, y, qint64(x0),
                                    qint64(right), alignment, printing, scale, lastParagraph, paragraph.selectPilcrow);
        y += double(h);
        total += h;
    }
    drawInsertionPoint(g, caretX, caretY, right, caret);
    return total;
}

void RXParagraphProxy::drawBackground(QPainter* g, qint64 x, qint64 y, bool printing, double scale) {
    RXParagraph& paragraph = *checked(parent, "paragraph");
    const quint32 colour = paragraph.getBackgroundColor();
    // White, the whole value alpha included, stands for no background.
    if (colour == kUnpaintedBackground)
        return;
    IRichTextControl& owner = control();
    const double s = printing ? scale : owner.getDisplayScale();
    qint64 baseWidth = qint64(paragraph.getWrapWidth());
    if (owner.isSingleViewMode()) {
        x = qint64(checked(doc, "document")->getLeftMarginWidth());
        baseWidth = owner.getDisplayWidth();
    }
    const qint64 height = qint64(getHeight(drawBeforeSpace, s));
    checked(g, "painter")
        ->fillRect(QRectF(double(x), double(y), double(qint64(double(baseWidth) * s)), double(height)),
                   SystemColors::fromSystemValue(colour));
}

void RXParagraphProxy::drawInsertionPoint(QPainter* g, double x, double y, double right, const RXInsertionPoint* caret) {
    IRichTextControl& owner = control();
    RXDocument& document = *checked(doc, "document");
    // The caret's remembered part is compared by id: asking the caret for its part could
    // compose the document while a page walks through its parts.
    if (owner.ReadOnly() || !caret || document.isInResizeMode() || !owner.getFocusState() ||
        caret->currentProxyParagraph != id || document.isSelected())
        return;
    RXParagraph& paragraph = *checked(parent, "paragraph");
    double dx = 0.0;
    double dy = 0.0;
    double ascent = 0.0;
    double descent = 0.0;
    paragraph.getInsertionPoint(lineStart, *caret, dx, dy, ascent, descent);
    qint64 lineIndex = 0;
    qint64 unused = 0;
    const RXInsertionOffset position = caret->getOffset();
    paragraph.findLine(lineStart, position.offset, position.bias, lineIndex, unused);
    // A caret past either edge of its line's room (on blanks a line carries beyond it) stands
    // at that edge: on the left, the text edge, or where a first indent puts the first line.
    const double roomStart = x - 1.0 + paragraph.getLineRoomStart(lineIndex, owner.getDisplayScale());
    x = x + dx - 1.0;
    if (x > right - 1.0)
        x = right - 1.0;
    if (x < roomStart)
        x = roomStart;
    y += dy;
    if (caret->getCaretState()) {
        // A one-pixel pen: the high-density branch never applies here.
        QPen pen(SystemColors::fromSystemValue(owner.CaretColor()));
        pen.setWidth(1);
        pen.setCapStyle(Qt::SquareCap);
        g->save();
        // A whole column of pixels, whatever the lines' drawing left switched on.
        g->setRenderHint(QPainter::Antialiasing, false);
        g->setPen(pen);
        g->drawLine(QPoint(int(qint64(x)), int(qint64(y + descent))), QPoint(int(qint64(x)), int(qint64(y - ascent))));
        g->restore();
    }
    if (lineIndex < 0 || lineIndex >= paragraph.getLineCount())
        return;
    const auto line = paragraph.getLine(lineIndex);
    const bool atLineEnd = line->getLength() <= position.offset - line->getParagraphOffset() + 1;
    if (!owner.AutoComplete() || !atLineEnd)
        return;
    QString word;
    QStringList options;
    owner.getAutoCompleteOptions(word, options);
    if (options.isEmpty())
        return;
    g->setPen(SystemColors::fromSystemValue(kAutoCompleteMarkColor));
    g->drawText(QPointF(double(qint64(x)), double(qint64(y))), QStringLiteral("..."));
}
