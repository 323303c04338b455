#pragma once

#include "reports/engine/model/Forward.h"
#include "reports/engine/model/StyleSet.h"

namespace PXR_Pagrin {

// The root of documents, pages and items: every object holds a style set, never null,
// possibly shared with others.
class Base {
public:
    // A new, empty style set.
    Base();
    // Raises RuntimeException("Style cannot be Nil") for a null set.
    explicit Base(StyleSetPtr style);
    virtual ~Base();

    // The change hook; empty, and nothing listens.
    virtual void ItemChanged(Item& item);
    // A new list; empty for anything that holds no items.
    virtual ItemList Items() const;
    // Raises RuntimeException: every class that is drawn replaces it.
    virtual void Render(IRenderer* renderer, const View& view);
    virtual StyleSetPtr Style() const { return m_oStyle; }
    // Raises RuntimeException("Style cannot be Nil") for a null set and keeps the old one.
    virtual void Style(StyleSetPtr style);

protected:
    Base(const Base&) = default;
    Base& operator=(const Base&) = delete;

private:
    StyleSetPtr m_oStyle;
};

} // namespace PXR_Pagrin
