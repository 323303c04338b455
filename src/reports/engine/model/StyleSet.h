#pragma once

#include "reports/engine/model/INameLookup.h"
#include "reports/engine/model/TextAlignment.h"

#include <memory>
#include <utility>
#include <vector>

namespace PXR_Pagrin {

class StyleSet;
using StyleSetPtr = std::shared_ptr<StyleSet>;

// The style keys, spelled once.
namespace StyleKey {
inline const QString FillColor = QStringLiteral("FillColor");
inline const QString LineColor = QStringLiteral("LineColor");
inline const QString LineWidth = QStringLiteral("LineWidth");
inline const QString TextAlign = QStringLiteral("TextAlign");
inline const QString TextBold = QStringLiteral("TextBold");
inline const QString TextColor = QStringLiteral("TextColor");
inline const QString TextFont = QStringLiteral("TextFont");
inline const QString TextItalic = QStringLiteral("TextItalic");
inline const QString TextSize = QStringLiteral("TextSize");
inline const QString TextUnderline = QStringLiteral("TextUnderline");
} // namespace StyleKey

// What a key reads as when no set holds it.
namespace StyleDefault {
inline constexpr Colour FillColor{0xFF000000u}; // fully transparent: fills nothing
inline constexpr Colour LineColor{0};
inline constexpr double LineWidth = 1;
inline constexpr bool TextBold = false;
inline constexpr Colour TextColor{0};
inline const QString TextFont = QStringLiteral("Arial");
inline constexpr bool TextItalic = false;
inline constexpr double TextSize = 13;
inline constexpr bool TextUnderline = false;
} // namespace StyleDefault

// A small map of style settings. Names match exactly and list in the order they were first
// written. Most sets hold a handful of entries or none, so a short vector beats a hash.
class StyleSet : public INameLookup {
public:
    StyleSet() = default;

    StyleSetPtr Clone() const;
    bool HasKey(const QString& name) const override;
    bool HasStyle(const QString& name) const;
    QStringList Keys() const override;
    Variant Lookup(const QString& name, const Variant& defaultValue) const override;
    void Remove(const QString& name);
    Variant Value(const QString& name) const override;
    // Stores the value normalised; a value that cannot be (an object) raises
    // TypeMismatchException and keeps the earlier entry.
    void Value(const QString& name, const Variant& value);

    // Typed properties. A stored value of another kind converts as QVariant converts it, and
    // gives the default when it cannot.
    Colour FillColor() const;
    void FillColor(Colour value);
    Colour LineColor() const;
    void LineColor(Colour value);
    double LineWidth() const;
    void LineWidth(double value);
    // Raises KeyNotFoundException when no alignment is stored.
    TextAlignment TextAlign() const;
    // Stores nothing for a number outside 0 to 3.
    void TextAlign(qint64 value);
    void TextAlign(TextAlignment value) { TextAlign(qint64(value)); }
    bool TextBold() const;
    void TextBold(bool value);
    Colour TextColor() const;
    void TextColor(Colour value);
    QString TextFont() const;
    void TextFont(const QString& value);
    bool TextItalic() const;
    void TextItalic(bool value);
    double TextSize() const;
    void TextSize(double value);
    bool TextUnderline() const;
    void TextUnderline(bool value);

private:
    const Variant* find(const QString& name) const;

    std::vector<std::pair<QString, Variant>> m_dict;
};

// Conversions of a looked-up style value to the type a caller needs; a value of another
// kind converts as QVariant converts it, else gives `fallback`.
double styleDouble(const Variant& value, double fallback);
bool styleBool(const Variant& value, bool fallback);
QString styleText(const Variant& value, const QString& fallback);
Colour styleColour(const Variant& value, Colour fallback);

} // namespace PXR_Pagrin
