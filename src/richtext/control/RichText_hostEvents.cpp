#include "richtext/control/RichText.h"

#include "richtext/model/RXObject.h"
#include "richtext/model/RXParagraphStyle.h"
#include "richtext/model/RXPicture.h"
#include "richtext/model/RXSpellCheckWord.h"

// The model's raisers. Each asks whether the host installed the handler; without one
// nothing is called and the answer is the empty one.

void RichText::CallObjectDoubleClick(RXObject& object) {
    if (events.ObjectDoubleClick)
        events.ObjectDoubleClick(object);
}

QString RichText::callXmlEncodeTag(RXBase& object) {
    return events.XmlEncodeTag ? events.XmlEncodeTag(object) : QString();
}

void RichText::callXmlDecodeTag(const QString& text, RXBase& object) {
    if (text.isEmpty() || !events.XmlDecodeTag)
        return;
    events.XmlDecodeTag(decodedXmlTag(text), object);
}

std::shared_ptr<RXObject> RichText::callXmlObjectCreate(const XmlElement& element) {
    return events.XmlObjectCreate ? events.XmlObjectCreate(element) : nullptr;
}

void RichText::callUnrecognizedXmlObject(const XmlElement& element) {
    if (events.UnrecognizedXmlObject)
        events.UnrecognizedXmlObject(element);
}

std::vector<std::shared_ptr<RXSpellCheckWord>> RichText::callSpellCheckParagraphEvent(const QString& text) {
    if (!events.SpellCheckParagraph)
        return {};
    return events.SpellCheckParagraph(text);
}

std::shared_ptr<RXParagraphStyle> RichText::callDefaultParagraphStyle() {
    return events.DefaultParagraphStyle ? events.DefaultParagraphStyle() : nullptr;
}

void RichText::callSelectionChangedEvent() {
    if (events.SelectionChanged)
        events.SelectionChanged();
}

void RichText::callInsertionPointChangedEvent(const RXInsertionOffset& previous, RXInsertionOffset& current) {
    // The document places its caret while the control opens; the host hears of moves only
    // once it has the opened control.
    if (!initialized)
        return;
    if (events.InsertionPointChanged)
        events.InsertionPointChanged(previous, current);
    checkSpellingLive(&previous, &current);
}

void RichText::callTextChanged() {
    raiseTextChanged();
}

bool RichText::checkPicture(RXPicture& picture) {
    return events.InsertImage ? events.InsertImage(picture) : false;
}
