/*
 * Turns presses, drags and clicks into caret moves, selections and picked pictures. A press
 * records an anchor, and a drag selects between that anchor and the pointer. Double and triple
 * clicks leave their word or paragraph in anchorLeft and anchorRight, with anchorType telling
 * which, so that a later drag grows from the whole unit. Hit tests go through the document's
 * findInsertionPoint, after which the place found is read back as the document's insertion offset.
 * The click counter compares anchors, so it relies on the press having set one.
 */
#include "richtext/control/RichText.h"

#include "core/RuntimeException.h"
#include "platform/gui/KeyboardState.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXStyleRun.h"


namespace {

// Position alone is not enough: a change of bias at the same offset counts as a move during a
// drag.
bool sameBias(const RXInsertionOffset& a, const RXInsertionOffset& b) {
    return a.operator_compare(&b) == 0 && a.bias == b.bias;
}

} // namespace

void RichText::handleMouseDown(qint64 x, qint64 y) {
    RXDocument* document = checked(doc.get(), "document");
    // A press ends the previous gesture: a drag or a word selection left standing would
    // keep the caret from blinking and the next release from picking a picture.
    inMouseDrag = false;
    // Zero stands for a plain drag; 2 and 3 are set by the double and triple click.
    anchorType = 0;
    mouseDownX = x;
    mouseDownY = y;
    // Taken before the hit test moves the caret, since a shift press without a selection extends
    // from here.
    currentInsertionOffset = std::make_unique<RXInsertionOffset>(document->getInsertionOffset());
    if (KeyboardState::instance().shiftKey()) {
        mouseShiftDragSelection(x, y);
        return;
    }
    bool bias = false;
    if (!document->findInsertionPoint(x, y, bias))
        return;
    // A fresh object each press: lastClickOffset keeps the one of the sequence's first.
    anchorOffset = std::make_unique<RXInsertionOffset>(document->getInsertionOffset());
    // Forgets where the previous drag ended, so that the first move of this one is not measured
    // against it.
    lastEndPosition->clear();
    if (document->isSelected()) {
        // A press inside the selection may still become a drag of it: it stays until release.
        if (!document->isPositionSelected(*anchorOffset)) {
            document->deselectAll();
            update(true, true);
        }
        return;
    }
    // Reached only when nothing was selected, so a press that keeps or drops a selection follows
    // no link. The link is reported on the press itself; an object that is not a style run gives a
    // null cast and is passed over.
    if (const std::optional<RXInsertionOffset> under = document->findXYOffset(x, y)) {
        const auto run = std::dynamic_pointer_cast<RXStyleRun>(document->getObjectAtOffset(*under));
        if (run && !run->rare().HyperLink.isEmpty() && events.HyperlinkClick)
            events.HyperlinkClick(run->rare().HyperLink);
    }
    blinkCaret(true);
}

void RichText::handleClickCount(qint64 /*x*/, qint64 /*y*/) {
    const qint64 now = RXUtilities::ticks();
    const bool samePlace = (!lastClickOffset && !anchorOffset) ||
                           (lastClickOffset && anchorOffset && anchorOffset->operator_compare(&*lastClickOffset) == 0);
    // With a window of 500 ticks, presses at 1000, 1200 and 1400 in one place count 1, 2 and 3,
    // while one at 1600 is 600 past the first and starts again at 1. The count can reach 4; the
    // press after that starts over.
    if (now - mouseDownStartTime <= getTripleClickTime() && clickCount >= 1 && clickCount <= 3 && samePlace) {
        // The window runs from the sequence's first press, not from the latest.
        ++clickCount;
        return;
    }
    if (anchorOffset)
        lastClickOffset = anchorOffset->clone();
    else
        lastClickOffset.reset();
    mouseDownStartTime = now;
    clickCount = 1;
}

// Acts on counts 2 and 3 only, so a fourth quick press does nothing further here.
void RichText::handleClicks(qint64 x, qint64 y) {
    if (clickCount == 2)
        handleDoubleClick(x, y);
    else if (clickCount == 3)
        handleTripleClick(x, y);
}

