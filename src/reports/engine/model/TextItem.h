#pragma once

#include "reports/engine/model/IPlaced.h"
#include "reports/engine/model/Item.h"

class TextMeasurer;

namespace PXR_Pagrin {

// A box of plain text. With AutoAdjustHeight on, the height of its bounds follows the text
// broken into lines at the box's width, measured in the item's own style alone (never the
// enclosing groups', page's or document's), so a builder can measure on its worker thread
// before the item is placed anywhere.
class TextItem : public Item, public IPlaced {
public:
    TextItem();
    explicit TextItem(StyleSetPtr style);
    // Raises NilObjectException for null. Shares the other's style set, metadata and border
    // style set (creating that in the other when it had none); the measuring picture is not
    // taken over.
    explicit TextItem(const TextItem* other);
    TextItem(const QString& text, double left, double top, double width, double height);
    // Takes the style first, then refuses a negative width, then a negative height, with
    // RuntimeException.
    TextItem(const QString& text, double left, double top, double width, double height, StyleSetPtr style);

    // Left, top and width as stored; the height measured when AutoAdjustHeight is on, the
    // border's width added when Border is on.
    Rect Bounds() override;
    ItemPtr Clone() const override;
    QStringList Keys() const override;
    void Render(IRenderer* renderer, const View& view) override;

    QString Text() const { return m_sText; }
    void Text(const QString& value);
    double Left() const override { return m_dLeft; }
    void Left(double value) override { setByRule(m_dLeft, value); }
    double Top() const override { return m_dTop; }
    void Top(double value) override { setByRule(m_dTop, value); }
    double Width() const { return m_dWidth; }
    void Width(double value) { setByRule(m_dWidth, value); }
    // Always the stored height, never the measured one.
    double Height() const { return m_dHeight; }
    void Height(double value) { setByRule(m_dHeight, value); }
    bool WrapLines() const { return m_WrapLines; }
    void WrapLines(bool value) { m_WrapLines = value; }
    bool AutoAdjustHeight() const { return m_AutoAdjustHeight; }
    void AutoAdjustHeight(bool value) { m_AutoAdjustHeight = value; }
    bool Border() const { return m_Border; }
    void Border(bool value) { m_Border = value; }
    // Created empty on first read when none is held.
    StyleSetPtr BorderStyle() const;
    void BorderStyle(StyleSetPtr style) { m_BorderStyle = std::move(style); }
    // The measuring picture, 1 × 1; created on first read when none is held.
    PicturePtr picString() const;
    void picString(PicturePtr picture) { m_picString = std::move(picture); }

protected:
    bool LookupProperty(const QString& name, Variant& value) const override;

private:
    double CalculateBorderWidth() const;
    double CalculateTextHeight() const;
    // The text's height at a wrap width, in the item's own style set and the defaults (a size
    // below 1 counts as 1); remembered while every input of the measure stays the same.
    double measuredHeight(double wrapWidth) const;

    QString m_sText;
    double m_dLeft = 0;
    double m_dTop = 0;
    double m_dWidth = 0;
    double m_dHeight = 0;
    bool m_WrapLines = false;
    bool m_AutoAdjustHeight = false;
    bool m_Border = false;
    mutable StyleSetPtr m_BorderStyle;
    mutable PicturePtr m_picString;

    struct Memo {
        bool valid = false;
        QString text;
        double wrapWidth = 0;
        QString font;
        double size = 0;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        Colour colour;
        const TextMeasurer* measurer = nullptr;
        unsigned long long generation = 0;
        double height = 0;
    };
    mutable Memo mMemo;
};

} // namespace PXR_Pagrin
