/*
 * Applies character attributes, changes of letter case and hyperlink changes to the text. The
 * character commands hand a document call and, where there is one, a style change to
 * formatCharacters, which settles the target: the selection, otherwise the word at the caret,
 * otherwise a style bound at the caret. Link commands go through formatHyperLink, which works on a
 * selection or on the link at the caret. Both helpers do nothing in a read-only control, and both
 * end with a redraw.
 */
#include "richtext/control/RichText.h"

#include "core/RuntimeException.h"
#include "richtext/model/RXCharacterStyle.h"
#include "richtext/model/RXDocument.h"
#include "richtext/model/RXStyleRun.h"
#include "richtext/model/RXUtilities.h"

#include <optional>

namespace {

// What an undo of a formatting change would need: the range and its XML before and after.
// The control keeps no history, so the snapshot lives only as long as the command.
struct CharacterFormattingSnapshot {
    RXInsertionOffset start;
    RXInsertionOffset end;
    QString xmlBefore;
    QString xmlAfter;
};

using RangeChange = std::function<void(const RXInsertionOffset&, const RXInsertionOffset&)>;

// The order matters: the XML is read, the change runs, and the XML of the same range is read
// again. The change gets the snapshot's own copies of the two ends, not the caller's.
void changeWithSnapshot(RXDocument& document, const RXInsertionOffset& start, const RXInsertionOffset& end,
                        const RangeChange& change) {
    CharacterFormattingSnapshot snapshot{start, end, document.getXML(&start, &end), {}};
    change(snapshot.start, snapshot.end);
    snapshot.xmlAfter = document.getXML(&snapshot.start, &snapshot.end);
}

} // namespace

// change alters the document over a range; bindingChange alters a single style and runs only when
// neither a selection nor a word was found. It may be null for changes that need text to work on.
// Both run before this method returns, so callers may capture their parameters by reference.
void RichText::formatCharacters(const RangeChange& change, const std::function<void(RXCharacterStyle&)>& bindingChange,
                                bool tellHost) {
    if (mReadOnly)
        return;
    RXDocument* document = checked(doc.get(), "document");
    std::optional<RXInsertionOffset> start;
    std::optional<RXInsertionOffset> end;
    if (document->isSelected()) {
        start.emplace(document);
        end.emplace(document);
        document->getSelectionRange(*start, *end);
    } else if (!document->findWordBoundaryAtInsertion(start, end)) {
        // Cleared so that a half-filled pair from the failed search cannot pass for a range.
        start.reset();
        end.reset();
    }
    if (start && end) {
        changeWithSnapshot(*document, *start, *end, change);
    } else if (bindingChange) {
        // findInsertionReferences hands back both by reference; only the style matters here, the
        // run is there because the call requires it.
        std::shared_ptr<RXCharacterStyle> style;
        std::shared_ptr<RXStyleRun> run;
        findInsertionReferences(style, run);
        bindingChange(*style);
    }
    if (tellHost)
        raiseTextChanged();
    update(true, true);
}

// takeSelection decides the range: if true, a selection comes first and the link around the caret
// is the fallback; if false, a selection is passed over. Without a range there is no binding to
// fall back on, so change is not called and only the redraw remains.
void RichText::formatHyperLink(bool takeSelection, const RangeChange& change) {
    if (mReadOnly)
        return;
    RXDocument* document = checked(doc.get(), "document");
    RXInsertionOffset start(document);
    RXInsertionOffset end(document);
    bool hasRange = false;
    if (takeSelection && document->isSelected()) {
        document->getSelectionRange(start, end);
        hasRange = true;
    } else {
        hasRange = document->findHyperLinkBoundaryAtOffset(document->getInsertionOffset(), start, end);
    }
    if (hasRange)
        changeWithSnapshot(*document, start, end, change);
    // Links are data of the text, not its look: the host hears of no change here.
    update(true, true);
}

// A mixed selection becomes all bold on the first call and loses it all on the second, because the
// whole range gets one value. The read-only test comes before the selection is examined.
void RichText::changeBoldStyle() {
    if (mReadOnly)
        return;
    // Set unless every selected character is bold already; worked out before a binding
    // might be made, so that the binding flips its own value instead.
    const bool value = !selectionBold(false);
    formatCharacters([&](const RXInsertionOffset& s, const RXInsertionOffset& e) { doc->changeBoldStyle(&s, &e, value); },
                     [](RXCharacterStyle& style) { style.setBold(!style.getBold()); }, true);
}

