// Words and hyperlinks around positions.
#include "richtext/model/RXDocument.h"

#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXUtilities.h"

#include <algorithm>

namespace {

bool dividesWords(const QString& text, qint64 index) {
    return RXUtilities::isWordDivider(text.mid(index, 1));
}

// A position one character on or back, the document's ends holding.
RXInsertionOffset stepOneCharacter(const RXInsertionOffset& position, qint64 direction) {
    const auto moved = position.operator_add(direction);
    return moved ? *moved : position;
}

// Gives null for a null item, for an item that is no style run and for a run without a link.
RXStyleRun* linkRun(const std::shared_ptr<RXObject>& item) {
    auto* run = dynamic_cast<RXStyleRun*>(item.get());
    return run && run->isHyperlink() ? run : nullptr;
}

} // namespace

// Finds a word only when the position lies strictly inside it, with a non-divider on both sides.
// In "one two", with the space as divider, offset 5 gives 4 to 7, while offset 4 gives false.
bool RXDocument::findWordBoundaryAtOffset(const RXInsertionOffset* position, std::optional<RXInsertionOffset>& start,
                                          std::optional<RXInsertionOffset>& end) const {
    if (!position)
        return false;
    // Empty ends are filled before the checks, so they hold the position even when false is
    // returned. Ends already filled keep their paragraph, and only their offset is changed below.
    if (!start)
        start = position->clone();
    if (!end)
        end = position->clone();
    const auto paragraph = getParagraph(position->paragraph);
    if (!paragraph)
        return false;
    const QString text = paragraph->getText(false);
    const qint64 length = text.size();
    const qint64 offset = position->offset;
    if (offset <= 0 || offset >= length)
        return false;
    if (dividesWords(text, offset - 1) || dividesWords(text, offset))
        return false;
    start->offset = offset;
    end->offset = offset;
    // Each pass tests the character before i, so the end stops right in front of the divider or at
    // the text's length.
    for (qint64 i = offset; i <= length; ++i) {
        if (dividesWords(text, i - 1))
            break;
        end->offset = i;
    }
    for (qint64 n = offset; n >= 0; --n) {
        start->offset = n;
        if (n == 0 || dividesWords(text, n - 1))
            break;
    }
    return true;
}

bool RXDocument::findWordBoundaryAtInsertion(std::optional<RXInsertionOffset>& start,
                                             std::optional<RXInsertionOffset>& end) const {
    const RXInsertionOffset caret = getInsertionOffset();
    return findWordBoundaryAtOffset(&caret, start, end);
}

// Works in up to three phases: pass dividers next to the caret, pass the word, and with skip pass
// the dividers beyond it. Forward from offset 0 in "one two", with the space as divider, this
// gives 3, or 4 with skip.
RXInsertionOffset RXDocument::findWordBoundaryAtInsertion(bool forward, bool skip) const {
    const RXInsertionOffset caret = getInsertionOffset();
    const qint64 direction = forward ? 1 : -1;
    auto atBoundary = [forward](const RXInsertionOffset& p) { return forward ? p.isEnd() : p.isBeginning(); };
    if (paragraphs.empty() || atBoundary(caret))
        return caret;
    // Going back, p stays one place behind the caret so that the character read is the one in
    // front of it. From offset 7 in "one two" the walk starts at 6, stops on the space at 3, and
    // the last line adds one to give 4.
    RXInsertionOffset p = forward ? caret : stepOneCharacter(caret, -1);
    QString c = getCharacter(p);
    // Steps once; true when the document's end in that direction is reached.
    auto step = [&]() {
        p = stepOneCharacter(p, direction);
        // The new place is tested before its character is read; callers then return p as it is,
        // without the backward correction of one.
        if (atBoundary(p))
            return true;
        c = getCharacter(p);
        return false;
    };
    if (c.isEmpty() && step())
        return p;
    // A character with code 0 ends this loop even if it counts as a divider; the word loop below
    // passes over it instead.
    while (!c.isEmpty() && RXUtilities::isWordDivider(c) && c.at(0).unicode() >= 1) {
        if (step())
            return p;
        if (c.isEmpty() && step())
            return p;
    }
    while (!c.isEmpty() && (!RXUtilities::isWordDivider(c) || c.at(0).unicode() == 0)) {
        if (step())
            return p;
    }
    if (skip) {
        c = getCharacter(p);
        if (c.isEmpty() && step())
            return p;
        // Here code 0 is passed over together with the dividers, unlike in the first phase.
        while (!c.isEmpty() && (RXUtilities::isWordDivider(c) || c.at(0).unicode() == 0)) {
            if (!forward && p.isBeginning())
                return p;
            if (step())
                return p;
            if (c.isEmpty() && step())
                return p;
        }
    }
    return forward ? p : stepOneCharacter(p, 1);
}

