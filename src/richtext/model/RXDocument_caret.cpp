// Moving the document's caret: by characters, by lines in a column, to line and document
// ends, and the view to a page.
#include "richtext/model/RXDocument.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXScrollbar.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether the offset falls between the two halves of a surrogate pair of the paragraph.
bool splitsSurrogatePair(RXParagraph& paragraph, qint64 offset) {
    // Offsets count UTF-16 units. In a text of "a", one emoji and "b", which is four units, only
    // offset 2 falls inside the pair. Offset 0 and the text's end are excluded first, so both at()
    // calls stay in range.
    const QString text = paragraph.getText(true);
    return offset > 0 && offset < text.size() && text.at(offset - 1).isHighSurrogate() &&
           text.at(offset).isLowSurrogate();
}

} // namespace

RXInsertionOffset RXDocument::getInsertionOffset() const {
    return insertionPoint->getOffset();
}

void RXDocument::blinkCaret(bool state) {
    insertionPoint->setCaretState(state);
}

// With no paragraphs there is nothing to point at, so the insertion point stays as reset left it.
void RXDocument::resetInsertionCaret() {
    insertionPoint->reset();
    if (!paragraphs.empty())
        insertionPoint->setInsertionPoint(qint64(0), qint64(0), true, true);
}

// A null position leaves the caret where it is.
void RXDocument::setInsertionPoint(const RXInsertionOffset* position, bool recompute) {
    if (position)
        insertionPoint->setInsertionPoint(position, recompute);
}

void RXDocument::setInsertionPoint(const std::shared_ptr<RXParagraph>& paragraph, qint64 offset, bool recompute) {
    insertionPoint->setInsertionPoint(paragraph, offset, recompute, false);
}

void RXDocument::setInsertionPoint(qint64 paragraphIndex, qint64 offset, bool recompute) {
    insertionPoint->setInsertionPoint(paragraphIndex, offset, recompute, false);
}

// Only the paragraph and offset are taken over, not the position's bias. The caret itself does not
// move.
RXInsertionOffset RXDocument::newInsertionOffset(const RXInsertionOffset& position) {
    return RXInsertionOffset(this, position.paragraph, position.offset, false);
}

RXInsertionOffset RXDocument::newInsertionOffset(qint64 paragraphIndex, qint64 offset) {
    return RXInsertionOffset(this, paragraphIndex, offset, false);
}

// The target is worked out on a separate offset and the caret is set once at the end, so a step
// with no target leaves it untouched.
void RXDocument::moveInsertionPoint(qint64 count, bool recompute) {
    if (count == 0)
        return;
    auto target = insertionPoint->getOffset().operator_add(count);
    if (!target)
        return;
    // A character is never cut in two: the step passes the whole pair.
    if (const auto paragraph = target->getParagraph(); paragraph && splitsSurrogatePair(*paragraph, target->offset))
        target->offset += count > 0 ? 1 : -1;
    // This test has to follow the surrogate correction, which can shift the offset onto or off a
    // line boundary.
    if (isOffsetBetweenLines(*target))
        target->bias = true;
    insertionPoint->setInsertionPoint(&*target, recompute);
}

void RXDocument::moveInsertionPointByLine(qint64 count, qint64 x, double scale) {
    if (count == 0 || paragraphs.empty())
        return;
    const RXInsertionOffset position = insertionPoint->getOffset();
    if ((count < 0 && position.isBeginning()) || (count > 0 && position.isEnd()))
        return;
    RXParagraph* paragraph = checked(insertionPoint->getCurrentParagraph(), "paragraph");
    qint64 offsetInLine = 0;
    // The bias is needed here because the offset at a wrap belongs to two lines.
    const qint64 target = paragraph->getInsertionLine(position.offset, position.bias, offsetInLine) + count;
    const qint64 index = paragraph->getAbsoluteIndex();
    if (target < 0) {
        const auto previous = getParagraph(index - 1);
        if (!previous)
            insertionPoint->setInsertionPoint(static_cast<const RXInsertionOffset*>(nullptr), false);
        else
            moveToLine(previous.get(), previous->getLineCount() - 1, x, scale);
    } else if (target > paragraph->getLineCount() - 1) {
        // Below the document's last line the caret goes to the document's end, whatever x is.
        const auto next = getNextParagraph(index);
        if (!next)
            moveInsertionPointToEnd(false);
        else
            moveToLine(next.get(), 0, x, scale);
    } else {
        moveToLine(paragraph, target, x, scale);
    }
}

