/*
 * Carries a 64-bit integer through one XML element; writing uses Value alone, so the spelling kept
 * in Text is not written back.
 */
#include "prefs/TransportableInteger.h"

#include "prefs/TransportManager.h"
#include "prefs/TransportText.h"

#include <QDomElement>

TransportableInteger::TransportableInteger(const QDomNode& node) : Value(0) {
    QString text;
    if (TransportManager::FirstChildText(node, &text))
        Value = TransportText::ReadInteger(text);
    // Set even when the element has no text, so Text is engaged for every value built from a node.
    Text = text;
}

QDomElement TransportableInteger::AsXMLElement() const {
    return TransportManager::NewTextElement(QStringLiteral("integer"), QString::number(Value));
}
