/*
 * Applies paragraph formatting to the document and then has the control announce and redraw the
 * change. The commands for alignment, line spacing, style and background return untouched in a
 * read-only control and otherwise leave the choice of paragraphs to the document. The margin
 * commands work on paragraphs the caller names: they test the new values against the page first,
 * so a rejected set changes nothing, and then write to the paragraphs directly.
 */
#include "richtext/control/RichText.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"

// Shared tail of the formatting commands, run once per command even when a loop has changed many
// paragraphs.
void RichText::finishParagraphFormatting() {
    raiseTextChanged();
    update(true, true);
}

void RichText::changeLeftAlignment() {
    if (mReadOnly)
        return;
    // The three alignment commands differ only in this code: 1 here, 2 for centre, 3 for right.
    checked(doc.get(), "document")->setParagraphAlignment(1);
    finishParagraphFormatting();
}

void RichText::changeCenterAlignment() {
    if (mReadOnly)
        return;
    checked(doc.get(), "document")->setParagraphAlignment(2);
    finishParagraphFormatting();
}

void RichText::changeRightAlignment() {
    if (mReadOnly)
        return;
    checked(doc.get(), "document")->setParagraphAlignment(3);
    finishParagraphFormatting();
}

void RichText::changeLineSpacing(double spacing) {
    if (mReadOnly)
        return;
    checked(doc.get(), "document")->setLineSpacing(spacing);
    finishParagraphFormatting();
}

void RichText::setParagraphStyle(qint64 styleId) {
    if (mReadOnly)
        return;
    checked(doc.get(), "document")->setParagraphStyle(styleId);
    raiseTextChanged();
    // A style's runs may reach far beyond what the dirty marks of the change cover.
    updateFull();
}

void RichText::changeParagraphBackgroundColor() {
    if (mReadOnly)
        return;
    RXDocument* document = checked(doc.get(), "document");
    RXInsertionOffset start = document->getInsertionOffset();
    // Without a selection both ends stay at the caret, so the document gets an empty range there.
    RXInsertionOffset end = start;
    if (document->isSelected())
        document->getSelectionRange(start, end);
    document->changeParagraphBackgroundColor(&start, &end);
    finishParagraphFormatting();
}

void RichText::changeParagraphBackgroundColor(quint32 color) {
    if (mReadOnly)
        return;
    RXDocument* document = checked(doc.get(), "document");
    RXInsertionOffset start = document->getInsertionOffset();
    RXInsertionOffset end = start;
    if (document->isSelected())
        document->getSelectionRange(start, end);
    document->changeParagraphBackgroundColor(&start, &end, color);
    finishParagraphFormatting();
}

// The margin commands ignore ReadOnly: a host lays out its own text with them.

void RichText::setParagraphMargins(RXParagraph& paragraph, double firstIndent, double leftMargin,
                                   double rightMargin, double beforeSpace, double afterSpace) {
    // Nothing is tested here; callers run isValidParagraphMargins first, which does not cover the
    // spaces before and after.
    paragraph.setFirstIndent(firstIndent);
    paragraph.setLeftMargin(leftMargin);
    paragraph.setRightMargin(rightMargin);
    paragraph.setBeforeSpace(beforeSpace);
    paragraph.setAfterSpace(afterSpace);
}

void RichText::changeParagraphMarigns(RXParagraph* paragraph, double firstIndent, double leftMargin,
                                      double rightMargin, double beforeSpace, double afterSpace) {
    // The test takes left, right, first indent, while this method takes first, left, right. All
    // are doubles, so a swap would compile unnoticed.
    if (!isValidParagraphMargins(leftMargin, rightMargin, firstIndent))
        return;
    setParagraphMargins(*checked(paragraph, "paragraph"), firstIndent, leftMargin, rightMargin, beforeSpace,
                        afterSpace);
    finishParagraphFormatting();
}

void RichText::changeParagraphMarigns(qint64 first, qint64 last, double firstIndent, double leftMargin,
                                      double rightMargin, double beforeSpace, double afterSpace) {
    if (!isValidParagraphMargins(leftMargin, rightMargin, firstIndent))
        return;
    RXDocument* document = checked(doc.get(), "document");
    // The range includes last. A last beyond the end of the document stops at the first missing
    // paragraph, and those already written keep their new margins.
    for (qint64 i = first; i <= last; ++i) {
        const std::shared_ptr<RXParagraph> paragraph = document->getParagraph(i);
        if (!paragraph)
            break;
        setParagraphMargins(*paragraph, firstIndent, leftMargin, rightMargin, beforeSpace, afterSpace);
    }
    finishParagraphFormatting();
}

bool RichText::isValidParagraphMargins(double leftMargin, double rightMargin, double firstIndent) const {
    const RXDocument* document = checked(doc.get(), "document");
    const double pageLeft = document->getLeftMargin();
    // With a page width of 8.5, page margins of 1 and a rightMargin of 0.5, the right edge is 7. A
    // leftMargin of 2 starts text at 3, which passes; a firstIndent of -3 then reaches 0 and still
    // passes, but -3.5 reaches -0.5 and is refused.
    const double rightEdge = document->getPageWidth() - document->getRightMargin() - rightMargin;
    // Written so that a value that is not a number fails every test.
    return pageLeft + leftMargin < rightEdge && pageLeft + firstIndent + leftMargin < rightEdge &&
           pageLeft + firstIndent + leftMargin >= 0.0;
}
