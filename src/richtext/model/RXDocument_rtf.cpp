/*
 * Writes the document or a range of it as RTF, and reads RTF into it as a load or an insertion.
 * Both writers send the styles and page set-up to an RTFWriter first, and then each paragraph adds
 * itself. Both readers keep a picture budget alive while an RxcRtfReader parses into the document.
 * A failed load leaves one new paragraph with the caret at its start, and the exception still
 * reaches the caller.
 */
#include "richtext/model/RXDocument.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXSegment.h"
#include "richtext/model/RxcRtfReader.h"
#include "richtext/rtf/RTFWriter.h"

namespace {

// What every RTF of the document carries before its paragraphs: all its styles, whether
// the paragraphs use them or not, and its page set-up.
void writeStylesAndPage(const RXDocument& document,
                        const std::map<qint64, std::shared_ptr<RXCharacterStyle>>& characterStyles,
                        const std::map<QString, std::shared_ptr<RXParagraphStyle>>& paragraphStyles,
                        RTFWriter& writer) {
    for (const auto& [id, style] : characterStyles)
        checked(style.get(), "character style")->getRTF(writer, nullptr);
    for (const auto& [name, style] : paragraphStyles)
        checked(style.get(), "paragraph style")->getRTF(writer);
    writer.setPageSize(document.getPageWidth(), document.getPageHeight());
    writer.setDocumentMargins(document.getLeftMargin(), document.getRightMargin(), document.getTopMargin(),
                              document.getBottomMargin());
}

} // namespace

QByteArray RXDocument::getRTF() {
    RTFWriter writer;
    writeStylesAndPage(*this, characterStyles, paragraphStyles, writer);
    for (const auto& paragraph : paragraphs)
        paragraph->getRTF(writer);
    return writer.getRTF();
}

QByteArray RXDocument::getRTF(const RXInsertionOffset* start, const RXInsertionOffset* end) {
    RTFWriter writer;
    writeStylesAndPage(*this, characterStyles, paragraphStyles, writer);
    const RXSegment segment = getSegment(start, end);
    for (qint64 i = 0; i < segment.getNumberOfParagraphs(); ++i)
        checked(segment.getParagraph(i).get(), "paragraph")->getRTF(writer);
    return writer.getRTF();
}

void RXDocument::setRTF(const QByteArray& rtf) {
    try {
        // Nothing reads this object again; it has its effect by living while the reader parses, so
        // it must be declared first. Both it and the reader are destroyed before the catch block
        // runs.
        const RXPictureBudget pictures(*this);
        RxcRtfReader reader(this, true, false);
        reader.parse(rtf);
        // As after a load of XML: no room kept from the table's growth while reading.
        paragraphs.shrink_to_fit();
        setInsertionPoint(0, 0, false);
    } catch (...) {
        // Half-read content goes, and the document stays one that can be typed into.
        clearParagraphs();
        // Must follow the clearing, so that paragraph 0 exists for the caret set next.
        addNewParagraph();
        setInsertionPoint(0, 0, false);
        throw;
    }
}

bool RXDocument::insertRtfString(const QByteArray& rtf) {
    if (rtf.isEmpty())
        return false;
    // Taken before anything is deleted. It is also the result, so true means the caret stood in a
    // paragraph, not that text was added.
    const bool inParagraph = insertionPoint->getCurrentParagraph() != nullptr;
    if (inParagraph) {
        // The selected content goes first, so the inserted RTF takes its place.
        if (isSelected())
            deleteSelected();
        const RXPictureBudget pictures(*this);
        RxcRtfReader reader(this, false, false);
        reader.parse(rtf);
    }
    markDirtyParagraphsForSpellCheck();
    return inParagraph;
}
