/*
 * Keeps style settings as name and value pairs and reads them back as typed properties. Writes
 * pass through the two-argument Value, which normalises the value and keeps one entry per name;
 * the typed setters are thin calls to it. The typed getters, TextAlign aside, look a name up with
 * its default as fallback and convert what comes back, so neither an absent nor an unusable entry
 * stops the reader.
 */
#include "reports/engine/model/StyleSet.h"

#include "core/RuntimeException.h"
#include "reports/engine/model/PXR_Pagrin.h"

namespace PXR_Pagrin {

namespace {
const QString kRight = QStringLiteral("right");
const QString kCenter = QStringLiteral("center");
const QString kLeft = QStringLiteral("left");
const QString kDefault = QStringLiteral("default");
} // namespace

// A stored text "12" gives 12; "abc" gives the fallback.
double styleDouble(const Variant& value, double fallback) {
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? d : fallback;
}

bool styleBool(const Variant& value, bool fallback) {
    bool ok = false;
    const bool b = value.toBoolean(&ok);
    return ok ? b : fallback;
}

QString styleText(const Variant& value, const QString& fallback) {
    bool ok = false;
    QString s = value.toText(&ok);
    return ok ? s : fallback;
}

Colour styleColour(const Variant& value, Colour fallback) {
    bool ok = false;
    const Colour c = value.toColour(&ok);
    return ok ? c : fallback;
}

// Points into the vector, so the result holds only until the next write or removal; callers copy
// the value out at once.
const Variant* StyleSet::find(const QString& name) const {
    for (const auto& [key, value] : m_dict)
        if (key == name)
            return &value;
    return nullptr;
}

// Writes the entries one by one in key order, so the copy lists its names alike, and later writes
// to either set leave the other alone.
StyleSetPtr StyleSet::Clone() const {
    auto copy = std::make_shared<StyleSet>();
    for (const QString& name : Keys())
        copy->Value(name, Value(name));
    return copy;
}

bool StyleSet::HasKey(const QString& name) const {
    return find(name) != nullptr;
}

bool StyleSet::HasStyle(const QString& name) const {
    return HasKey(name);
}

QStringList StyleSet::Keys() const {
    QStringList names;
    names.reserve(qsizetype(m_dict.size()));
    for (const auto& entry : m_dict)
        names.append(entry.first);
    return names;
}

Variant StyleSet::Lookup(const QString& name, const Variant& defaultValue) const {
    const Variant* v = find(name);
    return v ? *v : defaultValue;
}

// Names are unique, so one removal is enough, and the loop must end there because erase leaves its
// iterator invalid. Later entries move up and keep their order; an absent name changes nothing.
void StyleSet::Remove(const QString& name) {
    for (auto it = m_dict.begin(); it != m_dict.end(); ++it) {
        if (it->first == name) {
            m_dict.erase(it);
            return;
        }
    }
}

Variant StyleSet::Value(const QString& name) const {
    const Variant* v = find(name);
    if (!v)
        throw KeyNotFoundException();
    return *v;
}

// Normalising comes before the map is touched, which is what keeps the earlier entry on a refusal.
// A known name is overwritten in place: writing LineWidth, TextSize, then LineWidth again still
// lists LineWidth first.
void StyleSet::Value(const QString& name, const Variant& value) {
    Variant normalised;
    if (!CastValue(value, normalised))
        throw TypeMismatchException();
    for (auto& entry : m_dict) {
        if (entry.first == name) {
            entry.second = std::move(normalised);
            return;
        }
    }
    m_dict.emplace_back(name, std::move(normalised));
}

// The default is given twice for two cases: Lookup returns it when the name is absent, styleColour
// when the stored value has no colour form.
Colour StyleSet::FillColor() const {
    return styleColour(Lookup(StyleKey::FillColor, StyleDefault::FillColor), StyleDefault::FillColor);
}
void StyleSet::FillColor(Colour value) {
    Value(StyleKey::FillColor, value);
}

Colour StyleSet::LineColor() const {
    return styleColour(Lookup(StyleKey::LineColor, StyleDefault::LineColor), StyleDefault::LineColor);
}
void StyleSet::LineColor(Colour value) {
    Value(StyleKey::LineColor, value);
}

double StyleSet::LineWidth() const {
    return styleDouble(Lookup(StyleKey::LineWidth, StyleDefault::LineWidth), StyleDefault::LineWidth);
}
void StyleSet::LineWidth(double value) {
    Value(StyleKey::LineWidth, value);
}

// Reads with the raising Value, not Lookup, as StyleDefault has no alignment to fall back on.
// Letter case is ignored, and text other than the three names, "default" included, gives Default.
TextAlignment StyleSet::TextAlign() const {
    const QString stored = styleText(Value(StyleKey::TextAlign), QString());
    if (stored.compare(kRight, Qt::CaseInsensitive) == 0)
        return TextAlignment::Right;
    if (stored.compare(kCenter, Qt::CaseInsensitive) == 0)
        return TextAlignment::Center;
    if (stored.compare(kLeft, Qt::CaseInsensitive) == 0)
        return TextAlignment::Left;
    return TextAlignment::Default;
}

// The alignment is kept as a word: 2 stores "center", which the getter turns back into Center.
// Default is stored too, so the getter then finds an entry and does not raise.
void StyleSet::TextAlign(qint64 value) {
    switch (value) {
    case qint64(TextAlignment::Right):
        Value(StyleKey::TextAlign, kRight);
        break;
    case qint64(TextAlignment::Center):
        Value(StyleKey::TextAlign, kCenter);
        break;
    case qint64(TextAlignment::Left):
        Value(StyleKey::TextAlign, kLeft);
        break;
    case qint64(TextAlignment::Default):
        Value(StyleKey::TextAlign, kDefault);
        break;
    default:
        break;
    }
}

bool StyleSet::TextBold() const {
    return styleBool(Lookup(StyleKey::TextBold, StyleDefault::TextBold), StyleDefault::TextBold);
}
void StyleSet::TextBold(bool value) {
    Value(StyleKey::TextBold, value);
}

Colour StyleSet::TextColor() const {
    return styleColour(Lookup(StyleKey::TextColor, StyleDefault::TextColor), StyleDefault::TextColor);
}
void StyleSet::TextColor(Colour value) {
    Value(StyleKey::TextColor, value);
}

QString StyleSet::TextFont() const {
    return styleText(Lookup(StyleKey::TextFont, StyleDefault::TextFont), StyleDefault::TextFont);
}
void StyleSet::TextFont(const QString& value) {
    Value(StyleKey::TextFont, value);
}

bool StyleSet::TextItalic() const {
    return styleBool(Lookup(StyleKey::TextItalic, StyleDefault::TextItalic), StyleDefault::TextItalic);
}
void StyleSet::TextItalic(bool value) {
    Value(StyleKey::TextItalic, value);
}

double StyleSet::TextSize() const {
    return styleDouble(Lookup(StyleKey::TextSize, StyleDefault::TextSize), StyleDefault::TextSize);
}
void StyleSet::TextSize(double value) {
    Value(StyleKey::TextSize, value);
}

bool StyleSet::TextUnderline() const {
    return styleBool(Lookup(StyleKey::TextUnderline, StyleDefault::TextUnderline),
                     StyleDefault::TextUnderline);
}
void StyleSet::TextUnderline(bool value) {
    Value(StyleKey::TextUnderline, value);
}

} // namespace PXR_Pagrin
