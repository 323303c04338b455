/*
 * Moves the caret and keeps its previous position, page part and horizontal place in step with it.
 * The other setInsertionPoint forms lead to the numeric one, which clamps the position, has
 * findProxy pick the part, recomputes x on request and tells the host of a move. The previous
 * position is replaced last, and the next placement is compared with it to recognise a repeat.
 * Parts are remembered by id, so asking for the current one may compose the document when that id
 * is gone.
 */
#include "richtext/model/RXInsertionPoint.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXParagraphProxy.h"

#include <algorithm>

// The previous position is cloned from io, so io must stay declared before it. Both start at (0,
// 0) with bias false, so a first placement there with bias true is not taken for a repeat.
RXInsertionPoint::RXInsertionPoint(IRichTextControl* parent, RXDocument* document, bool trackChanges)
    : RXBase(parent, document), io(document, 0, 0, false), previousInsertionOffset(io.clone()),
      trackChanges(trackChanges) {}

RXInsertionPoint::~RXInsertionPoint() = default;

RXParagraph* RXInsertionPoint::getCurrentParagraph() const {
    if (!io.isSet() || !doc)
        return nullptr;
    return doc->getParagraph(io.paragraph).get();
}

bool RXInsertionPoint::isAtEndOfParagraph() const {
    RXParagraph* paragraph = getCurrentParagraph();
    // The end of the text itself answers false: with 5 characters, offset 6 is meant, not 5.
    return paragraph && io.offset == paragraph->getLength() + 1;
}

void RXInsertionPoint::reset() {
    caretState = false;
    // previousInsertionOffset keeps the old place. The isSet test in setInsertionPoint therefore
    // matters: without it, returning to that place after a reset would pass for a repeat and leave
    // the caret unset.
    io.clear();
    caretOffset = 0.0;
    currentProxyParagraph = -1;
}

void RXInsertionPoint::setInsertionPoint(qint64 paragraphIndex, qint64 offset, bool recompute, bool bias) {
    // The raw arguments are compared, before clamping. A place beyond the document's end therefore
    // runs through the whole move even when it lands where the caret already is; the comparison
    // further down then keeps the host from being told.
    if (io.isSet() && paragraphIndex == previousInsertionOffset.paragraph &&
        offset == previousInsertionOffset.offset && bias == previousInsertionOffset.bias) {
        if (recompute)
            calculateCaretOffset();
        return;
    }
    // Without paragraphs there is no place to hold: the caret stays as it is.
    if (!doc || doc->getParagraphCount() == 0)
        return;
    qint64 p = paragraphIndex;
    qint64 o = offset;
    bool b = bias;
    if (p < 0) {
        p = 0;
        o = 0;
        b = true;
    }
    const qint64 count = doc->getParagraphCount();
    if (p > count - 1) {
        p = std::max<qint64>(count - 1, 0);
        o = doc->getParagraph(p)->getLength();
        b = false;
    }
    o = std::max<qint64>(o, 0);
    if (p == 0 && o == 0)
        b = true;
    io.set(p, o);
    // Must follow set, which derives a bias from the offset and would overwrite the one chosen
    // here.
    io.bias = b;
    // The search for the caret's line reads both offset and bias, so it waits until both are
    // final.
    findProxy();
    if (recompute)
        calculateCaretOffset();
    // The event carries the old and the new place, so it goes out before the previous position is
    // overwritten.
    if (trackChanges && previousInsertionOffset.operator_compare(&io) != 0)
        parentControl->callInsertionPointChangedEvent(previousInsertionOffset, io);
    previousInsertionOffset = io.clone();
}

void RXInsertionPoint::setInsertionPoint(const RXInsertionOffset* position, bool recompute) {
    if (!position)
        setInsertionPoint(qint64(0), qint64(0), recompute, true);
    else
        setInsertionPoint(position->paragraph, position->offset, recompute, position->bias);
}

