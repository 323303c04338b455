#pragma once

#include "prefs/TransportableItem.h"

#include <QString>

class QDomElement;
class QDomNode;
class QDomText;

// Turns a value into the text of a preferences document and an XML node back into a value.
namespace TransportManager {
// Text of an XML 1.0 document whose root "TransportableItem" holds the item's element.
// Entries that cannot be written are left out (and logged); never throws.
QString Save(const TransportableItem* item);
inline QString Save(const TransportableItemPtr& item) {
    return Save(item.get());
}

// The value a node holds: a whole document, its "TransportableItem" root or a value
// element itself; element names match in any letter case. Null for an element that is no
// known value. Throws NilObjectException for a document or root without a first child and
// for broken dictionary entries, OutOfBoundsException for a colour of fewer than three parts.
TransportableItemPtr DecodeTransportableItem(const QDomNode& node);

// Node factories of the value kinds: every element they build comes from the scratch
// document of the calling thread.
QDomElement NewXMLElement(const QString& name);
QDomText NewXMLText(const QString& text);

// Helpers of the scalar kinds.
// An element of the name holding one text node; a null element (and a log line) when the
// text holds characters that XML 1.0 cannot carry.
QDomElement NewTextElement(const QString& name, const QString& text);
// The text of the node's first child into `text`; false when the node has no child.
// Throws NilObjectException for a null node.
bool FirstChildText(const QDomNode& node, QString* text);
} // namespace TransportManager
