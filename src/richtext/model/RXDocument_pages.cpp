// The document's pages and their geometry in display pixels.
#include "richtext/model/RXDocument.h"

#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraph.h"

#include <cmath>

double RXDocument::getPageWidthLength() const {
    return docMargins.pageWidth * control().GetResolution();
}

// Outside page view the paper's height is ignored and normalViewPageHeight is used. The result is
// cut to whole pixels.
qint64 RXDocument::getPageHeightLength() const {
    const double inches = control().isPageViewMode() ? docMargins.pageHeight : normalViewPageHeight;
    return qint64(std::trunc(inches * control().GetResolution()));
}

// The scale applies to the page but not to the gap: at height 1000, scale 0.5 and gap 10, page 2
// starts at 1020.
qint64 RXDocument::getPageTop(qint64 pageIndex, double scale) const {
    return qint64(std::trunc(double(pageIndex) * (double(getPageHeightLength()) * scale + double(getPageSpace()))));
}

// An index outside the pages gives null, so callers must test the result.
std::shared_ptr<RXPage> RXDocument::getPage(qint64 index) const {
    if (index < 0 || index >= getNumberOfPages())
        return nullptr;
    return pages[size_t(index)];
}

void RXDocument::notifyChangeScale() {
    for (const auto& paragraph : paragraphs)
        paragraph->notifyChangeScale();
}
