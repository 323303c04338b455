#pragma once

#include "prefs/TransportableItem.h"

class QDomNode;

// A double: element "double" holding the shortest text that reads back as the same value.
class TransportableDouble final : public TransportableItem {
public:
    explicit TransportableDouble(double value = 0.0) : Value(value) {}
    // Reads the element's first text; an element without one keeps the default.
    explicit TransportableDouble(const QDomNode& node);

    QDomElement AsXMLElement() const override;
    int Type() const override { return kDouble; }

    double Value;
};
