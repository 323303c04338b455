#include "richtext/control/RichText.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"

#include <algorithm>

// Occurrences never span paragraphs: each paragraph's text with every object standing as
// one character, so that places in the text are the paragraph's offsets.

namespace {

bool isOccurrenceSelected(RXDocument& document, qint64 paragraph, qint64 first, qint64 last) {
    if (!document.isSelected())
        return false;
    RXInsertionOffset start(&document);
    RXInsertionOffset end(&document);
    document.getSelectionRange(start, end);
    return start.paragraph == paragraph && start.offset == first && end.paragraph == paragraph && end.offset == last;
}

} // namespace

bool RichText::settleSearchRange(const RXInsertionOffset* start, const RXInsertionOffset* end, RXInsertionOffset& from,
                                 RXInsertionOffset& to) const {
    RXDocument* document = checked(doc.get(), "document");
    // An unset end names no place; searching from or to it would address no paragraph.
    if ((start && !start->isSet()) || (end && !end->isSet()))
        return false;
    from = start ? *start : RXInsertionOffset(document, 0, 0, false);
    if (end) {
        to = *end;
    } else {
        const qint64 last = document->getParagraphCount() - 1;
        const auto paragraph = checked(document->getParagraph(last).get(), "paragraph");
        to = RXInsertionOffset(document, last, paragraph->getLength(), false);
    }
    return from.operator_compare(&to) < 0;
}

qint64 RichText::findInParagraph(qint64 paragraph, const QString& findText, qint64 from,
                                 std::optional<qint64> limit) const {
    // An empty text would be found everywhere, and replacing it would never end.
    if (findText.isEmpty())
        return -1;
    const auto item = checked(doc.get(), "document")->getParagraph(paragraph);
    if (!item)
        return -1;
    const qsizetype found = item->getText(true).indexOf(findText, from, Qt::CaseInsensitive);
    if (found < 0)
        return -1;
    if (limit && found + findText.length() > *limit)
        return -1;
    return found;
}

bool RichText::search(const QString& findText, const RXInsertionOffset* start, const RXInsertionOffset* end,
                      std::optional<RXInsertionOffset>& foundStart, std::optional<RXInsertionOffset>& foundEnd) {
    RXDocument* document = checked(doc.get(), "document");
    RXInsertionOffset from(document);
    RXInsertionOffset to(document);
    if (!settleSearchRange(start, end, from, to))
        return false;
    for (qint64 paragraph = from.paragraph; paragraph <= to.paragraph; ++paragraph) {
        const qint64 position = paragraph == from.paragraph ? from.offset : 0;
        const std::optional<qint64> limit = paragraph == to.paragraph ? std::optional<qint64>(to.offset) : std::nullopt;
        const qint64 found = findInParagraph(paragraph, findText, position, limit);
        if (found < 0)
            continue;
        foundStart = RXInsertionOffset(document, paragraph, found, false);
        foundEnd = RXInsertionOffset(document, paragraph, found + findText.length(), false);
        return true;
    }
    return false;
}

void RichText::replaceAll(const QString& findText, const QString& replaceText, const RXInsertionOffset* start,
                          const RXInsertionOffset* end) {
    RXDocument* document = checked(doc.get(), "document");
    RXInsertionOffset from(document);
    RXInsertionOffset to(document);
    if (!settleSearchRange(start, end, from, to))
        return;
    // The end's paragraph stays the one it was; only its offset follows the replacements.
    const qint64 lastParagraph = to.paragraph;
    qint64 endOffset = to.offset;
    const qint64 findLength = findText.length();
    const qint64 replaceLength = replaceText.length();
    for (qint64 paragraph = from.paragraph; paragraph <= lastParagraph; ++paragraph) {
        qint64 position = paragraph == from.paragraph ? from.offset : 0;
        for (;;) {
            const std::optional<qint64> limit =
                paragraph == lastParagraph ? std::optional<qint64>(endOffset) : std::nullopt;
            const qint64 found = findInParagraph(paragraph, findText, position, limit);
            if (found < 0)
                break;
            document->selectSegment(paragraph, found, paragraph, found + findLength);
            // With selections inhibited the occurrence would stay and the text would go in
            // at the caret (or over an older selection) instead, again and again.
            if (!isOccurrenceSelected(*document, paragraph, found, found + findLength)) {
                update(true, true);
                return;
            }
            // The document inserts no empty text, and would then leave the occurrence.
            if (replaceText.isEmpty())
                document->deleteSelected();
            else
                document->insertString(replaceText, nullptr);
            if (paragraph == lastParagraph)
                endOffset += replaceLength - findLength;
            position = found + replaceLength;
        }
    }
    update(true, true);
}
