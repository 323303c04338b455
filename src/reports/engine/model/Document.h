#pragma once

#include "reports/engine/model/Base.h"

#include <QList>

namespace PXR_Pagrin {

// A report: its pages in order. Pages are only ever added.
class Document : public Base {
public:
    Document() = default;
    explicit Document(StyleSetPtr style) : Base(std::move(style)) {}

    void ItemChanged(Item& item) override;
    // BeginDocument, each page's own Render, EndDocument.
    void Render(IRenderer* renderer, const View& view) override;

    // Raises RuntimeException for a null page; the same page may be appended again.
    void AppendPage(PagePtr page);
    // Raises OutOfBoundsException outside 0 to PageCount - 1.
    PagePtr Page(qint64 index) const;
    qint64 PageCount() const { return qint64(m_aroPage.size()); }
    // The indexes of the pages whose text items hold `text`, ascending.
    QList<qint64> Search(const QString& text) const;

private:
    std::vector<PagePtr> m_aroPage;
};

} // namespace PXR_Pagrin
