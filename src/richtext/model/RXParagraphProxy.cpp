/*
 * Keeps a page part's link to its paragraph, by pointer, and to its page, by number. Heights are
 * not worked out here but asked of the paragraph for the stored line range. The page number set at
 * construction or by setPage is what clear later uses to find the page to leave.
 */
#include "richtext/model/RXParagraphProxy.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraph.h"

#include <QDebug>
#include <QStringList>

#include <cmath>

RXParagraphProxy::RXParagraphProxy(IRichTextControl* control, RXParagraph* paragraph, qint64 page,
                                   qint64 lineStart, qint64 lineEnd, double composePosition)
    : RXBase(control), parent(paragraph) {
    if (page >= 0)
        this->page = page;
    this->lineStart = qint32(lineStart);
    this->lineEnd = qint32(lineEnd);
    this->composePosition = composePosition;
    id = RXUtilities::getNewID();
}

RXParagraphProxy::~RXParagraphProxy() = default;

void RXParagraphProxy::audit() {
    QStringList broken;
    if (!parent)
        broken << QStringLiteral("no paragraph");
    if (lineStart > lineEnd)
        broken << QStringLiteral("lines %1 to %2").arg(lineStart).arg(lineEnd);
    // Without a document the count is 0, so every page number is reported.
    const qint64 pageCount = doc ? doc->getNumberOfPages() : 0;
    if (page < 0 || page > pageCount - 1)
        broken << QStringLiteral("page %1 of %2").arg(page).arg(pageCount);
    // lineEnd is inclusive: in a paragraph of 5 lines, 4 is the highest valid value.
    if (parent && lineEnd > parent->getLineCount() - 1)
        broken << QStringLiteral("last line %1 of %2").arg(lineEnd).arg(parent->getLineCount());
#ifndef QT_NO_DEBUG
    if (!broken.isEmpty())
        qWarning() << "Paragraph proxy" << id << "broken:" << broken.join(QStringLiteral(", "));
#endif
}

void RXParagraphProxy::clear() {
    if (parent)
        parent->removeProxy(id);
    if (doc) {
        if (const auto onPage = doc->getPage(page))
            onPage->removeProxy(id);
    }
    // From here on, getHeight and getParentId fail their parent check.
    parent = nullptr;
}

double RXParagraphProxy::getHeight(bool includeBeforeSpace, double scale) {
    RXParagraph& paragraph = *checked(parent, "paragraph");
    // Other scales are measured afresh and leave the cache untouched.
    if (scale != 1.0)
        return std::floor(paragraph.getHeight(includeBeforeSpace, lineStart, lineEnd, scale));
    if (heightCache < 0.0)
        heightCache = paragraph.getHeight(includeBeforeSpace, lineStart, lineEnd, 1.0);
    // The cache stays unrounded; a stored 20.7 is returned as 20.
    return std::floor(heightCache);
}

qint64 RXParagraphProxy::getParentId() const {
    return checked(parent, "paragraph")->getId();
}

void RXParagraphProxy::setPage(const RXPage* onPage) {
    page = checked(onPage, "page")->getAbsolutePage();
}