// Uses one value for a range and a flip for a binding, as changeBoldStyle does; underline and
// strikethrough below follow the same scheme.
void RichText::changeItalicStyle() {
    if (mReadOnly)
        return;
    const bool value = !selectionItalic(false);
    formatCharacters(
        [&](const RXInsertionOffset& s, const RXInsertionOffset& e) { doc->changeItalicStyle(&s, &e, value); },
        [](RXCharacterStyle& style) { style.setItalic(!style.getItalic()); }, true);
}

void RichText::changeUnderlineStyle() {
    if (mReadOnly)
        return;
    const bool value = !selectionUnderline(false);
    formatCharacters(
        [&](const RXInsertionOffset& s, const RXInsertionOffset& e) { doc->changeUnderlineStyle(&s, &e, value); },
        [](RXCharacterStyle& style) { style.setUnderline(!style.getUnderline()); }, true);
}

void RichText::changeStrikeThrough() {
    if (mReadOnly)
        return;
    const bool value = !selectionStrikethrough(false);
    formatCharacters(
        [&](const RXInsertionOffset& s, const RXInsertionOffset& e) { doc->changeStrikeThrough(&s, &e, value); },
        [](RXCharacterStyle& style) { style.setStrikeThrough(!style.getStrikeThrough()); }, true);
}

void RichText::changeSubscript() {
    if (mReadOnly)
        return;
    const bool value = !selectionSubscript(false);
    formatCharacters(
        [&](const RXInsertionOffset& s, const RXInsertionOffset& e) { doc->changeSubscript(&s, &e, value); },
        [](RXCharacterStyle& style) {
            // Subscript and superscript share the style's one script level, so there is no flag to
            // negate; true asks flipScriptLevel for subscript, and changeSuperscript passes false.
            style.setScriptLevel(RXUtilities::flipScriptLevel(style.getScriptLevel(), true));
        },
        true);
}

void RichText::changeSuperscript() {
    if (mReadOnly)
        return;
    const bool value = !selectionSuperscript(false);
    formatCharacters(
        [&](const RXInsertionOffset& s, const RXInsertionOffset& e) { doc->changeSuperscript(&s, &e, value); },
        [](RXCharacterStyle& style) {
            style.setScriptLevel(RXUtilities::flipScriptLevel(style.getScriptLevel(), false));
        },
        true);
}

// No read-only test is needed here or in the commands below: they compute nothing beforehand, and
// the shared helpers make the test.
void RichText::changePlainStyle() {
    formatCharacters(
        [&](const RXInsertionOffset& s, const RXInsertionOffset& e) { doc->changePlainStyle(&s, &e, false); },
        [](RXCharacterStyle& style) { style.setPlain(); }, true);
}

void RichText::changeFont(const QString& fontName) {
    formatCharacters(
        [&](const RXInsertionOffset& s, const RXInsertionOffset& e) { doc->changeFont(fontName, &s, &e); },
        [&](RXCharacterStyle& style) { style.setFontName(fontName); }, true);
}

void RichText::changeSize(qint64 size) {
    formatCharacters([&](const RXInsertionOffset& s, const RXInsertionOffset& e) { doc->changeSize(size, &s, &e); },
                     [&](RXCharacterStyle& style) { style.setFontSize(size); }, true);
}

void RichText::changeCharacterStyle(qint64 styleId) {
    formatCharacters(
        [&](const RXInsertionOffset& s, const RXInsertionOffset& e) { doc->changeCharacterStyle(&s, &e, styleId); },
        [&](RXCharacterStyle& style) { style.setId(styleId); }, true);
}

void RichText::changeTextColor(quint32 color) {
    formatCharacters(
        [&](const RXInsertionOffset& s, const RXInsertionOffset& e) { doc->changeTextColor(&s, &e, color); },
        [&](RXCharacterStyle& style) { style.setTextColor(color); }, true);
}

// Without a colour argument the choice is left to the document and to the style's own
// setBackgroundColor().
void RichText::changeBackgroundColor() {
    formatCharacters(
        [&](const RXInsertionOffset& s, const RXInsertionOffset& e) { doc->changeBackgroundColor(&s, &e); },
        [](RXCharacterStyle& style) { style.setBackgroundColor(); }, true);
}

