/*
 * Holds plain text in a box and works out how high that box becomes. Bounds starts from the stored
 * height, replaces it by a measured one when AutoAdjustHeight is on, and adds the border last.
 * Measuring turns the item's own style into a font, lays the text out at the box's width and
 * remembers one result with its inputs. The measured height is not written back to the stored one,
 * so repeated calls do not grow the box.
 */
#include "reports/engine/model/TextItem.h"

#include "core/RuntimeException.h"
#include "reports/engine/model/IRenderer.h"
#include "reports/engine/model/PXR_Pagrin.h"
#include "reports/engine/text/TextLineLayout.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace PXR_Pagrin {

namespace {
const QString kText = QStringLiteral("text");
// Added below the measured text, as the cells have always had it.
constexpr double kTextMargin = 5;

// A style value as a whole number: its fraction dropped; `fallback` when it has none.
double styleWhole(const Variant& value, double fallback) {
    // The integer form is tried first, then the double: the text "2.7" fails the first and gives 2
    // by the second. A value that is not finite takes the fallback.
    bool ok = false;
    const qint64 n = value.toInteger(&ok);
    if (ok)
        return double(n);
    const double d = value.toDouble(&ok);
    return ok && std::isfinite(d) ? std::trunc(d) : fallback;
}

struct TextStyle {
    bool bold;
    bool italic;
    Colour colour;
    bool underline;
    QString font;
    double size;
};

// The size test is negated so that not-a-number, for which >= is false, also becomes 1.
TextStyle ownTextStyle(const StyleSet* style) {
    TextStyle s;
    s.bold = styleBool(ResolveStyle(style, StyleKey::TextBold, StyleDefault::TextBold, nullptr),
                       StyleDefault::TextBold);
    s.italic = styleBool(ResolveStyle(style, StyleKey::TextItalic, StyleDefault::TextItalic, nullptr),
                         StyleDefault::TextItalic);
    s.colour = styleColour(ResolveStyle(style, StyleKey::TextColor, StyleDefault::TextColor, nullptr),
                           StyleDefault::TextColor);
    s.underline =
        styleBool(ResolveStyle(style, StyleKey::TextUnderline, StyleDefault::TextUnderline, nullptr),
                  StyleDefault::TextUnderline);
    s.font = styleText(ResolveStyle(style, StyleKey::TextFont, StyleDefault::TextFont, nullptr),
                       StyleDefault::TextFont);
    s.size = styleDouble(ResolveStyle(style, StyleKey::TextSize, StyleDefault::TextSize, nullptr),
                         StyleDefault::TextSize);
    // Not a number, or below 1: measured as 1.
    if (!(s.size >= 1))
        s.size = 1;
    return s;
}
} // namespace

TextItem::TextItem() : TextItem(QString(), 0, 0, 0, 0, std::make_shared<StyleSet>()) {
}

TextItem::TextItem(StyleSetPtr style) : Item(std::move(style)) {
}

TextItem::TextItem(const TextItem* other) : Item(*checked(other, "item")) {
    m_sText = other->m_sText;
    m_dLeft = other->m_dLeft;
    m_dTop = other->m_dTop;
    m_dWidth = other->m_dWidth;
    m_dHeight = other->m_dHeight;
    // Asks through BorderStyle, not the field, so that there is a set to share; a copied null
    // would let each item create its own later.
    m_BorderStyle = other->BorderStyle();
    m_AutoAdjustHeight = other->m_AutoAdjustHeight;
    m_Border = other->m_Border;
    m_WrapLines = other->m_WrapLines;
}

TextItem::TextItem(const QString& text, double left, double top, double width, double height)
    : TextItem(text, left, top, width, height, std::make_shared<StyleSet>()) {
}

TextItem::TextItem(const QString& text, double left, double top, double width, double height,
                   StyleSetPtr style)
    : Item(std::move(style)) {
    if (width < 0)
        throw RuntimeException();
    if (height < 0)
        throw RuntimeException();
    m_dLeft = left;
    m_dTop = top;
    m_sText = text;
    m_dWidth = width;
    m_dHeight = height;
}

// With a stored height of 20, text measured at 34.5 and a border line of 1, the height is 34.5 + 5
// = 39.5, plus 6 for the border: 45.5.
Rect TextItem::Bounds() {
    double h = m_dHeight;
    if (m_AutoAdjustHeight)
        h = CalculateTextHeight();
    if (m_Border)
        h += CalculateBorderWidth();
    return Rect(m_dLeft, m_dTop, m_dWidth, h);
}

