/*
 * Draws a report into a PDF file. Save builds a Renderer and hands it to the document's Render,
 * and the begin, item and end methods here turn the report into writer calls. They share three
 * pieces of state: the stack of styles, the sum of the open groups' offsets and the page count.
 * Begin and end calls must come in matching pairs, with BeginDocument before the first page, since
 * it creates the file and resets the offsets and the count. Library errors caught here leave as
 * SaveException.
 */
#include "reports/engine/render/PXR_PagrinDynaPDF.h"

#include "reports/engine/model/Document.h"
#include "reports/engine/model/GroupItem.h"
#include "reports/engine/model/IPage.h"
#include "reports/engine/model/ImageItem.h"
#include "reports/engine/model/LineItem.h"
#include "reports/engine/model/OvalItem.h"
#include "reports/engine/model/PXR_Pagrin.h"
#include "reports/engine/model/RectItem.h"
#include "reports/engine/model/RoundRectItem.h"
#include "reports/engine/model/View.h"

#include <cmath>

using namespace PXR_Pagrin;

namespace PXR_PagrinDynaPDF {

namespace {

// A fill whose top eight bits are all set counts as no fill; any other value there still fills.
constexpr quint32 kAlphaMask = 0xFF000000;

// A page of 0 or less means that no single page is to blame, and the message leaves the page out.
QString saveMessage(const QString& file, int page, const QString& reason) {
    if (page > 0)
        return QStringLiteral("Cannot save the PDF file \"%1\" (page %2): %3")
            .arg(file)
            .arg(page)
            .arg(reason);
    return QStringLiteral("Cannot save the PDF file \"%1\": %2").arg(file, reason);
}

// Red in the low byte, then green and blue; the transparency is dropped.
quint32 packed(Colour colour) {
    // For example 0x00112233 becomes 0x00332211.
    const quint32 v = colour.value;
    return ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
}

} // namespace

// Declared outside the unnamed namespace so that it links to the definition in
// PXR_PagrinDynaPDF_text.cpp.
std::unique_ptr<PdfTextLayout> makeEngineTextLayout();

// The base class is initialised first, so saveMessage reads file and reason before they are moved
// into the members.
SaveException::SaveException(QString file, int page, QString reason)
    : RuntimeException(saveMessage(file, page, reason)), mFile(std::move(file)), mPage(page),
      mReason(std::move(reason)) {
}

DynaPDF::DynaPDF() = default;

int DynaPDF::PageBreak(double, double, bool pageBreak) {
    return pageBreak ? 0 : kStopText;
}

Renderer::Renderer(QString file) : Renderer(std::move(file), std::make_unique<DynaPDF>()) {
}

Renderer::Renderer(QString file, std::unique_ptr<DynaPDF> writer)
    : m_fOut(std::move(file)), m_oPDF(std::move(writer)), mLayout(makeEngineTextLayout()) {
    // The writer gets a plain pointer while the renderer keeps ownership, so the layout has to
    // live as long as the writer uses it. A null writer passes here and first meets a check in
    // pdf().
    if (m_oPDF)
        m_oPDF->setTextLayout(mLayout.get());
}

// The writer goes first: an unfinished file is thrown away with it.
Renderer::~Renderer() {
    // mLayout still exists at this point, so the writer's pointer to it stays valid while the
    // writer is destroyed.
    m_oPDF.reset();
}

// Draws the whole document at scale 1, so line widths and font sizes reach the PDF unscaled. A
// null writer is replaced by a new DynaPDF.
void Renderer::Save(Document& document, const QString& file, std::unique_ptr<DynaPDF> writer) {
    Renderer renderer(file, writer ? std::move(writer) : std::make_unique<DynaPDF>());
    View view;
    view.Scale = 1;
    try {
        document.Render(&renderer, view);
    } catch (const SaveException&) {
        // This already carries its file, page and reason. Its handler must stay ahead of the
        // RuntimeException one, which would catch it too and wrap it a second time.
        throw;
    } catch (const RuntimeException& e) {
        // The class name comes first, so an exception with an empty message still gives a reason.
        const QString reason =
            e.Message().isEmpty() ? e.className() : e.className() + QStringLiteral(": ") + e.Message();
        throw SaveException(file, renderer.CurrentPage(), reason);
    } catch (const std::exception& e) {
        throw SaveException(file, renderer.CurrentPage(), QString::fromUtf8(e.what()));
    }
}

DynaPDF& Renderer::pdf() const {
    return *checked(m_oPDF.get(), "PDF writer");
}

// Always leaves by an exception, so nothing after a Fail call in a catch block runs.
void Renderer::Fail(const PdfLibraryError& error) const {
    // The library names the page when one page was to blame; a refused write is the file's.
    throw SaveException(m_fOut, error.page(), error.reason());
}

// Adds the offsets of the open groups to the bounds. An empty result means an edge lies beyond
// what the output can hold, and the callers then leave the item out.
std::optional<RenderGeometry::Box> Renderer::OutputBounds(const View& view,
                                                          const PXR_Pagrin::Rect& bounds) const {
    return RenderGeometry::OutputBounds(view, bounds, m_dGroupX, m_dGroupY);
}

void Renderer::Push(const StyleSetPtr& style) {
    if (style)
        m_aroStyle.push_back(style);
}

// Removes the top entry without comparing it. Push skips a null style, so Pop must be given the
// same style as its Push to keep the stack in step.
void Renderer::Pop(const StyleSetPtr& style) {
    if (style && !m_aroStyle.empty())
        m_aroStyle.pop_back();
}

void Renderer::BeginDocument(Document& document, const View&) {
    DynaPDF& writer = pdf();
    try {
        writer.CreateNewPDF(m_fOut);
    } catch (const PdfLibraryError& e) {
        Fail(e);
    }
    writer.SetPageCoords(1);
    m_dGroupX = 0;
    m_dGroupY = 0;
    m_iPage = 0;
    // Pushed before the styles of pages and groups, so it lies at the bottom of the stack.
    Push(document.Style());
}

void Renderer::EndDocument(Document& document, const View&) {
    m_dGroupX = 0;
    m_dGroupY = 0;
    Pop(document.Style());
    try {
        pdf().CloseFile();
    } catch (const PdfLibraryError& e) {
        Fail(e);
    }
}

void Renderer::BeginPage(IPage& page, const View&) {
    DynaPDF& writer = pdf();
    // Raised before anything is written for the page, so the count already stands at this page if
    // a call below throws. The first page is 1.
    ++m_iPage;
    writer.SetPageWidth(page.Width());
    writer.SetPageHeight(page.Height());
    try {
        writer.Append();
    } catch (const PdfLibraryError& e) {
        Fail(e);
    }
    Push(page.Style());
}

void Renderer::EndPage(IPage& page, const View&) {
    Pop(page.Style());
    pdf().EndPage();
}

void Renderer::BeginGroup(GroupItem& group, const View&) {
    // Offsets add up through nested groups: an item at left 3 in a group at 5 inside a group at 10
    // lands at 18 in model units. EndGroup subtracts the same values, so a group must not move
    // between the two calls.
    m_dGroupX += group.Left();
    m_dGroupY += group.Top();
    Push(group.Style());
}

void Renderer::EndGroup(GroupItem& group, const View&) {
    m_dGroupX -= group.Left();
    m_dGroupY -= group.Top();
    Pop(group.Style());
}

void Renderer::ApplyLineStyle(const View& view, DynaPDF& writer, const StyleSet* style) {
    const Colour color =
        styleColour(ResolveStyle(style, StyleKey::LineColor, StyleDefault::LineColor, &m_aroStyle),
                    StyleDefault::LineColor);
    const double width =
        styleDouble(ResolveStyle(style, StyleKey::LineWidth, StyleDefault::LineWidth, &m_aroStyle), 1);
    writer.SetLineWidth(view.Scale * width);
    writer.SetStrokeColor(packed(color));
}

// Returns the paint mode for the shape, so it must run before the drawing call. With the top byte
// at 0xFF it gives outline only and leaves the fill colour alone; with 0x80 the shape is filled in
// the solid colour, as packed drops that byte.
int Renderer::ApplyFill(DynaPDF& writer, const StyleSet* style) {
    const Colour fill =
        styleColour(ResolveStyle(style, StyleKey::FillColor, StyleDefault::FillColor, &m_aroStyle),
                    StyleDefault::FillColor);
    if ((fill.value & kAlphaMask) == kAlphaMask)
        return PdfLibrary::kStroke;
    writer.SetFillColor(packed(fill));
    return PdfLibrary::kFillStroke;
}

void Renderer::Rect(RectItem& item, const View& view) {
    DynaPDF& writer = pdf();
    const auto box = OutputBounds(view, item.Bounds());
    // Tested before any style is set, so a skipped item leaves the writer's state as it was.
    if (!box || box->w == 0 || box->h == 0)
        return;
    ApplyLineStyle(view, writer, item.Style().get());
    const int mode = ApplyFill(writer, item.Style().get());
    writer.Rectangle(double(box->x), double(box->y), double(box->w), double(box->h), mode);
}

void Renderer::Oval(OvalItem& item, const View& view) {
    DynaPDF& writer = pdf();
    const auto box = OutputBounds(view, item.Bounds());
    if (!box || box->w == 0 || box->h == 0)
        return;
    ApplyLineStyle(view, writer, item.Style().get());
    const int mode = ApplyFill(writer, item.Style().get());
    writer.Ellipse(double(box->x), double(box->y), double(box->w), double(box->h), mode);
}

void Renderer::RoundRect(RoundRectItem& item, const View& view) {
    DynaPDF& writer = pdf();
    const auto box = OutputBounds(view, item.Bounds());
    if (!box || box->w == 0 || box->h == 0)
        return;
    // Corners are rounded, not widened like the box: 2.5 becomes 3 and 2.4 becomes 2. A corner
    // size beyond the limit drops the whole item.
    const auto cornerW = RenderGeometry::roundOf(view.ViewWFromWidth(item.CornerWidth()));
    const auto cornerH = RenderGeometry::roundOf(view.ViewHFromHeight(item.CornerHeight()));
    if (!cornerW || !cornerH)
        return;
    ApplyLineStyle(view, writer, item.Style().get());
    const int mode = ApplyFill(writer, item.Style().get());
    writer.RoundRectEx(double(box->x), double(box->y), double(box->w), double(box->h), double(*cornerW),
                       double(*cornerH), mode);
}

void Renderer::Line(LineItem& item, const View& view) {
    DynaPDF& writer = pdf();
    // The pen is set before MoveTo because PDF allows no change of graphics state between building
    // a path and painting it.
    ApplyLineStyle(view, writer, item.Style().get());
    // The end points keep their fractions, and there is no test for zero size, since a level or
    // upright line has none in one direction.
    writer.MoveTo(view.ViewXFromX(item.X1() + m_dGroupX), view.ViewYFromY(item.Y1() + m_dGroupY));
    writer.LineTo(view.ViewXFromX(item.X2() + m_dGroupX), view.ViewYFromY(item.Y2() + m_dGroupY));
    writer.StrokePath();
}

void Renderer::Image(ImageItem& item, const View& view) {
    DynaPDF& writer = pdf();
    const auto box = OutputBounds(view, item.Bounds());
    if (!box || box->w == 0 || box->h == 0)
        return;
    const PicturePtr picture = item.Image();
    // An item without a picture draws nothing, not even a frame.
    if (!picture)
        return;
    writer.InsertPicture(*picture, double(box->x), double(box->y), double(box->w), double(box->h));
}

} // namespace PXR_PagrinDynaPDF
