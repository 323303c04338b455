/*
 * Carries a string through one XML element; an element without text leaves Value empty, the same
 * as a default-built item.
 */
#include "prefs/TransportableString.h"

#include "prefs/TransportManager.h"

#include <QDomElement>

TransportableString::TransportableString(const QDomNode& node) {
    QString text;
    if (TransportManager::FirstChildText(node, &text))
        Value = text;
}

QDomElement TransportableString::AsXMLElement() const {
    return TransportManager::NewTextElement(QStringLiteral("string"), Value);
}