ItemPtr TextItem::Clone() const {
    return std::make_shared<TextItem>(this);
}

QStringList TextItem::Keys() const {
    static const QStringList keys{ItemKey::Type,  kText,           ItemKey::Left,     ItemKey::Top,
                                  ItemKey::Width, ItemKey::Height, ItemKey::Metadata, ItemKey::Style};
    return keys;
}

void TextItem::Render(IRenderer* renderer, const View& view) {
    checked(renderer, "renderer")->Text(*this, view);
}

// The remembered measure needs no reset here, as measuredHeight compares its text on the next use.
void TextItem::Text(const QString& value) {
    if (value == m_sText)
        return;
    m_sText = value;
    ItemChanged(*this);
}

StyleSetPtr TextItem::BorderStyle() const {
    if (!m_BorderStyle)
        m_BorderStyle = std::make_shared<StyleSet>();
    return m_BorderStyle;
}

PicturePtr TextItem::picString() const {
    if (!m_picString)
        m_picString = std::make_shared<QImage>(1, 1, QImage::Format_ARGB32);
    return m_picString;
}

// The line counts twice, with 2 more each time: a width of 1 gives 2 * (1 + 2) = 6, and 2.7 counts
// as 2 and gives 8. A width of 0, or one cut to 0 such as 0.4, counts as 1.
double TextItem::CalculateBorderWidth() const {
    double w = styleWhole(ResolveStyle(BorderStyle().get(), StyleKey::LineWidth, 1.0, nullptr), 1);
    if (w == 0)
        w = 1;
    return 2 * (w + 2);
}

// The margin is added whichever height wins: stored 50 against measured 34.5 gives 55. The wrap
// width loses its fraction, so 100.9 wraps at 100.
double TextItem::CalculateTextHeight() const {
    picString();
    const double measured = measuredHeight(std::trunc(m_dWidth));
    return std::max(m_dHeight, measured) + kTextMargin;
}

double TextItem::measuredHeight(double wrapWidth) const {
    const TextStyle s = ownTextStyle(Style().get());
    const TextMeasurer& measurer = TextMeasurer::instance();
    // Read before measuring: should the generation move on meanwhile, the remembered number is
    // already out of date and the next call measures again.
    const unsigned long long generation = TextMeasurer::generation();
    Memo& m = mMemo;
    // NaN never equals itself, so without the second test such a width would be measured anew on
    // each call.
    const bool sameWrap = m.wrapWidth == wrapWidth || (std::isnan(m.wrapWidth) && std::isnan(wrapWidth));
    if (m.valid && sameWrap && m.size == s.size && m.bold == s.bold && m.italic == s.italic &&
        m.underline == s.underline && m.colour == s.colour && m.measurer == &measurer &&
        m.generation == generation && m.font == s.font && m.text == m_sText)
        return m.height;
    const QFont font = TextLineLayout::pointFont(s.font, s.size, s.bold, s.italic, s.underline);
    const double height = TextLineLayout::height(m_sText, font, wrapWidth, measurer);
    m = Memo{true,     m_sText,     wrapWidth, s.font,    s.size,     s.bold,
             s.italic, s.underline, s.colour,  &measurer, generation, height};
    return height;
}

// Height is the stored one, not that of Bounds. Null metadata gives a null value and still returns
// true; false means an unknown name and leaves value untouched.
bool TextItem::LookupProperty(const QString& name, Variant& value) const {
    if (sameName(name, ItemKey::Type))
        value = QStringLiteral("text");
    else if (sameName(name, kText))
        value = m_sText;
    else if (sameName(name, ItemKey::Left))
        value = m_dLeft;
    else if (sameName(name, ItemKey::Top))
        value = m_dTop;
    else if (sameName(name, ItemKey::Width))
        value = m_dWidth;
    else if (sameName(name, ItemKey::Height))
        value = m_dHeight;
    else if (sameName(name, ItemKey::Metadata))
        value = Variant::fromObject(Metadata);
    else if (sameName(name, ItemKey::Style))
        value = Variant::fromObject(Style());
    else
        return false;
    return true;
}

} // namespace PXR_Pagrin
