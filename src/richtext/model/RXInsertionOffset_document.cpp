// Positions measured against the document's paragraphs.
#include "richtext/model/RXInsertionOffset.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXParagraph.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

// An index without a paragraph ends in an exception from checked, so callers test the index first
// wherever a missing paragraph is an ordinary case.
qint64 lengthOfParagraph(const RXDocument& document, qint64 index) {
    return checked(document.getParagraph(index).get(), "paragraph")->getLength();
}

} // namespace

std::shared_ptr<RXParagraph> RXInsertionOffset::getParagraph() const {
    return doc ? doc->getParagraph(paragraph) : nullptr;
}

void RXInsertionOffset::set(qint64 paragraphIndex, qint64 characterOffset) {
    // A negative index has no paragraph to measure against; unlike the unset state it is
    // meant as a place, and the nearest one is the first paragraph.
    paragraph = std::max<qint64>(paragraphIndex, 0);
    offset = std::max<qint64>(characterOffset, 0);
    // Taken from the raw argument, so a negative offset raised to 0 also belongs to what follows.
    // checkOffset runs last and may still replace it, as for an index past the last paragraph.
    bias = characterOffset <= 0;
    checkOffset();
}

void RXInsertionOffset::checkOffset() {
    if (!doc || paragraph < 0)
        return;
    const qint64 last = doc->getParagraphCount() - 1;
    if (last < 0)
        return;
    // The offset asked for in a paragraph that does not exist is dropped: with three paragraphs,
    // the last 5 characters long, (7, 2) becomes (2, 5).
    if (paragraph > last) {
        paragraph = last;
        offset = doc->getParagraph(last)->getLength();
        bias = false;
        return;
    }
    const qint64 length = doc->getParagraph(paragraph)->getLength();
    // The place at length + 1 is not offered here, so offset 1 falls back to 0. The bias is forced
    // to true as well; a caller that means the end of an empty paragraph has to set the bias
    // afterwards.
    if (length == 0) {
        offset = 0;
        bias = true;
    } else if (offset > length + 1) {
        // In a paragraph of 5 characters, offset 6 stays and 9 becomes 6. Offsets within the limit
        // keep the bias they came with.
        offset = length + 1;
        bias = false;
    }
}

void RXInsertionOffset::setRelativeEndBias(RXInsertionOffset& start, RXInsertionOffset& end) {
    auto lengthOf = [](const RXInsertionOffset& position) -> qint64 {
        const auto p = position.doc ? position.doc->getParagraph(position.paragraph) : nullptr;
        // The -1 for a missing paragraph equals no offset of a set position, so neither end is
        // then taken to stand at a paragraph's end.
        return p ? p->getLength() : -1;
    };
    if (start.offset == 0)
        start.bias = true;
    else if (start.offset == lengthOf(start))
        start.bias = false;
    // In an empty paragraph 0 is both the beginning and the length, so the order of the tests
    // decides: the start asks for 0 first, the end for the length first. An offset strictly inside
    // the text keeps its bias.
    if (end.offset == lengthOf(end))
        end.bias = false;
    else if (end.offset == 0)
        end.bias = true;
}

void RXInsertionOffset::set(const RXInsertionOffset* other) {
    if (!other) {
        paragraph = 0;
        offset = 0;
        bias = true;
    } else {
        copy(*other);
    }
    // The copied numbers may come from a position of another document, so they are measured
    // against this one's. An unset position stays unset, since checkOffset passes over a negative
    // paragraph.
    checkOffset();
}

std::optional<RXInsertionOffset> RXInsertionOffset::operator_add(qint64 n) const {
    if (!getParagraph())
        return std::nullopt;
    // No document is that long; the bound keeps offset + n from overflowing.
    constexpr qint64 kFarthest = qint64(1) << 62;
    n = std::clamp(n, -kFarthest, kFarthest);
    const RXDocument& document = *doc;
    const qint64 last = document.getParagraphCount() - 1;
    qint64 p = paragraph;
    qint64 t = offset + n;
    // This stands when a backward walk runs out of paragraphs. The forward walk puts the
    // document's end here before it searches, for the same purpose.
    qint64 resultParagraph = 0;
    qint64 resultOffset = 0;
    if (n >= 0) {
        if (t <= lengthOfParagraph(document, p)) {
            resultParagraph = p;
            resultOffset = t;
        } else {
            // A paragraph of length L has L + 1 places, so leaving it costs one step beyond its
            // text. With lengths 3 and 4, (0, 2) + 3 gives t = 5, then 5 - 4 = 1, which is (1, 1).
            // From length + 1, even n = 0 lands on the next paragraph's start if there is one.
            t -= lengthOfParagraph(document, p) + 1;
            resultParagraph = last;
            resultOffset = lengthOfParagraph(document, last);
            for (qint64 j = p + 1; j <= last; ++j) {
                const qint64 length = lengthOfParagraph(document, j);
                if (t <= length) {
                    resultParagraph = j;
                    resultOffset = t;
                    break;
                }
                t -= length + 1;
            }
        }
    } else if (t >= 0) {
        resultParagraph = p;
        resultOffset = t;
    } else {
        // The steps still to go after landing on the end of the paragraph before.
        t = -t - 1;
        // With lengths 3 and 4, (1, 1) - 3 gives t = -2, so one step is left after reaching the
        // end of paragraph 0, and the result is offset 3 - 1 = 2.
        for (qint64 j = p - 1; j >= 0; --j) {
            const qint64 length = lengthOfParagraph(document, j);
            if (t <= length) {
                resultParagraph = j;
                resultOffset = length - t;
                break;
            }
            t -= length + 1;
        }
    }
    // The result's bias comes from set and its offset; the bias of the position stepped from is
    // not carried over.
    RXInsertionOffset result(doc);
    result.set(resultParagraph, resultOffset);
    if (result.offset == 0)
        result.bias = true;
    return result;
}

