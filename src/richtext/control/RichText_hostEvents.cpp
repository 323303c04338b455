#include "richtext/control/RichText.h"

#include "richtext/model/RXObject.h"
#include "richtext/model/RXSpellCheckWord.h"

// The model's raisers, answered as a host that handles none of these events.

void RichText::CallObjectDoubleClick(RXObject& /*object*/) {}

QString RichText::callXmlEncodeTag(RXBase& /*object*/) {
    return {};
}

void RichText::callXmlDecodeTag(const QString& /*text*/, RXBase& /*object*/) {}

std::shared_ptr<RXObject> RichText::callXmlObjectCreate(const XmlElement& /*element*/) {
    return nullptr;
}

void RichText::callUnrecognizedXmlObject(const XmlElement& /*element*/) {}

std::vector<std::shared_ptr<RXSpellCheckWord>> RichText::callSpellCheckParagraphEvent(const QString& /*text*/) {
    return {};
}

void RichText::getAutoCompleteOptions(QString& /*word*/, QStringList& /*options*/) {}
