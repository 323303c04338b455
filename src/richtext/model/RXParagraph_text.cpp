// What a paragraph holds as plain text, how many words, and which part of the document's
// selection lies in it.
#include "richtext/model/RXParagraph.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXInsertionOffset.h"
#include "richtext/model/RXObject.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTab.h"
#include "richtext/model/RXUtilities.h"

#include <algorithm>

// Each of the two forms has its own cache, so asking for one never returns the other. Code that
// changes the items has to empty both, or the old text is returned.
QString RXParagraph::getText(bool withPictures) {
    RXTextCache& cache = withPictures ? currentTextWithPictures : currentText;
    // The empty text also stands for "not yet built"; an empty paragraph simply builds it
    // again, which costs nothing.
    if (!cache.isEmpty())
        return cache.value();
    QString text;
    for (const auto& item : items)
        text += item->getText(withPictures);
    cache = text;
    return text;
}

// The range is 1-based and includes both ends. Items "abc", "def" and "ghi" with the range 2 to 8
// give "bc", the whole of "def", and "gh". The caches are neither read nor filled.
QString RXParagraph::getText(qint64 first, qint64 last) {
    qint64 startIndex = -1;
    qint64 startPosition = -1;
    findRunItem(first, startIndex, startPosition);
    if (startIndex < 0)
        return {};
    qint64 endIndex = -1;
    qint64 endPosition = -1;
    findRunItem(last, endIndex, endPosition);
    // An end past the last character means the end of the last item. There is one, since the start
    // was found in the list.
    if (endIndex < 0) {
        endIndex = getItemCount() - 1;
        endPosition = items.back()->getLength();
    }
    if (endIndex < startIndex)
        return {};
    if (startIndex == endIndex)
        return getItem(startIndex)->getText(startPosition, endPosition);
    const auto& startItem = *getItem(startIndex);
    QString text = startItem.getText(startPosition, startItem.getLength());
    for (qint64 index = startIndex + 1; index < endIndex; ++index)
        text += getItem(index)->getText(false);
    text += getItem(endIndex)->getText(1, endPosition);
    return text;
}

// -1 marks a count not yet made, so that 0 can be kept as a real result. Counting runs over the
// joined text: a word whose letters lie in two runs counts once, and "ab  cd" gives 2 however many
// dividers stand between.
qint64 RXParagraph::getWordCount() {
    if (wordCountCache != -1)
        return wordCountCache;
    const QString text = getText(false);
    qint64 count = 0;
    bool inWord = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool divider = RXUtilities::isWordDivider(text.mid(i, 1));
        if (!inWord && !divider) {
            ++count;
            inWord = true;
        } else if (inWord && divider) {
            inWord = false;
        }
    }
    wordCountCache = count;
    return count;
}

// Two items are content even if both are empty runs. A single item must be a run with text, a tab
// or a picture; a marker alone is not content.
bool RXParagraph::HasContent() const {
    if (items.empty())
        return false;
    if (items.size() >= 2)
        return true;
    const RXObject* only = items.front().get();
    if (const auto* run = dynamic_cast<const RXStyleRun*>(only))
        return !run->text.isEmpty();
    return dynamic_cast<const RXTab*>(only) || dynamic_cast<const RXPicture*>(only);
}

// Only paragraph numbers are compared, so a selection that starts and ends at one place in this
// paragraph counts as well.
bool RXParagraph::hasSelection() const {
    RXDocument* document = checked(control().getDoc(), "document");
    RXInsertionOffset start(document);
    RXInsertionOffset end(document);
    document->getSelectionRange(start, end);
    return start.paragraph <= absoluteIndex && absoluteIndex <= end.paragraph;
}

// The result is the number of characters in front of the selection: behind an item of length 3, a
// selection from position 2 of the next gives 3 + 2 - 1 = 4. With nothing selected it is the whole
// length.
qint64 RXParagraph::getSelectionStartOffset() {
    qint64 total = 0;
    for (const auto& item : items) {
        if (item->isSelected()) {
            qint64 first = -1;
            qint64 last = -1;
            item->getSelection(first, last);
            // An empty paragraph's run is selected without a selected position (-1):
            // its offsets stay within 0 .. length all the same.
            return std::clamp<qint64>(total + first - 1, 0, getLength());
        }
        total += item->getLength();
    }
    return total;
}

// Counted from the back, as the length less the unselected characters behind the selection: items
// of length 3 and 4, selected up to position 3 of the second, give 7 - 1 = 6. With nothing
// selected the result is 0.
qint64 RXParagraph::getSelectionEndOffset() {
    qint64 trailing = 0;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        RXObject& item = **it;
        if (item.isSelected()) {
            qint64 first = -1;
            qint64 last = -1;
            item.getSelection(first, last);
            trailing += item.getLength() - last;
            break;
        }
        trailing += item.getLength();
    }
    return std::clamp<qint64>(getLength() - trailing, 0, getLength());
}

// Asking the two ends is enough because a selection is one unbroken range.
bool RXParagraph::isAllSelected() {
    if (items.empty())
        return false;
    return items.front()->isFirstPositionSelected() && items.back()->isLastPositionSelected();
}

// Empty items in front are skipped, such as the empty run that setupChange can leave there, since
// they have no position to select.
bool RXParagraph::isFirstPositionSelected() {
    for (const auto& item : items) {
        if (item->getLength() > 0)
            return item->isFirstPositionSelected();
    }
    return false;
}

bool RXParagraph::isLastPositionSelected() {
    if (items.empty())
        return false;
    return items.back()->isLastPositionSelected();
}
