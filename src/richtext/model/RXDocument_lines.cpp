// Looking positions up on the composed lines and pages of the paragraphs.
#include "richtext/model/RXDocument.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXParagraph.h"

#include <algorithm>

// Line numbers outside the paragraph are allowed: a negative one gives 0, and one past the last
// gives the length plus one, 11 for a paragraph of 10. On a line, two counts are added and one is
// taken off, so 11 and 4 give 14.
qint64 RXDocument::findLineOffset(RXParagraph* paragraph, qint64 x, qint64 line, double scale) const {
    checked(paragraph, "paragraph");
    if (line < 0)
        return 0;
    const qint64 count = paragraph->getLineCount();
    if (line >= count)
        return paragraph->getLength() + 1;
    RXLine& holder = *paragraph->getLine(line);
    if (line == count - 1 && double(x) >= holder.getWidth(scale))
        return paragraph->getLineLength(0, line) + 1;
    return holder.getParagraphOffset() + paragraph->findOffsetInLine(line, x, scale) - 1;
}

// Adds up line lengths to find where each line starts. With lines of 10 and 7, offsets 0 and 10
// are true, while 5 and the paragraph's end at 17 are false.
bool RXDocument::isOffsetBetweenLines(const RXInsertionOffset& position) const {
    if (position.offset == 0)
        return true;
    const auto paragraph = getParagraph(position.paragraph);
    checked(paragraph.get(), "paragraph");
    qint64 start = 0;
    for (qint64 i = 0; i < paragraph->getLineCount(); ++i) {
        if (position.offset <= start)
            return position.offset == start;
        start += paragraph->getLine(i)->getLength();
    }
    return false;
}

// Halving the range works only while paragraphs stand in page order.
qint64 RXDocument::findStartParagraph(qint64 page) const {
    if (paragraphs.empty())
        return 0;
    qint64 lo = 0;
    qint64 hi = getParagraphCount() - 1;
    qint64 mid = (hi - lo) / 2;
    while (lo <= hi) {
        const RXParagraph& probe = *paragraphs[size_t(mid)];
        if (probe.hasPageProxy(page))
            break;
        if (page < probe.getFirstProxyPage())
            hi = mid - 1;
        else
            lo = mid + 1;
        mid = qint64(double(hi - lo) / 2.0 + double(lo));
    }
    // The search may hit any paragraph of the page, so this steps back past all of them. For a
    // page holding 4 to 9 the answer is 3, the one before.
    while (mid >= 0 && mid < getParagraphCount() && paragraphs[size_t(mid)]->hasPageProxy(page))
        --mid;
    return std::max<qint64>(mid, 0);
}
