/*
 * Converts the dynamically typed value to a wanted kind. Each conversion returns a value already
 * of that kind directly and leaves most others to QVariant; a failure gives a default value and
 * sets ok to false. Doubles to integers, and numbers to colours, follow rules of their own.
 */
#include "reports/engine/model/Variant.h"

#include <QMetaType>

namespace PXR_Pagrin {

namespace {
// Null and objects arrive as an invalid QVariant and fail here before convert is tried.
template <typename T> T converted(const Variant& value, bool* ok) {
    QVariant v = value.toQVariant();
    const bool done = v.isValid() && v.convert(QMetaType::fromType<T>());
    if (ok)
        *ok = done;
    return done ? v.value<T>() : T{};
}
} // namespace

QVariant Variant::toQVariant() const {
    switch (kind()) {
    case Kind::Integer:
        return QVariant(integer());
    case Kind::Double:
        return QVariant(real());
    case Kind::Text:
        return QVariant(text());
    case Kind::Boolean:
        return QVariant(boolean());
    // Widened to 64 bits so that a high transparency byte keeps the number positive: 0xFF000000
    // gives 4278190080.
    case Kind::Colour:
        return QVariant(qint64(colour().value));
    case Kind::Null:
    case Kind::Object:
        break;
    }
    return QVariant();
}

double Variant::toDouble(bool* ok) const {
    if (kind() == Kind::Double) {
        if (ok)
            *ok = true;
        return real();
    }
    return converted<double>(*this, ok);
}

qint64 Variant::toInteger(bool* ok) const {
    if (kind() == Kind::Integer) {
        if (ok)
            *ok = true;
        return integer();
    }
    if (kind() == Kind::Double) {
        // A double out of the integer range (or not a number) has no integer form; converting
        // it would be undefined.
        const double d = real();
        // Not-a-number fails both tests. The cast below drops the fraction, taking 2.7 to 2 and
        // -2.7 to -2.
        const bool inRange = d > -9223372036854775808.0 && d < 9223372036854775808.0;
        if (ok)
            *ok = inRange;
        return inRange ? qint64(d) : 0;
    }
    return converted<qint64>(*this, ok);
}

bool Variant::toBoolean(bool* ok) const {
    if (kind() == Kind::Boolean) {
        if (ok)
            *ok = true;
        return boolean();
    }
    return converted<bool>(*this, ok);
}

QString Variant::toText(bool* ok) const {
    if (kind() == Kind::Text) {
        if (ok)
            *ok = true;
        return text();
    }
    return converted<QString>(*this, ok);
}

// Goes by way of an integer and keeps its low 32 bits: 16711680, or 0x00FF0000, is opaque red.
Colour Variant::toColour(bool* ok) const {
    if (kind() == Kind::Colour) {
        if (ok)
            *ok = true;
        return colour();
    }
    bool done = false;
    const qint64 n = toInteger(&done);
    if (ok)
        *ok = done;
    return done ? Colour{quint32(n)} : Colour{};
}

} // namespace PXR_Pagrin
