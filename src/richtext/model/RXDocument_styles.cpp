// The document's style sheets, default paragraph style and default tab stops.
#include "richtext/model/RXDocument.h"

#include "core/RuntimeException.h"
#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXTabStop.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kDefaultAfterSpace = 0.15;
// Enough default stops for any line: a paragraph's tabs run past its own stops into these.
constexpr double kMinimumDefaultStops = 200.0;
constexpr double kExtraDefaultStops = 5.0;
} // namespace

void RXDocument::addCharacterStyle(const std::shared_ptr<RXCharacterStyle>& style) {
    const qint64 key = checked(style.get(), "character style")->getId();
    characterStyles[key] = style;
}

void RXDocument::addParagraphStyle(const std::shared_ptr<RXParagraphStyle>& style) {
    const QString key = checked(style.get(), "paragraph style")->getStyleName().toCaseFolded();
    paragraphStyles[key] = style;
}

std::shared_ptr<RXCharacterStyle> RXDocument::getCharacterStyle(qint64 id) const {
    const auto found = characterStyles.find(id);
    return found == characterStyles.end() ? nullptr : found->second;
}

std::shared_ptr<RXCharacterStyle> RXDocument::getCharacterStyle(const QString& name) const {
    for (const auto& [id, style] : characterStyles) {
        if (style->getStyleName().compare(name, Qt::CaseInsensitive) == 0)
            return style;
    }
    return nullptr;
}

bool RXDocument::hasCharacterStyle(const QString& name) const {
    return getCharacterStyle(name) != nullptr;
}

std::shared_ptr<RXParagraphStyle> RXDocument::getParagraphStyle(const QString& name) const {
    const auto found = paragraphStyles.find(name.toCaseFolded());
    return found == paragraphStyles.end() ? defaultParagraphStyle : found->second;
}

std::shared_ptr<RXParagraphStyle> RXDocument::getParagraphStyle(qint64 id) const {
    for (const auto& [name, style] : paragraphStyles) {
        if (style->getId() == id)
            return style;
    }
    return defaultParagraphStyle;
}

bool RXDocument::hasParagraphStyle(const QString& name) const {
    return paragraphStyles.find(name.toCaseFolded()) != paragraphStyles.end();
}

std::shared_ptr<RXParagraphStyle> RXDocument::createDefaultParagraphStyle() {
    IRichTextControl& c = control();
    std::shared_ptr<RXParagraphStyle> style = c.callDefaultParagraphStyle();
    if (!style) {
        style = std::make_shared<RXParagraphStyle>(&c, QString());
        style->setFontName(c.DefaultFont());
        style->setFontSize(c.DefaultFontSize());
        style->setTextColor(c.DefaultTextColor());
        style->setAfterSpace(kDefaultAfterSpace);
    }
    style->setId(0);
    return style;
}

void RXDocument::addDefaultTabStop(qint64 tabType, double position) {
    auto stop = std::make_shared<RXTabStop>(parentControl, tabType, position, true);
    // The paragraphs read the stops in order: one appended behind later stops would never
    // be reached.
    if (!defaultTabStops.empty() && position < defaultTabStops.front()->getTabStop()) {
        defaultTabStops.insert(defaultTabStops.begin(), stop);
        return;
    }
    for (size_t i = 0; i + 1 < defaultTabStops.size(); ++i) {
        if (defaultTabStops[i]->getTabStop() <= position &&
            position <= defaultTabStops[i + 1]->getTabStop()) {
            defaultTabStops.insert(defaultTabStops.begin() + qsizetype(i) + 1, stop);
            return;
        }
    }
    defaultTabStops.push_back(stop);
}

void RXDocument::addDefaultTabStops(qint64 tabType, double interval) {
    const bool alreadyBuilt = !defaultTabStops.empty() && defaultTabStops.front()->getTabStop() == interval &&
                              defaultTabStops.size() > size_t(kMinimumDefaultStops);
    if (alreadyBuilt)
        return;
    defaultTabStops.clear();
    markAllParagraphsDirty();
    if (interval <= 0)
        return;
    const double wanted = std::max(kMinimumDefaultStops, getPageWidth() / interval + kExtraDefaultStops);
    // A page width given from outside may be huge; the stops then stop at what a line can
    // use, far beyond any page the layout draws.
    const qint64 count = qint64(std::min(wanted, 100000.0));
    defaultTabStops.reserve(size_t(count));
    double position = 0;
    for (qint64 i = 0; i < count; ++i) {
        // Accumulated, not multiplied: stop k lies where k additions of the interval put it.
        position += interval;
        defaultTabStops.push_back(std::make_shared<RXTabStop>(parentControl, tabType, position, true));
    }
}
