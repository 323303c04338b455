#pragma once

#include "prefs/TransportableItem.h"

#include <QString>
#include <QtGlobal>

#include <optional>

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
    // The element's text as the file held it, when the value was read from a file: a number
    // written by hand that reads as 0 is reported as it was written.
    std::optional<QString> Text;
};
