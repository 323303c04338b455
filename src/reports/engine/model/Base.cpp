/*
 * Gives documents, pages and items their style set and the default behaviour that derived classes
 * replace. Both constructors and the setter leave a set in place, so readers of the style need no
 * null check.
 */
#include "reports/engine/model/Base.h"

#include "core/RuntimeException.h"

namespace PXR_Pagrin {

namespace {
// Returns the set it was given, so that the check can stand in an initializer or an assignment and
// raise before the member changes.
StyleSetPtr checkedStyle(StyleSetPtr style) {
    if (!style)
        throw RuntimeException(QStringLiteral("Style cannot be Nil"));
    return style;
}
} // namespace

Base::Base() : m_oStyle(std::make_shared<StyleSet>()) {
}

Base::Base(StyleSetPtr style) : m_oStyle(checkedStyle(std::move(style))) {
}

Base::~Base() = default;

void Base::ItemChanged(Item&) {
}

ItemList Base::Items() const {
    return {};
}

void Base::Render(IRenderer*, const View&) {
    throw RuntimeException();
}

void Base::Style(StyleSetPtr style) {
    m_oStyle = checkedStyle(std::move(style));
}

} // namespace PXR_Pagrin
