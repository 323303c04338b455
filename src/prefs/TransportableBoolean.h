#pragma once

#include "prefs/TransportableItem.h"

class QDomNode;

// A Boolean: element "boolean" holding "1" or "0".
class TransportableBoolean final : public TransportableItem {
public:
    explicit TransportableBoolean(bool value = false) : Value(value) {}
    // Reads the element's first text; an element without one keeps the default.
    explicit TransportableBoolean(const QDomNode& node);

    QDomElement AsXMLElement() const override;
    int Type() const override { return kBoolean; }

    bool Value;
};
