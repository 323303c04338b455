// The document's background timers and its lifecycle: copies, appending another
// control's content, comparison, disposal and the diagnostics.
#include "richtext/model/RXDocument.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXParagraphProxy.h"
#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXSpellCheckTimer.h"
#include "richtext/model/RXTabStop.h"
#include "richtext/model/RXUpdateDataTimer.h"

#include <QStringList>

namespace {
constexpr int kUpdateDataPeriod = 25;
constexpr int kSpellCheckPeriod = 1;
} // namespace

// Hands both timers a plain pointer to this document, so neither may outlive it. A background
// checkSpelling needs this call to have come first.
void RXDocument::startThreads() {
    updateDataTimer = std::make_unique<RXUpdateDataTimer>(this, kUpdateDataPeriod);
    spellCheckTimer = std::make_unique<RXSpellCheckTimer>(this, kSpellCheckPeriod);
}

// Each timer is killed before it is destroyed. Both must exist, so a second call in a row, or one
// after dispose, stops at the first check.
void RXDocument::releaseThreads() {
    checked(updateDataTimer.get(), "update-data timer")->kill();
    updateDataTimer.reset();
    checked(spellCheckTimer.get(), "spell-check timer")->kill();
    spellCheckTimer.reset();
}

// The background form only restarts the timer and returns at once. The other form goes through
// every paragraph before it returns, so its cost grows with the document.
void RXDocument::checkSpelling(bool inBackground) {
    if (inBackground) {
        checked(spellCheckTimer.get(), "spell-check timer")->restart();
        return;
    }
    for (qint64 i = 0; i < getParagraphCount(); ++i)
        paragraphs[size_t(i)]->spellCheckParagraph(true);
}

// The copy belongs to the target control and takes its background colour from there, not from this
// document. It is emptied first so that it holds nothing but the cloned paragraphs, in the same
// order. Styles, margins and the selection are not carried over here.
std::unique_ptr<RXDocument> RXDocument::clone(IRichTextControl* target) {
    IRichTextControl& owner = *checked(target, "control");
    auto copy = std::make_unique<RXDocument>(&owner, owner.BackgroundColor());
    copy->clearParagraphs();
    for (const auto& paragraph : paragraphs)
        copy->paragraphs.push_back(paragraph->clone());
    return copy;
}

// The insertion is given no position, so the caret is first put at the end of the last paragraph.
// The source's XML is complete before anything is inserted.
void RXDocument::appendRXC(IRichTextControl* source) {
    if (paragraphs.empty())
        throw OutOfBoundsException(QStringLiteral("No paragraph to append after"));
    const qint64 last = getParagraphCount() - 1;
    setInsertionPoint(last, paragraphs.back()->getLength(), false);
    RXDocument* other = checked(checked(source, "control")->getDoc(), "document");
    insertXml(other->getXML(), true, true);
}

// Tells equal from different and gives no ordering: 0 for equal, -1 for any difference. The counts
// are compared first, so one index serves both documents in the loop.
int RXDocument::operator_compare(RXDocument* other) {
    if (!other || other->getParagraphCount() != getParagraphCount())
        return -1;
    for (qint64 i = 0; i < getParagraphCount(); ++i) {
        const auto mine = getParagraph(i);
        const auto theirs = other->getParagraph(i);
        if (mine && mine->operator_compare(theirs.get()) != 0)
            return -1;
        if (!mine && theirs)
            return -1;
    }
    return 0;
}

// Pages and paragraphs are cleared one by one before their lists are emptied, because they are
// shared: whoever still holds one is left with a cleared object.
void RXDocument::dispose() {
    for (const auto& page : pages)
        page->clear();
    for (const auto& paragraph : paragraphs)
        paragraph->clear();
    characterStyles.clear();
    clippingPage.reset();
    defaultParagraphStyle.reset();
    dirtyIndexes.clear();
    paragraphStyles.clear();
    printer.reset();
    resizeParagraph.reset();
    resizePicture.reset();
    selectEnd.clear();
    selectStart.clear();
    spellCheckTimer.reset();
    updateDataTimer.reset();
    parentControl = nullptr;
    defaultTabStops.clear();
    pages.clear();
    paragraphs.clear();
    // The caret stays: it holds nothing that points back here, and keeping it means a call
    // on a disposed document fails on the missing control, never on a missing caret.
}

void RXDocument::audit() {
    for (const auto& paragraph : paragraphs) {
        checked(paragraph.get(), "paragraph")->audit();
        const qint64 last = paragraph->getProxyItemCount() - 1;
        const auto first = paragraph->getProxyItem(0);
        // A paragraph that has not been laid out on any page fails here, before its parts are
        // used.
        if (!first)
            throw OutOfBoundsException(
                QStringLiteral("Paragraph %1 has no part on a page").arg(paragraph->getAbsoluteIndex()));
        // Only the first and last parts are asked for their page, and the answers are dropped.
        // Parts between them are not visited.
        checked(first.get(), "paragraph part")->getPage();
        checked(paragraph->getProxyItem(last).get(), "paragraph part")->getPage();
    }
    for (const auto& page : pages)
        checked(page.get(), "page")->audit();
}

// An empty line follows each paragraph's text, the last one too, so dumps A and B join as A, a
// blank line, B and a final line break.
QString RXDocument::dump() const {
    QStringList lines;
    for (qint64 i = 0; i < getParagraphCount(); ++i) {
        lines << checked(getParagraph(i).get(), "paragraph")->dump();
        lines << QString();
    }
    return lines.join(QLatin1Char('\n'));
}