std::optional<RXInsertionOffset> RXInsertionOffset::operator_subtract(qint64 n) const {
    // -n of the most negative count cannot be formed; one step less reaches the same end.
    return operator_add(n == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -n);
}

qint64 RXInsertionOffset::operator_subtract(const RXInsertionOffset& other) const {
    if (paragraph == other.paragraph)
        return offset - other.offset;
    const bool thisFirst = paragraph < other.paragraph;
    const RXInsertionOffset& earlier = thisFirst ? *this : other;
    const RXInsertionOffset& later = thisFirst ? other : *this;
    // Both positions are measured against this one's document, so they must belong to the same
    // one.
    const RXDocument& document = *checked(doc, "document");
    qint64 distance = std::abs(earlier.offset - std::max<qint64>(lengthOfParagraph(document, earlier.paragraph), 1));
    // Paragraphs in between count whole, empty ones as 1. With lengths 5, 0 and 4, from (0, 2) to
    // (2, 3) is 3 + 1 + 3 = 7, and -7 the other way round.
    for (qint64 k = earlier.paragraph + 1; k < later.paragraph; ++k)
        distance += std::max<qint64>(lengthOfParagraph(document, k), 1);
    // A position just after the later paragraph's end counts as its end.
    distance += std::min(lengthOfParagraph(document, later.paragraph), later.offset);
    return thisFirst ? -distance : distance;
}

bool RXInsertionOffset::isEnd() const {
    if (!doc || doc->getParagraphCount() == 0)
        return false;
    const qint64 last = doc->getParagraphCount() - 1;
    return paragraph == last && offset >= lengthOfParagraph(*doc, last);
}

bool RXInsertionOffset::isBeginningOfParagraph() const {
    const qint64 length = checked(getParagraph().get(), "paragraph")->getLength();
    return length == 0 ? bias : offset == 0;
}

bool RXInsertionOffset::isEndOfParagraph() const {
    const qint64 length = checked(getParagraph().get(), "paragraph")->getLength();
    // The comparison is not for equality because checkOffset lets an offset of length + 1 stand.
    return length == 0 ? !bias : offset >= length;
}

bool RXInsertionOffset::isBetweenLines() const {
    bool atLineStart = false;
    return isBetweenLines(atLineStart);
}

bool RXInsertionOffset::isBetweenLines(bool& atLineStart) const {
    const auto holder = getParagraph();
    qint64 lineIndex = 0;
    qint64 offsetInLine = 0;
    checked(holder.get(), "paragraph")->findLine(0, offset, bias, lineIndex, offsetInLine);
    atLineStart = offsetInLine == 0;
    if (atLineStart)
        return true;
    const auto line = holder->getLine(lineIndex);
    // An index without a line answers false, with atLineStart already set to false.
    return line && offsetInLine == line->getLength();
}

void RXInsertionOffset::moveToBeginning() {
    paragraph = 0;
    offset = 0;
    bias = true;
}

void RXInsertionOffset::moveToBeginningOfParagraph() {
    offset = 0;
    bias = true;
}

void RXInsertionOffset::moveToEnd() {
    if (!doc || doc->getParagraphCount() == 0)
        return;
    const auto last = doc->getParagraph(doc->getParagraphCount() - 1);
    paragraph = last->getAbsoluteIndex();
    offset = last->getLength();
    bias = false;
}

void RXInsertionOffset::moveToEndOfParagraph() {
    offset = checked(getParagraph().get(), "paragraph")->getLength();
    // The move does not go through checkOffset, which would turn the bias back to true in an empty
    // paragraph and make this its beginning.
    bias = false;
}

void RXInsertionOffset::moveToNextParagraph() {
    // An unset position, at -1, passes this test when the document has paragraphs and moves to the
    // start of the first one.
    if (!doc || paragraph + 1 >= doc->getParagraphCount())
        return;
    paragraph += 1;
    offset = 0;
    bias = true;
}

void RXInsertionOffset::moveToPreviousParagraph() {
    // The upper bound guards lengthOfParagraph against an index left far beyond the list. An index
    // just one past the last paragraph still steps back to that paragraph's end.
    if (!doc || paragraph - 1 < 0 || paragraph - 1 >= doc->getParagraphCount())
        return;
    paragraph -= 1;
    offset = lengthOfParagraph(*doc, paragraph);
    bias = false;
}
