#include "richtext/control/RichText.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXParagraph.h"

// The control knows no words: the host's SpellCheckParagraph and SpellCheckWord decide,
// and the control only marks what they answer.

void RichText::checkSpelling(bool background) {
    checked(doc.get(), "document")->checkSpelling(background);
}

void RichText::checkSpellingLive(const RXInsertionOffset* first, const RXInsertionOffset* second) {
    if (!mSpellCheckWhileTyping || !first || !first->isSet())
        return;
    RXDocument& document = *checked(doc.get(), "document");
    if (document.isSelected())
        return;
    // Moving inside a word leaves it to be judged once the caret has left it.
    if (second && document.inSameWord(*first, *second))
        return;
    checkSpellingLiveWord(first->operator_subtract(1));
    checkSpellingLiveWord(first->operator_add(1));
}

void RichText::checkSpellingLiveWord(const std::optional<RXInsertionOffset>& position) {
    RXDocument& document = *checked(doc.get(), "document");
    if (!position || position->paragraph >= document.getParagraphCount())
        return;
    const auto paragraph = position->getParagraph();
    if (!paragraph || paragraph->getLength() == 0)
        return;
    std::optional<RXInsertionOffset> start;
    std::optional<RXInsertionOffset> end;
    if (!document.findWordBoundaryAtOffset(&*position, start, end) || !start || !end)
        return;
    const QString word = document.getText(*start, *end);
    const bool misspelled = events.SpellCheckWord ? events.SpellCheckWord(word) : false;
    if (const auto holder = start->getParagraph())
        holder->changeMisspelledWord(start->offset + 1, end->offset, misspelled);
}

void RichText::clearMisspelledIndicators() {
    RXDocument& document = *checked(doc.get(), "document");
    document.clearMisspelledIndicators();
    document.optimizeAllParagraphs();
    // The marks go from paragraphs that need no new lines: every row is drawn again.
    invalidateBackground();
    update(true, true);
}
