// What a paragraph hands the RTF writer: its properties, then its items.
#include "richtext/model/RXParagraph.h"

#include "richtext/model/IRichTextControl.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXTabStop.h"
#include "richtext/rtf/RTFUtilities.h"
#include "richtext/rtf/RTFWriter.h"

namespace {
// The writer's alignments for the paragraph's codes 1, 2 and 3; other codes set none.
bool rtfAlignment(qint64 code, qint64& alignment) {
    switch (code) {
    case 1:
        alignment = RTFUtilities::RTFAlignment::Left;
        return true;
    case 2:
        alignment = RTFUtilities::RTFAlignment::Center;
        return true;
    case 3:
        alignment = RTFUtilities::RTFAlignment::Right;
        return true;
    default:
        return false;
    }
}
} // namespace

void RXParagraph::getRTF(RTFWriter& writer) {
    writer.newParagraph();
    if (pa.pageBreak)
        writer.setPageBreak();
    if (pa.paragraphStyle > 0) {
        const RXDocument* document = control().getDoc();
        if (const auto style = document ? document->getParagraphStyle(pa.paragraphStyle) : nullptr)
            writer.setParagraphStyle(style->getStyleName());
    }
    if (qint64 alignment = 0; rtfAlignment(pa.alignment, alignment))
        writer.setAlignment(alignment);
    writer.setBeforeSpace(pa.beforeSpace);
    writer.setAfterSpace(pa.afterSpace);
    writer.setLineSpacing(pa.lineSpacing);
    writer.setLeftMargin(pa.leftMargin);
    writer.setRightMargin(pa.rightMargin);
    writer.setFirstIndent(pa.firstIndent);
    // The colour table holds plain RGB values: the alpha byte is no colour.
    writer.setParagraphBackgroundColor(pa.backgroundColor & 0xFFFFFF);
    // Own stops only: the document's default stops are the reader's defaults too.
    for (const auto& stop : tabStops) {
        if (!stop->isDefault())
            writer.addTabStop(stop->getTabStop());
    }

    if (getLength() != 0) {
        for (const auto& item : items)
            item->getRTF(writer);
        return;
    }
    // An empty paragraph keeps the format of its empty run, so that text typed into it
    // after a round trip looks as it did. Without a run there is no format to keep.
    const auto* run = items.empty() ? nullptr : dynamic_cast<const RXStyleRun*>(items.front().get());
    if (!run)
        return;
    writer.setFont(run->font());
    writer.setFontSize(run->fontSize());
    if (run->bold)
        writer.setBold();
    if (run->italic)
        writer.setItalic();
    if (run->strikeThrough)
        writer.setStrikeThrough();
    if (run->underline)
        writer.setUnderline();
    if (run->scriptLevel < 0)
        writer.setSubscript(run->fontSize());
    else if (run->scriptLevel > 0)
        writer.setSuperscript(run->fontSize());
}
