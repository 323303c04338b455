#pragma once

#include "prefs/TransportableItem.h"

#include <QtGlobal>

class QDomNode;

// A colour: element "color" holding "red,green,blue" in decimal (the alpha is not kept).
// `Value` is the system's 32-bit form: alpha byte above RRGGBB, alpha 0 = opaque.
class TransportableColor final : public TransportableItem {
public:
    explicit TransportableColor(quint32 value = 0) : Value(value) {}
    // Throws OutOfBoundsException for a text of fewer than three parts. Components are
    // clamped to 0..255; the colour read is always opaque.
    explicit TransportableColor(const QDomNode& node);

    static quint32 FromRGB(int red, int green, int blue, int alpha = 0);
    int Red() const { return (Value >> 16) & 0xff; }
    int Green() const { return (Value >> 8) & 0xff; }
    int Blue() const { return Value & 0xff; }
    int Alpha() const { return (Value >> 24) & 0xff; }

    QDomElement AsXMLElement() const override;
    int Type() const override { return kColor; }

    quint32 Value;
};
