/*
 * Carries a Rich Text Format source in a box and hands itself to the renderer to be drawn. The
 * constructors without a style lead to the full one, which gives the item a new, empty style set.
 * Code that reads by name gets the type and the source from LookupProperty; other names go on to
 * the box.
 */
#include "reports/engine/model/RTFTextItem.h"

#include "core/RuntimeException.h"
#include "reports/engine/model/IRenderer.h"

namespace PXR_Pagrin {

namespace {
const QString kRtfText = QStringLiteral("rtf-text");
} // namespace

RTFTextItem::RTFTextItem() : RTFTextItem(QString(), 0, 0, 0, 0, std::make_shared<StyleSet>()) {
}

// The base is built first, so checked stops a null before the source text is read from it.
RTFTextItem::RTFTextItem(const RTFTextItem* other)
    : BoxItem(*checked(other, "item")), m_sRTFText(other->m_sRTFText) {
}

RTFTextItem::RTFTextItem(const QString& text, double left, double top, double width, double height)
    : RTFTextItem(text, left, top, width, height, std::make_shared<StyleSet>()) {
}

RTFTextItem::RTFTextItem(const QString& text, double left, double top, double width, double height,
                         StyleSetPtr style)
    : BoxItem(std::move(style), left, top, width, height), m_sRTFText(text) {
}

ItemPtr RTFTextItem::Clone() const {
    return std::make_shared<RTFTextItem>(this);
}

QStringList RTFTextItem::Keys() const {
    static const QStringList keys{ItemKey::Type,  kRtfText,        ItemKey::Left,     ItemKey::Top,
                                  ItemKey::Width, ItemKey::Height, ItemKey::Metadata, ItemKey::Style};
    return keys;
}

void RTFTextItem::Render(IRenderer* renderer, const View& view) {
    checked(renderer, "renderer")->RTFText(*this, view);
}

// An equal text returns early, so ItemChanged runs only for a real difference, and after the new
// text is stored.
void RTFTextItem::RTFText(const QString& value) {
    if (value == m_sRTFText)
        return;
    m_sRTFText = value;
    ItemChanged(*this);
}

bool RTFTextItem::LookupProperty(const QString& name, Variant& value) const {
    if (sameName(name, ItemKey::Type))
        value = QStringLiteral("rich-text");
    else if (sameName(name, kRtfText))
        value = m_sRTFText;
    else
        return LookupBoxProperty(name, value);
    return true;
}

} // namespace PXR_Pagrin
