// Passes over the whole document: marking what is in view, the spelling marks, tidying
// the runs, and letting go of pages and parts.
#include "richtext/model/RXDocument.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraph.h"

#include <algorithm>
#include <cstdlib>

void RXDocument::markAllVisibleParagraphsDirty(qint64 pagesBefore, qint64 pagesAfter) {
    const IRichTextControl& owner = control();
    if (!owner.isPageViewMode()) {
        checked(getPage(0).get(), "page")->markVisibleNormalModeParagraphsDirty();
        return;
    }
    const qint64 y = std::llabs(owner.getYDisplayPosition());
    const qint64 first = findVisiblePage(y);
    const qint64 last = findVisiblePage(owner.getDisplayHeight() + y);
    const qint64 start = std::max<qint64>(first - pagesBefore, 0);
    const qint64 end = std::min(last + pagesAfter, getNumberOfPages() - 1);
    for (qint64 i = start; i <= end; ++i)
        pages[size_t(i)]->markAllParagraphsDirty();
}

void RXDocument::clearMisspelledIndicators() {
    for (qint64 i = 0; i < getParagraphCount(); ++i)
        paragraphs[size_t(i)]->clearMisspelledIndicators();
}

void RXDocument::optimizeAllParagraphs() {
    for (qint64 i = 0; i < getParagraphCount(); ++i)
        paragraphs[size_t(i)]->optimizeParagraph();
}

void RXDocument::clearPages() {
    for (const auto& page : pages)
        page->clear();
    pages.clear();
}

void RXDocument::clearParagraphProxies() {
    // Outside page view one page holds a part of every paragraph: taken off one at a time,
    // each would search and shift that page's whole list.
    const RXPageRemovals removals(pages);
    for (qint64 i = 0; i < getParagraphCount(); ++i)
        paragraphs[size_t(i)]->clearProxies(-1);
}
