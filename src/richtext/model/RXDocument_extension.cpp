// Growing and shrinking the selection by characters from the end the caret stands at.
#include "richtext/model/RXDocument.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXParagraph.h"

#include <algorithm>
#include <cmath>

namespace {

// The position `count` steps on, a surrogate pair passed whole; the position itself when
// its paragraph is missing.
RXInsertionOffset stepWholeCharacters(const RXInsertionOffset& position, qint64 count) {
    auto moved = position.operator_add(count);
    if (!moved)
        return position;
    if (const auto paragraph = moved->getParagraph()) {
        const QString text = paragraph->getText(true);
        // An offset between the two halves of a pair is pushed one further in the direction of
        // travel. With a pair behind one letter, a step from 1 lands on 2 and becomes 3; a step
        // back from 3 lands on 2 and becomes 1.
        const qint64 o = moved->offset;
        if (o > 0 && o < text.size() && text.at(o - 1).isHighSurrogate() && text.at(o).isLowSurrogate())
            moved->offset += count > 0 ? 1 : -1;
    }
    return *moved;
}

// The selection length in characters: a surrogate pair inside a one-paragraph range
// counts once, so a step of one character over it meets the fixed end.
qint64 lengthInCharacters(qint64 length, const RXInsertionOffset& start, const RXInsertionOffset& end) {
    // Across paragraphs the length is returned as it came, with pairs counting twice.
    const auto paragraph = start.getParagraph();
    if (!paragraph || start.paragraph != end.paragraph)
        return length;
    const QString text = paragraph->getText(true);
    const qint64 last = std::min<qint64>(end.offset, text.size());
    // Both halves must lie inside the range to count once. For one letter and one pair, offsets 0
    // to 3, the length drops from 3 to 2. The extra step of `i` passes the low half.
    for (qint64 i = std::max<qint64>(start.offset, 0); i + 1 < last; ++i) {
        if (text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate()) {
            --length;
            ++i;
        }
    }
    return length;
}

bool isEmptyParagraphAt(const RXInsertionOffset& position) {
    const auto paragraph = position.getParagraph();
    return paragraph && paragraph->getLength() == 0;
}

} // namespace

// The anchor tag names the end that moves: Left moves the start, Right moves the end, and None
// means that the direction of `count` decides. The handlers change `start` and `end` in place and
// return false when no selection is to remain.
void RXDocument::addToSelection(qint64 count) {
    if (count == 0 || paragraphs.empty())
        return;
    RXInsertionOffset start(this);
    RXInsertionOffset end(this);
    qint64 length = 0;
    if (isSelected()) {
        getSelectionRange(start, end);
        length = lengthInCharacters(getSelectionLength(), start, end);
    } else {
        // Without a selection both ends begin at the caret and the length stays 0.
        start = getInsertionOffset();
        end = start.clone();
    }
    bool result = false;
    switch (anchor) {
    case AnchorTag::None:
        result = addToSelectionAnchorNone(count, length, start, end);
        break;
    case AnchorTag::Left:
        result = addToSelectionAnchorLeft(count, length, start, end);
        break;
    case AnchorTag::Right:
        result = addToSelectionAnchorRight(count, length, start, end);
        break;
    }
    updateSelectionAndAnchor(result, &start, &end);
    insertionPoint->calculateCaretOffset();
}

bool RXDocument::addToSelectionAnchorNone(qint64 count, qint64 length, RXInsertionOffset& start,
                                          RXInsertionOffset& end) {
    const RXInsertionOffset io = getInsertionOffset();
    // A selection with no anchor is kept as it is.
    if (length != 0)
        return true;
    if (count < 0) {
        if (io.isBeginning())
            return false;
        start = stepWholeCharacters(io, count);
        end = io.clone();
        // Stepping back out of an empty paragraph leaves that paragraph out of the selection: the
        // end moves to the end of the paragraph before. From empty paragraph 3 it goes to the end
        // of paragraph 2.
        if (end.offset == 0 && isEmptyParagraphAt(end)) {
            end.paragraph = std::max<qint64>(end.paragraph - 1, 0);
            end.offset = checked(end.getParagraph().get(), "paragraph")->getLength();
            end.bias = false;
        }
        anchor = AnchorTag::Left;
        setInsertionPoint(&start, true);
        return true;
    }
    if (count > 0) {
        if (io.isEnd())
            return false;
        start = io.clone();
        end = stepWholeCharacters(io, count);
        if (start.offset == 0 && isEmptyParagraphAt(start)) {
            start.bias = true;
            // One step in an empty paragraph selects just that paragraph. Both ends then have
            // offset 0 and differ only in their bias, true at the start and false at the end.
            if (count == 1) {
                end.paragraph = start.paragraph;
                end.offset = 0;
                end.bias = false;
            }
        }
        anchor = AnchorTag::Right;
        setInsertionPoint(&end, true);
        return true;
    }
    return true;
}

