#pragma once

#include "core/RuntimeException.h"
#include "platform/pdf/PdfLibrary.h"
#include "reports/engine/model/IRenderer.h"
#include "reports/engine/model/Rect.h"
#include "reports/engine/model/StyleSet.h"
#include "reports/engine/render/RenderGeometry.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The report engine's PDF output: a document written page by page through the program's
// PDF library, one PDF page per page at the page's own size in points.
namespace PXR_PagrinDynaPDF {

// A PDF that could not be written: the file, the page when one was being written (from 1)
// and the reason. Nothing is left at the file's path, and a file that was there keeps its
// bytes.
class SaveException : public RuntimeException {
public:
    SaveException(QString file, int page, QString reason);
    QString className() const override { return QStringLiteral("PXR_PagrinDynaPDF.SaveException"); }
    const QString& File() const { return mFile; }
    int Page() const { return mPage; }
    const QString& Reason() const { return mReason; }

private:
    QString mFile;
    int mPage;
    QString mReason;
};

// The PDF writer with the renderer's answer to a text that reaches its rectangle's end.
class DynaPDF : public PdfLibrary {
public:
    DynaPDF();
    // The text stops there (-1), unless the text itself asked for a new page.
    int PageBreak(double lastX, double lastY, bool pageBreak) override;
};

class Renderer : public PXR_Pagrin::IRenderer {
public:
    // Nothing is written before BeginDocument.
    explicit Renderer(QString file);
    // Draws through the given writer (tests record its calls).
    Renderer(QString file, std::unique_ptr<DynaPDF> pdf);
    ~Renderer() override;

    // Writes the whole document to `file` at scale 1, one layout point to one PDF point. Any
    // failure, an item's own exception included, raises SaveException naming the file, the
    // page and the reason, and leaves no file behind.
    // `writer` replaces the plain one (tests give one that runs out of disk).
    static void Save(PXR_Pagrin::Document& document, const QString& file,
                     std::unique_ptr<DynaPDF> writer = nullptr);

    void BeginDocument(PXR_Pagrin::Document& document, const PXR_Pagrin::View& view) override;
    void BeginGroup(PXR_Pagrin::GroupItem& group, const PXR_Pagrin::View& view) override;
    void BeginPage(PXR_Pagrin::IPage& page, const PXR_Pagrin::View& view) override;
    void EndDocument(PXR_Pagrin::Document& document, const PXR_Pagrin::View& view) override;
    void EndGroup(PXR_Pagrin::GroupItem& group, const PXR_Pagrin::View& view) override;
    void EndPage(PXR_Pagrin::IPage& page, const PXR_Pagrin::View& view) override;
    void Image(PXR_Pagrin::ImageItem& item, const PXR_Pagrin::View& view) override;
    void Line(PXR_Pagrin::LineItem& item, const PXR_Pagrin::View& view) override;
    void Oval(PXR_Pagrin::OvalItem& item, const PXR_Pagrin::View& view) override;
    void Rect(PXR_Pagrin::RectItem& item, const PXR_Pagrin::View& view) override;
    void RoundRect(PXR_Pagrin::RoundRectItem& item, const PXR_Pagrin::View& view) override;
    void RTFText(PXR_Pagrin::RTFTextItem& item, const PXR_Pagrin::View& view) override;
    void Text(PXR_Pagrin::TextItem& item, const PXR_Pagrin::View& view) override;

    // The rich text's formatted-text command string. Every run's font is registered with the
    // writer on the way; `runs` (when given) receives the same runs for writing, so that
    // nothing ever reads the string back.
    QString PDFConvertText(DynaPDF& pdf, PXR_Pagrin::RTFTextItem& item, const PXR_Pagrin::View& view,
                           QList<PdfTextRun>* runs = nullptr);

    // The page being written, from 1; 0 before the first.
    int CurrentPage() const { return m_iPage; }
    std::size_t StyleDepth() const { return m_aroStyle.size(); }
    double GroupX() const { return m_dGroupX; }
    double GroupY() const { return m_dGroupY; }

private:
    DynaPDF& pdf() const;
    std::optional<RenderGeometry::Box> OutputBounds(const PXR_Pagrin::View& view,
                                                    const PXR_Pagrin::Rect& bounds) const;
    void ApplyLineStyle(const PXR_Pagrin::View& view, DynaPDF& pdf, const PXR_Pagrin::StyleSet* style);
    // The fill mode, after setting the fill colour when there is one.
    int ApplyFill(DynaPDF& pdf, const PXR_Pagrin::StyleSet* style);
    void Push(const PXR_Pagrin::StyleSetPtr& style);
    void Pop(const PXR_Pagrin::StyleSetPtr& style);
    [[noreturn]] void Fail(const PdfLibraryError& error) const;

    std::vector<PXR_Pagrin::StyleSetPtr> m_aroStyle;
    double m_dGroupX = 0;
    double m_dGroupY = 0;
    QString m_fOut;
    std::unique_ptr<DynaPDF> m_oPDF;
    std::unique_ptr<PdfTextLayout> mLayout;
    int m_iPage = 0;
};

} // namespace PXR_PagrinDynaPDF
