#pragma once

#include "reports/engine/viewer/PXR_PagrinBaseViewer.h"

namespace PXR_Pagrin {
class Document;
}

// Shows one page of a document at a time, the current page, and fits the zoom to it.
class PXR_PagrinViewer : public PXR_PagrinBaseViewer {
public:
    using DocumentPtr = std::shared_ptr<PXR_Pagrin::Document>;

    explicit PXR_PagrinViewer(QWidget* parent = nullptr);

    DocumentPtr Document() const { return m_oDocument; }
    // Keeps the current index, whatever the new document holds.
    void Document(DocumentPtr document);
    // Any index is taken; one outside the document shows no page.
    qint64 CurrentPage() const { return m_iCurrentPage; }
    void CurrentPage(qint64 index);

    void NextPage();
    void PreviousPage();
    // The zoom that fits the current page to the control's width (less 0.15), or whole (the
    // height's fit less 0.05, when smaller). Nothing without a page at the current index or
    // for a page narrower or lower than a 72nd of a point.
    void SetScaleFitPage();
    void SetScaleFitWidth();

private:
    std::vector<PagePtr> GetVisiblePages() const;
    std::optional<double> FitWidth() const;

    qint64 m_iCurrentPage = 0;
    DocumentPtr m_oDocument;
};