bool RXDocument::addToSelectionAnchorLeft(qint64 count, qint64 length, RXInsertionOffset& start,
                                          RXInsertionOffset& end) {
    if (count < 0) {
        start = stepWholeCharacters(start, count);
        // Landing on the end of a paragraph with text takes one more step back, so that crossing
        // the paragraph end also takes in a character.
        if (start.isEndOfParagraph() && !isEmptyParagraphAt(start))
            start = stepWholeCharacters(start, -1);
        if (start.isBetweenLines())
            start.bias = true;
        return true;
    }
    // The start has come back exactly to the fixed end, for example 3 characters selected and a
    // step of 3. The selection collapses and the caret goes to that end, or one step on if its
    // paragraph is empty.
    if (length > 0 && length == count) {
        anchor = AnchorTag::None;
        if (isEmptyParagraphAt(end))
            end = stepWholeCharacters(end, 1);
        setInsertionPoint(&end, true);
        return false;
    }
    const RXInsertionOffset moved = stepWholeCharacters(start, count);
    // Past the fixed end the roles change. With a selection from 5 to 8 and a step of 5, the start
    // would reach 10, so the selection becomes 8 to 10 and the end moves from now on.
    if (moved.operator_compare(&end) <= 0) {
        start = moved;
    } else {
        start = end;
        end = moved;
        anchor = AnchorTag::Right;
    }
    return true;
}

bool RXDocument::addToSelectionAnchorRight(qint64 count, qint64 length, RXInsertionOffset& start,
                                           RXInsertionOffset& end) {
    if (count > 0) {
        end = stepWholeCharacters(end, count);
        // The mirror of the extension to the left: landing on the beginning of a paragraph with
        // text goes one further, so its first character is covered.
        if (end.isBeginningOfParagraph() && !isEmptyParagraphAt(end))
            end = stepWholeCharacters(end, 1);
        else
            end.bias = false;
        return true;
    }
    // Compared as doubles, because the lowest qint64 has no positive counterpart for an integer
    // abs.
    if (length > 0 && double(length) == std::abs(double(count))) {
        anchor = AnchorTag::None;
        setInsertionPoint(&start, true);
        return false;
    }
    const RXInsertionOffset moved = stepWholeCharacters(end, count);
    // Crossing the fixed start swaps the roles: 5 to 8 with a step of -5 reaches 3, and the
    // selection becomes 3 to 5 with the start moving.
    if (moved.operator_compare(&start) < 0) {
        end = start;
        start = moved;
        anchor = AnchorTag::Left;
    } else {
        end = moved;
        // When shrinking, an end at the beginning of a paragraph with text steps back to the
        // paragraph before.
        if (end.isBeginningOfParagraph() && !isEmptyParagraphAt(end))
            end = stepWholeCharacters(end, -1);
    }
    return true;
}

// Returns true while the two places differ. Equal places collapse the selection into a caret
// there, with no anchor, and its bias is set after it has been placed.
bool RXDocument::addToSelectionCheck(qint64 startParagraph, qint64 startOffset, qint64 endParagraph,
                                     qint64 endOffset, double caretX) {
    if (startParagraph != endParagraph || startOffset != endOffset)
        return true;
    deselectAll();
    setInsertionPoint(startParagraph, startOffset, false);
    insertionPoint->setBias(caretX == 0.0);
    anchor = AnchorTag::None;
    return false;
}
