/*
 * Writes the plain and rich text of a report into the PDF and supplies the line layout that the
 * writer uses. A plain item becomes one run, drawn over its optional background and border with
 * styles looked up through the renderer's style stack. A rich item is split into runs that each
 * carry their own font, colour and alignment. Both ways set the text rectangle first and end in
 * WriteFText.
 */
#include "reports/engine/render/PXR_PagrinDynaPDF.h"

#include "reports/engine/model/PXR_Pagrin.h"
#include "reports/engine/model/RTFTextItem.h"
#include "reports/engine/model/TextItem.h"
#include "reports/engine/model/View.h"
#include "reports/engine/render/GraphicsRenderer.h"
#include "reports/engine/render/PDFStyledText.h"
#include "reports/engine/text/TextLineLayout.h"

#include <cmath>

using namespace PXR_Pagrin;

namespace PXR_PagrinDynaPDF {

namespace {

// A text fill with all of these bits set draws no background.
constexpr quint32 kTextAlphaMask = 0xFF000000;
constexpr int kCodePageText = 39;
constexpr int kCodePageRichText = 2;

// The three helpers each cut one byte out of the colour: 0x112233 gives red 17, green 34 and blue
// 51.
int red(Colour c) {
    return int((c.value >> 16) & 0xFF);
}
int green(Colour c) {
    return int((c.value >> 8) & 0xFF);
}
int blue(Colour c) {
    return int(c.value & 0xFF);
}

// The PDF's lines come from the engine's one text routine, so that a text box shows the
// lines its measure counted.
class EngineTextLayout : public PdfTextLayout {
public:
    // Translates the writer's runs into engine runs, lets the engine break the lines at width, and
    // translates the lines back.
    QList<PdfLine> layOut(const QList<PdfLayoutRun>& runs, double width) const override {
        std::vector<TextLineLayout::Run> engineRuns;
        engineRuns.reserve(std::size_t(runs.size()));
        // Exactly one engine run is added for each input run, in the same order. The run index in
        // the fragments below counts on this.
        for (const PdfLayoutRun& run : runs)
            engineRuns.push_back({run.text, TextLineLayout::pointFont(
                                                run.font.family(), run.font.pointSizeF(), run.font.bold(),
                                                run.font.italic(), run.font.underline())});
        const TextLineLayout::Layout layout = TextLineLayout::layout(engineRuns, width);
        QList<PdfLine> lines;
        lines.reserve(qsizetype(layout.lines.size()));
        for (const TextLineLayout::Line& line : layout.lines) {
            PdfLine out;
            out.width = line.width;
            // The engine gives the baseline as a position, the PDF line wants a distance from its
            // own top: top 20 and baseline 31 give an ascent of 11.
            out.ascent = line.baseline - line.top;
            out.height = line.height;
            for (const TextLineLayout::Fragment& f : line.fragments)
                out.fragments.append({f.run, f.start, f.length, f.x});
            lines.append(out);
        }
        return lines;
    }
};

// Case is ignored, and any other word, or an empty one, gives 0 for left. PDFConvertText uses the
// same three codes for its runs.
int alignmentCode(const QString& align) {
    if (align.compare(QStringLiteral("right"), Qt::CaseInsensitive) == 0)
        return 2;
    if (align.compare(QStringLiteral("center"), Qt::CaseInsensitive) == 0)
        return 1;
    return 0;
}

} // namespace

// Kept outside the unnamed namespace so that the Renderer constructor in the other source file can
// call it, while the class itself stays hidden here.
std::unique_ptr<PdfTextLayout> makeEngineTextLayout() {
    return std::make_unique<EngineTextLayout>();
}

// Paints from back to front: background, border, then text, since later marks in a PDF cover
// earlier ones. An item without a usable box returns before anything is drawn.
void Renderer::Text(TextItem& item, const View& view) {
    DynaPDF& writer = pdf();
    // 1.
    const auto box = OutputBounds(view, item.Bounds());
    if (!box || box->w == 0 || box->h == 0)
        return;
    // These three are changed when a border pushes the text inwards; the height stays that of the
    // box.
    double x = double(box->x);
    double y = double(box->y);
    double w = double(box->w);
    const double h = double(box->h);

    // 2.
    const StyleSet* style = item.Style().get();
    const double size = styleDouble(
        ResolveStyle(style, StyleKey::TextSize, StyleDefault::TextSize, &m_aroStyle), StyleDefault::TextSize);
    const bool bold =
        styleBool(ResolveStyle(style, StyleKey::TextBold, StyleDefault::TextBold, &m_aroStyle), false);
    const bool italic =
        styleBool(ResolveStyle(style, StyleKey::TextItalic, StyleDefault::TextItalic, &m_aroStyle), false);
    const bool underline = styleBool(
        ResolveStyle(style, StyleKey::TextUnderline, StyleDefault::TextUnderline, &m_aroStyle), false);
    const Colour textColor =
        styleColour(ResolveStyle(style, StyleKey::TextColor, StyleDefault::TextColor, &m_aroStyle),
                    StyleDefault::TextColor);
    const QString font = styleText(
        ResolveStyle(style, StyleKey::TextFont, StyleDefault::TextFont, &m_aroStyle), StyleDefault::TextFont);
    // The default is an empty string, which alignmentCode turns into left.
    const QString align =
        styleText(ResolveStyle(style, StyleKey::TextAlign, QString(), &m_aroStyle), QString());
    const Colour fill =
        styleColour(ResolveStyle(style, StyleKey::FillColor, StyleDefault::FillColor, &m_aroStyle),
                    StyleDefault::FillColor);

    // 3 to 5.
    const double fontSize = view.Scale * size;
    // Underline is part of the font style here, whereas rich text passes it with each run.
    const qint64 styleWord = (bold ? PdfLibrary::kStyleBold : 0) + (italic ? PdfLibrary::kStyleItalic : 0) +
                             (underline ? PdfLibrary::kStyleUnderline : 0);
    const int code = alignmentCode(align);
    const quint32 packedText = DynaPDF::RGB(red(textColor), green(textColor), blue(textColor));
    const quint32 packedFill = DynaPDF::RGB(red(fill), green(fill), blue(fill));

    // 6. The background.
    if ((fill.value & kTextAlphaMask) != kTextAlphaMask) {
        writer.SetFillColor(packedFill);
        writer.Rectangle(x, y, w, h, PdfLibrary::kFillStroke);
    }

    // 7. The border, and the text moved inside it.
    if (item.Border()) {
        // The border has a style of its own; the item's text style is not asked for the line
        // colour or width.
        const StyleSet* border = item.BorderStyle().get();
        const Colour lineColor =
            styleColour(ResolveStyle(border, StyleKey::LineColor, StyleDefault::LineColor, &m_aroStyle),
                        StyleDefault::LineColor);
        const double lineWidth =
            styleDouble(ResolveStyle(border, StyleKey::LineWidth, StyleDefault::LineWidth, &m_aroStyle), 1);
        // Rounded up to whole units and never below 1: a width of 1.2 at scale 1 draws 2, and a
        // width of 0 still draws 1.
        const auto pen = RenderGeometry::ceilOf(view.Scale * lineWidth);
        if (!pen)
            return;
        const qint64 borderWidth = std::max<qint64>(*pen, 1);
        writer.SetLineWidth(double(borderWidth));
        writer.SetStrokeColor(((lineColor.value >> 16) & 0xFF) | (lineColor.value & 0xFF00) |
                              ((lineColor.value & 0xFF) << 16));
        writer.Rectangle(x, y, w, h, PdfLibrary::kStroke);
        // A border 1 wide gives an inset of 3: a box 100 wide has its text start 3 further in and
        // keeps a width of 96, which leaves 1 unit free on the right.
        const double inset = double(borderWidth + 2);
        x += inset;
        y += inset;
        w -= inset + 1;
    }

    // 8 to 11. The text goes as one run, exactly as it stands: a wrapped box broken where its
    // measure broke it, one that does not wrap cut as the screen cuts it, line by line.
    QString text = item.Text();
    // The smaller of the item's whole-number width and the room left in the box. At scale 1, left
    // 10 and width 100.7 give a box 101 wide and a wrap of 100; with a border 1 wide the room is
    // 97, and that wins.
    double wrap = std::min(std::trunc(item.Width()) * view.Scale, w);
    if (!item.WrapLines()) {
        // Cut with the unscaled font size against the unscaled width, so the view's scale has no
        // say in where the text ends. No wrapping afterwards, or the layout could break the cut
        // lines again.
        text = PXR_Pagrin::GraphicsRenderer::FitTextToWidth(
            TextLineLayout::pointFont(font, size, bold, italic, underline), text, item.Width());
        wrap = TextLineLayout::kNoWrap;
    }
    // The run below holds nothing but its text, so colour, font and rectangle must be set on the
    // writer before WriteFText.
    writer.SetColors(packedText);
    writer.SetFont(font, styleWord, fontSize, true, kCodePageText);
    writer.SetTextRect(x, y, w, h);
    writer.WriteFText(code, {PdfTextRun(text)}, wrap);
}

// Draws the runs only: this method paints no background or border and does not consult the style
// stack.
void Renderer::RTFText(RTFTextItem& item, const View& view) {
    DynaPDF& writer = pdf();
    const auto box = OutputBounds(view, item.Bounds());
    if (!box || box->w == 0 || box->h == 0)
        return;
    writer.SetTextRect(double(box->x), double(box->y), double(box->w), double(box->h));
    QList<PdfTextRun> runs;
    PDFConvertText(writer, item, view, &runs);
    // The alignment argument is 0 because each run brings its own code.
    writer.WriteFText(0, runs);
}

// Builds two forms of the same text: a string with inline commands, which is returned, and a list
// of runs, appended only if runs is not null. A black, left-aligned first run "Hi" with font
// handle 3 gives \le#\FC[0]\RX[3]Hi. Fonts are set on the writer along the way, so the call
// changes its state.
QString Renderer::PDFConvertText(DynaPDF& writer, RTFTextItem& item, const View& view,
                                 QList<PdfTextRun>* runs) {
    const PDFStyledText styled = PDFStyledText::fromRTF(item.RTFText());
    QString commands;
    // Differs from the left alignment 0, so a left-aligned first run still writes its command.
    int lastAlignment = -1;
    for (const PDFStyledText::StyleRun& run : styled.runs()) {
        // The last paragraph starting at or before the run wins, which needs the paragraphs in
        // rising order. With starts 0, 10 and 25, a run at 12 takes the alignment of the second.
        // With no match it stays at 0, left.
        int alignment = 0;
        for (const PDFStyledText::Paragraph& paragraph : styled.paragraphs())
            if (run.start >= paragraph.start)
                alignment = paragraph.alignment;
        if (alignment != lastAlignment) {
            commands += alignment == PDFStyledText::Centred ? QStringLiteral("\\ce#")
                        : alignment == PDFStyledText::Right ? QStringLiteral("\\re#")
                                                            : QStringLiteral("\\le#");
            lastAlignment = alignment;
        }
        const quint32 color = DynaPDF::RGB(run.red, run.green, run.blue);
        commands += QStringLiteral("\\FC[%1]").arg(color);
        const qint64 styleWord =
            (run.bold ? PdfLibrary::kStyleBold : 0) + (run.italic ? PdfLibrary::kStyleItalic : 0);
        // The size is scaled here, so 12 at scale 2 asks for 24. The handle ties the font to this
        // run in both forms.
        const int handle =
            writer.SetFont(run.font, styleWord, view.Scale * double(run.size), false, kCodePageRichText);
        commands += QStringLiteral("\\RX[%1]").arg(handle);
        // The same command stands before and after an underlined run, as the style word above
        // leaves underline out.
        if (run.underline)
            commands += QStringLiteral("\\ul#");
        commands += run.text;
        if (run.underline)
            commands += QStringLiteral("\\ul#");
        if (runs) {
            // The paragraph's alignment is mapped by name to the writer's codes, the same ones
            // alignmentCode gives.
            const int code = alignment == PDFStyledText::Centred ? 1
                             : alignment == PDFStyledText::Right ? 2
                                                                 : 0;
            runs->append(PdfTextRun(run.text, handle, color, run.underline, code));
        }
    }
    return commands;
}

} // namespace PXR_PagrinDynaPDF