// Keeps the caret's line and changes only its column, which moveInsertionPointByLine cannot do
// because it ignores a count of zero.
void RXDocument::moveInsertionPointInCurrentLine(qint64 x, double scale) {
    const RXInsertionOffset position = insertionPoint->getOffset();
    const auto paragraph = position.getParagraph();
    checked(paragraph.get(), "paragraph");
    qint64 offsetInLine = 0;
    moveToLine(paragraph.get(), paragraph->getInsertionLine(position.offset, position.bias, offsetInLine), x, scale);
}

void RXDocument::moveToLine(RXParagraph* paragraph, qint64 line, qint64 x, double scale) {
    checked(paragraph, "paragraph");
    RXLine& target = *checked(paragraph->getLine(line).get(), "line");
    // The remembered x is a column on the screen; the line's own indent and alignment put
    // its text elsewhere than the caret's line had it.
    const qint64 textX =
        std::max<qint64>(std::lround(double(x) - paragraph->getLineTextStart(line, scale)), 0);
    const qint64 offset = double(textX) >= target.getWidth(scale) ? paragraph->getLineLength(0, line)
                                                                  : findLineOffset(paragraph, textX, line, scale);
    // A wrapped line's first boundary shows the caret on that line, not at the end of the
    // line above.
    const bool atWrappedStart = line > 0 && offset == paragraph->getLineLength(0, line - 1);
    // Recompute is false so that a shorter line on the way does not replace the remembered x.
    insertionPoint->setInsertionPoint(paragraph->getAbsoluteIndex(), offset, false, false);
    insertionPoint->setBias(textX == 0 || atWrappedStart);
}

void RXDocument::moveInsertionPointToBeginning(bool recompute) {
    insertionPoint->setInsertionPoint(qint64(0), qint64(0), recompute, false);
}

void RXDocument::moveInsertionPointToEnd(bool recompute) {
    if (paragraphs.empty())
        return;
    // back() needs at least one paragraph, hence the check above.
    const auto& last = paragraphs.back();
    insertionPoint->setInsertionPoint(last, last->getLength(), recompute, false);
}

void RXDocument::moveInsertionPointToLineStart(bool recompute) {
    RXParagraph* paragraph = insertionPoint->getCurrentParagraph();
    // A set bias is taken to mean that the caret already stands at a line's start.
    if (!paragraph || insertionPoint->getBias())
        return;
    const RXInsertionOffset position = insertionPoint->getOffset();
    qint64 line = 0;
    qint64 offsetInLine = 0;
    paragraph->findLine(0, position.offset, position.bias, line, offsetInLine);
    const qint64 start = line == 0 ? 0 : paragraph->getLineLength(0, line - 1);
    insertionPoint->setInsertionPoint(paragraph->getAbsoluteIndex(), start, recompute, false);
    // The start of a wrapped line has the same offset as the end of the line above, and only the
    // bias tells them apart. It must be set before the caret's x is calculated.
    insertionPoint->setBias(true);
    // The remembered x follows the caret to the line's start where it is drawn.
    if (recompute)
        insertionPoint->calculateCaretOffset();
}

void RXDocument::moveInsertionPointToLineEnd(bool recompute) {
    RXParagraph* paragraph = insertionPoint->getCurrentParagraph();
    if (!paragraph)
        return;
    const RXInsertionOffset position = insertionPoint->getOffset();
    qint64 line = 0;
    qint64 offsetInLine = 0;
    paragraph->findLine(0, position.offset, position.bias, line, offsetInLine);
    if (position.bias && offsetInLine >= 1) {
        line = std::min(line + 1, paragraph->getLineCount() - 1);
        insertionPoint->setBias(false);
    }
    const qint64 end = line == paragraph->getLineCount() - 1 ? paragraph->getLength()
                                                             : std::max<qint64>(paragraph->getLineLength(0, line), 0);
    insertionPoint->setInsertionPoint(paragraph->getAbsoluteIndex(), end, recompute, false);
}

// Scrolls the view only; the caret stays where it is.
void RXDocument::moveToPage(qint64 page) {
    RXScrollbar& scrollbar = *checked(control().getVScrollbar(), "scroll bar");
    // Pages count from zero, each taking its height plus the gap: with a height of 800 and a gap
    // of 20, page 2 starts at 1640.
    const qint64 position = (getPageHeightLength() + getPageSpace()) * page;
    // The inner max keeps the upper bound from dropping below 0, since std::clamp requires ordered
    // bounds.
    scrollbar.setValue(std::clamp<qint64>(position, 0, std::max<qint64>(scrollbar.Maximum(), 0)));
}
