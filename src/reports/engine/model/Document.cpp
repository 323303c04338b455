/*
 * Keeps the pages of a report in order and draws them between the renderer's begin and end calls.
 * Pages enter through AppendPage, and their index is their place in that order, for Page and
 * Search alike.
 */
#include "reports/engine/model/Document.h"

#include "core/RuntimeException.h"
#include "reports/engine/model/IRenderer.h"
#include "reports/engine/model/Page.h"

namespace PXR_Pagrin {

void Document::ItemChanged(Item&) {
}

void Document::Render(IRenderer* renderer, const View& view) {
    checked(renderer, "renderer");
    renderer->BeginDocument(*this, view);
    for (const PagePtr& page : m_aroPage)
        checked(page.get(), "page")->Render(renderer, view);
    renderer->EndDocument(*this, view);
}

void Document::AppendPage(PagePtr page) {
    if (!page)
        throw RuntimeException();
    m_aroPage.push_back(std::move(page));
}

PagePtr Document::Page(qint64 index) const {
    if (index < 0 || index >= PageCount())
        throw OutOfBoundsException();
    return m_aroPage[size_t(index)];
}

// A page appended twice is searched at both places, so a match on it gives both indexes.
QList<qint64> Document::Search(const QString& text) const {
    QList<qint64> found;
    for (qint64 i = 0; i < PageCount(); ++i)
        if (m_aroPage[size_t(i)] && m_aroPage[size_t(i)]->Search(text))
            found.append(i);
    return found;
}

} // namespace PXR_Pagrin
