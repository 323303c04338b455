// Paragraph attributes of the selection or the caret's paragraph, and the style at the
// caret copied into a run.
#include "richtext/model/RXDocument.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXInsertionPoint.h"
#include "richtext/model/RXParagraph.h"
#include "richtext/model/RXStyleRun.h"

#include <functional>

namespace {

// Every paragraph the selection touches, in order, else the caret's paragraph alone.
void forSelectedParagraphIndexes(const RXDocument& document, const std::function<void(RXParagraph&)>& change) {
    if (!document.isSelected()) {
        change(*checked(document.getInsertionPoint().getCurrentParagraph(), "caret paragraph"));
        return;
    }
    RXInsertionOffset start(nullptr);
    RXInsertionOffset end(nullptr);
    document.getSelectionRange(start, end);
    // Both ends are included, so a paragraph counts even if the selection only reaches its offset
    // 0.
    for (qint64 index = start.paragraph; index <= end.paragraph; ++index)
        change(*checked(document.getParagraph(index).get(), "selected paragraph"));
}

// Works on the range it is given and ignores the selection. Both ends are included, and a start
// paragraph after the end paragraph changes nothing.
void forParagraphsBetween(const RXDocument& document, const RXInsertionOffset* start, const RXInsertionOffset* end,
                          const std::function<void(RXParagraph&)>& change) {
    checked(start, "range start");
    checked(end, "range end");
    for (qint64 index = start->paragraph; index <= end->paragraph; ++index)
        change(*checked(document.getParagraph(index).get(), "paragraph"));
}

} // namespace

void RXDocument::setParagraphAlignment(qint64 alignment) {
    forSelectedParagraphIndexes(*this, [alignment](RXParagraph& p) { p.setAlignment(alignment); });
}

void RXDocument::setLineSpacing(double spacing) {
    forSelectedParagraphIndexes(*this, [spacing](RXParagraph& p) { p.setLineSpacing(spacing); });
}

// The range is read before any style is applied and selected again afterwards, so the user keeps
// the same selection. Without one, nothing is selected at the end.
void RXDocument::setParagraphStyle(qint64 styleId) {
    const bool hadSelection = isSelected();
    RXInsertionOffset start(this);
    RXInsertionOffset end(this);
    if (hadSelection)
        getSelectionRange(start, end);
    const auto selected = getSelectedParagraphs();
    // An empty list would make the loop pass silently. Checking a null pointer reports the missing
    // caret paragraph in the same way as the other setters.
    if (selected.empty())
        checked<RXParagraph>(nullptr, "caret paragraph");
    for (const auto& paragraph : selected)
        checked(paragraph.get(), "selected paragraph")->setParagraphStyle(styleId, true);
    if (hadSelection)
        selectSegment(&start, &end);
}

// This form passes no colour to the paragraphs, while the other sets the given one. Both select
// again after the last paragraph has changed.
void RXDocument::changeParagraphBackgroundColor(const RXInsertionOffset* start, const RXInsertionOffset* end) {
    forParagraphsBetween(*this, start, end, [](RXParagraph& p) { p.setBackgroundColor(); });
    reselect();
}

void RXDocument::changeParagraphBackgroundColor(const RXInsertionOffset* start, const RXInsertionOffset* end,
                                                quint32 color) {
    forParagraphsBetween(*this, start, end, [color](RXParagraph& p) { p.setBackgroundColor(color); });
    reselect();
}

// With no paragraph at the caret the run is left as it was, and no error is raised. Otherwise the
// paragraph fills in the caller's run from the caret's offset.
void RXDocument::copyStyleAtInsertion(RXStyleRun* run) const {
    RXParagraph* paragraph = insertionPoint->getCurrentParagraph();
    if (!paragraph)
        return;
    paragraph->copyStyleAtOffset(insertionPoint->io.offset, run);
}
