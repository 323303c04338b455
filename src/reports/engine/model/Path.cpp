/*
 * Stores a route of child indexes, as built by Item::FindItem, and follows it down from a root.
 */
#include "reports/engine/model/Path.h"

#include "core/RuntimeException.h"
#include "reports/engine/model/IContainer.h"
#include "reports/engine/model/Item.h"

namespace PXR_Pagrin {

Path::Path(const std::vector<qint64>* indexes) {
    if (indexes)
        m_ariPath = *indexes;
}

ItemPtr Path::Resolve(const ItemPtr& root) const {
    if (!m_ariPath)
        return root;
    const auto* container = dynamic_cast<const IContainer*>(root.get());
    if (!container)
        return nullptr;
    const std::vector<qint64>& path = *m_ariPath;
    if (path.empty())
        throw OutOfBoundsException();
    // Owns the current step, because the raw container pointer does not keep it alive.
    ItemPtr step;
    // Stops before the last index: {1, 2} enters item 1, then returns its child 2.
    for (size_t k = 0; k + 1 < path.size(); ++k) {
        step = container->Item(path[k]);
        container = dynamic_cast<const IContainer*>(checked(step.get(), "item"));
        if (!container)
            throw IllegalCastException();
    }
    return container->Item(path.back());
}

} // namespace PXR_Pagrin
