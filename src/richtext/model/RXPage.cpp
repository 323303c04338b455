#include "richtext/model/RXPage.h"

#include "app/core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXParagraphProxy.h"

RXPage::RXPage(IRichTextControl* control) : RXBase(control) {
}

RXPage::~RXPage() = default;

void RXPage::addParagraph(RXParagraph* paragraph, double composePosition) {
    checked(paragraph, "paragraph");
    paragraphs.push_back(std::make_shared<RXParagraphProxy>(parentControl, paragraph, getAbsolutePage(), 0,
                                                            paragraph->getLineCount() - 1, composePosition));
}

void RXPage::addParagraph(const std::shared_ptr<RXParagraphProxy>& proxy) {
    paragraphs.push_back(checked(proxy.get(), "paragraph part") ? proxy : nullptr);
    proxy->setPage(this);
}

std::shared_ptr<RXParagraphProxy> RXPage::getParagraph(qint64 index) const {
    if (index < 0 || index >= getParagraphCount())
        return nullptr;
    return paragraphs[size_t(index)];
}

void RXPage::removeParagraph(qint64 index) {
    // Held here: clearing takes the part out of this list, which would free it midway.
    const auto proxy = getParagraph(index);
    if (!proxy)
        return;
    proxy->clear();
    removeProxy(proxy->getProxyId());
}

void RXPage::removeProxy(qint64 id) {
    for (auto it = paragraphs.begin(); it != paragraphs.end(); ++it) {
        if ((*it)->getProxyId() == id) {
            paragraphs.erase(it);
            return;
        }
    }
}

void RXPage::audit() {
    for (const auto& proxy : paragraphs)
        proxy->audit();
}

double RXPage::computePositions() {
    const double scale = control().getDisplayScale();
    const double top = checked(doc, "document")->getTopMargin() * 72.0 * scale;
    double sum = 0.0;
    for (size_t j = 0; j < paragraphs.size(); ++j) {
        paragraphs[j]->setYPosition(top + sum);
        sum += paragraphs[j]->getHeight(j != 0, scale);
    }
    return sum;
}

void RXPage::drawNormalViewMode(QPainter* g, RXDocument* document, qint64 x, qint64 y, const RXInsertionPoint* caret) {
    Q_UNUSED(x);
    const double scale = control().getDisplayScale();
    double top = checked(document, "document")->getTopMargin() * 72.0 * scale + double(y);
    for (size_t j = 0; j < paragraphs.size(); ++j)
        top += double(paragraphs[j]->drawNormalView(g, j != 0, top, caret));
}

void RXPage::drawPageViewMode(QPainter* g, RXDocument* document, qint64 x, qint64 y, const RXInsertionPoint* caret,
                              bool printing, double printScale) {
    Q_UNUSED(x);
    const double scale = printing ? printScale : control().getDisplayScale();
    double top = checked(document, "document")->getTopMargin() * 72.0 * scale;
    if (!control().isPageViewMode())
        top += double(y);
    for (size_t j = 0; j < paragraphs.size(); ++j)
        top += double(paragraphs[j]->drawPageView(g, j != 0, top, caret, printing, printScale));
}

std::shared_ptr<RXParagraphProxy> RXPage::findParagraph(qint64 x, qint64 y, double scale, bool verticalOnly) const {
    for (size_t j = 0; j < paragraphs.size(); ++j) {
        if (paragraphs[j]->isPointInParagraph(j != 0, x, y, verticalOnly, scale))
            return paragraphs[j];
    }
    return nullptr;
}

bool RXPage::isPointBeforeParagraphs(qint64 y) const {
    return !paragraphs.empty() && paragraphs.front()->isPointBeforeParagraph(y);
}

bool RXPage::isPointAfterParagraphs(qint64 y) const {
    return !paragraphs.empty() && paragraphs.back()->isPointAfterParagraph(paragraphs.size() > 1, y);
}

void RXPage::setInsertionPointToEnd(bool atStart) {
    if (paragraphs.empty())
        return;
    RXDocument& document = *checked(doc, "document");
    const auto& proxy = atStart ? paragraphs.front() : paragraphs.back();
    RXParagraph& paragraph = *checked(proxy->getParent(), "paragraph");
    qint64 offset = 0;
    if (atStart) {
        offset = paragraph.getLineLength(0, proxy->getLineStart() - 1);
    } else {
        offset = paragraph.getLineLength(0, proxy->getLineEnd());
        if (proxy->getLineEnd() != paragraph.getLineCount() - 1)
            offset -= 1;
    }
    document.setInsertionPoint(document.getParagraph(paragraph.getAbsoluteIndex()), offset, true);
}
