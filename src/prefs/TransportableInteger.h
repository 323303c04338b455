#pragma once

#include "prefs/TransportableItem.h"

#include <QtGlobal>

class QDomNode;

// A signed 64-bit value: element "integer" holding its decimal digits.
class TransportableInteger final : public TransportableItem {
public:
    explicit TransportableInteger(qint64 value = 0) : Value(value) {}
    // Reads the element's first text; an element without one keeps the default.
    explicit TransportableInteger(const QDomNode& node);

    QDomElement AsXMLElement() const override;
    int Type() const override { return kInteger; }

    qint64 Value;
};
