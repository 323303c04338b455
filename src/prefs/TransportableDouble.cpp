/*
 * Carries a double through one XML element; TransportText does both conversions, so its reader and
 * writer have to agree on the format.
 */
#include "prefs/TransportableDouble.h"

#include "prefs/TransportManager.h"
#include "prefs/TransportText.h"

#include <QDomElement>

TransportableDouble::TransportableDouble(const QDomNode& node) : Value(0.0) {
    QString text;
    if (TransportManager::FirstChildText(node, &text))
        Value = TransportText::ReadDouble(text);
}

QDomElement TransportableDouble::AsXMLElement() const {
    return TransportManager::NewTextElement(QStringLiteral("double"), TransportText::WriteDouble(Value));
}
