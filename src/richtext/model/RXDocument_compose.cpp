// Composition: lines of the dirty paragraphs, then the paragraphs' parts on pages.
#include "richtext/model/RXDocument.h"

#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXParagraphProxy.h"

#include <algorithm>

void RXDocument::compose() {
    checkFirstParagraph();
    QList<qint64> dirty = getDirtyIndexes();
    std::sort(dirty.begin(), dirty.end());
    for (qint64 index : dirty) {
        if (const auto paragraph = getParagraph(index))
            paragraph->composeLines();
    }
    clearDirtyParagraphs();

    for (const auto& page : pages)
        page->clear();
    clearPages();
    if (control().isPageViewMode()) {
        composePageView();
    } else {
        const auto page = addNewPage(0, false);
        for (const auto& paragraph : paragraphs) {
            paragraph->addFullProxy(0, -1.0);
            page->addParagraph(paragraph->getProxyItem(0));
        }
    }
    for (const auto& page : pages)
        page->computePositions();
    allPagesDirty = false;
    insertionPoint->findProxy();
}

void RXDocument::composePageView() {
    const double pageHeight = getMarginHeight() * 72.0;
    auto page = addNewPage(0, false);
    double used = 0.0;
    auto nextPage = [&] {
        page = addNewPage(getNumberOfPages(), false);
        used = 0.0;
    };
    auto place = [&](RXParagraph& paragraph) {
        const auto proxy = paragraph.getProxyItem(paragraph.getProxyItemCount() - 1);
        const bool first = page->getParagraphCount() == 0;
        page->addParagraph(proxy);
        used += proxy->getHeight(!first, 1.0);
    };
    for (const auto& paragraph : paragraphs) {
        if (paragraph->getPageBreak() && page->getParagraphCount() > 0)
            nextPage();
        const bool firstOnPage = page->getParagraphCount() == 0;
        if (used + paragraph->getHeight(!firstOnPage, 0, paragraph->getLineCount() - 1, 1.0) <= pageHeight) {
            paragraph->addFullProxy(page->getAbsolutePage(), used);
            place(*paragraph);
            continue;
        }
        paragraph->clearProxies(-1);
        const qint64 lastLine = paragraph->getLineCount() - 1;
        qint64 placed = -1;
        while (placed < lastLine) {
            qint64 first = 0;
            qint64 last = 0;
            if (!paragraph->getProxyLines(qint64(pageHeight - used), first, last, false)) {
                if (page->getParagraphCount() > 0) {
                    nextPage();
                    continue;
                }
                // Taller than a whole page: the line stands alone on this one.
                last = first;
            }
            paragraph->addPartialProxy(page->getAbsolutePage(), first, last, used);
            place(*paragraph);
            placed = last;
            if (placed < lastLine)
                nextPage();
        }
    }
}
