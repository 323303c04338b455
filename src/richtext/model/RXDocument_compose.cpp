// Composition: lines of the dirty paragraphs, then the paragraphs' parts on pages.
#include "richtext/model/RXDocument.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXLine.h"
#include "richtext/model/RXPage.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXParagraphProxy.h"
#include "richtext/model/RXUtilities.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr qint64 kNoIndexSeen = std::numeric_limits<qint32>::max();
constexpr qint64 kRefillWindow = 2;

qint64 composeTrunc(double value) {
    if (!(value == value))
        return 0;
    return qint64(std::trunc(std::clamp(value, -1e15, 1e15)));
}

// Puts the control's zoom back however composition ends.
class ScaleRestorer {
public:
    ScaleRestorer(IRichTextControl& control, double scale) : control(control), scale(scale) {}
    ~ScaleRestorer() {
        if (!restored)
            control.setScale(scale, false);
    }
    void restore() {
        restored = true;
        control.setScale(scale, false);
    }

private:
    IRichTextControl& control;
    double scale;
    bool restored = false;
};

} // namespace

void RXDocument::compose() {
    IRichTextControl& owner = control();
    const qint64 lastPageBefore = getNumberOfPages() - 1;
    ScaleRestorer scaleBack(owner, owner.getScale());
    owner.setScale(1.0, false);
    if (owner.isPageViewMode()) {
        composePageViewPages();
        scaleBack.restore();
    } else {
        composeNormalViewPages();
        scaleBack.restore();
        auto page = getPage(0);
        if (!page)
            page = addNewPage(0, true);
        setNormalViewLength(page->computePositions() / resolution);
    }
    if (getNumberOfPages() - 1 != lastPageBefore)
        owner.invalidateBackground();
    if (!insertionPoint->getCurrentParagraph() && !paragraphs.empty())
        insertionPoint->setInsertionPoint(0, 0, true, false);
    insertionPoint->findProxy();
}

void RXDocument::composeParagraphs(qint64& first, qint64& last, bool& heightsChanged) {
    heightsChanged = false;
    checkFirstParagraph();
    const qint64 lastIndex = getParagraphCount() - 1;
    first = kNoIndexSeen;
    last = -1;
    for (const qint64 index : getDirtyIndexes()) {
        if (index < 0 || index > lastIndex)
            continue;
        RXParagraph& paragraph = *paragraphs[size_t(index)];
        const qint64 linesBefore = paragraph.getLineCount();
        const double heightBefore = paragraph.getHeight(true);
        paragraph.composeLines();
        if (paragraph.getLineCount() != linesBefore || paragraph.getHeight(true) != heightBefore)
            heightsChanged = true;
        first = std::min(first, paragraph.getAbsoluteIndex());
        last = std::max(last, paragraph.getAbsoluteIndex());
    }
    clearDirtyParagraphs();
    if (first == kNoIndexSeen)
        first = 0;
    if (last == -1)
        last = first;
}

void RXDocument::composePageViewPages() {
    qint64 first = 0;
    qint64 last = 0;
    bool heightsChanged = false;
    qint64 placed = 0;
    // Nothing to compose: a tick or a caret blink costs nothing per page.
    if (!allPagesDirty && !hasDirtyParagraphs())
        return;
    {
        // The parts that breaking and placing take off the pages go in one pass per page,
        // before the pages are read again.
        const RXPageRemovals removals(pages);
        if (allPagesDirty) {
            allPagesDirty = false;
            if (hasDirtyParagraphs())
                composeParagraphs(first, last, heightsChanged);
            else
                first = 0;
            last = getParagraphCount() - 1;
            heightsChanged = true;
        } else {
            composeParagraphs(first, last, heightsChanged);
        }
        if (paragraphs.empty())
            return;
        placed = composePageProxies(first, last, heightsChanged);
    }
    const qint64 firstPage = std::max<qint64>(paragraphs[size_t(first)]->getFirstProxyPage() - kRefillWindow, 0);
    const qint64 lastPage = paragraphs[size_t(std::max(last, placed))]->getLastProxyPage() + kRefillWindow;
    composePagePages(firstPage, lastPage, heightsChanged);
}

qint64 RXDocument::composePageProxies(qint64 first, qint64 last, bool toEnd) {
    const double contentHeight = RXUtilities::getScaledLength(getMarginHeight(), 1.0, 72.0);
    const qint64 lastIndex = getParagraphCount() - 1;
    if (toEnd)
        last = lastIndex;
    qint64 page = 0;
    double position = 0.0;
    bool pageHasContent = false;
    if (first > 0) {
        positionAfter(*checked(getParagraph(first - 1).get(), "paragraph"), contentHeight, page, position);
        pageHasContent = true;
    }
    qint64 i = std::max<qint64>(first, 0);
    for (; i <= last && i <= lastIndex; ++i)
        placeParagraphOnPages(*paragraphs[size_t(i)], contentHeight, page, position, pageHasContent);
    // A paragraph can keep its height and still end elsewhere (a page break set or cleared):
    // the paragraphs after it are placed again until one starts where it started before,
    // from where everything after it lies as it did.
    for (; i <= lastIndex; ++i) {
        RXParagraph& next = *paragraphs[size_t(i)];
        const auto firstPart = next.getProxyItem(0);
        if (firstPart) {
            const bool breaks = next.getPageBreak();
            const qint64 startPage = breaks ? page + 1 : page;
            const double startPosition = breaks ? 0.0 : position;
            if (firstPart->getPage() == startPage && firstPart->getComposePosition() == startPosition)
                break;
        }
        placeParagraphOnPages(next, contentHeight, page, position, pageHasContent);
    }
    return std::min(i, lastIndex + 1) - 1;
}

