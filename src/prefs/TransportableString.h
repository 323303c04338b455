#pragma once

#include "prefs/TransportableItem.h"

#include <QString>

class QDomNode;

// A text value: element "string" holding the text itself.
class TransportableString final : public TransportableItem {
public:
    explicit TransportableString(const QString& value = QString()) : Value(value) {}
    // Reads the element's first text; an element without one keeps the default.
    explicit TransportableString(const QDomNode& node);

    QDomElement AsXMLElement() const override;
    int Type() const override { return kString; }

    QString Value;
};
