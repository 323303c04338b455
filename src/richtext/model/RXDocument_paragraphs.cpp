// The document's paragraph list: creating paragraphs and keeping their indexes current.
#include "richtext/model/RXDocument.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXParagraphStyle.h"

#include <algorithm>
#include <iterator>

namespace {

// A document with no default paragraph style gives its new paragraphs style id 0.
qint64 defaultStyleId(const std::shared_ptr<RXParagraphStyle>& style) {
    return style ? style->getId() : 0;
}

} // namespace

// Without `after` the paragraph goes to the end of the list, and nothing needs renumbering because
// nothing stands behind it. With `after` it goes directly behind that paragraph, and the later
// ones move up by one.
std::shared_ptr<RXParagraph> RXDocument::addNewParagraph(RXParagraph* after) {
    std::shared_ptr<RXParagraph> paragraph;
    if (!after) {
        paragraph = std::make_shared<RXParagraph>(parentControl, getNextAbsoluteIndex(),
                                                  defaultStyleId(defaultParagraphStyle));
        paragraphs.push_back(paragraph);
    } else {
        // The place comes from the index stored in `after`, not from a search of the list. With
        // `after` at 2 the new paragraph becomes 3, and the old 3 becomes 4 in the renumbering
        // below.
        const qint64 index = after->getAbsoluteIndex() + 1;
        // The new paragraph continues the one before it: same style, alignment, margins
        // and spacing.
        paragraph = std::make_shared<RXParagraph>(parentControl, index, after);
        // The clamp keeps the insert position between the list's begin and end whatever index
        // `after` carries.
        paragraphs.insert(paragraphs.begin() + qsizetype(std::clamp<qint64>(index, 0, getParagraphCount())),
                          paragraph);
        updateParagraphIndexes(index);
    }
    // Marked last, once every index is current, because the dirty set is keyed by index.
    paragraph->makeDirty();
    return paragraph;
}

// Puts a paragraph in the default style in front of all others. Its own index 0 is right from the
// start, but every other paragraph has moved by one, so the whole list is renumbered.
std::shared_ptr<RXParagraph> RXDocument::insertNewParagraph() {
    auto paragraph = std::make_shared<RXParagraph>(parentControl, 0, defaultStyleId(defaultParagraphStyle));
    paragraphs.insert(paragraphs.begin(), paragraph);
    updateParagraphIndexes(0);
    paragraph->makeDirty();
    return paragraph;
}

// A page break on the very first paragraph gets a paragraph put in front of it, so the document no
// longer opens with the break. All paragraphs are then marked for a new layout, since each has
// moved down one place.
void RXDocument::checkFirstParagraph() {
    if (paragraphs.empty() || !paragraphs.front()->getPageBreak())
        return;
    insertNewParagraph();
    markAllParagraphsDirty();
}

// Each paragraph is cleared while it is still in the list, and the inner block ends the grouped
// page removals before the list lets go of the paragraphs.
void RXDocument::clearParagraphs() {
    {
        // Outside page view one page holds a part of every paragraph: taking each part off
        // on its own would search and shift that page's list once per paragraph.
        const RXPageRemovals removals(pages);
        for (const auto& paragraph : paragraphs)
            paragraph->clear();
    }
    // Its room goes too: a short document read after a long one would keep the long one's.
    std::vector<std::shared_ptr<RXParagraph>>().swap(paragraphs);
}

// Joins the paragraph at `index` with the one behind it. The last index that has a follower is the
// count less 2, so five paragraphs allow 0 to 3; any other index is ignored.
void RXDocument::combineParagraphs(qint64 index) {
    if (index < 0 || index > getParagraphCount() - 2)
        return;
    // The content must be taken over first, because removeParagraph clears the paragraph it
    // removes.
    paragraphs[size_t(index)]->addParagraph(paragraphs[size_t(index + 1)].get());
    removeParagraph(index + 1);
    updateParagraphIndexes(index + 1);
}

// An id that is not in the document is ignored, whereas removeParagraph throws for an index
// outside the list.
void RXDocument::deleteParagraph(qint64 id) {
    const qint64 index = findParagraphIndex(id);
    if (index < 0)
        return;
    removeParagraph(index);
    updateParagraphIndexes(index);
}