void RXDocument::positionAfter(RXParagraph& paragraph, double contentHeight, qint64& page, double& position) {
    // Placing from here must carry on exactly as placing from the first paragraph would,
    // so this gives back what the placement of the paragraph left, not its parts' rounded
    // heights: a paragraph placed whole added its own height, with its space before unless
    // a page break opened its page, to where it began; a split one left the height of its
    // last part, which sits at the top of its page. A paragraph is placed whole exactly
    // when its height fits where its first part began.
    const qint64 parts = paragraph.getProxyItemCount();
    const auto lastPart = paragraph.getProxyItem(parts - 1);
    checked(lastPart.get(), "paragraph part");
    page = lastPart->getPage();
    if (parts == 1 && lastPart->getLineStart() == 0 && lastPart->getLineEnd() == paragraph.getLineCount() - 1) {
        const double at = lastPart->getComposePosition();
        const double height = paragraph.getHeight(!paragraph.getPageBreak());
        if (at + height <= contentHeight) {
            position = at + height;
            return;
        }
    }
    position = lastPart->getHeight(false, 1.0);
}

void RXDocument::placeParagraphOnPages(RXParagraph& paragraph, double contentHeight, qint64& page, double& position,
                                       bool& pageHasContent) {
    paragraph.clearProxies(-1);
    // Moved to a fresh page because not even its next line fitted: the page it now opens is
    // its own, so a page break adds no other.
    bool moved = false;
    for (;;) {
        bool withBefore = true;
        if (paragraph.getPageBreak() && !moved) {
            ++page;
            position = 0.0;
            withBefore = false;
            pageHasContent = false;
        }
        const double h = paragraph.getHeight(withBefore);
        if (position + h <= contentHeight) {
            paragraph.addFullProxy(page, position);
            position += h;
            pageHasContent = true;
            return;
        }
        qint64 firstLine = 0;
        qint64 lastLine = 0;
        if (paragraph.getProxyLines(composeTrunc(contentHeight - position), firstLine, lastLine, true)) {
            paragraph.addPartialProxy(page, firstLine, lastLine, position);
            break;
        }
        // No page is left blank: a line that does not fit an empty page stays on it. On a
        // fresh page the paragraph is tried whole again first, so that one placed whole is
        // always one whose height fitted where it began.
        if (pageHasContent || position > 0.0) {
            ++page;
            position = 0.0;
            pageHasContent = false;
            moved = true;
            continue;
        }
        // Taller than a whole page: its first line stands alone at the top, drawn clipped.
        paragraph.addPartialProxy(page, 0, 0, 0.0);
        break;
    }
    pageHasContent = true;
    placeContinuations(paragraph, contentHeight, page);
    const auto lastPart = paragraph.getProxyItem(paragraph.getProxyItemCount() - 1);
    position = lastPart->getHeight(false, 1.0);
}

void RXDocument::placeContinuations(RXParagraph& paragraph, double contentHeight, qint64& page) {
    const qint64 wholePage = composeTrunc(contentHeight);
    const qint64 lastLine = paragraph.getLineCount() - 1;
    // Every turn places at least one line, so the loop ends with the paragraph.
    for (;;) {
        qint64 firstLine = 0;
        qint64 endLine = 0;
        if (paragraph.getProxyLines(wholePage, firstLine, endLine, false)) {
            ++page;
            paragraph.addPartialProxy(page, firstLine, endLine, 0.0);
            continue;
        }
        const qint64 placed = paragraph.getProxyItem(paragraph.getProxyItemCount() - 1)->getLineEnd();
        if (placed >= lastLine)
            return;
        ++page;
        paragraph.addPartialProxy(page, placed + 1, placed + 1, 0.0);
    }
}

