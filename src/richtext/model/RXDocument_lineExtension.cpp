// Growing and shrinking the selection by lines at the caret's remembered column.
#include "richtext/model/RXDocument.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXObject.h"
#include "richtext/model/RXParagraph.h"

#include <algorithm>
#include <limits>

namespace {

// The offset at a screen column on a line: the line's own indent and alignment come off
// first, as for the caret's line moves.
qint64 offsetAtColumn(const RXDocument& document, RXParagraph& paragraph, qint64 column, qint64 line, double scale) {
    qint64 x = column;
    // A line outside the paragraph has no text start to subtract. The largest 32-bit value stands
    // for the far right end and must pass unshifted. Otherwise column 120 on a line whose text
    // starts at 36 becomes 84, and column 20 is held at 0.
    if (line >= 0 && line < paragraph.getLineCount() && column < std::numeric_limits<qint32>::max())
        x = std::max<qint64>(std::lround(double(column) - paragraph.getLineTextStart(line, scale)), 0);
    return document.findLineOffset(&paragraph, x, line, scale);
}

// An end placed on a line just before a picture, tab, marker or custom object of that
// line takes it in whole. The line's own item is asked: a position past the line's end
// belongs to the next line and takes nothing in.
qint64 takeInObject(RXParagraph& paragraph, qint64 line, qint64 offset) {
    const auto holder = paragraph.getLine(line);
    if (!holder || offset < 0)
        return offset;
    paragraph.updatePositions(false);
    // The item is looked up one past the offset, since the object in question follows it. With the
    // end at 4 and a picture of length 1 next on the line, the end becomes 5.
    const auto item = holder->getItemFromOffset(offset + 1);
    return item && item->getLength() > 0 && item->isMonolithic() ? offset + 1 : offset;
}

} // namespace

// A positive count moves down and a negative one up. The anchor names the end that moves, not the
// one that stays: Left moves the start, Right moves the end. Without a selection the direction
// picks the anchor. A selection with neither anchor leaves the result false, which is still passed
// on to the update.
void RXDocument::addToSelectionByLine(qint64 count) {
    if (count == 0 || paragraphs.empty())
        return;
    RXInsertionOffset start(this);
    RXInsertionOffset end(this);
    bool result = false;
    if (!isSelected()) {
        result = addToSelectionByLineAnchorNone(count, start, end);
    } else {
        getSelectionRange(start, end);
        if (anchor == AnchorTag::Left)
            result = addToSelectionByLineAnchorLeft(count, start, end);
        else if (anchor == AnchorTag::Right)
            result = addToSelectionByLineAnchorRight(count, start, end);
    }
    updateSelectionAndAnchor(result, &start, &end);
}

bool RXDocument::addToSelectionByLineRangeCheck(qint64& paragraph, qint64& line) const {
    const auto holder = getParagraph(paragraph);
    const qint64 n = holder ? holder->getLineCount() : 0;
    if (line > n - 1) {
        if (paragraph < getParagraphCount() - 1) {
            paragraph += 1;
            line = 0;
            return true;
        }
        paragraph = getParagraphCount() - 1;
        line = getParagraph(paragraph)->getLineCount();
        return false;
    }
    if (line < 0) {
        if (paragraph > 0) {
            paragraph -= 1;
            line = getParagraph(paragraph)->getLineCount() - 1;
            return true;
        }
        paragraph = 0;
        line = -1;
        return false;
    }
    return false;
}