void RichText::handleDoubleClick(qint64 x, qint64 y) {
    RXDocument* document = checked(doc.get(), "document");
    if (document->isInResizeMode()) {
        // A double click on the picture being resized leaves it alone.
        const std::shared_ptr<RXPicture> picture = document->getResizePicture();
        std::shared_ptr<RXPage> page;
        qint64 pictureX = 0;
        qint64 pictureY = 0;
        const bool found = findPictureCoordinates(*picture, page, pictureX, pictureY);
        int pageNumber = 0;
        int pageX = 0;
        int pageY = 0;
        convertDisplayToPageCoordinates(int(x), int(y), pageNumber, pageX, pageY);
        // The pointer is made relative to the picture's corner: at page x 130 with the picture at
        // 100, the test gets 30. A hit leaves before the DoubleClick event, so the host does not
        // hear of it.
        if (found && page && page->getAbsolutePage() == pageNumber &&
            picture->isPointWithin(pageX - pictureX, pageY - pictureY))
            return;
    }
    const RXInsertionOffset caret = document->getInsertionOffset();
    RXParagraph* paragraph = checked(document->getInsertionPoint().getCurrentParagraph(), "paragraph");
    const qint64 row = caret.paragraph;
    const QString text = paragraph->getText(true);
    const qint64 last = paragraph->getLength() + 1;
    // 1-based: the word runs between the nearest dividers around the caret.
    qint64 s = caret.offset;
    qint64 e = caret.offset + 1;
    // In "one two six" with the caret at 5, s steps from 5 to the space at 4 and back up to 5,
    // while e runs from 6 to the space at 8 and back to 7. That is "two", characters 5 to 7.
    while (s > 0) {
        if (RXUtilities::isWordDividerAt(text, s)) {
            ++s;
            break;
        }
        --s;
    }
    while (e <= last) {
        if (RXUtilities::isWordDividerAt(text, e)) {
            --e;
            break;
        }
        ++e;
    }
    // Without a divider s runs down to 0 and e to one past last; both are brought back into range.
    s = std::max<qint64>(s, 1);
    e = std::min(e, last);
    // Between two adjoining dividers s ends above e, and nothing is selected.
    if (s <= e) {
        if (s == e && paragraph->isOffsetPicture(s)) {
            document->deselectAll();
            if (KeyboardState::instance().wordModifier())
                if (auto picture = std::dynamic_pointer_cast<RXPicture>(paragraph->getItem(paragraph->findItem(s, false))))
                    picture->setResizeMode(true);
            // Turns the 1-based first character into the caret offset before it, as selectSegment
            // takes offsets: characters 5 to 7 become 4 to 7.
            --s;
            document->selectSegment(row, s, row, e);
            anchorLeft->set(row, s);
            anchorRight->set(row, e);
            anchorType = 2;
            update(true, true);
        } else if (!text.mid(s - 1, e - s + 1).trimmed().isEmpty()) {
            document->deselectAll();
            --s;
            document->selectSegment(row, s, row, e);
            anchorLeft = std::make_unique<RXInsertionOffset>(document->newInsertionOffset(row, s));
            anchorRight = std::make_unique<RXInsertionOffset>(document->newInsertionOffset(row, e));
            anchorType = 2;
            update(true, true);
        }
    }
    // Raised even when no word was found.
    if (events.DoubleClick)
        events.DoubleClick(x, y);
}

void RichText::handleTripleClick(qint64 x, qint64 y) {
    RXDocument* document = checked(doc.get(), "document");
    RXInsertionOffset start = document->getInsertionOffset();
    start.offset = 0;
    RXInsertionOffset end = start.clone();
    const std::shared_ptr<RXParagraph> paragraph = document->getParagraph(start.paragraph);
    // One past the length takes in the paragraph's end: 12 characters give 13. An empty paragraph
    // keeps end equal to start, which the test below still lets through.
    if (paragraph && paragraph->getLength() > 0)
        end.offset = paragraph->getLength() + 1;
    if (end.operator_compare(&start) >= 0) {
        document->deselectAll();
        document->deselectResizePictures();
        document->selectSegment(&start, &end);
        anchorLeft = std::make_unique<RXInsertionOffset>(start);
        anchorRight = std::make_unique<RXInsertionOffset>(end);
        anchorType = 3;
        update(true, true);
    }
    if (events.TripleClick)
        events.TripleClick(x, y);
}

// Answers true when a picture is picked or the click dropped a selection, and false otherwise.
// After a drag it picks no new picture and leaves the caret and anchor alone.
bool RichText::handleSingleClick(qint64 x, qint64 y) {
    RXDocument* document = checked(doc.get(), "document");
    if (!inMouseDrag) {
        std::shared_ptr<RXParagraph> paragraph;
        std::shared_ptr<RXPicture> picture;
        if (document->isPointInPicture(x, y, yDisplayPosition, picDisplay.height(), paragraph, picture) && picture &&
            picture != document->getResizePicture()) {
            document->deselectResizePictures();
            document->setResizePicture(picture, paragraph, x, y);
        }
    }
    document->getInsertionPoint().setCaretState(false);
    update(true, true);
    if (events.SingleClick)
        events.SingleClick(x, y);
    // A picked picture and a text selection do not stand together, so the selection goes.
    if (document->getResizePicture()) {
        deselectAll();
        return true;
    }
    bool bias = false;
    if (!inMouseDrag && document->findInsertionPoint(x, y, bias)) {
        setStyleBinding(nullptr);
        // The press left a selection under the pointer standing in case a drag followed. None did,
        // so it is dropped now.
        if (document->isPositionSelected(document->getInsertionOffset())) {
            deselectAll();
            document->setAnchor();
            return true;
        }
        document->setAnchor();
    }
    const qint64 offset = document->getInsertionOffset().offset;
    if (!document->isSelected() && offset != mLastinsertion) {
        callSelectionChangedEvent();
        mLastinsertion = offset;
    }
    return false;
}