void RXDocument::composePagePages(qint64 firstPage, qint64 lastPage, bool all) {
    const qint64 lastIndex = getParagraphCount() - 1;
    if (lastIndex < 0)
        return;
    std::vector<qint64> refilled;
    qint64 current = 0;
    auto appendPage = [&] {
        auto page = std::make_shared<RXPage>(parentControl);
        pages.push_back(page);
        current = getNumberOfPages() - 1;
        page->setAbsolutePage(current);
        refilled.push_back(current);
    };
    auto takePage = [&](qint64 index) {
        current = index;
        pages[size_t(current)]->clear();
        refilled.push_back(current);
    };
    if (getPage(firstPage))
        takePage(firstPage);
    else
        appendPage();

    bool stopped = false;
    for (qint64 i = findStartParagraph(firstPage); i <= lastIndex && !stopped; ++i) {
        const RXParagraph& paragraph = *paragraphs[size_t(i)];
        for (qint64 j = 0; j < paragraph.getProxyItemCount(); ++j) {
            const auto proxy = paragraph.getProxyItem(j);
            const qint64 p = proxy->getPage();
            if (p < current)
                continue;
            if (p > current) {
                if (!getPage(p)) {
                    appendPage();
                } else if (p > lastPage && !all) {
                    // Nothing after here moved: the later pages keep their parts.
                    stopped = true;
                    break;
                } else {
                    takePage(p);
                }
            }
            pages[size_t(current)]->addParagraph(proxy);
        }
    }

    const RXParagraph& lastParagraph = *paragraphs[size_t(lastIndex)];
    if (lastParagraph.getProxyItemCount() > 0) {
        const qint64 lastUsed = lastParagraph.getLastProxyPage();
        while (getNumberOfPages() - 1 > lastUsed && getNumberOfPages() > 1) {
            pages.back()->clear();
            pages.pop_back();
        }
    }
    for (const qint64 index : refilled) {
        if (const auto page = getPage(index))
            page->computePositions();
    }
}

void RXDocument::composeNormalViewPages() {
    if (!hasDirtyParagraphs())
        return;
    qint64 first = 0;
    qint64 last = 0;
    bool heightsChanged = false;
    {
        const RXPageRemovals removals(pages);
        composeParagraphs(first, last, heightsChanged);
        composeNormalProxies(first, last);
    }
    // A keystroke makes one part anew: walking every paragraph's part again would cost in
    // proportion to the document.
    if (!replaceNormalProxies(first, last))
        composeNormalPages();
}

bool RXDocument::replaceNormalProxies(qint64 first, qint64 last) {
    const qint64 count = getParagraphCount();
    if (pages.size() != 1 || first < 0 || last < first || last >= count)
        return false;
    RXPage& page = *pages.front();
    if (page.getParagraphCount() != count - (last - first + 1))
        return false;
    const auto before = page.getParagraph(first - 1);
    const auto after = page.getParagraph(first);
    if ((first > 0) != bool(before) || (last + 1 < count) != bool(after))
        return false;
    if ((before && before->getParent() != paragraphs[size_t(first - 1)].get()) ||
        (after && after->getParent() != paragraphs[size_t(last + 1)].get()))
        return false;
    std::vector<std::shared_ptr<RXParagraphProxy>> parts;
    for (qint64 i = first; i <= last; ++i) {
        auto part = paragraphs[size_t(i)]->getProxyItem(0);
        if (!part)
            return false;
        parts.push_back(std::move(part));
    }
    page.insertParagraphs(first, parts);
    return true;
}

void RXDocument::composeNormalProxies(qint64 first, qint64 last) {
    for (qint64 i = std::max<qint64>(first, 0); i <= last && i < getParagraphCount(); ++i)
        paragraphs[size_t(i)]->addFullProxy(0, -1.0);
}

void RXDocument::composeNormalPages() {
    pages.clear();
    auto page = std::make_shared<RXPage>(parentControl);
    pages.push_back(page);
    page->setAbsolutePage(0);
    for (const auto& paragraph : paragraphs)
        page->addParagraph(paragraph->getProxyItem(0));
}

void RXDocument::composePartial() {
    qint64 first = 0;
    qint64 last = 0;
    bool heightsChanged = false;
    {
        const RXPageRemovals removals(pages);
        composeParagraphs(first, last, heightsChanged);
        if (paragraphs.empty())
            return;
        composePageProxies(0, getParagraphCount() - 1, heightsChanged);
    }
    composePagePages(0, paragraphs.back()->getLastProxyPage(), heightsChanged);
}

std::shared_ptr<RXPage> RXDocument::addNewPage(qint64 index, bool reuse) {
    if (!reuse && index >= 1 && index < getNumberOfPages()) {
        const auto page = pages[size_t(index)];
        const auto proxy = page->getParagraph(pages[size_t(index - 1)]->getParagraphCount() - 1);
        const RXParagraph* paragraph = proxy ? proxy->getParent() : nullptr;
        if (paragraph) {
            std::shared_ptr<RXLine> line;
            if (proxy->getLineEnd() < paragraph->getLineCount() - 1) {
                line = paragraph->getLine(proxy->getLineEnd() + 1);
            } else if (const auto next = getParagraph(paragraph->getAbsoluteIndex() + 1)) {
                line = next->getLine(0);
            }
            const auto after = getPage(index + 1);
            if (line && after && after->getFirstLineId() == line->getId())
                return nullptr;
        }
        page->clear();
        return page;
    }
    if (auto page = getPage(index)) {
        page->clear();
        return page;
    }
    auto page = control().callNewPage();
    if (!page)
        page = std::make_shared<RXPage>(parentControl);
    pages.push_back(page);
    page->setAbsolutePage(getNumberOfPages() - 1);
    return page;
}