// Starts a selection from the caret: one end stays at the caret's offset and the other goes to the
// caret's column on the target line. False means that nothing would be selected.
bool RXDocument::addToSelectionByLineAnchorNone(qint64 count, RXInsertionOffset& start, RXInsertionOffset& end) {
    const double scale = control().getDisplayScale();
    qint64 caretX = qint64(insertionPoint->getCaretOffset(false));
    const RXInsertionOffset io = getInsertionOffset();
    qint64 startOffset = io.offset;
    qint64 endOffset = io.offset;
    qint64 startParagraph = 0;
    qint64 startLine = 0;
    qint64 endParagraph = 0;
    qint64 endLine = 0;
    findSelectionLines(startParagraph, startLine, endParagraph, endLine);
    if (count > 0) {
        endLine += count;
        addToSelectionByLineRangeCheck(endParagraph, endLine);
        RXParagraph& target = *checked(getParagraph(endParagraph).get(), "paragraph");
        endOffset = offsetAtColumn(*this, target, caretX, endLine, scale);
        // Past the document's last line there is no line to ask, and the offset already lies
        // beyond the text.
        if (endLine < target.getLineCount())
            endOffset = takeInObject(target, endLine, endOffset);
        anchor = AnchorTag::Right;
    } else {
        // The column is first tried on the start line itself. If that gives an offset before the
        // caret, say 12 for a caret at 20, this line is already the way up and the count is not
        // applied.
        startOffset = offsetAtColumn(*this, *checked(getParagraph(startParagraph).get(), "paragraph"), caretX,
                                     startLine, scale);
        qint64 targetLine = startLine + count;
        bool atLineStart = false;
        if (startOffset < io.offset) {
            // Here the count would lead into the paragraph above. Staying on the first line at
            // column 0 selects back to the line's start instead.
            targetLine = startLine;
        } else if (startLine == 0 && io.isBetweenLines(atLineStart) && !atLineStart) {
            targetLine = startLine;
            caretX = 0;
        }
        startLine = targetLine;
        addToSelectionByLineRangeCheck(startParagraph, startLine);
        startOffset = offsetAtColumn(*this, *checked(getParagraph(startParagraph).get(), "paragraph"), caretX,
                                     startLine, scale);
        anchor = AnchorTag::Left;
    }
    // The anchor was set above on the assumption that an end would move, so it has to be taken
    // back when both ends coincide, as for a move up from the document's very start.
    if (startParagraph == endParagraph && startOffset == endOffset) {
        anchor = AnchorTag::None;
        return false;
    }
    start.set(startParagraph, std::max<qint64>(startOffset, 0));
    end.set(endParagraph, endOffset);
    return true;
}

// Moves the start by lines while the end normally stays. A start that passes the end turns the
// selection round, and the anchor with it.
bool RXDocument::addToSelectionByLineAnchorLeft(qint64 count, RXInsertionOffset& start, RXInsertionOffset& end) {
    const double scale = control().getDisplayScale();
    qint64 caretX = qint64(insertionPoint->getCaretOffset(false));
    anchor = AnchorTag::Left;
    getSelectionRange(start, end);
    qint64 startOffset = start.offset;
    qint64 endOffset = end.offset;
    qint64 startParagraph = 0;
    qint64 startLine = 0;
    qint64 endParagraph = 0;
    qint64 endLine = 0;
    findSelectionLines(startParagraph, startLine, endParagraph, endLine);
    const auto firstLine = getParagraph(startParagraph)->getLine(startLine);
    const auto lastLine = getParagraph(endParagraph)->getLine(endLine);
    // Both flags describe the lines before the move, so they must be read before startLine
    // changes.
    const bool firstSelected = firstLine && firstLine->isFirstPositionSelected();
    const bool lastSelected = lastLine && lastLine->isLastPositionSelected();

    startLine += count;
    const bool moved = addToSelectionByLineRangeCheck(startParagraph, startLine);
    auto paragraphAt = [this](qint64 index) -> RXParagraph& { return *checked(getParagraph(index).get(), "paragraph"); };
    if (count < 0) {
        // A selection that reaches the line's start keeps to line starts, whatever column the
        // caret remembers.
        if (caretX > 0 && firstSelected)
            caretX = 0;
        if (startLine == -1) {
            startOffset = 0;
        } else {
            RXParagraph& holder = paragraphAt(startParagraph);
            const auto line = holder.getLine(startLine);
            // On a paragraph's last line, a column at or past the width resolves to the position
            // after the text. For a start that is already that far along, this would be no move
            // up, so it climbs one line more.
            if (holder.getLength() <= startOffset && line && double(caretX) >= line->getWidth(scale) &&
                holder.getLineCount() > 1) {
                startLine -= 1;
                addToSelectionByLineRangeCheck(startParagraph, startLine);
            }
            startOffset = offsetAtColumn(*this, paragraphAt(startParagraph), caretX, startLine, scale);
            // The range can end in a later paragraph than its last selected line. With that line
            // in paragraph 3 of length 10 and the range ending in paragraph 4, the end is written
            // as 11 in paragraph 3.
            if (endParagraph < end.paragraph)
                endOffset = paragraphAt(endParagraph).getLength() + 1;
        }
    } else {
        if (start.isBeginning() && caretX > 0) {
            startOffset = offsetAtColumn(*this, paragraphAt(startParagraph), caretX, 0, scale);
        } else {
            if (firstSelected)
                caretX = 0;
            startOffset = offsetAtColumn(*this, paragraphAt(startParagraph), caretX, startLine, scale);
            // The start has crossed into a paragraph beyond the end, so the end is brought along
            // and the two meet.
            if (moved && endParagraph < startParagraph) {
                endParagraph = startParagraph;
                endOffset = startOffset;
            }
            if (startParagraph == endParagraph) {
                if (paragraphAt(startParagraph).getLength() <= startOffset) {
                    endOffset = startOffset;
                } else if (endLine < startLine || (startLine == endLine && endOffset < startOffset)) {
                    // The range must stay in order. If the start of 5 to 12 moves to 30 on the
                    // next line, the result is 12 to 30, and from now on the end is what moves.
                    std::swap(startOffset, endOffset);
                    anchor = AnchorTag::Right;
                } else if (firstSelected && lastSelected && startLine == endLine) {
                    startOffset = findLineOffset(&paragraphAt(startParagraph), 0, startLine, scale);
                }
            }
        }
    }
    start.set(startParagraph, startOffset);
    end.set(endParagraph, endOffset);
    return addToSelectionCheck(startParagraph, startOffset, endParagraph, endOffset,
                               insertionPoint->getCaretOffset(false));
}