void RichText::mouseDragSelection(qint64 x, qint64 y) {
    RXDocument* document = checked(doc.get(), "document");
    bool bias = false;
    document->findInsertionPoint(x, y, bias);
    RXInsertionOffset pos = document->getInsertionOffset();
    const bool moved = !sameBias(pos, *lastEndPosition);
    // At the document's ends the pointer may go on past them without the caret moving.
    if (!moved && !pos.isBeginning() && !pos.isEnd())
        return;
    lastEndPosition = std::make_unique<RXInsertionOffset>(pos.clone());
    RXInsertionOffset a = anchorOffset->clone();
    // Back at the anchor, a plain drag selects nothing; after a word or paragraph click the unit
    // stays selected instead.
    if (sameBias(a, pos) && anchorType == 0) {
        document->deselectAll();
    } else {
        // Puts the earlier end in a, which the comparisons below count on.
        if (a.operator_compare(&pos) > 0) {
            a = pos.clone();
            pos = anchorOffset->clone();
        }
        // Take a word at 4 to 7 that was clicked at 5. Dragging to 2 keeps 7 as the end and snaps
        // 2 outwards; dragging to 12 keeps 4 as the start and snaps 12; dragging to 6 gives the
        // whole word, 4 to 7. When findAnchorPosition finds nothing, the end stays unsnapped.
        if (anchorType > 0) {
            if (a.operator_compare(anchorLeft.get()) < 0 && pos.operator_compare(anchorRight.get()) <= 0) {
                if (std::optional<RXInsertionOffset> snapped = findAnchorPosition(int(anchorType), a, false))
                    a = *snapped;
                pos = anchorRight->clone();
            } else if (a.operator_compare(anchorLeft.get()) >= 0 && pos.operator_compare(anchorRight.get()) > 0) {
                a = anchorLeft->clone();
                if (std::optional<RXInsertionOffset> snapped = findAnchorPosition(int(anchorType), pos, true))
                    pos = *snapped;
            } else {
                a = anchorLeft->clone();
                pos = anchorRight->clone();
            }
        }
        document->selectSegment(&a, &pos);
    }
    // Set even if the selection came out empty, so the release does not treat the gesture as a
    // plain click.
    inMouseDrag = true;
    update(true, true);
}

void RichText::mouseShiftDragSelection(qint64 x, qint64 y) {
    // Scrolling comes before the hit test, as it can change what lies under the pointer.
    scrollToMouse(x, y);
    RXDocument* document = checked(doc.get(), "document");
    bool bias = false;
    if (!document->findInsertionPoint(x, y, bias))
        return;
    RXInsertionOffset pos = document->getInsertionOffset();
    if (pos.operator_compare(lastEndPosition.get()) == 0)
        return;
    lastEndPosition = std::make_unique<RXInsertionOffset>(pos.clone());
    if (document->isSelected()) {
        RXInsertionOffset start(document);
        RXInsertionOffset end(document);
        document->getSelectionRange(start, end);
        // With 4 to 7 selected, a pointer at 2 gives 2 to 7 anchored at 7. One at 10 gives 4 to 10
        // and one at 5 shrinks it to 4 to 5, both anchored at 4.
        if (pos.operator_compare(&start) < 0) {
            document->selectSegment(&pos, &end);
            anchorOffset = std::make_unique<RXInsertionOffset>(end.clone());
        } else {
            document->selectSegment(&start, &pos);
            anchorOffset = std::make_unique<RXInsertionOffset>(start.clone());
        }
    } else {
        // Either way the caret before the press is the fixed end.
        RXInsertionOffset caret = checked(currentInsertionOffset.get(), "caret before the press")->clone();
        if (pos.operator_compare(&caret) < 0)
            document->selectSegment(&pos, &caret);
        else
            document->selectSegment(&caret, &pos);
        // The fixed end becomes the anchor, so a drag that goes on from here pivots on it.
        anchorOffset = std::make_unique<RXInsertionOffset>(caret.clone());
    }
    // Set for a mere shift press too; otherwise handleSingleClick could drop the selection just
    // made.
    inMouseDrag = true;
    update(true, true);
}

void RichText::Event_DoubleClick(qint64 /*x*/, qint64 /*y*/) {}