// Takes the paragraph out without renumbering those behind it. The caller must follow with
// updateParagraphIndexes from the removed place, or the later paragraphs keep an index one too
// high.
void RXDocument::removeParagraph(qint64 index) {
    if (index < 0 || index >= getParagraphCount())
        throw OutOfBoundsException(QStringLiteral("Paragraph %1 is not in the document").arg(index));
    // This copy of the shared pointer keeps the paragraph alive until the method returns, past its
    // removal from the list.
    const auto paragraph = paragraphs[size_t(index)];
    paragraph->clear();
    paragraphs.erase(paragraphs.begin() + qsizetype(index));
}

// The document takes a clone, not the paragraph passed in, so later edits must go through the
// returned pointer. An index outside the list is moved to its nearer end: in a list of four, 9
// appends and -1 inserts in front.
std::shared_ptr<RXParagraph> RXDocument::insertParagraph(RXParagraph* paragraph, qint64 index) {
    auto copy = checked(paragraph, "paragraph")->clone();
    copy->setParent(parentControl);
    const qint64 place = std::clamp<qint64>(index, 0, getParagraphCount());
    paragraphs.insert(paragraphs.begin() + qsizetype(place), copy);
    updateParagraphIndexes(place);
    copy->makeDirty();
    return copy;
}

qint64 RXDocument::findParagraphIndex(qint64 id) const {
    for (qint64 k = 0; k < getParagraphCount(); ++k) {
        if (paragraphs[size_t(k)]->getId() == id)
            return k;
    }
    return -1;
}

// Adds the lengths of the paragraphs before the one with this id, and gives -1 when no paragraph
// has it.
qint64 RXDocument::findParagraphOffset(qint64 id) const {
    qint64 start = 0;
    for (const auto& paragraph : paragraphs) {
        if (paragraph->getId() == id)
            return start;
        start += paragraph->getLength();
    }
    return -1;
}

// Matches by id. A paragraph that is not in the document yields the summed length of all
// paragraphs, not -1 as findParagraphOffset does.
qint64 RXDocument::getParagraphStart(const RXParagraph* paragraph) const {
    const qint64 id = checked(paragraph, "paragraph")->getId();
    qint64 start = 0;
    for (const auto& candidate : paragraphs) {
        if (candidate->getId() == id)
            break;
        start += candidate->getLength();
    }
    return start;
}

// With lengths 5, 3 and 7, index 2 gives 8. An index past the end gives the full 15, and zero or a
// negative one gives 0.
qint64 RXDocument::getParagraphStart(qint64 index) const {
    qint64 start = 0;
    const qint64 end = std::min(index, getParagraphCount());
    for (qint64 k = 0; k < end; ++k)
        start += paragraphs[size_t(k)]->getLength();
    return start;
}

// Must follow each insertion or removal, with the first changed place as `index`; paragraphs
// before it are left as they are. An index at or past the end does nothing.
void RXDocument::updateParagraphIndexes(qint64 index) {
    // The dirty set is keyed by index: a dirty paragraph that moved keeps its key only if
    // the set follows it, or composition would leave it without lines.
    for (qint64 k = std::max<qint64>(index, 0); k < getParagraphCount(); ++k) {
        RXParagraph& paragraph = *paragraphs[size_t(k)];
        paragraph.setAbsoluteIndex(k);
        if (paragraph.isDirty())
            setDirtyParagraph(k);
        else
            setCleanParagraph(k);
    }
}

// Moves the paragraphs behind `index` out of the document, which then ends with that paragraph
// until putBack returns them. A negative index, or one with nothing behind it, sets nothing aside.
RXDocument::ParagraphsAside::ParagraphsAside(RXDocument& document, qint64 index)
    : document(document) {
    std::vector<std::shared_ptr<RXParagraph>>& list = document.paragraphs;
    if (index < 0 || index + 1 >= document.getParagraphCount())
        return;
    const auto first = list.begin() + qsizetype(index + 1);
    // Moving leaves empty pointers in the list, so the erase has to follow at once.
    following.assign(std::make_move_iterator(first), std::make_move_iterator(list.end()));
    list.erase(first, list.end());
}

