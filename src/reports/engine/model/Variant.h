#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <concepts>
#include <memory>
#include <typeindex>
#include <variant>

namespace PXR_Pagrin {

// A colour in the system's 32-bit form: the transparency byte (0 opaque, 255 fully
// transparent) above red, green and blue. A type of its own so that a colour is never taken
// for an integer.
struct Colour {
    quint32 value = 0;
    friend bool operator==(Colour, Colour) = default;
};

// A reference to an object of any class, kept alive by the value. Style sets and metadata
// refuse it: they hold plain values only.
class ObjectRef {
public:
    template <typename T>
    explicit ObjectRef(std::shared_ptr<T> object) : mObject(std::move(object)), mType(typeid(T)) {}

    // The object when it was stored as a T, else null.
    template <typename T> std::shared_ptr<T> as() const {
        if (mType != std::type_index(typeid(T)))
            return nullptr;
        return std::static_pointer_cast<T>(mObject);
    }
    const void* address() const { return mObject.get(); }
    friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.address() == b.address(); }

private:
    std::shared_ptr<void> mObject;
    std::type_index mType;
};

// The engine's dynamically typed value: null, a 64-bit integer, a double, a text, a Boolean,
// a colour or an object reference.
class Variant {
public:
    enum class Kind { Null, Integer, Double, Text, Boolean, Colour, Object };

    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(bool value) : mValue(value) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) Variant(T value) : mValue(qint64(value)) {}
    template <std::floating_point T> Variant(T value) : mValue(double(value)) {}
    Variant(const QString& value) : mValue(value) {}
    Variant(const char* utf8) : mValue(QString::fromUtf8(utf8)) {}
    Variant(Colour value) : mValue(value) {}
    Variant(ObjectRef value) : mValue(std::move(value)) {}

    // A reference to the object; a null pointer gives the null value.
    template <typename T> static Variant fromObject(std::shared_ptr<T> object) {
        if (!object)
            return Variant();
        return Variant(ObjectRef(std::move(object)));
    }

    Kind kind() const { return Kind(mValue.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isObject() const { return kind() == Kind::Object; }

    // The stored value of exactly that kind; a default value when it is of another kind.
    qint64 integer() const { return get<qint64>(); }
    double real() const { return get<double>(); }
    QString text() const { return get<QString>(); }
    bool boolean() const { return get<bool>(); }
    Colour colour() const { return get<Colour>(); }
    template <typename T> std::shared_ptr<T> object() const {
        const auto* ref = std::get_if<ObjectRef>(&mValue);
        return ref ? ref->as<T>() : nullptr;
    }

    // Conversions to another kind, as Qt's QVariant converts; `ok` tells whether one was
    // possible. Null and objects convert to nothing.
    double toDouble(bool* ok = nullptr) const;
    qint64 toInteger(bool* ok = nullptr) const;
    bool toBoolean(bool* ok = nullptr) const;
    QString toText(bool* ok = nullptr) const;
    Colour toColour(bool* ok = nullptr) const;
    // The value as a QVariant (a colour as its 32-bit number); objects and null give an
    // invalid QVariant.
    QVariant toQVariant() const;

    friend bool operator==(const Variant&, const Variant&) = default;

private:
    template <typename T> T get() const {
        const T* v = std::get_if<T>(&mValue);
        return v ? *v : T{};
    }

    // The order is that of Kind.
    std::variant<std::monostate, qint64, double, QString, bool, Colour, ObjectRef> mValue;
};

} // namespace PXR_Pagrin
