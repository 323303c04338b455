/*
 * Shows one page of a document, chosen by a zero-based index, and offers zooms that fit it to the
 * control. A new document or index rebuilds the page list, which is empty when the index is out of
 * range, and asks for a repaint. Fits use the control's size at the call.
 */
#include "reports/engine/viewer/PXR_PagrinViewer.h"

#include "reports/engine/model/Document.h"
#include "reports/engine/model/Page.h"

#include <cmath>

PXR_PagrinViewer::PXR_PagrinViewer(QWidget* parent) : PXR_PagrinBaseViewer(parent) {
}

std::vector<PXR_PagrinViewer::PagePtr> PXR_PagrinViewer::GetVisiblePages() const {
    std::vector<PagePtr> pages;
    if (m_oDocument && m_iCurrentPage >= 0 && m_iCurrentPage < m_oDocument->PageCount())
        pages.push_back(m_oDocument->Page(m_iCurrentPage));
    return pages;
}

// The current index is kept, so the new document shows the page at the same position.
void PXR_PagrinViewer::Document(DocumentPtr document) {
    if (document == m_oDocument)
        return;
    m_oDocument = std::move(document);
    const std::vector<PagePtr> pages = GetVisiblePages();
    VisiblePages(&pages);
    Update();
}

void PXR_PagrinViewer::CurrentPage(qint64 index) {
    if (index == m_iCurrentPage)
        return;
    m_iCurrentPage = index;
    const std::vector<PagePtr> pages = GetVisiblePages();
    VisiblePages(&pages);
    Update();
}

void PXR_PagrinViewer::NextPage() {
    if (m_oDocument && m_iCurrentPage < m_oDocument->PageCount() - 1)
        CurrentPage(m_iCurrentPage + 1);
}

void PXR_PagrinViewer::PreviousPage() {
    if (m_oDocument && m_iCurrentPage > 0)
        CurrentPage(m_iCurrentPage - 1);
}

std::optional<double> PXR_PagrinViewer::FitWidth() const {
    const std::vector<PagePtr> pages = GetVisiblePages();
    if (pages.empty())
        return std::nullopt;
    const double points = std::trunc(pages.front()->Width() * 72);
    if (!(points >= 1) || !std::isfinite(points))
        return std::nullopt;
    // The 72s cancel but for the truncation: a page 600 wide in an 800-pixel control gives 1.333 -
    // 0.15 = 1.183, drawn 710 pixels wide.
    return double(qint64(width()) * 72) / points - 0.15;
}

void PXR_PagrinViewer::SetScaleFitWidth() {
    if (const auto fit = FitWidth())
        Scale(*fit);
}

void PXR_PagrinViewer::SetScaleFitPage() {
    const auto fitWidth = FitWidth();
    if (!fitWidth)
        return;
    // A fitted width implies a visible page, so front() is valid here.
    const double points = std::trunc(GetVisiblePages().front()->Height() * 72);
    if (!(points >= 1) || !std::isfinite(points))
        return;
    const double fitHeight = double(qint64(height()) * 72) / points - 0.05;
    Scale(std::min(*fitWidth, fitHeight));
}