// The paragraphs return behind whatever the list holds by then, which may be longer or shorter
// than before, so they are renumbered from that place. Emptying `following` makes a second call do
// nothing.
void RXDocument::ParagraphsAside::putBack() {
    if (following.empty())
        return;
    std::vector<std::shared_ptr<RXParagraph>>& list = document.paragraphs;
    const qint64 back = document.getParagraphCount();
    list.insert(list.end(), std::make_move_iterator(following.begin()), std::make_move_iterator(following.end()));
    following.clear();
    document.updateParagraphIndexes(back);
}

// Keeps copies of paragraph ranges so that putBack can undo an edit. The ranges are cut to the
// document, sorted and merged first, because each is found again by its two neighbours, and a
// neighbour must not itself belong to a kept range.
RXDocument::ParagraphsKept::ParagraphsKept(RXDocument& document, std::vector<std::pair<qint64, qint64>> kept)
    : document(document) {
    const qint64 count = document.getParagraphCount();
    std::vector<std::pair<qint64, qint64>> merged;
    for (auto [first, last] : kept) {
        first = std::max<qint64>(first, 0);
        last = std::min(last, count - 1);
        if (first <= last)
            merged.emplace_back(first, last);
    }
    std::sort(merged.begin(), merged.end());
    // Touching ranges merge as overlapping ones do: (1,2), (3,5) and (8,9) become (1,5) and (8,9),
    // since 3 is within 2 + 1 but 8 is beyond 5 + 1. After a merge `i` stays, so the next range is
    // compared with the grown one.
    for (size_t i = 1; i < merged.size();) {
        if (merged[i].first <= merged[i - 1].second + 1) {
            merged[i - 1].second = std::max(merged[i - 1].second, merged[i].second);
            merged.erase(merged.begin() + qsizetype(i));
        } else {
            ++i;
        }
    }
    for (const auto& [first, last] : merged) {
        Range range;
        // putBack reads a null neighbour as the start or the end of the document.
        range.before = document.getParagraph(first - 1);
        range.after = document.getParagraph(last + 1);
        for (qint64 k = first; k <= last; ++k)
            range.copies.push_back(checked(document.paragraphs[size_t(k)].get(), "paragraph")->keptCopy());
        ranges.push_back(std::move(range));
    }
}

// Compares the pointers themselves, since an edit may have changed the stored indexes.
qint64 RXDocument::ParagraphsKept::indexOf(const std::shared_ptr<RXParagraph>& paragraph) const {
    const auto& list = document.paragraphs;
    const auto found = std::find(list.begin(), list.end(), paragraph);
    return found == list.end() ? -1 : qint64(found - list.begin());
}

void RXDocument::ParagraphsKept::putBack() {
    std::vector<std::shared_ptr<RXParagraph>>& list = document.paragraphs;
    for (Range& range : ranges) {
        // The neighbours stayed as they were: what lies between them is what the edit left.
        const qint64 first = range.before ? indexOf(range.before) + 1 : 0;
        const qint64 end = range.after ? indexOf(range.after) : document.getParagraphCount();
        // indexOf gives -1 for a lost neighbour, which the + 1 above turns into 0. A neighbour
        // still in the list gives at least 1.
        if (first <= 0 && range.before)
            throw RuntimeException(QStringLiteral("The paragraph before a kept range left the document"));
        if (end < 0)
            throw RuntimeException(QStringLiteral("The paragraph after a kept range left the document"));
        // From the back, so that each removal leaves the remaining indexes of the range valid.
        for (qint64 k = end - 1; k >= first; --k)
            document.removeParagraph(k);
        list.insert(list.begin() + qsizetype(first), range.copies.begin(), range.copies.end());
        for (const auto& copy : range.copies) {
            copy->setParent(document.parentControl);
            // The pictures come back from the paragraphs the edit left, which have just gone.
            for (qint64 i = 0; i < copy->getItemCount(); ++i)
                copy->getItem(i)->setParagraph(copy.get());
        }
        document.updateParagraphIndexes(first);
        // A separate pass after the renumbering, so each copy is marked under its final index.
        for (const auto& copy : range.copies)
            copy->makeDirty();
        range.copies.clear();
    }
    ranges.clear();
    document.scanForDirtyParagraphs();
    document.markAllPagesDirty();
}

// Emptying the set first drops keys left from earlier indexes; each paragraph then enters itself
// again.
void RXDocument::markAllParagraphsDirty() {
    clearDirtyParagraphs();
    for (const auto& paragraph : paragraphs)
        paragraph->makeDirty();
}
