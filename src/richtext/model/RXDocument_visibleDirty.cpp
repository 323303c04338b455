/*
 * Marks the paragraphs on screen dirty: page view takes the visible pages, widened by the two
 * counts, while otherwise page 0 picks its own visible paragraphs and the counts go unused.
 */
#include "richtext/model/RXDocument.h"

#include "app/core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXPage.h"

#include <algorithm>
#include <cstdlib>

void RXDocument::markAllVisibleParagraphsDirty(qint64 before, qint64 after) {
    IRichTextControl& owner = control();
    if (!owner.isPageViewMode()) {
        // Outside page view one page holds everything; composition always leaves it.
        checked(getPage(0).get(), "page")->markVisibleNormalModeParagraphsDirty();
        return;
    }
    const qint64 y = std::llabs(owner.getYDisplayPosition());
    const qint64 first = findVisiblePage(y);
    const qint64 last = findVisiblePage(owner.getDisplayHeight() + y);
    // Both bounds are held to existing pages: first page 0 with before 1 starts at 0.
    const qint64 start = std::max<qint64>(first - before, 0);
    const qint64 end = std::min(last + after, getNumberOfPages() - 1);
    for (qint64 index = start; index <= end; ++index)
        if (auto page = getPage(index))
            page->markAllParagraphsDirty();
}
