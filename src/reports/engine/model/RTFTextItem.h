#pragma once

#include "reports/engine/model/BoxItem.h"

namespace PXR_Pagrin {

// Formatted text held as its Rich Text Format source, in a rectangle of its own. The item
// never reads the source; the renderers do.
class RTFTextItem : public BoxItem {
public:
    RTFTextItem();
    explicit RTFTextItem(StyleSetPtr style) : BoxItem(std::move(style)) {}
    // Raises NilObjectException for null; shares the style set and metadata.
    explicit RTFTextItem(const RTFTextItem* other);
    RTFTextItem(const QString& text, double left, double top, double width, double height);
    // Takes the style first, then refuses a negative width, then a negative height, with
    // RuntimeException.
    RTFTextItem(const QString& text, double left, double top, double width, double height, StyleSetPtr style);

    ItemPtr Clone() const override;
    QStringList Keys() const override;
    void Render(IRenderer* renderer, const View& view) override;

    QString RTFText() const { return m_sRTFText; }
    void RTFText(const QString& value);

protected:
    bool LookupProperty(const QString& name, Variant& value) const override;

private:
    QString m_sRTFText;
};

} // namespace PXR_Pagrin
