/*
 * Reads and writes a Boolean as element text; only exactly "1" reads as true, so "true" or " 1"
 * gives false.
 */
#include "prefs/TransportableBoolean.h"

#include "prefs/TransportManager.h"

#include <QDomElement>

TransportableBoolean::TransportableBoolean(const QDomNode& node) : Value(false) {
    QString text;
    if (TransportManager::FirstChildText(node, &text))
        Value = text == u"1";
}

QDomElement TransportableBoolean::AsXMLElement() const {
    return TransportManager::NewTextElement(QStringLiteral("boolean"),
                                            Value ? QStringLiteral("1") : QStringLiteral("0"));
}