void RichText::changeBackgroundColor(quint32 color) {
    formatCharacters(
        [&](const RXInsertionOffset& s, const RXInsertionOffset& e) { doc->changeBackgroundColor(&s, &e, color); },
        [&](RXCharacterStyle& style) { style.setBackgroundColor(color); }, true);
}

void RichText::changeMark() {
    formatCharacters([&](const RXInsertionOffset& s, const RXInsertionOffset& e) { doc->changeMark(&s, &e); },
                     [](RXCharacterStyle& style) { style.setMarkColor(); }, true);
}

void RichText::changeMark(quint32 color) {
    formatCharacters([&](const RXInsertionOffset& s, const RXInsertionOffset& e) { doc->changeMark(&s, &e, color); },
                     [&](RXCharacterStyle& style) { style.setMarkColor(color); }, true);
}

// A character style has no opacity or shadow: without a range the binding is only made.
void RichText::ChangeOpacity(double opacity) {
    formatCharacters(
        [&](const RXInsertionOffset& s, const RXInsertionOffset& e) { doc->changeOpacity(opacity, &s, &e); },
        [](RXCharacterStyle&) {}, true);
}

void RichText::ChangeShadow(bool hasShadow, quint32 color, double offset, double blur, double opacity, double angle) {
    formatCharacters(
        [&](const RXInsertionOffset& s, const RXInsertionOffset& e) {
            doc->ChangeShadow(hasShadow, color, offset, blur, opacity, angle, &s, &e);
        },
        [](RXCharacterStyle&) {}, true);
}

// Passes false for tellHost, as makeFontSmaller does, so the text is redrawn but raiseTextChanged
// is not called.
void RichText::makeFontBigger() {
    formatCharacters([&](const RXInsertionOffset& s, const RXInsertionOffset& e) { doc->makeFontBigger(&s, &e); },
                     [](RXCharacterStyle& style) { style.makeFontBigger(); }, false);
}

void RichText::makeFontSmaller() {
    formatCharacters([&](const RXInsertionOffset& s, const RXInsertionOffset& e) { doc->makeFontSmaller(&s, &e); },
                     [](RXCharacterStyle& style) { style.makeFontSmaller(); }, false);
}

// With a null bindingChange, neither text nor style changes when there is no selection and no word
// at the caret; the host is still told. The same holds for the two case changes below.
void RichText::changeToLowerCase() {
    formatCharacters([&](const RXInsertionOffset& s, const RXInsertionOffset& e) { doc->changeToLowerCase(&s, &e); },
                     nullptr, true);
}

void RichText::changeToTitleCase() {
    formatCharacters([&](const RXInsertionOffset& s, const RXInsertionOffset& e) { doc->changeToTitleCase(&s, &e); },
                     nullptr, true);
}

void RichText::changeToUpperCase() {
    formatCharacters([&](const RXInsertionOffset& s, const RXInsertionOffset& e) { doc->changeToUpperCase(&s, &e); },
                     nullptr, true);
}

// The one link command that takes a selection, so plain selected text can be made into a link;
// with nothing selected it changes the link the caret is in.
void RichText::changeHyperLink(const QString& link, bool inNewWindow) {
    formatHyperLink(true, [&](const RXInsertionOffset& s, const RXInsertionOffset& e) {
        doc->ChangeHyperLink(&s, &e, link, inNewWindow);
    });
}

// Works on the link around the caret even when text is selected. Each of the four states has a
// colour and its own underline flag.
void RichText::changeHyperLinkColor(quint32 normal, quint32 rollover, quint32 visited, quint32 disabled,
                                    bool ulNormal, bool ulRollover, bool ulVisited, bool ulDisabled) {
    formatHyperLink(false, [&](const RXInsertionOffset& s, const RXInsertionOffset& e) {
        doc->ChangeHyperLinkColor(&s, &e, normal, rollover, visited, disabled, ulNormal, ulRollover, ulVisited,
                                  ulDisabled);
    });
}

// Removes the link found around the caret; a selection does not narrow or widen it.
void RichText::removeHyperLink() {
    formatHyperLink(false,
                    [&](const RXInsertionOffset& s, const RXInsertionOffset& e) { doc->removeHyperLink(&s, &e); });
}