void RXInsertionPoint::setInsertionPoint(const std::shared_ptr<RXParagraph>& paragraph, qint64 offset,
                                         bool recompute, bool bias) {
    if (paragraph)
        setInsertionPoint(paragraph->getAbsoluteIndex(), offset, recompute, bias);
}

void RXInsertionPoint::setInsertionPoint(const RXParagraphProxy& proxy, qint64 offset, bool recompute, bool bias) {
    currentProxyParagraph = proxy.getProxyId();
    RXParagraph& parent = *checked(proxy.getParent(), "paragraph");
    // The part may begin in the middle of its paragraph, so the characters on the lines before it
    // are added: with 40 of them, offset 3 in the part is offset 43 in the paragraph.
    const qint64 before = parent.getLineLength(0, proxy.getLineStart() - 1);
    // Makes findProxy keep the id stored above instead of searching for the caret's line, which
    // could choose another part.
    setProxy = false;
    setInsertionPoint(parent.getAbsoluteIndex(), before + offset, recompute, bias);
    // A repeated placement searches no part; the named part must not outlive it into the
    // next move, which may go to another page.
    setProxy = true;
}

void RXInsertionPoint::findProxy() {
    // The named part is kept for a single search; raising the flag again lets the next move choose
    // freely.
    if (currentProxyParagraph != -1 && !setProxy) {
        setProxy = true;
        return;
    }
    RXParagraph* paragraph = getCurrentParagraph();
    if (!paragraph)
        return;
    const qint64 count = paragraph->getProxyItemCount();
    if (count == 1) {
        currentProxyParagraph = paragraph->getProxyItem(0)->getProxyId();
        return;
    }
    qint64 lineIndex = 0;
    qint64 offsetInLine = 0;
    paragraph->findLine(0, io.offset, io.bias, lineIndex, offsetInLine);
    for (qint64 i = 0; i < count; ++i) {
        qint64 first = 0;
        qint64 last = 0;
        paragraph->getProxyItem(i)->getStartAndEndLines(first, last);
        // Both line numbers belong to the part. If no part covers the line, the former id stays,
        // and getCurrentProxyParagraph has to cope with one its paragraph may not know.
        if (first <= lineIndex && lineIndex <= last) {
            currentProxyParagraph = paragraph->getProxyItem(i)->getProxyId();
            return;
        }
    }
}

void RXInsertionPoint::calculateCaretOffset() {
    // Cleared first, so that a caret without a paragraph does not keep the x of its former place.
    caretOffset = 0.0;
    RXParagraph* paragraph = getCurrentParagraph();
    if (!paragraph)
        return;
    double y = 0.0;
    double ascent = 0.0;
    double descent = 0.0;
    paragraph->getInsertionPoint(0, *this, caretOffset, y, ascent, descent);
}

double RXInsertionPoint::getCaretOffset(bool recompute) {
    if (recompute)
        calculateCaretOffset();
    return caretOffset;
}

std::shared_ptr<RXParagraphProxy> RXInsertionPoint::getCurrentProxyParagraph() {
    if (currentProxyParagraph < 0)
        return nullptr;
    RXParagraph* paragraph = getCurrentParagraph();
    if (!paragraph)
        return nullptr;
    if (auto proxy = paragraph->getProxyById(currentProxyParagraph))
        return proxy;
    // Composing comes before the search because findProxy reads the parts as they are at that
    // moment. The paragraph is then looked up again instead of reusing the earlier pointer.
    checked(doc, "document")->compose();
    findProxy();
    paragraph = getCurrentParagraph();
    return paragraph ? paragraph->getProxyById(currentProxyParagraph) : nullptr;
}

qint64 RXInsertionPoint::getHeightToOffset() {
    if (currentProxyParagraph == -1)
        return 0;
    // This can compose the whole document, so asking for the height is not always a mere read.
    const auto proxy = getCurrentProxyParagraph();
    if (!proxy)
        return 0;
    return qint64(proxy->findLineHeightToOffset(io.offset, false, control().getDisplayScale()));
}