// Moves the end by lines while the start normally stays, the mirror of the Left case, including
// the turn when the end passes the start.
bool RXDocument::addToSelectionByLineAnchorRight(qint64 count, RXInsertionOffset& start, RXInsertionOffset& end) {
    const double scale = control().getDisplayScale();
    qint64 caretX = qint64(insertionPoint->getCaretOffset(false));
    anchor = AnchorTag::Right;
    getSelectionRange(start, end);
    qint64 startOffset = start.offset;
    qint64 endOffset = end.offset;
    qint64 startParagraph = 0;
    qint64 startLine = 0;
    qint64 endParagraph = 0;
    qint64 endLine = 0;
    findSelectionLines(startParagraph, startLine, endParagraph, endLine);
    const auto lastLine = getParagraph(endParagraph)->getLine(endLine);
    const bool lastSelected = lastLine && lastLine->isLastPositionSelected();
    auto paragraphAt = [this](qint64 index) -> RXParagraph& { return *checked(getParagraph(index).get(), "paragraph"); };

    endLine += count;
    addToSelectionByLineRangeCheck(endParagraph, endLine);
    if (count > 0) {
        bool atLastLine = false;
        if (caretX == 0) {
            if (endLine >= paragraphAt(endParagraph).getLineCount() - 1) {
                atLastLine = true;
            } else {
                endLine += 1;
                addToSelectionByLineRangeCheck(endParagraph, endLine);
            }
        }
        RXParagraph& target = paragraphAt(endParagraph);
        if (endLine > target.getLineCount() - 1) {
            endOffset = target.getLength();
        } else {
            endOffset = atLastLine ? target.getLength() + 1 : offsetAtColumn(*this, target, caretX, endLine, scale);
            endOffset = takeInObject(target, endLine, endOffset);
            // A start at the very end of its paragraph holds none of its text, so it moves on:
            // offset 8 in a paragraph of length 8 becomes offset 0 of the next.
            if (paragraphAt(startParagraph).getLength() == startOffset && startParagraph + 1 < getParagraphCount()) {
                startParagraph += 1;
                startOffset = 0;
            }
        }
    } else {
        RXParagraph& target = paragraphAt(endParagraph);
        // Shrinking from the end first tries the last line. If that is 300 wide and the column is
        // 120, the end comes back to 120 on it instead of going up a line.
        if (caretX > 0 && end.isEnd()) {
            const auto last = target.getLine(target.getLineCount() - 1);
            if (last && last->getWidth(scale) > double(caretX))
                endLine = target.getLineCount() - 1;
            endOffset = offsetAtColumn(*this, target, caretX, endLine, scale);
        } else {
            // The selection covers the line to its last position, so the end should land at the
            // right edge of the line above. The largest value asks for that.
            if (caretX == 0 && lastSelected)
                caretX = std::numeric_limits<qint32>::max();
            endOffset = offsetAtColumn(*this, target, caretX, endLine, scale);
            // The end has gone above the start's paragraph. If it lands at that paragraph's end
            // and the start was at offset 0, only the paragraph break lay between them, and the
            // two are made to meet.
            if (endParagraph < startParagraph) {
                if (target.getLength() <= endOffset && startOffset == 0) {
                    startParagraph = endParagraph;
                    startOffset = endOffset;
                } else {
                    endOffset = takeInObject(target, endLine, endOffset);
                }
            }
            if (startParagraph == endParagraph &&
                ((startLine == endLine && endOffset < startOffset) || endLine < startLine)) {
                // If the end of 12 to 30 moves to 5 on the start's line, the range becomes 5 to 12
                // and the start is what moves next.
                std::swap(startOffset, endOffset);
                anchor = AnchorTag::Left;
            }
        }
    }
    start.set(startParagraph, std::max<qint64>(startOffset, 0));
    end.set(endParagraph, endOffset);
    return addToSelectionCheck(startParagraph, startOffset, endParagraph, endOffset,
                               insertionPoint->getCaretOffset(false));
}
