// The document's text, its counts and what stands at a position.
#include "richtext/model/RXDocument.h"

#include "richtext/model/RXObject.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXSegment.h"
#include "richtext/model/RXStyleRun.h"

#include <QStringList>

namespace {

const QChar kParagraphEnd(13);

} // namespace

// The paragraph end stands only between paragraphs, not after the last: "ab" and "cd" give five
// characters.
QString RXDocument::getText() const {
    QStringList parts;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        parts << paragraphs[i]->getText(false);
        if (i + 1 < paragraphs.size())
            parts << QString(kParagraphEnd);
    }
    return parts.join(QString());
}

// Text between two positions given in either order. An unset end is not swapped with the start,
// and a position without a paragraph gives an empty string.
QString RXDocument::getText(const RXInsertionOffset& startPosition, const RXInsertionOffset& endPosition) const {
    const bool reversed = startPosition.operator_compare(&endPosition) > 0 && endPosition.isSet();
    const RXInsertionOffset& start = reversed ? endPosition : startPosition;
    const RXInsertionOffset& end = reversed ? startPosition : endPosition;
    const auto first = getParagraph(start.paragraph);
    const auto last = getParagraph(end.paragraph);
    if (!first || !last)
        return QString();
    if (first->getId() == last->getId())
        return first->getText(start.offset + 1, end.offset);
    QStringList parts;
    parts << first->getText(start.offset + 1, first->getLength()) << QString(kParagraphEnd);
    // Paragraphs between the two ends go in whole. The loop starts from the stored index of the
    // first, so the indexes must be current.
    for (qint64 k = first->getAbsoluteIndex() + 1; k < getParagraphCount(); ++k) {
        const auto& between = paragraphs[size_t(k)];
        if (between->getId() == last->getId())
            break;
        parts << between->getText(false) << QString(kParagraphEnd);
    }
    parts << last->getText(1, end.offset);
    return parts.join(QString());
}

// Sums the paragraph lengths only, without the ends that getText puts between them.
qint64 RXDocument::getLength() const {
    qint64 total = 0;
    for (const auto& paragraph : paragraphs)
        total += paragraph->getLength();
    return total;
}

qint64 RXDocument::getLineCount() const {
    qint64 total = 0;
    for (const auto& paragraph : paragraphs)
        total += paragraph->getLineCount();
    return total;
}

qint64 RXDocument::getWordCount() const {
    qint64 total = 0;
    for (const auto& paragraph : paragraphs)
        total += paragraph->getWordCount();
    return total;
}

// Here the offset counts from 0, so 0 names the first character. A negative offset, or one at or
// past the end of the text, gives an empty string.
QString RXDocument::getCharacter(const RXInsertionOffset& position) const {
    const auto paragraph = getParagraph(position.paragraph);
    if (!paragraph || position.offset < 0)
        return QString();
    const QString text = paragraph->getText(true);
    const qint64 o = position.offset;
    if (o >= text.size())
        return QString();
    // A character outside the basic plane takes two units in a QString; both are returned, since
    // half a pair is no character.
    if (text.at(o).isHighSurrogate() && o + 1 < text.size() && text.at(o + 1).isLowSurrogate())
        return text.mid(o, 2);
    return QString(text.at(o));
}

// Returns a copy of the item at the position, with a text run cut down around that place. The
// document's own item is not touched, because the cutting is done on the clone.
std::shared_ptr<RXObject> RXDocument::getObjectAtOffset(const RXInsertionOffset& position) const {
    const auto paragraph = getParagraph(position.paragraph);
    if (!paragraph)
        return nullptr;
    paragraph->updatePositions(false);
    const auto item = paragraph->getItem(paragraph->findItem(position.offset, false));
    if (!item)
        return nullptr;
    auto copy = item->clone();
    if (auto* run = dynamic_cast<RXStyleRun*>(copy.get())) {
        // The place within the run, counted from 1: a run that starts at 5, asked for offset 7,
        // gives 3.
        const qint64 k = position.offset - item->getStartPosition() + 1;
        // The offset lies in front of the run's first character, as offset 0 does for a run that
        // starts at 1. The copy keeps its kind but has no text.
        if (k <= 0) {
            run->setText(QString(), 0);
        } else {
            run->deleteRight(k);
            run->deleteLeft(k);
        }
    }
    return copy;
}

// Looks at the first paragraph only; later paragraphs do not affect the result.
bool RXDocument::HasContent() const {
    return !paragraphs.empty() && paragraphs.front()->HasContent();
}

// Collects the stretch between two positions, paragraph by paragraph. Unlike getText it does not
// swap reversed positions: those, equal ones and null ones give an empty segment.
RXSegment RXDocument::getSegment(const RXInsertionOffset* start, const RXInsertionOffset* end) const {
    RXSegment segment;
    // An unset end compares below everything, so it is caught with the order.
    if (!start || !end || start->operator_compare(end) >= 0 || !start->isSet() || !end->isSet())
        return segment;
    const auto first = getParagraph(start->paragraph);
    const auto last = getParagraph(end->paragraph);
    if (!first || !last)
        return segment;
    if (first->getId() == last->getId()) {
        // The + 1 turns a caret place into the number of the first character behind it, as in
        // getText.
        segment.addParagraph(first.get(), start->offset + 1, end->offset);
        return segment;
    }
    segment.addParagraph(first.get(), start->offset + 1, first->getLength());
    // Paragraphs strictly between the two ends are added whole, without a character range.
    for (qint64 k = first->getAbsoluteIndex() + 1; k < getParagraphCount(); ++k) {
        const auto& between = paragraphs[size_t(k)];
        if (between->getId() == last->getId())
            break;
        segment.addParagraph(between.get());
    }
    segment.addParagraph(last.get(), 1, end->offset);
    return segment;
}