// Two places share a word when no divider and no character with code 0 lies between them. In "one
// two", 4 and 7 do, while 2 and 5 meet the space at 3. Equal offsets are accepted without reading
// the text.
bool RXDocument::inSameWord(const RXInsertionOffset& first, const RXInsertionOffset& second) const {
    if (!first.isSet() || !second.isSet() || first.paragraph != second.paragraph)
        return false;
    if (first.offset == second.offset)
        return true;
    const auto paragraph = getParagraph(first.paragraph);
    if (!paragraph)
        return false;
    const QString text = paragraph->getText(true);
    // Both bounds are held within the text, so at(i) stays in range.
    const qint64 lo = std::max<qint64>(std::min(first.offset, second.offset), 0);
    const qint64 hi = std::min<qint64>(std::max(first.offset, second.offset), text.size());
    for (qint64 i = lo; i < hi; ++i) {
        if (text.at(i).unicode() == 0 || dividesWords(text, i))
            return false;
    }
    return true;
}

// Tries the caret's style run first, then the object one character on from the position, then the
// one two back. From the run found, the range grows both ways over neighbouring runs with the same
// link, across paragraphs if need be.
bool RXDocument::findHyperLinkBoundaryAtOffset(const RXInsertionOffset& position, RXInsertionOffset& start,
                                               RXInsertionOffset& end) const {
    const auto atCaret = getCurrentStyleRun();
    std::shared_ptr<RXObject> found = atCaret && atCaret->isHyperlink() ? atCaret : nullptr;
    if (!found) {
        const auto after = getObjectAtOffset(stepOneCharacter(position, 1));
        found = linkRun(after) ? after : nullptr;
    }
    if (!found) {
        const auto before = getObjectAtOffset(stepOneCharacter(stepOneCharacter(position, -1), -1));
        found = linkRun(before) ? before : nullptr;
    }
    RXStyleRun* run = found ? linkRun(found) : nullptr;
    if (!run)
        return false;
    const QString link = run->rare().HyperLink;
    start = position.clone();
    end = position.clone();
    // Positions count from 1, so a run at positions 5 to 9 becomes offsets 4 to 9.
    start.offset = run->getStartPosition() - 1;
    end.offset = run->getEndPosition();
    const qint64 a = position.paragraph;
    const auto home = getParagraph(a);
    if (!home)
        return true;
    home->updatePositions(false);
    // A failed search gives a negative index, which is raised to 0.
    const qint64 homeItem = std::max<qint64>(home->findItem(run->getStartPosition(), false), 0);
    auto sameLink = [&link](const RXStyleRun& candidate) {
        return candidate.rare().HyperLink.compare(link, Qt::CaseInsensitive) == 0;
    };
    bool going = true;
    for (qint64 j = a; going && j < getParagraphCount(); ++j) {
        const auto& paragraph = paragraphs[size_t(j)];
        paragraph->updatePositions(false);
        for (qint64 k = j == a ? homeItem : 0; k < paragraph->getItemCount(); ++k) {
            const auto* candidate = dynamic_cast<RXStyleRun*>(paragraph->getItem(k).get());
            // Items that are no style runs, and empty runs, are passed over without ending the
            // link.
            if (!candidate || candidate->getLength() == 0)
                continue;
            // Clearing the flag stops the outer loop as well, since the break leaves only this
            // paragraph's items.
            if (!sameLink(*candidate)) {
                going = false;
                break;
            }
            end.paragraph = j;
            end.offset = candidate->getEndPosition();
        }
    }
    going = true;
    for (qint64 i = a; going && i >= 0; --i) {
        const auto& paragraph = paragraphs[size_t(i)];
        paragraph->updatePositions(false);
        // The walk back begins at the home item again; the minimum keeps the index within the item
        // list.
        for (qint64 k = i == a ? std::min(homeItem, paragraph->getItemCount() - 1) : paragraph->getItemCount() - 1;
             k >= 0; --k) {
            const auto* candidate = dynamic_cast<RXStyleRun*>(paragraph->getItem(k).get());
            if (!candidate || candidate->getLength() == 0)
                continue;
            if (!sameLink(*candidate)) {
                going = false;
                break;
            }
            start.paragraph = i;
            start.offset = candidate->getStartPosition() - 1;
        }
    }
    return true;
}
